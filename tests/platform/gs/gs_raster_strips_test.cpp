// Screen passes sent as one packet of vertex loops, a strip a sprite: the
// machine's rasteriser may draw strips side by side as one sprite, and must
// draw what the general pipeline draws strip by strip (the reference mode
// takes every sprite alone, in kick order).
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "../gfx_rig.h"
#include "gs_fixture.h"
#include "platform/gif/gif.h"
#include "platform/gs/gs_raster_mt.h"

namespace {

using namespace gstest;

class StripCompare : public GsCompared {
  protected:
    uint32_t Rnd() override {
        seed = seed * 1664525 + 1013904223;
        return seed ^ (seed >> 15);
    }
    void RegisterListPasses();
    uint32_t seed = 7;
};

// How a pass lays its strips along the row.
enum class Layout {
    kSideBySide,
    kGap,        // one strip starts a few pixels after the last ends
    kOutOfOrder, // two strips sent the other way round
    kOverlap,    // one strip starts before the last ends
    kColour,     // one strip of another colour
    kAlternate,  // every other strip left out
};

struct Pass {
    bool bilinear, st;
    uint32_t fpsm;
    int step;      // texels a pixel across and down, in 1/8
    int widths[3]; // the strips' widths, repeated across the row
    Layout layout;
    bool selfRead; // the texture is the frame written
};

// One sprite's two vertex loops (ST or UV, RGBAQ, XYZ2) as a packet's words.
void PutStrip(std::vector<uint32_t> &q, bool st, int x0, int x1, int y0, int y1, float u0, float v0,
              float step, float tw, float th, uint32_t rgba, float qv, uint32_t z = 0x1234) {
    for (int k = 0; k < 2; k++) {
        const int x = k ? x1 : x0, y = k ? y1 : y0;
        const float u = u0 + step * static_cast<float>(x), v = v0 + step * static_cast<float>(y);
        if (st) {
            q.push_back(std::bit_cast<uint32_t>(u / tw * qv));
            q.push_back(std::bit_cast<uint32_t>(v / th * qv));
            q.push_back(std::bit_cast<uint32_t>(qv));
        } else {
            q.push_back(static_cast<uint32_t>(u * 16.0f) & 0x3FFF);
            q.push_back(static_cast<uint32_t>(v * 16.0f) & 0x3FFF);
            q.push_back(0);
        }
        q.push_back(0);
        for (int c = 0; c < 4; c++)
            q.push_back(rgba >> (8 * c) & 255);
        q.push_back(static_cast<uint32_t>(x * 16));
        q.push_back(static_cast<uint32_t>(y * 16));
        q.push_back(z + static_cast<uint32_t>(k));
        q.push_back(0);
    }
}

// Filtered and nearest strips by UV and ST, into 32, 24 and 16-bit frames,
// one texel a pixel, two and a half, strips of one width and of uneven
// ones, a gap, every other strip, strips out of order or over one another,
// a strip of its own colour, and a pass reading the frame it writes, each state blended,
// alpha tested, clamped or repeated at random.
TEST_F(StripCompare, ScreenPassPacketsMatchStripByStrip) {
    constexpr Pass kPasses[] = {
        {true, true, psm::kCt32, 8, {8, 8, 8}, Layout::kSideBySide, false},
        {true, false, psm::kCt32, 8, {16, 16, 16}, Layout::kSideBySide, false},
        {true, true, psm::kCt32, 16, {8, 8, 8}, Layout::kSideBySide, false},
        {true, true, psm::kCt32, 4, {16, 16, 16}, Layout::kSideBySide, false},
        {false, true, psm::kCt32, 8, {8, 8, 8}, Layout::kSideBySide, false},
        {false, false, psm::kCt32, 16, {16, 16, 16}, Layout::kSideBySide, false},
        {false, true, psm::kCt32, 4, {8, 16, 8}, Layout::kSideBySide, false},
        {true, true, psm::kCt24, 8, {8, 8, 8}, Layout::kSideBySide, false},
        {false, false, psm::kCt24, 4, {16, 16, 16}, Layout::kSideBySide, false},
        {true, true, psm::kCt16, 8, {16, 16, 16}, Layout::kSideBySide, false},
        {false, false, psm::kCt16, 16, {8, 8, 8}, Layout::kSideBySide, false},
        {true, false, psm::kCt16, 4, {8, 8, 8}, Layout::kSideBySide, false},
        {true, true, psm::kCt32, 8, {5, 11, 3}, Layout::kSideBySide, false},
        {false, false, psm::kCt16, 8, {7, 1, 13}, Layout::kSideBySide, false},
        {true, true, psm::kCt32, 8, {8, 8, 8}, Layout::kGap, false},
        {true, true, psm::kCt32, 8, {16, 16, 16}, Layout::kOutOfOrder, false},
        {false, false, psm::kCt32, 8, {16, 16, 16}, Layout::kOutOfOrder, false},
        {true, false, psm::kCt32, 16, {8, 8, 8}, Layout::kOverlap, false},
        {true, true, psm::kCt16, 8, {8, 8, 8}, Layout::kOverlap, false},
        {true, true, psm::kCt32, 8, {8, 8, 8}, Layout::kColour, false},
        {true, true, psm::kCt32, 8, {8, 8, 8}, Layout::kAlternate, false},
        {false, false, psm::kCt32, 16, {8, 16, 8}, Layout::kAlternate, false},
        {true, false, psm::kCt16, 8, {8, 8, 8}, Layout::kAlternate, false},
        {true, true, psm::kCt24, 4, {16, 16, 16}, Layout::kAlternate, false},
        {true, true, psm::kCt32, 8, {8, 8, 8}, Layout::kSideBySide, true},
        {false, false, psm::kCt32, 8, {16, 16, 16}, Layout::kSideBySide, true},
        {true, false, psm::kCt16, 4, {8, 8, 8}, Layout::kSideBySide, true},
    };
    for (const Pass &pass : kPasses) {
        for (int round = 0; round < 4; round++) {
            const uint32_t fbp = Rnd() % 40, fbw = 4 + Rnd() % 3;
            W(gsreg::kFrame_1, Frame(fbp, fbw, pass.fpsm, Pick({0, 0, 0xFF000000, Rnd()})));
            W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, psm::kZ32, Rnd() % 2));
            W(gsreg::kTest_1,
              TestReg(Rnd() % 2, Rnd() % 8, Rnd() % 256, Rnd() % 4, Rnd() % 4 == 0,
                      Rnd() % 4 == 0 ? 2 + Rnd() % 2 : 1, Rnd() % 4 == 0, Rnd() % 2));
            const uint32_t tw = 8, th = 8;
            const uint32_t tpsm =
                pass.selfRead ? pass.fpsm : Pick({psm::kCt32, psm::kCt24, psm::kT8h});
            const uint32_t tbp = pass.selfRead ? fbp * 32 : (380 + Rnd() % 20) * 32;
            // An indexed texture's palette loaded from pages of its own.
            W(gsreg::kTex0_1,
              Tex0(tbp, pass.selfRead ? fbw : 4, tpsm, tw, th, Rnd() % 2, Rnd() % 4, 360 * 32,
                   Pick({psm::kCt32, psm::kCt16}), 0, 0, tpsm == psm::kT8h ? 1 : 0));
            // Some black texels, which TEXA may leave without alpha.
            W(gsreg::kTexa, Rnd());
            for (uint32_t i = tbp * 64; i < tbp * 64 + 32 * 2048; i += 7)
                for (auto &g : gs)
                    g->memory().Words()[i] &= 0xFF000000;
            W(gsreg::kTex1_1, pass.bilinear ? 0x60 : 0); // both filters linear, or both nearest
            W(gsreg::kClamp_1, Rnd() % 2);
            W(gsreg::kAlpha_1,
              Pick({0x44, 0x48, 0x42, Rnd() & 0xFF}) | static_cast<uint64_t>(Rnd() % 256) << 32);
            W(gsreg::kPabe, Rnd() % 4 == 0);
            W(gsreg::kFba_1, Rnd() % 4 == 0);
            W(gsreg::kColclamp, Rnd() % 2);
            W(gsreg::kDthe, Rnd() % 2);
            W(gsreg::kDimx, Rnd());
            W(gsreg::kScanmsk, 0);
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 159));
            W(gsreg::kPrim, 6 | 1 << 4 | 1 << 6 | (pass.st ? 0 : 1 << 8));
            // Strips from a corner of the texture down a band of rows.
            const float u0 = static_cast<float>(Rnd() % 64), v0 = static_cast<float>(Rnd() % 64);
            const float step = static_cast<float>(pass.step) / 8.0f;
            const int y0 = static_cast<int>(Rnd() % 40),
                      y1 = y0 + 20 + static_cast<int>(Rnd() % 60);
            const uint32_t rgba = Rnd();
            const float qv = pass.st && Rnd() % 2 ? 2.0f : 1.0f;
            std::vector<uint32_t> q;
            std::vector<int> edges;
            for (int x = static_cast<int>(Rnd() % 8), k = 0; x < 240; k++) {
                edges.push_back(x);
                x += pass.widths[k % 3];
            }
            const int strips = static_cast<int>(edges.size()) - 1, odd = 1 + strips / 2;
            for (int k = 0; k < strips; k++) {
                if (pass.layout == Layout::kAlternate && k % 2)
                    continue;
                int a = edges[k], b = edges[k + 1];
                if (pass.layout == Layout::kOutOfOrder && (k == odd || k == odd + 1)) {
                    a = edges[k == odd ? odd + 1 : odd];
                    b = edges[k == odd ? odd + 2 : odd + 1];
                }
                if (k == odd && pass.layout == Layout::kGap)
                    a += 3;
                if (k == odd && pass.layout == Layout::kOverlap)
                    a -= 4;
                const uint32_t colour =
                    k == odd && pass.layout == Layout::kColour ? rgba ^ 0x00804020 : rgba;
                PutStrip(q, pass.st, a, b, y0, y1, u0, v0, step, static_cast<float>(1u << tw),
                         static_cast<float>(1u << th), colour, qv);
            }
            const uint32_t loops = static_cast<uint32_t>(q.size() / 12);
            for (auto &g : gs) {
                uint32_t pathQ = std::bit_cast<uint32_t>(1.0f);
                g->WriteVertexLoops(q.data(), loops, pass.st, pathQ);
                g->Sync();
            }
            ASSERT_EQ(FirstDifference(), -1) << "pass " << (&pass - kPasses) << ", round " << round;
        }
    }
}

// Screen passes as the renderer sends them: register lists of PRIM, RGBAQ,
// ST, XYZ2, ST, XYZ2 a strip through the GIF, the blend changed by A+D
// between two lists of one packet, filtered and nearest, into 32 and
// 16-bit frames, some reading the frame they write.
TEST_F(StripCompare, RegisterListScreenPassesMatchStripByStrip) {
    RegisterListPasses();
}

// The same on worker threads (against the general pipeline on one): each
// lane draws its bands and columns of a run of strips as one.
TEST_F(StripCompare, RegisterListScreenPassesOnThreadsMatchStripByStrip) {
    for (const int threads : {3, 6}) {
        GsThreadedRaster mt(threads);
        mt.Init(&gs[1]->memory());
        gs[1]->SetBackend(&mt);
        RegisterListPasses();
        gs[1]->SetBackend(&base);
    }
}

void StripCompare::RegisterListPasses() {
    constexpr uint32_t kPsm[] = {psm::kCt32, psm::kCt16, psm::kCt24};
    Gif gif[3];
    for (int k = 0; k < 3; k++) {
        gif[k].Init();
        gif[k].SetSink(gs[k].get());
    }
    for (int round = 0; round < 24; round++) {
        const uint32_t fpsm = kPsm[round % 3], fbp = Rnd() % 40;
        const bool selfRead = round % 4 == 3, bilinear = round % 2 == 0;
        W(gsreg::kFrame_1, Frame(fbp, 4, fpsm, Pick({0, 0, 0xFF000000})));
        W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, psm::kZ32, true));
        W(gsreg::kTest_1, TestReg(Rnd() % 2, Rnd() % 8, Rnd() % 256, 0, true, 1));
        W(gsreg::kTex0_1, Tex0(selfRead ? fbp * 32 : (380 + Rnd() % 20) * 32, 4,
                               selfRead ? fpsm : psm::kCt32, 8, 8, Rnd() % 2, Rnd() % 4));
        W(gsreg::kTex1_1, bilinear ? 0x60 : 0);
        W(gsreg::kClamp_1, Rnd() % 2);
        W(gsreg::kAlpha_1, 0x44);
        W(gsreg::kDthe, Rnd() % 2);
        W(gsreg::kScissor_1, Scissor(0, 255, 0, 159));
        const float step = static_cast<float>(Pick({4, 8, 16})) / 8.0f / 256.0f;
        const float u0 = static_cast<float>(Rnd() % 64) / 256.0f, v0 = u0 / 2.0f;
        const uint64_t rgbaq = static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull;
        const int y0 = static_cast<int>(Rnd() % 32), y1 = y0 + 40 + static_cast<int>(Rnd() % 80);
        std::vector<uint32_t> q;
        auto put = [&q](uint64_t a, uint64_t b) {
            q.insert(q.end(), {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32),
                               static_cast<uint32_t>(b), static_cast<uint32_t>(b >> 32)});
        };
        auto list = [&](int from, int to, bool eop) {
            put(zotest::GifTagLo(static_cast<uint32_t>(to - from), eop, kGifReglist, 6), 0x525210);
            for (int k = from; k < to; k++) {
                const int x0 = 16 * k, x1 = x0 + 16;
                put(6 | 1 << 4 | 1 << 6, rgbaq);
                put(St(u0 + step * static_cast<float>(x0), v0 + step * static_cast<float>(y0)),
                    Xyz(x0 * 16, y0 * 16, 0));
                put(St(u0 + step * static_cast<float>(x1), v0 + step * static_cast<float>(y1)),
                    Xyz(x1 * 16, y1 * 16, 0));
            }
        };
        list(0, 9, false);
        put(zotest::GifTagLo(1, false, kGifPacked, 1), 0xE); // A+D: the blend otherwise
        put(0x48 | static_cast<uint64_t>(Rnd() % 256) << 32, gsreg::kAlpha_1);
        list(9, 16, true);
        for (int k = 0; k < 3; k++) {
            gif[k].Path2(q.data(), static_cast<uint32_t>(q.size() / 4));
            gs[k]->Sync();
        }
        ASSERT_EQ(FirstDifference(), -1) << "round " << round;
    }
}

// Passes whose depth test reads the buffer they write (frame and depth on
// the same pages), as the screen passes that set single bits of a buffer,
// or its top byte over 24-bit depths, send them: untextured or textured
// strips side by side, depth tested, blended and alpha tested at random,
// the frame's layout and the depth's alike or not, the bits written among
// those tested or not, at the same base or a page apart.
TEST_F(StripCompare, StripsOverTheirOwnDepthMatchStripByStrip) {
    struct Case {
        uint32_t fpsm, zpsm;
        int zpage; // the depth's base from the frame's, in pages
        int bits;  // the bits written: 0 one low bit, 1 one top bit, 2 the top byte, 3 any
        bool tex, zwrite;
    };
    constexpr Case kCases[] = {
        {psm::kZ24, psm::kZ32, 0, 0, false, false},   {psm::kZ32, psm::kZ32, 0, 3, false, false},
        {psm::kCt32, psm::kZ24, 0, 1, false, false},  {psm::kCt32, psm::kZ24, 0, 2, true, false},
        {psm::kCt24, psm::kCt32, 0, 3, false, false}, {psm::kCt32, psm::kZ32, 0, 3, false, false},
        {psm::kCt32, psm::kZ32, 0, 0, true, false},   {psm::kZ24, psm::kZ24, 1, 0, false, false},
        {psm::kCt32, psm::kZ24, 1, 1, false, false},  {psm::kZ24, psm::kZ32, 0, 0, false, true},
        {psm::kCt32, psm::kZ24, 0, 3, true, false},
    };
    for (const Case &k : kCases) {
        for (int round = 0; round < 4; round++) {
            const uint32_t fbp = Rnd() % 40, bit = Rnd() % 24;
            const uint32_t written = k.bits == 0   ? 1u << bit
                                     : k.bits == 1 ? 1u << (24 + bit % 8)
                                     : k.bits == 2 ? 0xFF000000u
                                                   : Rnd() | 1u << bit;
            W(gsreg::kFrame_1, Frame(fbp, 4, k.fpsm, ~written));
            W(gsreg::kZbuf_1, Zbuf(fbp + static_cast<uint32_t>(k.zpage), k.zpsm, !k.zwrite));
            W(gsreg::kTest_1, TestReg(Rnd() % 2, Rnd() % 8, Rnd() % 256, Rnd() % 4, true,
                                      2 + Rnd() % 2, Rnd() % 4 == 0, Rnd() % 2));
            W(gsreg::kTex0_1, Tex0((380 + Rnd() % 20) * 32, 4, psm::kCt32, 8, 8, Rnd() % 2, 0));
            W(gsreg::kTex1_1, Rnd() % 2 ? 0x60 : 0);
            W(gsreg::kClamp_1, Rnd() % 2);
            W(gsreg::kAlpha_1,
              Pick({0x44, 0x48, 0x42, Rnd() & 0xFF}) | static_cast<uint64_t>(Rnd() % 256) << 32);
            W(gsreg::kPabe, 0);
            W(gsreg::kFba_1, Rnd() % 4 == 0);
            W(gsreg::kColclamp, Rnd() % 2);
            W(gsreg::kDthe, 0);
            W(gsreg::kScanmsk, 0);
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 159));
            W(gsreg::kPrim, 6 | (k.tex ? 1 << 4 : 0) | (Rnd() % 2) << 6 | 1 << 8);
            const int y0 = static_cast<int>(Rnd() % 40),
                      y1 = y0 + 20 + static_cast<int>(Rnd() % 80);
            // About half the pixels pass the test against the stored words.
            const uint32_t z = Rnd(), rgba = Rnd();
            std::vector<uint32_t> q;
            for (int x = 0; x < 256; x += 16)
                PutStrip(q, false, x, x + 16, y0, y1, 3.0f, 5.0f, 1.0f, 256.0f, 256.0f, rgba, 1.0f,
                         z);
            for (auto &g : gs) {
                uint32_t pathQ = std::bit_cast<uint32_t>(1.0f);
                g->WriteVertexLoops(q.data(), static_cast<uint32_t>(q.size() / 12), false, pathQ);
                g->Sync();
            }
            ASSERT_EQ(FirstDifference(), -1) << "case " << (&k - kCases) << ", round " << round;
        }
    }
}

// A 16-bit buffer copied into a 16-bit frame by nearest strips 8 pixels
// wide, one texel a pixel (as the pass turning depths into colours sends
// them): every other strip, its texels 8 columns on, from 16-bit colour
// and depth textures, dithered or not, strips from a multiple of 8 and
// not, and a texture or frame in the last pages of memory.
TEST_F(StripCompare, Copies16BitByEightPixelStripsMatchStripByStrip) {
    struct Case {
        uint32_t tpsm;
        int from; // the first strip's column
        int du;   // the texels' columns from the pixels'
        int last; // 1: the texture ends memory, 2: the frame does
    };
    constexpr Case kCases[] = {
        {psm::kZ16, 8, -8, 0}, {psm::kZ16, 8, 8, 0},   {psm::kCt16, 0, 8, 0},
        {psm::kZ16s, 8, 0, 0}, {psm::kCt16s, 4, 8, 0}, {psm::kZ16, 8, -8, 1},
        {psm::kCt16, 0, 8, 1}, {psm::kZ16, 8, 8, 2},   {psm::kCt16, 0, 0, 2},
    };
    for (const Case &k : kCases) {
        for (int round = 0; round < 4; round++) {
            // At the end: the texture's two rows of pages, or the frame's (its
            // rows drawn down to the last).
            constexpr uint32_t kPages = kGsMemSize / kGsPageBytes, tbw = 4;
            const uint32_t fbp = k.last == 2 ? kPages - 2 * 4 : Rnd() % 40;
            const uint32_t tbp = k.last == 1 ? (kPages - 2 * tbw) * 32 : (200 + Rnd() % 100) * 32;
            W(gsreg::kFrame_1, Frame(fbp, 4, psm::kCt16));
            W(gsreg::kZbuf_1, Zbuf(300, psm::kZ32, true));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1));
            W(gsreg::kTex0_1, Tex0(tbp, tbw, k.tpsm, 8, 7, Rnd() % 2, 1));
            W(gsreg::kTex1_1, 0);
            W(gsreg::kTexa, Rnd());
            W(gsreg::kClamp_1, Rnd() % 2);
            W(gsreg::kPabe, 0);
            W(gsreg::kFba_1, Rnd() % 2);
            W(gsreg::kColclamp, Rnd() % 2);
            W(gsreg::kDthe, Rnd() % 2);
            W(gsreg::kDimx, Rnd());
            W(gsreg::kScanmsk, 0);
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 159));
            const bool st = k.from != 4; // by ST, as the pass sends them, and by UV
            W(gsreg::kPrim, 6 | 1 << 4 | (st ? 0 : 1 << 8));
            const int y0 = static_cast<int>(Rnd() % 40),
                      y1 = k.last == 2 ? 128 : y0 + 20 + static_cast<int>(Rnd() % 100);
            const float v0 = static_cast<float>(Rnd() % 16);
            std::vector<uint32_t> q;
            for (int x = k.from; x + 8 <= 256; x += 16)
                PutStrip(q, st, x, x + 8, y0, y1, static_cast<float>(8 + k.du), v0, 1.0f, 256.0f,
                         128.0f, 0x80808080, 1.0f);
            for (auto &g : gs) {
                uint32_t pathQ = std::bit_cast<uint32_t>(1.0f);
                g->WriteVertexLoops(q.data(), static_cast<uint32_t>(q.size() / 12), st, pathQ);
                g->Sync();
            }
            ASSERT_EQ(FirstDifference(), -1) << "case " << (&k - kCases) << ", round " << round;
        }
    }
}

// Captures what the register side hands over, a packet's sprites together.
class Recorder final : public GsRasterBackend {
  public:
    void Draw(const GsPrimitive &p) override { prims.push_back(p); }
    void DrawSprites(const GsPrimitive *p, int n) override { prims.insert(prims.end(), p, p + n); }
    std::vector<GsPrimitive> prims;
};

// Strips of two states handed over at once (as another register side
// might): each state's strips are drawn with its own values.
TEST_F(StripCompare, StripsOfTwoStatesHandedOverTogetherKeepTheirOwn) {
    Recorder rec;
    gs[0]->SetBackend(&rec);
    auto w = [&](uint32_t reg, uint64_t v) { gs[0]->WriteRegister(reg, v); };
    w(gsreg::kFrame_1, Frame(0, 4, psm::kCt32));
    w(gsreg::kZbuf_1, Zbuf(300, psm::kZ32, true));
    w(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1));
    w(gsreg::kTex0_1, Tex0(380 * 32, 4, psm::kCt32, 8, 8, 1, 0));
    w(gsreg::kTex1_1, 0x60);
    w(gsreg::kScissor_1, Scissor(0, 255, 0, 159));
    w(gsreg::kPrim, 6 | 1 << 4 | 1 << 6 | 1 << 8);
    for (int half = 0; half < 2; half++) {
        // The second half blends otherwise.
        w(gsreg::kAlpha_1, half ? 0x48 | 0x40ull << 32 : 0x44);
        std::vector<uint32_t> q;
        for (int k = 0; k < 8; k++)
            PutStrip(q, false, (half * 8 + k) * 8, (half * 8 + k + 1) * 8, 4, 100, 3.0f, 5.0f, 0.5f,
                     256.0f, 256.0f, 0x80406080, 1.0f);
        uint32_t pathQ = 0;
        gs[0]->WriteVertexLoops(q.data(), static_cast<uint32_t>(q.size() / 12), false, pathQ);
    }
    gs[0]->SetBackend(nullptr);
    ASSERT_EQ(rec.prims.size(), 16u);
    ASSERT_NE(rec.prims[0].env.alpha, rec.prims[8].env.alpha);
    GsRasterizer fast[2];
    for (int k = 0; k < 2; k++) {
        fast[k].Init(&gs[k]->memory());
        fast[k].SetBaseInstructions(k == 1);
        fast[k].DrawSprites(rec.prims.data(), static_cast<int>(rec.prims.size()));
    }
    for (const GsPrimitive &p : rec.prims)
        ref.Draw(p);
    EXPECT_EQ(FirstDifference(), -1);
}

} // namespace
