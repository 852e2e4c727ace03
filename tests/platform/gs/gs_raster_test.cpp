// Pixel production: coverage rules, shading, textures with colour tables,
// the per-pixel tests and blending, each from a few register writes.
#include "gs_fixture.h"

#include <string>
#include <vector>

namespace {

using namespace gstest;

// These are attribute bits of PRIM, placed above the three-bit primitive type, so a test ORs them
// onto the type number. PRMODE uses the same positions, which lets kAbe serve for both registers.
constexpr uint32_t kIip = 1 << 3, kTme = 1 << 4, kFge = 1 << 5, kAbe = 1 << 6, kFst = 1 << 8;

// Draws the frame at base 0, width 1 as text, one line for each row. Any non-zero pixel counts as
// covered, so a caller must draw in a colour that is not all zero. A call through a member pointer
// gets no default arguments, which is why all five are spelled out.
std::string Coverage(GsTest &t, int w, int h,
                     uint32_t (GsTest::*px)(int, int, uint32_t, uint32_t, uint32_t) const) {
    std::string s;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++)
            s += (t.*px)(x, y, psm::kCt32, 0, 1) ? '#' : '.';
        s += '\n';
    }
    return s;
}

class Raster : public GsTest {
  public:
    using GsTest::Px;
    // Naming the member through Raster is what gives this class access to it; the pointer's own
    // type still belongs to GsTest, matching the parameter of Coverage.
    std::string Art(int w, int h) { return Coverage(*this, w, h, &Raster::Px); }
};

// Pixels are sampled at whole coordinates. Those on x = 0 and y = 0 are in, while those on the
// slanted edge, where x + y = 6, are out, so row y holds 6 - y pixels. The first vertex has colour
// zero, so a fill taken from it would show as an empty picture.
TEST_F(Raster, FlatTriangleTakesTopAndLeftEdgesOnly) {
    Prim(3);
    W(gsreg::kRgbaq, Rgbaq(0, 0, 0, 0));
    Vertex(0, 0);
    W(gsreg::kRgbaq, Rgbaq(1, 2, 3, 4));
    Vertex(6, 0);
    W(gsreg::kRgbaq, Rgbaq(9, 8, 7, 6)); // the kick vertex gives the flat colour
    Vertex(0, 6);
    EXPECT_EQ(Art(7, 7), "######.\n"
                         "#####..\n"
                         "####...\n"
                         "###....\n"
                         "##.....\n"
                         "#......\n"
                         ".......\n");
    EXPECT_EQ(Px(2, 2), 0x06070809u);
}

// The quad is split along its diagonal from corner 0 to corner 2 into two triangles, and the blend
// adds instead of replacing. A pixel on the diagonal that both triangles claimed would read 20 and
// stop the test. The corners lie at fractions of a pixel, so the shared edge does not run neatly
// through sample points.
TEST_F(Raster, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    // Additive: each covering adds 10.
    W(gsreg::kAlpha_1, Alpha(0, 2, 2, 1, 0x80));
    const int q[4][2] = {{3, 5}, {500, 60}, {610, 700}, {40, 560}}; // 1/16 pixel
    for (int tri = 0; tri < 2; tri++) {
        Prim(3 | kAbe);
        W(gsreg::kRgbaq, Rgbaq(10, 0, 0, 0x80));
        const int idx[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int k : idx[tri])
            W(gsreg::kXyz2, Xyz(q[k][0], q[k][1], 0));
    }
    int covered = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const uint32_t r = Px(x, y) & 255;
            ASSERT_TRUE(r == 0 || r == 10) << x << "," << y;
            covered += r == 10;
        }
    // Area of the quad in pixels, to within its perimeter.
    EXPECT_NEAR(covered, 1262, 60);
}

// Each corner is pure red, green or blue, so a channel shows the weight of its own vertex. At (8,
// 8) the weights are 1/2, 1/4 and 1/4, giving about 127, 63 and 63. The tolerance of 2 leaves room
// for rounding in the interpolation steps.
TEST_F(Raster, GouraudTriangleInterpolatesColour) {
    Prim(3 | kIip);
    W(gsreg::kRgbaq, Rgbaq(255, 0, 0, 128));
    Vertex(0, 0);
    W(gsreg::kRgbaq, Rgbaq(0, 255, 0, 128));
    Vertex(32, 0);
    W(gsreg::kRgbaq, Rgbaq(0, 0, 255, 128));
    Vertex(0, 32);
    for (auto [x, y] : {std::pair{0, 0}, {8, 8}, {16, 4}, {2, 20}, {10, 10}}) {
        const uint32_t p = Px(x, y);
        EXPECT_NEAR(static_cast<int>(p & 255), 255 * (32 - x - y) / 32, 2) << x << "," << y;
        EXPECT_NEAR(static_cast<int>((p >> 8) & 255), 255 * x / 32, 2) << x << "," << y;
        EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 255 * y / 32, 2) << x << "," << y;
    }
}

TEST_F(Raster, SpriteCoversStartToEndExclusive) {
    Prim(6);
    W(gsreg::kRgbaq, Rgbaq(1, 1, 1, 1));
    W(gsreg::kXyz2, Xyz(1 * 16 + 8, 1 * 16, 0)); // x from 1.5: first pixel 2
    W(gsreg::kXyz2, Xyz(5 * 16, 3 * 16 + 1, 0)); // y to 3 + 1/16: row 3 included
    EXPECT_EQ(Art(6, 5), "......\n"
                         "..###.\n"
                         "..###.\n"
                         "..###.\n"
                         "......\n");
}

// 16 x 16 texture of every 8-bit index, its colour table stored as a 16 x 16
// 32-bit image in storage mode 1 (index bits 3 and 4 swapped in position).
class T8Sprite : public Raster, public ::testing::WithParamInterface<bool> {};

TEST_P(T8Sprite, TexturedFrom8BitTextureThroughColourTable) {
    std::vector<uint64_t> tex(16 * 16 / 8);
    // Packs eight texels into each 64-bit word, the lowest byte first. Index 10, for example, goes
    // to word 1, bits 16 to 23.
    for (int i = 0; i < 256; i++)
        tex[i / 8] |= static_cast<uint64_t>(i) << ((i % 8) * 8);
    Upload(0x400, 1, psm::kT8, 0, 0, 16, 16, tex);
    // Red is the index itself, so no two entries share a colour and a wrong lookup cannot pass by
    // chance. The other channels vary too, which exposes swapped bytes.
    auto colour = [](uint32_t i) {
        return i | ((255 - i) << 8) | ((i * 7 & 255) << 16) | (0x80u << 24);
    };
    std::vector<uint64_t> clut(16 * 16 / 2);
    // Here p is the position in the stored image and i the table entry that belongs there.
    // Position 8 holds entry 16 and position 16 holds entry 8, so the first row carries entries 0
    // to 7 and then 16 to 23.
    for (uint32_t p = 0; p < 256; p++) {
        const uint32_t i = (p & 0xE7) | ((p & 8) << 1) | ((p & 0x10) >> 1);
        clut[p / 2] |= static_cast<uint64_t>(colour(i)) << ((p % 2) * 32);
    }
    Upload(0x800, 1, psm::kCt32, 0, 0, 16, 16, clut);
    // The last argument asks for a table load, which happens during this very write, so the table
    // must already be in memory. Texture function 1 passes the texel through unchanged, which
    // allows an exact comparison below.
    W(gsreg::kTex0_1, Tex0(0x400, 1, psm::kT8, 4, 4, true, 1, 0x800, psm::kCt32, 0, 0, 1));
    // Depth writes take the sprite off its fast path onto the per-pixel one.
    W(gsreg::kZbuf_1, Zbuf(16, psm::kZ32, GetParam()));
    Prim(6 | kTme | kFst);
    W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128));
    W(gsreg::kUv, Uv(0, 0));
    Vertex(0, 0);
    W(gsreg::kUv, Uv(16 * 16, 16 * 16));
    Vertex(16, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(Px(x, y), colour(y * 16 + x)) << x << "," << y;
    EXPECT_EQ(Px(16, 0), 0u);
}
// The parameter is the depth mask: false writes depth and true does not, so the same picture is
// checked on both drawing paths.
INSTANTIATE_TEST_SUITE_P(DepthMask, T8Sprite, ::testing::Bool());

// 4-bit texture, 16-bit table in storage mode 2 (a row of a buffer at
// COU x 16, COV), at table offset CSA 1; TEXA gives the alpha.
TEST_F(Raster, FourBitTextureWithStorageMode2TableAndOffset) {
    // The whole 16 x 1 texture fits in one word, four bits for each texel, and texel i holds index
    // i.
    std::vector<uint64_t> tex(1);
    for (int i = 0; i < 16; i++)
        tex[0] |= static_cast<uint64_t>(i) << (i * 4);
    Upload(0x400, 1, psm::kT4, 0, 0, 16, 1, tex);
    std::vector<uint64_t> row(4);
    for (int i = 0; i < 16; i++) {
        // Red rises with i, blue falls from 31, green stays zero, and the top bit is set for odd
        // entries. That bit is what later selects between the two TEXA alphas.
        const uint64_t c =
            (i & 31) | (static_cast<uint64_t>(31 - i) << 10) | ((i & 1) ? 0x8000 : 0);
        row[i / 4] |= c << ((i % 4) * 16);
    }
    // The table sits at x = 16, y = 2 of a buffer of width 1. The TEXCLUT value on the next line
    // must name the same place: width 1, a column offset of 1 x 16 and row 2. It has to be written
    // before TEX0, whose write does the load.
    Upload(0x800, 1, psm::kCt16, 16, 2, 16, 1, row);
    W(gsreg::kTexclut, 1 | (1 << 6) | (2 << 12));
    W(gsreg::kTexa, 0x40 | (0x90ull << 32));
    W(gsreg::kTex0_1, Tex0(0x400, 1, psm::kT4, 4, 0, true, 1, 0x800, psm::kCt16, 1, 1, 1));
    // Offset 1 moves the load by 16 entries, so colour 3 lands in entry 19. Checking the table
    // here separates a load error from a lookup error in the drawing that follows.
    EXPECT_EQ(gs->Clut()[16 + 3], (3 | (28 << 10) | 0x8000));
    Prim(6 | kTme | kFst);
    W(gsreg::kUv, Uv(0, 0));
    Vertex(0, 0);
    W(gsreg::kUv, Uv(16 * 16, 16));
    Vertex(16, 1);
    for (uint32_t i = 0; i < 16; i++) {
        // Five-bit channels widen by a shift of three with zeros below. For i = 3, red is 0x18,
        // blue is 28 << 3 = 0xE0 and the set top bit picks 0x90, giving 0x90E00018.
        const uint32_t want = (i << 3) | (((31 - i) << 3) << 16) | ((i & 1 ? 0x90u : 0x40u) << 24);
        EXPECT_EQ(Px(i, 0), want) << i;
    }
}

TEST_F(Raster, ColourTableLoadRulesFollowCld) {
    gs->memory().WritePixel(psm::kCt32, 0x800, 1, 0, 0, 0x11);
    gs->memory().WritePixel(psm::kCt32, 0x900, 1, 0, 0, 0x22);
    // Writes TEX0 with a given load control and table base, then returns entry 0. Each base holds
    // a different value there, so the result tells which table was loaded last. The calls build on
    // one another through the remembered bases and must stay in this order.
    auto tex0 = [&](uint32_t cld, uint32_t cbp) {
        W(gsreg::kTex0_1, Tex0(0, 1, psm::kT8, 4, 4, false, 1, cbp, psm::kCt32, 0, 0, cld));
        return gs->Clut()[0];
    };
    EXPECT_EQ(tex0(2, 0x800), 0x11); // load, CBP0 = 0x800
    EXPECT_EQ(tex0(4, 0x900), 0x22); // CBP0 differs: load, CBP0 = 0x900
    EXPECT_EQ(tex0(0, 0x800), 0x22); // no load
    // Changing the memory behind the remembered base makes a skipped load visible: the next call
    // must still return the old 0x22, and the one after it the new 0x33.
    gs->memory().WritePixel(psm::kCt32, 0x900, 1, 0, 0, 0x33);
    EXPECT_EQ(tex0(4, 0x900), 0x22); // CBP0 is 0x900: no load
    EXPECT_EQ(tex0(5, 0x900), 0x33); // CBP1 differs: load
    EXPECT_EQ(tex0(1, 0x800), 0x11);
    EXPECT_EQ(tex0(3, 0x800), 0x11); // load, CBP1 = 0x800
    EXPECT_EQ(tex0(5, 0x800), 0x11);
    // Non-indexed formats never load.
    W(gsreg::kTex0_1, Tex0(0, 1, psm::kCt32, 4, 4, false, 1, 0x900, psm::kCt32, 0, 0, 1));
    // Base 0x900 holds 0x33 by now, so a load by the 32-bit format would have replaced the 0x11.
    EXPECT_EQ(gs->Clut()[0], 0x11);
}

// One blend setting with the colour drawn and the colour expected. Both are packed with red in the
// low byte and alpha in the high one, over a destination of 0x80204060.
struct Blend {
    uint64_t alpha;
    bool pabe, colclamp;
    uint32_t src, want;
};
class Blending : public GsTest, public ::testing::WithParamInterface<Blend> {};

// The destination is laid down before the blend registers change, and again before the point,
// because the first blend has already altered the pixels under it. Both paths must give the same
// result from the same destination.
TEST_P(Blending, MixesSourceAndDestination) {
    const Blend b = GetParam();
    Sprite(0, 0, 4, 4, 0x80204060);
    W(gsreg::kAlpha_1, b.alpha);
    W(gsreg::kPabe, b.pabe);
    W(gsreg::kColclamp, b.colclamp);
    Prim(6 | kAbe);
    W(gsreg::kRgbaq, Rgbaq(b.src & 255, (b.src >> 8) & 255, (b.src >> 16) & 255, b.src >> 24));
    Vertex(0, 0);
    Vertex(4, 4);
    EXPECT_EQ(Px(1, 1), b.want);
    // The same through a point (the per-pixel path).
    Sprite(0, 0, 4, 4, 0x80204060);
    Prim(0 | kAbe);
    W(gsreg::kRgbaq, Rgbaq(b.src & 255, (b.src >> 8) & 255, (b.src >> 16) & 255, b.src >> 24));
    Vertex(2, 2);
    EXPECT_EQ(Px(2, 2), b.want);
}

// In the first case red is (0xC8 - 0x60) x 0x40 >> 7 = 52, plus 0x60 gives 0x94. In the second,
// 0xF0 + 0x60 = 0x150 is held at 0xFF; the third keeps only the low byte, 0x50. Alpha is not
// blended in any case: the source's own is written.
INSTANTIATE_TEST_SUITE_P(Cases, Blending,
                         ::testing::Values(
                             // (Cs - Cd) x As >> 7 + Cd
                             Blend{Alpha(0, 1, 0, 1), false, true, 0x403264C8, 0x40295294},
                             // (Cs - 0) x FIX >> 7 + Cd, clamped or wrapped
                             Blend{Alpha(0, 2, 2, 1, 0x80), false, true, 0x00F0F0F0, 0x00FFFFFF},
                             Blend{Alpha(0, 2, 2, 1, 0x80), false, false, 0x00F0F0F0, 0x00103050},
                             // (Cd - Cs) x Ad >> 7 + 0
                             Blend{Alpha(1, 0, 1, 2), false, true, 0x00100810, 0x00103850},
                             // PABE: source alpha below 0x80 is not blended
                             Blend{Alpha(0, 2, 2, 1, 0x80), true, true, 0x40010101, 0x40010101}));

struct AlphaCase {
    uint32_t atst, aref, afail;
    uint32_t wantFrame, wantZ;
};
class AlphaTest : public GsTest, public ::testing::WithParamInterface<AlphaCase> {};

// Every pass starts from frame 0x11111111 and depth 5, then draws alpha 0x20 at depth 9. Depth
// compare 1 accepts everything, so the alpha test alone decides the outcome, and the two expected
// values show separately which buffer was written.
TEST_P(AlphaTest, FailModesChooseWhatIsWritten) {
    const AlphaCase c = GetParam();
    W(gsreg::kZbuf_1, Zbuf(16, psm::kZ32, false));
    for (int kind : {6, 0}) { // sprite, point
        Sprite(0, 0, 4, 4, 0x11111111, 5);
        W(gsreg::kTest_1, TestReg(true, c.atst, c.aref, c.afail, true, 1));
        Prim(kind);
        W(gsreg::kRgbaq, Rgbaq(0x50, 0x40, 0x30, 0x20));
        Vertex(2, 2, 9);
        if (kind == 6)
            Vertex(4, 4, 9);
        EXPECT_EQ(Px(2, 2), c.wantFrame) << kind;
        EXPECT_EQ(Zv(2, 2), c.wantZ) << kind;
        // The alpha test must be off again before the next pass, otherwise it would also apply to
        // the sprite that restores the background.
        W(gsreg::kTest_1, TestReg(false, 1, 0, 0, true, 1));
    }
}

// The drawn alpha is 0x20, so each reference sits on or next to the boundary of its comparison: 5
// passes at 0x20 because equality counts, while 2 fails there. With fail mode 3 the frame keeps
// its old alpha 0x11 and takes the new colour, giving 0x11304050.
INSTANTIATE_TEST_SUITE_P(Cases, AlphaTest,
                         ::testing::Values(AlphaCase{5, 0x20, 0, 0x20304050, 9}, // passes
                                           AlphaCase{5, 0x80, 0, 0x11111111, 5}, // keep
                                           AlphaCase{5, 0x80, 1, 0x20304050, 5}, // frame only
                                           AlphaCase{5, 0x80, 2, 0x11111111, 9}, // depth only
                                           AlphaCase{5, 0x80, 3, 0x11304050, 5}, // RGB only
                                           AlphaCase{0, 0, 0, 0x11111111, 5},    // never
                                           AlphaCase{2, 0x20, 0, 0x11111111, 5}, // less
                                           AlphaCase{3, 0x20, 0, 0x20304050, 9}, // lequal
                                           AlphaCase{4, 0x21, 0, 0x11111111, 5}, // equal
                                           AlphaCase{6, 0x1F, 0, 0x20304050, 9}, // greater
                                           AlphaCase{7, 0x20, 0, 0x11111111, 5}));

// The left two pixels have the alpha bit set and the right two have it clear. Each pass offers a
// point to both halves, and the destination's bit decides which is drawn.
TEST_F(Raster, DestinationAlphaTestReadsTheFramesAlphaBit) {
    Sprite(0, 0, 2, 1, 0x80000000);
    Sprite(2, 0, 4, 1, 0x00000000);
    for (bool datm : {false, true}) {
        W(gsreg::kTest_1, TestReg(false, 1, 0, 0, true, 1, true, datm));
        Prim(0);
        // The alpha written matches the bit being tested for. Had the first pass left 0x80 at x =
        // 3, the second pass would find the bit set there and overwrite the 1 with a 2.
        W(gsreg::kRgbaq, Rgbaq(datm ? 2 : 1, 0, 0, datm ? 0x80 : 0));
        Vertex(1, 0);
        Vertex(3, 0);
    }
    EXPECT_EQ(Px(1, 0), 0x80000002u); // alpha bit 1: only DATM 1 draws
    EXPECT_EQ(Px(3, 0), 0x00000001u); // bit 0: only DATM 0 draws
}

struct DepthCase {
    uint32_t ztst, z;
    bool drawn;
};
class DepthTest : public GsTest, public ::testing::WithParamInterface<DepthCase> {};

// The background must be drawn before TEST takes the comparison under test, since case 0 would
// reject it. The left half then gets a sprite and the right half a triangle at the same depth.
// Depth is checked along with colour because a rejected pixel must leave both alone.
TEST_P(DepthTest, ComparesWithTheStoredDepth) {
    const DepthCase c = GetParam();
    W(gsreg::kZbuf_1, Zbuf(16, psm::kZ32, false));
    Sprite(0, 0, 16, 8, 0x01010101, 100);
    W(gsreg::kTest_1, TestReg(false, 1, 0, 0, true, c.ztst));
    Sprite(0, 0, 8, 8, 0x02020202, c.z); // the block fill path
    Prim(3);                             // the per-pixel path
    W(gsreg::kRgbaq, Rgbaq(3, 3, 3, 3));
    Vertex(8, 0, c.z);
    Vertex(16, 0, c.z);
    Vertex(8, 8, c.z);
    EXPECT_EQ(Px(4, 4), c.drawn ? 0x02020202u : 0x01010101u);
    EXPECT_EQ(Zv(4, 4), c.drawn ? c.z : 100u);
    EXPECT_EQ(Px(9, 1), c.drawn ? 0x03030303u : 0x01010101u);
    EXPECT_EQ(Zv(9, 1), c.drawn ? c.z : 100u);
}

// Larger depths pass. Comparison 0 rejects even 200 and 1 accepts even 50, against the stored 100.
// Comparisons 2 and 3 differ only on equality: at 100 the first draws and the second does not.
INSTANTIATE_TEST_SUITE_P(Cases, DepthTest,
                         ::testing::Values(DepthCase{0, 200, false}, DepthCase{1, 50, true},
                                           DepthCase{2, 50, false}, DepthCase{2, 100, true},
                                           DepthCase{3, 100, false}, DepthCase{3, 101, true}));

// 0x12345 does not fit in 16 bits and must become 0xFFFF; dropping the high bits would leave
// 0x2345. The depth base of 16 counts pages of 32 blocks, so the same place in blocks is 16 x 32.
TEST_F(Raster, SixteenBitDepthClampsAndKeepsItsOwnArrangement) {
    W(gsreg::kZbuf_1, Zbuf(16, psm::kZ16, false));
    W(gsreg::kTest_1, TestReg(false, 1, 0, 0, true, 2));
    Prim(0);
    W(gsreg::kRgbaq, Rgbaq(9, 9, 9, 9));
    Vertex(3, 3, 0x12345);
    EXPECT_EQ(Px(3, 3, psm::kZ16, 16 * 32), 0xFFFFu);
    EXPECT_EQ(Px(3, 3), 0x09090909u);
}

TEST_F(Raster, ScissorBoundsAreInclusive) {
    W(gsreg::kScissor_1, Scissor(10, 20, 5, 8));
    Sprite(0, 0, 64, 64, 0xFFFFFFFF);
    int n = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            n += Px(x, y) != 0;
    // Columns 10 to 20 are 11 and rows 5 to 8 are 4, because both limits belong to the area.
    EXPECT_EQ(n, 11 * 4);
    EXPECT_NE(Px(10, 5), 0u);
    EXPECT_NE(Px(20, 8), 0u);
    EXPECT_EQ(Px(21, 8), 0u);
    EXPECT_EQ(Px(10, 9), 0u);
    // Triangles and points too.
    Prim(3);
    Vertex(0, 0);
    Vertex(64, 0);
    Vertex(0, 64);
    Prim(0);
    Vertex(30, 30);
    // The area is already full, so this count can rise only if the triangle or the point, at (30,
    // 30), writes outside the scissor.
    n = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            n += Px(x, y) != 0;
    EXPECT_EQ(n, 11 * 4);
}

// 8 x 8 texture whose texel holds its own position.
class Textured : public GsTest {
  protected:
    // Red holds the column and green the row, so a pixel names the texel it came from. Texel 11 is
    // column 3, row 1, stored as 0xFF000103 in the upper half of word 5.
    void SetUp() override {
        GsTest::SetUp();
        std::vector<uint64_t> tex(8 * 8 / 2);
        for (uint32_t i = 0; i < 64; i++)
            tex[i / 2] |= static_cast<uint64_t>((i % 8) | ((i / 8) << 8) | 0xFF000000u)
                          << ((i % 2) * 32);
        Upload(0x400, 1, psm::kCt32, 0, 0, 8, 8, tex);
        W(gsreg::kTex0_1, Tex0(0x400, 1, psm::kCt32, 3, 3, true, 1));
    }
    // Draws one textured point and returns column | row << 8 of the texel used. The coordinates
    // are in sixteenths of a texel. Texture function 1 from SetUp keeps the vertex colour out of
    // the result.
    uint32_t PointAt(int u16, int v16) {
        Prim(0 | kTme | kFst);
        W(gsreg::kUv, Uv(u16, v16));
        Vertex(1, 1);
        return Px(1, 1) & 0xFFFF;
    }
};

struct WrapCase {
    uint64_t clamp;
    int u;
    uint32_t texel;
};
class WrapModes : public Textured, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapModes, MapCoordinatesOutsideTheTexture) {
    const WrapCase c = GetParam();
    W(gsreg::kClamp_1, c.clamp);
    // Adding 8 sixteenths aims at the centre of the texel, away from any rounding at its border.
    // The vertical coordinate stays in row 0, so the result is simply the column.
    EXPECT_EQ(PointAt(c.u * 16 + 8, 8), c.texel);
}

// Builds the horizontal half of the CLAMP value. The vertical mode stays 0, which is repeat,
// unless the caller ORs it in.
constexpr uint64_t Clamp(uint32_t wms, uint32_t minu, uint32_t maxu) {
    return wms | (minu << 4) | (static_cast<uint64_t>(maxu) << 14);
}
// Repeat takes 9 to 9 & 7 = 1, and clamp takes 12 to the last texel, 7. Mode 2 limits the column
// to 2 to 5. Mode 3 uses its two values as a mask and fixed bits: (9 & 3) | 4 = 5, and (5 & 1) | 2
// = 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapModes,
    ::testing::Values(WrapCase{Clamp(0, 0, 0), 9, 1}, WrapCase{Clamp(1, 0, 0), 12, 7},
                      WrapCase{Clamp(2, 2, 5), 0, 2}, WrapCase{Clamp(2, 2, 5), 7, 5},
                      WrapCase{Clamp(2, 2, 5), 3, 3}, WrapCase{Clamp(3, 3, 4), 9, 5},
                      WrapCase{Clamp(3, 1, 2), 5, 3}));

TEST_F(Textured, StqIsDividedPerPixel) {
    // Along a line from q 1 to q 0.25 with s/q from 0 to 1, the middle pixel
    // sees s/q = 0.125 / 0.625 = 0.2 of the width, not the affine 0.5.
    W(gsreg::kTex0_1, Tex0(0x400, 1, psm::kCt32, 3, 3, true, 1));
    Prim(1 | kTme);
    W(gsreg::kSt, 0);
    W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128, 1.0f));
    Vertex(0, 0);
    // S is sent already multiplied by Q, so 0.25 with Q 0.25 means the full width. Q travels in
    // RGBAQ, so both registers must be written before the vertex that takes them. The middle pixel
    // then falls at 1.6 texels, column 1, where affine mapping would give column 4.
    W(gsreg::kSt, St(0.25f, 0.0f));
    W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128, 0.25f));
    Vertex(16, 0);
    EXPECT_EQ(Px(8, 0) & 0xFF, 1u); // 0.2 x 8 texels
    EXPECT_EQ(Px(0, 0) & 0xFF, 0u);
}

TEST_F(Raster, BilinearFilterBlendsNeighbouringTexels) {
    // The low half of the word is texel 0, with red 0, and the high half is texel 1, with red
    // 0xA0.
    std::vector<uint64_t> tex = {0xFF0000A0FF000000ull};
    Upload(0x400, 1, psm::kCt32, 0, 0, 2, 1, tex);
    W(gsreg::kTex0_1, Tex0(0x400, 1, psm::kCt32, 1, 0, true, 1));
    W(gsreg::kClamp_1, Clamp(1, 0, 0) | (1 << 2));
    W(gsreg::kTex1_1, 1 | (1 << 5)); // fixed level 0, linear magnification
    Prim(0 | kTme | kFst);
    W(gsreg::kUv, Uv(16, 8)); // halfway between the texel centres 0.5 and 1.5
    Vertex(0, 0);
    EXPECT_EQ(Px(0, 0) & 0xFF, 0x50u);
    // Without the magnification bit the nearest texel is used. The coordinate is still 1.0, which
    // lies in texel 1, so the point shows the full 0xA0 instead of the average.
    W(gsreg::kTex1_1, 1);
    Vertex(1, 0);
    EXPECT_EQ(Px(1, 0) & 0xFF, 0xA0u);
}

struct TfxCase {
    uint32_t tfx;
    bool tcc;
    uint32_t want;
};
class TextureFunction : public GsTest, public ::testing::WithParamInterface<TfxCase> {};

// A single texel, 0x6080C040, meets the vertex colour 0x30FF8040, so the result depends only on
// the function and on whether the texture supplies alpha.
TEST_P(TextureFunction, CombinesTexelAndVertexColour) {
    const TfxCase c = GetParam();
    std::vector<uint64_t> tex = {0x6080C040ull};
    Upload(0x400, 1, psm::kCt32, 0, 0, 1, 1, tex);
    W(gsreg::kTex0_1, Tex0(0x400, 1, psm::kCt32, 0, 0, c.tcc, c.tfx));
    Prim(0 | kTme | kFst);
    W(gsreg::kRgbaq, Rgbaq(0x40, 0x80, 0xFF, 0x30));
    W(gsreg::kUv, Uv(8, 8));
    Vertex(0, 0);
    EXPECT_EQ(Px(0, 0), c.want);
}

// Function 0 multiplies with 0x80 as one: red 0x40 x 0x40 >> 7 = 0x20 and alpha 0x60 x 0x30 >> 7 =
// 0x24. Function 1 takes the texel. Functions 2 and 3 add the vertex alpha to the product, so red
// is 0x50 and blue stops at 0xFF. In alpha, 2 adds both to 0x90 while 3 keeps the texel's 0x60.
// Without texture alpha the vertex's 0x30 remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureFunction,
    ::testing::Values(TfxCase{0, true, 0x24FFC020}, TfxCase{0, false, 0x30FFC020},
                      TfxCase{1, true, 0x6080C040}, TfxCase{1, false, 0x3080C040},
                      TfxCase{2, true, 0x90FFF050}, TfxCase{2, false, 0x30FFF050},
                      TfxCase{3, true, 0x60FFF050}));

TEST_F(Raster, FogMixesTowardsTheFogColour) {
    W(gsreg::kFogcol, 0x0000FF);
    Prim(0 | kFge);
    W(gsreg::kRgbaq, Rgbaq(0, 200, 0, 0x80));
    // The fog factor sits in the top byte of XYZF2 and weighs the drawn colour; the rest of 255
    // weighs the fog colour. Alpha takes no part and stays 0x80.
    W(gsreg::kXyzf2, Xyz(16, 16, 0) | (0x40ull << 56));
    EXPECT_EQ(Px(1, 1), 0x800032BEu); // red (191 x 255) >> 8, green (64 x 200) >> 8
}

TEST_F(Raster, DitherAndSixteenBitFrame) {
    W(gsreg::kFrame_1, Frame(0, 1, psm::kCt16));
    // Row 0 is in the low 16 bits, 0x3524, one nibble for each column from the lowest up. The low
    // three bits are signed, so 4 stands for -4 and 5 for -3.
    W(gsreg::kDimx, 0x6071243571603524ull);
    W(gsreg::kDthe, 1);
    Prim(6);
    W(gsreg::kRgbaq, Rgbaq(100, 100, 100, 0x80));
    Vertex(0, 0);
    Vertex(4, 4);
    // Matrix row 0 is -4 2 -3 3: 96 and 102 over eight.
    EXPECT_EQ(Px(0, 0, psm::kCt16), 0x8000u | 12 | (12 << 5) | (12 << 10));
    EXPECT_EQ(Px(1, 0, psm::kCt16), 0x8000u | 12 | (12 << 5) | (12 << 10));
    EXPECT_EQ(Px(3, 0, psm::kCt16), 0x8000u | 12 | (12 << 5) | (12 << 10));
    EXPECT_EQ(Px(0, 1, psm::kCt16), 0x8000u | 12 | (12 << 5) | (12 << 10));
    // Undithered, 102 would give 12 in both pixels. The offsets -4 and 2 push them to either side
    // of 104, the point where the five-bit value becomes 13, so this pair proves the matrix is
    // applied.
    W(gsreg::kRgbaq, Rgbaq(102, 102, 102, 0x80));
    Vertex(0, 0);
    Vertex(4, 4);
    EXPECT_EQ(Px(0, 0, psm::kCt16) & 31, 12u); // 98
    EXPECT_EQ(Px(1, 0, psm::kCt16) & 31, 13u); // 104
}

// Set mask bits protect the frame. The first mask keeps alpha 0x11 and green 0x33, and lets red
// and blue through. The bit FBA adds to alpha is masked there as well. The second mask opens only
// alpha, where the drawn 0x00 becomes 0x80.
TEST_F(Raster, FrameMaskAndFbaKeepAndSetBits) {
    Sprite(0, 0, 8, 8, 0x11223344);
    W(gsreg::kFrame_1, Frame(0, 1, psm::kCt32, 0xFF00FF00));
    W(gsreg::kFba_1, 1);
    Sprite(0, 0, 8, 8, 0x00AABBCC);
    EXPECT_EQ(Px(0, 0), 0x11AA33CCu);
    W(gsreg::kFrame_1, Frame(0, 1, psm::kCt32, 0x00FFFFFF));
    Prim(0);
    Vertex(9, 9);
    EXPECT_EQ(Px(9, 9), 0x80000000u);
}

// Records what the register side hands to the back end.
struct Recorder : GsRasterBackend {
    std::vector<GsPrimitive> prims;
    void Draw(const GsPrimitive &p) override { prims.push_back(p); }
};

// Vertex i is placed at x = i, so the recorded positions tell which vertices each primitive took.
// Strips reuse the latest vertices, the fan keeps vertex 0, and type 7 draws nothing.
TEST_F(GsTest, VertexQueueKicksByPrimitiveType) {
    Recorder rec;
    gs->SetBackend(&rec);
    struct Case {
        uint32_t type, vertices;
        std::vector<std::vector<int>> want; // vertex x of each primitive
    } cases[] = {{0, 2, {{0}, {1}}},
                 {1, 4, {{0, 1}, {2, 3}}},
                 {2, 4, {{0, 1}, {1, 2}, {2, 3}}},
                 {3, 6, {{0, 1, 2}, {3, 4, 5}}},
                 {4, 5, {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}},
                 {5, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
                 {6, 4, {{0, 1}, {2, 3}}},
                 {7, 3, {}}};
    for (const Case &c : cases) {
        rec.prims.clear();
        // Writing PRIM also empties the vertex queue, so vertices left over from a strip or fan
        // cannot join the next case.
        Prim(c.type);
        for (uint32_t i = 0; i < c.vertices; i++)
            W(gsreg::kXyz2, Xyz(static_cast<int>(i) * 16, 0, 0));
        ASSERT_EQ(rec.prims.size(), c.want.size()) << c.type;
        for (size_t p = 0; p < c.want.size(); p++) {
            ASSERT_EQ(rec.prims[p].count, c.want[p].size());
            for (size_t v = 0; v < c.want[p].size(); v++)
                EXPECT_EQ(rec.prims[p].v[v].x, c.want[p][v] * 16) << c.type << " " << p;
        }
    }
    // The recorder is a local of this test, so it is detached before it goes out of scope.
    gs->SetBackend(nullptr);
}

TEST_F(GsTest, Xyz3AddsWithoutDrawingAndPrimResetsTheQueue) {
    Recorder rec;
    gs->SetBackend(&rec);
    Prim(4);
    W(gsreg::kXyz2, Xyz(0, 0, 0));
    W(gsreg::kXyz2, Xyz(16, 0, 0));
    // This third vertex completes a triangle but must not draw it. It still moves the queue on, so
    // the next vertex draws 16, 32, 48 and not the triangle starting at 0.
    W(gsreg::kXyzf3, Xyz(32, 0, 0));
    EXPECT_TRUE(rec.prims.empty());
    W(gsreg::kXyz2, Xyz(48, 0, 0));
    ASSERT_EQ(rec.prims.size(), 1u);
    EXPECT_EQ(rec.prims[0].v[0].x, 16);
    Prim(3);
    W(gsreg::kXyz2, Xyz(0, 0, 0));
    W(gsreg::kXyz2, Xyz(0, 0, 0));
    // The two waiting vertices are dropped here. Were they kept, the next vertex would complete a
    // second triangle and the count would no longer be 1.
    Prim(3);
    W(gsreg::kXyz2, Xyz(0, 0, 0));
    W(gsreg::kNop, ~0ull); // an A+D no-operation
    EXPECT_EQ(rec.prims.size(), 1u);
    gs->SetBackend(nullptr);
}

TEST_F(GsTest, PrimitiveCarriesItsContextAndOffset) {
    Recorder rec;
    gs->SetBackend(&rec);
    W(gsreg::kXyoffset_2, (2048ull << 4) | ((2048ull << 4) << 32));
    W(gsreg::kFrame_2, Frame(70, 10, psm::kCt16));
    // With 0 here the attributes and the context come from PRMODE, while the primitive type still
    // comes from PRIM. The frame and offset are set only for context 2, so finding them in the
    // primitive proves that context was used.
    W(gsreg::kPrmodecont, 0);
    W(gsreg::kPrmode, kAbe | (1 << 9)); // context 2, blending
    Prim(0 | kTme);                     // attributes come from PRMODE instead
    W(gsreg::kRgbaq, Rgbaq(1, 2, 3, 4, 0.5f));
    W(gsreg::kXyzf2, Xyz((2048 + 5) * 16, (2048 + 6) * 16, 77) | (9ull << 56));
    ASSERT_EQ(rec.prims.size(), 1u);
    const GsPrimitive &p = rec.prims[0];
    EXPECT_EQ(p.v[0].x, 5 * 16);
    EXPECT_EQ(p.v[0].y, 6 * 16);
    EXPECT_EQ(p.v[0].z, 77u);
    EXPECT_EQ(p.v[0].f, 9);
    EXPECT_EQ(p.v[0].q, 0.5f);
    EXPECT_EQ(p.env.frame, Frame(70, 10, psm::kCt16));
    EXPECT_TRUE(gsf::kPrimAbe.Get(p.env.prim));
    EXPECT_FALSE(gsf::kPrimTme.Get(p.env.prim));
    gs->SetBackend(nullptr);
}

// A vertex takes the offset in force when it is written: XYOFFSET, PRMODE's
// context and the attribute source may change between the vertices of one
// strip without a PRIM write.
TEST_F(GsTest, VertexTakesTheOffsetInForceWhenWritten) {
    Recorder rec;
    gs->SetBackend(&rec);
    W(gsreg::kXyoffset_1, (100ull << 4) | ((200ull << 4) << 32));
    W(gsreg::kXyoffset_2, (1000ull << 4) | ((2000ull << 4) << 32));
    W(gsreg::kPrmodecont, 0);
    W(gsreg::kPrmode, 0);
    Prim(4); // a strip
    W(gsreg::kXyz2, Xyz(110 * 16, 210 * 16, 0));
    W(gsreg::kXyoffset_1, (50ull << 4) | ((60ull << 4) << 32));
    W(gsreg::kXyz2, Xyz(110 * 16, 210 * 16, 0));
    W(gsreg::kPrmode, 1 << 9); // context 2 from here on
    W(gsreg::kXyz2, Xyz(1010 * 16, 2020 * 16, 0));
    W(gsreg::kPrmodecont, 1); // PRIM's attributes again: context 1
    W(gsreg::kXyz2, Xyz(53 * 16, 64 * 16, 0));
    ASSERT_EQ(rec.prims.size(), 2u);
    // Vertex 0 is 110 - 100 and 210 - 200. Vertex 1 has the same input but the new offset, giving
    // 60 and 150. Vertex 2 uses context 2, giving 10 and 20. Vertex 3 returns to context 1 with
    // its changed offset, giving 3 and 4. It is the last vertex of the strip's second triangle.
    const int want[4][2] = {{10, 10}, {60, 150}, {10, 20}, {3, 4}};
    const GsVertex *got[4] = {&rec.prims[0].v[0], &rec.prims[0].v[1], &rec.prims[0].v[2],
                              &rec.prims[1].v[2]};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(got[i]->x, want[i][0] * 16) << "vertex " << i;
        EXPECT_EQ(got[i]->y, want[i][1] * 16) << "vertex " << i;
    }
    gs->SetBackend(nullptr);
}

} // namespace

namespace {

using namespace gstest;

// Three levels of one colour each; Q sets the level of detail log2(1/Q).
TEST_F(GsTest, MipmapLevelFollowsQOrK) {
    const uint32_t colour[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    const uint32_t base[3] = {0x400, 0x500, 0x600};
    for (int n = 0; n < 3; n++) {
        const uint32_t size = 8u >> n;
        std::vector<uint64_t> img(size * size / 2,
                                  colour[n] | (static_cast<uint64_t>(colour[n]) << 32));
        Upload(base[n], 1, psm::kCt32, 0, 0, size, size, img);
    }
    W(gsreg::kTex0_1, Tex0(base[0], 1, psm::kCt32, 3, 3, true, 1));
    // Each smaller level has its own base and buffer width here: level 1 in the low bits, level 2
    // from bit 20.
    W(gsreg::kMiptbp1_1,
      base[1] | (1ull << 14) | (static_cast<uint64_t>(base[2]) << 20) | (1ull << 34));
    // The largest level is 2, so Q 0.125, which asks for level 3, still gives level 2. K is in
    // sixteenths, so 16 forces level 1 even at Q 1. With L = 1, Q 0.5 moves from level 1 to level
    // 2.
    const struct {
        uint64_t tex1;
        float q;
        uint32_t want;
    } cases[] = {
        {(2 << 2) | (2 << 6), 1.0f, colour[0]},
        {(2 << 2) | (2 << 6), 0.5f, colour[1]},
        {(2 << 2) | (2 << 6), 0.25f, colour[2]},
        {(2 << 2) | (2 << 6), 0.125f, colour[2]},
        {1 | (2 << 2) | (2 << 6) | (16ull << 32), 1.0f, colour[1]}, // fixed K = 1
        {(2 << 2) | (0 << 6), 0.25f, colour[0]},                    // minification without levels
        {(2 << 2) | (2 << 6) | (1 << 19), 0.5f, colour[2]},         // L = 1 doubles the level
    };
    int x = 0;
    for (const auto &c : cases) {
        W(gsreg::kTex1_1, c.tex1);
        Prim(0 | (1 << 4));
        // Scaling S and T by Q keeps the sampled position at the middle of the texture in every
        // case, so only the level can change the colour.
        W(gsreg::kSt, St(0.5f * c.q, 0.5f * c.q));
        W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128, c.q));
        Vertex(x, 0);
        EXPECT_EQ(Px(x, 0), c.want) << x;
        x++;
    }
}

} // namespace

namespace {

using namespace gstest;

TEST_F(GsTest, ScanMaskSkipsEvenOrOddRows) {
    for (uint32_t msk : {2u, 3u}) {
        W(gsreg::kScanmsk, msk);
        // Each mask draws in columns of its own, so rows filled under mask 2 cannot be mistaken
        // for rows drawn under mask 3.
        const int x0 = msk == 2 ? 0 : 8;
        Sprite(x0, 0, x0 + 4, 4, 0xFFFFFFFF);
        Prim(3);
        Vertex(x0 + 16, 0);
        Vertex(x0 + 24, 0);
        Vertex(x0 + 16, 8);
        for (int y = 0; y < 4; y++) {
            // Mask 2 skips the even rows and mask 3 the odd ones. The sprite and the triangle must
            // agree on this.
            const bool drawn = (y & 1) == (msk == 2 ? 1 : 0);
            EXPECT_EQ(Px(x0 + 1, y) != 0, drawn) << msk << " " << y;
            EXPECT_EQ(Px(x0 + 17, y) != 0, drawn) << msk << " " << y;
        }
    }
}

TEST_F(GsTest, Tex2ChangesOnlyTheFormatAndColourTableFields) {
    gs->memory().WritePixel(psm::kCt16, 0x900, 1, 0, 0, 0x1234);
    W(gsreg::kTex0_2, Tex0(0x400, 3, psm::kCt32, 5, 6, true, 2));
    // The base, width, size and function fields differ on purpose from those in TEX0 and must be
    // ignored. The format and table fields must replace the old ones, and the load control must
    // act at once.
    W(gsreg::kTex2_2, Tex0(0x3FFF, 63, psm::kT4, 15, 15, false, 3, 0x900, psm::kCt16, 0, 2, 1));
    const uint64_t t = gs->Register(gsreg::kTex0_2);
    EXPECT_EQ(gsf::kTex0Tbp0.Get(t), 0x400u);
    EXPECT_EQ(gsf::kTex0Tbw.Get(t), 3u);
    EXPECT_EQ(gsf::kTex0Tw.Get(t), 5u);
    EXPECT_EQ(gsf::kTex0Th.Get(t), 6u);
    EXPECT_TRUE(gsf::kTex0Tcc.Get(t));
    EXPECT_EQ(gsf::kTex0Tfx.As<TexFunction>(t), TexFunction::kHighlight);
    EXPECT_EQ(gsf::kTex0Psm.Get(t), psm::kT4);
    EXPECT_EQ(gsf::kTex0Cbp.Get(t), 0x900u);
    EXPECT_EQ(gsf::kTex0Csa.Get(t), 2u);
    EXPECT_EQ(gs->Clut()[32], 0x1234); // loaded at entry 2 x 16
}

// A state register written again with its value leaves the drawing values
// (and their serial) as they are; a register whose write acts still acts.
TEST_F(GsTest, ARegisterWrittenAgainWithItsValueKeepsTheDrawingValues) {
    struct Drawn final : GsRasterBackend {
        void Draw(const GsPrimitive &p) override { prims.push_back(p); }
        std::vector<GsPrimitive> prims;
    } drawn;
    gs->SetBackend(&drawn);
    Sprite(0, 0, 8, 8, 0xFF0000FF);
    W(gsreg::kFrame_1, Frame(0, 1, psm::kCt32)); // as it is
    Sprite(8, 0, 16, 8, 0xFF0000FF);
    W(gsreg::kFrame_1, Frame(0, 1, psm::kCt32, 0xFF)); // changed
    Sprite(16, 0, 24, 8, 0xFF0000FF);
    // PRIM again with its value still starts a new primitive.
    Vertex(40, 40);
    Prim(6);
    Vertex(1, 2);
    Vertex(3, 4);
    gs->SetBackend(nullptr);
    ASSERT_EQ(drawn.prims.size(), 4u);
    // The serial marks a set of drawing values: it must stay the same across the repeated FRAME
    // write and change with the new mask.
    EXPECT_EQ(drawn.prims[1].env.serial, drawn.prims[0].env.serial);
    EXPECT_NE(drawn.prims[2].env.serial, drawn.prims[1].env.serial);
    EXPECT_EQ(drawn.prims[2].env.frame, Frame(0, 1, psm::kCt32, 0xFF));
    EXPECT_EQ(drawn.prims[3].v[0].x, 1 * 16);
    EXPECT_EQ(drawn.prims[3].v[1].y, 4 * 16);
    // TEX0 again with its value loads the colour table again.
    const uint64_t tex0 = Tex0(0, 1, psm::kT8, 4, 4, false, 1, 0x800, psm::kCt32, 0, 0, 1);
    gs->memory().WritePixel(psm::kCt32, 0x800, 1, 0, 0, 0x11);
    W(gsreg::kTex0_1, tex0);
    // The memory changes between two identical TEX0 writes, so 0x22 appears only if the second
    // write reads the table again.
    gs->memory().WritePixel(psm::kCt32, 0x800, 1, 0, 0, 0x22);
    W(gsreg::kTex0_1, tex0);
    EXPECT_EQ(gs->Clut()[0], 0x22);
}

} // namespace

namespace {

using namespace gstest;

// Whatever the engine writes, drawing stays inside local memory and ends:
// random registers and vertices, every primitive type and format.
TEST_F(GsTest, RandomRegistersAndVerticesDrawSafely) {
    uint32_t seed = 2024;
    // A small generator with a fixed seed, so the values do not depend on the clock or on another
    // random source.
    auto rnd = [&seed] {
        seed = seed * 1664525 + 1013904223;
        return seed;
    };
    auto rnd64 = [&] { return (static_cast<uint64_t>(rnd()) << 32) | rnd(); };
    const uint32_t regs[] = {
        gsreg::kFrame_1,   gsreg::kZbuf_1,    gsreg::kTex0_1,  gsreg::kTex1_1,
        gsreg::kClamp_1,   gsreg::kTest_1,    gsreg::kAlpha_1, gsreg::kScissor_1,
        gsreg::kTexa,      gsreg::kDimx,      gsreg::kDthe,    gsreg::kXyoffset_1,
        gsreg::kMiptbp1_1, gsreg::kMiptbp2_1, gsreg::kTexclut, gsreg::kFogcol,
        gsreg::kPabe,      gsreg::kFba_1,     gsreg::kScanmsk, gsreg::kColclamp};
    uint32_t x0 = 0, y0 = 0;
    for (int i = 0; i < 3000; i++) {
        W(regs[rnd() % (sizeof regs / sizeof regs[0])], rnd64());
        if (rnd() % 2) { // small areas, so the test stays quick
            x0 = rnd() % 2000;
            y0 = rnd() % 2000;
            // The scissor spans at most 48 pixels each way. It is written after the random
            // register, so it replaces a random scissor value from this round.
            W(gsreg::kScissor_1, Scissor(x0, x0 + rnd() % 48, y0, y0 + rnd() % 48));
            W(gsreg::kXyoffset_1, 0);
        }
        // The mask keeps the three type bits and the eight attribute bits above them, so every
        // type and combination of attributes can occur. Three vertices are enough to complete any
        // of the types that draw.
        W(gsreg::kPrim, rnd() & 0x7FF);
        for (int v = 0; v < 3; v++) {
            W(gsreg::kRgbaq, rnd64());
            W(gsreg::kSt, rnd64());
            W(gsreg::kUv, rnd64());
            const uint64_t xy =
                ((x0 + rnd() % 80) * 16 - 128 + rnd() % 16) |
                (static_cast<uint64_t>((y0 + rnd() % 80) * 16 - 128 + rnd() % 16) << 16);
            // Three vertices in four use the position computed from x0 and y0, and the rest are
            // fully random, including far outside the area. The upper half, which carries depth
            // and in XYZF2 fog as well, is random in both cases.
            W(rnd() & 1 ? gsreg::kXyz2 : gsreg::kXyzf2,
              (rnd() % 4 ? xy : rnd64() & 0xFFFFFFFF) | (rnd64() & ~0xFFFFFFFFull));
        }
    }
    int written = 0;
    // The random frame base can put pixels anywhere, so the whole of local memory is counted.
    for (uint32_t i = 0; i < kGsMemSize / 4; i++)
        written += gs->memory().Word(i) != 0;
    EXPECT_GT(written, 10000); // it did draw
}

} // namespace
