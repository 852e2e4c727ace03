// Element rays: "Ability" specials (points) and "EnterAbility" splines
// (areas) where a hero's element works, linked to their ABILITY records, and
// the "ExitAbility" areas.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "game/framework/debugdraw.h"
#include "game/framework/support.h"
#include "LevelManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levconstruct.h"
#include "game/framework/levcontrol.h"
#include "levelmgr_local.h"
#include "levshootable.h"
#include "RadarManager.h"
#include "game/framework/spline.h"
#include "zospecial.h"
#include "zostring.h"

namespace {
// Builds the level's element rays from its scene and answers where a hero can use one.
// SetupElementRays makes one array of rays in the level pool, with points and areas side by side,
// and links each to its record, its blockers and its objective. FindElementRayAt then tests a
// position against the usable rays; jump rays are not returned by it but offered as targets, which
// FindElementRayByTarget turns back into rays. GetElementRayView, UseElementRay and GetClimbFrame
// serve the ray found. Objectives and targets hold addresses inside the array, so the rays must
// stay where they were built.
constexpr int GF_DRAW_ABILITY = 33;
constexpr int RAY_SPECIALS_MAX = 600;
constexpr float RAY_MARGIN = 3.0f;

// The first row with either word in the name wins, so a name holding both "Red" and "Jump" is
// fire. A null name gives ELEMENT_NONE.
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

// The whole name must match, unlike the word search for the element. A null name or a missing
// level gives null.
AbilityPlace *AbilityNamed(const char *name) {
    for (AbilityPlace *a = LevelWorld ? LevelWorld->controlLists.abilities : nullptr; a && name;
         a = a->next)
        if (a->name && ZoStrICmp(a->name, name) == 0)
            return a;
    return nullptr;
}

constexpr int GF_RENDER_CONTEXT_MOVEMENT = 14;
constexpr float POINT_RAY_REACH_SQ = 4.0f; // 2 units
// The same values as a record's strafe field, which is copied unchanged into the ray's view.
constexpr int STRAFE_NONE = 0, STRAFE_VERTICAL = 1, STRAFE_VERTICAL_DOWN = 2, STRAFE_SPLINE = 3;

// A ray waits for its linked shootable to fall and its linked construction
// to be complete (its current stage number past its stage count).
bool RayUsable(const ElementRay &r) {
    if (r.shootable && r.shootable->enabled)
        return false;
    // With a stage count of 3, a current stage of 3 still holds the ray back and 4 frees it.
    return !r.construction || r.construction->minStage > int(r.construction->stageCount);
}

// A jump ray's target: aimable, at the ray's frame, owned by the ray.
void LayOutJumpTarget(FeatureTarget *t, const ElementRay *ray) {
    *t = FeatureTarget{};
    Target &g = t->target;
    g.radius = g.radiusSq = g.verticalScale = 1.0f;
    g.maxAimRange = 300.0f;
    // A pointer into the ray, not a copy: the frame may still change, but the ray must not move.
    g.matrix = &ray->frame;
    g.extraAimWidth = 0.1f;
    g.flags = 0x2 | 0x200 | 0x400 | 0x800 | 0x1000;
    t->feature = {ray->name, 0, nullptr};
    // Points into t itself, so a FeatureTarget cannot simply be copied elsewhere.
    g.featureOwner = &t->feature;
}

// Row 3 is the translation and gets w 1; the axes in rows 0 to 2 get w 0.
VuVec Row(const VuMtx &m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2], r == 3 ? 1.0f : 0.0f};
}
void SetRow(VuMtx *m, int r, const VuVec &v) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = r == 3 ? 1.0f : 0.0f;
}
VuVec Sub(const VuVec &a, const VuVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}
float Dot3(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
VuVec Cross3(const VuVec &a, const VuVec &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
// Unit length; false (and v kept) for a zero vector.
bool Normalize(VuVec *v) {
    const float l2 = Dot3(*v, *v);
    // Written as a negated test so that a length that is not a number fails as well.
    if (!(l2 > 0))
        return false;
    const float k = 1.0f / std::sqrt(l2);
    *v = {v->x * k, v->y * k, v->z * k, 0};
    return true;
}
// Picks the rail's point by the x and z of the given position, so the height comes from the rail.
VuVec RailPoint(const RuntimeSpline *s, const VuVec &at) {
    VuVec p{};
    SplineGetPosAtParam(s, &p, 0, SplineGetParamXZ(s, &at));
    p.w = 1;
    return p;
}
} // namespace

// Takes the ray array from the level pool first, then builds areas, rails and jump targets behind
// it through a cursor, and the exit areas last. Without a pool no rays or exit areas are made.
void LevelManager::SetupElementRays(PoolRecord *poolTop, uint32_t poolEnd) {
    // No debris type list exists yet to look the six ray types up in.
    for (int32_t &t : rayState.rayTypes)
        t = -1;
    rayState.effect = -1;
    elementRayCount = 0;
    elementRays = nullptr;
    // Static because of their size; refs is filled again further down for the exit areas.
    static ZoHSpecial specials[RAY_SPECIALS_MAX];
    static SplineRef refs[LEVELMGR_SPLINES_MAX];
    const int ns = ZoSpecialFindMulti(LevelScene(), specials, "Ability", RAY_SPECIALS_MAX, 0);
    const int na = SplineFindAll(LevelScene(), "EnterAbility", refs, LEVELMGR_SPLINES_MAX);
    // Room for the largest possible number of rays; skipped points leave unused entries at the
    // end.
    if (ns + na > 0 && poolTop) {
        elementRays = static_cast<ElementRay *>(
            LevelTake(poolTop, poolEnd, (ns + na) * sizeof(ElementRay), 16));
        if (!elementRays)
            return;
        std::memset(static_cast<void *>(elementRays), 0, (ns + na) * sizeof(ElementRay));
    }
    // Read after the array was taken, so that what is built next lies behind it. The pool's top
    // only follows the cursor at a commit.
    auto *cursor = poolTop ? LevelCursor(poolTop) : nullptr;
    for (int i = 0; elementRays && i < ns + na; i++) {
        ElementRay &r = elementRays[elementRayCount];
        // A skipped point leaves its name and element in the slot, and the next ray uses the same
        // slot.
        r = {};
        if (i < ns) {
            r.name = ZoSpecialGetName(&specials[i]);
            r.element = ElementFromName(r.name);
            // A jump ray needs an area to stand in, so a point cannot be one. The count is not
            // raised, and the slot is used again.
            if (r.element == ELEMENT_JUMP)
                continue;
            if (const VuMtx *m = ZoSpecialGetMatrix(&specials[i]))
                std::memcpy(&r.frame, m, sizeof r.frame); // need not be 16-byte aligned
            ZoMtxPreRotateY(&r.frame, ZoAngle(32768));
        } else {
            // The areas follow the points: with 3 points, i = 3 is refs[0].
            const SplineRef &ref = refs[i - ns];
            r.name = SplineRefGetSpline(&ref);
            r.element = ElementFromName(r.name);
            r.area = SplineBuild(&ref, 0, 1, 0, &cursor, RAY_MARGIN);
            char dirName[128];
            // The spline that gives an area its direction carries the area's whole name: for an
            // area X it is AbilityDirX. A name too long for the buffer is cut, and the search then
            // uses the cut name.
            std::snprintf(dirName, sizeof dirName, "AbilityDir%s", r.name ? r.name : "");
            SplineRef dir{};
            if (SplineFind(LevelScene(), dirName, &dir)) {
                const VuVec up = {0, 1, 0, 0};
                // Jump and climb rays pass no up vector for their frame; the others pass the
                // world's.
                const bool noUp = r.element == ELEMENT_JUMP || r.element == ELEMENT_CLIMB;
                SplineRefGetStartFrame(&dir, noUp ? nullptr : &up, &r.frame);
            } else {
                // Without a direction spline the ray faces along z from the middle of its area's
                // bounds: x from 2 to 8 gives 5.
                r.frame = ZoMtxIdentityConst;
                if (r.area) {
                    r.frame.m[3][0] = (r.area->bbMin.x + r.area->bbMax.x) * 0.5f;
                    r.frame.m[3][1] = (r.area->bbMin.y + r.area->bbMax.y) * 0.5f;
                    r.frame.m[3][2] = (r.area->bbMin.z + r.area->bbMax.z) * 0.5f;
                }
            }
        }
        // Rays with the same name share one record, so a change to the record reaches all of them.
        r.record = AbilityNamed(r.name);
        if (r.record && r.record->hidden) {
            // The hidden name is tried as a shootable first, and as a construction only if no
            // shootable has it.
            r.shootable = FindShootableInstance(r.record->hidden);
            if (!r.shootable)
                r.construction = FindConstruction(r.record->hidden);
        }
        // The ray's address is the objective's key; UseElementRay passes the same address to
        // advance it.
        if (r.record && r.record->progress)
            AddObjective(&r, OBJECTIVE_ELEMENTRAY, int16_t(r.record->progress));
        if (r.element == ELEMENT_CLIMB && r.record && r.record->strafe == 3) {
            for (int k = 0; k < 2; k++)
                r.rails[k] = r.record->strafeSplines[k]
                                 ? LevelBuildNamedArea(r.record->strafeSplines[k], &cursor)
                                 : nullptr;
            // A climb between rails needs both of them. Clearing the mode in the record makes
            // GetClimbFrame leave the frame alone instead of failing on a missing rail.
            if (!r.rails[0] || !r.rails[1])
                r.record->strafe = STRAFE_NONE;
        }
        if (r.element == ELEMENT_JUMP) {
            // Rounds up to the next multiple of 16: 0x1004 becomes 0x1010, and 0x1010 stays.
            cursor = reinterpret_cast<uint8_t *>((uintptr_t(cursor) + 15) & ~uintptr_t(15));
            // The space is committed before the target is written into it.
            LevelCommit(poolTop, poolEnd, cursor + sizeof(FeatureTarget), "SetupElementRays");
            r.jumpTarget = reinterpret_cast<FeatureTarget *>(cursor);
            cursor += sizeof(FeatureTarget);
            LayOutJumpTarget(r.jumpTarget, &r);
        }
        // Raised only once the ray is complete, which keeps the array free of gaps.
        elementRayCount++;
    }
    if (cursor) {
        LevelCommit(poolTop, poolEnd, cursor, "SetupElementRays");
    }
    // The exit areas, closed, reaching 3 units above and below their points.
    rayState.exitCount = 0;
    rayState.exitAreas = nullptr;
    const int ne = SplineFindAll(LevelScene(), "ExitAbility", refs, LEVELMGR_SPLINES_MAX);
    if (ne <= 0 || !poolTop)
        return;
    rayState.exitAreas =
        static_cast<RuntimeSpline **>(LevelTake(poolTop, poolEnd, ne * sizeof(RuntimeSpline *), 4));
    if (!rayState.exitAreas)
        return;
    // Taking the pointer array moved the pool's top, so the cursor must be read again.
    cursor = LevelCursor(poolTop);
    // Areas that could not be built are left out, so exitCount may be less than ne.
    for (int i = 0; i < ne; i++)
        if (RuntimeSpline *area = SplineBuild(&refs[i], 0, 1, 0, &cursor, RAY_MARGIN))
            rayState.exitAreas[rayState.exitCount++] = area;
    LevelCommit(poolTop, poolEnd, cursor, "SetupElementRays");
}

// Besides the search, each call reports the usable rays to the radar and the jump targets in reach
// to the target manager. The loop therefore runs to its end even after a match, and the last match
// wins.
ElementRay *LevelManager::FindElementRayAt(const VuVec &position) {
    ElementRay *found = nullptr;
    for (int i = 0; i < elementRayCount; i++) {
        ElementRay &r = elementRays[i];
        if (!RayUsable(r))
            continue;
        if (TheRadarManager)
            TheRadarManager->AddElementRayBlob(&r);
        if (r.area) {
            if (!SplinePointInside(r.area, &position))
                continue;
            // Standing in a jump area only offers its target; the ray itself is not the result.
            if (r.element == ELEMENT_JUMP) {
                if (TheTargetManager && r.jumpTarget)
                    TheTargetManager->AddTarget(&r.jumpTarget->target);
                continue;
            }
            found = &r;
        } else {
            const VuVec d = Sub(position, Row(r.frame, 3));
            // The limit is a squared distance and is itself outside: an offset of (1, 1, 1) gives
            // 3 and matches, (2, 0, 0) gives 4 and does not.
            if (Dot3(d, d) < POINT_RAY_REACH_SQ)
                found = &r;
        }
    }
    return found;
}

// Compares addresses, so it only knows the very targets that the set-up laid out; null finds
// nothing.
ElementRay *LevelManager::FindElementRayByTarget(const Target *target) {
    for (int i = 0; target && i < elementRayCount; i++)
        if (elementRays[i].jumpTarget && &elementRays[i].jumpTarget->target == target)
            return &elementRays[i];
    return nullptr;
}

// Returns 0 and leaves out untouched when either pointer is null. A jump ray reports no strafe
// whatever its record says.
int LevelManager::GetElementRayView(const ElementRay *ray, ElementRayView *out) const {
    if (!ray || !out)
        return 0;
    out->point = Row(ray->frame, 3);
    out->direction = Row(ray->frame, 2);
    out->element = ray->element;
    // A climb without its record strafes vertically, the record's default.
    out->strafe = ray->element == ELEMENT_JUMP ? STRAFE_NONE
                  : ray->record                ? ray->record->strafe
                                               : STRAFE_VERTICAL;
    out->objective = ray->record ? ray->record->progress : 0;
    out->used = (ray->flags & ELEMENTRAY_USED) ? 1 : 0;
    return 1;
}

// Returns 1 on the first use only, so the objective advances once per ray however often it is
// used.
int LevelManager::UseElementRay(ElementRay *ray) {
    if (!ray || (ray->flags & ELEMENTRAY_USED))
        return 0;
    ray->flags |= ELEMENTRAY_USED;
    AdvanceObjective(ray);
    return 1;
}

// The frame is input as well as output: its old side axis is eased or kept, so the caller must
// hand in the same frame each time. With rails the player may be moved too.
int LevelManager::GetClimbFrame(VuMtx *player, const ElementRay *ray, int strafe, VuMtx *frame) {
    if (!player || !frame)
        return 0;
    const VuVec up = Row(*player, 1);
    if (strafe == STRAFE_SPLINE) {
        if (!ray || !ray->rails[0] || !ray->rails[1])
            return 0;
        const VuVec position = Row(*player, 3);
        const VuVec pa = RailPoint(ray->rails[0], position);
        const VuVec pb = RailPoint(ray->rails[1], position);
        VuVec x = Row(*frame, 0);
        const float lift = Dot3(x, up);
        VuVec d = Sub(pb, pa);
        d = {d.x - up.x * lift, d.y - up.y * lift, d.z - up.z * lift, 0};
        // Turns the side axis gradually towards the line between the rails. If that direction has
        // no length, the old axis stays.
        if (Normalize(&d))
            SeekVector(&x, &d, FrameTiming.seek[SEEK_0_2]);
        Normalize(&x);
        // For x (1, 0, 0) and up (0, 1, 0) this gives z (0, 0, 1), and the next product gives y
        // (0, 1, 0).
        VuVec z = Cross3(x, up);
        Normalize(&z);
        // Already of unit length, as z and x are unit vectors at right angles.
        const VuVec y = Cross3(z, x);
        SetRow(frame, 0, x);
        SetRow(frame, 1, y);
        SetRow(frame, 2, z);
        const float a = Dot3(x, Sub(pa, position));
        const float b = Dot3(x, Sub(pb, position));
        // Holds the player between the rails along x. With rails at 0 and 10, a player at -2 has a
        // = 2 and moves to 0; one at 13 has b = -3 and moves to 10. Between them a is not above 0
        // and b not below it, so nothing moves.
        const float shift = a > 0 ? a : b < 0 ? b : 0;
        if (shift != 0)
            SetRow(
                player, 3,
                {position.x + x.x * shift, position.y + x.y * shift, position.z + x.z * shift, 1});
        else
            SetRow(frame, 3, position);
        if (GenFlags[GF_RENDER_CONTEXT_MOVEMENT]) {
            SplineDebugDraw(ray->rails[0], 0xff, 0xff, 0, 2, 0.2f);
            SplineDebugDraw(ray->rails[1], 0xff00, 0xff00, 0, 2, 0.2f);
            DebugDrawCross(&pa, 0xff, 0, DEBUGDRAW_3D, 0.2f, 2500.0f);
            DebugDrawCross(&pb, 0xff00, 0, DEBUGDRAW_3D, 0.2f, 2500.0f);
            DebugDrawMarker(frame, 0xffffff, 0, DEBUGDRAW_3D, 1.0f, 2500.0f);
        }
        return 1;
    }
    if (strafe == STRAFE_VERTICAL || strafe == STRAFE_VERTICAL_DOWN) {
        // The climb runs straight up or down in the world, whatever way the player leans.
        const VuVec z = {0, strafe == STRAFE_VERTICAL ? 1.0f : -1.0f, 0, 0};
        VuVec x = Cross3(up, z);
        if (!Normalize(&x))
            x = Row(*frame, 0); // the player stands upright: keep the side it had
        SetRow(frame, 0, x);
        // What is left of the player's up vector once its vertical part is removed: up (0, 0, 1)
        // with z (0, 1, 0) gives x (-1, 0, 0) and y (0, 0, 1) again.
        SetRow(frame, 1, Cross3(z, x));
        SetRow(frame, 2, z);
    }
    // A strafe mode of none also ends here, with the frame as it was.
    return 1;
}

void LevelManager::DrawElementRayDebug() {
    if (!GenFlags[GF_DRAW_ABILITY])
        return;
    for (int i = 0; i < elementRayCount; i++) {
        const ElementRay &r = elementRays[i];
        // Rays still waiting for their shootable or construction are not drawn, so a missing
        // marker can mean an unmet link.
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
