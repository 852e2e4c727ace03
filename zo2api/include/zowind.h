/*
 * Declares the record that stands for one field of clumps and the calls that set up, create,
 * update, animate and draw such fields.
 */
#pragma once
// Wind: fields of clumps (one object at many caller-owned matrices) that
// lean with a procedural wind and bend away from pushers.
#include <cstdint>

#include "zomath.h"

struct ZoGobj;
struct ZoHSpecial;
struct ZoRndrStream;

struct ZoWindInst {
    int16_t inUse;
    int16_t interactive;
    ZoGobj *object;
    VuMtx *clumps;
    ZoVec centre;
    uint8_t drawn;
    uint8_t visible;
    int16_t count;
    float heightDivisor, modelHeight, boundRadiusSq, boundRadius, nearDist, farDist;
    float activeDistSq, fadeRange, maxStep, maxStepSq, response;
};
// The sum holds only with 4-byte pointers: 28 bytes up to and including count, then eleven floats
// of 4 bytes, 28 + 44 = 72. A new or widened member must be matched by a new total here.
static_assert(sizeof(ZoWindInst) == 72);

constexpr int ZOWIND_PUSHERS = 8;

void ZoWindStateReset();
void ZoWindSetup(uint32_t *bufferTop, uint32_t bufferEnd, int32_t reserved, int32_t count);
void ZoWindClearAll();
ZoWindInst *ZoWindCreate(const ZoHSpecial *special, VuMtx *clumps, int16_t count,
                         int16_t interactive, float heightDivisor, float modelHeight,
                         float nearDist, float farDist);
void ZoWindUpdate(const ZoVec *position);
void ZoWindAnimate(const ZoVec *const *pushers);
void ZoWindDraw();
void ZoWindDrawCallback(ZoRndrStream *stream, const VuMtx *matrix, int clip);
