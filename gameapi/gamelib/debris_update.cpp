// Debris update: the two clocks, the key pass (gating, emission cycle,
// emission at the fixed step, trail samples, attached sounds), the global
// switches, the time-ordered chunk records and the clock rebase.
#include <cmath>
#include <cstring>

#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/debris_local.h"

using namespace debris;

namespace {

// Stored times and their clock must move by this same amount, or ages would jump.
constexpr float kRebaseShift = 800.0f;

// Time between two particles: a rate of 60 thinned by 2 gives 1/30. A rate of 0 gives 0, which
// callers must read as no emission.
float Interval(const DebrisType *t) {
    return t->rate > 0 ? Thinning(t) / float(t->rate) : 0.0f;
}

// The first radius that is not 0 wins. If all three are 0 the range is 0, so no distance is inside
// it and the effect is silent.
float SoundRange(const DebrisType *t) {
    if (t->soundCutOffRad != 0.0f)
        return t->soundCutOffRad;
    if (t->drawCutOffRad != 0.0f)
        return t->drawCutOffRad;
    return t->cutOffRad;
}

// The control value picks the event: 1 for the start of an on period, 2 for its end, 3 for an
// emission and 4 for each update while the key is on.
void PlaySounds(const DebrisKey *k, const DebrisType *t, int control, float volume) {
    const VuVec at{k->pos.x, k->pos.y, k->pos.z, 1.0f};
    for (const DebrisSound &s : t->sounds)
        if (s.sound != -1 && s.control == control)
            Audio_PlaySfxEx(s.sound, &at, volume, 1.0f);
}

void MarkSounds(const DebrisType *t) {
    for (const DebrisSound &s : t->sounds)
        if (s.sound != -1)
            Audio_MarkSfxNeeded(s.sound);
}

// Group 0 on either side matches everything. The detail setting is a bit mask: a key mask of 6
// passes bit 2 but fails bit 1, and a setting of 0 passes no key.
bool GroupAndDetail(const DebrisKey *k) {
    if (Deb.masterGroup != 0 && k->groupId != 0 && k->groupId != Deb.masterGroup)
        return false;
    return (k->detailMask & Deb.detailBit) != 0;
}

// Stores a particle's start in a ring of n entries; DebrisKeySphereHit later extrapolates from it.
// The early return for n below 1 also protects the modulo.
void TrailSample(DebrisKey *k, const DebrisType *t, const DebrisParticle *p, float time) {
    const int n = t->numSpheres < DEBRIS_TRAIL ? t->numSpheres : DEBRIS_TRAIL;
    if (n < 1)
        return;
    DebrisTrailEntry &e = k->trail[k->trailIndex % n];
    e.time = time;
    for (int i = 0; i < 3; i++) {
        // Particle positions are relative to the key, so its position is added; indexing from x
        // relies on x, y and z being adjacent.
        e.pos[i] = p->pos[i] + (&k->pos.x)[i];
        e.vel[i] = p->vel[i];
    }
    k->trailIndex = int16_t((k->trailIndex + 1) % n);
    // Spreads the ring over one lifetime: life 2 with 4 entries samples every 0.5, so an entry is
    // about to expire when it is overwritten.
    k->nextTrailTime = time + t->life / float(n);
}

// One key of the active list; returns false when the key released itself.
void UpdateKey(DebrisKey *k) {
    if (k->skip)
        return;
    const DebrisType *t = TypeOf(k);
    if (!t)
        return;
    const int clock = KeyClock(t);
    const float T = Deb.clock[clock];
    const float dist = DebrisDistToRefPoint(&k->pos);
    k->refDist = dist;
    // Repeating and panel effects are not switched off by distance.
    const bool exempt = t->repeat || t->drawFlag == DEBRIS_DRAW_PANEL;
    if (k->state != 0) {
        // A key runs between cutOnRad, the near limit, and cutOffRad, the far limit, where 0 means
        // no far limit.
        if (!exempt && (dist < t->cutOnRad || (t->cutOffRad > 0.0f && dist > t->cutOffRad)))
            k->state = 0;
        if (!GroupAndDetail(k))
            k->state = 0;
    }
    const float R = SoundRange(t);
    float volume = 0.0f;
    if (dist < R) {
        MarkSounds(t);
        // Fades linearly: range 20 at distance 5 gives 0.75. The division is sound because a
        // distance below R means R is above 0.
        volume = (R - dist) / R;
        if (k->hasSounds && k->state != 0)
            PlaySounds(k, t, 4, volume);
    }
    // Comes after the distance and group tests so that it overrides them: 0 forces the key off and
    // 2 forces it on.
    if (k->enabled == 0)
        k->state = 0;
    else if (k->enabled == 2)
        k->state = 1;
    // A want of 0 means the key gave up its chunks while off. They are requested at once only when
    // it holds none; a key with a different number waits for the resize pass in DebrisUpdate.
    if (k->state != 0 && k->wantedChunks == 0) {
        WantsFromType(k, t, t->maxParticles);
        if (k->wantedChunks == k->chunkCount)
            k->capacity = k->wantedCapacity;
        else if (k->chunkCount == 0)
            DebrisKeyResizeChunks(k);
    }
    // Computed afresh from the start time rather than summed, so no rounding error builds up.
    ZoVecScale(&k->driftOffset, &k->emitterVel, T - k->startTime);
    const float interval = Interval(t);
    float time = k->lastEmit + interval;
    bool first = true;
    // Emits at fixed intervals, however long the step is. The cap bounds the work of one update;
    // emission times left over are taken up from lastEmit next time.
    for (int n = 0; n < 100 && time < T + Deb.step; n++) {
        bool offStart = false;
        float gap = 0.0f;
        // Runs only while both cycle marks lie behind the emission time. Whichever is older gets
        // moved forward, so on and off periods alternate until one mark reaches or passes that
        // time.
        for (int c = 0; c < 100 && k->onEnd < time && k->onStart < time; c++) {
            // The start is the newer mark, so an on period has begun and needs its end. Start 5
            // and onTime 2 give an end of 7.
            if (k->onEnd <= k->onStart) {
                k->onEnd = k->onStart + t->onTime + Rand() * t->randomOnTime;
                offStart = false;
                // A positive count releases the key when it runs out. Return at once, as the rest
                // of the loop would work on a released key.
                if (k->cycles > 0 && --k->cycles == 0) {
                    DebrisKeyReleaseSelf(k);
                    k->hasSounds = 0;
                    return;
                }
                // A negative count climbs to 0 and then only disables the key, which stays
                // allocated.
                if (k->cycles < 0 && ++k->cycles == 0) {
                    k->enabled = 0;
                    k->state = 0;
                }
                if (k->hasSounds && k->state != 0 && dist < R)
                    PlaySounds(k, t, 1, volume);
            } else {
                // Saved before onStart is overwritten, because DebrisKeyTorusHit measures the age
                // from it during the off period.
                k->prevOnStart = k->onStart;
                gap = t->offTime + Rand() * t->randomOffTime;
                k->onStart = k->onEnd + gap;
                offStart = true;
                // State 2 is a single pulse set off by a switch; it ends with its on period.
                if (k->state == 2)
                    k->state = 0;
                if (k->hasSounds && k->state != 0 && dist < R)
                    PlaySounds(k, t, 2, volume);
            }
        }
        if (offStart && gap > 0.0f) {
            time += gap;
            continue;
        }
        if (k->chunkCount > 0 && k->state != 0 && k->spawn && interval > 0.0f) {
            DebrisParticle *p = k->spawn(k, t, time);
            // Only the first emission of an update may feed the trail, and only once the sample
            // time is due.
            if (first && p && t->numSpheres > 0 && k->nextTrailTime <= time) {
                if (k->trailSkip < 1)
                    TrailSample(k, t, p, time);
                else
                    k->trailSkip--;
            }
            first = false;
            if (k->hasSounds && dist < R)
                PlaySounds(k, t, 3, volume);
        }
        // Advances even when nothing was spawned, so a key that was off does not emit its whole
        // backlog when it comes on.
        k->lastEmit = time;
        if (!(interval > 0.0f))
            break; // a rate of 0 emits nothing
        time += interval;
    }
    if (k->state == 0) {
        const bool inRange = dist >= t->cutOnRad && (t->cutOffRad == 0.0f || dist <= t->cutOffRad);
        // A key bound to a switch is not turned on here; its state belongs to UpdateSwitches. A
        // key turned on here starts emitting in the next update.
        if (k->enabled != 0 && k->switchId == -1 && inRange && GroupAndDetail(k)) {
            k->state = 1;
        } else if (k->wantedChunks != 0) {
            // Dropping the wants makes them differ from the capacity, so the resize pass in the
            // next DebrisUpdate picks the key up. With no chunks left, capacity is cleared too and
            // that pass has nothing to do.
            k->wantedChunks = k->wantedCapacity = 0;
            if (k->chunkCount == 0)
                k->capacity = 0;
        }
    }
}

// Looks at one type on every sixth call, which spreads the cost: with 200 types a full round takes
// 199 * 6 = 1194 calls. A table idle for more than 5 units of its clock is given back.
void RecycleEnvelopes() {
    if (--Deb.recycleCountdown > 0)
        return;
    Deb.recycleCountdown = 6;
    if (Deb.recycleIndex >= Deb.typeCount || Deb.recycleIndex < 1)
        Deb.recycleIndex = 1;
    DebrisType *t = DebrisGetType(Deb.recycleIndex);
    if (t && t->envelopeTable && t->lastUsed + 5.0f < Deb.clock[KeyClock(t)]) {
        // The stack holds free tables from envInUse upward, so giving one back lowers the count
        // and stores into the slot that opens up.
        if (Deb.envInUse > 0)
            Deb.envStack[--Deb.envInUse] = t->envelopeTable;
        t->envelopeTable = nullptr;
    }
    if (++Deb.recycleIndex >= Deb.typeCount)
        Deb.recycleIndex = 1;
}

} // namespace

// Gives the table back at once instead of waiting for the idle check. A null type or a type
// without a table is ignored, so repeated calls do no harm.
void DebrisTypeReleaseEnvelope(DebrisType *t) {
    if (t && t->envelopeTable) {
        if (Deb.envInUse > 0)
            Deb.envStack[--Deb.envInUse] = t->envelopeTable;
        t->envelopeTable = nullptr;
    }
}

namespace {

// Begins an on period exactly now while keeping its length: at clock 50, a period from 48 to 49
// moves to 50 to 51.
void RestartPulse(DebrisKey *k, const DebrisType *t) {
    DebrisKeySetTimeOffset(k, 0.0f);
    const float shift = Deb.clock[0] - k->onStart;
    k->onStart += shift;
    k->onEnd += shift;
    k->lastEmit = Deb.clock[0];
    // UpdateKey ignores a key while this is set, so the pulse would never run.
    k->skip = 0;
    if (k->hasSounds) {
        // Measured here because UpdateSwitches runs before UpdateKey refreshes the distance. The
        // start sound is also played by hand, as UpdateKey plays it only when it rolls a new
        // period itself.
        k->refDist = DebrisDistToRefPoint(&k->pos);
        const float R = SoundRange(t);
        if (k->refDist < R) {
            MarkSounds(t);
            PlaySounds(k, t, 1, (R - k->refDist) / R);
        }
    }
}

void UpdateSwitches() {
    struct Entry {
        int id, value;
    };
    // Switch changes are held back until all keys have been visited, so keys sharing a switch see
    // the same value in one update.
    Entry queue[32];
    int queued = 0;
    for (DebrisKey *k = Deb.active; k; k = k->next) {
        // A key in the middle of a pulse ignores its switch until the pulse ends.
        if (k->switchMode != 1 || k->state == 2 || k->switchId == -1)
            continue;
        if (k->switchId < 0 || k->switchId >= DEBRIS_SWITCHES)
            continue;
        const int byte = Deb.switches[k->switchId];
        int value = -1;
        // 0 is off and 1 is on. 2 starts a pulse and steps the switch to 3, which falls to 0 on a
        // later visit; 4 starts a pulse and goes straight to 0. Other values leave the key alone.
        switch (byte) {
        case 0:
            k->state = 0;
            break;
        case 1:
            k->state = 1;
            break;
        case 2:
            k->state = 2;
            value = 3;
            break;
        case 3:
            value = 0;
            break;
        case 4:
            k->state = 2;
            value = 0;
            break;
        default:
            continue;
        }
        if (k->state == 2)
            if (const DebrisType *t = TypeOf(k))
                RestartPulse(k, t);
        if (value >= 0) {
            queue[queued % 32] = {k->switchId, value};
            queued++;
        }
    }
    // The queue is a ring that keeps the newest 32 entries, replayed oldest first. After 40
    // entries, slots 0 to 7 have been overwritten and replay starts at slot 8.
    const int n = queued < 32 ? queued : 32;
    const int first = queued < 32 ? 0 : queued % 32;
    for (int i = 0; i < n; i++) {
        const Entry &e = queue[(first + i) % 32];
        Deb.switches[e.id] = uint8_t(e.value);
    }
}

// Takes one due chunk out of its burst key, freeing the key with its last chunk, then passes the
// chunk on to the retirement stages in ExpireRecords.
void BurstChunkDue(DebrisChunkRecord *r, int list) {
    DebrisKey *k = r->key;
    const DebrisType *t = TypeOf(k);
    int index = -1;
    if (k)
        for (int i = 0; i < k->chunkCount; i++)
            if (k->chunks[i] == r->chunk)
                index = i;
    const bool small = IsSmallBuffer(r->chunk);
    if (k && index >= 0) {
        const int per = small ? DEBRIS_SMALL_SLOTS : DEBRIS_BIG_SLOTS;
        // Looked up before the shift below, because the draw record is found through the first
        // chunk and that may be the one removed.
        DebrisDrawRecord *d = FindDraw(k->chunks[0]);
        for (int i = index; i + 1 < k->chunkCount; i++)
            k->chunks[i] = k->chunks[i + 1];
        k->chunks[--k->chunkCount] = nullptr;
        k->wantedChunks--;
        k->burstRecords--;
        if (k->chunkCount > 0) {
            k->capacity = int16_t(k->capacity - per);
            k->wantedCapacity = int16_t(k->wantedCapacity - per);
            // A cursor beyond the removed chunk moves back with the slots. With 32 slots per chunk
            // and index 0 removed, cursor 40 becomes 8.
            if (k->cursor > per * (index + 1))
                k->cursor = int16_t(k->cursor - per);
            if (k->cursor > k->capacity)
                k->cursor = k->capacity;
            RelinkChain(k);
            // The draw record still names the removed chunk and must follow the new head.
            if (index == 0 && d)
                d->chunk = k->chunks[0];
        } else {
            k->capacity = k->wantedCapacity = 0;
            if (d) {
                UnlinkDraw(d, d->type ? d->type->drawFlag : 0);
                std::memset(d, 0, sizeof *d);
            }
            // The index and the type are needed for the clean-up, so both are read before the
            // key's fields are reset.
            const int self = k->selfIndex;
            if (DebrisType *bt = DebrisGetType(k->typeIndex))
                for (int16_t &s : bt->burstKeys)
                    if (s == self)
                        s = -1;
            k->typeIndex = 0;
            k->selfIndex = -1;
            k->burstRecords = 0;
            k->cursor = 0;
            if (Deb.keysInUse > 0 && self >= 0)
                Deb.keyStack[--Deb.keysInUse] = uint16_t(self);
        }
    }
    (void)t;
    // The record is reused rather than given back: kinds 2 and 9 are the cut stage, with 9 for
    // small buffers. The key link is cleared because the chunk no longer belongs to it.
    r->kind = small ? 9 : 2;
    r->key = nullptr;
    r->time += 0.1f;
    InsertRecord(list, r);
}

// Rewrites a particle's start position and velocity so that its formula from birth passes through
// the impact and follows the rebound. Kind 5 hits a level plane and may bounce again; other kinds
// hit a wall once.
void Bounce(DebrisChunkRecord *r, int list) {
    const DebrisType *t = DebrisGetType(r->typeIndex);
    const int per = IsSmallBuffer(r->chunk) ? DEBRIS_SMALL_SLOTS : DEBRIS_BIG_SLOTS;
    if (!t || r->slot < 0 || r->slot >= per) {
        GiveRecord(r);
        return;
    }
    DebrisParticle *p =
        reinterpret_cast<DebrisParticle *>(static_cast<uint8_t *>(r->chunk) + 32) + r->slot;
    const float tb = r->hitAge, e = r->restitution;
    if (r->kind == 5) {
        const float g = t->gravity, vy = p->vel[1];
        // Reflects the speed at impact, then carries it back to birth. With g -5, vy 0, tb 1 and e
        // 0.5, the impact speed -10 becomes 5, and the new start speed is 5 + 10 = 15.
        const float vy2 = -e * (vy + 2 * g * tb) - 2 * g * tb;
        // Shifts the start so that the old and new paths meet at the impact; in the same example
        // it drops by 15.
        p->pos[1] -= (vy2 - vy) * tb;
        p->vel[1] = vy2;
        const float c = p->pos[1] - r->planeHeight;
        float tmax = -1.0f;
        bool found = false;
        if (g == 0.0f) {
            if (vy2 != 0.0f) {
                tmax = -c / vy2;
                found = true;
            }
        } else {
            // Solves g*t*t + vy2*t + c = 0 for crossings of the plane. The impact itself is one
            // root, so the larger is taken: in the example c is -10, the roots are 1 and 2, and
            // the next bounce is at 2.
            const float disc = vy2 * vy2 - 4 * g * c;
            if (disc == 0.0f) {
                tmax = -vy2 / (2 * g);
                found = true;
            } else if (disc > 0.0f) {
                const float q = std::sqrt(disc);
                const float a = (-vy2 + q) / (2 * g), b = (-vy2 - q) / (2 * g);
                tmax = a > b ? a : b;
                found = true;
            }
        }
        // Bounces 0.02 or less apart, or beyond the particle's life, end the series, so a settling
        // particle does not queue ever shorter hops.
        if (found && tmax < t->life && tmax - tb > 0.02f) {
            r->time += tmax - tb;
            r->hitAge = tmax;
            InsertRecord(list, r);
            return;
        }
        GiveRecord(r);
        return;
    }
    const int a = r->wallAngle;
    // A full turn is 65536 angle steps over 32768 table entries; adding 16384 moves a quarter
    // turn, and the mask wraps the index.
    const float nx = ZoSinTable[((a + 16384) >> 1) & 0x7fff], nz = -ZoSinTable[(a >> 1) & 0x7fff];
    // Changes only the speed along the normal and keeps the sliding part. For normal (1, 0), a
    // speed of -4 and e 0.5, kf is 6 and the speed becomes 2.
    const float kf = -(1 + e) * (p->vel[0] * nx + p->vel[2] * nz);
    const float vx2 = p->vel[0] + kf * nx, vz2 = p->vel[2] + kf * nz;
    p->pos[0] -= (vx2 - p->vel[0]) * tb;
    p->pos[2] -= (vz2 - p->vel[2]) * tb;
    p->vel[0] = vx2;
    p->vel[2] = vz2;
    GiveRecord(r);
}

} // namespace

namespace debris {

// The type's own cap limits the global level unless the override is on: level 6 with a cap of 4
// gives 4, or 6 when overridden.
float Thinning(const DebrisType *t) {
    if (Deb.thinningOverride)
        return Deb.thinning;
    return Deb.thinning < t->maxThinning ? Deb.thinning : t->maxThinning;
}

// Relies on the list being sorted by time, as it stops at the first record not yet due. Chunks
// retire in stages 0.1 apart: due at 1.0, cut at 1.1, buffer returned at 1.2.
void ExpireRecords(int list) {
    while (Deb.lists[list] && Deb.lists[list]->time <= Deb.clock[list]) {
        DebrisChunkRecord *r = Deb.lists[list];
        // Unlinked before handling, because most stages insert this same record again with a later
        // time.
        Deb.lists[list] = r->next;
        r->next = nullptr;
        switch (r->kind) {
        case 0:
        case 7: {
            if (DebrisDrawRecord *d = FindDraw(r->chunk)) {
                // A draw record that still has a key stays with it; only one without an owner is
                // removed.
                if (!d->key) {
                    UnlinkDraw(d, d->type ? d->type->drawFlag : 0);
                    std::memset(d, 0, sizeof *d);
                }
            }
            // The kind carries the buffer size through the stages: 0, 2, 3 for big buffers and 7,
            // 9, 8 for small ones.
            r->kind = r->kind == 7 ? 9 : 2;
            r->time += 0.1f;
            InsertRecord(list, r);
            break;
        }
        case 1:
            BurstChunkDue(r, list);
            break;
        case 2:
        case 9:
            CutChunk(r->chunk);
            r->kind = r->kind == 9 ? 8 : 3;
            r->time += 0.1f;
            InsertRecord(list, r);
            break;
        case 3:
        case 8:
            ReturnBuffer(r->chunk, r->kind == 8);
            GiveRecord(r);
            break;
        case 5:
        case 6:
            Bounce(r, list);
            break;
        default:
            GiveRecord(r);
            break;
        }
    }
}

} // namespace debris

void DebrisUpdate(bool paused) {
    if (!Deb.enabled)
        return;
    // Clock 1 runs even when paused, and so do its records; clock 0 and its list stand still.
    Deb.clock[1] += Deb.step;
    Deb.drawClock[1] += Deb.step;
    ExpireRecords(1);
    if (paused) {
        // Panel effects keep running while the world is frozen.
        for (DebrisKey *k = Deb.active; k;) {
            // Read before the update, since a key whose cycles run out releases itself there.
            DebrisKey *next = k->next;
            const DebrisType *t = TypeOf(k);
            if (t && t->drawFlag == DEBRIS_DRAW_PANEL)
                UpdateKey(k);
            k = next;
        }
        return;
    }
    Deb.clock[0] += Deb.step;
    Deb.drawClock[0] += Deb.step;
    Deb.frameCounter++;
    RecycleEnvelopes();
    // Switches go before the key pass so that a change takes effect in this same update.
    UpdateSwitches();
    // Carries out the size changes the previous key pass asked for, before any key emits into its
    // chunks.
    for (DebrisKey *k = Deb.active; k; k = k->next)
        if (k->wantedCapacity != k->capacity)
            DebrisKeyResizeChunks(k);
    for (DebrisKey *k = Deb.active; k;) {
        DebrisKey *next = k->next;
        UpdateKey(k);
        k = next;
    }
    ExpireRecords(0);
}

void DebrisKeySetTimeOffset(DebrisKey *k, float offset) {
    const DebrisType *t = TypeOf(k);
    if (!t)
        return;
    const float T = Deb.clock[KeyClock(t)];
    const float P = t->onTime + t->offTime;
    // A period of 0 has no phase to lock to: the cycle starts now.
    if (t->randomOnTime == 0.0f && t->randomOffTime == 0.0f && P > 0.0f) {
        const float base = P * float(int(T / P));
        // A rotor that never pauses shows its offset as turned angles instead of a shifted start,
        // at 60 frames per time unit.
        if (t->genSort == 7 && t->offTime == 0.0f) {
            const int frames = int(offset * 60.0f);
            k->rotorAngleA = uint16_t(int(float(frames) * t->randEmit[1]));
            k->rotorAngleB = uint16_t(int(float(frames) * t->randEmit[2]));
            k->onStart = base + P;
        } else {
            k->onStart = base + offset + P;
        }
        // Steps back to the latest start that is not ahead of the clock. With T 10, period 3 and
        // offset 1, the start goes from 13 to 10.
        for (int n = 0; n < 100000 && k->onStart > T; n++)
            k->onStart -= P;
    } else {
        k->onStart = T;
    }
    k->prevOnStart = -10.0f;
    k->onEnd = k->onStart + t->onTime + Rand() * t->randomOnTime;
}

void DebrisKeyTrailSample(DebrisParticle *p, const DebrisType *t, DebrisKey *k, int resync,
                          float time) {
    // The trail length check also keeps TrailSample from being called on a type without spheres.
    if (!p || !t || !k || t->numSpheres < 1 || k->nextTrailTime > time)
        return;
    if (k->trailSkip < 1) {
        TrailSample(k, t, p, time);
        if (resync)
            k->trailSkip = k->trailIndex;
    } else {
        k->trailSkip--;
    }
}

// Fills a key as if it had already been running for the given time, by rewinding lastEmit and
// spawning with past times. A duration of 0 means one lifetime; a negative one is refused. The
// loop makes at most 1000 spawn calls.
void DebrisKeyPrewarm(int h, float duration) {
    DebrisKey *k = DebrisGetKey(h);
    if (!k || duration < 0.0f)
        return;
    const DebrisType *t = TypeOf(k);
    if (!t || t->rate == 0)
        return;
    if (duration == 0.0f)
        duration = t->life;
    WantsFromType(k, t, t->maxParticles);
    if (k->wantedChunks == k->chunkCount)
        k->capacity = k->wantedCapacity;
    else if (k->chunkCount == 0)
        DebrisKeyResizeChunks(k);
    // Set even when no chunks could be had, so the key counts as on for the next update.
    k->state = 1;
    if (k->chunkCount == 0 || !k->spawn)
        return;
    const float T = Deb.clock[KeyClock(t)];
    const float interval = Interval(t);
    if (!(interval > 0.0f))
        return;
    k->lastEmit = T - duration;
    float time = k->lastEmit + interval;
    for (int n = 0; n < 1000 && time < T + Deb.step; n++) {
        DebrisParticle *p = k->spawn(k, t, time);
        if (p && t->numSpheres > 0 && k->nextTrailTime <= time) {
            if (k->trailSkip < 1)
                TrailSample(k, t, p, time);
            else
                k->trailSkip--;
        }
        if (!p)
            k->lastEmit = time;
        time = k->lastEmit + interval;
    }
}

void DebrisFrameEndHook() {
    // Highlights last one frame and must be set again for the next.
    for (int i = 0; i < Deb.keyCount; i++)
        Deb.keys[i].highlighted = 0;
    for (int c = 0; c < 2; c++) {
        // Rebasing takes two calls. At clock 901 the draw clock first drops to about 101; on the
        // next call the gap of 800 exceeds 1 and the update clock follows.
        if (Deb.clock[c] - Deb.drawClock[c] > 1.0f)
            DebrisRebaseClock(c);
        else if (Deb.clock[c] > 900.0f)
            Deb.drawClock[c] -= kRebaseShift;
    }
}

void DebrisRebaseClock(int which) {
    if (which != 0 && which != 1)
        return;
    // The draw clock is already 800 behind, so copying it moves this clock by the same shift as
    // the times below.
    Deb.clock[which] = Deb.drawClock[which];
    // An equal shift for all records keeps the list sorted.
    for (DebrisChunkRecord *r = Deb.lists[which]; r; r = r->next)
        r->time -= kRebaseShift;
    for (int i = 0; i < Deb.keyCount; i++) {
        DebrisKey &k = Deb.keys[i];
        const DebrisType *t = k.selfIndex != -1 ? TypeOf(&k) : nullptr;
        if (KeyClock(t) != which)
            continue;
        k.startTime -= kRebaseShift;
        k.lastEmit -= kRebaseShift;
        k.onEnd -= kRebaseShift;
        k.onStart -= kRebaseShift;
        k.prevOnStart -= kRebaseShift;
        for (int c = 0; c < k.chunkCount; c++) {
            DebrisParticle *p =
                reinterpret_cast<DebrisParticle *>(static_cast<uint8_t *>(k.chunks[c]) + 32);
            const int n = IsSmallBuffer(k.chunks[c]) ? DEBRIS_SMALL_SLOTS : DEBRIS_BIG_SLOTS;
            // Births in all slots move, used or not, so particles keep their age.
            for (int s = 0; s < n; s++)
                p[s].birth -= kRebaseShift;
        }
    }
    for (int i = 1; i < Deb.typeCount; i++) {
        DebrisType *t = Deb.typePtrs[i];
        if (!t || KeyClock(t) != which)
            continue;
        // RecycleEnvelopes compares this with the clock; left alone, it would lie in the future
        // and the table would not be recycled.
        t->lastUsed -= kRebaseShift;
        if (t->envelopeTable) {
            // The table keeps a time of its own at byte 28, which has to move with the clock.
            float *time = reinterpret_cast<float *>(static_cast<uint8_t *>(t->envelopeTable) + 28);
            *time -= kRebaseShift;
        }
    }
}

void DebrisSetRandomSeed(int seed) {
    Deb.seed = uint32_t(seed);
}
int DebrisGetRandomSeed() {
    return int(Deb.seed);
}
void DebrisSetCutSceneMode(int mode) {
    Deb.cutSceneMode = mode;
}
// Levels below 1 are raised to 1, so thinning can only lengthen the interval, never push a type
// above its own rate.
void DebrisSetThinning(float level) {
    Deb.thinning = level > 1.0f ? level : 1.0f;
}
// Takes the mask bit itself, not a level number; GroupAndDetail ANDs it with each key's mask.
void DebrisSetDetailLevel(int bit) {
    Deb.detailBit = bit;
}
void DebrisSetThinningOverride(int on) {
    Deb.thinningOverride = on;
}
void DebrisSetMasterGroup(int group) {
    Deb.masterGroup = group;
}
// Added to the clocks by each DebrisUpdate, and also how far ahead of the clock UpdateKey emits.
void DebrisSetStep(float step) {
    Deb.step = step;
}
// Resets only the clocks and the frame count. Times held in keys, records and particles are not
// shifted as they are in DebrisRebaseClock.
void DebrisResetClocks() {
    Deb.clock[0] = Deb.clock[1] = Deb.drawClock[0] = Deb.drawClock[1] = 0.0f;
    Deb.frameCounter = 0;
}
// Any value other than 1 reads clock 0.
float DebrisClock(int which) {
    return which == 1 ? Deb.clock[1] : Deb.clock[0];
}
float DebrisDrawClock(int which) {
    return which == 1 ? Deb.drawClock[1] : Deb.drawClock[0];
}
float DebrisStep() {
    return Deb.step;
}
uint32_t DebrisFrameCounter() {
    return Deb.frameCounter;
}
// Hands out the live table: a value written here is acted on by the next update that is not
// paused, and UpdateSwitches may change it afterwards.
uint8_t *DebrisSwitchTable() {
    return Deb.switches;
}
