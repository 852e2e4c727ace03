// Element rays: "Ability" specials (points) and "EnterAbility" splines
// (areas) where a hero's element works, linked to their ABILITY records, and
// the "ExitAbility" areas.
#include <cstdio>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "LevelManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levconstruct.h"
#include "game/framework/levcontrol.h"
#include "levelmgr_local.h"
#include "game/framework/spline.h"
#include "zospecial.h"
#include "zostring.h"

namespace {
constexpr int GF_DRAW_ABILITY = 33;
constexpr int RAY_SPECIALS_MAX = 600;
constexpr float RAY_MARGIN = 3.0f;

int ElementFromName(const char *name) {
    struct Word {
        const char *a, *b;
        int element;
    };
    static const Word words[] = {{"Red", "Fire", ELEMENT_FIRE},
                                 {"Blue", "Water", ELEMENT_WATER},
                                 {"Green", "Jump", ELEMENT_JUMP},
                                 {"Black", "Climb", ELEMENT_CLIMB}};
    for (const Word &w : words)
        if (name && (ZoStrIStr(name, w.a) || ZoStrIStr(name, w.b)))
            return w.element;
    return ELEMENT_NONE;
}

AbilityPlace *AbilityNamed(const char *name) {
    for (AbilityPlace *a = LevelWorld ? LevelWorld->controlLists.abilities : nullptr; a && name;
         a = a->next)
        if (a->name && ZoStrICmp(a->name, name) == 0)
            return a;
    return nullptr;
}

// A ray waits for its linked construction to be complete.
bool RayUsable(const ElementRay &r) {
    return !r.construction || (r.construction->flags & PUZZLE_COMPLETE);
}
} // namespace

void LevelManager::SetupElementRays(PoolRecord *poolTop, uint32_t poolEnd) {
    // No debris type list exists yet to look the six ray types up in.
    for (int32_t &t : rayState.rayTypes)
        t = -1;
    rayState.effect = -1;
    elementRayCount = 0;
    elementRays = nullptr;
    static ZoHSpecial specials[RAY_SPECIALS_MAX];
    static SplineRef refs[LEVELMGR_SPLINES_MAX];
    const int ns = ZoSpecialFindMulti(LevelScene(), specials, "Ability", RAY_SPECIALS_MAX, 0);
    const int na = SplineFindAll(LevelScene(), "EnterAbility", refs, LEVELMGR_SPLINES_MAX);
    if (ns + na > 0 && poolTop) {
        elementRays = static_cast<ElementRay *>(
            LevelTake(poolTop, poolEnd, (ns + na) * sizeof(ElementRay), 16));
        if (!elementRays)
            return;
        std::memset(static_cast<void *>(elementRays), 0, (ns + na) * sizeof(ElementRay));
    }
    auto *cursor = poolTop ? LevelCursor(poolTop) : nullptr;
    for (int i = 0; i < ns + na; i++) {
        ElementRay &r = elementRays[elementRayCount];
        r = {};
        if (i < ns) {
            r.name = ZoSpecialGetName(&specials[i]);
            r.element = ElementFromName(r.name);
            if (r.element == ELEMENT_JUMP)
                continue;
            if (const VuMtx *m = ZoSpecialGetMatrix(&specials[i]))
                std::memcpy(&r.frame, m, sizeof r.frame); // need not be 16-byte aligned
            ZoMtxPreRotateY(&r.frame, ZoAngle(32768));
        } else {
            const SplineRef &ref = refs[i - ns];
            r.name = SplineRefGetSpline(&ref);
            r.element = ElementFromName(r.name);
            r.area = SplineBuild(&ref, 0, 1, 0, &cursor, RAY_MARGIN);
            char dirName[128];
            std::snprintf(dirName, sizeof dirName, "AbilityDir%s", r.name ? r.name : "");
            SplineRef dir{};
            if (SplineFind(LevelScene(), dirName, &dir)) {
                const VuVec up = {0, 1, 0, 0};
                const bool noUp = r.element == ELEMENT_JUMP || r.element == ELEMENT_CLIMB;
                SplineRefGetStartFrame(&dir, noUp ? nullptr : &up, &r.frame);
            } else {
                r.frame = ZoMtxIdentityConst;
                if (r.area) {
                    r.frame.m[3][0] = (r.area->bbMin.x + r.area->bbMax.x) * 0.5f;
                    r.frame.m[3][1] = (r.area->bbMin.y + r.area->bbMax.y) * 0.5f;
                    r.frame.m[3][2] = (r.area->bbMin.z + r.area->bbMax.z) * 0.5f;
                }
            }
        }
        r.record = AbilityNamed(r.name);
        if (r.record && r.record->hidden) {
            r.shootable = FindShootableInstance(r.record->hidden);
            if (!r.shootable)
                r.construction = FindConstruction(r.record->hidden);
        }
        if (r.record && r.record->progress)
            AddObjective(&r, OBJECTIVE_ELEMENTRAY, int16_t(r.record->progress));
        if (r.element == ELEMENT_CLIMB && r.record && r.record->strafe == 3) {
            for (int k = 0; k < 2; k++)
                r.rails[k] = r.record->strafeSplines[k]
                                 ? LevelBuildNamedArea(r.record->strafeSplines[k], &cursor)
                                 : nullptr;
            if (!r.rails[0] || !r.rails[1])
                r.record->strafe = 0;
        }
        elementRayCount++;
    }
    if (cursor) {
        LevelCommit(poolTop, poolEnd, cursor, "SetupElementRays");
    }
    rayState.exitAreas =
        LevelBuildAreas("ExitAbility", 0, 0, 1, 0, poolTop, poolEnd, &rayState.exitCount);
}

void LevelManager::DrawElementRayDebug() {
    if (!GenFlags[GF_DRAW_ABILITY])
        return;
    for (int i = 0; i < elementRayCount; i++) {
        const ElementRay &r = elementRays[i];
        if (!RayUsable(r))
            continue;
        if (r.area) {
            SplineDebugDraw(r.area, 0xff00ff, 0xffff00, 1, 2, 0.2f);
            if (r.element == ELEMENT_CLIMB || r.element == ELEMENT_JUMP)
                DebugDrawMarker(&r.frame, 0xff00ff, 1, 2, 1.5f, 2500.0f);
        } else {
            DebugDrawMarker(&r.frame, 0xffffff, 1, 2, 1.5f, 2500.0f);
            DebugDrawMarker(&r.frame, 0xffffff, 1, 2, 1.5f, 2500.0f);
        }
    }
}
