// Electric arcs of the effects manager. Each slot's segments are rebuilt
// every keep from a travelling wave and random flickers on a 30 Hz tick.
#include "ArcSystem.h"

#include <cmath>

#include "game/framework/bulletdef.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/gamelib/debris.h"
#include "gcutscn.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zoplane.h"

namespace {

constexpr float kModelLength = 7.1f; // the arc model's own length
constexpr int kSegments = 8;
constexpr float kTick = 0.033333335f;
constexpr float kFlickerStart = 0.05f;

// A full turn is 65536 angle units and the table is read with half the angle, so the mask wraps
// the index into 0..32767, also for negative angles.
float Sin(ZoAngle a) {
    return ZoSinTable[(a >> 1) & 0x7fff];
}

// A zero vector comes back as zero instead of being divided by its length.
VuVec Unit(const VuVec &v) {
    const float l = std::sqrt(KovoDot(v, v));
    return l > 0.0f ? VuVec{v.x / l, v.y / l, v.z / l, 0} : VuVec{0, 0, 0, 0};
}

} // namespace

void ArcSystem::Init() {
    for (ArcSlot &s : slots) {
        s.vfx = -1;
        s.kept = 0;
        s.system = nullptr;
    }
}

// The flicker handles are forgotten here without being stopped, so the caller has to stop the
// effects first, as EffectsManager::Reset does with VFX_StopAll.
void ArcSystem::Reset() {
    phaseA = 0;
    intensity = 0;
    tickAccumulator = 0;
    for (int k = 0; k < ARC_FLICKER_TIMERS; k++)
        flickerTimers[k] = flickerEffects[k] = -1;
    // Build returns at once for a slot without this pointer, so Reset has to run before the first
    // keep.
    for (ArcSlot &s : slots)
        s.system = this;
}

int ArcSystem::KeepArc(int owner, int32_t *cursor, const VuVec &start, const VuVec &end,
                       const BulletDef *def, float life) {
    // Build reads the definition from here and not from a parameter, so it must be set before the
    // slot's Keep.
    lastDef = def;
    // Life is not tested: Update leaves the owner number in a slot it stops, so the same owner can
    // revive that slot until another takes it.
    if (*cursor >= 0 && *cursor < ARC_SLOTS && slots[*cursor].owner == owner) {
        slots[*cursor].Keep(start, end, def, life);
        return 1;
    }
    const int was = *cursor;
    *cursor = 0;
    if (was == -2) {
        for (; *cursor < ARC_SLOTS; ++*cursor)
            if (slots[*cursor].life != 0.0f && slots[*cursor].owner == owner) {
                slots[*cursor].Keep(start, end, def, life);
                return 1;
            }
        *cursor = 0;
    }
    for (; *cursor < ARC_SLOTS; ++*cursor)
        if (slots[*cursor].life == 0.0f) {
            // The owner goes in before Keep, because Build derives joint numbers from it. If the
            // definition has no arc effect, Keep leaves life at 0 and the slot stays free, though
            // 1 is returned.
            slots[*cursor].owner = owner;
            slots[*cursor].Keep(start, end, def, life);
            return 1;
        }
    *cursor = -1;
    return 0;
}

void ArcSlot::Keep(const VuVec &start, const VuVec &end, const BulletDef *def, float newLife) {
    const int type = def ? def->PlasmaVfx : -1;
    if (type < 0)
        return;
    // Life is not counted down for arcs. Being nonzero marks the slot as taken until Update clears
    // it.
    life = newLife;
    // The rows become the arc's frame in the world: z runs from start to end, x is level and
    // square to it, y completes the set, and the origin is the start.
    VuMtx m = ZoMtxIdentityConst;
    const VuVec z = Unit(end - start);
    const VuVec x = Unit(KovoCross({0, 1, 0, 0}, z));
    KovoSetRow(&m, 0, x, 0);
    KovoSetRow(&m, 1, Unit(KovoCross(z, x)), 0);
    KovoSetRow(&m, 2, z, 0);
    KovoSetRow(&m, 3, start, 1);
    Build(start, end, m);
    if (vfx < 0) {
        vfx = VFX_Trigger(type, &m);
        if (vfx < 0) {
            // No effect to stop later, so the slot must not stay taken.
            vfx = -1;
            life = 0.0f;
            return;
        }
    }
    VFX_SetMatrix(vfx, &m);
    kept = 1;
}

void ArcSlot::Build(const VuVec &start, const VuVec &end, const VuMtx &arc) {
    if (!system)
        return;
    const VuVec span = end - start;
    const float L = std::sqrt(KovoDot(span, span));
    if (L == 0.0f)
        return;
    const BulletDef *def = system->lastDef;
    const ArcSystem &sys = *system;
    // Eight segments need nine joints, 0 to 8, which fit in the eleven matrices.
    const int n = kSegments > 1 ? kSegments : 2;
    const VuVec step = span * (1.0f / float(n));
    // Arcs shorter than the model squeeze the joint numbers: at L 3.55, c is 0.5, so joint 8 of
    // owner 0 reads wave entry 4.
    const float c = std::fmin(L / kModelLength, 1.0f);
    const float sinB = sys.sway[0], sin15B = sys.sway[1];
    const float A = def ? (0.3f + 0.1f * sinB) * def->PlasmaA : 0.0f;
    const float K = def ? def->PlasmaB : 0.0f;
    for (int j = 0; j <= n && j < ARC_SEGMENT_MATRICES; j++) {
        VuMtx &m = segments[j];
        m = ZoMtxIdentityConst;
        // Joint numbers run on from owner to owner, so arcs of full length join up: joint 8 of
        // owner 0 and joint 0 of owner 1 both give 8.
        const int s = int(float(j + owner * n) * c);
        // The double modulo keeps the index in 0..9 for negative numbers too: -3 gives 7.
        const float w = sys.wave[((s % 10) + 10) % 10];
        const float r = float(j + owner * n) * L / 9.0f;
        float g = (1.0f + 0.1f * w) * sys.intensity;
        // A running timer's tick count is the joint its flicker has reached. That joint swells by
        // half of K and its neighbours by a fifth.
        for (int k = 1; k < ARC_FLICKER_TIMERS; k++) {
            const int t = sys.flickerTimers[k];
            if (t == s)
                g *= 1.0f + 0.5f * K;
            else if (s > 0 && (t == s - 1 || t == s + 1))
                g *= 1.0f + 0.2f * K;
            // This applies once per timer, five times in all, so with K and the sway at 1 the size
            // grows by 1.05 to the fifth, about 1.28.
            g *= 1.0f + 0.05f * K * sin15B;
        }
        if (j == 0 && owner == 0) {
            m.m[0][0] = m.m[1][1] = m.m[2][2] = 0.1f;
        } else {
            m.m[0][0] = m.m[1][1] = m.m[2][2] = g;
            // Joints shift by the difference between L / 9 and an eighth of the model's length,
            // times j. The shift vanishes at L 7.9875, apart from the wave.
            m.m[3][0] = 0.2f * w + float(j) * (L / 9.0f - kModelLength / 8.0f);
            m.m[3][2] = -A * w;
        }
        // The first two units taper in. With L 9 and owner 0, r equals j, so joint 1 is halved and
        // joint 2 keeps its full size.
        if (r < 2.0f) {
            const float f = r / 2.0f;
            m.m[0][0] *= f;
            m.m[1][1] *= f;
            m.m[2][2] *= f;
            m.m[3][1] *= f;
            m.m[3][2] *= f;
        }
        if (j == n)
            m.m[3][0] -= 0.6f * L / 9.0f;
        if (j >= n || !def)
            continue;
        const VuVec at = start + step * float(j);
        for (int k = 1; k < ARC_FLICKER_TIMERS; k++) {
            if (sys.flickerTimers[k] != s)
                continue;
            if (def->ElectricStreamParticleType >= 0 && s >= 5) {
                const float d = def->StreamA + w * def->StreamB;
                ZoVec off = {0, d, 0}, turned;
                ZoVecRotateZ(&turned, &off, def->StreamAngleA + s * def->StreamAngleB);
                // With w at 0 the offset is turned into the arc's frame but not moved, and the
                // joint's position is added afterwards.
                const VuVec o = KovoRowTimes({turned.x, turned.y, turned.z, 0}, arc);
                const ZoVec p = {at.x + o.x, at.y + o.y, at.z + o.z};
                DebrisBurstRotatedSimple(def->ElectricStreamParticleType, &p, 1000, 0, 0);
            }
            if (def->ElectricStreamVfx >= 0) {
                VuMtx fm = ZoMtxIdentityConst;
                KovoSetRow(&fm, 3, at, 1);
                // The timer owns one effect, triggered at the first joint it meets and then moved
                // along with the flicker. Update stops it when the timer runs out.
                int &fx = system->flickerEffects[k];
                if (fx >= 0)
                    VFX_SetMatrix(fx, &fm);
                else if ((fx = VFX_Trigger(def->ElectricStreamVfx, &fm)) < 0)
                    fx = -1;
            }
        }
    }
}

void ArcSystem::Update(float dt) {
    intensity = std::fmin(intensity, 1.0f);
    for (ArcSlot &s : slots) {
        // An arc must be kept between two updates to survive. The test comes before the mark is
        // cleared for the next round.
        if (s.vfx >= 0 && !s.kept) {
            VFX_Stop(s.vfx);
            s.vfx = -1;
            s.life = 0.0f;
        }
        s.kept = 0;
    }
    tickAccumulator += dt;
    int ticks = 0;
    // The remainder carries over: a step of 0.08 gives two ticks and leaves about 0.013.
    while (tickAccumulator > kTick) {
        tickAccumulator -= kTick;
        ticks++;
    }
    if (ticks > 0) {
        for (int k = 1; k < ARC_FLICKER_TIMERS; k++) {
            int32_t &t = flickerTimers[k];
            if (t == -1) {
                // The chance is drawn once per update that had a tick, however many ticks it had.
                if (ZoRandFloat() < kFlickerStart)
                    t = 0;
                continue;
            }
            t += ticks;
            // The count runs to 32, the last joint number of owner 3 on a full-length arc.
            if (t > kSegments * 4) {
                t = -1;
                if (flickerEffects[k] >= 0) {
                    VFX_Stop(flickerEffects[k]);
                    flickerEffects[k] = -1;
                }
            }
        }
    }
    // Phase A makes a turn in two seconds and phase B in about three.
    phaseA += int(dt * 32768.0f);
    phaseB += int(dt * 21845.0f);
    // The ten entries lie a tenth of a turn apart and cover one whole wave, so Build can index
    // them modulo 10 without a jump.
    for (int i = 0; i < 10; i++)
        wave[i] = Sin(phaseA - i * 65536 / 10);
    sway[0] = Sin(phaseB);
    sway[1] = Sin(ZoAngle(float(phaseB) * 1.5f));
}

// A failed call leaves *out alone. The pointer leads into the slot itself, so its contents change
// with the next keep.
int ArcSystem::GetArcJoints(int n, int count, const VuMtx **out) const {
    if (n < 0 || n >= ARC_SLOTS || count >= ARC_SEGMENT_MATRICES)
        return 0;
    *out = slots[n].segments;
    return count;
}

int ArcSystem::FindArcOfInstance(const ZoGCutSceneInst *inst) const {
    if (!inst || !inst->chars)
        return 0;
    for (const ArcSlot &s : slots)
        if (s.vfx >= 0)
            for (int k = 0; k < 2; ++k)
                if (VFX_GetCutsceneInstance(s.vfx, k) == inst)
                    return s.owner + 1;
    return 0;
}
