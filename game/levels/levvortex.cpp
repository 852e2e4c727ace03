// Vortex effects and cages, and the reflection boxes: invisible boxes of the
// level scene in whose floor anything inside can be drawn mirrored.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "LevelManager.h"
#include "levelmgr_local.h"
#include "game/services/EffectsManager.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zoerror.h"
#include "zospecial.h"

namespace {
// Resolves vortex and smart-bomb effects and cages by name, and turns the scene's reflection boxes
// into world-space bounds for mirror queries. SetupReflectionBoxes must run first: it puts the box
// handles and two bound arrays in the level pool and publishes the count last. Both mirror calls
// then share one lookup, which picks a box by position, and reflect height about that box's lower
// y bound. They return 0 and leave the output untouched when no box holds the position.
constexpr int REFLECTION_BOXES_MAX = 1024;
} // namespace

void LevelManager::SetupVortices() {
    vortex.loop = VFX_FindByName("VortexLoop");
    vortex.grow = VFX_FindByName("VortexGrow");
    vortex.shot = VFX_FindByName("VortexShot");
    // Both handles are emptied first, so without an effects manager they don't keep values from an
    // earlier level.
    LevelMgr.vortexCage = LevelMgr.bombCage = ZoHSpecial{};
    if (theEffectsManager) {
        theEffectsManager->FindThing("Vortex_CageA", &LevelMgr.vortexCage);
        theEffectsManager->FindThing("SmartBomb_CageA", &LevelMgr.bombCage);
    }
    vortex.smartBomb = VFX_FindByName("SMARTBOMB_EFFECT");
    static const char *const Colours[VORTEX_COLOURS] = {"Red",   "Blue",  "Green", "White",
                                                        "Brown", "Black", "NONE"};
    // The table order is the colour index: 0 looks up "VortexLoopRed" and "SmartbombRed", 3 the
    // White pair.
    for (int c = 0; c < VORTEX_COLOURS; c++) {
        char name[32];
        // Every colour ends with the red end effect.
        vortex.colourEnd[c] = VFX_FindByName("VortexEndRed");
        std::snprintf(name, sizeof name, "VortexLoop%s", Colours[c]);
        vortex.colourLoop[c] = VFX_FindByName(name);
        std::snprintf(name, sizeof name, "Smartbomb%s", Colours[c]);
        vortex.colourBomb[c] = VFX_FindByName(name);
    }
}

void LevelManager::SetupReflectionBoxes(PoolRecord *poolTop, uint32_t poolEnd) {
    // Clearing the count first makes each early return below leave zero boxes, so the queries
    // don't touch the bound arrays.
    reflectionBoxCount = 0;
    reflectionBoxes = nullptr;
    reflectionMin = reflectionMax = nullptr;
    // Found into scratch first, so a pool without room for the whole search
    // is no failure; only the boxes found are kept.
    static ZoHSpecial found[REFLECTION_BOXES_MAX];
    const int n = ZoSpecialFindMulti(LevelScene(), found, "ReflectionBox", REFLECTION_BOXES_MAX, 0);
    if (n <= 0 || !poolTop)
        return;
    const uint32_t top = (*poolTop + 3) & ~3u;
    // The extra 32 bytes cover the padding that the two 16-byte aligned takes below may add.
    if (top + n * (sizeof(ZoHSpecial) + 2 * sizeof(VuVec)) + 32 > poolEnd) {
        ZO_ERROR("Buffer full!");
        return;
    }
    reflectionBoxes = reinterpret_cast<ZoHSpecial *>(uintptr_t(top));
    std::memcpy(static_cast<void *>(reflectionBoxes), found, n * sizeof(ZoHSpecial));
    *poolTop = top + n * sizeof(ZoHSpecial);
    reflectionMin = static_cast<VuVec *>(LevelTake(poolTop, poolEnd, n * sizeof(VuVec), 16));
    reflectionMax = static_cast<VuVec *>(LevelTake(poolTop, poolEnd, n * sizeof(VuVec), 16));
    if (!reflectionMin || !reflectionMax)
        return;
    for (int i = 0; i < n; i++) {
        const VuMtx *m = ZoSpecialGetMatrix(&reflectionBoxes[i]);
        float lo[3] = {}, hi[3] = {};
        ZoSpecialGetBoundingBox(&reflectionBoxes[i], lo, hi);
        const float h[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
        float c[3] = {}, e[3] = {};
        for (int k = 0; k < 3; k++) {
            c[k] = m ? m->m[3][k] : 0.0f;
            // Summing the absolute axis components times the half sizes gives the axis-aligned
            // extent of a rotated box. Half sizes 2, 1, 1 turned a quarter about y become 1, 1, 2.
            e[k] = m ? std::fabs(m->m[0][k]) * h[0] + std::fabs(m->m[1][k]) * h[1] +
                           std::fabs(m->m[2][k]) * h[2]
                     : h[k];
        }
        reflectionMin[i] = {c[0] - e[0], c[1] - e[1], c[2] - e[2], 1};
        reflectionMax[i] = {c[0] + e[0], c[1] + e[1], c[2] + e[2], 1};
    }
    reflectionBoxCount = n;
}

namespace {
// The first box holding the position strictly inside, or -1.
int BoxHolding(const LevelManager *m, const VuVec &p) {
    // Where boxes overlap the lowest index wins, and its floor sets the mirror plane. A point
    // exactly on the floor counts as outside.
    for (int i = 0; i < m->reflectionBoxCount; i++) {
        const VuVec &lo = m->reflectionMin[i], &hi = m->reflectionMax[i];
        if (lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z && p.z < hi.z)
            return i;
    }
    return -1;
}
} // namespace

int LevelManager::MirrorInReflectionBox(const VuVec &position, const VuMtx &source,
                                        VuMtx *out) const {
    const int i = BoxHolding(this, position);
    if (i < 0)
        return 0;
    *out = source;
    // Negating y in the three axis rows reflects the orientation, which also flips the matrix's
    // handedness.
    for (int r = 0; r < 3; r++)
        out->m[r][1] = -out->m[r][1];
    // With the floor at 3, a source height of 5 becomes 2 * 3 - 5 = 1.
    out->m[3][1] = 2.0f * reflectionMin[i].y - source.m[3][1];
    return 1;
}

int LevelManager::MirrorPointInReflectionBox(const VuVec &position, VuVec *out) const {
    const int i = BoxHolding(this, position);
    if (i < 0)
        return 0;
    *out = position;
    out->y = 2.0f * reflectionMin[i].y - position.y;
    return 1;
}
