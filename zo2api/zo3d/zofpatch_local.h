#pragma once
// The face patches' state: the random table, the current work grid, and the
// patch material with its stream and projection for the VU1 side.
#include <cstdint>

#include "zofpatch.h"

struct ZoRndrStream;

struct ZoFPatchState {
    int started = 0; // set by the hardware start-up
    bool tableMade = false;
    alignas(16) float table[256][4] = {};
    const ZoFPatchGridVertex *grid = nullptr; // the caller's, from ZoFPatchBuildGrid
    int cellsFromGrid = 1;
    // The VU1 side.
    ZoMtl *mtl = nullptr;
    ZoRndrStream *stream = nullptr;
    int16_t sortLevel = 0;
    int plane = 0;
    float fov = 0, aspect = 0, nearZ = 0, farZ = 0;
    alignas(16) VuMtx P = {}, S = {}, Q = {}, Qinv = {};
    alignas(16) float planes[4][4] = {}; // x row, y row, z row, row of 1.0
};
extern ZoFPatchState ZoFPatchData;
void ZoFPatchModuleReset(); // the start state: not started, no table, no material
// The random table, made on first use.
const float (*ZoFPatchTable())[4];
// The split matrices U0 (half 0) and U1 (half 1), the VU1 side's split rows.
const VuMtx *ZoFPatchSplitRows(int half);
