#pragma once
// Which of up to 100 axis-aligned boxes (platforms, each with a 16-bit id)
// overlap a query box. The caller registers the platforms each time they
// move, chooses a method, prepares it with PlatSearchControl and queries:
// method 0 tests every box (touching counts), method 1 the same without
// touching boxes, method 2 keeps the sorted x ends for a sweep (its query
// answers nothing), method 3 walks a box tree (searchtree).
#include <cstdint>

#include "zomath.h"

constexpr int PLATSEARCH_PLATFORMS = 100;                    // usable platforms
constexpr int PLATSEARCH_RECORDS = PLATSEARCH_PLATFORMS + 1; // the last is overflow room
constexpr int PLATSEARCH_ENDS = 2 * PLATSEARCH_RECORDS;      // two x ends per record
constexpr int PLATSEARCH_RESULTS = 104;                      // room in the result list
constexpr int8_t PLATSEARCH_FIRST_PASS = 100;                // the pass mark alternates 101, 100

struct PlatSearchRecord {
    ZoVec min;
    ZoVec max;
    uint16_t id;
    PlatSearchRecord *next; // the search list; set when the tree is prepared
};
static_assert(sizeof(PlatSearchRecord) == 32);

struct PlatSearchEnd {
    int16_t id;
    uint8_t end; // 0 minimum, 1 maximum
    int8_t mark; // the pass that last saw the platform
    float x;
};
static_assert(sizeof(PlatSearchEnd) == 8);

struct PlatSearchState {
    PlatSearchRecord records[PLATSEARCH_RECORDS];
    PlatSearchRecord *cursor; // the next record to fill
    int32_t count;
    PlatSearchEnd ends[PLATSEARCH_ENDS]; // sorted by x
    int32_t endCount;
    int32_t method;
    int8_t passMark;
    uint16_t results[PLATSEARCH_RESULTS];
};
extern PlatSearchState PlatSearchData;

// Empties the platform table; the end table, method and pass mark stay.
void PlatSearchReset();
// Adds a platform: centre +- radius on every axis when radius is not 0 (the
// offsets may then be null), else centre - minOffset to centre + maxOffset.
void PlatSearchAdd(uint16_t id, const ZoVec *centre, const ZoVec *minOffset, const ZoVec *maxOffset,
                   float radius);
// Stores the method (0 to 3) and prepares it.
void PlatSearchControl(int method);
// The ids of the platforms overlapping the box by the current method;
// *results always receives the result list.
int PlatSearchQuery(const ZoVec *queryMin, const ZoVec *queryMax, uint16_t **results);
// 1 when both x ends of the platform are in the end table (their indices
// written), else 0 (the indices of the missing ends are -1).
int PlatSearchFindEnds(uint16_t id, int *minIndex, int *maxIndex);
// Every record of both search modules as at start.
void PlatSearchStateReset();
