#pragma once
// Time bars: the on-screen profiler of the frame's phases. Handles run from
// -1 to 14; slot indices are checked against the set (fatal when outside).
#include <cstdint>

struct ZoTimeBarSet {
    uint32_t owner;        // 1: carved from a caller's buffer, 0: from the heap
    int32_t slotCount;     // n
    uint32_t *accum[2];    // the pair of totals per slot (microseconds)
    uint64_t *startStamps; // time stamp of the last start, per slot
    uint32_t *peaks;       // largest shown total seen so far
    uint32_t *windowMax;   // largest shown total of the current window
    uint32_t *colours;     // 0xAABBGGRR, 0x80 full
    uint32_t *flipBits;    // index of the shown accumulator
    const char **labels;   // may be null per slot
    uint32_t autoFlip;     // non-zero: each slot flips right after it is drawn
};
static_assert(sizeof(ZoTimeBarSet) == 44, "eleven words");

constexpr int ZOTIMEBAR_SETS = 16;

extern int &ZoTimeBarDisplay; // the first set is drawn only while this is set (0 at start)
extern int &ZoTimeBarStyle;   // 1: columns, 0: the scale bar

void ZoTimeBarInit();
void ZoTimeBarInitInBuffer(uint8_t **cursor, int unused);
// Carves the set at *cursor (advanced) or takes it from the heap (cursor null);
// returns the handle. Out of handles is fatal, and 0 is returned.
int ZoTimeBarSetCreate(uint8_t **cursor, int unused, const uint32_t *colours, int slots);
int ZoTimeBarAddSet(const uint32_t *colours);
int ZoTimeBarAddSet16(uint8_t **cursor, int unused, const uint32_t *colours);
int ZoTimeBarAddSetAutoFlip(uint8_t **cursor, int unused, uint32_t autoFlip);
void ZoTimeBarSetDestroy(int handle);
ZoTimeBarSet *ZoTimeBarGetSet(int handle); // null for a handle without a set

void ZoTimeBarSetDisplay(int on);
void ZoTimeBarSlotStart(int handle, int slot, const char *label);
uint32_t ZoTimeBarSlotStop(int handle, int slot); // the new total; 0 while disabled
void ZoTimeBarSlotFlip(int handle, int slot);     // (-1, 0) flips every slot of the first set
uint32_t ZoTimeBarGetSlotTime(int handle, int slot);
int ZoTimeBarGetSlotLength(int handle, int slot); // scan lines, truncated
void ZoTimeBarSetSlotTime(int handle, int slot, uint32_t value);
// A slot's shown total in scan lines, 0 for a set or slot that does not exist.
float ZoTimeBarSlotLines(int handle, int slot);

// Drawers (need the renderer's 2D primitives and the default font).
void ZoTimeBarDraw(int handle);
void ZoTimeBarDrawRows(int handle);
void ZoTimeBarDrawScale();
int ZoTimeBarScaleFrames(); // frames across the scale bar (2 at start)

// Back to the state before ZoTimeBarInit; sets taken from the heap are freed.
void ZoTimeBarShutdown();
