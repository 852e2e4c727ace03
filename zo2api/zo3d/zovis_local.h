#pragma once
// Shared by the visibility files: the module's state and the readers of the
// visibility chunk images.
#include <cstdint>

#include "zomath.h"
#include "zovis.h"

// The instance trees' planes: view-space (outward normals), rebuilt when
// what they came from changes, and their world-space copies of each walk.
struct ZoVisTreePlanes {
    VuMtx view, guard; // P' and G'
    int built;
    float sx, sy, gx, gy, nearclip; // what they were built from
    float camPlane[4], camAbs[3];
    VuMtx frustum, frustumAbs, guardW, guardAbs;
    ZoVisContext *vis;
};

struct ZoVisState {
    // The switches and what the last preparation found (the ZoVis globals).
    int enable = 1, pvsEnable = 1, boxTreeEnable = 0, boxTreeDraw = 1, nodeTreeEnable = 0,
        freezeCamera = 0, treeEnable = 1;
    int active = 0, pvsFound = 0;
    // The decoded row of the camera's cell, and the grid and cell it is of.
    uint8_t unpacked[ZOVIS_UNPACK_BYTES] = {};
    const ZoVisGrid *unpackedGrid = nullptr;
    int unpackedCell = -1;
    ZoVisTreePlanes planes = {};
    uint8_t hasParent[65536 / 8] = {}; // the tree reader's marks, one bit per node
};
extern ZoVisState ZoVisData;
// The start state, as before start-up: the switches at their defaults, no
// row decoded, no planes built.
void ZoVisModuleReset();

// Turns an offset held in field into an address inside the image, when
// bytes from there fit in it, begin at or after from (readers relocate in
// place: a table over the header or over a table still to be rewritten
// would change under its checks) and the address suits the table's type
// (the console's loads fault on a misaligned word).
template <typename T>
bool ZoVisPlace(T *&field, uint8_t *base, uint32_t size, uint32_t bytes, uint32_t from) {
    const uint32_t off = uint32_t(reinterpret_cast<uintptr_t>(field));
    if (off > size || bytes > size - off || (bytes && off < from) ||
        (reinterpret_cast<uintptr_t>(base) + off) % alignof(T))
        return false;
    field = reinterpret_cast<T *>(base + off);
    return true;
}
