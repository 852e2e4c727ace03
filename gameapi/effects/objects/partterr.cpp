// The look-ahead of flying PART instances against the collision scene:
// one swept cast per 0.1 s of flight, accepting floors and clean hits and
// pushing out of what the instance starts inside.
#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/effects/objects/part_local.h"
#include "zoerror.h"

namespace {

constexpr float kRamp = 0.5f;
// Smallest upward part of a normal that counts as floor.
constexpr float kFloor = 0.5f;
constexpr float kPushOut = 1.05f;

} // namespace

void PartTerrSetScene(KovoScene *scene, uint16_t groupMask) {
    part.colScene = scene;
    part.colMask = groupMask;
}

// Returns 0 for no impact, 1 for a surface ahead and 17 when the cast starts in contact. Details
// are left in part: impactPositive is the fraction of the path travelled, so a hit at 1 on a path
// of 4 gives 0.25.
int PartTerrCast(const ZoVec *position, const ZoVec *displacement, float radius) {
    if (!part.colScene) {
        ZO_ERROR("colscene");
        return 0;
    }
    const float length = ZoVecLength(displacement);
    // Written as a negated test so that a NaN length is refused along with zero, before the
    // division.
    if (!(length > 0.0f))
        return 0;
    KovoRay ray{};
    ray.start = {position->x, position->y, position->z, 1.0f};
    ray.direction = {displacement->x / length, displacement->y / length, displacement->z / length,
                     0.0f};
    ray.maxDistance = length;
    ray.minAccept = 0.0f;
    ray.maxAccept = length;
    ray.radius = radius;
    ray.heightScale = 1.0f;
    KovoHit hit{};
    hit.distance = length;
    const Geom *g = radius > 0.0f ? part.colScene->SphereCast(ray, hit, KOVORAY_POINT, part.colMask)
                                  : part.colScene->RayCast(ray, hit, KOVORAY_POINT, part.colMask);
    if (!g)
        return 0;
    part.impactNormal = {hit.normal.x, hit.normal.y, hit.normal.z};
    // A surface the path leaves (the one just bounced off) is no impact.
    if (ray.direction.x * hit.normal.x + ray.direction.y * hit.normal.y +
            ray.direction.z * hit.normal.z >=
        0.0f)
        return 0;
    part.lastNormal = part.impactNormal;
    if (hit.distance > 0.0f) {
        part.impactPositive = hit.distance / length;
        part.impactNegative = 0.0f;
        return 1;
    }
    part.impactPositive = 0.0f;
    // A negative depth, a tenth of the radius: radius 2 gives -0.2.
    part.impactNegative = -0.1f * radius;
    return 17;
}

// Looks ahead along the flight and records the impact time, point and normal on the instance.
void PartTerrStep(PartInstance *inst, float lookAhead) {
    float t = lookAhead;
    inst->impactTime = t;
    inst->flags &= ~PARTI_IMPACT;
    const float g = inst->gravity;
    const ZoVec &v = inst->velocity;
    ZoVec d = {v.x * t, v.y * t + 0.5f * g * t * t, v.z * t};
    // A path that rises and falls back within the step is cut at its peak, since a straight cast
    // would miss the arc. With v.y 2, g -10 and t 0.5, t becomes 0.2.
    if (v.y > 0.0f && d.y <= 0.0f && g != 0.0f) {
        t = -v.y / g;
        inst->impactTime = t;
        d = {v.x * t, v.y * t + 0.5f * g * t * t, v.z * t};
    }
    // The casts in turn: appearing (only while appearing), steady, vanishing.
    int stage = (inst->flags & PARTI_RAMP_MASK) == PARTI_APPEARING ? 0 : 1;
    for (; stage < 3; stage++) {
        float r;
        if (stage == 0) {
            // The radius grows over kRamp: radius 2 at scaleTime 0.1 with t 0.1 casts at 0.8.
            r = inst->radius * (inst->scaleTime + t) / kRamp;
            if (r > inst->radius)
                r = inst->radius;
        } else if (stage == 1) {
            inst->flags &= ~PARTI_RAMP_MASK;
            r = inst->drawRadius;
        } else {
            r = inst->radius * (inst->scaleTime - t) / kRamp;
            if (!(r > 0.0f))
                return;
            inst->flags = (inst->flags & ~PARTI_RAMP_MASK) | PARTI_VANISHING;
        }
        // Read again for each cast, because the push-out below may have moved the instance.
        ZoVec pos = {inst->matrix.m[3][0], inst->matrix.m[3][1], inst->matrix.m[3][2]};
        const int got = PartTerrCast(&pos, &d, r);
        if (got == 0)
            return;
        // A wall touched at the start is not accepted until the last stage; a floor is, with
        // impact time 0.
        if (stage == 2 || part.impactPositive > 0.0f || part.impactNormal.y > kFloor) {
            inst->flags |= PARTI_IMPACT;
            inst->impactTime = t * part.impactPositive;
            // Where the cast met the surface, not the end of the path beyond it.
            inst->contactPoint = {pos.x + d.x * part.impactPositive,
                                  pos.y + d.y * part.impactPositive,
                                  pos.z + d.z * part.impactPositive};
            inst->contactNormal = part.impactNormal;
            return;
        }
        if (got == 17) {
            // k is negative, so subtracting moves the instance out along the normal: 0.21 for
            // radius 2.
            const float k = part.impactNegative * kPushOut;
            inst->matrix.m[3][0] -= part.impactNormal.x * k;
            inst->matrix.m[3][1] -= part.impactNormal.y * k;
            inst->matrix.m[3][2] -= part.impactNormal.z * k;
        }
    }
}

int PartTerrUnused() {
    return -1;
}
