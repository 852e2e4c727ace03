#pragma once
// The rtl module's state: the dynamic-light pool, the unique-id counter,
// the frame time of the last animation step and the current burnset.
#include <cstdint>

struct ZoListMan;
struct Burnset;

struct RtlState {
    ZoListMan *pool; // null: none made
    int32_t capacity;
    int32_t inUse;
    uint16_t nextId; // never 0
    float frameTime;
    Burnset *current;
};
extern RtlState Rtl;
