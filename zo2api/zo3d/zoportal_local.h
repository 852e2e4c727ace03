#pragma once
// Portals' state: the switches, the frame pool frusta are taken from and
// the walk's copies of the camera.
#include <cstdint>

#include "zomath.h"
#include "zoportal.h"

// What a walk reads and marks.
struct ZoPortalWalker {
    VuMtx camMtx;
    ZoVec camPos;
    float camPlane[4];
    int cameraRoom;
    int16_t path[ZOPORTAL_MAX_DEPTH];
    ZoPortalSet *set; // the scene whose table receives frusta
    VuMtx clip;
};

struct ZoPortalState {
    int enable = 1;                       // ZoPortalEnable
    int debugDraw = 0;                    // ZoPortalDebugDraw
    const ZoVec *debugPosition = nullptr; // ZoPortalDebugPosition
    int debugSphere = -1;                 // ZoPortalDebugSphere
    alignas(16) uint8_t defaultPool[ZOPORTAL_POOL_BYTES] = {};
    // The frame pool (the default one until given another) and its cursor.
    uintptr_t poolStart = reinterpret_cast<uintptr_t>(defaultPool);
    uintptr_t poolEnd = reinterpret_cast<uintptr_t>(defaultPool) + ZOPORTAL_POOL_BYTES;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(defaultPool), end = poolEnd;
    ZoPortalWalker walker = {};
};
extern ZoPortalState ZoPortalData;
// The start state, as before start-up: enabled, the default pool empty.
// ZoPortalFrameReset only empties the frame pool.
void ZoPortalModuleReset();
