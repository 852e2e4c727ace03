#pragma once
// What the level manager's feature units share: records taken from the
// level pool and the area families built from splines found by prefix.
#include <cstdint>

#include "game/framework/VPAllocator.h"

struct RuntimeSpline;
struct ZoGScn;
struct ZoHSpecial;
struct VuMtx;

// size bytes at the top rounded up to align (a power of two), the top
// advanced; null with a fatal report when the pool has no room.
void *LevelTake(PoolRecord *poolTop, uint32_t poolEnd, uint32_t size, uint32_t align);
// The bump cursor that builds took from the pool top, as the new top;
// running past the end is fatal, named after the set-up.
uint8_t *LevelCursor(PoolRecord *poolTop);
// A special's matrix: the drawn one, else the placement the scene stores.
VuMtx LevelSpecialMatrix(const ZoHSpecial *h);
void LevelCommit(PoolRecord *poolTop, uint32_t poolEnd, uint8_t *cursor, const char *setup);
// The splines whose names begin with the prefix (sorted by name on request),
// an array of pointers taken for them and each one built; only the ones that
// build are stored and counted. Null with a count of 0 when none is found.
RuntimeSpline **LevelBuildAreas(const char *prefix, int sort, int rail, int closed, int noSegments,
                                PoolRecord *poolTop, uint32_t poolEnd, int32_t *count);
// The spline of that exact name built as a closed area, or null.
RuntimeSpline *LevelBuildNamedArea(const char *name, uint8_t **cursor);
// The same for the name that format makes of one text (names up to 95 characters).
RuntimeSpline *LevelBuildNamedAreaF(const char *format, const char *text, uint8_t **cursor);
ZoGScn *LevelScene();
// Whether a game flag is set, by its id.
bool LevelFlag(int id);

// Sorts the records and their keys (portal rooms, -1 none) in place by key,
// stably; ends[b] is the end of bucket b (b = key + 1). The scratch buffer,
// up to scratchEnd, holds the copies and the buckets' index lists.
void SortByRoom(void *records, int size, int16_t *keys, int count, uint16_t *ends, void *scratch,
                uint32_t scratchEnd);

struct VuVec;
int SplinePointInside(const RuntimeSpline *s, const VuVec *pos);
// One frame of an area family's round-robin test: the area that held the
// position last frame (held) is tested again; otherwise only the one at the
// cursor, which then moves on. Returns the cursor's record when it was just
// entered, else -1; *index is the record holding the position, -1 none.
template <class AreaAt>
int LevelRoundRobin(bool held, int32_t *index, int32_t *cursor, int count, AreaAt areaAt,
                    const VuVec &pos) {
    if (held) {
        if (!SplinePointInside(areaAt(*index), &pos))
            *index = -1;
        return -1;
    }
    if (*cursor >= count || *cursor < 0)
        *cursor = 0;
    int entered = -1;
    if (SplinePointInside(areaAt(*cursor), &pos))
        entered = *index = *cursor;
    if (++*cursor >= count)
        *cursor = 0;
    return entered;
}
