/*
 * Checks what a scene writes, by reading the packet words back instead of drawing them. A test
 * begins a scene on the screen or a texture, calls the function under test, then copies the set-up
 * stream or a material's stream into quadwords. LastPair finds the register value in force there
 * and Strips picks out a clear's sprites. Scenes must not nest, so each loop ends its scene before
 * the next begins. The video settings are global and steer the expected offsets and sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fatal_trap.h"
#include "mtl_fixture.h"
#include "ps2video.h"
#include "zorndr.h"

namespace {

struct Qw {
    uint32_t w[4];
};

// Scenes on a 640 x 448 screen.
class Scene : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoVideoInit(640, 448, 0, 0x30, 2);
    }
    void TearDown() override {
        ZoRndrSceneReset();
        MtlSystem::TearDown();
    }
    // A stream's quadwords from its head to its open tag.
    static std::vector<Qw> Words(const ZoRndrStream *s) {
        std::vector<Qw> out;
        for (const uint32_t *p = s->head; p && p < s->tail; p += 4)
            out.push_back({{p[0], p[1], p[2], p[3]}});
        return out;
    }
    static std::vector<Qw> SetupWords() { return Words(ZoRndrSetupStream); }
    // The last A+D pair written to reg in the set-up stream.
    static const Qw *LastPair(const std::vector<Qw> &q, uint32_t reg) {
        const Qw *found = nullptr;
        for (const Qw &x : q)
            if (x.w[2] == reg && x.w[3] == 0)
                found = &x;
        return found;
    }
    // The clear's sprite strips: {x0, x1, top, bottom, z} of each.
    struct Strip {
        uint32_t x0, x1, top, bottom, z, rgba[4];
    };
    static std::vector<Strip> Strips(const std::vector<Qw> &q) {
        std::vector<Strip> out;
        for (size_t i = 0; i < q.size(); i++) {
            // The first 64 bits of a GIF tag: the loop count in bits 0 to 14, the primitive flag
            // at 46, the primitive from 47 (6 is a sprite) and the number of registers from 60.
            // The register list 0x551 reads from its low digit: colour, then two corners.
            const uint64_t tag = q[i].w[0] | uint64_t(q[i].w[1]) << 32;
            const bool sprite = (tag >> 46 & 1) && (tag >> 47 & 0x7FF) == 6 && (tag >> 60) == 3 &&
                                q[i].w[2] == 0x551;
            if (!sprite)
                continue;
            const uint32_t n = uint32_t(tag & 0x7FFF);
            // Each loop takes three quadwords after the tag: colour, top left corner and bottom
            // right corner. The bound on i stops a count that runs past the copied words.
            for (uint32_t k = 0; k < n && i + 3 * k + 3 < q.size(); k++) {
                const Qw &c = q[i + 1 + 3 * k], &a = q[i + 2 + 3 * k], &b = q[i + 3 + 3 * k];
                out.push_back(
                    {a.w[0], b.w[0], a.w[1], b.w[1], a.w[2], {c.w[0], c.w[1], c.w[2], c.w[3]}});
            }
        }
        return out;
    }
};

TEST_F(Scene, ScreenSceneScissorAndOffsetFollowTheScreenAndTheField) {
    for (int field : {0, 1}) {
        ZoVideo.halfOffsetField = field;
        EXPECT_EQ(ZoRndrBeginSceneTarget(-1), 1);
        // SCISSOR holds the first and last column in its low half and the rows in its high half,
        // both ends included, so 640 by 448 gives 639 and 447.
        EXPECT_EQ(*ZoRndrGetScissorReg(), uint64_t(639) << 16 | uint64_t(447) << 48);
        // The picture is centred on 2048 in sixteenths of a pixel: (2048 - 320) * 16 = 27648
        // across and 29184 down. Field 1 adds 8, half a line, downwards.
        EXPECT_EQ(*ZoRndrGetOffsetReg(),
                  uint64_t((2048 - 320) * 16) | uint64_t((2048 - 224) * 16 + 8 * field) << 32);
        EXPECT_EQ(ZoRndrGetFrameReg() >> 32, 0xFF000000u); // the screen's alpha is never written
        int w = 0, h = 0;
        ZoRndrTargetSize(&w, &h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 448);
        ZoRndrEndScene();
    }
    ZoVideo.halfOffsetField = 0;
}

TEST_F(Scene, TextureSceneTakesItsSizeAndNoFieldOffset) {
    ZoTexDesc d = Desc(14, 64, 32, 0, {});
    const int t = ZoTexCreateEmpty(&d);
    ASSERT_GT(t, 0);
    // Set on purpose: the offset expected below has no added 8, so a texture scene must ignore the
    // field. It writes alpha as well, and the screen scene after it has to bring the alpha mask
    // back.
    ZoVideo.halfOffsetField = 1;
    ZoRndrBeginSceneTarget(t);
    EXPECT_EQ(*ZoRndrGetOffsetReg(), uint64_t((2048 - 32) * 16) | uint64_t((2048 - 16) * 16) << 32);
    EXPECT_EQ(*ZoRndrGetScissorReg(), uint64_t(63) << 16 | uint64_t(31) << 48);
    EXPECT_EQ(ZoRndrGetFrameReg() >> 32, 0u);
    EXPECT_EQ(ZoRndrGetFrameMaskOverride(), 1);
    ZoRndrEndScene();
    ZoRndrBeginSceneTarget(-1);
    EXPECT_EQ(ZoRndrGetFrameReg() >> 32, 0xFF000000u);
    EXPECT_EQ(ZoRndrGetFrameMaskOverride(), 0);
    ZoRndrEndScene();
    ZoVideo.halfOffsetField = 0;
}

TEST_F(Scene, ANestedBeginIsFatal) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture console;
    ZoRndrBeginSceneTarget(-1);
    EXPECT_EQ(trap.count(), 0);
    ZoRndrBeginSceneTarget(-1);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(console.text().find("Nested BeginScene"), std::string::npos);
    // One end is enough after the refused second begin, so that begin did not add a level.
    ZoRndrEndScene();
    ZoRndrBeginSceneTarget(-1);
    EXPECT_EQ(trap.count(), 1); // a scene ended opens again
    ZoRndrEndScene();
}

TEST_F(Scene, ClearStripsAre64PixelsWideOverTheScissor) {
    struct Case {
        uint32_t right; // last scissor column
        size_t strips;
        uint32_t lastWidth; // pixels
    };
    // The width is the last column plus one: 99 means 100 pixels, one strip of 64 and one of 36,
    // and 10 means a single strip of 11.
    for (const Case c : {Case{639, 10, 64}, Case{99, 2, 36}, Case{10, 1, 11}}) {
        ZoRndrBeginSceneTarget(-1);
        // Must follow the begin, which sets the scissor to the whole target.
        ZoRndrSetScissor(0, 0, c.right, 447);
        ZoRndrClear(0x100, 0x80402010, 1.0f);
        const std::vector<Strip> s = Strips(SetupWords());
        ASSERT_EQ(s.size(), c.strips) << c.right;
        const uint32_t ox = (2048 - 320) * 16, oy = (2048 - 224) * 16;
        EXPECT_EQ(s[0].x0, ox);
        // 64 pixels are 1024 in sixteenths. Just the last strip may be narrower, and its right
        // edge lies one past the last scissor column.
        for (size_t k = 0; k + 1 < s.size(); k++)
            EXPECT_EQ(s[k].x1 - s[k].x0, 1024u);
        EXPECT_EQ(s.back().x1 - s.back().x0, c.lastWidth * 16);
        EXPECT_EQ(s.back().x1, ox + (c.right + 1) * 16);
        EXPECT_EQ(s[0].top, oy);
        EXPECT_EQ(s[0].bottom, oy + 448 * 16);
        // Red is the low byte of the colour and alpha the high one.
        EXPECT_EQ(s[0].rgba[0], 0x10u);
        EXPECT_EQ(s[0].rgba[3], 0x80u);
        ZoRndrEndScene();
    }
}

TEST_F(Scene, ClearDepthRunsFromFarToNear) {
    for (float depth : {1.0f, 0.0f, 0.5f}) {
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0x200, 0, depth);
        const std::vector<Strip> s = Strips(SetupWords());
        ASSERT_FALSE(s.empty());
        // A larger z is nearer here, so the depth is turned round: 1.0 gives 0, 0.0 gives
        // 0x7FFFFF, and 0.5 gives 4194303.5, cut to 4194303.
        EXPECT_EQ(s[0].z, uint32_t((1.0f - depth) * 0x7FFFFF)) << depth;
        ZoRndrEndScene();
    }
}

// A clear of one buffer uses an alpha test that never passes (bit 0 set, compare 0) and lets its
// fail action choose: 0x1001 writes colour alone, 0x2001 depth alone. With both flags the alpha
// test is off. Alpha is masked unless 0x800 or 0x1000 is given as well.
TEST_F(Scene, ClearFlagsChooseTheBuffersAndTheAlpha) {
    struct Case {
        int flags;
        uint32_t test;  // TEST_1 without the depth bits
        uint32_t fbmsk; // sent with the clear
    };
    // Bit 16 turns the depth test on and bit 17 sets it to pass always, so old depths cannot hold
    // back the clear.
    const uint32_t depthBits = 1u << 16 | 1u << 17;
    for (const Case c : {Case{0x100, 0x1001, 0xFF000000u}, Case{0x200, 0x2001, 0xFF000000u},
                         Case{0xB00, 0, 0}, Case{0x300, 0, 0xFF000000u}, Case{0x1300, 0, 0}}) {
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(c.flags, 0, 1.0f);
        const std::vector<Qw> q = SetupWords();
        const Qw *test = LastPair(q, 0x47), *frame = LastPair(q, 0x4C);
        ASSERT_TRUE(test && frame) << c.flags;
        EXPECT_EQ(test->w[0], c.test | depthBits) << c.flags;
        EXPECT_EQ(frame->w[1], c.fbmsk) << c.flags;
        EXPECT_EQ(ZoRndrGetFrameReg() >> 32, 0xFF000000u) << c.flags; // the scene's mask is back
        ZoRndrEndScene();
    }
}

TEST_F(Scene, AClearInAMaterialStreamLeavesTheSetUpStream) {
    ZoRndrBeginSceneTarget(-1);
    const size_t before = SetupWords().size();
    ZoMtl *m = ZoMtlDefault2D();
    ASSERT_NE(m, nullptr);
    ZoRndrClearInStream(0x100, 0x80FFFFFFu, 1234, nullptr, 1, 3, 0x00FFFFFFu);
    const std::vector<Qw> q = Words(&m->stream);
    const Qw *test = LastPair(q, 0x47), *frame = LastPair(q, 0x4C);
    ASSERT_TRUE(test && frame);
    // Bits 14 and 15 add the destination alpha test, which passes pixels whose alpha bit is set.
    // The mask 0x00FFFFFF protects the colour and leaves alpha to be written.
    EXPECT_EQ(test->w[0], 0x1001u | 1u << 14 | 1u << 15 | 1u << 16 | 1u << 17);
    EXPECT_EQ(frame->w[1], 0x00FFFFFFu);
    const std::vector<Strip> strips = Strips(q);
    ASSERT_EQ(strips.size(), 10u);
    // The depth is given as a raw z here and not scaled from 0 to 1.
    EXPECT_EQ(strips[0].z, 1234u);
    EXPECT_EQ(SetupWords().size(), before);
    ZoRndrEndScene();
}

TEST_F(Scene, ColourTargetsOfTheScreen) {
    uint64_t draw = 0, disp = 0, zbuf = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoVideoGetDispFrameReg(&disp);
    ZoVideoGetDrawZbufReg(&zbuf);
    // The draw buffer's width and mask with the depth buffer's base; the format field is cleared
    // so that each case can put in its own.
    const uint64_t depthAsColour = (draw & ~uint64_t(0x3F0001FF)) | (zbuf & 0x1FF);
    struct Case {
        int id;
        uint64_t frame;
    };
    // -1 and 0 both mean the draw buffer and -3 the displayed one. -2 takes the depth buffer in
    // its own format, so a ZBUF format of 1 becomes 0x31, while -4 uses 0x30 whatever ZBUF says.
    for (const Case c : {Case{-1, draw}, Case{0, draw}, Case{-3, disp},
                         Case{-2, depthAsColour | (0x30 | (zbuf >> 24 & 0xF)) << 24},
                         Case{-4, depthAsColour | uint64_t(0x30) << 24}}) {
        ZoRndrBeginScene(c.id, -2, 0);
        const std::vector<Qw> q = SetupWords();
        const Qw *frame = LastPair(q, 0x4C);
        ASSERT_TRUE(frame) << c.id;
        EXPECT_EQ(frame->w[0] | uint64_t(frame->w[1]) << 32, c.frame) << c.id;
        EXPECT_EQ(ZoRndrGetColourTarget(), c.id);
        ZoRndrEndScene();
    }
}

std::vector<int> drawnPlanes;
void NotePlane(ZoMtl *m, ZoRndrStream *, int phase) {
    // The callback gets the phase as an argument; noting just phase 2 keeps the others out of the
    // list.
    if (phase == 2)
        drawnPlanes.push_back(ZoMtlPlane(m));
}

// Some geometry in the material's own stream.
void Geometry(ZoMtl *m) {
    ZoRndrStream *s = &m->stream;
    ZoPacketChainLink(s);
    uint32_t *p = s->tail;
    // A DMA tag of kind CNT with one quadword after it, which holds four VIF NOPs. The tail moves
    // on by both quadwords before the stream is closed.
    p[0] = 0x10000001u, p[1] = p[2] = p[3] = 0;
    p[4] = p[5] = p[6] = p[7] = 0;
    s->tail = p + 8;
    ZoRndrStreamClose(s);
}

TEST_F(Scene, EndingAScenePlanesDrawsTheChosenPlanes) {
    ZoMtl *a = ZoMtlCreateOnPlane(1, 0), *b = ZoMtlCreateOnPlane(1, 1);
    ASSERT_TRUE(a && b);
    a->draw = b->draw = NotePlane;
    struct Case {
        uint32_t mask;
        std::vector<int> planes;
    };
    // Bit n of the mask stands for plane n: 1 draws plane 0, bit 24 matches neither material, and
    // 0x7FFFFF covers planes 0 to 22 and so both.
    for (const Case &c : {Case{0x000001, {0}}, Case{0x1000000, {}}, Case{0x7FFFFF, {0, 1}}}) {
        drawnPlanes.clear();
        ZoRndrBeginSceneTarget(-1);
        Geometry(a);
        Geometry(b);
        ZoRndrEndScenePlanes(c.mask);
        EXPECT_EQ(drawnPlanes, c.planes) << c.mask;
        EXPECT_EQ(ZoRndrInScene(), 0);
        // What stayed undrawn is dropped before the next case.
        a->stream.head = a->stream.tail = b->stream.head = b->stream.tail = nullptr;
    }
    ZoMtlRelease(a);
    ZoMtlRelease(b);
}

TEST_F(Scene, DitherOnlyOnTallTargets) {
    for (int height : {448, 224}) {
        ZoVideoInit(640, height, 0, 0x30, 2);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrDitherSetup(1);
        const std::vector<Qw> q = SetupWords();
        const Qw *dimx = LastPair(q, 0x44);
        ASSERT_TRUE(dimx);
        const uint64_t v = dimx->w[0] | uint64_t(dimx->w[1]) << 32;
        // The short target still gets the DIMX register, but as a zero matrix, which adds nothing
        // to the colours.
        EXPECT_EQ(v, height == 448 ? 0x0765012356703210ull : 0u);
        ZoRndrEndScene();
    }
}

} // namespace
