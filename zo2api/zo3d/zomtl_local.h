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
    float planeTime[ZOMTL_PLANES] = {}; // accumulated animation time per plane
    uint32_t animPlaneMask = 0x00FFFFFFu;
    float animTimeScale = 1.0f;
};
extern ZoMtlState ZoMtlData;
// A U or V animation kind of 1-4.
inline bool ZoMtlIsAnimated(const ZoMtl *m) {
    const int u = m->uvAnim & 15, v = m->uvAnim >> 4;
    return (u >= 1 && u <= 4) || (v >= 1 && v <= 4);
}
// The start state, as before start-up: not set up, no planes ordered, no
// pool. ZoMtlReset is the start-up's own set-up.
void ZoMtlModuleReset();
