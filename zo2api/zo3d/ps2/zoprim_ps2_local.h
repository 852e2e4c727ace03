#pragma once
// The immediate-primitive unit's state: one instance shared by both forms.
#include <cstdint>

#include "zoprim_ps2.h"

struct ZoRndrStream;

struct PrimState {
    int kind = 0;
    int open = 0; // 0 none, 1 the 3D form, 2 the 2D form
    uint32_t batchPrim = 0, templatePrim = 0;
    ZoRndrStream *stream = nullptr; // the 3D form's stream
    uint32_t **write = nullptr;     // the active stream's write position
    int count = 0;                  // vertices of the open batch
    uint32_t colours[ZOPRIM_BATCH] = {};
    uint32_t *lastTwo = nullptr; // the previous batch's last two vertices
    uint32_t *patchTag = nullptr, *patchCount = nullptr, *patchUnpack = nullptr;
    float scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0;
    int32_t coords[ZOPRIM_COORD_DEPTH] = {};
    int coordCount = 1;
    void Reset() { *this = PrimState{}; }
};
extern PrimState primState;
