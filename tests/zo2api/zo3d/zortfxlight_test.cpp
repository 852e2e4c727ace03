// Coloured point-light requests: new records, renewals by key, the tint,
// the full table; and the strip material slots.
#include <gtest/gtest.h>

#include "zortfx.h"

namespace {

int InUse() {
    int n = 0;
    for (int i = 0; i < ZORTFX_LIGHT_REQUESTS; i++)
        n += ZoRtFxGetLightRequests()[i].inUse;
    return n;
}

TEST(RtFxLight, DefaultStepsRaiseANewRecordEachCall) {
    ZoVec at{1, 2, 3};
    ZoRtFxAddLight(&at, 0x40302010u, 2, 0, 0, 5.0f);
    at.x = 7; // the position is copied at each request
    ZoRtFxAddLight(&at, 0x40302010u, 2, 0, 0, 5.0f);
    const ZoRtFxLightReq *r = ZoRtFxGetLightRequests();
    EXPECT_EQ(InUse(), 2);
    EXPECT_EQ(r[0].position.x, 1.0f);
    EXPECT_EQ(r[1].position.x, 7.0f);
    EXPECT_EQ(r[1].level, ZORTFX_FULL_LEVEL);
    EXPECT_EQ(r[1].step, ZORTFX_FULL_LEVEL);
    EXPECT_EQ(r[1].value, 2u);
    EXPECT_EQ(r[1].scale, 1.0f);
    EXPECT_EQ(r[1].refreshed, 0); // full steps leave the mark as it was
    for (int i = 2; i < ZORTFX_LIGHT_REQUESTS + 4; i++)
        ZoRtFxAddLight(&at, 1, 0, 0, 0, 1.0f); // beyond 16: dropped
    EXPECT_EQ(InUse(), ZORTFX_LIGHT_REQUESTS);
}

TEST(RtFxLight, StepsRenewTheKeysRecordUpToFull) {
    const ZoVec at{0, 0, 0};
    ZoRtFxAddLight(&at, 1, 0, 0x3000, 0x100, 2.0f);
    ZoRtFxAddLight(&at, 2, 1, 0x3000, 0x100, 3.0f);
    const ZoRtFxLightReq &r = ZoRtFxGetLightRequests()[0];
    EXPECT_EQ(InUse(), 1);
    EXPECT_EQ(r.level, ZORTFX_FULL_LEVEL);
    EXPECT_EQ(r.step, 0x100);
    EXPECT_EQ(r.colour, 2u);
    EXPECT_EQ(r.radius, 3.0f);
    EXPECT_EQ(r.refreshed, 1);
}

TEST(RtFxLight, ATintMirrorsTheColourAboutGrey) {
    const ZoVec at{0, 0, 0};
    ZoRtFxSetTint(0x10101010u);
    ZoRtFxAddLight(&at, 0xff804020u, 0, 0, 0, 1.0f);
    EXPECT_EQ(ZoRtFxGetLightRequests()[0].colour, 0xff004060u);
}

TEST(RtFxStrips, FourSlotsAndTheRestIgnored) {
    ZoMtl *m = reinterpret_cast<ZoMtl *>(64);
    ZoRtFxSetStripTexture(3, m, 0, 0, 1, 1);
    ZoRtFxSetStripTexture(4, m, 0, 0, 1, 1);
    EXPECT_EQ(ZoRtFxGetStripTexture(3)->material, m);
    EXPECT_EQ(ZoRtFxGetStripTexture(3)->uB, 1.0f);
    EXPECT_EQ(ZoRtFxGetStripTexture(4), nullptr);
    EXPECT_EQ(ZoRtFxGetStripTexture(-1), nullptr);
}

} // namespace

namespace {

TEST(RtFxArcs, SixteenQueueAndEachTakesItsOwnSeed) {
    const ZoVec a{0, 0, 0}, b{1, 0, 0}, up{0, 1, 0};
    for (int i = 0; i < ZORTFX_ARCS + 2; i++)
        ZoRtFxArcAdd(0, &a, &b, &up, 0.5f, 1.0f, 0.003f, 0.2f, 0xffffffffu, i & 3);
    const ZoRtFxArcQueue *q = ZoRtFxGetArcs();
    EXPECT_EQ(q->count, ZORTFX_ARCS);
    EXPECT_EQ(q->arcs[5].group, 1);
    EXPECT_EQ(q->arcs[5].pieceLength, 1.0f);
    EXPECT_EQ(q->arcs[0].seed, uint32_t(uint16_t(12345 * 9421 + 1)));
    EXPECT_NE(q->arcs[0].seed, q->arcs[1].seed); // six further steps between them
}

} // namespace

namespace {

// Renewal at 0x3000: a positive step caps at full, a negative one reads the
// sum unsigned and caps as well.
TEST(RtFxLight, RenewalCapsTheLevelReadUnsigned) {
    for (const int16_t step : {int16_t(0x2000), int16_t(-0x4000)}) {
        ZoRtFxResetState();
        const ZoVec at{0, 0, 0};
        ZoRtFxAddLight(&at, 1, 0, 0x3000, 0x100, 1.0f);
        ZoRtFxAddLight(&at, 1, 0, step, 0x100, 1.0f);
        EXPECT_EQ(ZoRtFxGetLightRequests()[0].level, ZORTFX_FULL_LEVEL) << step;
        ZoRtFxEndLightFrame();
        ZoRtFxEndLightFrame();
        for (int i = 0; i < 0x40; i++)
            ZoRtFxAgeLightRequests();
    }
    EXPECT_EQ(InUse(), 0);
}

// Each byte on its own: one above 0x80 becomes 0, not a borrow from the next.
TEST(RtFxLight, ATintMirrorsEachByteOnItsOwn) {
    const ZoVec at{0, 0, 0};
    ZoRtFxSetTint(0x10101010u);
    ZoRtFxAddLight(&at, 0x40204080u, 0, 0, 0, 1.0f); // (128, 64, 32, 64)
    ZoRtFxAddLight(&at, 0x7f9000ffu, 0, 0, 0, 1.0f);
    EXPECT_EQ(ZoRtFxGetLightRequests()[0].colour, 0x40604000u); // (0, 64, 96, 64)
    EXPECT_EQ(ZoRtFxGetLightRequests()[1].colour, 0x7f008000u);
    ZoRtFxEndLightFrame(); // the tint goes back to neutral
    ZoRtFxAddLight(&at, 0x000000ffu, 0, 0, 0, 1.0f);
    EXPECT_EQ(ZoRtFxGetLightRequests()[0].colour, 0x000000ffu);
}

struct AgeCase {
    int16_t level, step;
    uint8_t refreshed;
    int16_t levelAfter;
    uint8_t inUseAfter;
};

TEST(RtFxLight, AgeingTakesTheStepAndEndsAtZeroOrAWrap) {
    const AgeCase cases[] = {
        {0x4000, 0x4000, 0, 0, 0},        // drawn once, then free
        {0x4000, 0x1000, 0, 0x3000, 1},   // fading
        {0x1000, 0x4000, 1, 0x1000, 1},   // refreshed: kept
        {0x7000, -0x2000, 0, -0x7000, 0}, // wraps past 0x8000: ends
        {0x0800, 0x1000, 0, -0x0800, 0},  // a step beyond what is left
    };
    for (const AgeCase &c : cases) {
        ZoRtFxResetState();
        static const ZoVec at{0, 0, 0};
        ZoRtFxAddLight(&at, 1, 0, 0x10, 0x10, 1.0f);
        auto &r = const_cast<ZoRtFxLightReq &>(ZoRtFxGetLightRequests()[0]);
        r.level = c.level;
        r.step = c.step;
        r.refreshed = c.refreshed;
        ZoRtFxAgeLightRequests();
        EXPECT_EQ(r.savedLevel, c.level);
        EXPECT_EQ(r.savedInUse, 1);
        EXPECT_EQ(r.level, c.levelAfter) << c.level << " " << c.step;
        EXPECT_EQ(r.inUse, c.inUseAfter) << c.level << " " << c.step;
        r.inUse = 0;
    }
}

// The frame end clears the marks before it ages, so every live request
// loses its step once a frame: a default request is gone after its frame.
TEST(RtFxLight, TheFrameEndClearsTheMarkAndAgesOnce) {
    const ZoVec a{0, 0, 0}, b{1, 0, 0};
    ZoRtFxAddLight(&a, 1, 0, 0, 0, 1.0f);
    ZoRtFxAddLight(&b, 1, 0, 0x4000, 0x2000, 1.0f);
    ZoRtFxEndLightFrame();
    const ZoRtFxLightReq *r = ZoRtFxGetLightRequests();
    EXPECT_EQ(r[0].inUse, 0);
    EXPECT_EQ(r[1].inUse, 1);
    EXPECT_EQ(r[1].refreshed, 0);
    EXPECT_EQ(r[1].level, 0x2000);
    ZoRtFxEndLightFrame();
    EXPECT_EQ(r[1].inUse, 0);
}

TEST(RtFxLightObjects, EightToBorrowAndTheFreeingEmptiesTheirSlots) {
    ZoRtFxResetState();
    ZoRtFxLightObj *objs[ZORTFX_LIGHT_OBJECTS];
    for (int i = 0; i < ZORTFX_LIGHT_OBJECTS; i++) {
        objs[i] = ZoRtFxLightObjAlloc();
        ASSERT_EQ(objs[i], ZoRtFxLightObjGet(i));
        EXPECT_EQ(objs[i]->index, i);
    }
    EXPECT_EQ(ZoRtFxLightObjAlloc(), nullptr);
    objs[2]->colour = {1, 0.5f, 0};
    objs[2]->matrix = ZoMtxIdentityConst;
    ZoRtFxSetObjectLight(objs[2]);
    const ZoRtFxCacheSlot *cache = ZoRtFxGetObjectLightCache();
    EXPECT_EQ(cache[0].owner, objs[2]);
    EXPECT_EQ(cache[0].direction.z, -1.0f);
    EXPECT_EQ(cache[0].colour.y, 0.5f);
    ZoRtFxLightObjFree(objs[2]);
    EXPECT_EQ(cache[0].owner, nullptr);
    EXPECT_EQ(cache[0].colour.x, 0.0f);
    EXPECT_EQ(ZoRtFxLightObjAlloc(), objs[2]);
}

// Three slots, least recently used out: a fourth object takes slot 0, and
// an object already in the cache keeps its slot.
TEST(RtFxLightObjects, TheCacheReusesTheOldestSlot) {
    ZoRtFxResetState();
    ZoRtFxLightObj *o[4];
    for (auto &p : o) {
        p = ZoRtFxLightObjAlloc();
        p->matrix = ZoMtxIdentityConst;
        ZoRtFxSetObjectLight(p);
    }
    const ZoRtFxCacheSlot *cache = ZoRtFxGetObjectLightCache();
    EXPECT_EQ(cache[0].owner, o[3]);
    EXPECT_EQ(cache[1].owner, o[1]);
    EXPECT_EQ(cache[2].owner, o[2]);
    ZoRtFxSetObjectLight(o[2]);
    EXPECT_EQ(cache[2].owner, o[2]);
    EXPECT_EQ(cache[2].stamp, 5);
    EXPECT_EQ(cache[1].owner, o[1]);
}

TEST(RtFxFog, TheSetterWritesEveryFogValue) {
    ZoRtFxSetFog(10.0f, 80.0f, 0x80402010u, 64, 0x20112233u);
    const ZoRtFxFogValues *f = ZoRtFxGetFog();
    EXPECT_EQ(f->fogStart, 10.0f);
    EXPECT_EQ(f->fogEnd, 80.0f);
    EXPECT_EQ(f->fogColour, 0x80402010u);
    EXPECT_EQ(f->blur, 64u << 24);
    EXPECT_EQ(f->haze, 0x20112233u);
    EXPECT_EQ(f->fogMode, 0);
    ZoRtFxResetFog();
    EXPECT_EQ(f->fogEnd, 0.0f);
    EXPECT_EQ(f->fogColour, 0u);
    EXPECT_EQ(f->blur, 0u);
}

} // namespace
