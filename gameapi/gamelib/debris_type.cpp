// Debris types: the blank record, the type table, lookup by name with its
// list preference, the editors' scaling, the shape queries and the hazard
// tests (collision spheres on sampled particles and an expanding torus).
#include <cmath>
#include <cstring>

#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/debris_local.h"
#include "zostring.h"

using namespace debris;

namespace {

// The array must hold eight keys, as all eight are cleared. Keys 2 to 7 then sit at position 0, so
// the segment from position 1 back to 0 can match nothing and DebrisEnvelopeAt sees a single ramp.
void TwoKeys(DebrisEnvKey *e, float a, float b) {
    std::memset(e, 0, sizeof(DebrisEnvKey) * 8);
    e[0] = {0.0f, a};
    e[1] = {1.0f, b};
}

// Empty slots in the pointer table are stepped over. The skip index is compared before the slot is
// read.
bool Found(int index, const char *name, int skip) {
    if (index == skip)
        return false;
    const DebrisType *t = Deb.typePtrs[index];
    return t && ZoStrICmp(t->name, name) == 0;
}

// The range test comes before the array read, so a type whose page lies outside the lists simply
// counts as not loaded.
bool Loaded(int list) {
    return list >= 0 && list < DEBRIS_LISTS && Deb.listLoaded[list];
}

// Searches in falling preference: the asked list, then pages 0 and 1, then, with fallback, a
// loaded page of any number. Slot 0 is left out of each pass, so it is never returned, and -1
// means no match. For list 5 and a name found only on loaded page 3, the first two passes fail and
// the third returns it.
int Lookup(const char *name, uint8_t list, int skip, bool fallback) {
    if (!name || !Deb.typePtrs)
        return -1;
    // An out-of-range or unloaded list only drops this pass; the passes below still run.
    if (list < DEBRIS_LISTS && Loaded(list))
        for (int i = 1; i < Deb.typeCount; i++)
            if (Found(i, name, skip) && Deb.typePtrs[i]->page == list)
                return i;
    for (int i = 1; i < Deb.typeCount; i++)
        if (Found(i, name, skip)) {
            const int page = Deb.typePtrs[i]->page;
            if ((page == 0 || page == 1) && Loaded(page))
                return i;
        }
    // Without fallback, a type that exists only on some other loaded page is reported as not
    // found.
    if (!fallback)
        return -1;
    for (int i = 1; i < Deb.typeCount; i++)
        if (Found(i, name, skip) && Loaded(Deb.typePtrs[i]->page))
            return i;
    return -1;
}

// The hazard record of a bound key with its type; null when it is no hazard.
const DebrisType *HazardType(int h, uint8_t mask, DebrisKey **out) {
    DebrisKey *k = DebrisGetKey(h);
    // Type index 0 is what a freed key carries, so it must be rejected before the type is looked
    // up.
    if (!k || k->typeIndex == 0 || k->typeIndex == -1)
        return nullptr;
    const DebrisType *t = TypeOf(k);
    // The output key is written only after this test, so callers may use it only when the result
    // is not null.
    if (!t || !(t->damageFlags & mask))
        return nullptr;
    *out = k;
    return t;
}

// Tests the stored candidates again at the caller's point and returns the first hit in list order,
// which need not be the nearest.
int Search(const DebrisHazard *list, int count, bool sphere, const ZoVec *p, uint8_t mask,
           float radius, float s) {
    for (int i = 0; i < count; i++) {
        // The flags copied at collection time reject an entry cheaply; the hit test then checks
        // the type's current flags as well.
        if (!(list[i].flags & mask))
            continue;
        const int hit = sphere ? DebrisKeySphereHit(list[i].key, p, mask, radius, s)
                               : DebrisKeyTorusHit(list[i].key, p, mask, radius, s);
        if (hit)
            return list[i].key;
    }
    return -1;
}

} // namespace

// Linear interpolation over seven segments between eight keys. With keys (0, 64) and (1, 0), t =
// 0.25 gives 64 + (0 - 64) * 0.25 = 48. A t that no segment contains gives 0, not the nearest
// key's value.
float DebrisEnvelopeAt(const DebrisEnvKey *e, float t) {
    for (int k = 0; k < 7; k++) {
        if (e[k].pos <= t && t <= e[k + 1].pos) {
            // Returning here also covers two keys at the same position: t must then equal that
            // position, so the division below never sees a span of 0.
            if (t == e[k].pos)
                return e[k].value;
            const float span = e[k + 1].pos - e[k].pos;
            return e[k].value + (e[k + 1].value - e[k].value) * (t - e[k].pos) / span;
        }
    }
    return 0.0f;
}

// The record must not own an envelope table when it comes in: the clear drops the pointer without
// giving the buffer back. Fields not set below stay 0.
void DebrisTypeBlank(DebrisType *t) {
    std::memset(t, 0, sizeof *t);
    std::strcpy(t->name, "null");
    t->maxParticles = 100;
    t->rate = 60;
    t->onTime = 1.0f;
    t->float48 = 40000.0f;
    t->cutOffRad = 25.0f;
    t->cameraCutOffRad = 0.5f;
    t->emitterVel = 1.0f;
    t->life = 1.0f;
    t->colourKeys[0] = {0.0f, 64, 64, 64, 0};
    t->colourKeys[1] = {1.0f, 0, 0, 0, 0};
    TwoKeys(t->alphaKeys, 64.0f, 0.0f);
    t->distortion[0] = t->distortion[1] = 0.125f;
    t->maxSize = 500.0f;
    TwoKeys(t->widthEnvelope, 500.0f, 500.0f);
    TwoKeys(t->heightEnvelope, 500.0f, 500.0f);
    t->minRotation = -360.0f;
    t->maxRotation = 360.0f;
    TwoKeys(t->rotationEnvelope, 0.0f, 0.0f);
    TwoKeys(t->envelopeA, 0.0f, 0.0f);
    TwoKeys(t->envelopeB, 0.0f, 0.0f);
    t->textureRect[2] = t->textureRect[3] = 256.0f;
    TwoKeys(t->collisionEnvelope, 0.0f, 0.0f);
    // Both bits that DebrisCollectHazards asks for, so a blank type passes the mask test; its zero
    // numSpheres and torusLife are what keep it from hitting.
    t->damageFlags = 3;
    t->maxThinning = 4.0f;
    t->repeatBox[0] = t->repeatBox[1] = t->repeatBox[2] = 1.0f;
    t->torusMajorRadius = 1.0f;
    t->torusMinorRadius = 0.1f;
    TwoKeys(t->majorRadiusEnvelope, 1.0f, 1.0f);
    TwoKeys(t->minorRadiusEnvelope1, 1.0f, 1.0f);
    TwoKeys(t->minorRadiusEnvelope2, 1.0f, 1.0f);
    // -1 marks an unused entry. Zero would read as a key index, so the clear above is not enough;
    // the same holds for the sounds.
    for (int16_t &b : t->burstKeys)
        b = -1;
    for (DebrisSound &s : t->sounds)
        s = {-1, 0, 0};
}

// Run this once per record: the alpha division and the rectangle offset both change their own
// input, so a second call would apply them twice.
void DebrisTypePrepare(DebrisType *t) {
    if (t->packDivisor == 0)
        t->packDivisor = 1;
    // The rate is cut to a whole number before packing. A packA of 5 with a divisor of 7 gives 300
    // / 7 = 42.86, stored as 42.
    float v = float(int(float(t->packA) * 60.0f / float(t->packDivisor)));
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // Puts an integer in the low mantissa bits of the float. Whole values below 8192 need none of
    // the 11 cleared bits, so they survive exactly. With packA 5 and packCount 4, the low bits
    // hold 5 * 3 = 15.
    bits = (bits & ~0x7FFu) | (uint32_t(t->packA * (t->packCount - 1)) & 0x3FFu);
    std::memcpy(&t->packedValue, &bits, 4);
    // A life of 0 (possible from a file) emits nothing; keep the key finite.
    if (t->life > 0.0f)
        t->alphaKeys[0].value /= t->life;
    // At 2 to the 19th a float's spacing is 1/16, so the sum leaves the coordinate as fixed point
    // with four fraction bits in the low mantissa: 256 becomes 0x49001000.
    for (float &r : t->textureRect)
        r += 524288.0f;
}

int DebrisTypeCount() {
    return Deb.typeCount;
}

// Reads the record array itself, whereas DebrisGetType goes through the pointer table, whose slot
// may be null or redirected by DebrisSetTypeSlot.
DebrisType *DebrisTypeRecord(int index) {
    if (index < 0 || index >= Deb.typeCount || !Deb.types)
        return nullptr;
    return &Deb.types[index];
}

// Slot 0 cannot be changed. A null type empties the slot, which the lookups tolerate; the record
// it pointed to before is not released.
void DebrisSetTypeSlot(int index, DebrisType *type) {
    if (index > 0 && index < Deb.typeCount && Deb.typePtrs)
        Deb.typePtrs[index] = type;
}

const char *DebrisTypeName(int index) {
    const DebrisType *d = DebrisGetType(index);
    return d ? d->name : nullptr;
}

DebrisType *DebrisGetType(int index) {
    if (index < 0 || index >= Deb.typeCount || !Deb.typePtrs)
        return nullptr;
    return Deb.typePtrs[index];
}

// Counts the random parts in full: 2 on, 1 random on and 3 off give 6.
float DebrisGetTypeDuration(int index) {
    const DebrisType *t = DebrisGetType(index);
    return t ? t->onTime + t->randomOnTime + t->offTime + t->randomOffTime : 0.0f;
}

// Passing the index of a known type as skipIndex finds another type with the same name.
int DebrisFindTypeByNameEx(const char *name, uint8_t list, int skipIndex) {
    return Lookup(name, list, skipIndex, true);
}

int DebrisFindTypeInList(const char *name, uint8_t list) {
    return Lookup(name, list, 0, true);
}

int DebrisFindType(const char *name) {
    return Lookup(name, 0, 0, true);
}

int DebrisFindTypeNoFallback(const char *name, uint8_t list) {
    return Lookup(name, list, 0, false);
}

// Changes the shared type, so each key bound to it is affected, and calls compound: 2 followed by
// 0.5 restores the sizes. Times and rates are left alone.
void DebrisTypeScale(int index, float f) {
    if (index <= 0)
        return;
    DebrisType *t = DebrisGetType(index);
    if (!t)
        return;
    for (int i = 0; i < 8; i++) {
        t->widthEnvelope[i].value *= f;
        t->heightEnvelope[i].value *= f;
    }
    t->minSize *= f;
    t->maxSize *= f;
    t->emitterVel *= f;
    t->gravity *= f;
    // The generator kind decides which start and emit entries are lengths. For kind 7, entries 1
    // and 2 of randEmit are turning rates, used by DebrisKeySetTimeOffset, and must not be scaled.
    switch (t->genSort) {
    case 0:
    case 8:
    case 9:
    case 10:
        for (int i = 0; i < 3; i++) {
            t->randStart[i] *= f;
            t->randEmit[i] *= f;
        }
        break;
    case 6:
    case 7:
    case 11:
    case 12:
        t->randStart[0] *= f;
        t->randEmit[0] *= f;
        break;
    default:
        break;
    }
    t->jibber[1] *= f;
    t->jibber[3] *= f;
    // Baking comes last so that it works from the scaled envelopes.
    DebrisTypeBakeEnvelopes(t);
}

// Any key with a type gets its position and direction written; the return value tells whether the
// kind also has a radius. Without a type the outputs stay untouched.
int DebrisKeyGetAxis(int h, ZoVec *outPos, ZoVec *outDir, float *outRadius) {
    DebrisKey *k = DebrisGetKey(h);
    const DebrisType *t = TypeOf(k);
    if (!t)
        return 0;
    if (outPos)
        *outPos = k->pos;
    // Kind 11 is built around its local y axis, the others around z; the key's spray rotation then
    // turns it.
    const ZoVec axis = t->genSort == 11 ? ZoVec{0, 1, 0} : ZoVec{0, 0, 1};
    if (outDir)
        ZoVecMtxTransform(outDir, &axis, &k->sprayRotation);
    const bool radial = t->genSort == 6 || t->genSort == 7 || t->genSort == 11;
    if (outRadius)
        *outRadius = radial ? t->randStart[0] : 0.0f;
    return radial ? 1 : 0;
}

int DebrisKeyGetCone(int h, ZoVec *outPos, ZoVec *outEnd, float *outStartRadius,
                     float *outEndRadius, ZoVec *outDir, float *outLength, float *outSpeed) {
    DebrisKey *k = DebrisGetKey(h);
    const DebrisType *t = TypeOf(k);
    if (!t)
        return 0;
    if (outPos)
        *outPos = k->pos;
    // These zeros are what the caller receives for kinds other than 8, so a key with a type never
    // leaves an output stale.
    ZoVec dir{0, 0, 0}, end{0, 0, 0};
    float speed = 0, length = 0, r0 = 0, r1 = 0;
    const int result = t->genSort == 8 ? 1 : 0;
    if (result) {
        const ZoVec up{0, 1, 0};
        ZoVecMtxTransform(&dir, &up, &k->sprayRotation);
        speed = t->emitterVel;
        // The distance covered in one lifetime, ignoring gravity: speed 10 and life 0.5 give 5.
        length = t->emitterVel * t->life;
        ZoVecAddScaled(&end, &k->pos, &dir, length);
        r0 = (t->randStart[0] + t->randStart[2]) / 2;
        r1 = r0 + t->life * 0.35714287f * (t->randEmit[0] + t->randEmit[2]);
    }
    if (outEnd)
        *outEnd = end;
    if (outDir)
        *outDir = dir;
    if (outSpeed)
        *outSpeed = speed;
    if (outLength)
        *outLength = length;
    if (outStartRadius)
        *outStartRadius = r0;
    if (outEndRadius)
        *outEndRadius = r1;
    return result;
}

// Rebuilds where each sampled particle is now from its stored start position and velocity, so no
// live particle is read.
int DebrisKeySphereHit(int h, const ZoVec *point, uint8_t mask, float radius, float s) {
    DebrisKey *k = nullptr;
    const DebrisType *t = HazardType(h, mask, &k);
    if (!t || t->numSpheres < 1 || !point)
        return 0;
    const int n = t->numSpheres < DEBRIS_TRAIL ? t->numSpheres : DEBRIS_TRAIL;
    for (int i = 0; i < n; i++) {
        const DebrisTrailEntry &e = k->trail[i];
        const float age = Deb.clock[0] - e.time;
        // Skips samples that are expired or lie ahead of the clock. Requiring a life above 0
        // protects the division below.
        if (!(age >= 0.0f && age <= t->life) || !(t->life > 0.0f))
            continue;
        const float size = DebrisEnvelopeAt(t->collisionEnvelope, age / t->life);
        if (!(size > 0.0f))
            continue;
        // Gravity enters without a factor of one half, so the stored value is half the
        // acceleration. Velocity 4, gravity -2 and age 1 give a rise of 2.
        const ZoVec c{e.pos[0] + e.vel[0] * age, e.pos[1] + e.vel[1] * age + t->gravity * age * age,
                      e.pos[2] + e.vel[2] * age};
        ZoVec d;
        ZoVecSub(&d, point, &c);
        const float r = size + radius;
        // Squashes y so that a sphere test covers a probe of height radius * s. With size 1,
        // radius 1 and s 2, r is 2 and y shrinks by 2/3, which gives a vertical reach of 3.
        if (s != 1.0f)
            d.y *= r / (size + radius * s);
        if (ZoVecLengthSq(&d) < r * r)
            return 1;
    }
    return 0;
}

int DebrisKeyTorusHit(int h, const ZoVec *point, uint8_t mask, float radius, float s) {
    DebrisKey *k = nullptr;
    const DebrisType *t = HazardType(h, mask, &k);
    if (!t || t->torusLife == 0.0f || !point)
        return 0;
    const float now = Deb.clock[0];
    // Once an on period has ended, onStart may already hold the next start, still ahead; the age
    // then counts from the previous one. At time 10 with starts 12 and 9, the age is 1.
    const float age = k->onStart < now ? now - k->onStart : now - k->prevOnStart;
    if (!(age > 0.0f && age < t->torusLife))
        return 0;
    const float u = age / t->torusLife;
    const float R = DebrisEnvelopeAt(t->majorRadiusEnvelope, u) * t->torusMajorRadius;
    const float a = DebrisEnvelopeAt(t->minorRadiusEnvelope1, u) * t->torusMinorRadius;
    const float b = DebrisEnvelopeAt(t->minorRadiusEnvelope2, u) * t->torusMinorRadius;
    // Finds the nearest point of a ring lying flat around the key at radius R. Key rotation plays
    // no part.
    ZoVec flat{point->x - k->pos.x, 0.0f, point->z - k->pos.z}, dir;
    ZoVecNormalise(&dir, &flat);
    ZoVec q;
    ZoVecAddScaled(&q, &k->pos, &dir, R);
    ZoVec d;
    ZoVecSub(&d, point, &q);
    const float r = a + radius;
    // The tube is a wide and b high, so y is rescaled to test both against r. With a 1, b 0.5,
    // radius 0.5 and s 1, y is multiplied by 1.5.
    if (!(s == 1.0f && a == b))
        d.y *= r / (b + radius * s);
    return ZoVecLengthSq(&d) < r * r ? 1 : 0;
}

// Refills the candidate lists that the DebrisFind...Hazard calls read, so it must run before them,
// with a point and radius wide enough for their queries. A key that hits both ways is counted
// twice.
int DebrisCollectHazards(const ZoVec *point, float radius) {
    Deb.sphereCount = Deb.torusCount = 0;
    for (DebrisKey *k = Deb.active; k;) {
        // Taken first because killing the key may unlink it.
        DebrisKey *next = k->next;
        const int index = k->selfIndex;
        const DebrisType *t = TypeOf(k);
        if (!t) {
            int h = index;
            DebrisKeyKill(&h);
        } else if (k->state != 0) {
            if (DebrisKeySphereHit(index, point, 3, radius, 1.0f))
                Deb.sphereList[Deb.sphereCount++] = {index, t->damageFlags};
            if (DebrisKeyTorusHit(index, point, 3, radius, 1.0f))
                Deb.torusList[Deb.torusCount++] = {index, t->damageFlags};
        }
        k = next;
    }
    return Deb.sphereCount + Deb.torusCount;
}

int DebrisFindTorusHazard(const ZoVec *p, uint8_t mask, float radius, float s) {
    return Search(Deb.torusList, Deb.torusCount, false, p, mask, radius, s);
}
int DebrisFindTorusHazardScaled(const ZoVec *p, float radius, float s) {
    return DebrisFindTorusHazard(p, 3, radius, s);
}
int DebrisFindTorusHazardMasked(const ZoVec *p, uint8_t mask, float radius) {
    return DebrisFindTorusHazard(p, mask, radius, 1.0f);
}
int DebrisFindTorusHazardAny(const ZoVec *p, float radius) {
    return DebrisFindTorusHazard(p, 3, radius, 1.0f);
}
int DebrisFindSphereHazard(const ZoVec *p, uint8_t mask, float radius, float s) {
    return Search(Deb.sphereList, Deb.sphereCount, true, p, mask, radius, s);
}
int DebrisFindSphereHazardScaled(const ZoVec *p, float radius, float s) {
    return DebrisFindSphereHazard(p, 3, radius, s);
}
int DebrisFindSphereHazardMasked(const ZoVec *p, uint8_t mask, float radius) {
    return DebrisFindSphereHazard(p, mask, radius, 1.0f);
}
int DebrisFindSphereHazardAny(const ZoVec *p, float radius) {
    return DebrisFindSphereHazard(p, 3, radius, 1.0f);
}
// The torus list is consulted only when no sphere hits.
int DebrisFindHazard(const ZoVec *p, uint8_t mask, float radius, float s) {
    const int key = DebrisFindSphereHazard(p, mask, radius, s);
    return key != -1 ? key : DebrisFindTorusHazard(p, mask, radius, s);
}

// Pages through the matches: skips the first ones, writes at most max, yet returns how many there
// are from first on. With 10 matches, first 4 and max 3, it writes three and returns 6. Type 0
// matches nothing.
int DebrisFindKeysOfType(int typeIndex, ZoVec *outPos, int *outKeys, int max, int first,
                         int withChunksOnly) {
    int n = 0;
    for (int i = 0; i < Deb.keyCount; i++) {
        const DebrisKey &k = Deb.keys[i];
        if (k.selfIndex == -1 || k.typeIndex != typeIndex || typeIndex == 0)
            continue;
        if (withChunksOnly && k.chunkCount == 0)
            continue;
        const int at = n - first;
        if (at >= 0 && at < max) {
            if (outPos)
                outPos[at] = k.pos;
            if (outKeys)
                outKeys[at] = i;
        }
        n++;
    }
    return n - first;
}
