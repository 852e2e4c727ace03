#pragma once
// The texture table's state.
#include "zotex.h"

struct ZoTexState {
    ZoTex *slots = nullptr; // carved at start-up
    int slotCount = 0;
    int cursor = 0; // the slot last taken
    bool setUp = false;
    ZoTex *defaultPool = nullptr; // the heap memory of ZoTexInitDefault, kept once taken
};
extern ZoTexState ZoTexData;
// The start state, as before start-up: no table (nothing is released).
void ZoTexModuleReset();
