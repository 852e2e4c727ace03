// The VU1 programs at their data-memory layout, with hand-placed data and a
// block mark put straight into micro memory, run on the machine's VU1 with
// the GIF's output recorded.
#include "zorndr_vu1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/gs/gs_regs.h"
#include "vu1_rig.h"

namespace {

using zotest::GifTagLo;

// Quadword address handed to each start as the buffer base. The layouts below are offsets from it:
// count word at +2, vertices from +3, GIF tag at +210. That leaves 207 quadwords for vertices, or
// 69 vertices at three quadwords each.
constexpr uint32_t kTop = 0x100; // the first double buffer
// The loop count is left 0 so that the batch helpers can OR the vertex count into the tag's low
// bits. PRIM 4 is a triangle strip, and each loop carries three registers.
constexpr uint64_t kStripTag = GifTagLo(0, true, 0, 3, true, 4);
constexpr uint64_t kFanTag = GifTagLo(0, true, 0, 3, true, 5);

// One vertex as the tests write it. Batch and Layout turn it into the quadwords the program reads,
// so the field order here is not the data-memory order.
struct In {
    float x, y, z;
    // Goes bit for bit into the fourth word of the position. In strips 1 holds the drawing kick
    // back and 0 closes a triangle; the quad entry takes 0x8000 and 0x7FFF instead.
    uint32_t flag;
    float u, v;
    // One whole word per channel, as the GIF's packed RGBAQ takes it, not four bytes in one word.
    uint32_t rgba[4];
};

// Fixture that sets up matrices, tags and block marks so a test need only place a batch and start
// an entry. Helpers write straight to VU data memory and the recorded GIF writes are read back
// through filters. Usual order: matrix setup (entry 2 or 0), batch, then an upper entry.
class ZoRndrVu1Programs : public zotest::Vu1ProgramRig {
  protected:
    void SetUp() override {
        Vu1ProgramRig::SetUp();
        // The marks tell which program block counts as loaded in each half of micro memory. Starts
        // do nothing useful without the matching mark, so tests that change block call Mark again.
        Mark(ZORNDR_PROGRAM_LOWER, 3);
        Mark(ZORNDR_PROGRAM_UPPER, 10);
        // Model identity; screen: x, y in sixteenths around 2048, depth z * 1000;
        // clip: |x|, |y| <= 1 in world units inside the band.
        Matrix(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        // One world unit is 160 sixteenths, or 10 pixels, so x = 0.5 lands at 32768 + 80 = 32848
        // and z = 0.5 becomes 500. W comes out as 1, so the divide changes nothing.
        Matrix(4, {160, 0, 0, 0, 0, 160, 0, 0, 0, 0, 1000, 0, 32768, 32768, 0, 1});
        // The z column is zero and w is 1, so a vertex can fail the clip test through x or y but
        // not through depth.
        Matrix(8, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
        Tag(86, kFanTag);
    }
    // Copies 64 bytes whatever the vector's size, so f must hold at least 16 floats. The
    // translation is in the last four.
    void Matrix(uint32_t at, std::vector<float> f) { std::memcpy(Vec(at), f.data(), 64); }
    void Tag(uint32_t at, uint64_t lo) {
        // The register list 0x512 is read from the low nibble up: ST, RGBAQ, XYZ2. The filters
        // below rely on those three writes for each vertex.
        const uint32_t w[4] = {uint32_t(lo), uint32_t(lo >> 32), 0x512, 0};
        std::memcpy(Qw(at), w, 16);
    }
    // A batch of the clipped-primitive layout at the first buffer.
    void Batch(const std::vector<In> &v) {
        // The count is in quadwords, not vertices: three vertices give 9. Word 1, the layout, is
        // not written here, so it keeps whatever the buffer held.
        Qw(kTop + 2)[0] = uint32_t(3 * v.size());
        // Rewritten with every batch, so a test wanting another primitive must replace the tag
        // after calling Batch.
        Tag(kTop + 210, kStripTag | v.size());
        for (size_t i = 0; i < v.size(); i++) {
            float *p = Vec(kTop + 3 + 3 * uint32_t(i));
            p[0] = v[i].x;
            p[1] = v[i].y;
            p[2] = v[i].z;
            std::memcpy(&p[3], &v[i].flag, 4);
            int32_t *t = reinterpret_cast<int32_t *>(Qw(kTop + 4 + 3 * uint32_t(i)));
            // Texture coordinates go in as fixed point with 12 fraction bits, so u = 1 is stored
            // as 4096.
            t[0] = int32_t(v[i].u * 4096);
            t[1] = int32_t(v[i].v * 4096);
            t[2] = t[3] = 0;
            std::memcpy(Qw(kTop + 5 + 3 * uint32_t(i)), v[i].rgba, 16);
        }
    }
    // Uses the same buffer every time; data placed at kTop stays there between starts unless the
    // program or the test changes it.
    void Run(uint32_t entry) { m.vu1.Start(entry, kTop, 0); }
    // The vertex registers written: (reg, value) of XYZ2 and XYZ3 only.
    std::vector<zotest::RecordingSink::Write> Positions() const {
        // The order of the writes is kept, so indexes into the result follow the order of the
        // packets. XYZ2 kicks a drawing and XYZ3 adds the vertex without one.
        std::vector<zotest::RecordingSink::Write> out;
        for (const auto &w : sink.writes)
            if (w.reg == hw::gsreg::kXyz2 || w.reg == hw::gsreg::kXyz3)
                out.push_back(w);
        return out;
    }
    // One entry for each packet whose tag carries a PRIM, so the size of the result tells how many
    // primitives were opened.
    std::vector<uint64_t> Prims() const {
        std::vector<uint64_t> out;
        for (const auto &w : sink.writes)
            if (w.reg == hw::gsreg::kPrim)
                out.push_back(w.value);
        return out;
    }
};

// Packs the register value as the GS lays it out: x in bits 0-15, y in 16-31, z from 32. x and y
// must fit 16 bits or they would spill into the next field.
constexpr uint64_t Xyz(uint32_t x, uint32_t y, uint32_t z) {
    return x | uint64_t(y) << 16 | uint64_t(z) << 32;
}

TEST_F(ZoRndrVu1Programs, MatrixSetupCombinesTheModelMatrixAndContinuesUpper) {
    // Doubles x and moves it by 5, so the product with the screen matrix has scale 2 * 160 = 320,
    // while the model matrix alone is expected at 28 to 31.
    Matrix(0, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1});
    // Entry 2 goes first so that the 0 expected after entry 0 shows the word being rewritten, not
    // just left clear.
    for (uint32_t entry : {2u, 0u}) {
        Run(entry);
        EXPECT_EQ(Vec(24)[0], 320.0f);             // scale of x through both
        EXPECT_EQ(Vec(27)[0], 5 * 160 + 32768.0f); // translation through the screen
        EXPECT_EQ(Vec(28)[0], 2.0f);
        EXPECT_EQ(Vec(31)[0], 5.0f);
        EXPECT_EQ(Qw(32)[0], entry == 2 ? 1u : 0u);
        // The setup stops at the upper program's first instruction, so a batch can follow by
        // continuing from there.
        EXPECT_EQ(m.vu1.pc(), ZORNDR_PROGRAM_UPPER);
    }
}

TEST_F(ZoRndrVu1Programs, InsideStripIsDrawnAsItsTemplateSays) {
    Run(2);
    // All three points lie within |x|, |y| <= 1, so no fan is made. The flags 1, 1, 0 should come
    // out as XYZ3, XYZ3, XYZ2.
    Batch({{0, 0, 0.5f, 1, 0, 0, {255, 0, 0, 128}},
           {0.5f, 0, 0.5f, 1, 1, 0, {0, 255, 0, 128}},
           {0, 0.5f, 0.5f, 0, 0, 1, {0, 0, 255, 128}}});
    Run(ZORNDR_PROGRAM_UPPER);
    EXPECT_EQ(Prims(), (std::vector<uint64_t>{4})); // the template's PRIM
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(pos[0], (zotest::RecordingSink::Write{hw::gsreg::kXyz3, Xyz(32768, 32768, 500)}));
    EXPECT_EQ(pos[1], (zotest::RecordingSink::Write{hw::gsreg::kXyz3, Xyz(32848, 32768, 500)}));
    EXPECT_EQ(pos[2], (zotest::RecordingSink::Write{hw::gsreg::kXyz2, Xyz(32768, 32848, 500)}));
    EXPECT_EQ(Qw(kTop + 2)[0], 0u); // consumed: a second start draws nothing
    sink.writes.clear();
    Run(ZORNDR_PROGRAM_UPPER);
    EXPECT_TRUE(sink.writes.empty());
}

TEST_F(ZoRndrVu1Programs, CrossingTriangleIsClippedIntoAFanInsideTheBand) {
    Run(2);
    // The second vertex is outside x <= 1. The edges cross that limit at (1, 0) and (1, 1/3),
    // which with the two inside vertices makes four corners.
    Batch({{0, 0, 0.5f, 1, 0, 0, {255, 255, 255, 128}},
           {3, 0, 0.5f, 1, 1, 0, {255, 255, 255, 128}},
           {0, 0.5f, 0.5f, 0, 0, 1, {255, 255, 255, 128}}});
    Run(ZORNDR_PROGRAM_UPPER);
    // The fan first (kicked while the batch is built), then the batch with the
    // closing vertex not drawn.
    const auto prims = Prims();
    ASSERT_EQ(prims.size(), 2u);
    // The low three bits of PRIM are the primitive type; the mask leaves shading and texture bits
    // out of the comparison.
    EXPECT_EQ(prims[0] & 7, 5u);
    EXPECT_EQ(prims[1] & 7, 4u);
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 4u + 3u); // the fan is a quadrilateral
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(pos[i].reg, hw::gsreg::kXyz2);
        // Only the low 16 bits are x. The limit is 32768 + 160 = 32928, where x = 1 falls on the
        // screen.
        EXPECT_LE(pos[i].value & 0xFFFF, 32768u + 160u) << i; // x <= 1 in clip space
    }
    // The strip's closing vertex loses its kick, since drawing it would put the unclipped triangle
    // over the fan.
    EXPECT_EQ(pos[4 + 2].reg, hw::gsreg::kXyz3);
}

// The fonts' glyph records (u, v, width, number from VU 15 on) cover VU 86;
// a scene batch drawn after a text line still kicks whole fans.
TEST_F(ZoRndrVu1Programs, AClippedFanIsAWholePacketWhateverTheGlyphRecordsLeftAtVu86) {
    // Overwrites the fan tag SetUp put at 86. If the program took its fan tag from there, it would
    // send these floats to the GIF as a tag.
    const float glyph[4] = {63.0f, 18.0f, 5.0f, 0.0f};
    std::memcpy(Qw(86), glyph, 16);
    Qw(86)[3] = 'G';
    // The log count is compared as a difference, because earlier tests in the same process may
    // already have raised it.
    const uint32_t before = hw::LogCount(hw::LogKind::kMisuse);
    Run(2);
    Batch({{0, 0, 0.5f, 1, 0, 0, {255, 255, 255, 128}},
           {3, 0, 0.5f, 1, 1, 0, {255, 255, 255, 128}},
           {0, 0.5f, 0.5f, 0, 0, 1, {255, 255, 255, 128}}});
    // Must come after Batch, which writes a plain strip tag in the same place. The loop count of 3
    // has to match the three vertices.
    Tag(kTop + 210, GifTagLo(3, true, 0, 3, true, 4 | 8 | 0x10)); // Gouraud, textured
    Run(ZORNDR_PROGRAM_UPPER);
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before);
    // The fan keeps the batch's attributes; the strip follows as its own packet.
    EXPECT_EQ(Prims(), (std::vector<uint64_t>{5 | 8 | 0x10, 4 | 8 | 0x10}));
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 4u + 3u);
    for (size_t i = 0; i < 4; i++)
        EXPECT_LE(pos[i].value & 0xFFFF, 32768u + 160u) << i;
    // The next batch's packets are read from their own tags again.
    sink.writes.clear();
    // Batch restores the plain strip tag, and this triangle is wholly inside, so one PRIM of 4
    // shows that the attributes 8 and 0x10 did not carry over.
    Batch({{0, 0, 0.5f, 1, 0, 0, {}}, {0.5f, 0, 0.5f, 1, 0, 0, {}}, {0, 0.5f, 0.5f, 0, 0, 0, {}}});
    Run(ZORNDR_PROGRAM_UPPER);
    EXPECT_EQ(Prims(), (std::vector<uint64_t>{4}));
    EXPECT_EQ(Positions().size(), 3u);
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before);
}

TEST_F(ZoRndrVu1Programs, AClippedLineStripStaysALineStrip) {
    Run(2);
    Batch({{0, 0, 0.5f, 1, 0, 0, {}}, {3, 0, 0.5f, 1, 0, 0, {}}, {0, 0.5f, 0.5f, 0, 0, 0, {}}});
    // Replaces the strip tag with PRIM 2, a line strip. The same crossing shape then has to give
    // its clipped packet as type 2 too, not as a fan.
    Tag(kTop + 210, GifTagLo(3, true, 0, 3, true, 2));
    Run(ZORNDR_PROGRAM_UPPER);
    const auto prims = Prims();
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0], 2u);
    EXPECT_EQ(prims[1], 2u);
}

TEST_F(ZoRndrVu1Programs, OutsideTriangleIsDroppedAndWhollyInsideModelsAreNotTested) {
    const std::vector<In> outside = {
        {2, 0, 0.5f, 1, 0, 0, {}}, {3, 0, 0.5f, 1, 0, 0, {}}, {2, 0.5f, 0.5f, 0, 0, 0, {}}};
    Run(2);
    Batch(outside);
    Run(ZORNDR_PROGRAM_UPPER);
    // No fan packet is made, as nothing is left after clipping. The strip packet is still sent,
    // with its closing vertex turned into XYZ3 so that nothing is drawn.
    EXPECT_EQ(Prims().size(), 1u);
    auto pos = Positions();
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(pos[2].reg, hw::gsreg::kXyz3);
    sink.writes.clear();
    // Entry 0 clears the word at 32 that entry 2 set. The batch is placed again because the first
    // run consumed it.
    Run(0); // the caller says the model is inside: drawn as given
    Batch(outside);
    Run(ZORNDR_PROGRAM_UPPER);
    pos = Positions();
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(pos[2].reg, hw::gsreg::kXyz2);
}

TEST_F(ZoRndrVu1Programs, QuadsTakeTheirKickFromTheFlagWord) {
    Run(2);
    // Bit 15 of the fourth word is the GIF's own no-draw bit for packed XYZ2: set in 0x8000, clear
    // in 0x7FFF. The third and fourth vertices therefore each kick, giving the two triangles of a
    // quad.
    Batch({{0, 0, 0.5f, 0x8000, 0, 0, {}},
           {0.5f, 0, 0.5f, 0x8000, 0, 0, {}},
           {0, 0.5f, 0.5f, 0x7FFF, 0, 0, {}},
           {0.5f, 0.5f, 0.5f, 0x7FFF, 0, 0, {}}});
    Run(ZORNDR_PROGRAM_UPPER + 6);
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 4u);
    EXPECT_EQ(pos[0].reg, hw::gsreg::kXyz3);
    EXPECT_EQ(pos[1].reg, hw::gsreg::kXyz3);
    EXPECT_EQ(pos[2].reg, hw::gsreg::kXyz2);
    EXPECT_EQ(pos[3].reg, hw::gsreg::kXyz2);
}

TEST_F(ZoRndrVu1Programs, OnlyTheResidentBlockRuns) {
    const std::vector<In> tri = {
        {0, 0, 0.5f, 1, 0, 0, {}}, {0.5f, 0, 0.5f, 1, 0, 0, {}}, {0, 0.5f, 0.5f, 0, 0, 0, {}}};
    Run(2);
    Mark(ZORNDR_PROGRAM_UPPER, 8); // the second planes program draws no batches
    Batch(tri);
    Run(ZORNDR_PROGRAM_UPPER);
    EXPECT_TRUE(sink.writes.empty());
    Mark(ZORNDR_PROGRAM_UPPER, 0); // nothing uploaded
    Run(ZORNDR_PROGRAM_UPPER);
    EXPECT_TRUE(sink.writes.empty());
    Mark(ZORNDR_PROGRAM_LOWER, 11); // the face-patch program sets up no matrices
    // Run(2) above left 1 in this word. A 7 that survives the next start shows that the setup did
    // not run.
    Qw(32)[0] = 7;
    Run(2);
    EXPECT_EQ(Qw(32)[0], 7u);
}

// A batch of the given layout at the first buffer: per vertex its
// quadwords after the position, uv and colour of In.
struct Extra {
    // Need not be of unit length; it is written only when the layout has ZORNDR_BATCH_NORMALS.
    float normal[3];
    // Up to four influences, each a word made by Weight. An influence of 0 adds nothing.
    uint32_t skin[4];
};

// Adds vertices with optional normal and skin quadwords, and filters for the colours they produce.
// Layout takes the place of Batch here, as it also writes the layout word.
class ZoRndrVu1Layouts : public ZoRndrVu1Programs {
  protected:
    // x needs an entry for every vertex once the layout asks for normals or skin; otherwise it may
    // be empty. The normal comes before the skin, so with both the stride is 5 and skin sits at
    // +4.
    void Layout(const std::vector<In> &v, const std::vector<Extra> &x, uint32_t layout) {
        const uint32_t stride =
            3 + (layout & ZORNDR_BATCH_NORMALS ? 1 : 0) + (layout & ZORNDR_BATCH_SKIN ? 1 : 0);
        Qw(kTop + 2)[0] = stride * uint32_t(v.size());
        Qw(kTop + 2)[1] = layout;
        Tag(kTop + 210, kStripTag | v.size());
        for (size_t i = 0; i < v.size(); i++) {
            const uint32_t at = kTop + 3 + stride * uint32_t(i);
            float *p = Vec(at);
            p[0] = v[i].x, p[1] = v[i].y, p[2] = v[i].z;
            std::memcpy(&p[3], &v[i].flag, 4);
            int32_t *t = reinterpret_cast<int32_t *>(Qw(at + 1));
            t[0] = int32_t(v[i].u * 4096), t[1] = int32_t(v[i].v * 4096), t[2] = t[3] = 0;
            std::memcpy(Qw(at + 2), v[i].rgba, 16);
            uint32_t next = at + 3;
            if (layout & ZORNDR_BATCH_NORMALS)
                std::memcpy(Vec(next++), x[i].normal, 12);
            if (layout & ZORNDR_BATCH_SKIN)
                std::memcpy(Qw(next), x[i].skin, 16);
        }
    }
    // Tests set the mode before the matrix setup entry runs, since the setup is what passes it on
    // to the batches.
    void LightMode(uint32_t mode) { Qw(23)[0] = mode; }
    // Keeps the low half of RGBAQ, which reads as 0xAABBGGRR; the upper half is Q and is dropped.
    std::vector<uint64_t> Colours() const {
        std::vector<uint64_t> out;
        for (const auto &w : sink.writes)
            if (w.reg == hw::gsreg::kRgbaq)
                out.push_back(w.value & 0xFFFFFFFF);
        return out;
    }
    // Puts the palette slot in the low byte of the weight's float bits: 0.5 for slot 1 is
    // 0x3F000001. The lost mantissa bits change the weight by less than one part in 32768. The
    // slot must fit in 8 bits.
    static uint32_t Weight(float w, uint32_t slot) {
        uint32_t u;
        std::memcpy(&u, &w, 4);
        return (u & ~0xFFu) | slot;
    }
};

TEST_F(ZoRndrVu1Layouts, AListBatchClosesATriangleEveryThirdVertex) {
    // Every flag is 0 below, which in a strip would kick at each vertex. The XYZ3 writes expected
    // here can therefore come only from the list layout's count of three.
    Run(0);
    std::vector<In> v;
    for (int i = 0; i < 6; i++)
        v.push_back({0.1f * float(i), 0.1f * float(i % 3), 0.5f, 0, 0, 0, {}});
    Layout(v, {}, ZORNDR_BATCH_LIST);
    Run(ZORNDR_PROGRAM_UPPER);
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 6u);
    for (size_t i = 0; i < 6; i++)
        EXPECT_EQ(pos[i].reg, i % 3 == 2 ? hw::gsreg::kXyz2 : hw::gsreg::kXyz3) << i;
}

TEST_F(ZoRndrVu1Layouts, NormalsAreLitByTheLightModeTheMatrixLoadGave) {
    // Light 0 towards -z at half strength, a red ambient, the material white.
    const float lights[7][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-1, 0, 0, 0},   {0.5f, 0.5f, 0.5f, 0},
                                {0, 0, 0, 0}, {0, 0, 0, 1}, {0.25f, 0, 0, 0}};
    std::memcpy(Vec(12), lights, sizeof lights);
    const float white[4] = {128, 128, 128, 128};
    std::memcpy(Vec(19), white, 16);
    // Lit, red is (0.5 + 0.25) * 128 = 96 = 0x60 and green 0.5 * 128 = 0x40; facing away leaves
    // the ambient 0x20 in red alone. The last vertex gives 0.75 * 200 = 150 = 0x96. Alpha 64
    // passes through.
    const std::vector<In> v = {{0, 0, 0.5f, 1, 0, 0, {128, 128, 128, 64}},
                               {0.5f, 0, 0.5f, 1, 0, 0, {128, 128, 128, 64}},
                               {0, 0.5f, 0.5f, 0, 0, 0, {200, 128, 128, 64}}};
    // The first normal has length 2 yet must give the same light as a unit one; used as it is, it
    // would double the light.
    const std::vector<Extra> x = {{{0, 0, -2}, {}}, {{0, 0, 1}, {}}, {{0, 0, -1}, {}}};
    struct Case {
        uint32_t mode;
        std::vector<uint64_t> colours;
    } const cases[] = {
        {ZORNDR_LIGHT_DIRECTIONAL, {0x40404060, 0x40000020, 0x40404096}}, // facing, away, redder
        {0, {0x40808080, 0x40808080, 0x408080C8}},                        // colours as given
    };
    for (const Case &c : cases) {
        sink.writes.clear();
        LightMode(c.mode);
        Run(0);
        Layout(v, x, ZORNDR_BATCH_NORMALS);
        Run(ZORNDR_PROGRAM_UPPER);
        EXPECT_EQ(Colours(), c.colours) << c.mode;
    }
}

// The fade program draws what block 10 draws with every colour scaled by the
// quadword at 19: (1, 1, 1, a) keeps the colour and scales the alpha, and a
// lit batch is lit with a white tint, whatever the material colour was.
TEST_F(ZoRndrVu1Layouts, TheFadeProgramScalesColoursByTheQuadwordAt19) {
    const float lights[7][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-1, 0, 0, 0},   {0.5f, 0.5f, 0.5f, 0},
                                {0, 0, 0, 0}, {0, 0, 0, 1}, {0.25f, 0, 0, 0}};
    std::memcpy(Vec(12), lights, sizeof lights);
    // With a scale of 0.5 the alphas 128 and 100 become 0x40 and 0x32. With 2, 128 would be 256
    // and is held at 0xFF, while 100 gives 0xC8.
    const std::vector<In> v = {{0, 0, 0.5f, 1, 0, 0, {128, 128, 128, 128}},
                               {0.5f, 0, 0.5f, 1, 0, 0, {128, 64, 32, 128}},
                               {0, 0.5f, 0.5f, 0, 0, 0, {200, 128, 128, 100}}};
    const std::vector<Extra> x = {{{0, 0, -1}, {}}, {{0, 0, -1}, {}}, {{0, 0, -1}, {}}};
    struct Case {
        uint32_t block, layout, mode;
        float q[4];
        std::vector<uint64_t> colours;
    } const cases[] = {
        {16, 0, 0, {1, 1, 1, 0.5f}, {0x40808080, 0x40204080, 0x328080C8}},
        {16, 0, 0, {1, 1, 1, 0}, {0x00808080, 0x00204080, 0x008080C8}},
        {16, 0, 0, {1, 1, 1, 2}, {0xFF808080, 0xFF204080, 0xC88080C8}},
        {10, 0, 0, {1, 1, 1, 0.5f}, {0x80808080, 0x80204080, 0x648080C8}}, // block 10 ignores it
        {16,
         ZORNDR_BATCH_NORMALS,
         ZORNDR_LIGHT_DIRECTIONAL,
         {1, 1, 1, 0.5f},
         {0x40404060, 0x40102060, 0x32404096}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block);
        sink.writes.clear();
        // Quadword 19 is the material colour in the lighting test above; under block 16 the same
        // place holds the scale.
        std::memcpy(Vec(19), c.q, 16);
        LightMode(c.mode);
        Mark(ZORNDR_PROGRAM_UPPER, c.block);
        Run(2);
        Layout(v, x, c.layout);
        Run(ZORNDR_PROGRAM_UPPER);
        EXPECT_EQ(Colours(), c.colours);
        EXPECT_EQ(Positions().size(), 3u);
    }
}

// The placed objects' and the wind's own words in the model matrix's last
// column (m11, m15) do not move what the fade program draws.
TEST_F(ZoRndrVu1Layouts, TheFadeProgramTakesTheModelMatrixAsAffine) {
    // The second vertex is the telling one: if m15 = 0.24 were used as w and divided out, its 80
    // sixteenths from the centre would become about 333.
    const std::vector<In> v = {{0, 0, 0.5f, 1, 0, 0, {128, 128, 128, 128}},
                               {0.5f, 0, 0.5f, 1, 0, 0, {128, 128, 128, 128}},
                               {0, 0.5f, 0.5f, 0, 0, 0, {128, 128, 128, 128}}};
    const float one[4] = {1, 1, 1, 1};
    std::memcpy(Vec(19), one, 16);
    Mark(ZORNDR_PROGRAM_UPPER, 16);
    std::vector<std::vector<zotest::RecordingSink::Write>> drawn;
    for (float m11 : {0.0f, 1e-11f})
        for (float m15 : {1.0f, 0.24f}) {
            sink.writes.clear();
            Matrix(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, m11, 0, 0, 0, m15});
            Run(2);
            Layout(v, {}, 0);
            Run(ZORNDR_PROGRAM_UPPER);
            drawn.push_back(Positions());
        }
    // Checked before the comparison, since four empty lists would also be equal to each other.
    ASSERT_EQ(drawn[0].size(), 3u);
    for (size_t i = 1; i < drawn.size(); i++)
        EXPECT_EQ(drawn[i], drawn[0]) << i;
    EXPECT_EQ(drawn[0][1].value, Xyz(32848, 32768, 500));
}

TEST_F(ZoRndrVu1Layouts, TheMappedModeMakesTextureCoordinatesFromTheNormal) {
    // Halves the normal and adds 0.5, taking -1..1 to 0..1: (1, 0, 0) gives (1, 0.5) and (0, -1,
    // 0) gives (0.5, 0).
    const float env[4][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 0, 1}};
    std::memcpy(Vec(12), env, sizeof env);
    LightMode(ZORNDR_LIGHT_MAPPED);
    Run(0);
    // All uv are 0, so any other coordinate in the output comes from the normals.
    const std::vector<In> v = {
        {0, 0, 0.5f, 1, 0, 0, {}}, {0.5f, 0, 0.5f, 1, 0, 0, {}}, {0, 0.5f, 0.5f, 0, 0, 0, {}}};
    Layout(v, {{{1, 0, 0}, {}}, {{0, -1, 0}, {}}, {{0, 0, 1}, {}}}, ZORNDR_BATCH_NORMALS);
    Run(ZORNDR_PROGRAM_UPPER);
    std::vector<std::pair<float, float>> st;
    for (const auto &w : sink.writes)
        if (w.reg == hw::gsreg::kSt) {
            float s, t;
            // ST holds two floats in one register, s in the low word and t in the high one.
            const uint32_t lo = uint32_t(w.value), hi = uint32_t(w.value >> 32);
            std::memcpy(&s, &lo, 4);
            std::memcpy(&t, &hi, 4);
            st.push_back({s, t});
        }
    EXPECT_EQ(st, (std::vector<std::pair<float, float>>{{1.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.5f}}));
}

TEST_F(ZoRndrVu1Layouts, SkinnedVerticesBlendTheirPaletteMatrices) {
    // Slot 0 moves along x, slot 1 along y; the second vertex half each.
    const float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    const float b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1};
    // The palette is part of the buffer, at a fixed offset from kTop, and each slot takes four
    // quadwords.
    std::memcpy(Vec(kTop + ZORNDR_SKIN_PALETTE), a, 64);
    std::memcpy(Vec(kTop + ZORNDR_SKIN_PALETTE + 4), b, 64);
    Run(0);
    const std::vector<In> v = {
        {0, 0, 0.5f, 1, 0, 0, {}}, {0, 0, 0.5f, 1, 0, 0, {}}, {0, 0, 0.5f, 0, 0, 0, {}}};
    // Every vertex sits at the origin, so the output shows the palette's movement alone. A shift
    // of 0.5 is 80 sixteenths; half of each matrix gives 40 in x and 40 in y.
    const std::vector<Extra> x = {{{}, {Weight(1, 0), 0, 0, 0}},
                                  {{}, {Weight(0.5f, 0), Weight(0.5f, 1), 0, 0}},
                                  {{}, {0, Weight(1, 1), 0, 0}}};
    Layout(v, x, ZORNDR_BATCH_SKIN);
    Run(ZORNDR_PROGRAM_UPPER);
    const auto pos = Positions();
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(pos[0].value, Xyz(32768 + 80, 32768, 500));
    EXPECT_EQ(pos[1].value, Xyz(32768 + 40, 32768 + 40, 500));
    EXPECT_EQ(pos[2].value, Xyz(32768, 32768 + 80, 500));
}

// The overlay's 2D program: a rectangle's parameter block, continued by MSCNT.
TEST_F(ZoRndrVu1Programs, RectangleBecomesASpriteOfItsCorners) {
    Mark(ZORNDR_PROGRAM_UPPER, 1);
    for (uint32_t mode : {2u, 3u}) {
        SCOPED_TRACE(mode);
        sink.writes.clear();
        const float head[8] = {32768, 32000, 100, 0, 160, 320, 0, 0};
        std::memcpy(Vec(kTop), head, 32);
        // Written after the copy because the mode is an integer sharing the quadword with the
        // float position; the copy would clear it.
        Qw(kTop)[3] = mode;
        const uint32_t rgba[4] = {1, 2, 3, 128};
        std::memcpy(Qw(kTop + 2), rgba, 16);
        const float uv[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        std::memcpy(Vec(kTop + 3), uv, 16);
        const uint64_t sprite = GifTagLo(1, true, 0, 6, true, 6);
        const uint32_t tag[4] = {uint32_t(sprite), uint32_t(sprite >> 32), 0x521521, 0};
        // Mode 2 has no uv quadword, so the tag directly follows the colour and overwrites the uv
        // copied above. In mode 3 it comes one later. The copies must stay in this order.
        std::memcpy(Qw(kTop + (mode == 3 ? 4 : 3)), tag, 16);
        Run(ZORNDR_PROGRAM_UPPER);
        const auto pos = Positions();
        ASSERT_EQ(pos.size(), 2u);
        EXPECT_EQ(pos[0].value, Xyz(32768, 32000, 100));
        EXPECT_EQ(pos[1].value, Xyz(32768 + 160, 32000 + 320, 100));
        std::vector<uint64_t> st;
        for (const auto &w : sink.writes)
            if (w.reg == hw::gsreg::kSt)
                st.push_back(w.value);
        ASSERT_EQ(st.size(), 2u);
        float s1[2];
        std::memcpy(s1, &st[1], 8);
        // The second corner takes the last two uv values in mode 3. Without texture coordinates in
        // mode 2 it is given zeros.
        EXPECT_EQ(s1[0], mode == 3 ? 0.75f : 0.0f);
        EXPECT_EQ(s1[1], mode == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(Prims(), (std::vector<uint64_t>{6}));
        sink.writes.clear();
        Run(ZORNDR_PROGRAM_UPPER); // the block was consumed
        EXPECT_TRUE(sink.writes.empty());
    }
}

// The effect programs: every offset record {0.25, -0.125, 1, 0} at 0x1B2 and
// parameter word 2 (VU 20 z) 0.5, words 4-7 (VU 21) a 64 x 32 screen.
class ZoRndrVu1Effects : public ZoRndrVu1Programs {
  protected:
    void SetUp() override {
        // The base goes first: it places the matrices and marks that the records and parameters
        // below are added to.
        ZoRndrVu1Programs::SetUp();
        for (uint32_t i = 0; i < 32; i++) {
            const float r[4] = {0.25f, -0.125f, 1.0f, 0.0f};
            std::memcpy(Vec(0x1B2 + i), r, 16);
        }
        const float params[8] = {0, 0, 0.5f, 0, 1.0f / 1024, 1.0f / 512, 64, 32};
        std::memcpy(Vec(20), params, 32);
    }
    void TearDown() override {
        // The records are cleared while the rig is still up, so they do not stay in data memory
        // past this test.
        std::memset(Vec(0x1B2), 0, 32 * 16);
        ZoRndrVu1Programs::TearDown();
    }
    void DrawWith(uint32_t block) {
        // The matrix setup uses the lower program, so the upper mark can be changed after it. The
        // batch must be in place before the last start.
        Run(2);
        Mark(ZORNDR_PROGRAM_UPPER, block);
        Batch({{0, 0, 0.5f, 1, 0, 0, {}},
               {0.5f, 0, 0.5f, 1, 1, 0, {}},
               {0, 0.5f, 0.5f, 0, 0, 1, {}}});
        Run(ZORNDR_PROGRAM_UPPER);
    }
    // The s, t of each ST written.
    std::vector<std::pair<float, float>> St() const {
        std::vector<std::pair<float, float>> out;
        for (const auto &w : sink.writes)
            if (w.reg == hw::gsreg::kSt) {
                float f[2];
                std::memcpy(f, &w.value, 8);
                out.push_back({f[0], f[1]});
            }
        return out;
    }
};

TEST_F(ZoRndrVu1Effects, Block14PushesTheGeometrysCoordinatesByTheRecords) {
    DrawWith(14);
    const auto st = St();
    ASSERT_EQ(st.size(), 3u);
    // The push is the record times the parameter 0.5: 0.25 * 0.5 = 0.125 for s and -0.125 * 0.5 =
    // -0.0625 for t, added to each vertex's own uv.
    EXPECT_EQ(st[0], std::make_pair(0.125f, -0.0625f));
    EXPECT_EQ(st[1], std::make_pair(1.125f, -0.0625f));
    EXPECT_EQ(st[2], std::make_pair(0.125f, 0.9375f));
    EXPECT_EQ(Positions().size(), 3u); // drawn as any batch
}

TEST_F(ZoRndrVu1Effects, Block13SamplesAtTheScreenPositionPushedByTheRecords) {
    DrawWith(13);
    const auto st = St();
    ASSERT_EQ(st.size(), 3u);
    // The centre (32768, 32768) is the middle of the 64 x 32 texture; 80
    // sixteenths right or down is 5 pixels on; then the push.
    EXPECT_EQ(st[0], std::make_pair(0.5f + 0.125f, 0.5f - 0.0625f));
    // 80 sixteenths times the parameter 1/1024 is 5/64, the share of a 64-pixel width. These
    // values are exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(st[1], std::make_pair(0.5f + 5.0f / 64 + 0.125f, 0.5f - 0.0625f));
    EXPECT_EQ(st[2], std::make_pair(0.5f + 0.125f, 0.5f + 5.0f / 32 - 0.0625f));
}

TEST_F(ZoRndrVu1Effects, OtherBlocksLeaveTheCoordinatesAlone) {
    DrawWith(10);
    const auto st = St();
    ASSERT_EQ(st.size(), 3u);
    // The second vertex's uv of (1, 0) comes back unpushed although the records and parameters are
    // loaded as for blocks 13 and 14.
    EXPECT_EQ(st[1], std::make_pair(1.0f, 0.0f));
}

} // namespace
