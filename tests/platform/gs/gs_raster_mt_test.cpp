// Rasterising on worker threads against the rasteriser on the calling
// thread: two synthesisers get the same memory and the same register writes,
// and their whole local memories (and what transfers read back) must stay
// equal. The states mix what the threads must wait for or leave to the
// calling thread: textures and colour tables read from what was just drawn,
// image transfers and local copies between primitives, frame, depth and
// texture sharing pages, buffers narrower than the scissor and at the end of
// memory, and primitives across many bands of rows.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "gs_fixture.h"
#include "platform/core/log.h"
#include "platform/gs/gs_raster_mt.h"

namespace {

using namespace gstest;

class ThreadedCompare : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        for (auto &g : gs) {
            g = std::make_unique<Gs>();
            g->Init();
        }
        gs[1]->SetThreads(GetParam());
        for (uint32_t i = 0; i < kGsMemSize / 4; i++) {
            const uint32_t v = Rnd();
            for (auto &g : gs)
                g->memory().Words()[i] = v;
        }
    }
    uint32_t Rnd() {
        seed = seed * 1664525 + 1013904223;
        return seed ^ (seed >> 15);
    }
    uint32_t Pick(std::initializer_list<uint32_t> l) { return l.begin()[Rnd() % l.size()]; }
    void W(uint32_t reg, uint64_t v) {
        for (auto &g : gs)
            g->WriteRegister(reg, v);
    }
    // The whole screen drawn into the buffer at page to by one sprite
    // sampling the buffer at page from (its pixels in format psm): a
    // texture that reads what was drawn, so a barrier comes first.
    void SampleScreen(uint32_t to, uint32_t from, uint32_t psm) {
        W(gsreg::kFrame_1, Frame(to, 10, psm::kCt32));
        W(gsreg::kZbuf_1, Zbuf(280, psm::kZ32, true));
        W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 1));
        W(gsreg::kTex0_1, Tex0(from * 32, 10, psm, 10, 9, true, 1));
        W(gsreg::kTex1_1, 0);
        W(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
        W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128));
        W(gsreg::kUv, Uv(8, 0));
        W(gsreg::kXyz2, Xyz(0, 0, 0));
        W(gsreg::kUv, Uv(640 * 16 + 8, 448 * 16));
        W(gsreg::kXyz2, Xyz(640 * 16, 448 * 16, 0));
    }
    int64_t FirstDifference() const {
        const uint32_t *a = gs[0]->memory().Words(), *b = gs[1]->memory().Words();
        if (std::memcmp(a, b, kGsMemSize) == 0)
            return -1;
        for (uint32_t i = 0;; i++)
            if (a[i] != b[i])
                return i;
    }

    // Frame, depth and texture pages: mostly apart (the threads draw), now
    // and then shared or wrapping (the calling thread draws).
    void RandomState() {
        const bool odd = Rnd() % 4 == 0;
        const uint32_t fbp = odd ? Rnd() % 512 : Pick({0, 70, 140});
        const uint32_t fbw = odd ? 1 + Rnd() % 12 : 10;
        W(gsreg::kFrame_1, Frame(fbp, fbw, Pick({psm::kCt32, psm::kCt32, psm::kCt24, psm::kCt16}),
                                 Rnd() % 8 ? 0 : Rnd()));
        // Now and then the depth buffer is the frame's own memory, only read.
        const bool shared = Rnd() % 6 == 0;
        W(gsreg::kZbuf_1, shared ? Zbuf(fbp, Pick({psm::kZ32, psm::kZ24, psm::kZ16}), true)
                                 : Zbuf(odd ? Rnd() % 512 : 210 + Rnd() % 2 * 70,
                                        Pick({psm::kZ32, psm::kZ24, psm::kZ16}), Rnd() % 3 == 0));
        W(gsreg::kTest_1, TestReg(Rnd() % 4 == 0, Rnd() % 8, Rnd() % 256, Rnd() % 4, Rnd() % 4 != 0,
                                  Rnd() % 4, Rnd() % 8 == 0, Rnd() % 2));
        W(gsreg::kAlpha_1, Alpha(Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 256));
        // Textures from the buffers drawn (render to texture), or elsewhere;
        // indexed ones load colour tables from anywhere, drawn into or not.
        const uint32_t tpsm = Pick({psm::kCt32, psm::kCt32, psm::kCt16, psm::kT8, psm::kT4});
        // Some round the end of memory.
        const uint32_t tbp =
            Rnd() % 3 ? Pick({0, 70, 140, 350, 508}) * 32 + Rnd() % 2 * 24 : Rnd() % 0x4000;
        W(gsreg::kTex0_1, Tex0(tbp, 1 + Rnd() % 10, tpsm, 3 + Rnd() % 7, 3 + Rnd() % 7, Rnd() % 2,
                               Rnd() % 4, Rnd() % 3 ? Pick({0, 70, 140}) * 32 : Rnd() % 0x4000,
                               Pick({psm::kCt32, psm::kCt16}), 0, Rnd() % 32, Rnd() % 2));
        W(gsreg::kTex1_1, Rnd() % 4 ? 0x60u : Rnd());
        W(gsreg::kClamp_1, Rnd() % 3 ? 0 : (static_cast<uint64_t>(Rnd()) << 32 | Rnd()));
        W(gsreg::kFba_1, Rnd() % 4 == 0);
        W(gsreg::kDthe, Rnd() % 8 == 0);
        W(gsreg::kScanmsk, Rnd() % 8 ? 0 : Rnd() % 4);
        W(gsreg::kTexa, Rnd());
        W(gsreg::kFogcol, Rnd());
        const uint32_t x0 = Rnd() % 4 ? 0 : Rnd() % 600, y0 = Rnd() % 4 ? 0 : Rnd() % 400;
        const uint32_t x1 = Rnd() % 4 ? 639 : std::min(x0 + Rnd() % 900, 2047u);
        const uint32_t y1 = Rnd() % 4 ? 447 : std::min(y0 + Rnd() % 600, 2047u);
        W(gsreg::kScissor_1, Scissor(x0, x1, y0, y1));
    }
    int Coord(int span) { return static_cast<int>(Rnd() % static_cast<uint32_t>(span * 16)); }
    // Blended drawing over the whole screen, the depth buffer only read.
    void BlendedState() {
        W(gsreg::kZbuf_1, Zbuf(280, psm::kZ32, true));
        W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 1));
        W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
        W(gsreg::kAlpha_1, Alpha(0, 1, 2, 1, 0x40));
        W(gsreg::kTex1_1, 0);
    }
    // count textured sprites size pixels across at random places of the
    // frame at fbp (fbw wide), from texels below uv / 2 to texels below uv.
    void Sprites(uint32_t fbp, uint32_t fbw, int count, int size, int uv) {
        W(gsreg::kFrame_1, Frame(fbp, fbw, psm::kCt32));
        W(gsreg::kPrim, 6 | (1 << 4) | (1 << 6) | (1 << 8));
        for (int k = 0; k < count; k++) {
            W(gsreg::kRgbaq, Rnd() | 0x3F80000000000000ull);
            const int x = static_cast<int>(Rnd() % 600), y = static_cast<int>(Rnd() % 400);
            W(gsreg::kUv, Uv(Coord(uv / 2), Coord(uv / 2)));
            W(gsreg::kXyz2, Xyz(x * 16, y * 16, 0));
            W(gsreg::kUv, Uv(Coord(uv), Coord(uv)));
            W(gsreg::kXyz2, Xyz((x + size) * 16, (y + size) * 16, 0));
        }
    }
    void RandomSprite() {
        W(gsreg::kPrim, 6 | (Rnd() % 4 ? (1 << 4) | (Rnd() % 2 ? 1 << 8 : 0) : Rnd() & 0x7F8));
        W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
        const int big = Rnd() % 4 == 0;
        for (int v = 0; v < 2; v++) {
            W(gsreg::kUv, Uv(Rnd() % 0x4000, Rnd() % 0x4000));
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 4000) / 1000.0f,
                             static_cast<float>(Rnd() % 4000) / 1000.0f));
            W(gsreg::kXyz2, Xyz(big ? (v ? 640 * 16 : 0) : Coord(660),
                                big ? (v ? 448 * 16 : 0) : Coord(460), Rnd()));
        }
    }
    void RandomTriangles() {
        W(gsreg::kPrim, Pick({3, 4, 5}) | (Rnd() % 2 ? 1 << 3 : 0) |
                            (Rnd() % 2 ? (1 << 4) | (Rnd() % 4 ? 0 : 1 << 8) : 0) |
                            (Rnd() % 4 ? 0 : 1 << 5));
        const int reach = Rnd() % 3 ? 40 : 500;
        const int ox = Coord(640) - reach * 8, oy = Coord(448) - reach * 8;
        for (int v = 0; v < 3 + static_cast<int>(Rnd() % 6); v++) {
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            W(gsreg::kFog, static_cast<uint64_t>(Rnd() % 256) << 56);
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 4000) / 1000.0f - 1.0f,
                             static_cast<float>(Rnd() % 4000) / 1000.0f - 1.0f));
            W(gsreg::kUv, Uv(Rnd() % 0x4000, Rnd() % 0x4000));
            W(gsreg::kXyz2,
              Xyz(std::max(ox + Coord(reach), 0), std::max(oy + Coord(reach), 0), Rnd()));
        }
    }
    void RandomPointOrLine() {
        W(gsreg::kPrim, Pick({0, 1, 2}) | (Rnd() % 2 ? 1 << 3 : 0));
        for (int v = 0; v < 2 + static_cast<int>(Rnd() % 3); v++) {
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            W(gsreg::kXyz2, Xyz(Coord(640), Coord(448), Rnd()));
        }
    }
    // An upload over a buffer, a local copy, or a download whose words must
    // match.
    void RandomTransfer() {
        const uint32_t bp = Pick({0, 70, 140, 350}) * 32 + Rnd() % 64,
                       p = Pick({psm::kCt32, psm::kCt16, psm::kT8});
        const uint32_t x = Rnd() % 256, y = Rnd() % 256, w = 8 * (1 + Rnd() % 16),
                       h = 1 + Rnd() % 64;
        switch (Rnd() % 3) {
        case 0: {
            std::vector<uint64_t> data(w * h * GsPsmBits(p) / 64);
            for (auto &d : data)
                d = static_cast<uint64_t>(Rnd()) << 32 | Rnd();
            for (auto &g : gs) {
                g->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, bp, 4, p));
                g->WriteRegister(gsreg::kTrxpos, Trxpos(0, 0, x, y));
                g->WriteRegister(gsreg::kTrxreg, Trxreg(w, h));
                g->WriteRegister(gsreg::kTrxdir, 0);
                g->WriteImage(data.data(), static_cast<uint32_t>(data.size()));
            }
            break;
        }
        case 1:
            W(gsreg::kBitbltbuf, Bitbltbuf(Pick({0, 70, 140}) * 32, 10, p, bp, 4, p));
            W(gsreg::kTrxpos, Trxpos(Rnd() % 256, Rnd() % 256, x, y, Rnd() % 4));
            W(gsreg::kTrxreg, Trxreg(w, h));
            W(gsreg::kTrxdir, 2);
            break;
        default: {
            std::vector<uint64_t> out[2];
            for (int k = 0; k < 2; k++) {
                gs[k]->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(bp, 4, p, 0, 0, 0));
                gs[k]->WriteRegister(gsreg::kTrxpos, Trxpos(x, y, 0, 0));
                gs[k]->WriteRegister(gsreg::kTrxreg, Trxreg(w, h));
                gs[k]->WriteRegister(gsreg::kTrxdir, 1);
                out[k].resize(w * h * GsPsmBits(p) / 64);
                out[k].resize(
                    gs[k]->ReadImage(out[k].data(), static_cast<uint32_t>(out[k].size())));
            }
            EXPECT_EQ(out[0], out[1]);
            break;
        }
        }
    }

    std::unique_ptr<Gs> gs[2];
    uint32_t seed = 7;
};

TEST_P(ThreadedCompare, MixedWorkMatchesOneThread) {
    RandomState();
    for (int i = 1; i <= 1500; i++) {
        if (Rnd() % 24 == 0)
            RandomState();
        if (Rnd() % 40 == 0)
            RandomTransfer();
        switch (Rnd() % 8) {
        case 0:
        case 1:
        case 2:
            RandomSprite();
            break;
        case 7:
            RandomPointOrLine();
            break;
        default:
            RandomTriangles();
            break;
        }
        if (i % 500 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by primitive " << i;
        }
    }
}

// Render to texture and to a colour table in a chain: each pass draws into
// the buffer the next one samples or loads its table from.
TEST_P(ThreadedCompare, PassesReadWhatThePassBeforeDrew) {
    for (int pass = 0; pass < 24; pass++) {
        const uint32_t src = pass % 2 ? 0 : 140, dst = pass % 2 ? 140 : 0;
        W(gsreg::kFrame_1, Frame(dst, 10, psm::kCt32));
        W(gsreg::kZbuf_1, Zbuf(280, psm::kZ32, true));
        W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 1));
        W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
        const uint32_t tpsm = pass % 3 == 2 ? psm::kT8 : psm::kCt32;
        W(gsreg::kTex0_1, Tex0(src * 32, 10, tpsm, 10, 9, true, 0, src * 32 + 32 * (pass % 5),
                               psm::kCt32, 0, 0, 1));
        W(gsreg::kPrim, 6 | (1 << 4) | (1 << 8) | (pass % 2 ? 1 << 6 : 0));
        W(gsreg::kAlpha_1, Alpha(0, 1, 2, 1, 0x40));
        W(gsreg::kRgbaq, Rgbaq(128, 100, 90, 128));
        W(gsreg::kUv, Uv(pass * 16, pass * 8));
        W(gsreg::kXyz2, Xyz(0, 0, 0));
        W(gsreg::kUv, Uv(640 * 16 + pass * 16, 448 * 16 - pass * 8));
        W(gsreg::kXyz2, Xyz(640 * 16, 448 * 16, 0));
        for (int t = 0; t < 20; t++)
            RandomTriangles();
    }
    ASSERT_EQ(FirstDifference(), -1);
}

// Indexed textures kept in the high bits of 32-bit words read the frame
// drawn before in the 32-bit layout: the top half of each pass samples the
// bottom half of the last one, which other threads' rows drew.
TEST_P(ThreadedCompare, HighBitIndexedTexturesReadWhatThePassBeforeDrew) {
    for (int pass = 0; pass < 18; pass++) {
        const uint32_t src = pass % 2 ? 0 : 140, dst = pass % 2 ? 140 : 0;
        const uint32_t tpsm = std::array{psm::kT8h, psm::kT4hl, psm::kT4hh}[pass % 3];
        W(gsreg::kFrame_1, Frame(dst, 10, psm::kCt32));
        W(gsreg::kZbuf_1, Zbuf(280, psm::kZ32, true));
        W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 1));
        W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
        W(gsreg::kTex0_1, Tex0(src * 32, 10, tpsm, 10, 9, true, 0, 300 * 32 + 32 * (pass % 5),
                               psm::kCt32, 0, 0, 1));
        W(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
        W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128));
        W(gsreg::kUv, Uv(pass * 16, 224 * 16));
        W(gsreg::kXyz2, Xyz(0, 0, 0));
        W(gsreg::kUv, Uv(640 * 16 + pass * 16, 448 * 16));
        W(gsreg::kXyz2, Xyz(640 * 16, 224 * 16, 0));
        for (int t = 0; t < 20; t++)
            RandomTriangles();
    }
    ASSERT_EQ(FirstDifference(), -1);
}

// Full-screen ST passes sampling a depth buffer whose frame starts on the
// page right after it: the texels they reach end at the buffer's last row
// or column (or one past it, by offset, filter or wrap mode), so the
// texels counted for them must cover every texel read, never fewer.
TEST_P(ThreadedCompare, StPassesReadTheDepthBufferBeforeTheirFrame) {
    struct Case {
        uint32_t zpsm, filter; // TEX1: nearest, or bilinear both ways
        uint64_t clamp;
        float offset, q; // up to a texel; one Q or another
    };
    const uint64_t region =
        2 | (2 << 2) | (0ull << 4) | (639ull << 14) | (0ull << 24) | (447ull << 34);
    const Case cases[] = {
        {psm::kZ32, 0, 5, 0.0f, 1.0f},      {psm::kZ32, 0, 5, 0.5f, 1.0f},
        {psm::kZ32, 0x60, 5, 0.75f, 1.0f},  {psm::kZ32, 0x60, 5, 0.0f, 0.5f},
        {psm::kZ16, 0, 5, 0.5f, 1.0f},      {psm::kZ16, 0x60, 5, 0.75f, 2.0f},
        {psm::kZ32, 0, 0, 0.5f, 1.0f},      {psm::kZ32, 0x60, 0, 0.0f, 1.0f},
        {psm::kZ32, 0x60, region, 0.5f, 1}, {psm::kZ16, 0, region, 1.0f, 1.0f},
    };
    for (int round = 0; round < 3; round++)
        for (const Case &k : cases) {
            // The buffer's rows fill whole pages: 14 rows of Z32 pages, 7 of Z16.
            const uint32_t pages = k.zpsm == psm::kZ16 ? 70 : 140;
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 2));
            W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
            W(gsreg::kFrame_1, Frame(pages, 10, psm::kCt32));
            W(gsreg::kZbuf_1, Zbuf(0, k.zpsm, false));
            for (int t = 0; t < 30; t++)
                RandomTriangles();
            W(gsreg::kZbuf_1, Zbuf(300, psm::kZ32, true));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 1));
            W(gsreg::kTex0_1, Tex0(0, 10, k.zpsm, 10, 9, true, 1));
            W(gsreg::kTex1_1, k.filter);
            W(gsreg::kClamp_1, k.clamp);
            W(gsreg::kAlpha_1, Alpha(0, 1, 2, 1, 0x40));
            W(gsreg::kPrim, 6 | (1 << 4) | (1 << 6));
            for (int band = 0; band < 10; band++) {
                // Each sprite reads the columns the next one draws.
                const int from = (band + 1) % 10 * 64;
                const float s0 = (from + k.offset) / 1024.0f * k.q,
                            s1 = (from + 64 + k.offset) / 1024.0f * k.q;
                W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128, k.q));
                W(gsreg::kSt, St(s0, k.offset / 512.0f * k.q));
                W(gsreg::kXyz2, Xyz(band * 64 * 16, 0, 0));
                W(gsreg::kSt, St(s1, (448 + k.offset) / 512.0f * k.q));
                W(gsreg::kXyz2, Xyz((band + 1) * 64 * 16, 448 * 16, 0));
            }
            ASSERT_EQ(FirstDifference(), -1)
                << "depth " << k.zpsm << " filter " << k.filter << " offset " << k.offset;
        }
}

// A texture and a colour table replaced (uploaded, or copied from what
// was drawn) between the draws that read them, each replacement landing
// on pages still being read or drawn by the primitives before it.
TEST_P(ThreadedCompare, ReplacedTexturesAndTablesKeepTheirOrder) {
    W(gsreg::kZbuf_1, Zbuf(280, psm::kZ32, true));
    W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 1));
    W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
    W(gsreg::kAlpha_1, Alpha(0, 1, 2, 1, 0x40));
    for (int round = 0; round < 30; round++) {
        const uint32_t tex = 350 * 32, clut = 140 * 32 + 32 * (round % 4);
        // Draw into the pages the table is loaded from next.
        W(gsreg::kFrame_1, Frame(140, 10, psm::kCt32));
        W(gsreg::kTex0_1, Tex0(0, 10, psm::kCt32, 10, 9, true, 0));
        for (int t = 0; t < 10; t++)
            RandomTriangles();
        W(gsreg::kFrame_1, Frame(0, 10, psm::kCt32));
        W(gsreg::kTex0_1, Tex0(tex, 2, round % 2 ? psm::kT8 : psm::kCt32, 7, 7, true, 0, clut,
                               psm::kCt32, 0, 0, 1));
        W(gsreg::kPrim, 6 | (1 << 4) | (1 << 8) | (1 << 6));
        for (int k = 0; k < 4; k++) {
            W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128));
            W(gsreg::kUv, Uv(0, 0));
            W(gsreg::kXyz2, Xyz(k * 160 * 16, 0, 0));
            W(gsreg::kUv, Uv(128 * 16, 128 * 16));
            W(gsreg::kXyz2, Xyz((k + 1) * 160 * 16, 448 * 16, 0));
        }
        if (round % 3 == 2) {
            // The texture from what was just drawn.
            W(gsreg::kBitbltbuf, Bitbltbuf(0, 10, psm::kCt32, tex, 2, psm::kCt32));
            W(gsreg::kTrxpos, Trxpos(Rnd() % 64, Rnd() % 64, 0, 0));
            W(gsreg::kTrxreg, Trxreg(128, 128));
            W(gsreg::kTrxdir, 2);
        } else {
            std::vector<uint64_t> data(128 * 128 / 2);
            for (auto &d : data)
                d = static_cast<uint64_t>(Rnd()) << 32 | Rnd();
            for (auto &g : gs) {
                g->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, tex, 2, psm::kCt32));
                g->WriteRegister(gsreg::kTrxpos, Trxpos(0, 0, 0, 0));
                g->WriteRegister(gsreg::kTrxreg, Trxreg(128, 128));
                g->WriteRegister(gsreg::kTrxdir, 0);
                // In pieces, as a packet's image data arrives.
                for (size_t at = 0; at < data.size(); at += 1000)
                    g->WriteImage(data.data() + at,
                                  static_cast<uint32_t>(std::min<size_t>(1000, data.size() - at)));
            }
        }
    }
    ASSERT_EQ(FirstDifference(), -1);
}

// One drawing state held over many batches of primitives (a renderer
// draws with one state for long), then an upload over what they draw: the
// upload lands after the last of them, not only after the first batch.
TEST_P(ThreadedCompare, AnUploadWaitsForAStatesLastPrimitive) {
    W(gsreg::kZbuf_1, Zbuf(280, psm::kZ32, true));
    W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 1));
    W(gsreg::kScissor_1, Scissor(0, 127, 0, 127));
    W(gsreg::kAlpha_1, Alpha(0, 1, 2, 1, 0x40));
    W(gsreg::kFrame_1, Frame(350, 2, psm::kCt32));
    W(gsreg::kPrim, 6 | (1 << 6));
    // More than the batches under way at once, so the calling thread has
    // waited for the first ones when the upload comes.
    for (int k = 0; k < 4000; k++) {
        W(gsreg::kRgbaq, Rnd() | 0x3F80000000000000ull);
        const int x = static_cast<int>(Rnd() % 112), y = static_cast<int>(Rnd() % 112);
        W(gsreg::kXyz2, Xyz(x * 16, y * 16, 0));
        W(gsreg::kXyz2, Xyz((x + 16) * 16, (y + 16) * 16, 0));
    }
    std::vector<uint64_t> data(128 * 128 / 2);
    for (auto &d : data)
        d = static_cast<uint64_t>(Rnd()) << 32 | Rnd();
    for (auto &g : gs) {
        g->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, 350 * 32, 2, psm::kCt32));
        g->WriteRegister(gsreg::kTrxpos, Trxpos(0, 0, 0, 0));
        g->WriteRegister(gsreg::kTrxreg, Trxreg(128, 128));
        g->WriteRegister(gsreg::kTrxdir, 0);
        g->WriteImage(data.data(), static_cast<uint32_t>(data.size()));
    }
    ASSERT_EQ(FirstDifference(), -1);
}

// An upload and a local copy amid drawing that reaches none of their pages
// run beside it; what samples their pages after them sees what they wrote.
TEST_P(ThreadedCompare, UploadsAmidDrawingElsewhereKeepTheirOrder) {
    BlendedState();
    auto sprites = [&](uint32_t fbp, uint32_t tbp, uint32_t tbw, int count) {
        W(gsreg::kTex0_1, Tex0(tbp, tbw, psm::kCt32, 7, 7, true, 1));
        Sprites(fbp, 10, count, 40, 128);
    };
    for (int round = 0; round < 3; round++) {
        sprites(0, 350 * 32, 2, 2000); // into the frame, from the texture
        sprites(140, 0, 10, 1);        // the frame sampled: a barrier
        std::vector<uint64_t> data(128 * 128 / 2);
        for (auto &d : data)
            d = static_cast<uint64_t>(Rnd()) << 32 | Rnd();
        for (auto &g : gs) { // over the texture still being read, a write at a time
            g->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, 350 * 32, 2, psm::kCt32));
            g->WriteRegister(gsreg::kTrxpos, Trxpos(0, 0, 0, 0));
            g->WriteRegister(gsreg::kTrxreg, Trxreg(128, 128));
            g->WriteRegister(gsreg::kTrxdir, 0);
            for (size_t at = 0; at < data.size(); at += 1024)
                g->WriteImage(data.data() + at, 1024);
        }
        // A copy of it, then drawing on beside both, then both sampled.
        W(gsreg::kBitbltbuf, Bitbltbuf(350 * 32, 2, psm::kCt32, 420 * 32, 2, psm::kCt32));
        W(gsreg::kTrxpos, Trxpos(0, 0, 0, 0));
        W(gsreg::kTrxreg, Trxreg(128, 128));
        W(gsreg::kTrxdir, 2);
        sprites(140, 0, 10, 20);
        sprites(140, 420 * 32, 2, 300);
        sprites(140, 350 * 32, 2, 300);
        ASSERT_EQ(FirstDifference(), -1) << "round " << round;
    }
}

// Uploads over pages still being read, in every pixel size, arriving in
// pieces that end inside rows and pixels, one after another over the same
// area in other formats, and over buffers narrower than the area or
// round the end of memory (where rows apart may reach the same words).
TEST_P(ThreadedCompare, UploadsInEveryFormatOverPagesInUseKeepTheirOrder) {
    BlendedState();
    auto sprites = [&](uint32_t tbp, uint32_t tbw, uint32_t tpsm, int count) {
        W(gsreg::kTex0_1, Tex0(tbp, tbw, tpsm, 8, 8, true, 1, 140 * 32, psm::kCt32));
        Sprites(0, 10, count, 40, 256);
    };
    struct Upload {
        uint32_t psm, bp, bw, x, y, w, h, piece;
    };
    const Upload uploads[] = {
        {psm::kCt32, 350 * 32, 4, 8, 5, 201, 90, 333},
        {psm::kCt16, 350 * 32, 4, 3, 17, 163, 72, 77},
        {psm::kCt16s, 350 * 32, 4, 0, 0, 256, 64, 1000},
        {psm::kZ32, 350 * 32, 4, 64, 33, 64, 64, 129},
        {psm::kZ16, 350 * 32, 4, 1, 2, 96, 80, 251},
        {psm::kT8, 350 * 32, 4, 5, 9, 248, 100, 95},
        {psm::kT8h, 350 * 32, 4, 2, 40, 120, 60, 61},
        {psm::kCt24, 350 * 32, 4, 0, 3, 128, 50, 97},
        {psm::kT4, 350 * 32, 4, 16, 7, 200, 96, 201},
        {psm::kT4hl, 350 * 32, 4, 0, 0, 64, 64, 33},
        {psm::kCt32, 350 * 32, 1, 0, 0, 128, 64, 300},  // wider than its buffer
        {psm::kCt16, 510 * 32, 2, 0, 0, 128, 128, 500}, // round the end of memory
    };
    const uint32_t misuses = hw::LogCount(hw::LogKind::kMisuse);
    for (int round = 0; round < 2; round++)
        for (const Upload &u : uploads) {
            sprites(350 * 32, 4, Pick({psm::kCt32, psm::kCt16, psm::kT8}), 200);
            // Two uploads back to back, the second in this format.
            for (const Upload &v : {uploads[Rnd() % std::size(uploads)], u}) {
                std::vector<uint64_t> data(v.w * v.h * GsPsmBits(v.psm) / 64);
                for (auto &d : data)
                    d = static_cast<uint64_t>(Rnd()) << 32 | Rnd();
                for (auto &g : gs) {
                    g->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, v.bp, v.bw, v.psm));
                    g->WriteRegister(gsreg::kTrxpos, Trxpos(0, 0, v.x, v.y));
                    g->WriteRegister(gsreg::kTrxreg, Trxreg(v.w, v.h));
                    g->WriteRegister(gsreg::kTrxdir, 0);
                    for (size_t at = 0; at < data.size(); at += v.piece)
                        g->WriteImage(data.data() + at, static_cast<uint32_t>(std::min<size_t>(
                                                            v.piece, data.size() - at)));
                }
            }
            sprites(350 * 32, 4, Pick({psm::kCt32, psm::kCt16, psm::kT8}), 50);
            ASSERT_EQ(FirstDifference(), -1) << "round " << round << " format " << u.psm;
        }
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), misuses);
    // Data past the area's end, written now on one side and later on the
    // other: the same memory, and the surplus reported on both.
    const uint32_t formats[] = {psm::kCt32, psm::kCt16, psm::kT8, psm::kCt24, psm::kT4};
    for (uint32_t p : formats) {
        sprites(350 * 32, 4, psm::kCt32, 50);
        std::vector<uint64_t> data(24 * 8 * GsPsmBits(p) / 64 + 3);
        for (auto &d : data)
            d = static_cast<uint64_t>(Rnd()) << 32 | Rnd();
        for (auto &g : gs) {
            g->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, 350 * 32, 4, p));
            g->WriteRegister(gsreg::kTrxpos, Trxpos(0, 0, 5, 3));
            g->WriteRegister(gsreg::kTrxreg, Trxreg(24, 8));
            g->WriteRegister(gsreg::kTrxdir, 0);
            g->WriteImage(data.data(), static_cast<uint32_t>(data.size()));
        }
    }
    sprites(350 * 32, 4, psm::kCt32, 50);
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), misuses + 2 * std::size(formats));
    ASSERT_EQ(FirstDifference(), -1);
}

// A texture put again where it still lies, over pages still being read, in
// pieces: the pieces that leave memory as it is need no order behind the
// reads, and a piece that changes a word, or a draw into the area, puts
// those after it in order again.
TEST_P(ThreadedCompare, UploadsOfWhatMemoryHoldsAmidReadsMatchOneThread) {
    BlendedState();
    const uint32_t tex = 350 * 32;
    const uint32_t formats[] = {psm::kCt32, psm::kCt16, psm::kT8, psm::kT8h, psm::kCt24, psm::kT4};
    for (uint32_t p : formats) {
        std::vector<uint64_t> data(128 * 64 * GsPsmBits(p) / 64);
        for (auto &d : data)
            d = static_cast<uint64_t>(Rnd()) << 32 | Rnd();
        auto upload = [&](uint32_t piece) {
            for (auto &g : gs) {
                g->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, tex, 2, p));
                g->WriteRegister(gsreg::kTrxpos, Trxpos(0, 0, 0, 0));
                g->WriteRegister(gsreg::kTrxreg, Trxreg(128, 64));
                g->WriteRegister(gsreg::kTrxdir, 0);
                for (size_t at = 0; at < data.size(); at += piece)
                    g->WriteImage(data.data() + at,
                                  static_cast<uint32_t>(std::min<size_t>(piece, data.size() - at)));
            }
        };
        auto sprites = [&](int count) {
            W(gsreg::kTex0_1, Tex0(tex, 2, p, 7, 6, true, 1, 140 * 32, psm::kCt32));
            Sprites(0, 10, count, 40, 128);
        };
        upload(97);
        sprites(200);
        upload(61); // the same words
        sprites(100);
        data[data.size() / 2] ^= 0x0123456789ABCDEFull; // one piece changes, then the same
        upload(61);
        sprites(100);
        Sprites(350, 2, 20, 16, 128); // drawn into the area, then put again
        upload(200);
        sprites(100);
        ASSERT_EQ(FirstDifference(), -1) << "format " << p;
    }
}

// Colour tables uploaded over pages still being read and loaded at once,
// while the upload is still queued: now and then drawing, a copy, another
// upload or a write by hand comes over the table's pages between the upload
// and the load.
TEST_P(ThreadedCompare, TablesLoadedWhileTheirUploadsAreQueuedMatchOneThread) {
    BlendedState();
    const uint32_t cbp = 511 * 32 + 8, tex = 350 * 32;
    auto sprites = [&](uint32_t fbp, uint32_t fbw, int count) {
        Sprites(fbp, fbw, count, 30, 128);
    };
    auto upload = [&](uint32_t bp, uint32_t p, uint32_t w, uint32_t h, uint32_t piece) {
        std::vector<uint64_t> data(w * h * GsPsmBits(p) / 64);
        for (auto &d : data)
            d = static_cast<uint64_t>(Rnd()) << 32 | Rnd();
        for (auto &g : gs) {
            g->WriteRegister(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, bp, 1, p));
            g->WriteRegister(gsreg::kTrxpos, Trxpos(0, 0, 0, 0));
            g->WriteRegister(gsreg::kTrxreg, Trxreg(w, h));
            g->WriteRegister(gsreg::kTrxdir, 0);
            for (size_t at = 0; at < data.size(); at += piece)
                g->WriteImage(data.data() + at,
                              static_cast<uint32_t>(std::min<size_t>(piece, data.size() - at)));
        }
    };
    for (int round = 0; round < 60; round++) {
        const bool eight = Rnd() % 2;
        const uint32_t cpsm =
            eight ? Pick({psm::kCt32, psm::kCt16}) : Pick({psm::kCt16, psm::kCt16s, psm::kCt32});
        // Drawing that reads the table's pages (a texture there), then the table over them.
        W(gsreg::kTex0_1, Tex0(cbp - 8, 1, psm::kCt32, 5, 5, true, 1));
        sprites(0, 10, 100);
        upload(cbp, cpsm, eight ? 16 : 8, eight ? 16 : 2, Pick({2, 7, 1000}));
        switch (Rnd() % 5) {
        case 0: // drawing over the table
            W(gsreg::kTex0_1, Tex0(tex, 4, psm::kCt32, 6, 6, true, 1));
            W(gsreg::kScissor_1, Scissor(0, 63, 0, 31));
            sprites(511, 1, 3);
            W(gsreg::kFrame_1, Frame(511, 1, psm::kCt32));
            W(gsreg::kRgbaq, Rnd() | 0x3F80000000000000ull);
            W(gsreg::kUv, Uv(0, 0));
            W(gsreg::kXyz2, Xyz(Coord(8), Coord(8), 0));
            W(gsreg::kUv, Uv(Coord(64), Coord(64)));
            W(gsreg::kXyz2, Xyz(64 * 16, 32 * 16, 0));
            W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
            break;
        case 1: // a copy over the table
            W(gsreg::kBitbltbuf, Bitbltbuf(tex, 4, cpsm, cbp, 1, cpsm));
            W(gsreg::kTrxpos, Trxpos(Rnd() % 32, Rnd() % 32, Rnd() % 4, Rnd() % 4));
            W(gsreg::kTrxreg, Trxreg(8, 4));
            W(gsreg::kTrxdir, 2);
            break;
        case 2: // another upload over the table's page
            upload(cbp - 8, psm::kCt32, 16, 16, 1000);
            break;
        case 3: { // memory written by hand over the table
            const uint32_t x = Rnd() % 8, y = Rnd() % 2, v = Rnd();
            for (auto &g : gs)
                g->memory().WritePixel(cpsm, cbp, 1, x, y, v);
            break;
        }
        default:
            break;
        }
        W(gsreg::kTex0_1, Tex0(tex, 4, eight ? psm::kT8 : psm::kT4, 7, 7, true, 1, cbp, cpsm, 0,
                               eight ? 0 : Rnd() % 16, 1));
        sprites(0, 10, 100);
        ASSERT_EQ(std::memcmp(gs[0]->Clut(), gs[1]->Clut(), 512 * 2), 0) << "round " << round;
    }
    ASSERT_EQ(FirstDifference(), -1);
}

// Frames whose scene crowds many small triangles into a few rows (a far
// view's), each followed by a pass that samples what it drew: after the
// first, the threads share those rows in finer bands, over frame and
// depth formats whose pages the finer bands split, and over depth only
// read from the frame's own pages.
TEST_P(ThreadedCompare, CrowdedRowsInFinerBandsMatchOneThread) {
    struct Case {
        uint32_t fpsm, zbp, zpsm;
        bool zmsk;
    };
    const Case cases[] = {
        {psm::kCt32, 210, psm::kZ32, false}, {psm::kCt16, 210, psm::kZ16, false},
        {psm::kCt24, 210, psm::kZ24, false}, {psm::kCt32, 0, psm::kZ32, true},
        {psm::kCt32, 0, psm::kZ16, true},
    };
    for (const Case &k : cases)
        for (int frame = 0; frame < 3; frame++) {
            W(gsreg::kFrame_1, Frame(0, 10, k.fpsm));
            W(gsreg::kZbuf_1, Zbuf(k.zbp, k.zpsm, k.zmsk));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 2));
            W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
            W(gsreg::kTex0_1, Tex0(350 * 32, 4, psm::kCt32, 8, 8, true, 0));
            W(gsreg::kTex1_1, frame % 2 ? 0x60u : 0);
            for (int t = 0; t < 600; t++) {
                W(gsreg::kPrim, 3 | (1 << 3) | (t % 3 ? 1 << 4 : 0));
                const int x = static_cast<int>(Rnd() % 620), y = 196 + static_cast<int>(Rnd() % 24);
                for (int v = 0; v < 3; v++) {
                    W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
                    W(gsreg::kSt, St(static_cast<float>(Rnd() % 1000) / 1000.0f,
                                     static_cast<float>(Rnd() % 1000) / 1000.0f));
                    W(gsreg::kXyz2, Xyz(x * 16 + Coord(12), y * 16 + Coord(10), Rnd()));
                }
            }
            // What was drawn, sampled into another buffer and back over it.
            for (const uint32_t to : {140u, 0u})
                SampleScreen(to, 140 - to, k.fpsm);
            ASSERT_EQ(FirstDifference(), -1) << "frame " << k.fpsm << " depth " << k.zpsm << " at "
                                             << k.zbp << ", frame " << frame;
        }
}

// Frames whose scene crowds many small triangles into a few rows and one
// column amid larger ones over the whole screen: after the first, only the
// crowded block of rows goes in fine bands (of the frame's and depth
// buffer's formats), the rest in page-high ones, and every pixel is as one
// thread draws it, the triangles crossing from one kind of band to the
// other too.
TEST_P(ThreadedCompare, CrowdedBlockInFinerBandsMatchesOneThread) {
    for (const uint32_t fpsm : {psm::kCt32, psm::kCt16})
        for (int frame = 0; frame < 3; frame++) {
            W(gsreg::kFrame_1, Frame(0, 10, fpsm));
            W(gsreg::kZbuf_1, Zbuf(210, fpsm == psm::kCt16 ? psm::kZ16 : psm::kZ32, false));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 2));
            W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
            W(gsreg::kTex0_1, Tex0(350 * 32, 4, psm::kCt32, 8, 8, true, 0));
            W(gsreg::kTex1_1, 0x60u);
            W(gsreg::kPrim, 3 | (1 << 3) | (1 << 4));
            for (int t = 0; t < 700; t++) {
                const bool large = t % 20 == 0;
                const int x = large ? static_cast<int>(Rnd() % 540)
                                    : 130 + static_cast<int>(Rnd() % 110),
                          y = large ? static_cast<int>(Rnd() % 380)
                                    : 196 + static_cast<int>(Rnd() % 22);
                for (int v = 0; v < 3; v++) {
                    W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
                    W(gsreg::kSt, St(static_cast<float>(Rnd() % 1000) / 1000.0f,
                                     static_cast<float>(Rnd() % 1000) / 1000.0f));
                    W(gsreg::kXyz2, Xyz(x * 16 + (large ? Coord(100) : Coord(12)),
                                        y * 16 + (large ? Coord(68) : Coord(10)), Rnd()));
                }
            }
            // What was drawn, sampled into another buffer (a barrier).
            SampleScreen(140, 0, fpsm);
            ASSERT_EQ(FirstDifference(), -1) << "frame " << fpsm << ", frame " << frame;
        }
}

// Sprites and triangles wider than a worker's columns, under scissors that
// start inside a column: each pixel as one thread draws it, whichever
// column it falls in. ST sprites whose Q differs at their ends (stepped
// along the row), UV sprites either way round, and large triangles.
TEST_P(ThreadedCompare, PrimitivesAcrossColumnsMatchOneThread) {
    for (int round = 0; round < 24; round++) {
        W(gsreg::kFrame_1, Frame(0, 10, Pick({psm::kCt32, psm::kCt16})));
        W(gsreg::kZbuf_1, Zbuf(210, psm::kZ32, Rnd() % 2 == 0));
        W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, Pick({1, 2, 3})));
        W(gsreg::kAlpha_1, Alpha(0, 1, 0, 1, 0));
        W(gsreg::kTex0_1, Tex0(350 * 32, 4, psm::kCt32, 8, 8, true, Rnd() % 2));
        W(gsreg::kTex1_1, Rnd() % 2 ? 0x60u : 0);
        W(gsreg::kDthe, Rnd() % 2);
        W(gsreg::kScissor_1, Scissor(Rnd() % 200, 300 + Rnd() % 340, 0, 447));
        for (int k = 0; k < 6; k++) {
            const bool st = Rnd() % 2 == 0;
            W(gsreg::kPrim, 6 | (1 << 4) | (st ? 0 : 1 << 8) | (Rnd() % 2 ? 1 << 6 : 0));
            const int xl = Coord(200), xr = 300 * 16 + Coord(340);
            const bool flip = Rnd() % 2 == 0; // the first vertex on the right
            for (int v = 0; v < 2; v++) {
                const float q = 0.5f + static_cast<float>(Rnd() % 100) / 40.0f;
                W(gsreg::kRgbaq, Rgbaq(Rnd() % 256, Rnd() % 256, Rnd() % 256, Rnd() % 256, q));
                W(gsreg::kSt, St(static_cast<float>(Rnd() % 3000) / 1000.0f,
                                 static_cast<float>(Rnd() % 3000) / 1000.0f));
                W(gsreg::kUv, Uv(Rnd() % 0x1000, Rnd() % 0x1000));
                W(gsreg::kXyz2, Xyz((v != flip) ? xr : xl, Coord(448), Rnd()));
            }
        }
        W(gsreg::kPrim, 4 | (1 << 3) | (1 << 4) | (Rnd() % 2 ? 1 << 5 : 0));
        for (int v = 0; v < 5; v++) {
            W(gsreg::kRgbaq, Rgbaq(Rnd() % 256, Rnd() % 256, Rnd() % 256, Rnd() % 256,
                                   0.5f + static_cast<float>(Rnd() % 100) / 40.0f));
            W(gsreg::kFog, static_cast<uint64_t>(Rnd() % 256) << 56);
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 3000) / 1000.0f,
                             static_cast<float>(Rnd() % 3000) / 1000.0f));
            W(gsreg::kXyz2, Xyz(Coord(640), Coord(448), Rnd()));
        }
        ASSERT_EQ(FirstDifference(), -1) << "round " << round;
    }
}

// Strips over a buffer whose depth test reads the buffer's own pages in
// another arrangement, right after a stretch of crowded rows (drawn in fine
// bands, where the two arrangements put a page's pixels in different
// bands): the first time each strip is drawn whole by one worker, from then
// on the stretch goes in page-high bands; both as one thread draws.
TEST_P(ThreadedCompare, StripsOverTheirOwnPagesAfterCrowdedRowsMatchOneThread) {
    struct Case {
        uint32_t fpsm, zpsm;
        bool alphaTest;
    };
    const Case cases[] = {{psm::kCt32, psm::kZ24, true}, {psm::kZ24, psm::kZ32, false}};
    for (const Case &k : cases)
        for (int frame = 0; frame < 4; frame++) {
            // The strips' last picture sampled elsewhere (a wait), then the
            // crowded rows.
            W(gsreg::kFrame_1, Frame(140, 10, psm::kCt32));
            W(gsreg::kZbuf_1, Zbuf(280, psm::kZ32, true));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 1));
            W(gsreg::kScissor_1, Scissor(0, 639, 0, 447));
            W(gsreg::kTex0_1, Tex0(350 * 32, 4, psm::kCt32, 8, 8, true, 1));
            W(gsreg::kTex1_1, 0);
            W(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
            W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128));
            W(gsreg::kUv, Uv(0, 0));
            W(gsreg::kXyz2, Xyz(0, 0, 0));
            W(gsreg::kUv, Uv(256 * 16, 224 * 16));
            W(gsreg::kXyz2, Xyz(256 * 16, 224 * 16, 0));
            W(gsreg::kFrame_1, Frame(0, 10, psm::kCt32));
            W(gsreg::kZbuf_1, Zbuf(210, psm::kZ32, false));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 2));
            for (int t = 0; t < 400; t++) {
                W(gsreg::kPrim, 3 | (1 << 3));
                const int x = static_cast<int>(Rnd() % 620), y = 196 + static_cast<int>(Rnd() % 24);
                for (int v = 0; v < 3; v++) {
                    W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
                    W(gsreg::kXyz2, Xyz(x * 16 + Coord(12), y * 16 + Coord(10), Rnd()));
                }
            }
            W(gsreg::kFrame_1, Frame(350, 4, k.fpsm));
            W(gsreg::kZbuf_1, Zbuf(350, k.zpsm, true));
            W(gsreg::kTest_1, TestReg(k.alphaTest, 5, 0x7F, 0, true, 2));
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 223));
            for (int strip = 0; strip < 16; strip++) {
                W(gsreg::kPrim, 6);
                W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
                W(gsreg::kXyz2, Xyz(strip * 16 * 16, 0, Rnd()));
                W(gsreg::kXyz2, Xyz((strip + 1) * 16 * 16, 192 * 16, Rnd()));
            }
            ASSERT_EQ(FirstDifference(), -1)
                << "frame " << k.fpsm << " depth " << k.zpsm << ", frame " << frame;
        }
}

// Twelve: more lanes than 32 (an entry's lanes past the low half of its word).
INSTANTIATE_TEST_SUITE_P(Threads, ThreadedCompare, ::testing::Values(2, 3, 6, 8, 12));

// Back ends fed directly, one on the calling thread and one on threads,
// each over its own copy of the same memory.
struct DirectPair {
    GsMemory mem[2];
    GsRasterizer one;
    GsThreadedRaster many;
    DirectPair(int threads, uint32_t fill) : many(threads) {
        for (auto &m : mem)
            m.Init();
        for (uint32_t i = 0; i < kGsMemSize / 4; i++)
            mem[0].Words()[i] = mem[1].Words()[i] = i * fill;
        one.Init(&mem[0]);
        many.Init(&mem[1]);
    }
    void Draw(const GsPrimitive &p) {
        one.Draw(p);
        many.Draw(p);
    }
    bool Same() {
        many.Sync();
        return std::memcmp(mem[0].Bytes(), mem[1].Bytes(), kGsMemSize) == 0;
    }
};

// A UV sprite over the 640 x 448 frame at 0, its 8-bit texture's colours
// from clut.
GsPrimitive TableSprite(uint16_t *clut) {
    GsPrimitive p{};
    p.type = GsPrimType::kSprite;
    p.count = 2;
    p.env.prim = 6 | (1 << 4) | (1 << 8);
    p.env.frame = Frame(0, 10, psm::kCt32);
    p.env.zbuf = Zbuf(280, psm::kZ32, true);
    p.env.tex0 = Tex0(200 * 32, 2, psm::kT8, 7, 7, true, 1);
    p.env.scissor = Scissor(0, 639, 0, 447);
    p.env.clut = clut;
    return p;
}

// A sprite drawn by the general path (the reference rasteriser's, which
// takes no specialised routine) in pieces of columns gives each pixel the
// values the whole sprite gives it, with U and V in fixed point or S, T and
// Q stepped along the row.
TEST(RasterColumns, GeneralSpritePathInPiecesMatchesTheWhole) {
    GsMemory mem[2];
    GsRasterizer whole, pieces;
    for (int i = 0; i < 2; i++)
        mem[i].Init();
    uint32_t seed = 12345;
    auto rnd = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (uint32_t i = 0; i < kGsMemSize / 4; i++)
        mem[0].Words()[i] = mem[1].Words()[i] = rnd();
    whole.Init(&mem[0]);
    pieces.Init(&mem[1]);
    whole.SetReference(true);
    pieces.SetReference(true);
    uint16_t clut[512];
    for (int i = 0; i < 512; i++)
        clut[i] = static_cast<uint16_t>(rnd());
    GsPrimitive p = TableSprite(clut);
    for (int k = 0; k < 40; k++) {
        const bool fst = k % 2 == 0;
        p.env.prim = 6 | (1 << 4) | (fst ? 1 << 8 : 0);
        p.env.serial = static_cast<uint64_t>(k) + 1;
        p.v[0].x = static_cast<int32_t>(rnd() % (300 * 16));
        p.v[1].x = p.v[0].x + static_cast<int32_t>(16 + rnd() % (330 * 16));
        p.v[0].y = static_cast<int32_t>(rnd() % (200 * 16));
        p.v[1].y = p.v[0].y + static_cast<int32_t>(16 + rnd() % (240 * 16));
        p.v[0].u = static_cast<int32_t>(rnd() % 0x400);
        p.v[0].v = static_cast<int32_t>(rnd() % 0x400);
        p.v[1].u = static_cast<int32_t>(rnd() % 0x1000);
        p.v[1].v = static_cast<int32_t>(rnd() % 0x1000);
        p.v[0].s = static_cast<float>(rnd() % 1000) / 1000.0f;
        p.v[0].t = static_cast<float>(rnd() % 1000) / 1000.0f;
        p.v[1].s = static_cast<float>(rnd() % 3000) / 1000.0f;
        p.v[1].t = static_cast<float>(rnd() % 3000) / 1000.0f;
        p.v[0].q = p.v[1].q = 1.0f;
        p.v[1].r = static_cast<uint8_t>(rnd());
        whole.Draw(p);
        const int cut0 = static_cast<int>(rnd() % 300),
                  cut1 = cut0 + 1 + static_cast<int>(rnd() % 300);
        const int cuts[][2] = {{0, cut0}, {cut0 + 1, cut1}, {cut1 + 1, 2047}};
        for (const auto &cut : cuts) {
            pieces.SetCols(cut[0], cut[1]);
            pieces.Draw(p);
        }
        ASSERT_EQ(std::memcmp(mem[0].Bytes(), mem[1].Bytes(), kGsMemSize), 0) << "sprite " << k;
    }
}

// The colour table a primitive points to is read while it is drawn,
// whatever the caller writes there after Draw returns.
TEST(ThreadedRaster, ColourTablesAreTakenAsDrawn) {
    DirectPair both(4, 2654435761u);
    uint16_t clut[512];
    GsPrimitive p = TableSprite(clut);
    for (int k = 0; k < 40; k++) {
        for (int i = 0; i < 512; i++)
            clut[i] = static_cast<uint16_t>(i * 31 + k * 977);
        p.v[0].x = k * 16 * 16;
        p.v[0].y = 0;
        p.v[1].x = p.v[0].x + 64 * 16;
        p.v[1].y = 448 * 16;
        p.v[0].u = 0;
        p.v[1].u = p.v[1].v = 128 * 16;
        both.Draw(p);
    }
    EXPECT_TRUE(both.Same());
}

// Values and tables that change at every primitive, over many times the
// calls the threads keep under way: each reaches the primitive it goes with.
TEST(ThreadedRaster, ValuesChangingAtEveryPrimitiveGoWithIt) {
    DirectPair both(3, 2246822519u);
    uint16_t clut[512];
    GsPrimitive p = TableSprite(clut);
    for (int k = 0; k < 3000; k++) {
        for (int i = 0; i < 512; i++)
            clut[i] = static_cast<uint16_t>(i * 7 + k * 131);
        p.env.serial = static_cast<uint64_t>(k) + 1;
        p.env.clutVersion = static_cast<uint64_t>(k) + 1;
        // Blended or not, untextured now and then.
        p.env.prim = 6 | (k % 5 ? 1 << 4 : 0) | (k % 2 ? 1 << 6 : 0) | (1 << 8);
        p.env.alpha = Alpha(0, 1, 2, 1, static_cast<uint32_t>(k % 256));
        p.v[0].x = (k * 37 % 600) * 16;
        p.v[0].y = (k * 53 % 420) * 16;
        p.v[1].x = p.v[0].x + 24 * 16;
        p.v[1].y = p.v[0].y + 20 * 16;
        p.v[0].u = p.v[0].v = (k % 64) * 16;
        p.v[1].u = p.v[1].v = 128 * 16;
        p.v[1].r = static_cast<uint8_t>(k);
        both.Draw(p);
    }
    EXPECT_TRUE(both.Same());
}

// Read checks amid drawing: whenever pages are found free to read, what
// was sent to write them (drawing, a queued work) is in them already, and
// pages that nothing sent writes are free.
TEST(ThreadedRaster, PagesFoundFreeToReadHoldWhatWasSentToThem) {
    DirectPair both(3, 2166136261u);
    uint16_t clut[512];
    for (int i = 0; i < 512; i++)
        clut[i] = static_cast<uint16_t>(i * 97);
    GsPrimitive p = TableSprite(clut);
    constexpr uint32_t kFramePages = 140, kWorkPage = 470;
    constexpr uint32_t kWord = kWorkPage * kGsPageBytes / 4;
    for (int round = 0; round < 200; round++) {
        for (int k = 0; k < 8; k++) {
            p.v[0].x = ((round * 8 + k) * 40 % 600) * 16;
            p.v[0].y = 0;
            p.v[1].x = p.v[0].x + 40 * 16;
            p.v[1].y = 448 * 16;
            p.v[1].u = p.v[1].v = 128 * 16;
            p.v[1].r = static_cast<uint8_t>(round * 8 + k);
            both.Draw(p);
        }
        const uint32_t value = static_cast<uint32_t>(round) * 2654435761u;
        uint32_t *word = &both.mem[1].Words()[kWord];
        both.mem[0].Words()[kWord] = value;
        both.many.Order(kWorkPage, kWorkPage, [word, value] { *word = value; });
        EXPECT_TRUE(both.many.PagesFree(450, 460, false));
        if (both.many.PagesFree(0, kFramePages - 1, false)) {
            EXPECT_EQ(
                std::memcmp(both.mem[0].Bytes(), both.mem[1].Bytes(), kFramePages * kGsPageBytes),
                0)
                << "round " << round;
        }
        if (both.many.PagesFree(kWorkPage, kWorkPage, false)) {
            EXPECT_EQ(*word, value) << "round " << round;
        }
    }
    EXPECT_TRUE(both.Same());
}

// Pages asked about without waiting, while a queued work over one of them
// is held: its page is never found free, pages nothing sent writes are
// free to read, pages found free hold what was sent to them, and once
// everything is drawn all are free.
TEST(ThreadedRaster, PagesKnownFreeWithoutWaitingHoldWhatWasSentToThem) {
    DirectPair both(3, 2654435761u);
    uint16_t clut[512] = {};
    GsPrimitive p = TableSprite(clut);
    constexpr uint32_t kFramePages = 140, kWorkPage = 470;
    std::atomic<bool> release{false};
    both.many.Order(kWorkPage, kWorkPage, [&release] {
        while (!release.load())
            std::this_thread::yield();
    });
    for (int round = 0; round < 100; round++) {
        p.v[0].x = (round * 40 % 600) * 16;
        p.v[0].y = 0;
        p.v[1].x = p.v[0].x + 40 * 16;
        p.v[1].y = 448 * 16;
        p.v[1].u = p.v[1].v = 128 * 16;
        p.v[1].r = static_cast<uint8_t>(round);
        both.Draw(p);
        EXPECT_FALSE(both.many.PagesKnownFree(kWorkPage, kWorkPage, false)) << "round " << round;
        EXPECT_FALSE(both.many.PagesKnownFree(kWorkPage, kWorkPage, true)) << "round " << round;
        EXPECT_TRUE(both.many.PagesKnownFree(450, 460, false)) << "round " << round;
        if (both.many.PagesKnownFree(0, kFramePages - 1, false)) {
            EXPECT_EQ(
                std::memcmp(both.mem[0].Bytes(), both.mem[1].Bytes(), kFramePages * kGsPageBytes),
                0)
                << "round " << round;
        }
    }
    release.store(true);
    EXPECT_TRUE(both.Same());
    for (bool write : {false, true}) {
        EXPECT_TRUE(both.many.PagesKnownFree(kWorkPage, kWorkPage, write));
        EXPECT_TRUE(both.many.PagesKnownFree(0, kFramePages - 1, write));
    }
}

// Pages asked about while the calls that draw into them may still be on
// their way: drawing into them counts from when it was sent, and once
// drawn they are free.
TEST(ThreadedRaster, PagesAndTicketsFollowTheCallsSent) {
    GsMemory mem;
    mem.Init();
    GsThreadedRaster many(2);
    many.Init(&mem);
    GsPrimitive p{};
    p.type = GsPrimType::kSprite;
    p.count = 2;
    p.env.prim = 6;
    p.env.frame = Frame(0, 10, psm::kCt32); // pages 0 to 139 for 448 rows
    p.env.zbuf = Zbuf(280, psm::kZ32, true);
    p.env.scissor = Scissor(0, 639, 0, 447);
    p.env.serial = 1;
    p.v[1].x = 640 * 16;
    p.v[1].y = 448 * 16;
    for (int round = 0; round < 50; round++) {
        const uint64_t before = many.DrawTicket();
        for (int k = 0; k < 20; k++)
            many.Draw(p);
        const uint64_t after = many.DrawTicket();
        EXPECT_TRUE(many.DrawnSince(0, 0, before));
        EXPECT_TRUE(many.DrawnSince(130, 139, before));
        EXPECT_FALSE(many.DrawnSince(140, 270, before));
        EXPECT_FALSE(many.DrawnSince(0, 139, after));
        if (!many.PagesFree(0, 139, true)) {
            many.Sync();
            EXPECT_TRUE(many.PagesFree(0, 139, true));
            EXPECT_TRUE(many.PagesFree(0, 139, false));
        }
    }
    many.Sync();
    EXPECT_TRUE(many.PagesFree(0, 139, true));
}

} // namespace

// Once the drawing is done, the workers and the feeding thread sleep until
// something comes: an idle stretch costs the process almost no switches
// (a thread polling or yielding would be switched in and out thousands of
// times in it), and drawing after it still wakes them.
TEST(ThreadedRaster, IdleThreadsSleepUntilDrawingComes) {
    GsMemory mem;
    mem.Init();
    GsThreadedRaster many(4);
    many.Init(&mem);
    GsPrimitive p{};
    p.type = GsPrimType::kSprite;
    p.count = 2;
    p.env.prim = 6;
    p.env.frame = Frame(0, 10, psm::kCt32);
    p.env.scissor = Scissor(0, 639, 0, 447);
    p.env.serial = 1;
    p.v[1].x = 640 * 16;
    p.v[1].y = 448 * 16;
    auto switches = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_nvcsw + u.ru_nivcsw;
    };
    for (int round = 0; round < 3; round++) {
        p.v[1].r = static_cast<uint8_t>(round + 1);
        many.Draw(p);
        many.Sync();
        EXPECT_EQ(mem.Words()[0] & 0xffu, static_cast<uint32_t>(round + 1)) << "round " << round;
        // Past the spin before sleeping.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const long before = switches();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_LT(switches() - before, 50) << "round " << round;
    }
}

// Pages that a work still under way writes are not free to read, and the
// register side hears so at once: it does not wait for the feeding thread
// to queue what came after (held here behind a worker kept in the work, the
// batches under way all filled). The work is under way on a worker before
// the calls fill the batches: a thread that waits for the workers would
// run it itself.
TEST(ThreadedRaster, PagesAWorkStillWritesAreNotFreeWithoutWaiting) {
    GsMemory mem;
    mem.Init();
    GsThreadedRaster many(2);
    many.Init(&mem);
    constexpr uint32_t kWorkPage = 470;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    many.Order(kWorkPage, kWorkPage, [released, &started] {
        started = true;
        released.wait();
    });
    GsPrimitive p{};
    p.type = GsPrimType::kSprite;
    p.count = 2;
    p.env.prim = 6;
    p.env.frame = Frame(0, 10, psm::kCt32);
    p.env.scissor = Scissor(0, 639, 0, 447);
    p.env.serial = 1;
    p.v[1].x = 4 * 16;
    p.v[1].y = 4 * 16;
    // A batch's worth, which hands the work's batch over.
    constexpr int kFirst = 300;
    for (int k = 0; k < kFirst; k++)
        many.Draw(p);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!started && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    if (!started) {
        release.set_value(); // the raster's end waits for the work
        FAIL() << "the work did not start";
    }
    for (int k = kFirst; k < 10000; k++)
        many.Draw(p);
    auto asked =
        std::async(std::launch::async, [&] { return many.PagesFree(kWorkPage, kWorkPage, false); });
    const bool answered = asked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(asked.get());
    many.Sync();
    EXPECT_TRUE(many.PagesFree(kWorkPage, kWorkPage, false));
}

// Pages one state draws into over many batches are free only once its
// last batch is drawn, not once the batch that first took them is: a few
// light batches, then a heavy one over the same pages, then light ones (the
// reference drawn first, so the workers are still at the heavy batch).
TEST(ThreadedRaster, PagesOfAStateOverManyBatchesWaitForItsLastOne) {
    DirectPair both(3, 40503u);
    uint16_t clut[512];
    for (int i = 0; i < 512; i++)
        clut[i] = static_cast<uint16_t>(i * 31 + 7);
    GsPrimitive p = TableSprite(clut);
    constexpr uint32_t kFramePages = 140;
    std::vector<GsPrimitive> prims;
    auto sprite = [&](int x, int y, int w, int h, int k) {
        p.v[0].x = x * 16;
        p.v[0].y = y * 16;
        p.v[1].x = (x + w) * 16;
        p.v[1].y = (y + h) * 16;
        p.v[0].u = p.v[0].v = static_cast<int32_t>(k % 64) * 16;
        p.v[1].u = p.v[1].v = 128 * 16;
        prims.push_back(p);
    };
    for (int k = 0; k < 768; k++)
        sprite(k % 640, 0, 1, 1, k);
    for (int k = 0; k < 24; k++)
        sprite(0, 0, 640, 448, k);
    for (int k = 0; k < 300; k++)
        sprite(k % 640, 447, 1, 1, k);
    for (const GsPrimitive &q : prims)
        both.one.Draw(q);
    for (const GsPrimitive &q : prims)
        both.many.Draw(q);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
        if (both.many.PagesFree(0, kFramePages - 1, false)) {
            EXPECT_EQ(
                std::memcmp(both.mem[0].Bytes(), both.mem[1].Bytes(), kFramePages * kGsPageBytes),
                0);
            break;
        }
        std::this_thread::yield();
    }
    EXPECT_TRUE(both.Same());
    EXPECT_TRUE(both.many.PagesFree(0, kFramePages - 1, true));
}
