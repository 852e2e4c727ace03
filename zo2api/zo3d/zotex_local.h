#pragma once
// The texture table's state.
#include "zotex.h"

struct ZoMtl;
constexpr int kZoTexBrowseTiles = 64;

struct ZoTexState {
    ZoTex *slots = nullptr; // carved at start-up
    int slotCount = 0;
    int cursor = 0; // the slot last taken
    bool setUp = false;
    ZoTex *defaultPool = nullptr; // the heap memory of ZoTexInitDefault, kept once taken
    // The texture browser's materials, one per tile of a page, made when first
    // needed; a table set up anew forgets them.
    ZoMtl *browseMtls[kZoTexBrowseTiles] = {};
    int browseMade = 0;
    bool browseStarted = false;
};
extern ZoTexState ZoTexData;
// The start state, as before start-up: no table (nothing is released).
void ZoTexModuleReset();
