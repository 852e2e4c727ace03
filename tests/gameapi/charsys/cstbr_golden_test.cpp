// Impostors through the model graphics synthesiser: a slot's picture drawn
// in the world as a camera-facing quad, the impostor stream's calls, and the
// copy of a picture from one slot to another on the render target.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "gameapi/charsys/cstbr_local.h"
#include "golden.h"
#include "placement.h"
#include "platform/display/display.h"
#include "ps2packet.h"
#include "ps2txtr.h"
#include "zocamera.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

class Impostors : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 128, kH = 96;
    Impostors() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        fwtest::ResetFramework();
        // The slots' packets are read by DMA: the window lies in console memory.
        window_ = static_cast<uint8_t *>(ZO_MALLOC(kWindow));
        std::memset(window_, 0, kWindow);
        cursor_ = zotest::Addr(window_);
    }
    void TearDown() override {
        if (ZoRndrInScene())
            ZoRndrEndScene();
        tbrShutdown();
        ZO_FREE(window_);
        FrameSystem::TearDown();
    }
    const ZoTexGs &TargetGs() {
        ZoTexGs *gs = nullptr;
        EXPECT_EQ(ZoTexGetRecords(Tbr.target, nullptr, &gs), 1);
        return *gs;
    }
    hw::GsMemory &Memory() { return hw::Current()->gs.memory(); }
    // The render target's place: the block reserved for it at start-up.
    uint32_t Base() {
        const ZoTexGs &gs = TargetGs();
        return gs.fixedAddr ? gs.fixedAddr : gs.tbp[0];
    }
    // A slot painted in four quadrants (top-left, top-right, bottom-left,
    // bottom-right) inside a transparent black border of 4 pixels.
    void Paint(const TbrSlot &slot, const uint32_t (&quads)[4]) {
        const ZoTexGs &gs = TargetGs();
        for (int y = 0; y < slot.h; y++)
            for (int x = 0; x < slot.w; x++) {
                const bool border = x < 4 || y < 4 || x >= slot.w - 4 || y >= slot.h - 4;
                const uint32_t v = border ? 0 : quads[(y >= slot.h / 2) * 2 + (x >= slot.w / 2)];
                Memory().WritePixel(gs.psm, Base(), gs.tbw[0], uint32_t(slot.x + x),
                                    uint32_t(slot.y + y), v);
            }
    }
    uint32_t Texel(int x, int y) {
        const ZoTexGs &gs = TargetGs();
        return Memory().ReadPixel(gs.psm, Base(), gs.tbw[0], uint32_t(x), uint32_t(y));
    }
    // A record of size 1 at depth z ahead of the camera: an impostor with an object.
    void Place(CharTbrRecord *r, float z) {
        *r = CharTbrRecord{};
        r->tbrScale = {1, 1, 1};
        r->boundsMin = {-0.5f, -0.5f, -0.5f};
        r->boundsMax = {0.5f, 0.5f, 0.5f};
        const VuMtx at = zotest::At(0, 0, z);
        EXPECT_EQ(tbrUpdateObject(&at, r), 2);
    }
    TbrObject &Object(const CharTbrRecord &r) { return Tbr.objects[r.tbr - 1]; }
    // The camera-aligned matrix the slot render leaves in the object.
    void FaceCamera(TbrObject &o) {
        o.matrix = camera_->mtx;
        ZoMtxScaleRotScalar(&o.matrix, 8.0f * 0.057f);
    }
    void BeginFrame(int target) {
        ZoVideoGetDrawFrameReg(&draw_);
        ZoRndrBeginSceneTarget(target);
        if (target < 0)
            ZoRndrClear(0xB00, 0x80201008, 1.0f);
    }
    std::vector<uint32_t> EndFrame() {
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        return FinishedPicture(draw_);
    }
    static constexpr int kWindow = 64 * 1024;
    uint8_t *window_ = nullptr;
    uint32_t cursor_ = 0;
    uint64_t draw_ = 0;
};

constexpr uint32_t kQuads[4] = {0x800000FFu, 0x8000FF00u, 0x80FF0000u, 0x80FFFFFFu};

float FloatAt(const uint32_t *w) {
    float f;
    std::memcpy(&f, w, 4);
    return f;
}

TEST_F(Impostors, AnImpostorIsDrawnInTheWorldFromItsSlot) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 4, 0);
    CharTbrRecord r;
    Place(&r, 20.0f);
    TbrObject &o = Object(r);
    ASSERT_EQ(o.slot, &Tbr.bands[0].slots[0]);
    Paint(*o.slot, kQuads);
    FaceCamera(o);
    r.centre = {0.0f, 0.0f, 1.0f};
    const ZoVec offset = {0.25f, 0.0f, 2.0f};
    BeginFrame(-1);
    tbrBeginImpostors();
    EXPECT_EQ(tbrDrawImpostor(&r, &offset), 1);
    tbrEndImpostors();
    const std::vector<uint32_t> px = EndFrame();
    // The quad stands at centre plus offset.
    EXPECT_FLOAT_EQ(o.matrix.m[3][0], 0.25f);
    EXPECT_FLOAT_EQ(o.matrix.m[3][2], 3.0f);
    // Every quadrant's colour shows; the slot's transparent border does not.
    // The slot's top-left quadrant is the quad's top-left on screen.
    int red = 0, white = 0, black = 0;
    long redX = 0, redY = 0, whiteX = 0, whiteY = 0;
    for (size_t i = 0; i < px.size(); i++) {
        const long x = long(i) % kW, y = long(i) / kW;
        black += px[i] == 0;
        if (px[i] == 0x0000FF)
            red++, redX += x, redY += y;
        if (px[i] == 0xFFFFFF)
            white++, whiteX += x, whiteY += y;
    }
    ASSERT_GT(red, 0);
    ASSERT_GT(white, 0);
    EXPECT_EQ(black, 0);
    EXPECT_LT(redX / red, whiteX / white);
    EXPECT_LT(redY / red, whiteY / white);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("impostor_world.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(Impostors, TheSlotPacketHoldsItsCornersAndTheSlotsTexels) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 4, CSTBR_BAND, 8, 0);
    const TbrSlot &s = Tbr.bands[1].slots[1]; // x 32, y 64, 32 square
    EXPECT_EQ(s.packet[0] & 0xFFFF, 14u);
    EXPECT_EQ(s.packet[0] >> ZODMA_ID_SHIFT & 7, uint32_t(ZODMA_RET));
    ASSERT_EQ(s.cornerData, s.packet + 17);
    // Texture coordinates x 4096: top-left, top-right, bottom-left, bottom-right.
    const int uv[4][2] = {{512, 512}, {1024, 512}, {512, 768}, {1024, 768}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(int32_t(s.cornerData[8 * i + 4]), uv[i][0]) << i;
        EXPECT_EQ(int32_t(s.cornerData[8 * i + 5]), uv[i][1]) << i;
        EXPECT_EQ(s.cornerData[8 * i + 3] & 0xFF, i < 2 ? 1u : 0u)
            << i; // no kick for the first two
    }
    EXPECT_EQ(s.packet[56], ZoVifMscal(0x300));
    // An upright object of quad scales 2 and 0.5, then the same object flat.
    TbrObject o{};
    o.slot = &Tbr.bands[1].slots[1];
    o.scaleX = 2.0f;
    o.scaleY = 0.5f;
    tbrSetQuad(&o);
    const float upright[4][2] = {{-0.5f, 4}, {0.5f, 4}, {-0.5f, -4}, {0.5f, -4}};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(FloatAt(s.cornerData + 8 * i), upright[i][0]) << i;
        EXPECT_FLOAT_EQ(FloatAt(s.cornerData + 8 * i + 1), upright[i][1]) << i;
    }
    o.flat = 1;
    tbrSetQuad(&o);
    const float flat[4][2] = {{-1, -2}, {-1, 2}, {1, -2}, {1, 2}};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(FloatAt(s.cornerData + 8 * i), flat[i][0]) << i;
        EXPECT_FLOAT_EQ(FloatAt(s.cornerData + 8 * i + 1), flat[i][1]) << i;
    }
}

TEST_F(Impostors, DrawingNeedsAnOpenStreamASlotAndTheView) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 4, CSTBR_BAND, 8, 0);
    CharTbrRecord r;
    Place(&r, 20.0f);
    // Outside a scene there is no stream to open.
    tbrBeginImpostors();
    EXPECT_EQ(tbrDrawImpostor(&r, nullptr), 0);
    BeginFrame(-1);
    EXPECT_EQ(tbrDrawImpostor(&r, nullptr), 0); // not begun
    tbrBeginImpostors();
    {
        zotest::ConsoleCapture console;
        EXPECT_EQ(tbrDrawImpostor(&r, nullptr), 0); // no slot before the ranking
        EXPECT_NE(console.text().find("no dma - aaaargh"), std::string::npos);
    }
    ManageSlots();
    ASSERT_NE(Object(r).slot, nullptr);
    FaceCamera(Object(r));
    const int objects[] = {0, -1, Tbr.objectCount + 1};
    CharTbrRecord bad = r;
    for (int index : objects) {
        bad.tbr = index;
        EXPECT_EQ(tbrDrawImpostor(&bad, nullptr), 0) << index;
    }
    r.tbrVisible = 0;
    EXPECT_EQ(tbrDrawImpostor(&r, nullptr), 0);
    r.tbrVisible = 1;
    EXPECT_EQ(tbrDrawImpostor(&r, nullptr), 1);
    tbrEndImpostors();
    EXPECT_EQ(tbrDrawImpostor(&r, nullptr), 0); // ended
    EndFrame();
}

TEST_F(Impostors, AMigrationCopiesThePictureToTheNewSlot) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 4, CSTBR_BAND, 8, 0);
    TbrSlot &from = Tbr.bands[0].slots[1], &to = Tbr.bands[1].slots[2];
    Paint(from, kQuads);
    const uint32_t beside = 0x80123456u;
    const ZoTexGs &gs = TargetGs();
    for (int y = 0; y < to.h; y++) // the neighbouring slot keeps its picture
        Memory().WritePixel(gs.psm, Base(), gs.tbw[0], uint32_t(to.x + to.w), uint32_t(to.y + y),
                            beside);
    CharTbrRecord r;
    Place(&r, 20.0f);
    TbrObject &o = Object(r);
    tbrMigrate(&o, &from, nullptr);
    BeginFrame(Tbr.target);
    tbrMigrate(&o, &to, &from);
    EXPECT_EQ(r.tbrFlags & TBR_FRESH, 0);
    EndFrame();
    EXPECT_EQ(o.slot, &to);
    EXPECT_EQ(from.owner, nullptr);
    // Half size: each quadrant's middle, alpha and all, and the border's
    // transparent black.
    const int q = to.w / 4;
    EXPECT_EQ(Texel(to.x + q, to.y + q), kQuads[0]);
    EXPECT_EQ(Texel(to.x + 3 * q, to.y + q), kQuads[1]);
    EXPECT_EQ(Texel(to.x + q, to.y + 3 * q), kQuads[2]);
    EXPECT_EQ(Texel(to.x + 3 * q, to.y + 3 * q), kQuads[3]);
    EXPECT_EQ(Texel(to.x, to.y), 0u);
    for (int y = 0; y < to.h; y += 5)
        EXPECT_EQ(Texel(to.x + to.w, to.y + y), beside) << y;
    // Outside a scene nothing is copied: the picture must be drawn afresh.
    tbrMigrate(&o, &Tbr.bands[1].slots[3], &to);
    EXPECT_NE(r.tbrFlags & TBR_FRESH, 0);
}

TEST_F(Impostors, TheDebugViewShowsTheTargetAndItsGrid) {
    tbrInit(&cursor_, 0, CSTBR_BAND, 4, 0);
    Paint(Tbr.bands[0].slots[0], kQuads);
    // The target's 512 rows fit 256 pixels: texel (20, 20) shows at (28, 26).
    struct Case {
        int mode;
        uint32_t texel, gridX, gridY; // at (28, 26), (40, 26) and (28, 80)
    } cases[] = {
        {0, 0x201008, 0x201008, 0x201008},
        {1, 0x0000FF, 0x00FF00, 0x000000},
        {3, 0x0000FF, 0xFFFFFF, 0xFFFFFF},
        {2, 0x201008, 0x201008, 0x201008}, // the grid only over the target
    };
    tbrDebugDraw(1); // outside a scene: nothing, and no fault
    for (const Case &c : cases) {
        BeginFrame(-1);
        tbrDebugDraw(c.mode);
        const std::vector<uint32_t> px = EndFrame();
        EXPECT_EQ(px[26 * kW + 28], c.texel) << c.mode;
        EXPECT_EQ(px[26 * kW + 40], c.gridX) << c.mode;
        EXPECT_EQ(px[80 * kW + 28], c.gridY) << c.mode;
    }
}

} // namespace
