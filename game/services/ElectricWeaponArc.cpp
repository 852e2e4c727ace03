// The electric weapon arc. Its joints ease toward the line between the
// muzzle and the end every frame; anchored inner joints follow struck
// targets, and while locked the middle segments step sideways around walls.
#include "ElectricWeaponArc.h"

#include <cmath>

#include "EffectsManager.h"
#include "game/world/levelworld.h"
#include "game/world/SceneMgr.h"
#include "game/framework/bulletdef.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/gamelib/debris.h"
#include "game/framework/support.h"

namespace {

// Keeps a five-joint bolt alive while Start is called each frame and fades it out over 0.3 s once
// the calls stop. Start refreshes the timers and has SetPoints lay the joints, AvoidWalls then
// shifts the middle ones, and AttachPoint may pull inner joints onto targets afterwards. Update
// copies the timers into their prev fields, feeds the four segments to the arc system and counts
// the timers down. The next SetPoints reads those prev fields to choose between placing a joint
// outright (0) and easing it, so Update has to follow the frame's Start and AttachPoint calls.
constexpr float kSegmentLife = 0.2f;
constexpr float kFade = 3.3333333f; // 1 / 0.3
constexpr float kRise = 12.0f;      // intensity per second
constexpr float kSideStep = 0.1f;
constexpr float kWallTolerance = 0.1f; // of a segment's length
constexpr int kTries = 4;
constexpr uint16_t kWallGroups = 6;

float DistSq(const VuVec &a, const VuVec &b) {
    const VuVec d = a - b;
    return KovoDot(d, d);
}

VuVec Lerp(const VuVec &a, const VuVec &b, float t) {
    return a + (b - a) * t;
}

ZoVec Point(const VuVec &v) {
    return {v.x, v.y, v.z};
}

} // namespace

ElectricWeaponArc::ElectricWeaponArc() : Thing(QF_THING) {
    for (int s = 0; s < 4; s++)
        cursors[s] = -1;
    for (int k = 0; k < ARC_INNER; k++) {
        anchors[k] = -1;
        hold[k] = prevHold[k] = 0.0f;
    }
    def = nullptr;
    // A prevLife of 0 makes the first SetPoints place both end joints outright, as there is no
    // earlier position to ease from.
    life = prevLife = 0.0f;
    prevLock = lock = 0;
}

float ElectricWeaponArc::GetSeekRate() {
    return FrameTiming.seek[SEEK_0_05];
}

void ElectricWeaponArc::Start(const VuVec &start, const VuVec &end, int locked) {
    life = ARC_LIFE;
    // Anchored joints are refreshed too, so an anchor once taken stays while Start keeps coming,
    // even if AttachPoint no longer names its id.
    for (float &h : hold)
        h = ARC_LIFE;
    lock = locked;
    SetPoints(start, end);
}

void ElectricWeaponArc::SetPoints(const VuVec &start, const VuVec &end) {
    const float rate = GetSeekRate();
    endGoal = end;
    if (prevLife == 0.0f) {
        joints[0] = prevJoints[0] = start;
        joints[4] = prevJoints[4] = end;
    } else {
        // The muzzle joint follows exactly; the far end lags behind its goal.
        joints[0] = start;
        SeekVector(&joints[4], &endGoal, rate);
    }
    for (int k = 1; k <= ARC_INNER; k++) {
        VuVec line;
        if (anchors[k - 1] != -1) {
            line = Lerp(joints[0], joints[4], float(k) / 3.0f);
        } else {
            // A free joint is spread evenly between its nearest anchored neighbours, or the bolt's
            // ends where there are none. With only joint 2 anchored, joint 1 gets p = 0, n = 2 and
            // joint 3 gets p = 2, n = 4, both at 1/2; with no anchors joint 1 lies at 1/4.
            int p = 0, n = 4;
            for (int i = k - 1; i >= 1; i--)
                if (anchors[i - 1] != -1) {
                    p = i;
                    break;
                }
            for (int i = k + 1; i <= ARC_INNER; i++)
                if (anchors[i - 1] != -1) {
                    n = i;
                    break;
                }
            line = Lerp(joints[p], joints[n], float(k - p) / float(n - p));
        }
        if (prevHold[k - 1] == 0.0f) {
            joints[k] = rest[k - 1] = prevJoints[k] = line;
        } else {
            rest[k - 1] = joints[k];
            SeekVector(&joints[k], &line, rate);
        }
    }
    AvoidWalls();
}

void ElectricWeaponArc::AvoidWalls() {
    KovoScene *world = TheSceneManager ? TheSceneManager->scene : nullptr;
    for (int s = 1; lock && world && s <= 2; s++) {
        // Read afresh for each segment: joint 2 belongs to both, and the second segment must start
        // from where the first left it.
        const VuVec a = joints[s], b = joints[s + 1];
        const float L = std::sqrt(DistSq(b, a));
        // The negated test skips a NaN length as well as a zero one, ahead of the division.
        if (!(L > 0.0f))
            continue;
        const VuVec d = (b - a) * (1.0f / L);
        VuVec origin = a, offset = {0, 0, 0, 0};
        bool clear = false;
        for (int t = 0; t < kTries && !clear; t++) {
            KovoRay ray{};
            ray.start = origin;
            ray.start.w = 1;
            ray.direction = d;
            ray.direction.w = 0;
            ray.maxDistance = ray.maxAccept = L;
            ray.heightScale = L;
            KovoHit hit{};
            // No body left out; the flight's groups (a mask of 0 would meet nothing).
            const Geom *g = world->RayCast(ray, hit, KOVORAY_POINT, kWallGroups);
            // With the segment's first joint anchored, a hit close to either end is put down to
            // the struck target, not a wall. For L = 5 that means nearer than 0.5 or beyond 4.5.
            const bool struckEnd =
                g && anchors[s - 1] != -1 &&
                (hit.distance < kWallTolerance * L || L - hit.distance < kWallTolerance * L);
            if (!g || struckEnd) {
                // t counts the blocked rays: a segment clear at once does not move, one clear on
                // the third ray moves by 2 * 0.1 = 0.2.
                joints[s] = joints[s] + offset * float(t);
                joints[s + 1] = joints[s + 1] + offset * float(t);
                clear = true;
                break;
            }
            if (t == 0) {
                // The cross product with up is horizontal, and it is turned toward the joint's
                // previous place so the bolt tends to stay on the same side of a wall. For a
                // vertical segment it is zero, and the remaining tries repeat the same ray.
                VuVec side = KovoCross({0, 1, 0, 0}, d);
                if (KovoDot(side, prevJoints[s] - joints[s]) < 0.0f)
                    side = -side;
                const float l = std::sqrt(KovoDot(side, side));
                offset = l > 0.0f ? side * (kSideStep / l) : VuVec{0, 0, 0, 0};
                offset.w = 0;
            }
            origin = origin + offset;
        }
        if (!clear) {
            lock = prevLock = 0;
            break;
        }
    }
    for (int j = 0; j < ARC_JOINTS; j++)
        prevJoints[j] = joints[j];
}

void ElectricWeaponArc::AttachPoint(const VuVec &position, intptr_t id) {
    int chosen = -1;
    for (int k = 0; k < ARC_INNER && chosen < 0; k++)
        if (anchors[k] == id && hold[k] != 0.0f)
            chosen = k;
    if (chosen < 0) {
        float best = 3.4028235e38f;
        for (int k = 0; k < ARC_INNER; k++) {
            // Joints held by other ids are passed over; if all three are, the strike is dropped.
            if (anchors[k] != -1 && hold[k] != 0.0f)
                continue;
            const float d = DistSq(rest[k], position);
            if (d < best) {
                best = d;
                chosen = k;
            }
        }
    }
    if (chosen < 0)
        return;
    anchors[chosen] = id;
    hold[chosen] = ARC_LIFE;
    VuVec &j = joints[chosen + 1];
    if (prevHold[chosen] == 0.0f) {
        j = position;
    } else {
        // SetPoints has already eased this joint toward the line. Going back to rest replaces that
        // step, so the joint moves once per frame, toward the target.
        j = rest[chosen];
        SeekVector(&j, &position, GetSeekRate());
    }
}

int ElectricWeaponArc::IsNear(const VuVec &position, float radius) const {
    for (int j = 1; j < ARC_JOINTS; j++)
        if (DistSq(joints[j], position) < radius * radius)
            return 1;
    return 0;
}

void ElectricWeaponArc::Update(GameControls *, ZoPad **) {
    const float dt = FrameTiming.dt;
    prevLife = life;
    prevLock = lock;
    for (int k = 0; k < ARC_INNER; k++)
        prevHold[k] = hold[k];
    ArcSystem *arcs = theEffectsManager ? &theEffectsManager->arcs : nullptr;
    if (life != 0.0f) {
        if (arcs) {
            for (int s = 0; s < 4; s++)
                arcs->KeepArc(s, &cursors[s], joints[s], joints[s + 1], def, kSegmentLife);
            // Start sets exactly ARC_LIFE, so a smaller value means no Start came since the last
            // countdown. Intensity then follows life (0.15 s gives 0.5); otherwise it climbs from
            // 0 to 1 in about 1/12 s.
            if (life < ARC_LIFE)
                arcs->intensity = life * kFade;
            else if (arcs->intensity < 1.0f)
                arcs->intensity += dt * kRise;
        }
        // Clamped to exactly 0, because the tests for a bolt that is off compare with 0.
        life = std::fmax(life - dt, 0.0f);
    } else if (arcs) {
        arcs->intensity = 0.0f;
    }
    for (int k = 0; k < ARC_INNER; k++) {
        if (hold[k] == 0.0f) {
            anchors[k] = -1;
            continue;
        }
        hold[k] = std::fmax(hold[k] - dt, 0.0f);
        if (hold[k] == 0.0f)
            anchors[k] = -1;
    }
    lock = 0;
}

void ElectricWeaponArc::SpawnEndEffects() {
    if (!def || life == 0.0f)
        return;
    const VuVec &end = joints[4];
    VuVec mirrored;
    const bool mirror = TheLevelWorld && TheLevelWorld->MirrorPointInReflectionBox(end, &mirrored);
    if (def->HitParticleType != -1) {
        const ZoVec at = Point(end);
        DebrisBurstRotatedSimple(def->HitParticleType, &at, 1, 0, 0);
        if (mirror) {
            const ZoVec m = Point(mirrored);
            DebrisBurstRotatedSimple(def->HitParticleType, &m, 1, 0, 0);
        }
    }
    if (def->HitPartType != -1 && theEffectsManager) {
        theEffectsManager->StartParticles(def->HitPartType, end);
        if (mirror)
            theEffectsManager->StartParticles(def->HitPartType, mirrored);
    }
}

void ElectricWeaponArc::PointAlong(float fraction, VuVec *out) const {
    if (fraction <= 0.0f) {
        *out = joints[0];
        return;
    }
    float c[ARC_JOINTS] = {0};
    for (int j = 0; j < 4; j++)
        c[j + 1] = c[j] + std::sqrt(DistSq(joints[j + 1], joints[j]));
    const float D = fraction * c[4];
    // Also catches a bolt of zero length (0 >= 0), so the division below never meets a zero total.
    if (D >= c[4]) {
        *out = joints[4];
        return;
    }
    // With segment lengths 1, 1, 2, 4 the running sums are 0, 1, 2, 4, 8. A fraction of 0.375
    // gives D = 3, which falls in segment 2 at (3 - 2) / (4 - 2) = 0.5.
    for (int j = 0; j < 4; j++)
        if (D <= c[j + 1]) {
            *out = Lerp(joints[j], joints[j + 1], (D - c[j]) / (c[j + 1] - c[j]));
            return;
        }
}
