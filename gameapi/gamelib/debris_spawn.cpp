// Debris spawn shapes: each writes one new particle (and its ghosts) into a
// key's chunks at an emission time; a velocity style may then reshape it.
// Particles are stored once with their start values and follow
// x(a) = p0 + v a, y(a) = y0 + vy a + g a^2 from then on.
#include <cmath>
#include <cstdlib>

#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/debris_local.h"
#include "zoplane.h"
#include "zovu0.h"

using namespace debris;

namespace {

// An even random value from -r to r. It takes a number from the shared seed even when r is 0, so
// adding or dropping a call changes every later particle.
float S(float r) {
    return (Rand() * 2.0f - 1.0f) * r;
}

ZoVec Spray(const DebrisKey *k, const ZoVec &v) {
    ZoVec out;
    ZoVecMtxRotate(&out, &v, &k->sprayRotation);
    return out;
}

// The turn about Z comes first and the one about Y second, whatever the order of the arguments.
ZoVec RotYZ(int aY, int aZ, const ZoVec &v) {
    ZoVec a, b;
    ZoVecRotateZ(&a, &v, aZ);
    ZoVecRotateY(&b, &a, aY);
    return b;
}

// Step 1: the slot at the cursor (wrapping at the capacity); null when the
// key has no room.
DebrisParticle *Slot(DebrisKey *k, const DebrisType *t, bool advance) {
    // A life of 0 or less (possible from a file) emits nothing.
    if (k->capacity <= 0 || k->chunkCount <= 0 || !(t->life > 0.0f))
        return nullptr;
    // Wrapped before use and not after the increment, so the cursor is also put right when the
    // capacity has shrunk since the last particle.
    if (k->cursor >= k->capacity)
        k->cursor = 0;
    DebrisParticle *p = DebrisKeyParticle(k, k->cursor);
    // Without advance the cursor stays on the returned slot, and the caller must move it.
    if (p && advance)
        k->cursor++;
    return p;
}

// Envelope rows per second: the 64 rows are spread over the life, so a life of 2 gives 32.
float RateOf(const DebrisType *t) {
    return t->life > 0.0f ? 64.0f / t->life : 128.0f;
}

void Store(DebrisParticle *p, const ZoVec &o, const ZoVec &v) {
    p->pos[0] = o.x;
    p->pos[1] = o.y;
    p->pos[2] = o.z;
    p->vel[0] = v.x;
    p->vel[1] = v.y;
    p->vel[2] = v.z;
}

// Steps 2 and 4-7 around a shape's start offset and velocity.
DebrisParticle *Finish(DebrisKey *k, const DebrisType *t, DebrisParticle *p, float time,
                       const ZoVec &o, const ZoVec &v, bool ghosts) {
    p->birth = time;
    k->lastEmit = time;
    p->rate = RateOf(t);
    Store(p, o, v);
    // The style runs while the position is still relative to the key, since most styles derive the
    // velocity from it. After the drift offset is added, a particle far from the world's origin
    // would be flung away at great speed.
    if (k->velStyle)
        k->velStyle(k, t, p);
    for (int i = 0; i < 3; i++) {
        // Indexing from x relies on x, y and z lying next to each other in ZoVec.
        p->pos[i] += (&k->driftOffset.x)[i];
        p->vel[i] += (&k->extraVel.x)[i];
    }
    // Ghosts are copied from the finished particle, so they follow the same path at a later birth.
    // A particle born at 1.0 with a separation of 0.1 has ghosts at 1.1, 1.2 and so on, each using
    // up a slot of the key.
    if (ghosts)
        for (int i = 1; i <= t->numGhosts; i++) {
            DebrisParticle *g = Slot(k, t, true);
            if (!g)
                break;
            *g = *p;
            g->birth = p->birth + float(i) * t->ghostSeparation;
        }
    if (!t->envelopeTable)
        DebrisTypeBakeEnvelopes(const_cast<DebrisType *>(t));
    return p;
}

// The rotor shapes' angles: the start values swept by the start velocity
// since the on phase began.
ZoVec SweptStart(const DebrisKey *k, const DebrisType *t, float time) {
    // For the swept shapes x is a radius and y and z are angles, so startVel turns the emitter. A
    // startVel[1] of 16384 gives 8192 after half a second, an eighth of a turn.
    const float since = time - k->onStart;
    return ZoVec{t->startVel[0] * since + t->randStart[0], t->startVel[1] * since + t->randStart[1],
                 t->startVel[2] * since + t->randStart[2]};
}

ZoVec NormalVel(const DebrisKey *k, const DebrisType *t) {
    // Braces evaluate their values from left to right, so x, y and z draw from the seed in a fixed
    // order. emitterVel acts along Y until the spray rotation turns it.
    return Spray(k, ZoVec{S(t->randEmit[0]), S(t->randEmit[1]) + t->emitterVel, S(t->randEmit[2])});
}

ZoVec RandomBox(const DebrisKey *k, const DebrisType *t) {
    return Spray(k, ZoVec{S(t->randStart[0]), S(t->randStart[1]), S(t->randStart[2])});
}

// The radius of the radial shapes, ramped up from the key's start.
float Ramped(const DebrisKey *k, const DebrisType *t) {
    float r = t->randStart[0];
    if (t->rampTime != 0.0f) {
        // Measured from the clock and not from the emission time, so all particles of one update
        // share a radius. With randStart[0] 10 and rampTime 2, half a second after the start gives
        // 2.5.
        const float since = Deb.clock[0] - k->startTime;
        if (since < t->rampTime)
            r *= since > 0.0f ? since / t->rampTime : 0.0f;
    }
    return r;
}

// True when the type is glass, that is, when the shapes that take no glass must refuse it.
bool NoGlass(const DebrisType *t) {
    return t->renderKind == DEBRIS_KIND_GLASS;
}

// A slot for the shapes glass does not take: none for glass.
DebrisParticle *NonGlassSlot(DebrisKey *k, const DebrisType *t, bool advance) {
    return NoGlass(t) ? nullptr : Slot(k, t, advance);
}

// Files the moment of impact as a record on the first clock's list. The particle is named by its
// chunk and its place there: with 10 slots to a chunk, slot 37 is chunk 3, place 7. time is on the
// clock, while hitAge counts from birth.
void FileBounce(DebrisKey *k, const DebrisType *t, DebrisParticle *p, int slot, float t0, float hit,
                int kind) {
    DebrisChunkRecord *r = TakeRecord(); // optional: a dry pool lets the particle fly through
    if (!r)
        return;
    const int per = SlotsPerChunk(t->renderKind);
    r->chunk = k->chunks[slot / per];
    r->slot = slot % per;
    r->kind = kind;
    r->time = t0 + hit;
    r->hitAge = hit;
    r->typeIndex = k->typeIndex;
    r->wallAngle = k->wallAngle;
    r->planeHeight = k->planeOffset;
    r->restitution = k->bounceFactor;
    (void)p;
    InsertRecord(0, r);
}

// The two bounce shapes: no drift, no ghosts, the cursor advanced last.
DebrisParticle *Bounce(DebrisKey *k, const DebrisType *t, float time, bool floor) {
    DebrisParticle *p = NonGlassSlot(k, t, false);
    if (!p)
        return nullptr;
    // Read after the slot was fetched, because fetching may have wrapped the cursor to 0.
    const int slot = k->cursor;
    const ZoVec o = RandomBox(k, t), v = NormalVel(k, t);
    float hit = -1.0f;
    if (floor) {
        // Solves g * h * h + v.y * h + c = 0 for the age h at which the particle meets the plane,
        // c being its height above it. Gravity is the whole factor of the square, not twice it.
        const float g = t->gravity, c = o.y - k->planeOffset;
        // Without gravity the path is a straight line, and the quadratic formula would divide by
        // zero. With no vertical speed either, hit stays at -1, which means no impact.
        if (g == 0.0f) {
            if (v.y != 0.0f)
                hit = -c / v.y;
        } else {
            const float disc = v.y * v.y - 4 * g * c;
            if (disc == 0.0f) {
                hit = -v.y / (2 * g);
            } else if (disc > 0.0f) {
                const float q = std::sqrt(disc);
                const float r1 = (-v.y + q) / (2 * g), r2 = (-v.y - q) / (2 * g);
                // The later root is the one that counts. With g = -5, v.y = 0 and c = 5 the roots
                // are -1 and 1, so the particle lands at age 1.
                hit = r1 > r2 ? r1 : r2;
            }
        }
    } else {
        const int a = k->wallAngle;
        const float c = ZoSinTable[((a + 16384) >> 1) & 0x7fff], s = ZoSinTable[(a >> 1) & 0x7fff];
        // The wall is upright: n is its normal, turned by wallAngle, and q a point on it.
        const ZoVec n{c, 0.0f, -s};
        const ZoVec q{n.x * k->planeOffset, 0.0f, n.z * k->planeOffset};
        const float ex = o.x + t->life * v.x, ez = o.z + t->life * v.z;
        // Gravity acts on y only, so the distance to the wall changes evenly from d0 at birth to
        // d1 at the end of the life. Opposite signs mean a crossing: d0 = -1, d1 = 3 and a life of
        // 2 give 2 * 1 / 4 = 0.5.
        const float d0 = (o.x - q.x) * n.x + (o.z - q.z) * n.z;
        const float d1 = (ex - q.x) * n.x + (ez - q.z) * n.z;
        if ((d0 < 0 && 0 < d1) || (d1 < 0 && 0 < d0))
            hit = t->life * (-d0 / (d1 - d0));
    }
    if (hit > 0.0f && hit < t->life)
        FileBounce(k, t, p, slot, time, hit, floor ? 5 : 6);
    // Ghosts must stay off here: the cursor still stands on this particle, so the first ghost
    // would take its slot.
    Finish(k, t, p, time, o, v, false);
    k->cursor++;
    return p;
}

// A slot for a swept shape, and where its sweep starts (b); none for glass.
DebrisParticle *SweptSlot(DebrisKey *k, const DebrisType *t, float time, ZoVec *b) {
    // b is written only when a slot was found, so callers test the result before they read it.
    DebrisParticle *p = NonGlassSlot(k, t, true);
    if (p)
        *b = SweptStart(k, t, time);
    return p;
}

// The emit velocity of a radial shape, turned by aY and aZ from the Y axis
// (alongY) or the X axis.
ZoVec EmitVel(DebrisKey *k, const DebrisType *t, int aY, int aZ, bool alongY) {
    // The speed is one number along the shape's axis, and the same two turns as for the position
    // point it outward.
    const float speed = S(t->randEmit[0]) + t->emitterVel;
    return Spray(k, RotYZ(aY, aZ, alongY ? ZoVec{0, speed, 0} : ZoVec{speed, 0, 0}));
}

// A radial shape's particle, turned by aY and aZ: placed r out along the Y
// axis (alongY) or the X axis, and emitted outward along it.
DebrisParticle *FinishRadial(DebrisKey *k, const DebrisType *t, DebrisParticle *p, float time,
                             int aY, int aZ, float r, bool alongY) {
    const ZoVec o = Spray(k, RotYZ(aY, aZ, alongY ? ZoVec{0, r, 0} : ZoVec{r, 0, 0}));
    const ZoVec v = EmitVel(k, t, aY, aZ, alongY);
    return Finish(k, t, p, time, o, v, true);
}

DebrisParticle *RadialCommon(DebrisKey *k, const DebrisType *t, float time, bool star) {
    DebrisParticle *p = NonGlassSlot(k, t, true);
    if (!p)
        return nullptr;
    // For radial shapes randStart[1] and [2] are the middle angles and randEmit[1] and [2] the
    // spread about them, not lengths or speeds.
    const int aY = int(S(t->randEmit[1]) + t->randStart[1]);
    const int aZ = int(S(t->randEmit[2]) + t->randStart[2]);
    float r = Ramped(k, t);
    if (star) {
        // Fewer than one point is taken as one (a blank record holds 0).
        const int points = t->starPoints < 1 ? 1 : t->starPoints;
        const int seg = 65536 / points;
        // The remainder of a negative number is negative in C++, so seg is added and the remainder
        // taken again to bring m into 0 to seg - 1.
        const int m = ((aY + 65536) % seg + seg) % seg;
        // Each segment is mapped to half a sine wave. The radius is full at the segment's ends and
        // shrinks to starRadiusRatio in the middle. With 4 points seg is 16384, so an aY of 8192
        // gives the angle 16384, a sine of 1 and r * ratio.
        const int angle = int(float(m) / float(seg) * 32768.0f);
        const float kk = ZoSinTable[(angle >> 1) & 0x7fff];
        const float ratio = t->starRadiusRatio;
        r = r * (ratio + (1.0f - ratio) * (1.0f - kk));
    }
    return FinishRadial(k, t, p, time, aY, aZ, r, true);
}

} // namespace

namespace debris {
float Rand() {
    return ZoRandFloatSeed(&Deb.seed);
}
} // namespace debris

DebrisParticle *DebrisKeyParticle(DebrisKey *k, int i) {
    if (!k || i < 0)
        return nullptr;
    const int per = SlotsPerChunk(k->renderKind);
    const int c = i / per;
    if (c >= k->chunkCount || !k->chunks[c])
        return nullptr;
    // Particles start 32 bytes into a chunk, and the index is split into chunk and place. The
    // result is null past the attached chunks.
    return reinterpret_cast<DebrisParticle *>(static_cast<uint8_t *>(k->chunks[c]) + 32) + i % per;
}

DebrisParticle *DebrisSpawnNormal(DebrisKey *k, const DebrisType *t, float time) {
    DebrisParticle *p = Slot(k, t, true);
    if (!p)
        return nullptr;
    const float since = time - k->onStart;
    ZoVec o = RandomBox(k, t);
    // The sweep is added after the scatter box has been turned by the spray, so startVel itself is
    // not turned.
    o.x += t->startVel[0] * since;
    o.y += t->startVel[1] * since;
    o.z += t->startVel[2] * since;
    return Finish(k, t, p, time, o, NormalVel(k, t), true);
}

DebrisParticle *DebrisSpawnNormalAlias(DebrisKey *k, const DebrisType *t, float time) {
    return DebrisSpawnNormal(k, t, time);
}

DebrisParticle *DebrisSpawnRadial(DebrisKey *k, const DebrisType *t, float time) {
    return RadialCommon(k, t, time, false);
}

DebrisParticle *DebrisSpawnStarRadial(DebrisKey *k, const DebrisType *t, float time) {
    return RadialCommon(k, t, time, true);
}

DebrisParticle *DebrisSpawnRadialRotor(DebrisKey *k, const DebrisType *t, float time) {
    ZoVec b;
    DebrisParticle *p = SweptSlot(k, t, time, &b);
    if (!p)
        return nullptr;
    const int aY = int(float(k->rotorAngleA) + b.y), aZ = int(float(k->rotorAngleB) + b.z);
    FinishRadial(k, t, p, time, aY, aZ, b.x, true);
    // Each particle turns the rotor for the next one by randEmit, and a step of 0 puts the angle
    // back to 0. The cast to 16 bits wraps at a full turn: 60000 + 10000 becomes 4464. It goes
    // through int because an out-of-range float cast to uint16_t is undefined.
    k->rotorAngleA =
        t->randEmit[1] != 0.0f ? uint16_t(int(float(k->rotorAngleA) + t->randEmit[1])) : 0;
    k->rotorAngleB =
        t->randEmit[2] != 0.0f ? uint16_t(int(float(k->rotorAngleB) + t->randEmit[2])) : 0;
    return p;
}

DebrisParticle *DebrisSpawnSpheroid(DebrisKey *k, const DebrisType *t, float time) {
    DebrisParticle *p = Slot(k, t, true);
    if (!p)
        return nullptr;
    // The square root moves particles outward: a quarter of them start within half the radius.
    const float q = std::sqrt(Rand());
    const int aY = int(Rand() * 65536.0f);
    // The arcsine of an even value from -1 to 1 spreads the directions evenly over the sphere; an
    // even angle would crowd them at the poles. The unit ball is then stretched by randStart on
    // each axis.
    const int aZ = ZoAsinAngle(Rand() * 2.0f - 1.0f);
    const ZoVec w = RotYZ(aY, aZ, ZoVec{q, 0, 0});
    const ZoVec o =
        Spray(k, ZoVec{w.x * t->randStart[0], w.y * t->randStart[1], w.z * t->randStart[2]});
    return Finish(k, t, p, time, o, NormalVel(k, t), true);
}

DebrisParticle *DebrisSpawnBounceY(DebrisKey *k, const DebrisType *t, float time) {
    return Bounce(k, t, time, true);
}

DebrisParticle *DebrisSpawnBounceXZ(DebrisKey *k, const DebrisType *t, float time) {
    return Bounce(k, t, time, false);
}

DebrisParticle *DebrisSpawnImprovedRadial(DebrisKey *k, const DebrisType *t, float time) {
    ZoVec b;
    DebrisParticle *p = SweptSlot(k, t, time, &b);
    if (!p)
        return nullptr;
    auto sine = [](float a) { return ZoSinTable[(int(a) >> 1) & 0x7fff]; };
    // Picks an even value between the sines of the band's two edges, so particles cover the band
    // of the sphere evenly. randEmit[2] is half the band's height.
    const float lo = sine(b.z - t->randEmit[2]), hi = sine(b.z + t->randEmit[2]);
    const float u = lo + Rand() * (hi - lo);
    const int aZ = ZoAsinAngle(u);
    // An even turn within randEmit[1] either side of b.y. With randEmit[1] at 16384, a random
    // value of 0.75 gives 16384 * 16384 / 32768 = 8192.
    const int aY =
        int(float(int(float(int(Rand() * 65536.0f - 32768.0f)) * t->randEmit[1] / 32768.0f)) + b.y);
    return FinishRadial(k, t, p, time, aY, aZ, b.x, false);
}

namespace {

// Drives the particle away from the key's vertical axis, faster the further out it starts. The y
// velocity of the shape is kept, as in the next three styles.
void StylePos(DebrisKey *, const DebrisType *, DebrisParticle *p) {
    p->vel[0] = 2 * p->pos[0];
    p->vel[2] = 2 * p->pos[2];
}
// Pulls inward: x0 - x0 * a reaches the axis at age 1, whatever the starting distance.
void StylePosRev(DebrisKey *, const DebrisType *, DebrisParticle *p) {
    p->vel[0] = -p->pos[0];
    p->vel[2] = -p->pos[2];
}
void StyleSplash(DebrisKey *, const DebrisType *, DebrisParticle *p) {
    p->vel[0] = 4 * p->pos[0];
    p->vel[2] = 4 * p->pos[2];
}
void StyleAshRock(DebrisKey *, const DebrisType *, DebrisParticle *p) {
    p->vel[0] = 16 * p->pos[0];
    p->vel[2] = 16 * p->pos[2];
}
// Adds an inward pull to the shape's own velocity instead of replacing it. The start is lowered by
// 0.4 of the distance from the axis, which bends a flat spread into a cone: x = 3, z = 4 drops by
// 2.
void StylePosRevTree(DebrisKey *, const DebrisType *t, DebrisParticle *p) {
    const float x = p->pos[0], z = p->pos[2];
    p->vel[0] -= 0.6f * x;
    p->vel[2] -= 0.6f * z;
    p->pos[1] -= 0.4f * std::sqrt(x * x + z * z);
    // Slows the run through the envelope by a random amount. This holds because Finish sets the
    // rate before it calls the style. std::rand leaves the debris seed untouched.
    if (t->life > 0.0f)
        p->rate = 64.0f / (t->life + t->life * float(std::rand()) * 6.652304e-10f);
}
// Unlike the other styles this one also replaces the y velocity, so emitterVel has no effect.
void StylePosAll(DebrisKey *, const DebrisType *, DebrisParticle *p) {
    for (int i = 0; i < 3; i++)
        p->vel[i] = 5.4f * p->pos[i];
}

} // namespace

DebrisSpawnFn DebrisSpawnHandler(int genSort) {
    static const DebrisSpawnFn kTable[13] = {
        DebrisSpawnNormal,      DebrisSpawnNormalAlias, DebrisSpawnNormalAlias,
        DebrisSpawnNormalAlias, DebrisSpawnNormalAlias, DebrisSpawnNormalAlias,
        DebrisSpawnRadial,      DebrisSpawnRadialRotor, DebrisSpawnSpheroid,
        DebrisSpawnBounceY,     DebrisSpawnBounceXZ,    DebrisSpawnImprovedRadial,
        DebrisSpawnStarRadial};
    // genSort is the index, so the order of the table is part of the type data's meaning. A value
    // out of range falls back to the normal shape, and the result is not null.
    return genSort >= 0 && genSort < 13 ? kTable[genSort] : DebrisSpawnNormal;
}

DebrisVelStyleFn DebrisVelStyleHandler(int genCode) {
    static const DebrisVelStyleFn kTable[7] = {
        nullptr, StylePos, StylePosRev, StyleSplash, StyleAshRock, StylePosRevTree, StylePosAll};
    // Null means no style, both for code 0 and for a code out of range; Finish tests for it.
    return genCode >= 0 && genCode < 7 ? kTable[genCode] : nullptr;
}

// Finds the real roots of a * x * x + b * x + c. The result is 1 when there are any and 0
// otherwise, in which case r1 and r2 are left unwritten. A straight line or a double root sets
// both to the same value.
int DebrisSolveQuadratic(float *r1, float *r2, float a, float b, float c) {
    if (a == 0.0f) {
        if (b == 0.0f)
            return 0;
        *r1 = *r2 = -c / b;
        return 1;
    }
    const float d = b * b - 4 * a * c;
    if (d < 0.0f)
        return 0;
    if (d == 0.0f) {
        *r1 = *r2 = -b / (2 * a);
        return 1;
    }
    // The order of the roots depends on the sign of a: 1, -3, 2 gives r1 = 1 and r2 = 2, but with
    // a negative a r1 is the larger.
    const float q = std::sqrt(d);
    *r1 = (-b - q) / (2 * a);
    *r2 = (-b + q) / (2 * a);
    return 1;
}
