// The player's aiming steps. The automatic pitch tilts the view towards the
// best target ahead or along the slope of the ground; lock-on, while fire is
// held, picks a target from the target manager's list, turns towards it and
// engages auto-strafe, and drops it 0.33 s after fire is released; the scope
// of a zooming weapon narrows the view, snaps onto the aimed target and
// sways. Targets come only from the list of the last flip.
#include <cmath>

#include "DownloadManager.h"
#include "FPSPlayer.h"
#include "GenWeapon.h"
#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "game/world/SceneMgr.h"
#include "game/world/TargetManager.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "game/framework/support.h"
#include "zoplane.h"
#include "zotrig.h"

namespace {

constexpr float kLockCone = 0.2f;
constexpr float kPitchCone = 0.6f, kPitchRange = 150.0f;
// Stands in for the weapon's own range while HERO_WHITE is in play with the scope closed.
constexpr float kWhiteRange = 25.0f;
constexpr float kLockRelease = 0.33f;
constexpr float kLockDelay = 0.1f;
// In seconds of holding, since lockBlend is lockTime capped at 1: timingFlag is up from 0.45 s to
// 0.55 s after the lock begins.
constexpr float kTimingLow = 0.45f, kTimingHigh = 0.55f;
constexpr float kLockDistance = 20.0f;
// The scope's zoom is the lock distance divided by this, so 20 units gives about 6.7 times.
constexpr float kScopeUnit = 3.0f;
constexpr float kZoomInSwitch = 0.6f;
constexpr float kZoomOutLimit = 2.0f;
constexpr float kSwayAmplitude = 0.15f, kSwayReturn = 0.5f;
constexpr float kGroundRay = 4.5f, kForwardRay = 6.5f, kEyeHeight = 1.5f;
constexpr float kProbeSpacing = 2.0f, kProbeMargin = 0.3f, kProbeDepth = 6.0f;
constexpr uint16_t kWorldMask = 0xFFFF;

float Seek(int rate) {
    return FrameTiming.seek[rate];
}

// An empty slot or an index out of range falls back to the weapon of slot 0. That one can be null
// too, so callers test the result.
const GenWeapon *SlotWeapon(const FPSPlayer *p) {
    const int s = p->currentSlot;
    const GenWeapon *w = s >= 0 && s < PLAYER_SLOTS ? p->weapons[s] : nullptr;
    return w ? w : p->weapons[0];
}

// Reads the vector in place as a ZoVec, which relies on both types having the same layout. The
// reference lasts as long as the argument does.
const ZoVec &Z(const VuVec &v) {
    return *reinterpret_cast<const ZoVec *>(&v);
}

bool FreeMove(const FPSPlayer *p) {
    return (p->character.moveFlags & PLAYER_STATE_FREEMOVE) != 0;
}

// A creature target whose creature is dead is no target.
void DropDead(void *&target) {
    const Target *t = static_cast<const Target *>(target);
    // A target without a creature link is not a creature and stays as it is.
    if (!t || !t->creatureLinks[0])
        return;
    const Creature *c = t->creatureLinks[0];
    if (c->health <= 0 || (c->flags & CREATURE_DEATH_REQUESTED))
        target = nullptr;
}
// A Target * cannot bind to the void *& above, so the pointer goes through a local and back.
void DropDead(Target *&target) {
    void *v = target;
    DropDead(v);
    target = static_cast<Target *>(v);
}

// Down from a point along the body's up axis; the hit point, if any.
bool CastDown(const VuVec &from, const VuVec &up, float length, VuVec *hit) {
    // No scene counts as no hit. On a miss *hit keeps its old value, so callers must look at the
    // result first.
    if (!TheSceneManager || !TheSceneManager->scene)
        return false;
    KovoRay ray{};
    ray.start = from;
    ray.direction = VuVec{-up.x, -up.y, -up.z, 0};
    ray.maxDistance = length;
    KovoHit h{};
    if (!TheSceneManager->RayCast(ray, &h, kWorldMask))
        return false;
    *hit = h.point;
    return true;
}

// The clear distance along dir: that of the hit, or the full length when nothing is hit or there
// is no scene.
float CastForward(const VuVec &from, const VuVec &dir, float length) {
    if (!TheSceneManager || !TheSceneManager->scene)
        return length;
    KovoRay ray{};
    ray.start = from;
    ray.direction = dir;
    ray.maxDistance = length;
    KovoHit h{};
    return TheSceneManager->RayCast(ray, &h, kWorldMask) ? h.distance : length;
}

// Takes an int so that the limits apply before the value is narrowed to 16 bits; 40000 would
// otherwise wrap to -25536 and end up at the wrong limit.
int16_t ClampPitch(const FPSPlayer *p, int pitch) {
    if (pitch < p->angles[PANG_PITCH_MIN])
        pitch = p->angles[PANG_PITCH_MIN];
    if (pitch > p->angles[PANG_PITCH_MAX])
        pitch = p->angles[PANG_PITCH_MAX];
    return int16_t(pitch);
}

// The pitch (ZoAngle) of a world point seen from the body.
int BearingPitch(const FPSPlayer *p, const VuVec &at) {
    const VuVec d{at.x - p->Position().x, at.y - p->Position().y, at.z - p->Position().z, 0};
    ZoVec local;
    ZoVecMtxInvRotate(&local, &Z(d), &p->Transform());
    // Upwards is negative: a point one unit above and one unit ahead gives atan2(-1, 1), which is
    // -8192 at 65536 units to a turn.
    return ZoAtan2Angle(-local.y, std::sqrt(local.x * local.x + local.z * local.z));
}

void SetScopeWindow(int open) {
    if (GUIMaker *gui = PlayerGui())
        gui->SetWindowState("Scope", open);
}

// Looks the sound up by name on each call. A negative id means it was not found, and nothing
// plays.
void PlayNamed(const char *name, const VuVec &at) {
    const int id = Audio_FindSfx(name);
    if (id >= 0)
        Audio_PlaySfx(id, &at);
}

} // namespace

// Works out a pitch towards the best target and one along the ground, mixes them by the target's
// weight w and eases the view there. With w at 0 the ground alone decides.
void FPSPlayer::UpdateAutoPitch() {
    PlayerAimState &a = aim;
    const TerrChar &terr = Terr();
    float w = 0;
    a.targetFound = 0;
    if (!lockTarget && !launchInProgress && !freeLook && TheTargetManager) {
        // The result packs two values: the pitch in the low 16 bits and a found flag in bit 16.
        // For example 0x1F000 means found, with pitch 0xF000, which is -4096.
        const intptr_t r = TheTargetManager->SelectTarget(Transform(), cameraMatrix, 2, &w,
                                                          kPitchCone, kPitchRange);
        angles[PANG_TARGET_PITCH] = int16_t(r & 0xFFFF);
        a.targetFound = (r & 0x10000) ? 1 : 0;
        // Written as a negated range test so that a NaN weight is turned into 0 as well.
        if (!(w >= 0 && w <= 1))
            w = 0;
    }

    // Stays 0 when the ground may not steer the view or none is found below, so the terrain pitch
    // then eases back to level.
    float wanted = 0;
    if (!GameSys.noAutoLook && !freeLook && !a.autoStrafe) {
        const VuVec &up = Row(Transform(), 1);
        const VuVec &fwd = Row(Transform(), 2);
        const VuVec body = Position();
        VuVec g;
        // The ground under the body is the point the slopes ahead are measured from; without it
        // there is nothing to compare with.
        if (CastDown(body, up, kGroundRay, &g)) {
            VuVec points[3];
            int n = PlayerLookAheadPoints(&cameraMatrix, points);
            if (n < 3) {
                const VuVec eye{body.x + up.x * kEyeHeight, body.y + up.y * kEyeHeight,
                                body.z + up.z * kEyeHeight, 1};
                const float free = CastForward(eye, fwd, kForwardRay);
                // Fills the missing points with probes 2, 4 and 6 units ahead at eye height. With
                // a wall at 5 units the limit is 4.7, so the first two are cast and the third ends
                // the loop.
                for (int k = n; k < 3; k++) {
                    const float d = kProbeSpacing * float(k + 1);
                    if (!(d < free - kProbeMargin))
                        break;
                    const VuVec from{eye.x + fwd.x * d, eye.y + fwd.y * d, eye.z + fwd.z * d, 1};
                    // A probe that finds no ground ends the row, so points past a gap do not
                    // count.
                    if (!CastDown(from, up, kProbeDepth, &points[n]))
                        break;
                    n++;
                }
            }
            float sum = 0, weights = 0;
            for (int i = 0; i < n; i++) {
                const VuVec d{points[i].x - g.x, points[i].y - g.y, points[i].z - g.z, 0};
                ZoVec q;
                ZoVecMtxInvRotate(&q, &Z(d), &Transform());
                // Skips points beside or behind the body. It also keeps h above zero for the
                // division below.
                if (!(q.z > 0.1f))
                    continue;
                const float h = std::sqrt(q.x * q.x + q.z * q.z);
                // The cosine of the sideways angle is the weight: a point straight ahead counts 1,
                // one 60 degrees to the side counts 0.5.
                const float k = q.z / h;
                sum += k * float(ZoAtan2Angle(-q.y, h));
                weights += k;
            }
            wanted = weights > 0 ? sum / weights : 0.0f;
        }
    }
    float tp = angles[PANG_TERRAIN_PITCH];
    SeekFloat(&tp, wanted, Seek(SEEK_0_1));
    angles[PANG_TERRAIN_PITCH] = int16_t(tp);
    (void)terr;

    // The terrain pitch above is kept up to date even when something else steers the view, so the
    // mix starts from a current value once this step takes over again.
    if (freeLook || lookTarget || launchInProgress)
        return;
    // With terrain pitch 1000, target pitch -2000 and w 0.25 this gives 750 - 500 = 250.
    const float mix = (1 - w) * angles[PANG_TERRAIN_PITCH] + w * angles[PANG_TARGET_PITCH];
    const int16_t target = ClampPitch(this, int(mix));
    float pitch = angles[PANG_PITCH];
    // The pull fades as the free look comes in; at a freeLookWeight of 1 the rate is 0.
    SeekFloat(&pitch, target, Seek(SEEK_0_5) * (1 - freeLookWeight));
    angles[PANG_PITCH] = int16_t(pitch);
}

// The order matters: dead targets go first, then the look candidate is chosen, the lock and aim
// follow it, and the aim matrices are built from the result. LookCandidate may raise lockRequest,
// so autoStrafe has to be worked out after it.
void FPSPlayer::UpdateLockOn(GameControls *controls) {
    PlayerAimState &a = aim;
    const float dt = FrameTiming.dt;
    const GenWeapon *weapon = SlotWeapon(this);
    float range = weapon ? weapon->range : 0.0f;
    if (currentSlot == HERO_WHITE && scopeState == 0)
        range = kWhiteRange;

    // Done before the pointers are used below. prevAimTarget is included because it is compared
    // with the new aim target further down.
    DropDead(aimTarget);
    DropDead(lookTarget);
    DropDead(a.prevAimTarget);
    DropDead(lockTarget);

    nearbyObject = nullptr;
    SeekFloat(&a.lockCone, kLockCone, Seek(SEEK_0_1));

    const bool fire = controls && (controls->buttons & CONTROL_FIRE);
    // A new request needs the scope fully closed and no free look; an interaction can still raise
    // it in LookCandidate.
    lockRequest = scopeState == 0 && fire && !freeLook ? 1 : 0;
    void *candidate = LookCandidate(range);
    SelectActionTarget(range);

    a.autoStrafe = lockRequest || contextResult ||
                   ((Terr().flags & PLAYER_TERR_CLIMBING) && actionObjective != 0);
    // Climbs from 0 to 1 over the first second of the lock and returns to 0 on release, when
    // LookCandidate clears lockTime.
    lockBlend = lockTime < 1.0f ? lockTime : 1.0f;
    timingFlag = lockBlend >= kTimingLow && lockBlend <= kTimingHigh ? 1 : 0;

    FollowLookTarget(candidate, range);

    // Aim matrices: the view with the muzzle's position.
    VuMtx muzzle = view;
    if (weapon) {
        muzzle.m[3][0] = weapon->WeaponMatrix.m[3][0];
        muzzle.m[3][1] = weapon->WeaponMatrix.m[3][1];
        muzzle.m[3][2] = weapon->WeaponMatrix.m[3][2];
    }
    // Compared before prevAimTarget is overwritten on the next line; timeOnAim at the end depends
    // on it.
    const bool sameAim = a.prevAimTarget == aimTarget;
    a.prevAimTarget = static_cast<Target *>(aimTarget);
    const Target *aimT = static_cast<const Target *>(aimTarget);
    // Takes the target away from aim[0] alone, the matrix built from the view. The muzzle's matrix
    // still uses it through prevAimTarget.
    if (aimT && aimT->ownerKind == 1 && aimT->touchWord != 0 && fire)
        aimT = nullptr;
    TargetManager::AimMatrixAtTarget(&a.aim[0], aimT, view);
    TargetManager::AimMatrixAtTarget(&a.aim[1], a.prevAimTarget, muzzle);
    a.aim[2] = a.aim[1];

    PitchTowardsLock();
    // Comes after the aim matrices because it replaces aim[1] during a free look. It also sets the
    // lockDistance that UpdateScope reads.
    AimFreeLook(muzzle);

    const float factor = contextMode != 0 ? PlayerContextAreaFactor() : 1.0f;
    // The lock gives way as the scope comes in: while strafing, a scopeWeight of 0.75 leaves 0.25
    // as the goal.
    SeekFloat(&lockWeight, a.autoStrafe ? 1.0f - a.scopeWeight : 0.0f, Seek(SEEK_0_1) * factor);

    TargetManager *tm = TheTargetManager;
    // UpdateScope falls back on this target when there is no aim target as the scope opens.
    if (currentSlot == HERO_WHITE && tm)
        a.whiteTarget = reinterpret_cast<Target *>(
            tm->SelectTarget(Transform(), cameraMatrix, 7, nullptr, a.lockCone, range));

    if (scopeState == 2) {
        TargetManager::AimMatrixAtTarget(&a.aim[2], nullptr, view);
    } else {
        // Outside the full zoom the third matrix has the camera's orientation but the view's
        // position, so its last row is replaced.
        a.aim[2] = cameraMatrix;
        a.aim[2].m[3][0] = Row(view, 3).x;
        a.aim[2].m[3][1] = Row(view, 3).y;
        a.aim[2].m[3][2] = Row(view, 3).z;
    }

    // Stays up through the wait after release, as lockTarget outlives lockRequest.
    a.lockFlag = lockRequest || lockTarget ? 1 : 0;
    if (sameAim)
        a.timeOnAim += dt;
    else
        a.timeOnAim = 0;
}

// What the look turns to this frame: the thing interacted with, or while the
// lock is held the look target, a fresh pick once it is lost; letting go
// drops the lock after a short wait.
void *FPSPlayer::LookCandidate(float range) {
    PlayerAimState &a = aim;
    const float dt = FrameTiming.dt;
    TargetManager *tm = TheTargetManager;
    void *candidate = nullptr;
    // An interaction acts like a held lock even without fire: raising lockRequest also turns on
    // auto-strafe and keeps lockTime running.
    if (interaction) {
        lockRequest = 1;
        a.releaseTimer = 0;
        lockTime += dt;
        candidate = interaction;
    } else if (lockRequest) {
        // Held again: the next release waits its own 0.33 s.
        a.releaseTimer = 0;
        lockTime += dt;
        bool dropped = false;
        // The look target is lost once the target manager no longer lists it, or when there is no
        // manager. The pointer is checked against the list before it is handed on as the
        // candidate.
        if (a.lockDelay == 0 && lookTarget &&
            !(tm && tm->IsTargetListed(static_cast<const Target *>(lookTarget)))) {
            lookTarget = nullptr;
            dropped = true;
            a.lockDelay = kLockDelay;
        }
        if (!lookTarget)
            a.lockDelay = kLockDelay;
        // A value above zero asks for a fresh pick, and it is cleared again in the same call. With
        // no look target that happens on each held frame until one is found.
        if (a.lockDelay > 0) {
            if (tm)
                candidate = reinterpret_cast<void *>(
                    tm->SelectTarget(Transform(), cameraMatrix, 0, nullptr, a.lockCone, range));
            // A lost target without a replacement frees the lock at once instead of waiting for
            // the release.
            if (dropped && !candidate)
                lockTarget = nullptr;
            a.lockDelay = 0;
        } else {
            candidate = lookTarget;
        }
    } else {
        lockTime = 0;
        timingLevel = 0;
        // Counts up to 0.33 s, about 20 frames at 60 per second, and clears the lock on the frame
        // that reaches it. After that the timer rests until the next hold sets it to 0.
        if (a.releaseTimer < kLockRelease) {
            a.releaseTimer += dt;
            if (a.releaseTimer >= kLockRelease)
                lockTarget = nullptr;
        }
    }
    return candidate;
}

// The action button's target, none while a point context area holds the
// hero or the scope is up; it is also the nearby object.
void FPSPlayer::SelectActionTarget(float range) {
    PlayerAimState &a = aim;
    TargetManager *tm = TheTargetManager;
    fireBlocker = nullptr;
    // The area's kind is asked for only when contextMode says there is an area.
    if ((contextMode != 0 && PlayerContextAreaKind() == 2) || scopeActive || !tm)
        a.actionTarget = nullptr;
    else
        a.actionTarget = reinterpret_cast<Target *>(
            tm->SelectTarget(Transform(), cameraMatrix, 6, nullptr, a.lockCone, range));
    nearbyObject = a.actionTarget;
}

// The look takes the candidate and the lock follows the look; the aim takes
// the lock, else without one the best target ahead.
void FPSPlayer::FollowLookTarget(void *candidate, float range) {
    PlayerAimState &a = aim;
    const float dt = FrameTiming.dt;
    TargetManager *tm = TheTargetManager;
    // Must be compared before lookTarget takes the candidate, or a change would not be seen.
    a.lookChanged = candidate != lookTarget ? 1 : 0;
    lookTarget = candidate;
    if (!lookTarget || a.lookChanged)
        a.timeOnLook = 0;
    else
        a.timeOnLook += dt;

    if (GenFlags[GF_DrawActiveTargets] && tm)
        tm->SelectTarget(Transform(), cameraMatrix, 1, nullptr, a.lockCone, range);

    // timeOnLock follows the look, not the lock: it runs on when the look moves from one target to
    // another, and goes to 0 on release even while lockTarget waits out its 0.33 s.
    if (lookTarget) {
        lockTarget = lookTarget;
        a.timeOnLock += dt;
    } else {
        a.timeOnLock = 0;
    }
    if (lockTarget && aimTarget != lockTarget)
        aimTarget = lockTarget;

    // In a free look without free movement no new target is picked, so aimTarget keeps what it
    // had.
    if (!lockTarget && !(freeLook && !FreeMove(this)) && tm)
        aimTarget = reinterpret_cast<void *>(
            tm->SelectTarget(Transform(), cameraMatrix, 3, nullptr, a.lockCone, range));
}

void FPSPlayer::PitchTowardsLock() {
    const Target *lt = static_cast<const Target *>(lockTarget);
    // A target may have no position; the pitch is then left alone.
    const VuVec *at = lt ? TargetGetPosition(lt) : nullptr;
    if (!at)
        return;
    const int16_t target = ClampPitch(this, BearingPitch(this, *at));
    float pitch = angles[PANG_PITCH];
    // Zooming in (state 1) has its own rate. Otherwise thirdScale slows the turn while the scope
    // zooms out.
    SeekFloat(&pitch, target, scopeState == 1 ? Seek(SEEK_0_03) : Seek(SEEK_0_2) * thirdScale);
    angles[PANG_PITCH] = int16_t(pitch);
}

// In the free look the weapon aims along the view, as far out as the lock.
void FPSPlayer::AimFreeLook(const VuMtx &muzzle) {
    PlayerAimState &a = aim;
    // Set before the early return because UpdateScope derives its zoom from it in other modes too.
    a.lockDistance = kLockDistance;
    if (!freeLook || FreeMove(this))
        return;
    if (const Target *lt = static_cast<const Target *>(lockTarget))
        if (const VuVec *at = TargetGetPosition(lt)) {
            const VuVec d{at->x - Position().x, at->y - Position().y, at->z - Position().z, 0};
            a.lockDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }
    const VuVec &eye = Row(view, 3);
    const VuVec &fwd = Row(view, 2);
    // The muzzle sits beside the eye, so it is aimed at a point on the view's line, at the lock's
    // distance, where the two lines meet. A parallel aim would miss the centre of the view by that
    // offset.
    const VuVec point{eye.x + fwd.x * a.lockDistance, eye.y + fwd.y * a.lockDistance,
                      eye.z + fwd.z * a.lockDistance, 1};
    TargetManager::AimMatrix(&a.aim[1], &point, muzzle);
}

// scopeState is 0 when closed, 1 while zooming in, 2 when zoomed and 3 while zooming out. The
// branches choose goals for zoom, look rate and weights, and the seeks at the end ease towards
// them.
void FPSPlayer::UpdateScope(GameControls *controls) {
    PlayerAimState &a = aim;
    float zoom = 1, rate = 1, third = 1;
    a.scopeWeightTarget = 1;
    const GenWeapon *weapon = SlotWeapon(this);
    const int slot = currentSlot;
    // The slot's range is tested first because it indexes both arrays.
    const bool available = slot >= 0 && slot < PLAYER_SLOTS &&
                           slotCharacters[slot] != PLAYER_NO_CHARACTER &&
                           slotUnavailable[slot] == 0;
    // Pressing action turns the scope on, and off again. (A nearby object
    // usable by the hero would take the button; usable objects come with the
    // level features, so none is usable yet.)
    const bool pressed = controls && (controls->buttons & CONTROL_ACTION);
    // With the scope open a press makes this false and leads to the closing branch; with it closed
    // a press is what makes it true.
    const bool eligible =
        !goldModeActive && maskLossTimer <= 0 && available && (scopeActive ? !pressed : pressed);
    // Holding still behind the scope does not count as idle time.
    if (scopeActive && TheDownloadManager)
        TheDownloadManager->toy.ResetIdleTimer();

    const bool zooms = weapon && weapon->Magnify > 1.0f;
    if (zooms && eligible && !goldModeActive) {
        // Runs on opening from the closed state. Opening again during the zoom out keeps the old
        // direction and picks no target.
        if (scopeState == 0) {
            a.scopeTarget = aimTarget ? static_cast<Target *>(aimTarget) : a.whiteTarget;
            const VuVec *at = a.scopeTarget ? TargetGetPosition(a.scopeTarget) : nullptr;
            if (at) {
                VuVec d{at->x - Position().x, at->y - Position().y, at->z - Position().z, 0};
                ZoVecNormalise(reinterpret_cast<ZoVec *>(&d), &Z(d));
                a.scopeDir = d;
            } else {
                a.scopeDir = Row(view, 2);
            }
            stationaryLook = 1;
        }
        // Stick input ends the snap, so it does not pull against the player.
        if (controls && (controls->moveX != 0 || controls->moveY != 0 || controls->lookX != 0 ||
                         controls->lookY != 0))
            a.scopeTarget = nullptr;
        freeLookRequest = 1;
        // Guards the window and the sound, which should start once per opening and not on each
        // frame.
        if (!scopeActive) {
            scopeActive = 1;
            SetScopeWindow(1);
            PlayNamed("wpn_sniper_on", Position());
        }
        zoom = weapon->Magnify;
        rate = weapon->sensitivity;
        // Beyond 3 units the distance sets the zoom in place of the weapon: 30 units gives zoom 10
        // and look rate 0.1, so the aim slows as the picture grows.
        if (a.lockDistance > kScopeUnit) {
            zoom = a.lockDistance / kScopeUnit;
            rate = 1 / zoom;
        }
        // With zoom 10 the state becomes 2 once lookScale passes 6. From there it stays 2 until
        // the scope closes.
        if (scopeState != 2)
            scopeState = lookScale / zoom > kZoomInSwitch ? 2 : 1;
        if (a.scopeTarget) {
            // The direction follows the target during the zoom in; from state 2 on the last one is
            // held.
            if (scopeState == 1)
                if (const VuVec *at = TargetGetPosition(a.scopeTarget)) {
                    VuVec d{at->x - Position().x, at->y - Position().y, at->z - Position().z, 0};
                    ZoVecNormalise(reinterpret_cast<ZoVec *>(&d), &Z(d));
                    a.scopeDir = d;
                }
            ZoVec local;
            ZoVecMtxInvRotate(&local, &Z(a.scopeDir), &Transform());
            float yaw = 0;
            // Seeking from 0 towards the bearing gives this frame's share of the turn. The bearing
            // is measured from the body, so it shrinks as the body comes round.
            SeekFloat(&yaw, float(ZoAtan2Angle(local.x, local.z)), Seek(SEEK_0_1));
            ZoMtxPreRotateY(&Terr().orient, ZoAngle(int(yaw)));
            // The local vector from before the turn still serves, as yaw changes neither its
            // height nor its horizontal length.
            const int pitch =
                ZoAtan2Angle(-local.y, std::sqrt(local.x * local.x + local.z * local.z));
            float p = angles[PANG_PITCH];
            SeekFloat(&p, float(ClampPitch(this, pitch)), Seek(SEEK_0_1));
            angles[PANG_PITCH] = int16_t(p);
        }
    } else {
        a.scopeTarget = nullptr;
        a.scopeWeightTarget = 0;
        if (scopeState != 0) {
            // State 3 lasts until lookScale falls below 2, though the view goes on easing to 1
            // after that. At lookScale 4 the goal for thirdScale is 0.25.
            if (lookScale >= kZoomOutLimit) {
                scopeState = 3;
                third = 1 / lookScale;
            } else {
                scopeState = 0;
            }
        }
        if (scopeActive) {
            scopeActive = 0;
            SetScopeWindow(0);
            PlayNamed("wpn_sniper_off", Position());
        }
    }
    // Runs in both branches, so closing is eased like opening. The state tests above therefore see
    // the lookScale of the frame before.
    SeekFloat(&lookScale, zoom, Seek(SEEK_0_2));
    SeekFloat(&lookRateScale, rate, Seek(SEEK_0_2));
    SeekFloat(&thirdScale, third, Seek(SEEK_0_2));
    SeekFloat(&a.scopeWeight, a.scopeWeightTarget, Seek(SEEK_0_2));
}

// The sign of swayTimer tells the phase: below zero the sway pauses after input, above zero it
// counts down to the next random target.
void FPSPlayer::UpdateScopeSway(GameControls *controls) {
    PlayerAimState &a = aim;
    if (!scopeActive || scopeState != 2) {
        a.swayTimer = 0;
        for (int i = 0; i < 2; i++)
            a.swayTarget[i] = a.swayVel[i] = a.swayOffset[i] = 0;
        return;
    }
    // The sway reaches the view through the free look, as the right stick.
    const float dt = FrameTiming.dt;
    // Input on a frame restarts the pause at 0.25 to 0.75 s, taking ZoRandFloat as 0 to 1, and
    // clears what sway there was.
    if (controls && (controls->moveX != 0 || controls->moveY != 0 || controls->lookX != 0 ||
                     controls->lookY != 0))
        a.swayTimer = -(0.25f + ZoRandFloat() * 0.5f);
    if (a.swayTimer < 0) {
        a.swayTimer += dt;
        for (int i = 0; i < 2; i++)
            a.swayTarget[i] = a.swayVel[i] = a.swayOffset[i] = 0;
        // Stopping at 0 makes the next frame without input fall below zero further down and pick a
        // target straight away.
        if (a.swayTimer > 0)
            a.swayTimer = 0;
        return;
    }
    a.swayTimer -= dt;
    if (a.swayTimer < 0) {
        for (int i = 0; i < 2; i++) {
            // Near the centre the target may lie either way. From 0.5 out it points back: an
            // offset of 0.6 draws a target between -0.15 and 0.
            if (std::fabs(a.swayOffset[i]) < kSwayReturn)
                a.swayTarget[i] = (ZoRandFloat() * 2 - 1) * kSwayAmplitude;
            else
                a.swayTarget[i] =
                    ZoRandFloat() * (a.swayOffset[i] > 0 ? -kSwayAmplitude : kSwayAmplitude);
        }
        a.swayTimer = 0.25f + ZoRandFloat() * 0.5f;
    }
    for (int i = 0; i < 2; i++) {
        SeekFloat(&a.swayVel[i], a.swayTarget[i], Seek(SEEK_0_5));
        a.swayOffset[i] += a.swayVel[i];
    }
    // Overwrites no input from the player: frames with stick movement have returned above.
    if (controls) {
        controls->lookX = a.swayVel[0];
        controls->lookY = a.swayVel[1];
    }
}

// Gives the value from the latest UpdateLockOn, so its age depends on when the caller runs.
bool PlayerAutoStrafe(const FPSPlayer *p) {
    return p->aim.autoStrafe != 0;
}
