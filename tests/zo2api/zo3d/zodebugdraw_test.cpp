#include "zodebugdraw.h"

#include <gtest/gtest.h>

#include "line_fixture.h"
#include "ps2dma.h"
#include "zocamera.h"
#include "zomath.h"
#include "zorndr2d.h"
#include "zoviewport.h"

namespace {

const uint32_t *P(uint32_t a) {
    return reinterpret_cast<const uint32_t *>(static_cast<uintptr_t>(a));
}

// Line packets in the 2D stream: REGLIST GIF tags whose first register is PRIM.
int Lines() {
    int n = 0;
    for (const uint32_t *t = ZoRndr2DStream->head; t;) {
        const uint32_t id = t[0] >> 28 & 7;
        if (id == ZODMA_CNT) {
            if (t[2] == 0x10000000 && (t[3] & 0xFFFF) == 4 && (t[5] >> 26 & 3) == 1)
                n++;
            t += 4 * ((t[0] & 0xFFFF) + 1);
        } else if (id == ZODMA_CALL) {
            t += 4;
        } else if (id == ZODMA_NEXT && t[1]) {
            t = P(t[1]);
        } else {
            break;
        }
    }
    return n;
}

using DebugDraw = zotest::LineScene;

TEST_F(DebugDraw, ShapesDrawTheirLineCounts) {
    const ZoVec p{0, 0, 5};
    ZoDebugDrawBox(&p, &p, nullptr, 0xFFFFFFFF);
    EXPECT_EQ(Lines(), 12);
    const ZoVec at{0, 0, 8};
    ZoDebugDrawSphereAt(&at, nullptr, nullptr, 0xFF00FF00, 8, nullptr);
    EXPECT_EQ(Lines(), 12 + 7 * 8); // 4 meridians and 3 rings
    ZoDebugDrawSphereAt(&at, nullptr, nullptr, 0xFF00FF00, 1, nullptr);
    EXPECT_EQ(Lines(), 12 + 7 * 8);
    ZoDebugDrawEllipsoid(&at, 0xFF0000FF, 1.0f, 1.0f);
    EXPECT_EQ(ZoRndrDebugLineCount(), 512);
}

TEST(Sway, NoAmplitudeNoSwayAndUpIsNoTurn) {
    ZoTrigInit();
    float a = 1, b = 1;
    ZoSwayAmounts(&a, &b, 0, 1234);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    const uint32_t saved = ZoRndrSwayClock;
    ZoRndrSwayClock = 0;
    float c, d, e, f;
    ZoSwayAmounts(&c, &d, 65535, 777);
    ZoSwayAmounts(&e, &f, 65535, 777); // the phase comes from the rate alone
    EXPECT_EQ(c, e);
    EXPECT_EQ(d, f);
    VuMtx m, s;
    ZoMtxIdentity(&m);
    ZoSwayMatrix(&s, &m, 65535, 777);
    EXPECT_FLOAT_EQ(s.m[1][0], c);
    EXPECT_FLOAT_EQ(s.m[1][2], d);
    EXPECT_EQ(s.m[0][0], 1.0f);
    ZoRndrSwayClock = saved;
    float out[3] = {9, 9, 9};
    const ZoVec up{0, 1, 0};
    ZoDirToAnglesXZ(&up, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 9.0f);
    EXPECT_EQ(out[2], 0.0f);
}

} // namespace
