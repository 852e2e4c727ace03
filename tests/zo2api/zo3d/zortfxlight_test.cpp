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
    ZoRtFxSetStripMaterial(3, m, 0, 0, 1, 1);
    ZoRtFxSetStripMaterial(4, m, 0, 0, 1, 1);
    EXPECT_EQ(ZoRtFxGetStripMaterial(3)->material, m);
    EXPECT_EQ(ZoRtFxGetStripMaterial(3)->u1, 1.0f);
    EXPECT_EQ(ZoRtFxGetStripMaterial(4), nullptr);
    EXPECT_EQ(ZoRtFxGetStripMaterial(-1), nullptr);
}

} // namespace
