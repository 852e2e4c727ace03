// The renderer's joint shadows and underwater view: the shadow set-up over
// the stencil splines, the records and their strengths, the class passes,
// and when the underwater view draws what.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "zo2api/zo3d/ps2/zorndr_local.h"
#include "zo2api/zo3d/zortblur_local.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zocamera.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortfx.h"
#include "ps2txtr.h"
#include "ps2video.h"

namespace {

class RndrEffects : public zotest::FrameSystem {
  protected:
    RndrEffects() : FrameSystem(512, 224, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxTargetsInit();
        ZoRtFxResetState();
    }
    void TearDown() override {
        zorndr::rndr.shadow.stencilCount = 0;
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    // A stencil spline: the light at (x, 3, z), its axis point beside it and
    // an opening in front of the camera.
    void Stencil(float x, float z) {
        points_ = {x, 3, z, x + 1, 3, z, -1, 1, 5, 1, 1, 5, 1, -1, 5, -1, -1, 5};
        spline_ = {6, 12, "stencil", points_.data()};
        zorndr::rndr.shadow.stencils[0] = &spline_;
        zorndr::rndr.shadow.stencilCount = 1;
    }
    void Records(int n, uint32_t colour) {
        const float dir[3] = {0, -0.75f, -0.75f};
        ZoRndrSetShadowParams(dir, colour, 4.0f, 6.0f);
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1};
        for (int i = 0; i < n; i++)
            ZoRndrShadowRecordAdd(m, nullptr, 0, nullptr, 0, nullptr, 0);
    }
    std::vector<float> points_;
    ZoGScnSpline spline_{};
    const ZoVec view_{0, 0, 0};
};

int Count() {
    int n = 0;
    ZoRndrShadowTable(&n);
    return n;
}

TEST_F(RndrEffects, AStencilFartherThanTwentyUnitsDropsTheShadows) {
    Records(3, 0x10808080u);
    Stencil(20.5f, 0);
    ZoRndrShadowSetup(0, &view_);
    EXPECT_EQ(Count(), 0);
    Records(3, 0x10808080u);
    Stencil(19.5f, 0);
    ZoRndrShadowSetup(0, &view_);
    EXPECT_EQ(Count(), 3);
    // The next records carry the light's direction, level at -0.2 and 2 long across.
    int n = 0;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1};
    ZoRndrShadowRecordAdd(m, nullptr, 0, nullptr, 0, nullptr, 0);
    const ZoRndrShadowRecord &r = ZoRndrShadowTable(&n)[n - 1];
    EXPECT_FLOAT_EQ(r.direction[1], -0.2f);
    EXPECT_NEAR(std::hypot(r.direction[0], r.direction[2]), 2.0f, 1e-5f);
    EXPECT_LT(ZoRndrShadowBox()[0], ZoRndrShadowBox()[2]);
}

TEST_F(RndrEffects, AFlatDirectionIsRaisedToFortyFiveDegrees) {
    alignas(16) uint32_t packet[4 * ZORNDR_SHADOW_PROJECTION_QW];
    float flat[3] = {2, -0.2f, 0}, steep[3] = {0, -2, 1};
    ZoRndrShadowProjection(flat, packet);
    EXPECT_NEAR(-flat[1], flat[0], 1e-4f); // as far down as across
    EXPECT_NEAR(std::hypot(flat[0], flat[1]), std::hypot(2.0f, 0.2f), 1e-4f);
    ZoRndrShadowProjection(steep, packet);
    EXPECT_NEAR(steep[1], -2.0f, 1e-4f);
}

TEST_F(RndrEffects, TheRecordsTheirStrengthsAndTheClassPasses) {
    Records(ZORNDR_SHADOW_MAX + 1, 0x10808080u); // stored as 0x20404040: strength 0x20
    EXPECT_EQ(Count(), ZORNDR_SHADOW_MAX);
    zorndr::rndr.hgobj.shadowCount = 3; // the pass reserves packet memory for every object
    ZoRndrShadowPass(0, -1, 224);
    EXPECT_EQ(ZoRndrShadowClassesDrawn(), 1);
    EXPECT_EQ(Count(), 0);
    Records(2, 0xC0808080u); // the class bit: light patches, the second pass
    ZoRndrShadowPass(0, -1, 224);
    EXPECT_EQ(ZoRndrShadowClassesDrawn(), 2);
    struct Case {
        float distance;
        int strength;
    } cases[] = {{3.0f, 100}, {4.0f, 100}, {5.0f, 50}, {6.0f, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoRndrShadowStrength(100, c.distance, 4.0f, 6.0f), c.strength) << c.distance;
}

// The VIF codes of what the shape calls wrote into the main stream.
std::vector<uint32_t> Codes(const uint32_t *from, const uint32_t *to, uint32_t cmd) {
    std::vector<uint32_t> out;
    for (const uint32_t *w = from; w < to; w++)
        if ((*w >> 24 & 0x7F) == cmd)
            out.push_back(*w);
    return out;
}

TEST_F(RndrEffects, ShapePacketsSkipMarkedShapesAndBatchMeshesByFifteen) {
    ZoRndrStream *s = ZoRndrMainStream;
    ZoRndrCurrentStream = s;
    ZoPacketChainLink(s);
    const ZoRndrShadowRecord r{};
    const float d[3] = {0, -16, 0};
    ZoRndrShadowShape shapes[3] = {};
    shapes[1].flags1 = 2; // skipped
    const uint32_t *start = s->tail;
    ZoRndrShadowFixedShapes(&r, shapes, 3, d, 5.0f, -1.0f);
    const uint32_t *fixedEnd = s->tail;
    ZoRndrShadowTriangle tris[16] = {};
    ZoRndrShadowMeshes(&r, tris, 16, d, 5.0f, -1.0f);
    const uint32_t *end = s->tail;
    ZoRndrStreamClose(s);
    EXPECT_EQ(Codes(start, fixedEnd, ZOVIF_MSCAL), (std::vector<uint32_t>(2, ZoVifMscal(0x300))));
    EXPECT_EQ(Codes(fixedEnd, end, ZOVIF_MSCAL), (std::vector<uint32_t>(2, ZoVifMscal(0x304))));
    // Each batch closes with its count in the quadword at 0xA5: 15, then 1.
    std::vector<uint32_t> counts;
    for (const uint32_t *w = fixedEnd; w < end; w++)
        if (*w == ZoVifUnpack(ZOVIF_V4_32, 1, 0xA5, ZOVIF_UNPACK_REL))
            counts.push_back(w[1]);
    EXPECT_EQ(counts, (std::vector<uint32_t>{15, 1}));
}

TEST_F(RndrEffects, TheUnderwaterViewDrawsOnlyWithAWaterLine) {
    ZoRndrUnderwaterPass(0);
    EXPECT_EQ(ZoRndrUnderwaterScenes(), 0); // no water level: no scene at all
    struct Case {
        float level;
        int scenes, mask;
    } cases[] = {
        {100.0f, 2, 0}, // the line above the picture: the whole screen wobbles
        {0.0f, 3, 1},   // both points on the horizon: no soft band
        {-5.0f, 0, 0},  // well above the water: the line is below the picture
    };
    for (const Case &c : cases) {
        ZoRndrSetWaterLevel(c.level, 0x80C08040u);
        ZoRndrUnderwaterPass(0);
        EXPECT_EQ(ZoRndrUnderwaterScenes(), c.scenes) << c.level;
        EXPECT_EQ(ZoRndrUnderwaterMask(), c.mask) << c.level;
    }
    // Paused, the level of the last running frame holds.
    ZoRndrSetWaterLevel(100.0f, 0);
    ZoRndrUnderwaterPass(1);
    EXPECT_EQ(ZoRndrUnderwaterScenes(), 0);
    ZoRndrSetWaterLevel(-10000.0f, 0);
}

} // namespace

namespace {
class UnderwaterPicture : public zotest::FrameSystem {
  protected:
    UnderwaterPicture() : FrameSystem(512, 224, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxTargetsInit();
        ZoRtFxResetState();
        ZoVideoGetDrawFrameReg(&draw_);
    }
    void TearDown() override {
        ZoRndrSetWaterLevel(-10000.0f, 0);
        ZoRndrUnderwaterPass(0);
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    uint64_t draw_ = 0;
    const ZoVec view_{0, 0, 0};
};

// One grey: the copy's filtered edges would make the picture hang on the
// last bit of the texture coordinates, which builds may round apart.
void GreyScreen() {
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x00404040, 0.5f);
    ZoRndrEndScene();
}

TEST_F(UnderwaterPicture, BelowTheLineTheCopyIsTinted) {
    GreyScreen();
    ZoRndrSetWaterLevel(0.0001f, 0x80C08040u); // just above the camera: the line at the middle
    ZoRndrUnderwaterPass(0);
    EXPECT_EQ(ZoRndrUnderwaterMask(), 2);
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw_);
    EXPECT_EQ(px[20 * 512 + 40], 0x404040u);  // above the line: as drawn
    EXPECT_EQ(px[200 * 512 + 40], 0x604020u); // below: red halved, blue up by half
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("underwater.bmp", std::string(bmp.begin(), bmp.end()));
}

// The fixture builds no start-up tables: no wobble row exists, so the copy
// is not bent by whatever lies before the table.
TEST_F(UnderwaterPicture, WithoutTheWobbleTableTheLineIsStraight) {
    ASSERT_EQ(ZoRndrWobbleRows(), 0);
    GreyScreen();
    ZoRndrSetWaterLevel(0.0001f, 0x80C08040u);
    ZoRndrUnderwaterPass(0);
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw_);
    auto lineAt = [&px](int x) {
        int y = 0;
        while (y < 224 && px[size_t(y) * 512 + size_t(x)] == 0x404040u)
            y++;
        return y;
    };
    const int line = lineAt(0);
    EXPECT_GT(line, 100);
    EXPECT_LT(line, 124);
    for (int x = 1; x < 512; x++)
        ASSERT_EQ(lineAt(x), line) << x;
}

// A joint 1.5 units before a wall five ahead, its light from behind and
// above: the wall darkens where it cuts the volumes of a rounded shape, a
// square one and a sphere.
TEST_F(UnderwaterPicture, JointShadowsFallOnTheWallBehind) {
    ZoRndrBeginSceneTarget(-1);
    const float D = ZoRtFxDepthOf(5.0f);
    ZoRndrClear(0x1B00, 0x80A0A0A0,
                1.0f - D / float(ZoVideo.maxDepth)); // alpha bit 7: shadows fall here
    ZoRndrEndScene();
    const float light[3] = {0.0f, -0.5f, 0.5f};
    ZoRndrSetShadowParams(light, 0x3F808080u, 4.0f, 6.0f);
    ZoRndrShadowShape shapes[2] = {};
    shapes[0].radius = 0.25f; // rounded, 1.5 by 0.5 across
    shapes[0].axisA[0] = 0.5f;
    shapes[0].axisB[2] = 0.25f;
    shapes[1].flags0 = 1; // square, beside it
    shapes[1].centre[0] = -1.2f;
    shapes[1].axisA[0] = 0.2f;
    shapes[1].axisB[2] = 0.2f;
    ZoRndrShadowShape sphere{};
    sphere.radius = 0.3f;
    sphere.centre[0] = 1.2f;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 3.5f, 1};
    ZoRndrShadowRecordAdd(m, &sphere, 1, shapes, 2, nullptr, 0);
    ZoRndrShadowSetup(0, &view_);
    ZoRtFxLayoutPass(224); // as the frame's effects run it, placing the work areas
    ZoRndrShadowPass(0, -1, 224);
    EXPECT_EQ(ZoRndrShadowObjectsDrawn(), 1);
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw_);
    EXPECT_EQ(px[10 * 512 + 256], 0xA0A0A0u); // above the volumes: no shadow
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 224, px.data());
    EXPECT_GOLDEN("joint_shadows.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace

namespace {

// A frame with joint shadows against the same frame without them: the shape
// programs draw only into the shadow buffer, so the pictures may differ only
// where a volume lies on the screen, and only darker there; a scene drawn
// after the pass and the next frame are the same either way, and so are the
// shadows whichever half of VU1's double buffer the shape programs start on.
// Every frame is drawn for a field the test sets: the field the frame end's
// swap reports follows the display's timing, and the odd field's half-line
// draw offset moves the whole scene.
class ShadowFrame : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 512, kH = 224;
    ShadowFrame() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        RenewTable(160);
        ZoRtFxInit();
        ZoRtBlurInit();
        ZoRtFxTargetsInit();
        ZoRtFxResetState();
        quadMtl_ = ZoMtlCreate(1);
        quadMtl_->texture = 0;
        quadMtl_->attr = ZoMtlSet(quadMtl_->attr, ZOMTL_A_LIGHTING, 2);
        ZoMtlUpdate(quadMtl_);
        sphere_.radius = 0.3f;     // projected, on the joint
        shapes_[0].radius = 0.25f; // rounded, 1.5 by 0.5 across
        shapes_[0].axisA[0] = 0.5f;
        shapes_[0].axisB[2] = 0.25f;
        shapes_[1].flags0 = 1; // square, beside it
        shapes_[1].centre[0] = -1.2f;
        shapes_[1].axisA[0] = 0.2f;
        shapes_[1].axisB[2] = 0.2f;
        for (int i = 0; i < 17; i++) { // thin triangles right of the joint: two mesh batches
            const float x = 1.0f + 0.05f * float(i);
            const float c[3][4] = {{x, 0, -0.2f, 1}, {x + 0.03f, 0, -0.2f, 1}, {x, 0, 0.2f, 1}};
            std::memcpy(tris_[i].corner, c, sizeof c);
        }
    }
    void TearDown() override {
        ZoVideo.halfOffsetField = field_;
        ZoRtBlurModuleReset();
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    // The half of the double buffer VIF1 unpacks the next program's data to.
    static uint32_t Tops() { return hw::Current()->vif1.IoRead32(hw::kVif1RegBase + hw::kVifTops); }
    // The record's matrix: a joint 1.5 units before a wall five ahead.
    static constexpr float kJoint[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 3.5f, 1};
    std::vector<uint32_t> Frame(bool casters, int field) {
        ZoVideo.halfOffsetField = field;
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        const float D = ZoRtFxDepthOf(5.0f);
        ZoRndrClear(0x1B00, 0x80A0A0A0, 1.0f - D / float(ZoVideo.maxDepth));
        ZoRndrEndScene();
        const float light[3] = {0.0f, -0.5f, 0.5f};
        ZoRndrSetShadowParams(light, 0x3F808080u, 4.0f, 6.0f);
        if (casters)
            ZoRndrShadowRecordAdd(kJoint, &sphere_, 1, shapes_, 2, pair_, 1);
        ZoRndrShadowSetup(0, &view_);
        ZoRtFxLayoutPass(kH);
        ZoRndrShadowPass(0, -1, kH);
        // Drawn through the batch programs after the shape programs ran.
        ZoRndrBeginSceneTarget(-1);
        const ZoPrimVtx quad[4] = {
            {-3, -1, 4, 1, 0, 0, 0x80208020, 0, 1},
            {-3, 1, 4, 1, 0, 0, 0x80208020, 0, 0},
            {-1.8f, -1, 4, 1, 0, 0, 0x80208020, 1, 1},
            {-1.8f, 1, 4, 1, 0, 0, 0x80208020, 1, 0},
        };
        ZoRndrTriStrip3D(quad, 4, nullptr, quadMtl_);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        return FinishedPicture(draw);
    }
    struct Box {
        int x0, y0, x1, y1;
        bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    };
    // Where on the screen a volume can lie: the joint-space box lo-hi around
    // the shape and the same box swept along the raised, scaled direction.
    static Box VolumeBox(const float lo[3], const float hi[3]) {
        float d[3] = {0.0f, -0.5f, 0.5f};
        alignas(16) uint32_t packet[4 * ZORNDR_SHADOW_PROJECTION_QW];
        ZoRndrShadowProjection(d, packet);
        const VuMtx *ws = ZoCameraGetWorldScreenMtx();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int corner = 0; corner < 16; corner++) {
            float p[3];
            for (int c = 0; c < 3; c++)
                p[c] = ((corner >> c) & 1 ? hi[c] : lo[c]) + kJoint[12 + c] +
                       (corner >= 8 ? 4.0f * d[c] : 0.0f);
            float s[4];
            for (int c = 0; c < 4; c++)
                s[c] = p[0] * ws->m[0][c] + p[1] * ws->m[1][c] + p[2] * ws->m[2][c] + ws->m[3][c];
            const float x = s[0] / s[3] / 16.0f - float(2048 - kW / 2);
            const float y = s[1] / s[3] / 16.0f - float(2048 - kH / 2);
            x0 = std::fmin(x0, x), x1 = std::fmax(x1, x), y0 = std::fmin(y0, y),
            y1 = std::fmax(y1, y);
        }
        // A pixel of slack for the buffer's half resolution and its filtering.
        return {int(std::floor(x0)) - 2, int(std::floor(y0)) - 2, int(std::ceil(x1)) + 2,
                int(std::ceil(y1)) + 2};
    }
    ZoMtl *quadMtl_ = nullptr;
    ZoRndrShadowShape sphere_{}, shapes_[2] = {};
    ZoRndrShadowTriangle tris_[17] = {};
    uint32_t triCount_ = 17;
    void *pair_[2] = {tris_, &triCount_};
    const ZoVec view_{0, 0, 0};
    const int field_ = ZoVideo.halfOffsetField;
};

TEST_F(ShadowFrame, ShadowsDarkenOnlyWhereTheirVolumesLie) {
    const float sLo[3] = {-0.3f, -0.3f, -0.3f}, sHi[3] = {0.3f, 0.3f, 0.3f};
    const float rLo[3] = {-0.75f, 0, -0.5f}, rHi[3] = {0.75f, 0, 0.5f};
    const float qLo[3] = {-1.4f, 0, -0.2f}, qHi[3] = {-1.0f, 0, 0.2f};
    const float mLo[3] = {1.0f, 0, -0.2f}, mHi[3] = {1.85f, 0, 0.2f};
    const Box boxes[4] = {VolumeBox(sLo, sHi), VolumeBox(rLo, rHi), VolumeBox(qLo, qHi),
                          VolumeBox(mLo, mHi)};
    for (int field = 0; field < 2; field++) {
        SCOPED_TRACE(field ? "odd field" : "even field");
        const std::vector<uint32_t> plain = Frame(false, field);
        std::vector<uint32_t> shadowed[2];
        uint32_t tops[2] = {};
        for (int k = 0; k < 2; k++) {
            // A frame without casters runs an odd number of programs: one
            // moves the shape programs onto the other half.
            for (int tries = 0; k == 1 && tries < 2 && Tops() == tops[0]; tries++)
                ASSERT_EQ(Frame(false, field), plain);
            tops[k] = Tops();
            shadowed[k] = Frame(true, field);
            const std::vector<uint32_t> after = Frame(false, field);
            for (size_t i = 0; i < after.size(); i++) // nothing carried into the next frame
                ASSERT_EQ(after[i], plain[i]) << i % kW << "," << i / kW;
        }
        ASSERT_NE(tops[0], tops[1]) << "the shape programs ran on one half only";
        for (size_t i = 0; i < plain.size(); i++)
            ASSERT_EQ(shadowed[1][i], shadowed[0][i])
                << "the halves draw other shadows at " << i % kW << "," << i / kW;
        int darkened[4] = {};
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const size_t i = size_t(y) * kW + size_t(x);
                if (shadowed[0][i] == plain[i])
                    continue;
                bool inside = false;
                for (int b = 0; b < 4; b++)
                    if (boxes[b].Holds(x, y)) {
                        inside = true;
                        darkened[b]++;
                    }
                ASSERT_TRUE(inside) << "changed outside the volumes at " << x << "," << y;
                for (int c = 0; c < 3; c++)
                    ASSERT_LE(shadowed[0][i] >> (8 * c) & 0xFF, plain[i] >> (8 * c) & 0xFF)
                        << "brighter at " << x << "," << y;
            }
        for (int b = 0; b < 4; b++)
            EXPECT_GT(darkened[b], 0) << "no shadow from shape " << b;
    }
}

} // namespace
