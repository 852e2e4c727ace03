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
