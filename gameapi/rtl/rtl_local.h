#pragma once
// The rtl module's state: the dynamic-light pool, the unique-id counter,
// the frame time of the last animation step, the current burnset and the
// scratch light record.
#include <cstdint>

#include "rtl.h"

struct ZoListMan;
struct Burnset;

struct RtlState {
    ZoListMan *pool; // null: none made
    int32_t capacity;
    int32_t inUse;
    uint16_t nextId; // never 0
    float frameTime;
    Burnset *current;
    Burnset *made;      // the one the editor made on the engine heap, or null
    ZoLightRec scratch; // the record of callers that give none
    char userIdNames[RTL_USER_IDS][RTL_USER_ID_NAME];
    char modifierNames[RTL_MODIFIERS][16];
    float modifierWeights[RTL_MODIFIERS];
};
extern RtlState Rtl;

void RtlEditReset();   // the light editor's menus freed, its state back to the start
void RtlPickerReset(); // the colour picker's
// A burnset with the defaults on the engine heap, made current; for the
// editor when the level has none.
Burnset *RtlMakeBurnset();
// The block of size bytes at the buffer's 64-aligned top, for the file's what;
// null, reported at the caller's line, when it does not fit before bufferEnd.
void *RtlClaimBlock(uint32_t bufferTop, uint32_t bufferEnd, uint32_t size, const char *what,
                    const char *fileName, int line);
