// A textured quad drawn with a material through the render core: the clipped
// strip goes into the material's stream, the planes stream uploads and
// selects the texture, loads the material's program and packet and links
// the geometry, the flush joins it into the frame chain, and the picture
// lands in the synthesiser's video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "golden.h"
#include "mtl_fixture.h"
#include "platform/api.h"
#include "platform/display/display.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "zocamera.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr_vu1.h"
#include "zotrig.h"

namespace {

constexpr uint32_t kFbp = 0x100; // frame buffer page
constexpr int kW = 64, kH = 64;

// The frame: a 64 x 64 32-bit buffer cleared to dark blue, no depth buffer,
// the matrix set-up program resident and VU1's double buffers set, as the
// renderer's start-up leaves them; sent before the frame chain.
std::vector<uint32_t> FrameSetup() {
    const uint32_t off = (2048 - kW / 2) * 16;
    const uint64_t ad[][2] = {
        {0x4C, kFbp | 1u << 16},
        {0x4E, 0x180 | 1ull << 32},
        {0x47, 0x30000},
        {0x18, off | uint64_t(off) << 32},
        {0x40, uint64_t(kW - 1) << 16 | uint64_t(kH - 1) << 48},
        {0x1A, 0}, // PRMODE holds the primitive's attributes
        {0x1B, 0},
        {0x00, 6},
        {0x01, 0x80401008},
        {0x05, off | uint64_t(off) << 16},
        {0x05, (off + kW * 16) | uint64_t(off + kH * 16) << 16},
    };
    const uint32_t n = sizeof ad / sizeof ad[0];
    std::vector<uint32_t> w = {ZODMA_CNT << 28 | (n + 1), 0, 0x13000000, 0x50000000 | (n + 1)};
    const uint64_t tag = n | 1ull << 15 | 1ull << 60;
    w.insert(w.end(), {uint32_t(tag), uint32_t(tag >> 32), 0xE, 0});
    for (const auto &r : ad)
        w.insert(w.end(), {uint32_t(r[1]), uint32_t(r[1] >> 32), uint32_t(r[0]), 0});
    const uint32_t lower = uint32_t(uintptr_t(ZoRndrProgramBlock(3)));
    w.insert(w.end(), {ZODMA_CALL << 28, lower, 0, 0});
    w.insert(w.end(), {ZODMA_CNT << 28, 0, 0x03000100, 0x02000180}); // double buffers, as start-up
    w.insert(w.end(), {ZODMA_END << 28, 0, 0, 0});
    return w;
}

void Send(const void *chain) {
    ZoDmaVif1SendChainNoIrq(chain, 1);
    while (ZoDmaVif1Busy())
        hw::kernel::Poll();
    hw::gfx::WaitPaths();
}

// The frame buffer as the display would encode it.
std::string Bitmap(const hw::GsMemory &mem) {
    std::vector<uint32_t> px;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            px.push_back(mem.ReadPixel(0, kFbp * 32, 1, uint32_t(x), uint32_t(y)) & 0xFFFFFF);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    return std::string(bmp.begin(), bmp.end());
}

// An unlit textured material that writes no depth, on plane 1 unless told.
ZoMtl *TexturedMaterial(int texture, int plane = 1) {
    ZoMtl *m = ZoMtlCreateOnPlane(1, plane);
    m->texture = texture;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2); // unlit
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, 3);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_FILTER, 0);
    return m;
}

// The camera looking down +z at the 64 x 64 target, as beginning a scene on
// the screen sets it.
void View() {
    const float zn = 0.5f, zf = 100.0f, g = 2.0f / 3.0f;
    const float view[16] = {512, 0, 0, 0, 0, -512, 0, 0, 32768, 32768, 0, 1, 0, 0, 1e6f, 0};
    const float clip[16] = {
        g, 0, 0, 0, 0, g, 0, 0, 0, 0, (zf + zn) / (zf - zn), 1, 0, 0, -2 * zf * zn / (zf - zn), 0};
    VuMtx vm, cm;
    std::memcpy(&vm, view, sizeof vm);
    std::memcpy(&cm, clip, sizeof cm);
    ZoRndrSetViewMatrices(&vm, &cm, &cm);
    ZoRndrSetViewHeading(0);
    const uint32_t off = (2048 - kW / 2) * 16;
    ZoRndrSetFrameReg(kFbp | 1u << 16);
    ZoRndrSetScissorOffset(off, off);
    ZoRndrSetScissor(0, 0, kW - 1, kH - 1);
}

// A square of side 2 at depth 2 (half the target wide), the texture once
// across it.
void Square(ZoRndrStream *s) {
    const ZoPrimVtx quad[4] = {
        {-1, -1, 2, 1, 0, 0, 0x80808080, 0, 1},
        {-1, 1, 2, 1, 0, 0, 0x80808080, 0, 0},
        {1, -1, 2, 1, 0, 0, 0x80808080, 1, 1},
        {1, 1, 2, 1, 0, 0, 0x80808080, 1, 0},
    };
    ZoRndrClipTriStrip3D(quad, 4, nullptr, s);
}

// A grid of cells x cells squares from (x0, y0) to (x1, y1) at depth 2, the
// texture once across it, one strip a row.
void Grid(ZoRndrStream *s, float x0, float y0, float x1, float y1, int cells) {
    for (int r = 0; r < cells; r++) {
        ZoPrimVtx row[2 * 9];
        for (int c = 0; c <= cells; c++)
            for (int k = 0; k < 2; k++) {
                const float u = float(c) / float(cells), v = float(r + k) / float(cells);
                row[2 * c + k] = {
                    x0 + (x1 - x0) * u, y1 - (y1 - y0) * v, 2, 1, 0, 0, 0x80808080, u, v};
            }
        ZoRndrClipTriStrip3D(row, 2 * (cells + 1), nullptr, s);
    }
}

// Renders the planes of mask, flushes, and sends the frame set-up and the
// frame chain to the console.
void DrawFrame(uint32_t planes) {
    ZoMtlRenderPlanes(planes);
    ZoRndrStreamFlush();
    ASSERT_NE(ZoRndrFrameChain.head, nullptr);
    const std::vector<uint32_t> setup = FrameSetup();
    void *block = ZO_MALLOC(int(setup.size() * 4 + 15));
    auto *chain = reinterpret_cast<uint32_t *>((uintptr_t(block) + 15) & ~uintptr_t(15));
    std::memcpy(chain, setup.data(), setup.size() * 4);
    Send(chain);
    Send(ZoRndrFrameChain.head);
    ZO_FREE(block);
}

void ClearPicture() {
    hw::GsMemory &mem = hw::Current()->gs.memory();
    for (uint32_t y = 0; y < kH; y++)
        for (uint32_t x = 0; x < kW; x++)
            mem.WritePixel(0, kFbp * 32, 1, x, y, 0);
    hw::gfx::ResetPath();
}

uint32_t Pixel(uint32_t x, uint32_t y) {
    return hw::Current()->gs.memory().ReadPixel(0, kFbp * 32, 1, x, y) & 0xFFFFFF;
}

class MtlGolden : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoRndrVu1Register();
    }
    void TearDown() override {
        ZoRndrVu1Unregister();
        ClearPicture();
        MtlSystem::TearDown();
    }
    // A 16 x 16 texture of four quarters, texels as the bitmap reader leaves
    // them (A, B, G, R): red, green, blue, white.
    int QuarterTexture() {
        std::vector<uint8_t> texels(16 * 16 * 4);
        const uint32_t quarter[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const uint32_t c = quarter[(y / 8) * 2 + x / 8];
                std::memcpy(&texels[size_t(4 * (y * 16 + x))], &c, 4);
            }
        ZoTexDesc d = Desc(3, 16, 16, 1, texels);
        return ZoTexCreateEmpty(&d);
    }
};

TEST_F(MtlGolden, ATexturedQuadReachesVideoMemory) {
    ZoMtl *m = TexturedMaterial(QuarterTexture());
    ZoMtlUpdate(m);
    View();
    Square(&m->stream);
    DrawFrame(1u << 1);
    EXPECT_EQ(Pixel(2, 2), 0x401008u);   // the clear
    EXPECT_EQ(Pixel(20, 20), 0x0000FFu); // top-left texel
    EXPECT_EQ(Pixel(40, 40), 0xFFFFFFu); // bottom-right
    EXPECT_GOLDEN("textured_quad.bmp", Bitmap(hw::Current()->gs.memory()));
    ZoMtlRelease(m);
}

// A material scrolling U by a quarter a second, drawn after one and after two
// seconds: its packet's row words reach the texture coordinates through the
// geometry's add-mode unpack, so the quarters move by 4 and then 8 texels
// (half the square) without the geometry changing.
TEST_F(MtlGolden, AScrolledUvMaterialAtTwoTimes) {
    ZoMtl *m = TexturedMaterial(QuarterTexture());
    m->uvAnim = 0x02; // U scrolls, V still
    m->uOffset = 0.0f;
    m->uSpeed = 0.25f;
    ZoMtlUpdate(m);
    View();
    ZoMtlAnimate(1.0f);
    EXPECT_EQ(m->paramBlock[9], 1024u);
    Square(&m->stream);
    DrawFrame(1u << 1);
    EXPECT_GOLDEN("scrolled_quad_1.bmp", Bitmap(hw::Current()->gs.memory()));
    // Two pixels a texel: the top left texels' last four, the top right
    // ones, then the top left ones' first four wrapped round.
    EXPECT_EQ(Pixel(17, 20), 0x0000FFu);
    EXPECT_EQ(Pixel(30, 20), 0xFF00FFu);
    EXPECT_EQ(Pixel(44, 20), 0x0000FFu);
    const uint32_t quarterOn = Pixel(17, 20);
    ClearPicture();

    ZoMtlAnimate(1.0f);
    EXPECT_EQ(m->paramBlock[9], 2048u);
    Square(&m->stream);
    DrawFrame(1u << 1);
    EXPECT_GOLDEN("scrolled_quad_2.bmp", Bitmap(hw::Current()->gs.memory()));
    // Half a turn: the top left of the square shows the top right quarter.
    EXPECT_EQ(Pixel(20, 20), 0xFF00FFu);
    EXPECT_NE(quarterOn, Pixel(17, 20));
    ZoMtlRelease(m);
}

// Two effect materials over the quarter texture filling the target, each a
// grid whose vertices are pushed by the frame's offset records: on the left
// type 133 (block 13: the texture laid over the screen, as type 132 lays the
// screen copy), on the right type 134 (block 14: the grid's own coordinates).
// The camera is turned about x so the records move both coordinates.
TEST_F(MtlGolden, AnEffectMaterialWithItsDistortionOffsets) {
    ZoTrigInit();
    const VuMtx saved = ZoCameraGetCurrent()->mtx;
    const float r = 0.70710678f;
    const float turned[16] = {1, 0, 0, 0, 0, r, r, 0, 0, -r, r, 0, 0, 0, 0, 1};
    std::memcpy(&ZoCameraGetCurrent()->mtx, turned, sizeof turned);
    const int tex = QuarterTexture();
    ZoMtl *back = TexturedMaterial(tex);
    ZoMtlUpdate(back);
    ZoMtl *fx[2] = {TexturedMaterial(tex, 2), TexturedMaterial(tex, 2)};
    // Frequency, strength (p1 for 133, p2 for 134), amplitude.
    const float params[2][4] = {{3.0f, 48.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 2.0f, 2.0f}};
    for (int i = 0; i < 2; i++) {
        fx[i]->effectType = uint8_t(133 + i);
        std::memcpy(fx[i]->p, params[i], sizeof params[i]);
        ZoMtlUpdate(fx[i]);
        EXPECT_EQ(fx[i]->stream.program, ZoRndrProgramBlock(13 + i));
    }
    View();
    Grid(&back->stream, -2, -2, 2, 2, 1);
    Grid(&fx[0]->stream, -1.75f, -1.5f, -0.25f, 1.5f, 4);
    Grid(&fx[1]->stream, 0.25f, -1.5f, 1.75f, 1.5f, 4);
    DrawFrame(1u << 1 | 1u << 2);
    EXPECT_GOLDEN("effect_offsets.bmp", Bitmap(hw::Current()->gs.memory()));
    // Both effects drew over the background: the grids' straight texel
    // edges are bent, so their rows differ from the background's.
    EXPECT_NE(Pixel(12, 20), Pixel(12, 44));
    ZoCameraGetCurrent()->mtx = saved;
    for (ZoMtl *m : {fx[1], fx[0], back})
        ZoMtlRelease(m);
}

} // namespace
