// Immediate primitives: the packets of both forms, the coordinate modes and
// their stack, and pictures of every kind drawn through a whole frame.
#include "zoprim_ps2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "golden.h"
#include "line_fixture.h"
#include "platform/display/display.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "zomtl.h"
#include "zorndr.h"

namespace {

// The material of the 3D form (null: the default).
ZoMtl *mtl3D = nullptr;

// Reads packets straight from the streams without rendering a frame. The coordinate mode stack is
// shared by all the tests, so it is reset before each one.
class Prim : public zotest::LineScene {
  protected:
    void SetUp() override {
        LineScene::SetUp();
        ZoPrimResetCoordModes();
    }
    // The last CNT packet of a stream whose DIRECT passes data (2D form).
    static const uint32_t *Direct2D() {
        const uint32_t *found = nullptr;
        for (const ZoDmaTag *tag : zotest::StreamTags(ZoRndr2DStream)) {
            const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
            // A match needs a CNT tag, a FLUSHE and a DIRECT code in the tag's own quadword. The
            // walk goes on to the end, so the latest match is returned, or null if there is none.
            if (zotest::TagId(tag) == ZODMA_CNT && t[2] == 0x10000000 && t[3] >> 24 == 0x50)
                found = t;
        }
        return found;
    }
    // The 3D form's last packet in the default material's stream.
    static const uint32_t *Packet3D() {
        const uint32_t *found = nullptr;
        for (const ZoDmaTag *tag : zotest::StreamTags(&ZoMtlDefault3D()->stream)) {
            const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
            // Bits 16 to 23 of the tag word carry a packet kind, which picks the strip packets out
            // from others in the same stream.
            if (zotest::TagId(tag) == ZODMA_CNT && (t[0] >> 16 & 0xFF) == ZODMA_CLIPTRISTRIP3D)
                found = t;
        }
        return found;
    }
};

struct Corner {
    int mode;
    float x, y;
    int px, py; // in pixels of the 64 x 32 target from its top-left corner
};

TEST_F(Prim, CoordinateModesMapOntoTheTarget) {
    // Mode 1 spans -1 to 1 on both axes, mode 0 the 640 x 224 reference screen and mode 2 the
    // range 0 to 1. So 320 of 640 lands on pixel 32, and so does 0.5 in mode 2.
    for (const Corner &c : {Corner{1, -1, -1, 0, 0}, Corner{1, 1, 1, 64, 32},
                            Corner{0, 320, 112, 32, 16}, Corner{2, 0.5f, 1, 32, 32}}) {
        ZoRndrStreamsClear(1);
        // Without the reset each case would leave its mode on the stack for the next one.
        ZoPrimResetCoordModes();
        ZoPrimPushCoordMode(c.mode);
        ZoPrimBegin2D(ZOPRIM_SPRITES, nullptr);
        ZoPrimVertex(c.x, c.y, 5, 0x80FFFFFF, 0, 0);
        ZoPrimEnd2D();
        const uint32_t *t = Direct2D();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t[3] & 0xFFFF, 4u); // the GIF tag and three registers
        const uint32_t *g = t + 4;
        EXPECT_EQ(g[0] & 0x7FFF, 1u); // NLOOP closed to one vertex
        EXPECT_EQ(g[1] >> 15 & 0x7FF, 6u);
        // Register names are read from the lowest nibble up, so RGBAQ fills g[4] to g[7], ST g[8]
        // to g[11] and XYZ2 starts at g[12].
        EXPECT_EQ(g[2], 0x521u); // RGBAQ, ST, XYZ2
        // GS positions have four fraction bits and the target is centred on 2048. Its left edge is
        // 2016, so pixel 32 becomes 2048 * 16 = 32768.
        EXPECT_EQ(g[12], uint32_t((2048 - 32 + c.px) * 16)) << c.mode;
        EXPECT_EQ(g[13], uint32_t((2048 - 16 + c.py) * 16)) << c.mode;
        EXPECT_EQ(g[14], 5u);
    }
}

TEST_F(Prim, The3DFormsGifTagsFollowTheKind) {
    struct Case {
        int kind;
        uint32_t batch, fan;
    };
    // The expected numbers are GS primitive types: a line strip is 2 in both tags, while separate
    // triangles are sent as a strip (4) with a fan (5) in the other tag.
    for (const Case &c : {Case{ZOPRIM_LINESTRIP, 2, 2}, Case{ZOPRIM_TRIANGLES, 4, 5}}) {
        ZoRndrStreamsClear(1);
        ZoPrimBegin(c.kind, nullptr, nullptr);
        // No vertex is given: Begin and End alone must leave both GIF tags in the stream.
        ZoPrimEnd();
        const uint32_t *t = Packet3D();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t[4], 0x6C010056u);
        // Each unpack code is followed by a four-word GIF tag, at t[5] and t[10]. The primitive
        // type sits in the tag's second word, from bit 15.
        EXPECT_EQ(t[6] >> 15 & 0x7FF, c.fan);
        EXPECT_EQ(t[9], 0x6C0180D2u);
        EXPECT_EQ(t[11] >> 15 & 0x7FF, c.batch);
    }
}

// The words of the first batch: {tag, count, vertex unpack, colour unpack}.
struct Batch {
    uint32_t nloop, count3, vertexNum, colourNum;
    const uint32_t *vertices;
};
// Decodes one batch from its first unpack code, checking the fixed VIF codes on the way. A
// mismatch is reported but decoding goes on, so the counts mean something only when those checks
// pass. The vertices pointer refers to the stream itself, not to a copy.
Batch ReadBatch(const uint32_t *w) {
    Batch b{};
    EXPECT_EQ(w[0], 0x6C0180D2u);
    b.nloop = w[1] & 0x7FFF;
    EXPECT_EQ(w[1] & 0x8000, 0x8000u);
    EXPECT_EQ(w[5], 0x6D018002u);
    b.count3 = w[6] & 0xFFFF;
    // STCYCL writes two quadwords of every three here, and later one of every three for the
    // colours. With start addresses 3 and 5 the two unpacks interleave in VU1 memory as two vertex
    // quadwords and one colour.
    EXPECT_EQ(w[8], 0x01000203u);
    EXPECT_EQ(w[9] & 0xFF00FFFFu, 0x6C008003u);
    b.vertexNum = w[9] >> 16 & 0xFF;
    b.vertices = w + 10;
    // vertexNum counts quadwords, two for each vertex, so the colour codes come 4 * vertexNum
    // words on. Each colour takes a single word, as four unsigned bytes.
    const uint32_t *c = b.vertices + 4 * b.vertexNum;
    EXPECT_EQ(c[0], 0x01000103u);
    EXPECT_EQ(c[1] & 0xFF00FFFFu, 0x6E00C005u);
    b.colourNum = c[1] >> 16 & 0xFF;
    // The cycle goes back to writing every quadword before MSCAL starts the VU1 program on the
    // batch.
    EXPECT_EQ(c[2 + b.colourNum], 0x01000101u);
    EXPECT_EQ(c[3 + b.colourNum], 0x14000300u);
    return b;
}

TEST_F(Prim, AFinishedBatchCarriesItsCounts) {
    ZoPrimBegin(ZOPRIM_TRISTRIP, mtl3D, nullptr);
    for (int i = 0; i < 10; i++)
        ZoPrimVertex(float(i), 0, 4, 0x80000000u | uint32_t(i), 0.5f, 0.25f);
    ZoPrimEnd();
    const Batch b = ReadBatch(Packet3D() + 9);
    EXPECT_EQ(b.nloop, 10u);
    // Ten vertices at three quadwords each give 30: two hold position and texture data and one the
    // colour.
    EXPECT_EQ(b.count3, 30u);
    EXPECT_EQ(b.vertexNum, 20u);
    EXPECT_EQ(b.colourNum, 10u);
    EXPECT_EQ(b.vertices[3] & 0xFF, 1u); // the strip's first two vertices do not kick
    EXPECT_EQ(b.vertices[8 + 3] & 0xFF, 1u);
    // The third vertex completes the first triangle, so its no-kick mark is clear.
    EXPECT_EQ(b.vertices[16 + 3] & 0xFF, 0u);
    EXPECT_EQ(b.vertices[4], 2048u); // u x 4096
    EXPECT_EQ(b.vertices[5], 1024u);
}

TEST_F(Prim, AContinuedBatchStartsWithTheLastTwoVerticesMarked) {
    ZoPrimBegin(ZOPRIM_TRISTRIP, mtl3D, nullptr);
    for (int i = 0; i < 5; i++)
        ZoPrimVertex(float(i), 0, 4, 0x80000000u | uint32_t(i), 0, 0);
    ZoPrimBatchFinish();
    // The argument 1 asks the new batch to take over the last two vertices, so the strip goes on
    // without a gap.
    ZoPrimBatchStart(1);
    ZoPrimVertex(9, 0, 4, 0x80000009u, 0, 0);
    ZoPrimEnd();
    const Batch first = ReadBatch(Packet3D() + 9);
    const uint32_t *c = first.vertices + 4 * first.vertexNum;
    // After the first batch's colours come two closing codes. With the two codes before the
    // colours that makes 4 words plus one per colour, and the next batch follows at once.
    const Batch second = ReadBatch(c + 4 + first.colourNum);
    EXPECT_EQ(second.nloop, 3u);
    float x[3];
    for (int i = 0; i < 3; i++)
        std::memcpy(&x[i], &second.vertices[8 * i], 4);
    EXPECT_FLOAT_EQ(x[0], 3.0f);
    EXPECT_FLOAT_EQ(x[1], 4.0f);
    EXPECT_FLOAT_EQ(x[2], 9.0f);
    // The carried vertices only prime the strip. If they kicked, drawing would start before vertex
    // 9 completes the first new triangle, (3, 4, 9).
    EXPECT_EQ(second.vertices[3] & 0xFF, 1u);
    EXPECT_EQ(second.vertices[8 + 3] & 0xFF, 1u);
    EXPECT_EQ(second.vertices[16 + 3] & 0xFF, 0u);
    const uint32_t *colours = second.vertices + 4 * second.vertexNum + 2;
    EXPECT_EQ(colours[0], 0x80000003u);
    EXPECT_EQ(colours[1], 0x80000004u);
    EXPECT_EQ(colours[2], 0x80000009u);
}

TEST_F(Prim, ALongStripRunsOnInBatchesOfForty) {
    ZoPrimBegin(ZOPRIM_TRISTRIP, mtl3D, nullptr);
    // The 41st vertex no longer fits, so ZoPrimVertex must close the full batch and open the next
    // one by itself.
    for (int i = 0; i < 41; i++)
        ZoPrimVertex(float(i), 0, 4, 0x80000000u, 0, 0);
    ZoPrimEnd();
    const Batch first = ReadBatch(Packet3D() + 9);
    EXPECT_EQ(first.nloop, 40u);
    const Batch second = ReadBatch(first.vertices + 4 * first.vertexNum + 4 + first.colourNum);
    EXPECT_EQ(second.nloop, 3u); // two carried, one new
}

TEST_F(Prim, TheEighthPushIsFatal) {
    ZoPrimResetCoordModes();
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    // Seven pushes fit after a reset. The trap counts the fatal error, so the test can go on to
    // check the message.
    for (int i = 0; i < 7; i++)
        ZoPrimPushCoordMode(1);
    EXPECT_EQ(trap.count(), 0);
    ZoPrimPushCoordMode(1);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Prim coordinate stack depth overflow."), std::string::npos);
}

// Pictures: every kind of both forms through a whole frame.
constexpr int kW = 128, kH = 64;

// Renders each picture through a whole frame on a 128 x 64 target, with the coordinate modes reset
// before each test.
class PrimFrame : public zotest::FrameSystem {
  protected:
    PrimFrame() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoPrimResetCoordModes();
    }
    // Draws one frame over a cleared background and returns it as BMP bytes for the golden
    // comparison. The callback takes no arguments, which is why Draw3D gets its material through
    // mtl3D.
    std::string Picture(void (*draw)()) {
        uint64_t frame = 0;
        // Read before the frame is drawn and ended, this value tells FinishedPicture which buffer
        // to fetch.
        ZoVideoGetDrawFrameReg(&frame);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80201008, 1.0f);
        draw();
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        const std::vector<uint32_t> px = FinishedPicture(frame);
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
        return std::string(bmp.begin(), bmp.end());
    }
};

// Five columns of the reference screen, one per kind.
void Draw2D() {
    ZoPrimPushCoordMode(ZOPRIM_COORD_PIXELS);
    // Columns start 130 apart and are 100 wide, leaving gaps of 30. The target is a fifth of the
    // reference width, so x = 10 falls on pixel 2.
    const float x0[5] = {10, 140, 270, 400, 530};
    ZoPrimBegin2D(ZOPRIM_TRIANGLES, nullptr);
    ZoPrimVertex(x0[0], 20, 0, 0x800000FF, 0, 0);
    ZoPrimVertex(x0[0] + 100, 20, 0, 0x800000FF, 0, 0);
    ZoPrimVertex(x0[0], 200, 0, 0x800000FF, 0, 0);
    ZoPrimEnd2D();
    ZoPrimBegin2D(ZOPRIM_TRISTRIP, nullptr);
    // Even vertices lie at the top and odd ones at the bottom, so six of them make a band of four
    // triangles.
    for (int i = 0; i < 6; i++)
        ZoPrimVertex(x0[1] + 20 * float(i), i % 2 ? 200.0f : 20.0f, 0, 0x8000FF00, 0, 0);
    ZoPrimEnd2D();
    ZoPrimBegin2D(ZOPRIM_LINES, nullptr);
    for (int i = 0; i < 4; i++) {
        ZoPrimVertex(x0[2], 20 + 50 * float(i), 0, 0x80FF8000, 0, 0);
        ZoPrimVertex(x0[2] + 100, 40 + 50 * float(i), 0, 0x80FF8000, 0, 0);
    }
    ZoPrimEnd2D();
    ZoPrimBegin2D(ZOPRIM_LINESTRIP, nullptr);
    for (int i = 0; i < 5; i++)
        ZoPrimVertex(x0[3] + 25 * float(i), i % 2 ? 200.0f : 20.0f, 0, 0x80FFFFFF, 0, 0);
    ZoPrimEnd2D();
    ZoPrimBegin2D(ZOPRIM_SPRITES, nullptr);
    // Two vertices give opposite corners of one sprite, so these four make two rectangles of
    // different colours.
    ZoPrimVertex(x0[4], 20, 0, 0x80FF00FF, 0, 0);
    ZoPrimVertex(x0[4] + 50, 90, 0, 0x80FF00FF, 0, 0);
    ZoPrimVertex(x0[4] + 40, 120, 0, 0x8000FFFF, 0, 0);
    ZoPrimVertex(x0[4] + 100, 200, 0, 0x8000FFFF, 0, 0);
    ZoPrimEnd2D();
    // Takes off the mode pushed at the start, leaving the stack as it was found.
    ZoPrimPopCoordMode();
}

TEST_F(PrimFrame, EveryKindIn2D) {
    EXPECT_GOLDEN("prim_2d.bmp", Picture(Draw2D));
}

// The same five kinds in 3D, 4 units ahead of the camera, with an unlit
// material of plane 1.
void Draw3D() {
    // Columns are 0.8 apart and 0.6 wide; the strip, for example, takes five steps of 0.12.
    const float x0[5] = {-2.0f, -1.2f, -0.4f, 0.4f, 1.2f};
    ZoPrimBegin(ZOPRIM_TRIANGLES, mtl3D, nullptr);
    ZoPrimVertex(x0[0], 0.8f, 4, 0x800000FF, 0, 0);
    ZoPrimVertex(x0[0] + 0.6f, 0.8f, 4, 0x800000FF, 0, 0);
    ZoPrimVertex(x0[0], -0.8f, 4, 0x800000FF, 0, 0);
    ZoPrimEnd();
    ZoPrimBegin(ZOPRIM_TRISTRIP, mtl3D, nullptr);
    for (int i = 0; i < 6; i++)
        ZoPrimVertex(x0[1] + 0.12f * float(i), i % 2 ? -0.8f : 0.8f, 4, 0x8000FF00, 0, 0);
    ZoPrimEnd();
    ZoPrimBegin(ZOPRIM_LINES, mtl3D, nullptr);
    for (int i = 0; i < 4; i++) {
        ZoPrimVertex(x0[2], 0.7f - 0.4f * float(i), 4, 0x80FF8000, 0, 0);
        ZoPrimVertex(x0[2] + 0.6f, 0.6f - 0.4f * float(i), 4, 0x80FF8000, 0, 0);
    }
    ZoPrimEnd();
    ZoPrimBegin(ZOPRIM_LINESTRIP, mtl3D, nullptr);
    for (int i = 0; i < 5; i++)
        ZoPrimVertex(x0[3] + 0.15f * float(i), i % 2 ? -0.8f : 0.8f, 4, 0x80FFFFFF, 0, 0);
    ZoPrimEnd();
    ZoPrimBegin(ZOPRIM_SPRITES, mtl3D, nullptr);
    // Unlike the corner pairs of the 2D form, the four vertices here walk all the corners of one
    // square: two at y 0.8, then two at y 0.2.
    for (int i = 0; i < 4; i++)
        ZoPrimVertex(x0[4] + (i % 2 ? 0.6f : 0.0f), i < 2 ? 0.8f : 0.2f, 4, 0x80FF00FF, 0, 0);
    ZoPrimEnd();
}

TEST_F(PrimFrame, EveryKindIn3D) {
    // The material must exist and be updated before Picture runs, because Draw3D reads the shared
    // pointer.
    mtl3D = ZoMtlCreateOnPlane(1, 1);
    mtl3D->colour[0] = mtl3D->colour[1] = mtl3D->colour[2] = 1.0f;
    mtl3D->attr = ZoMtlSet(mtl3D->attr, ZOMTL_A_LIGHTING, 2); // unlit
    ZoMtlUpdate(mtl3D);
    EXPECT_GOLDEN("prim_3d.bmp", Picture(Draw3D));
    ZoMtlRelease(mtl3D);
    // Null selects the default material again. The batch tests depend on that, since Packet3D
    // searches only the default material's stream, and it also avoids keeping a pointer to the
    // released material.
    mtl3D = nullptr;
}

} // namespace
