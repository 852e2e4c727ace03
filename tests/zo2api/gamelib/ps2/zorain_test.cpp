// Rain: the strength, the drops' key and ring, the camera's cuts, the shape
// steps and texture window of the draw, the droplet packet and the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/ptlfile.h"
#include "zorain.h"
#include "golden.h"
#include "mtl_fixture.h"
#include "platform/display/display.h"
#include "ps2video.h"
#include "ptlfile.h"
#include "view_camera.h"
#include "zomem.h"
#include "zorndr.h"
#include "zortfxrain.h"

namespace {

class Rain : public ::testing::Test {
  protected:
    void SetUp() override { ZoRainStateReset(); }
    void TearDown() override {
        ZoRainStateReset();
        // The tag test leaves this pointing into its own stack buffer, so it must not survive into
        // another test.
        ZoRndrOpenGifTag = nullptr;
    }
};

TEST_F(Rain, TheLevelIsClampedAndSetsTheDropsPerFrame) {
    // The drops agree with 64 * level cut to a whole number, at least 1 for a level above zero and
    // at most 16: 0.2 gives 12.8 and so 12, 0.01 gives 0.64 and still 1. NaN needs its own case
    // because comparisons with it are false, and it has to end up as 0.
    struct Case {
        float in, stored;
        int drops;
    } cases[] = {{0.01f, 0.01f, 1}, {0.2f, 0.2f, 12}, {0.25f, 0.25f, 16}, {0.9f, 0.9f, 16},
                 {2.0f, 1.0f, 16},  {-1.0f, 0.0f, 0}, {0.0f, 0.0f, 0},    {NAN, 0.0f, 0}};
    for (const Case &c : cases) {
        ZoRainSetLevel(c.in);
        EXPECT_EQ(ZoRainGetLevel(), c.stored) << c.in;
        EXPECT_EQ(ZoRainDropsPerFrame(ZoRainGetLevel()), c.drops) << c.in;
    }
}

TEST_F(Rain, TheGifTagMatchesItsLayoutInGoldenBytes) {
    alignas(16) uint8_t buf[32] = {};
    // PACKED, PRE 1, PRIM 4, NREG 9: RGBAQ, then four times ST and XYZ2.
    void *end = ZoGifTagWrite(buf, 0, 1, 1, 4, 0, 9, 1, 2, 5, 2, 5, 2, 5, 2, 5);
    EXPECT_EQ(end, buf + 16);
    // The tag is remembered as the open one. Its NLOOP is still 0 here, while the droplet packet
    // checked further down has the same upper words with its quad count filled in.
    EXPECT_EQ(static_cast<void *>(ZoRndrOpenGifTag), static_cast<void *>(buf));
    // Little-endian: byte 1 holds EOP, the second word PRE, PRIM and NREG, and the register list
    // starts with the low nibble, so 0x21 reads RGBAQ then ST.
    const uint8_t golden[16] = {0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x02, 0x90,
                                0x21, 0x25, 0x25, 0x25, 0x05, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(buf, golden, 16), 0);
    // A+D, NREG 1, NLOOP 3.
    ZoGifTagWrite(buf + 16, 3, 0, 0, 0, 0, 1, 0xE);
    const uint8_t ad[16] = {0x03, 0, 0, 0, 0, 0, 0, 0x10, 0x0E, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buf + 16, ad, 16), 0);
}

TEST_F(Rain, WithoutAnOpenPacketADropletWritesNothing) {
    ZoRainDrawDroplet(0, 0, 128, 1.0f, 1.0f); // nothing to write into: no crash
    SUCCEED();
}

// The drops over the debris system: a General list holding the rain type
// (or not), and the camera the fixture makes.
class RainDrops : public zotest::MtlSystem {
  protected:
    static constexpr int kPool = 2 * 1024 * 1024;
    void SetUp() override {
        MtlSystem::SetUp();
        camera_ = zotest::ViewCameraUp();
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        ZoRainStateReset();
        DebrisReset();
        PtlReset();
        edfileReset();
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        // The debris system carves its memory from the pool, so the resets come first and the type
        // list is loaded after this.
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "misc\\particle", 64, 16, 16);
    }
    void TearDown() override {
        // The systems are reset while the pool still exists, since their data lies in it; the pool
        // goes after them.
        ZoRainStateReset();
        PtlReset();
        DebrisReset();
        edfileReset();
        ZO_FREE(pool_);
        zotest::ViewCameraDown(camera_);
        MtlSystem::TearDown();
    }
    void LoadTypes(bool withRain) {
        std::vector<zotools::PtlTypeDesc> types = zotools::SampleGeneralTypes();
        if (!withRain)
            types.pop_back();
        // Removing the last type works only as long as the rain is last in the sample list, and
        // this stops when that changes. An ASSERT in a helper leaves the helper alone; the calling
        // test runs on.
        ASSERT_EQ(types.back().name == "ORLO_RAIN", withRain);
        const std::vector<uint8_t> ptl = zotools::WritePtlFile(types, false);
        zotest::WriteHostFile("RAIN.PTL", std::string(ptl.begin(), ptl.end()));
        ASSERT_EQ(PtlReadFile("host0:rain.ptl", PTL_LIST_GENERAL, nullptr), 0);
    }
    DebrisKey *Key() { return ZoRainKey() == -1 ? nullptr : DebrisGetKey(ZoRainKey()); }
    // Drops born this frame (the ring's particles with this birth time).
    int Newborn() {
        DebrisKey *k = Key();
        // New drops are stamped one step ahead of the clock. The exact float comparison below
        // holds as long as both sides form this same sum, and the count is right only until
        // DebrisUpdate moves the clock.
        const float birth = DebrisClock(0) + DebrisStep();
        int n = 0;
        // A chunk holds 32 particles; without a key the loop does not run and the count is 0.
        for (int i = 0; k && i < k->chunkCount * 32; i++)
            n += DebrisKeyParticle(k, i)->birth == birth;
        return n;
    }
    void MoveCamera(float dx, float dy, float dz) {
        camera_->mtx.m[3][0] += dx;
        camera_->mtx.m[3][1] += dy;
        camera_->mtx.m[3][2] += dz;
        // Changing the matrix is not enough: the camera has to be set again for the change to
        // reach what the rain reads.
        ZoCameraSet(camera_);
    }
    ZoCamera *camera_ = nullptr;
    uint8_t *pool_ = nullptr;
};

TEST_F(RainDrops, TheLevelSetsTheDropsOfAnUpdate) {
    LoadTypes(true);
    const struct {
        float level;
        int drops;
    } cases[] = {{0.01f, 1}, {0.2f, 12}, {0.25f, 16}, {1.0f, 16}};
    for (const auto &c : cases) {
        ZoRainSetLevel(c.level);
        ZoRainUpdate(0);
        DebrisKey *k = Key();
        ASSERT_NE(k, nullptr);
        // 20 chunks of 32 make the ring of 640 drops.
        EXPECT_EQ(k->chunkCount, 20);
        EXPECT_EQ(k->listed, 0); // the rain draws its drops itself
        EXPECT_EQ(Newborn(), c.drops) << c.level;
        // Moves the clock on, so the next case's drops get a birth time of their own and these are
        // not counted again.
        DebrisUpdate(false);
    }
}

TEST_F(RainDrops, LevelZeroKillsTheKeyAndAFreshOneStartsAnEmptyRing) {
    LoadTypes(true);
    ZoRainSetLevel(0.5f);
    for (int i = 0; i < 3; i++)
        ZoRainUpdate(0);
    ASSERT_NE(Key(), nullptr);
    // Three updates of 16 drops; the cursor is the slot the next drop will take.
    EXPECT_EQ(Key()->cursor, 48);
    const int keys = DebrisKeysInUse();
    ZoRainSetLevel(0.0f);
    EXPECT_NE(ZoRainKey(), -1); // the next update kills it
    ZoRainUpdate(0);
    EXPECT_EQ(ZoRainKey(), -1);
    EXPECT_EQ(DebrisKeysInUse(), keys - 1);
    ZoRainSetLevel(0.5f);
    ZoRainUpdate(0);
    ASSERT_NE(Key(), nullptr);
    // 16 and not 64: the new key does not go on from the old one's position.
    EXPECT_EQ(Key()->cursor, 16);
}

TEST_F(RainDrops, ACameraCutTakesEveryDropAlongAndAddsNoVelocity) {
    LoadTypes(true);
    ZoRainSetLevel(1.0f);
    ZoRainUpdate(0);
    ZoRainUpdate(0);
    DebrisKey *k = Key();
    ASSERT_NE(k, nullptr);
    // Copies, not pointers, because the cut changes the particles in place.
    std::vector<DebrisParticle> before;
    for (int i = 0; i < 32; i++)
        before.push_back(*DebrisKeyParticle(k, i));
    // Far enough to count as a cut: the 32 drops in the ring are shifted by the same offset, and
    // the 16 added by this update get no velocity from it.
    MoveCamera(10.0f, 0.0f, -3.0f);
    ZoRainUpdate(0);
    for (int i = 0; i < 32; i++) {
        EXPECT_FLOAT_EQ(DebrisKeyParticle(k, i)->pos[0], before[size_t(i)].pos[0] + 10.0f) << i;
        EXPECT_FLOAT_EQ(DebrisKeyParticle(k, i)->pos[2], before[size_t(i)].pos[2] - 3.0f) << i;
    }
    // The cut's drops (slots 32-47) fall as still air makes them.
    for (int i = 32; i < 48; i++)
        EXPECT_FLOAT_EQ(DebrisKeyParticle(k, i)->vel[1], -15.0f) << i;
    // A small move is carried into the new drops' velocity instead.
    MoveCamera(0.0f, 0.5f, 0.0f);
    ZoRainUpdate(0);
    // 0.5 units in one frame is 30 units a second at 60 frames, so the drops start at -15 + 30 =
    // 15.
    for (int i = 48; i < 64; i++)
        EXPECT_FLOAT_EQ(DebrisKeyParticle(k, i)->vel[1], -15.0f + 30.0f) << i;
    // The cut had no y part, and the small move must not shift older drops, so the height is still
    // the one taken at the start.
    EXPECT_FLOAT_EQ(DebrisKeyParticle(k, 0)->pos[1], before[0].pos[1]); // not moved
}

TEST_F(RainDrops, WhileEditingNoDropsAreAddedButTheKeyStays) {
    LoadTypes(true);
    ZoRainSetLevel(1.0f);
    ZoRainUpdate(0);
    ASSERT_NE(Key(), nullptr);
    // A nonzero argument means editing: the cursor stays at 16, and the next normal update goes on
    // from there.
    ZoRainUpdate(1);
    EXPECT_EQ(Key()->cursor, 16);
    ZoRainUpdate(0);
    EXPECT_EQ(Key()->cursor, 32);
}

TEST_F(RainDrops, TheRingWrapsAfterAllDrops) {
    LoadTypes(true);
    ZoRainSetLevel(1.0f);
    for (int i = 0; i < 40; i++)
        ZoRainUpdate(0);
    // 40 updates of 16 fill the 640 slots exactly. The cursor rests at the end and goes back to
    // slot 0 with the next drop, so one more update leaves it at 16.
    EXPECT_EQ(Key()->cursor, 640);
    ZoRainUpdate(0);
    EXPECT_EQ(Key()->cursor, 16);
}

TEST_F(RainDrops, WithoutTheRainTypeTheKeyHoldsNoDrops) {
    LoadTypes(false);
    ZoRainSetLevel(1.0f);
    ZoRainUpdate(0);
    ASSERT_NE(Key(), nullptr);
    // A key without a type has no chunks, so code that walks its particles must accept a count of
    // zero.
    EXPECT_EQ(Key()->chunkCount, 0);
    ZoRainDraw(0x2000); // no target, no type: nothing
    // Even a key without drops has to be given back when the level falls to zero.
    ZoRainSetLevel(0.0f);
    ZoRainUpdate(0);
    EXPECT_EQ(ZoRainKey(), -1);
}

TEST_F(RainDrops, NoFreeKeyMeansNoRainUntilOneIsFree) {
    LoadTypes(true);
    std::vector<int> taken;
    // Takes keys until none is left; the handles are kept so that one can be returned.
    for (int h; (h = DebrisKeyAlloc()) != -1;)
        taken.push_back(h);
    ZoRainSetLevel(1.0f);
    ZoRainUpdate(0);
    EXPECT_EQ(ZoRainKey(), -1);
    DebrisGetKey(taken.back())->typeIndex = 1;
    DebrisKeyKill(&taken.back());
    // The rain asks for a key again on an update when it has none, so one freed key is enough for
    // it to start.
    ZoRainUpdate(0);
    EXPECT_NE(ZoRainKey(), -1);
}

// The draw and its picture: a frame with the rain target made.
class RainPicture : public zotest::FrameSystem {
  protected:
    static constexpr int kPool = 1024 * 1024;
    static constexpr int kW = 256, kH = 112;
    RainPicture() : FrameSystem(kW, kH, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        const std::vector<uint8_t> tex = zotools::SampleParticleTexture();
        // Both files are written before the systems start, because the initialisation and the list
        // read below open them by these names.
        zotest::WriteHostFile("PARTICLE.PNT", std::string(tex.begin(), tex.end()));
        const std::vector<uint8_t> ptl =
            zotools::WritePtlFile(zotools::SampleGeneralTypes(), false);
        zotest::WriteHostFile("GENERAL.PTL", std::string(ptl.begin(), ptl.end()));
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        ZoRainStateReset();
        DebrisReset();
        PtlReset();
        edfileReset();
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "host0:particle", 32, 16, 16);
        PtlReadFile("host0:general.ptl", PTL_LIST_GENERAL, nullptr);
        // Makes the target and materials the draw needs; the first test checks the target before
        // it relies on them.
        ZoRtFxRainInit();
    }
    void TearDown() override {
        ZoRainStateReset();
        // The rain's target goes while the frame system that drew with it is still up.
        ZoRtFxRainRelease();
        PtlReset();
        DebrisReset();
        edfileReset();
        ZO_FREE(pool_);
        FrameSystem::TearDown();
    }
    uint8_t *pool_ = nullptr;
};

TEST_F(RainPicture, TheDrawRefreshesEightShapeStepsAndTheTextureWindow) {
    ASSERT_NE(ZoRtFxGetRainMtls()->target, nullptr);
    ZoRainSetLevel(0.5f);
    ZoRainUpdate(0);
    DebrisType *t = DebrisGetType(DebrisFindType("ORLO_RAIN"));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->envelopeTable, nullptr);
    const uint8_t *table = static_cast<const uint8_t *>(t->envelopeTable);
    // A copy is needed because the draw rewrites the table in place.
    std::vector<uint8_t> before(table, table + DEBRIS_ENVELOPE_BYTES);
    DebrisDrawLate(); // as the frame does, after the view's scene
    ZoRndrFrameEnd(-1, nullptr);
    uint32_t window[8];
    std::memcpy(window, table + 64, sizeof window);
    // Four corner pairs of the window: (0, 0), (1008, 0), (0, 496) and (1008, 496).
    const uint32_t whole[8] = {0, 0, 1008, 0, 0, 496, 1008, 496};
    EXPECT_EQ(std::memcmp(window, whole, sizeof whole), 0);
    // The 64 steps start at byte 112 and take 32 bytes apiece. One draw may change the first 8 of
    // them; a change in step 8 or later means the refresh runs too far.
    for (int i = 0; i < 64; i++) {
        const bool changed =
            std::memcmp(table + 112 + 32 * i, &before[size_t(112 + 32 * i)], 24) != 0;
        EXPECT_EQ(changed, i < 8) << i;
        for (int w = 0; w < 4; w++) // the colour bytes stay
            EXPECT_EQ(table[112 + 32 * i + 4 * w], before[size_t(112 + 32 * i + 4 * w)]) << i;
    }
}

TEST_F(RainPicture, RainFallsInFrontOfTheCamera) {
    ZoRainSetLevel(1.0f);
    // A fixed seed makes the drops fall in the same places on each run, which the golden picture
    // depends on.
    DebrisSetRandomSeed(0);
    // 30 updates of 16 drops put 480 into the ring, short of its 640, so no drop is overwritten.
    for (int i = 0; i < 30; i++) {
        DebrisUpdate(false);
        ZoRainUpdate(0);
    }
    uint64_t draw = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80403830, 1.0f);
    ZoRndrEndScene();
    // Eight draws refresh every shape step once.
    for (int i = 0; i < 8; i++) {
        DebrisDrawLate();
        // The eighth frame is left open for the code after the loop, so draw ends up naming the
        // buffer of the last one, with the shapes fully refreshed.
        if (i < 7) {
            ZoRndrFrameEnd(-1, nullptr);
            // Waits for the frame's transfer to finish before the next frame is built.
            while (ZoDmaVif1Poll()) {
            }
            // Read again for each frame, since the buffer drawn into changes when a frame ends.
            ZoVideoGetDrawFrameReg(&draw);
            ZoRndrBeginSceneTarget(-1);
            ZoRndrClear(0xB00, 0x80403830, 1.0f);
            ZoRndrEndScene();
        }
    }
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    // The clear colour has red in its low byte and the picture has red at the top, so 0x403830
    // comes back as 0x303840.
    int lit = 0;
    for (uint32_t p : px)
        lit += p != 0x303840u;
    EXPECT_GT(lit, 50);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("rain_drops.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(RainPicture, TheTextureGetsFiveQuadsForEachDropletOfTheLevel) {
    const struct {
        float level;
        uint32_t quads;
    } cases[] = {{0.1f, 5}, {0.3f, 10}, {0.6f, 15}, {1.0f, 20}};
    // 5 quads for a droplet, and 1, 2, 3 or 4 droplets for the four levels: 0.3 gives 2 * 5 = 10.
    for (const auto &c : cases) {
        ZoRainSetLevel(c.level);
        ZoRndrBeginSceneTarget(-1);
        const int size = ZoRndrPacketBufferHalfSize();
        uint8_t *half = nullptr;
        for (int h = 0; h < 2; h++) {
            auto *at = static_cast<uint8_t *>(ZoRndrPacketBufferHalf(h));
            if (ZoRndrPacketCursor >= at && ZoRndrPacketCursor < at + size)
                half = at;
        }
        ASSERT_NE(half, nullptr);
        // The halves are used again from case to case; without this, a tag from an earlier level
        // could be counted too.
        std::memset(ZoRndrPacketCursor, 0, size_t(half + size - ZoRndrPacketCursor));
        ZoRainDrawTexture(1.0f);
        ZoRndrEndScene();
        // The droplets' tag: PACKED, PRE, triangle strips, RGBAQ and four ST, XYZ2.
        std::vector<uint32_t> nloops;
        // The tag's place in the packet is not known beforehand, so each quadword of the half is
        // compared with it.
        for (const uint8_t *q = half; q + 16 <= half + size; q += 16) {
            uint32_t w[4];
            std::memcpy(w, q, sizeof w);
            // The upper three words are those of the golden GIF tag. NLOOP is the low 15 bits of
            // the first word, and the mask cuts off EOP above it.
            if (w[2] == 0x25252521u && w[3] == 5u && w[1] == 0x90024000u)
                nloops.push_back(w[0] & 0x7FFF);
        }
        // Comparing whole lists also demands that there is exactly one such tag. One loop holds a
        // colour and four vertices, so NLOOP counts quads.
        EXPECT_EQ(nloops, std::vector<uint32_t>{c.quads}) << c.level;
        ZoRndrFrameEnd(-1, nullptr);
        while (ZoDmaVif1Poll()) {
        }
    }
}

TEST_F(RainPicture, TheRainTypeKeepsItsTableWhileItIsDrawn) {
    ZoRainSetLevel(0.5f);
    DebrisType *t = DebrisGetType(DebrisFindType("ORLO_RAIN"));
    ASSERT_NE(t, nullptr);
    // Updating and drawing in each round is what keeps the table in use; 480 rounds give the
    // debris system time to drop it if the draw did not count as use.
    for (int i = 0; i < 8 * 60; i++) { // longer than an unused table is kept
        DebrisUpdate(false);
        // The first round comes before any rain update or draw, so the table is not demanded yet.
        if (i > 0) {
            ASSERT_NE(t->envelopeTable, nullptr) << i;
        }
        ZoRainUpdate(0);
        DebrisDrawLate();
        ZoRndrFrameEnd(-1, nullptr);
        while (ZoDmaVif1Poll()) {
        }
    }
}

} // namespace
