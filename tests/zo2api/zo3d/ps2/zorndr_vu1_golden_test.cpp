// A plain 3D batch through the real render path: a DMA chain built by hand
// CALLs the program blocks, unpacks the matrices and the batch where the
// renderer puts them and starts the programs; the picture lands in the
// synthesiser's video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "golden.h"
#include "vu1_picture.h"
#include "platform/api.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "zomem.h"
#include "zorndr_vu1.h"

namespace {

constexpr uint32_t kFbp = zotest::kVu1PictureFbp;
constexpr int kW = zotest::kVu1PictureW, kH = zotest::kVu1PictureH;

// VIF codes and tags of the chain.
constexpr uint32_t Vif(uint32_t cmd, uint32_t num = 0, uint32_t imm = 0) {
    return cmd << 24 | num << 16 | imm;
}
constexpr uint32_t kNop = 0, kFlusha = 0x13000000, kMscnt = 0x17000000;
constexpr uint32_t Mscal(uint32_t a) {
    return Vif(0x14, 0, a);
}
constexpr uint32_t Stcycl(uint32_t cl, uint32_t wl) {
    return Vif(0x01, 0, wl << 8 | cl);
}
constexpr uint32_t Unpack(uint32_t vn, uint32_t num, uint32_t addr) {
    return Vif(vn, num, addr);
}
constexpr uint64_t GifTag(uint32_t nloop, uint32_t prim, uint32_t nreg, bool pre) {
    return nloop | 1ull << 15 | (pre ? 1ull << 46 : 0) | uint64_t(prim) << 47 |
           uint64_t(nreg) << 60;
}

struct Chain {
    std::vector<uint32_t> w;
    size_t open = 0;
    void Qw(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { w.insert(w.end(), {a, b, c, d}); }
    void Tag(uint32_t id, uint32_t qwc, const void *addr, uint32_t v0, uint32_t v1) {
        Qw(id << 28 | qwc, uint32_t(uintptr_t(addr)), v0, v1);
    }
    // A CNT tag whose quadword count Close sets; its data are VIF words.
    void Cnt(uint32_t v0, uint32_t v1) {
        open = w.size();
        Tag(1, 0, nullptr, v0, v1);
    }
    void Word(uint32_t v) { w.push_back(v); }
    void Float(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        w.push_back(v);
    }
    void Close() {
        while (w.size() % 4)
            w.push_back(0);
        w[open] |= uint32_t((w.size() - open) / 4 - 1);
    }
    void Matrix(uint32_t vu, const float (&m)[16]) {
        Word(Unpack(0x6C, 4, vu));
        for (float f : m)
            Float(f);
    }
};

struct Vtx {
    float x, y, z;
    uint32_t flag;
    uint32_t rgba;
};

// The picture as a 24-bit bitmap, bottom row first.
TEST(ZoRndrVu1Golden, PlainBatchThroughTheChainDrawsItsPicture) {
    ZoRndrVu1Register();
    Chain c;
    // Frame set-up and a clear, straight to the GIF.
    const uint32_t off = (2048 - kW / 2) * 16;
    const uint64_t ad[][2] = {
        {0x4C, kFbp | 1u << 16},                                 // FRAME_1: 64 wide, 32-bit
        {0x4E, 0x180 | 1ull << 32},                              // ZBUF_1, no depth writes
        {0x47, 0x30000},                                         // TEST_1: depth test always
        {0x18, off | uint64_t(off) << 32},                       // XYOFFSET_1
        {0x40, uint64_t(kW - 1) << 16 | uint64_t(kH - 1) << 48}, // SCISSOR_1
        {0x1A, 1},                                               // PRMODECONT
        {0x00, 6},                                               // PRIM sprite
        {0x01, 0x80302010},                                      // RGBAQ
        {0x05, off | uint64_t(off) << 16},                       // XYZ2
        {0x05, (off + kW * 16) | uint64_t(off + kH * 16) << 16},
    };
    const uint32_t n = sizeof ad / sizeof ad[0];
    c.Cnt(kFlusha, Vif(0x50, 0, n + 1));
    const uint64_t adTag = GifTag(n, 0, 1, false);
    c.Qw(uint32_t(adTag), uint32_t(adTag >> 32), 0xE, 0);
    for (const auto &r : ad)
        c.Qw(uint32_t(r[1]), uint32_t(r[1] >> 32), uint32_t(r[0]), 0);
    c.Close();
    // The programs: the lower matrix set-up and the main program.
    c.Tag(5, 0, ZoRndrProgramBlock(3), 0, 0);
    c.Tag(5, 0, ZoRndrProgramBlock(10), 0, 0);
    // Double buffers, the view and the model matrix (as MTXLOAD), clipping on.
    const float zn = 0.5f, zf = 100.0f, g = 2.0f / 3.0f;
    const float view[16] = {512, 0, 0, 0, 0, -512, 0, 0, 32768, 32768, 0, 1, 0, 0, 1e6f, 0};
    const float clip[16] = {
        g, 0, 0, 0, 0, g, 0, 0, 0, 0, (zf + zn) / (zf - zn), 1, 0, 0, -2 * zf * zn / (zf - zn), 0};
    const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1};
    c.Cnt(Vif(0x03, 0, 0x100), Vif(0x02, 0, 0x180));
    c.Word(Stcycl(1, 1));
    c.Matrix(4, view);
    c.Matrix(8, clip);
    c.Matrix(0, model);
    c.Word(Unpack(0x6D, 1, 23));
    c.Word(0);
    c.Word(0);
    c.Word(Mscal(2));
    c.Word(kMscnt);
    c.Close();
    // The batch, as the clipped strip writer sends it: a fan template, then
    // the strip's template, count, colours and positions.
    const Vtx v[] = {
        {-1.5f, -1.5f, 2, 1, 0x80FFFFFF}, {-1.5f, 1.5f, 2, 1, 0x80FFFFFF},
        {-0.5f, -1.5f, 2, 0, 0x800000FF}, {-0.5f, 1.5f, 2, 0, 0x8000FF00},
        {40.0f, -1.5f, 3, 0, 0x80FF0000}, {40.0f, 1.5f, 3, 0, 0x80FF0000},
    };
    const uint32_t k = sizeof v / sizeof v[0];
    const uint64_t fan = GifTag(0, 5, 3, true), strip = GifTag(k, 4, 3, true);
    c.Cnt(kNop, Unpack(0x6C, 1, 86));
    c.Qw(uint32_t(fan), uint32_t(fan >> 32), 0x512, 0);
    c.Qw(Unpack(0x6C, 1, 0x80D2), uint32_t(strip), uint32_t(strip >> 32), 0x512);
    c.Word(0);
    c.Word(Unpack(0x6D, 1, 0x8002));
    c.Word(3 * k);
    c.Word(0);
    c.Word(Stcycl(3, 1));
    c.Word(Unpack(0x6E, k, 0xC005));
    for (const Vtx &p : v)
        c.Word(p.rgba);
    c.Word(Stcycl(3, 2));
    c.Word(Unpack(0x6C, 2 * k, 0x8003));
    for (const Vtx &p : v) {
        c.Float(p.x);
        c.Float(p.y);
        c.Float(p.z);
        c.Word(0x3F800000 | p.flag); // w 1.0, its lowest byte the kick flag
        c.Qw(0, 0, 0, 0);
    }
    c.Word(Stcycl(1, 1));
    c.Word(Mscal(0x300));
    c.Close();
    c.Tag(7, 0, nullptr, kNop, kNop);

    const size_t bytes = 4 * c.w.size();
    void *block = ZO_MALLOC(int(bytes + 15));
    ASSERT_NE(block, nullptr);
    auto *chain = reinterpret_cast<uint32_t *>((uintptr_t(block) + 15) & ~uintptr_t(15));
    std::memcpy(chain, c.w.data(), bytes);
    ZoDmaVif1SendChainNoIrq(chain, 1);
    while (ZoDmaVif1Busy())
        hw::kernel::Poll();
    hw::gfx::WaitPaths();
    ZO_FREE(block);
    ZoRndrVu1Unregister();

    const hw::GsMemory &mem = hw::Current()->gs.memory();
    // Left of the strip: the clear; the triangles take their last vertex's
    // colour; the far vertices' triangles are clipped and still fill to the
    // right edge.
    EXPECT_EQ(mem.ReadPixel(0, kFbp * 32, 1, 2, 32) & 0xFFFFFF, 0x302010u);
    EXPECT_EQ(mem.ReadPixel(0, kFbp * 32, 1, 63, 32) & 0xFFFFFF, 0xFF0000u);
    EXPECT_GOLDEN("plain_batch.bmp", zotest::Vu1PictureBitmap());
    zotest::Vu1PictureClear();
    hw::gfx::ResetPath(); // double buffers and VU1 memory as a reset leaves them
}

} // namespace
