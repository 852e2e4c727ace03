// PART emitter timing and emission: phases on the PART clock, switches,
// the distance gate, attached sounds at the phase edges and the spawn
// request of every emitted instance.
#include <cmath>
#include <cstring>

#include "gameapi/effects/objects/part.h"
#include "gameapi/effects/objects/part_local.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "zogscn.h"

namespace {

constexpr int kSwitches = 128;    // the global switch table the emitters bind to
constexpr int kMaxSlots = 100;    // emissions per emitter per pass
constexpr int kPhaseLoops = 1000; // phase flips per emitter per pass
constexpr int kQueue = 32;

// The on phase never shorter than one emission interval: a zero-length
// cycle would otherwise flip for ever.
float OnTime(const PartType &t) {
    const float least = t.emitsPerSecond > 0.0f ? 1.0f / t.emitsPerSecond : 0.01f;
    return t.onTime > least ? t.onTime : least;
}

float Interval(const PartType &t) {
    return t.emitsPerSecond > 0.0f ? 1.0f / t.emitsPerSecond : 1.0e30f;
}

void PlaySounds(const PartEmitter &e, const PartType &t, int mode, const ZoVec &at) {
    if (!e.hasSounds)
        return;
    const VuVec p = {at.x, at.y, at.z, 1.0f};
    for (int s = 0; s < PART_SOUNDS; s++)
        if (t.sound[s] != -1 && t.soundControl[s] == mode)
            Audio_PlaySfx(t.sound[s], &p);
}

void Turn(ZoVec *v, int16_t z, int16_t y, int16_t x) {
    ZoVec a;
    ZoVecRotateZ(&a, v, ZoAngle(z));
    ZoVecRotateY(v, &a, ZoAngle(y));
    ZoVecRotateX(&a, v, ZoAngle(x));
    *v = a;
}

struct Emission {
    ZoVec offset, velocity;
    VuMtx start;
};

// The spawn request of one emission of a type; false when the slot's scene
// byte is neither 0 nor 1.
bool BuildRequest(PartType &t, int slot, Emission &em, PartSpawnRequest *r, ZoHSpecial *special) {
    *r = PartRequestTemplate();
    r->gravity = t.gravity;
    r->bounce = t.bounce;
    const int16_t idx = t.instance[slot];
    r->specialIndex = idx == PART_NULL_INSTANCE ? PART_NULL_INSTANCE : -1;
    if (idx != -1 && idx != PART_NULL_INSTANCE) {
        const int sceneByte = t.instanceScene[slot];
        if (sceneByte != 0 && sceneByte != 1)
            return false;
        ZoGScn *scene = sceneByte == 0 ? PartPageScene(t.page) : edGetThingsScene();
        if (scene && idx >= 0 && idx < scene->specialCount) {
            special->scene = scene;
            special->special = &scene->specials[idx];
            special->instance = nullptr;
            r->special = special;
        } else {
            r->specialIndex = idx; // not in this scene: the spawn refuses it
        }
    }
    r->life = t.baseMaxLife + PartRand() * t.randomMaxLife;
    VuMtx m;
    ZoMtxIdentity(&m);
    const ZoAngle a[3] = {
        ZoAngle(int16_t(float(t.baseRotation[0]) + PartSpread(float(t.rotationVariation[0])))),
        ZoAngle(int16_t(float(t.baseRotation[1]) + PartSpread(float(t.rotationVariation[1])))),
        ZoAngle(int16_t(float(t.baseRotation[2]) + PartSpread(float(t.rotationVariation[2]))))};
    ZoMtxRotateX(&m, a[0]);
    ZoMtxRotateY(&m, a[1]);
    ZoMtxRotateZ(&m, a[2]);
    m.m[3][0] = em.offset.x;
    m.m[3][1] = em.offset.y;
    m.m[3][2] = em.offset.z;
    em.start = m;
    r->matrix = &em.start;
    for (int k = 0; k < 3; k++) {
        r->baseRotation[k] = t.baseRotation[k];
        r->rotationVariation[k] = t.rotationVariation[k];
    }
    r->flags = t.flags & ~(PARTF_HAS_EMITTER_DEBRIS | PARTF_HAS_TRAILS);
    if (t.trail1Debris != -1) {
        r->flags |= PARTF_HAS_TRAILS;
        r->trail1Debris = t.trail1Debris;
        r->trail1Rate = t.trail1Rate;
    }
    if (t.trail2Debris != -1) {
        r->flags |= PARTF_HAS_TRAILS;
        r->trail2Debris = t.trail2Debris;
        r->trail2Rate = t.trail2Rate;
    }
    if (t.emitterDebris != -1) {
        r->flags |= PARTF_HAS_EMITTER_DEBRIS;
        r->emitterDebris = t.emitterDebris;
    }
    r->impactDebris = t.impactDebris;
    r->dieDebris = t.dieDebris;
    if (t.impactPart == -1 && t.impactPartName[0])
        t.impactPart = PartFindType(t.impactPartName);
    r->impactPart = t.impactPart;
    for (int c = 0; c < 3; c++)
        r->tint[c] = t.tint[c];
    return true;
}

int PickSlot(PartType &t, PartEmitter *e) {
    if (t.numInstances == 0)
        return 0;
    if (t.distribution == 0 || !e)
        return int(PartRand() * 65535.0f) % t.numInstances;
    if (t.distribution == 1) {
        e->sequence = int8_t(e->sequence + 1);
        if (e->sequence >= t.numInstances)
            e->sequence = 0;
        return e->sequence;
    }
    return 0;
}

} // namespace

void PartEmitterResetTiming(int emitter, float phaseOffset) {
    PartEmitter *e = PartGetEmitter(emitter);
    if (!e || e->type == -1)
        return;
    const PartType &t = part.types[e->type];
    const float now = part.clock;
    const float on = OnTime(t);
    if (t.randomOnTime == 0.0f && t.randomOffTime == 0.0f) {
        const float period = on + (t.offTime > 0.0f ? t.offTime : 0.0f);
        e->onStart = period * std::floor(now / period) + phaseOffset;
        e->onEnd = e->onStart + on;
        for (int n = 0; n < kPhaseLoops && e->onStart < now && e->onEnd < now; n++) {
            if (e->onEnd <= e->onStart)
                e->onEnd = e->onStart + on;
            else
                e->onStart = e->onEnd + t.offTime;
        }
    } else {
        e->onStart = now;
        e->onEnd = now + on + PartRand() * t.randomOnTime;
    }
    const float interval = Interval(t);
    if (e->onEnd < now)
        e->lastEmitTime = e->onStart - interval;
    else
        e->lastEmitTime = interval * std::floor(now / interval);
}

int PartStartEmitter(int type, const ZoVec *position, int cycles) {
    const PartType *t = PartGetType(type);
    if (!t || t->instance[0] == -1)
        return -1;
    const int e = PartAllocEmitter(type, position);
    if (e < 0)
        return -1;
    PartEmitter &em = part.emitters[e];
    em.cycles = cycles;
    const float now = part.clock;
    em.onStart = now;
    em.onEnd = now + OnTime(*t) + PartRand() * t->randomOnTime;
    em.lastEmitTime = now - Interval(*t);
    em.hasSounds = 0;
    for (int s = 0; s < PART_SOUNDS; s++)
        if (t->sound[s] != -1 && t->soundControl[s] != 0)
            em.hasSounds = 1;
    return e;
}

void PartEmitterPass(float dt) {
    const float now = part.clock;
    uint8_t *switches = DebrisSwitchTable();
    struct WriteBack {
        int index, value;
    } queue[kQueue];
    int queued = 0; // the write index; it wraps, losing what came before
    auto Queue = [&](int index, int value) {
        queue[queued] = {index, value};
        queued = (queued + 1) % kQueue;
    };
    for (int i = 0; i < PART_MAX_EMITTERS; i++) {
        PartEmitter &e = part.emitters[i];
        if (e.type == -1 || e.type >= PART_MAX_TYPES || !PartPageRunning(e.page))
            continue;
        PartType &t = part.types[e.type];
        if (t.instance[0] == -1)
            continue;
        const float interval = Interval(t);
        if (e.switchType == 1 && e.state != 2 && e.switchId >= 0 && e.switchId < kSwitches &&
            switches) {
            const int v = switches[e.switchId];
            if (v < 5) {
                if (v == 0)
                    e.state = 0;
                else if (v == 1)
                    e.state = 1;
                else if (v == 2) {
                    Queue(e.switchId, 4);
                    e.state = 2;
                } else if (v == 3) {
                    Queue(e.switchId, 0);
                    e.state = 2;
                } else {
                    Queue(e.switchId, 0);
                }
                if (e.state == 2) {
                    PartEmitterResetTiming(i, 0.0f);
                    e.lastEmitTime = now - interval;
                    const float shift = now - e.onStart;
                    e.onStart += shift;
                    e.onEnd += shift;
                }
            }
        }
        const float prevDistance = e.refDistance;
        e.refDistance = DebrisDistToRefPoint(&e.position);
        if (e.hasSounds) {
            const VuVec p = {e.position.x, e.position.y, e.position.z, 1.0f};
            for (int s = 0; s < PART_SOUNDS; s++)
                if (t.sound[s] != -1) {
                    Audio_MarkSfxNeeded(t.sound[s]);
                    if (t.soundControl[s] == 4)
                        Audio_PlaySfx(t.sound[s], &p);
                }
        }
        if (t.flags & PARTF_TRIGGER_IN_CUTOFF) {
            if (e.refDistance < t.cutOffRadius && t.cutOffRadius <= prevDistance) {
                e.onStart = now;
                e.onEnd = now - 1.0f;
                e.lastEmitTime = now - interval + 0.001f;
            } else if (e.onEnd < e.onStart) {
                e.onStart += dt;
                e.onEnd += dt;
                e.lastEmitTime += dt;
            }
        }
        const float on = OnTime(t);
        float tt = e.lastEmitTime + interval;
        for (int n = 0; n < kMaxSlots && tt < now + dt; n++) {
            for (int f = 0; f < kPhaseLoops && e.onEnd <= tt && e.onStart < tt && tt < now + dt;
                 f++) {
                if (e.onEnd <= e.onStart) {
                    e.onEnd = e.onStart + on + PartRand() * t.randomOnTime;
                    if (e.state != 0)
                        PlaySounds(e, t, 1, e.position);
                    if (e.cycles != 0 && --e.cycles == 0) {
                        PartFreeEmitter(i);
                        tt = now + dt + 99999.9f;
                        break;
                    }
                } else {
                    e.onStart = e.onEnd + t.offTime + PartRand() * t.randomOffTime;
                    tt = e.onStart + 0.001f;
                    e.lastEmitTime = tt - interval + 0.001f;
                    if (e.state == 2)
                        e.state = 0;
                    if (e.state != 0)
                        PlaySounds(e, t, 2, e.position);
                }
            }
            if (!(tt < now + dt) || e.type == -1)
                break;
            if (e.state == 0 || (t.cutOffRadius != 0.0f && e.refDistance >= t.cutOffRadius)) {
                e.lastEmitTime = tt;
            } else {
                Emission em;
                em.offset = {PartSpread(t.randStart.x), PartSpread(t.randStart.y),
                             PartSpread(t.randStart.z)};
                em.velocity = {PartSpread(t.randEmit.x), PartSpread(t.randEmit.y),
                               PartSpread(t.randEmit.z)};
                em.velocity.y += t.emitterVel;
                Turn(&em.offset, e.emitRotZ, e.emitRotY, e.emitRotX);
                Turn(&em.velocity, e.emitRotZ, e.emitRotY, e.emitRotX);
                em.offset.x += e.position.x;
                em.offset.y += e.position.y;
                em.offset.z += e.position.z;
                const int slot = PickSlot(t, &e);
                PartSpawnRequest r;
                ZoHSpecial special{};
                if (!BuildRequest(t, slot, em, &r, &special))
                    break;
                r.velocity = &em.velocity;
                PartSpawnInstance(&r);
                PlaySounds(e, t, 3, e.position);
                e.lastEmitTime = tt;
            }
            tt += interval;
        }
    }
    for (int k = 0; k < queued && switches; k++)
        switches[queue[k].index] = uint8_t(queue[k].value);
}

void PartEmitAt(int type, const ZoVec *position, const VuMtx *matrix, float rate, float dt) {
    PartType *t = PartGetType(type);
    if (!t || !(t->emitsPerSecond > 0.0f) || !position || !(rate > 0.0f))
        return;
    const VuMtx m = matrix ? *matrix : ZoMtxIdentityConst;
    const float interval = 1.0f / rate, now = part.clock;
    float slot = interval * std::floor(now / interval) + interval;
    for (int n = 0; n < kMaxSlots && slot <= now + dt; n++, slot += interval) {
        Emission em;
        ZoVec o = {PartSpread(t->randStart.x), PartSpread(t->randStart.y),
                   PartSpread(t->randStart.z)};
        ZoVec v = {PartSpread(t->randEmit.x), PartSpread(t->randEmit.y), PartSpread(t->randEmit.z)};
        v.y += t->emitterVel;
        ZoVecMtxRotate(&em.offset, &o, &m);
        ZoVecMtxRotate(&em.velocity, &v, &m);
        em.offset.x += position->x;
        em.offset.y += position->y;
        em.offset.z += position->z;
        const int s = t->numInstances ? int(PartRand() * 65535.0f) % t->numInstances : 0;
        PartSpawnRequest r;
        ZoHSpecial special{};
        if (!BuildRequest(*t, s, em, &r, &special))
            return;
        r.velocity = &em.velocity;
        PartSpawnInstance(&r);
        const VuVec p = {em.offset.x, em.offset.y, em.offset.z, 1.0f};
        for (int k = 0; k < PART_SOUNDS; k++)
            if (t->sound[k] != -1 && t->soundControl[k] == 3)
                Audio_PlaySfx(t->sound[k], &p);
    }
}
