#pragma once
// Materials' state: the render planes' lists and order, the optional pool,
// the defaults and the animated materials.
#include <cstdint>

#include "zomtl.h"

constexpr int ZOMTL_ANIM_MAX = 256;

struct ZoMtlState {
    ZoMtl *heads[ZOMTL_PLANES] = {};
    uint8_t position[ZOMTL_PLANES] = {}; // plane to position
    uint8_t order[ZOMTL_PLANES] = {};    // position to plane
    int currentPlane = 0;
    bool setUp = false;
    ZoMtl *pool = nullptr; // carved at start-up, or none
    int poolCount = 0, poolCursor = 0;
    ZoMtl *default3D = nullptr, *default2D = nullptr;
    ZoMtlLoadHook loadHook = nullptr;
    ZoMtl *iterAt = nullptr; // the walk over every plane
    int iterPlane = 0;
    ZoMtl *animList[ZOMTL_ANIM_MAX] = {};
    int animCount = 0;
};
extern ZoMtlState ZoMtlData;
// The start state, as before start-up: not set up, no planes ordered, no
// pool. ZoMtlReset is the start-up's own set-up.
void ZoMtlModuleReset();
