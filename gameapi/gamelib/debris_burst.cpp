// Debris bursts: the particles of a type that fall into one time slice, at
// a place, without a key of the caller's. They go into the type's burst
// keys (up to eight, bound on demand, freed chunk by chunk once their
// particles have run out), stored in world space on a time grid shared by
// every burst of the same rate.
#include <cmath>
#include <cstring>

#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/debris_local.h"
#include "zocamera.h"

using namespace debris;

namespace {

// The ceiling on a key's capacity: its full set of chunks times the slots in one. Glass chunks
// have a slot count of their own.
int MaxParticles(const DebrisType *t) {
    return t->renderKind == DEBRIS_KIND_GLASS ? DEBRIS_MAX_CHUNKS * DEBRIS_SMALL_SLOTS
                                              : DEBRIS_MAX_CHUNKS * DEBRIS_BIG_SLOTS;
}

// Walks the type's burst slots in order and returns the first key that still has room for n more
// particles. An unbound slot met on the way is bound to a new key, which is returned without a
// room test, so the caller checks the chunk count itself. Null means that the slots are full or no
// key could be had.
DebrisKey *BurstKey(DebrisType *t, int typeIndex, int n, const float *drawMtx, uint16_t priority,
                    uint8_t autoPriority) {
    // By reference, so that binding a key below writes its index into the type's own table.
    for (int16_t &slot : t->burstKeys) {
        if (slot != -1) {
            DebrisKey *k = DebrisGetKey(slot);
            if (k && k->capacity + n <= MaxParticles(t))
                return k;
            continue;
        }
        const int index = DebrisKeyAlloc();
        if (index == -1)
            continue;
        slot = int16_t(index);
        DebrisKey *k = DebrisGetKey(index);
        k->typeIndex = int16_t(typeIndex);
        k->renderKind = t->renderKind;
        k->state = 0;
        k->cycles = 0;
        k->spawn = DebrisSpawnHandler(t->genSort);
        k->velStyle = DebrisVelStyleHandler(t->genCode);
        // Set once, when the key is bound. Later bursts that land in this key keep its draw
        // rotation and priority.
        ZeroTranslation(&k->drawRotation, drawMtx);
        k->sprayRotation = ZoMtxIdentityConst;
        k->boundsRadius = 0.0f;
        // The key stays at the origin and the place of a burst goes into driftOffset, which is
        // added to each particle's position. A key placed at the burst would drag along the
        // particles of earlier bursts when it was used again.
        k->pos = ZoVec{0, 0, 0};
        k->driftOffset = k->extraVel = k->emitterVel = ZoVec{0, 0, 0};
        k->autoPriority = autoPriority;
        k->priority = priority;
        k->trailIndex = k->trailSkip = 0;
        k->nextTrailTime = 0.0f;
        for (DebrisTrailEntry &e : k->trail)
            e.time = -1.0f;
        k->onStart = k->onEnd = k->prevOnStart = 0.0f;
        k->refDist = 0.0f;
        k->transient = 1;
        k->detailMask = 7;
        k->switchId = -1;
        return k;
    }
    return nullptr;
}

} // namespace

void DebrisBurstEmit(int type, const ZoVec *pos, const ZoVec *extraVel, const ZoVec *emitterVel,
                     int rate, const float *sprayMtx, const float *drawMtx, uint16_t priority,
                     uint8_t autoPriority, float dt) {
    if (!Deb.enabled || !pos || type == -1 || type == 0)
        return;
    DebrisType *t = DebrisGetType(type);
    if (!t || t->disabled)
        return;
    // A rate of 0 or less has no time grid: nothing to emit.
    if (rate <= 0 || !(t->life > 0.0f))
        return;
    // Panel types are placed relative to the camera when drawn, so testing pos against the view as
    // a world position would mean nothing for them.
    if (t->drawFlag != DEBRIS_DRAW_PANEL) {
        const ZoVec half{1.0f, 1.0f, 1.0f};
        if (!ZoCameraClipTestPoint(pos, &half, t->cutOffRad))
            return;
    }
    // The grid in double precision: a clock standing on a grid line must
    // not fall a step short of it through float rounding.
    const double interval = double(Thinning(t)) / double(rate);
    // The division and the counting loop below need a step above zero; a thinning of 0 would give
    // none.
    if (!(interval > 0.0))
        return;
    const int clock = KeyClock(t);
    const float T = Deb.clock[clock];
    const double end = double(T) + double(dt);
    // The last grid line at or before T. Emission starts one line later, so a particle due exactly
    // at T is left to the slice that ended there and is not emitted twice. With rate 120, thinning
    // 1, T 1.0 and dt 1/60, base is 1.0 and n becomes 2, at 1.0083 and 1.0167.
    const double base = interval * std::floor(double(T) / interval + 1e-6);
    int n = 0;
    // One call emits at most 100 particles, however long dt or high the rate.
    while (n < 100 && base + double(n + 1) * interval <= end + 1e-9)
        n++;
    if (n == 0)
        return;
    DebrisKey *k = BurstKey(t, type, n, drawMtx, priority, autoPriority);
    if (!k)
        return;
    const int per = SlotsPerChunk(t->renderKind);
    // Rounded up to whole chunks. If per were 10, a capacity of 15 and n of 8 would give (15 + 8 +
    // 9) / 10 = 3.
    const int wanted = (k->capacity + n + per - 1) / per;
    if (wanted > DEBRIS_MAX_CHUNKS)
        return;
    const int more = wanted - k->chunkCount;
    // Left before capacity grows, so a short pool does not leave the key counting slots it has no
    // chunks for.
    if (more > 0 && !AttachChunks(k, t, more))
        return;
    // Must come before the spawning: Slot gives nothing at a capacity of 0 and wraps the cursor at
    // the capacity, so the older particles would be overwritten.
    k->capacity = int16_t(k->capacity + n);
    k->extraVel = extraVel ? *extraVel : ZoVec{0, 0, 0};
    ZeroTranslation(&k->sprayRotation, sprayMtx);
    k->boundsRadius = 0.0f;
    k->lastEmit = float(base);
    for (int i = 1; i <= n; i++) {
        const float time = float(base + double(i) * interval);
        // pos is where the emitter stands at the end of the slice. An earlier particle is set back
        // along its path: one due 0.01 before the end starts at pos - 0.01 * emitterVel.
        if (emitterVel)
            ZoVecAddScaled(&k->driftOffset, pos, emitterVel, float(double(time) - end));
        else
            k->driftOffset = *pos;
        DebrisParticle *p = k->spawn ? k->spawn(k, t, time) : nullptr;
        // Only the first particle of the burst is offered to the trail, so trailSkip counts bursts
        // and not particles.
        if (i == 1 && p && t->numSpheres > 0) {
            if (k->nextTrailTime <= time && k->trailSkip < 1)
                DebrisKeyTrailSample(p, t, k, 1, time);
            else if (k->trailSkip > 0)
                k->trailSkip--;
        }
        k->lastEmit = time;
    }
    // The last ghost is born numGhosts * ghostSeparation after its particle, and the chunk must
    // outlast it. A life of 2 with 3 ghosts 0.1 apart gives T + 2.3.
    const float due = T + t->life + float(t->numGhosts) * t->ghostSeparation;
    // burstRecords counts the chunks that already have an expiry record. If the record pool runs
    // dry, the loop stops and the next burst carries on from the same chunk.
    for (int c = k->burstRecords; c < k->chunkCount; c++) {
        DebrisChunkRecord *r = TakeRecord();
        if (!r)
            break;
        r->chunk = k->chunks[c];
        r->kind = 1;
        r->key = k;
        r->time = due;
        InsertRecord(clock, r);
        k->burstRecords++;
    }
    // The last chunk may have been filed by an earlier burst, with an earlier time. Its record is
    // unlinked, given the new time and inserted again, so that its place in the list follows the
    // time.
    if (k->burstRecords == k->chunkCount && k->chunkCount > 0) {
        void *last = k->chunks[k->chunkCount - 1];
        for (DebrisChunkRecord *r = Deb.lists[clock]; r; r = r->next)
            if (r->kind == 1 && r->chunk == last) {
                UnlinkRecord(clock, r);
                r->time = due;
                InsertRecord(clock, r);
                break;
            }
    }
    k->wantedCapacity = k->capacity;
    k->wantedChunks = k->chunkCount;
}

void DebrisBurst(int type, const ZoVec *pos, const ZoVec *extraVel, int rate, const float *sprayMtx,
                 const float *drawMtx, float dt) {
    const DebrisType *t = DebrisGetType(type);
    if (type < 0 || !t)
        return;
    DebrisBurstEmit(type, pos, extraVel, nullptr, rate, sprayMtx, drawMtx,
                    uint16_t(PriorityByKind(t->renderKind)), 0, dt);
}

void DebrisBurstStd(int type, const ZoVec *pos, const ZoVec *extraVel, int count,
                    const float *sprayMtx, const float *drawMtx) {
    // count is per thirtieth of a second. A count of 4 gives a rate of 120, which is 2 particles
    // for a step of 1/60 at thinning 1.
    DebrisBurst(type, pos, extraVel, count * 30, sprayMtx, drawMtx, Deb.step);
}

void DebrisBurstStdEx(int type, const ZoVec *pos, const ZoVec *extraVel, int count,
                      const float *sprayMtx, const float *drawMtx, uint16_t priority,
                      uint8_t autoPriority) {
    DebrisBurstEmit(type, pos, extraVel, nullptr, count * 30, sprayMtx, drawMtx, priority,
                    autoPriority, Deb.step);
}

void DebrisBurstRotated(int type, const ZoVec *pos, int rate, int16_t a, int16_t b,
                        const float *drawMtx, float dt) {
    const DebrisType *t = DebrisGetType(type);
    if (type < 0 || !t)
        return;
    // The spray direction is built from the two angles, a about Z and then b about Y.
    VuMtx spray;
    ZoMtxIdentity(&spray);
    ZoMtxRotateZ(&spray, a);
    ZoMtxRotateY(&spray, b);
    const ZoVec zero{0, 0, 0};
    DebrisBurstEmit(type, pos, &zero, nullptr, rate, &spray.m[0][0], drawMtx,
                    uint16_t(PriorityByKind(t->renderKind)), 0, dt);
}

void DebrisBurstRotatedStd(int type, const ZoVec *pos, int count, int16_t a, int16_t b,
                           const float *drawMtx) {
    DebrisBurstRotated(type, pos, count * 30, a, b, drawMtx, Deb.step);
}

void DebrisBurstRotatedSimple(int type, const ZoVec *pos, int count, int a, int b) {
    // Angles run 65536 to a turn, so cutting them to 16 bits keeps the direction: 49152 becomes
    // -16384, the same three quarters of a turn.
    DebrisBurstRotatedStd(type, pos, count, int16_t(a), int16_t(b), nullptr);
}
