// The specialised raster routines against the general per-pixel pipeline:
// three synthesisers get the same memory and the same register writes (the
// machine's own routines, those of the base instruction set, and the
// reference mode), and their whole local memories must stay equal. States
// are random, weighted towards those the specialised routines take (32-bit
// frames and textures, UV sprites, depth-tested triangles) and their edges
// (overlapping texture and frame, the end of memory, partial blocks, wrap
// modes).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "gs_fixture.h"

namespace {

using namespace gstest;

// TEX1 with the level of detail fixed (LCM, K in sixteenths of a level) or
// from Q, magnification and minification filters, and the last level.
uint64_t Tex1(bool lcm, uint32_t mxl, uint32_t mmag, uint32_t mmin, uint32_t l, int k) {
    return lcm | (mxl << 2) | (mmag << 5) | (mmin << 6) | (l << 19) |
           (static_cast<uint64_t>(k & 0xFFF) << 32);
}

class RasterCompare : public GsCompared {
  protected:
    uint32_t Rnd() override {
        seed = seed * 1664525 + 1013904223;
        return seed ^ (seed >> 15);
    }
    void RandomState() {
        const uint32_t fpsm = Pick({psm::kCt32, psm::kCt32, psm::kZ32, psm::kCt24, psm::kCt16});
        const uint32_t fbmsk = Rnd() % 8 ? 0 : Rnd();
        W(gsreg::kFrame_1, Frame(Rnd() % 512, 1 + Rnd() % 12, fpsm, fbmsk));
        W(gsreg::kZbuf_1,
          Zbuf(Rnd() % 512, Pick({psm::kZ32, psm::kZ32, psm::kZ24, psm::kZ16}), Rnd() % 3 == 0));
        W(gsreg::kTest_1, TestReg(Rnd() % 6 == 0, Rnd() % 8, Rnd() % 256, Rnd() % 4, Rnd() % 4 != 0,
                                  Rnd() % 4, Rnd() % 8 == 0, Rnd() % 2));
        W(gsreg::kAlpha_1, Alpha(Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 256));
        const uint32_t tpsm =
            Pick({psm::kCt32, psm::kCt32, psm::kZ32, psm::kCt24, psm::kCt16, psm::kT8, psm::kT4});
        // Colour tables loaded from anywhere, in either format and at any offset.
        W(gsreg::kTex0_1, Tex0(Rnd() % 0x4000, 1 + Rnd() % 12, tpsm, 3 + Rnd() % 8, 3 + Rnd() % 8,
                               Rnd() % 2, Rnd() % 4, Rnd() % 0x4000, Pick({psm::kCt32, psm::kCt16}),
                               0, Rnd() % 32, Rnd() % 2));
        W(gsreg::kTex1_1, Rnd() % 6 ? 0 : Rnd());
        const uint64_t clamp = Rnd() % 3 ? 0 : (static_cast<uint64_t>(Rnd()) << 32 | Rnd());
        W(gsreg::kClamp_1, clamp);
        W(gsreg::kFba_1, Rnd() % 4 == 0);
        W(gsreg::kDthe, Rnd() % 8 == 0);
        W(gsreg::kPabe, Rnd() % 8 == 0);
        W(gsreg::kColclamp, Rnd() % 4 != 0);
        W(gsreg::kScanmsk, Rnd() % 8 ? 0 : Rnd() % 4);
        W(gsreg::kTexa, Rnd());
        W(gsreg::kFogcol, Rnd());
        if (Rnd() % 2) { // a state without per-pixel tests, as most sprites have
            W(gsreg::kFrame_1, Frame(Rnd() % 512, 1 + Rnd() % 12, Pick({psm::kCt32, psm::kZ32})));
            W(gsreg::kZbuf_1, Zbuf(Rnd() % 512, psm::kZ32, true));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, Rnd() % 2, 1));
            W(gsreg::kTex1_1, 0);
            W(gsreg::kDthe, 0);
            W(gsreg::kScanmsk, 0);
            if (Rnd() % 2) { // as the level's triangles: depth-tested, the alpha kept
                W(gsreg::kFrame_1,
                  Frame(Rnd() % 512, 1 + Rnd() % 12, psm::kCt32, Pick({0, 0, 0xFF000000, Rnd()})));
                W(gsreg::kZbuf_1, Zbuf(Rnd() % 512, Pick({psm::kZ32, psm::kZ24}), Rnd() % 3 == 0));
                W(gsreg::kTest_1, TestReg(false, 0, 0, 0, Rnd() % 4 != 0, 1 + Rnd() % 3));
                // Levels of detail that keep to level 0, and some that do not.
                W(gsreg::kTex1_1,
                  Pick({0, 0, 1u << 9, 0x60u | (Rnd() % 2) << 9, Rnd() & 0xFFF03FFu}));
            }
        }
    }
    // The states the UV sprite routines take: no per-pixel tests but the
    // alpha test that keeps nothing, the texture apart from the frame, depth
    // written or not.
    void SpriteState() {
        W(gsreg::kFrame_1,
          Frame(Rnd() % 256, 1 + Rnd() % 12,
                Pick({psm::kCt32, psm::kZ32, psm::kCt32, psm::kCt24, psm::kCt16, psm::kCt16s}),
                Rnd() % 4 ? 0 : Rnd()));
        W(gsreg::kZbuf_1, Zbuf(Rnd() % 512, Pick({psm::kZ32, psm::kZ24, psm::kZ16}), Rnd() % 2));
        W(gsreg::kTest_1, TestReg(Rnd() % 4 == 0, Rnd() % 8, Rnd() % 256, 0, true, 1));
        W(gsreg::kTex0_1, Tex0(0x2000 + Rnd() % 0x1000, 1 + Rnd() % 12,
                               Pick({psm::kCt32, psm::kCt32, psm::kZ32, psm::kCt24, psm::kT8}),
                               3 + Rnd() % 8, 3 + Rnd() % 8, Rnd() % 2, Rnd() % 4));
        // Levels of detail that keep to level 0 (the last with levels set).
        W(gsreg::kTex1_1, Pick({0, 0, 1u << 2, Rnd() & 0xFFF03FFu}));
        W(gsreg::kFba_1, Rnd() % 2);
        W(gsreg::kDthe, Rnd() % 2);
        W(gsreg::kDimx, Rnd());
        W(gsreg::kScanmsk, 0);
    }
    // Levels 1 to 6 of a mipmapped texture, each in the texture area.
    void MipLevels() {
        uint64_t mip[2] = {0, 0};
        for (int k = 0; k < 6; k++)
            mip[k / 3] |= static_cast<uint64_t>((380 + Rnd() % 20) * 32 | (1 + Rnd() % 4) << 14)
                          << (20 * (k % 3));
        W(gsreg::kMiptbp1_1, mip[0]);
        W(gsreg::kMiptbp2_1, mip[1]);
    }
    // The states the textured depth spans take four pixels at a time: a
    // 32-bit frame, depth and texture apart in memory, every texel format,
    // wrap mode, texture function, depth test, fog and write mask.
    // One vertex of a textured triangle: colour rgba with Q, a random fog,
    // S and T as up to four repeats of the texture times Q (as a projection
    // gives them), and a position within spanX by spanY sixteenths of (ox, oy).
    void StVertex(uint32_t rgba, float q, int ox, int oy, uint32_t spanX, uint32_t spanY) {
        W(gsreg::kRgbaq, Rgbaq(rgba & 255, (rgba >> 8) & 255, (rgba >> 16) & 255, rgba >> 24, q));
        W(gsreg::kFog, static_cast<uint64_t>(Rnd() % 256) << 56);
        W(gsreg::kSt, St(static_cast<float>(Rnd() % 4000) / 1000.0f * q,
                         static_cast<float>(Rnd() % 4000) / 1000.0f * q));
        W(gsreg::kXyz2,
          Xyz(ox + static_cast<int>(Rnd() % spanX), oy + static_cast<int>(Rnd() % spanY), Rnd()));
    }
    void TexturedDepthState() {
        W(gsreg::kFrame_1, Frame(Rnd() % 100, 1 + Rnd() % 8, Pick({psm::kCt32, psm::kZ32}),
                                 Pick({0, 0, 0xFF000000, Rnd()})));
        W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, Pick({psm::kZ32, psm::kZ24}), Rnd() % 3 == 0));
        W(gsreg::kTest_1, TestReg(false, 0, 0, 0, Rnd() % 8 != 0, Rnd() % 4));
        const uint32_t tpsm =
            Pick({psm::kCt32, psm::kZ32, psm::kCt24, psm::kCt16, psm::kCt16s, psm::kT8, psm::kT4});
        const uint32_t tbp = (380 + Rnd() % 20) * 32;
        W(gsreg::kTex0_1,
          Tex0(tbp, 1 + Rnd() % 4, tpsm, 1 + Rnd() % 8, 1 + Rnd() % 8, Rnd() % 2, Rnd() % 4,
               Rnd() % 0x4000, Pick({psm::kCt32, psm::kCt16}), 0, Rnd() % 32));
        if (Rnd() % 3 == 0) // black texels, which TEXA's AEM leaves transparent
            for (uint32_t i = 0; i < 32 * kGsPageBytes / 4; i += 1 + Rnd() % 2)
                for (auto &g : gs)
                    g->memory().Words()[tbp * 64 + i] = 0;
        W(gsreg::kTex1_1, 0);
        uint64_t clamp = Rnd() % 4;
        for (int i = 0; i < 4; i++) // region bounds within 256 texels
            clamp |= static_cast<uint64_t>(Rnd() % 256) << (4 + 10 * i);
        clamp |= static_cast<uint64_t>(Rnd() % 4) << 2;
        W(gsreg::kClamp_1, clamp);
        W(gsreg::kFba_1, Rnd() % 4 == 0);
        W(gsreg::kDthe, 0);
        W(gsreg::kPabe, 0);
        W(gsreg::kScanmsk, 0);
        W(gsreg::kTexa, Rnd());
        W(gsreg::kFogcol, Rnd());
        const uint32_t x0 = Rnd() % 256, y0 = Rnd() % 256;
        W(gsreg::kScissor_1, Scissor(x0, x0 + Rnd() % 160, y0, y0 + Rnd() % 64));
    }
    // One register changed alone, so a kept decoded state must notice it.
    void RandomTweak() {
        switch (Rnd() % 8) {
        case 0:
            W(gsreg::kScanmsk, Rnd() % 4);
            break;
        case 1:
            W(gsreg::kFba_1, Rnd() % 2);
            break;
        case 2:
            W(gsreg::kTexa, Rnd());
            break;
        case 3:
            W(gsreg::kColclamp, Rnd() % 2);
            break;
        case 4:
            W(gsreg::kDimx, Rnd());
            break;
        case 5:
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, Rnd() % 4));
            break;
        case 6:
            W(gsreg::kZbuf_1, Zbuf(Rnd() % 512, Pick({psm::kZ32, psm::kZ24}), Rnd() % 2));
            break;
        default:
            W(gsreg::kFogcol, Rnd());
            break;
        }
    }
    void RandomScissor() {
        const uint32_t x0 = Rnd() % 2048, y0 = Rnd() % 2048;
        const uint32_t w = Rnd() % 4 ? Rnd() % 160 : Rnd() % 2048;
        const uint32_t h = Rnd() % 3 ? Rnd() % 64 : Rnd() % 256;
        W(gsreg::kScissor_1, Scissor(x0, std::min(x0 + w, 2047u), y0, std::min(y0 + h, 2047u)));
    }
    // A new scissor, with the corner the primitives are placed round (16
    // pixels above and left of its own, inside the window).
    void RandomScissor(uint32_t &x0, uint32_t &y0) {
        RandomScissor();
        const uint64_t sc = gs[0]->Register(gsreg::kScissor_1);
        x0 = static_cast<uint32_t>(sc & 0x7FF);
        y0 = static_cast<uint32_t>((sc >> 32) & 0x7FF);
        x0 = x0 > 16 ? x0 - 16 : 0;
        y0 = y0 > 16 ? y0 - 16 : 0;
    }
    // Positions in 1/16 pixel around the scissor's corner.
    int Coord(uint32_t base, uint32_t span) {
        const int p = static_cast<int>(base + Rnd() % span) * 16;
        return Rnd() % 3 ? p : p + static_cast<int>(Rnd() % 16) - 8;
    }
    void RandomSprite(uint32_t x0, uint32_t y0) {
        W(gsreg::kPrim, 6 | (Rnd() % 8 ? (1 << 4) | (1 << 8) : Rnd() & 0x7F8));
        W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
        const int ax = Coord(x0, 200), ay = Coord(y0, 64);
        const int bx = Coord(x0, 200), by = Coord(y0, 64);
        int au = Rnd() % 0x4000, av = Rnd() % 0x4000, bu, bv;
        if (Rnd() % 2) { // unscaled, often aligned to blocks
            if (Rnd() % 2) {
                au = (au & ~127) + (ax & 127);
                av = (av & ~127) + (ay & 127);
            }
            bu = au + bx - ax;
            bv = av + by - ay;
        } else {
            bu = Rnd() % 0x4000;
            bv = Rnd() % 0x4000;
        }
        W(gsreg::kUv, Uv(au & 0x3FFF, av & 0x3FFF));
        W(gsreg::kXyz2, Xyz(ax, ay, Rnd()));
        W(gsreg::kUv, Uv(bu & 0x3FFF, bv & 0x3FFF));
        W(gsreg::kXyz2, Xyz(bx, by, Rnd()));
    }
    void RandomTriangle(uint32_t x0, uint32_t y0, bool textured = false) {
        // Half of them textured, by ST or UV, some fogged.
        const uint32_t tex = textured || Rnd() % 2
                                 ? (1 << 4) | (Rnd() % 4 ? 0 : 1 << 8) | (Rnd() % 4 ? 0 : 1 << 5)
                                 : 0;
        W(gsreg::kPrim, Pick({3, 4, 5}) | (Rnd() % 2 ? 1 << 3 : 0) |
                            (textured || Rnd() % 8 ? tex : Rnd() & 0x7F0));
        const uint32_t reach = Rnd() % 4 ? 12 : 120;
        const uint32_t zbase = Rnd();
        // Some with one Q, often a power of two, at every vertex.
        constexpr float kShared[] = {0.5f, 2.0f, 0.125f, 1.0f, 0.75f};
        const float shared = Rnd() % 4 ? 0.0f : kShared[Rnd() % 5];
        const uint32_t common = oneColour ? Rnd() : 0;
        for (int v = 0; v < 3 + static_cast<int>(Rnd() % 3); v++) {
            const uint32_t rgba = oneColour && Rnd() % 4 ? common : Rnd();
            float q = Rnd() % 2 ? 1.0f : 0.25f + static_cast<float>(Rnd() % 1000) / 500.0f;
            if (shared != 0.0f)
                q = shared;
            W(gsreg::kRgbaq,
              Rgbaq(rgba & 255, (rgba >> 8) & 255, (rgba >> 16) & 255, rgba >> 24, q));
            W(gsreg::kFog, static_cast<uint64_t>(Rnd() % 256) << 56);
            if (Rnd() % 2) // ST across a few repeats of the texture, Q near 1
                W(gsreg::kSt, St(static_cast<float>(Rnd() % 4000) / 1000.0f - 1.0f,
                                 static_cast<float>(Rnd() % 4000) / 1000.0f - 1.0f));
            else
                W(gsreg::kSt, static_cast<uint64_t>(Rnd()) << 32 | Rnd());
            W(gsreg::kUv, Uv(Rnd() % 0x4000, Rnd() % 0x4000));
            W(gsreg::kXyz2,
              Xyz(Coord(x0, reach), Coord(y0, reach), Rnd() % 2 ? zbase + Rnd() % 4096 : Rnd()));
        }
    }

    // A triangle about the scissor's top left corner.
    void TriangleAtScissor(bool textured) {
        const uint64_t sc = gs[0]->Register(gsreg::kScissor_1);
        const auto x0 = static_cast<uint32_t>(sc & 0x7FF),
                   y0 = static_cast<uint32_t>(sc >> 32 & 0x7FF);
        RandomTriangle(x0 > 8 ? x0 - 8 : 0, y0 > 8 ? y0 - 8 : 0, textured);
    }

    // A texture filtered or not, and every blend, with or without PABE.
    void BlendedTexturing() {
        W(gsreg::kTex0_1,
          Tex0((380 + Rnd() % 20) * 32, 1 + Rnd() % 4, Pick({psm::kCt32, psm::kCt24, psm::kCt16}),
               3 + Rnd() % 6, 3 + Rnd() % 6, Rnd() % 2, Rnd() % 4));
        W(gsreg::kTex1_1, Tex1(0, 0, Rnd() % 2, Rnd() % 2, 0, 0));
        W(gsreg::kClamp_1, Rnd() % 4);
        W(gsreg::kAlpha_1, Alpha(Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 256));
        W(gsreg::kPabe, Rnd() % 2);
        W(gsreg::kFba_1, Rnd() % 4 == 0);
        W(gsreg::kColclamp, Rnd() % 2);
    }
    // A sprite by ST and UV somewhere in a 300 x 200 scissor, up to 98 by
    // 41 pixels, of a random colour and depth z (its PRIM written before).
    void BlendedSprite(uint32_t z) {
        W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
        const int x = static_cast<int>(Rnd() % 200), y = static_cast<int>(Rnd() % 150);
        const int w = 8 + static_cast<int>(Rnd() % 90), h = 1 + static_cast<int>(Rnd() % 40);
        for (int v = 0; v < 2; v++) {
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 1000) / 1000.0f,
                             static_cast<float>(Rnd() % 1000) / 1000.0f));
            W(gsreg::kUv, Uv(Rnd() % 0x1000, Rnd() % 0x1000));
            W(gsreg::kXyz2, Xyz((x + v * w) * 16, (y + v * h) * 16, z));
        }
    }

    // A triangle of vertices spread in 1/16 pixel across and down (tall,
    // wide, small or large) from a corner within 150 x 37 pixels, with ST
    // and UV: Q 1 at every vertex for half of them where mayShareQ, else a
    // Q of its own at each.
    void SpreadTriangle(bool mayShareQ) {
        constexpr int kSpread[][2] = {{24, 1600}, {6000, 24}, {24, 24}, {6000, 1600}, {40, 40}};
        const auto &spread = kSpread[Rnd() % 5];
        const int ox = static_cast<int>(Rnd() % 2400), oy = static_cast<int>(Rnd() % 600);
        const float q = mayShareQ && Rnd() % 2 ? 1.0f : 0.0f;
        for (int v = 0; v < 3; v++) {
            const uint32_t rgba = Rnd();
            W(gsreg::kRgbaq,
              Rgbaq(rgba & 255, (rgba >> 8) & 255, (rgba >> 16) & 255, rgba >> 24,
                    q != 0.0f ? q : 0.25f + static_cast<float>(Rnd() % 1000) / 500.0f));
            W(gsreg::kFog, static_cast<uint64_t>(Rnd() % 256) << 56);
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 4000) / 1000.0f - 1.0f,
                             static_cast<float>(Rnd() % 4000) / 1000.0f - 1.0f));
            W(gsreg::kUv, Uv(Rnd() % 0x4000, Rnd() % 0x4000));
            W(gsreg::kXyz2, Xyz(ox + static_cast<int>(Rnd() % spread[0]),
                                oy + static_cast<int>(Rnd() % spread[1]), Rnd()));
        }
    }

    uint32_t seed = 19;
    bool oneColour = false; // most vertices of a triangle share a colour
};

TEST_F(RasterCompare, SpecialisedRoutinesMatchTheGeneralPipeline) {
    constexpr int kPrims = 6000, kEvery = 250;
    uint32_t x0 = 0, y0 = 0;
    for (int i = 1; i <= kPrims; i++) {
        if (Rnd() % 16 == 0)
            RandomState();
        else if (Rnd() % 32 == 0)
            SpriteState();
        if (Rnd() % 8 == 0)
            RandomTweak();
        if (Rnd() % 8 == 0)
            RandomScissor(x0, y0);
        if (Rnd() % 2)
            RandomSprite(x0, y0);
        else
            RandomTriangle(x0, y0);
        if (i % kEvery == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by primitive " << i;
        }
    }
}

// Sprites by ST (the same Q at both corners, or not) and by UV, and
// triangles, through every filter and level choice, texel format, blend,
// alpha and depth test, fog and frame format: the sprites whose columns and
// rows are tabled and the triangles of states without specialised rows
// against the general pipeline (sprites mixing two levels, or with Q
// changing along the rows, stay with it).
TEST_F(RasterCompare, SpritesAndTrianglesOfEveryFilterMatchTheGeneralPipeline) {
    // {LCM, MXL, MMAG, MMIN, L, K}
    constexpr int kFilters[][6] = {{0, 0, 1, 1, 0, 0},   {0, 0, 0, 0, 0, 0},  {1, 0, 1, 1, 0, 0},
                                   {1, 3, 1, 5, 0, 16},  {1, 3, 1, 5, 0, 48}, {1, 3, 0, 2, 0, 20},
                                   {1, 3, 1, 4, 0, 40},  {0, 3, 1, 5, 0, 0},  {0, 2, 1, 3, 1, 8},
                                   {0, 4, 0, 4, 2, -16}, {1, 2, 1, 1, 0, 32}, {1, 3, 1, 5, 0, -8}};
    for (int i = 1; i <= 2400; i++) {
        if (i % 12 == 1) {
            const uint32_t fpsm = Pick({psm::kCt32, psm::kCt32, psm::kZ32, psm::kCt24, psm::kCt16});
            W(gsreg::kFrame_1,
              Frame(Rnd() % 100, 1 + Rnd() % 8, fpsm, Pick({0, 0, 0xFF000000, Rnd()})));
            W(gsreg::kZbuf_1,
              Zbuf(200 + Rnd() % 100, Pick({psm::kZ32, psm::kZ24, psm::kZ16}), Rnd() % 2));
            W(gsreg::kTest_1, TestReg(Rnd() % 2, Rnd() % 8, Rnd() % 256, Rnd() % 4, Rnd() % 2,
                                      Rnd() % 4, Rnd() % 8 == 0, Rnd() % 2));
            const uint32_t tpsm = Pick({psm::kCt32, psm::kCt32, psm::kZ32, psm::kCt24, psm::kCt16,
                                        psm::kT8, psm::kT4, psm::kT8h, psm::kT4hl, psm::kT4hh});
            W(gsreg::kTex0_1, Tex0((380 + Rnd() % 20) * 32, 1 + Rnd() % 4, tpsm, 1 + Rnd() % 8,
                                   1 + Rnd() % 8, Rnd() % 2, Rnd() % 4, Rnd() % 0x4000,
                                   Pick({psm::kCt32, psm::kCt16}), 0, Rnd() % 32));
            const auto &f = kFilters[Rnd() % 12];
            W(gsreg::kTex1_1, Tex1(f[0], f[1], f[2], f[3], f[4], f[5]));
            W(gsreg::kMiptbp1_1, static_cast<uint64_t>(Rnd()) << 32 | Rnd());
            W(gsreg::kMiptbp2_1, static_cast<uint64_t>(Rnd()) << 32 | Rnd());
            uint64_t clamp = Rnd() % 4 | (Rnd() % 4) << 2;
            for (int k = 0; k < 4; k++) // region bounds within 256 texels
                clamp |= static_cast<uint64_t>(Rnd() % 256) << (4 + 10 * k);
            W(gsreg::kClamp_1, clamp);
            W(gsreg::kAlpha_1, Alpha(Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 256));
            W(gsreg::kPabe, Rnd() % 4 == 0);
            W(gsreg::kFba_1, Rnd() % 4 == 0);
            W(gsreg::kColclamp, Rnd() % 4 != 0);
            W(gsreg::kDthe, Rnd() % 4 == 0);
            W(gsreg::kDimx, Rnd());
            W(gsreg::kScanmsk, Rnd() % 8 ? 0 : Rnd() % 4);
            W(gsreg::kTexa, Rnd());
            W(gsreg::kFogcol, Rnd());
            W(gsreg::kScissor_1,
              Scissor(Rnd() % 16, 200 + Rnd() % 100, Rnd() % 16, 100 + Rnd() % 100));
        }
        const bool uv = Rnd() % 4 == 0, triangle = Rnd() % 3 == 0;
        W(gsreg::kPrim, (triangle ? 3 | (Rnd() % 2) << 3 : 6) | (Rnd() % 16 ? 1 << 4 : 0) |
                            (uv ? 1 << 8 : 0) | (Rnd() % 2) << 6 | (Rnd() % 4 == 0) << 5);
        const bool oneQ = Rnd() % 4 != 0;
        const float q = Rnd() % 2 ? 1.0f : 0.25f + static_cast<float>(Rnd() % 1000) / 500.0f;
        for (int v = 0; v < (triangle ? 3 : 2); v++) {
            const uint32_t rgba = Rnd();
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 4000) / 1000.0f - 1.0f,
                             static_cast<float>(Rnd() % 4000) / 1000.0f - 1.0f));
            W(gsreg::kUv, Uv(Rnd() % 0x4000, Rnd() % 0x4000));
            W(gsreg::kRgbaq, Rgbaq(rgba & 255, (rgba >> 8) & 255, (rgba >> 16) & 255, rgba >> 24,
                                   oneQ ? q : 0.25f + static_cast<float>(Rnd() % 1000) / 500.0f));
            W(gsreg::kFog, static_cast<uint64_t>(Rnd() % 256) << 56);
            W(gsreg::kXyz2, Xyz(Coord(0, 300), Coord(0, 200), Rnd()));
        }
        if (i % 100 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by primitive " << i;
        }
    }
}

// Filtered sprites blended over 32-bit frames, as screen passes draw them:
// every blend, alpha test and its failing action, with and without PABE
// (the textures' alphas lie on both sides of 0x80), rows long enough for
// the widest groups and starting at every column.
TEST_F(RasterCompare, BlendedFilteredSpritesMatchTheGeneralPipeline) {
    for (int i = 1; i <= 1200; i++) {
        if (i % 10 == 1) {
            W(gsreg::kFrame_1, Frame(Rnd() % 100, 2 + Rnd() % 6,
                                     Pick({psm::kCt32, psm::kCt32, psm::kCt24, psm::kZ32}),
                                     Pick({0, 0, 0xFF000000, Rnd()})));
            W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, psm::kZ32, true));
            W(gsreg::kTest_1, TestReg(Rnd() % 2, Rnd() % 8, Rnd() % 256, Rnd() % 4, Rnd() % 2, 1,
                                      Rnd() % 8 == 0, Rnd() % 2));
            W(gsreg::kTex0_1, Tex0((380 + Rnd() % 20) * 32, 1 + Rnd() % 4,
                                   Pick({psm::kCt32, psm::kCt24, psm::kCt16}), 3 + Rnd() % 6,
                                   3 + Rnd() % 6, Rnd() % 2, Rnd() % 4));
            W(gsreg::kTex1_1, Tex1(0, 0, 1, 1, 0, 0));
            W(gsreg::kClamp_1, Rnd() % 4);
            W(gsreg::kAlpha_1, Alpha(Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 256));
            W(gsreg::kPabe, Rnd() % 2);
            W(gsreg::kFba_1, Rnd() % 4 == 0);
            W(gsreg::kColclamp, Rnd() % 2);
            W(gsreg::kDthe, 0);
            W(gsreg::kScanmsk, 0);
            W(gsreg::kScissor_1, Scissor(0, 300, 0, 200));
        }
        W(gsreg::kPrim, 6 | (1 << 4) | (1 << 6) | (Rnd() % 2 ? 1 << 8 : 0));
        BlendedSprite(0);
        if (i % 50 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by primitive " << i;
        }
    }
}

// Screen passes: strips a few pixels wide down a 32 or 16-bit frame,
// filtered, by ST at a fixed magnification (texel rows shared by several
// pixel rows, or by none), the texture apart from the frame, repeated or
// clamped (the two texel rows of a pixel row then often one), blended and
// alpha tested.
TEST_F(RasterCompare, FilteredScreenPassStripsMatchTheGeneralPipeline) {
    // {texels a pixel across and down in 1/8 (up the texture where below
    // zero), strip width}
    constexpr int kPasses[][3] = {{1, 1, 16}, {4, 4, 16},  {8, 8, 16}, {16, 16, 16},
                                  {4, -4, 7}, {1, -1, 13}, {3, 5, 9},  {8, -3, 16}};
    for (const auto &pass : kPasses) {
        for (int round = 0; round < 6; round++) {
            W(gsreg::kFrame_1, Frame(Rnd() % 40, 4 + Rnd() % 4,
                                     Pick({psm::kCt32, psm::kCt32, psm::kCt24, psm::kCt16}),
                                     Pick({0, 0, 0xFF000000, Rnd()})));
            W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, psm::kZ32, true));
            W(gsreg::kTest_1, TestReg(Rnd() % 2, Rnd() % 8, Rnd() % 256, Rnd() % 4, Rnd() % 2, 1,
                                      Rnd() % 4 == 0, Rnd() % 2));
            W(gsreg::kTex0_1, Tex0((380 + Rnd() % 20) * 32, 2 + Rnd() % 3,
                                   Pick({psm::kCt32, psm::kCt24, psm::kCt16}), 5 + Rnd() % 3,
                                   4 + Rnd() % 4, Rnd() % 2, Rnd() % 4));
            W(gsreg::kTex1_1, Tex1(0, 0, 1, 1, 0, 0));
            W(gsreg::kClamp_1, Rnd() % 2);
            W(gsreg::kAlpha_1, Alpha(Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 256));
            W(gsreg::kPabe, Rnd() % 2);
            W(gsreg::kFba_1, Rnd() % 4 == 0);
            W(gsreg::kColclamp, Rnd() % 2);
            W(gsreg::kDthe, Rnd() % 2);
            W(gsreg::kScanmsk, 0);
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 159));
            W(gsreg::kPrim, 6 | (1 << 4) | (1 << 6));
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            const uint64_t tex0 = gs[0]->Register(gsreg::kTex0_1);
            const float tw = static_cast<float>(1u << ((tex0 >> 26) & 15)),
                        th = static_cast<float>(1u << ((tex0 >> 30) & 15));
            // Texel positions from a corner of the texture (some past its
            // edge), stepping pass[0] / 8 texels a pixel across, pass[1] / 8 down.
            const float u0 = static_cast<float>(Rnd() % 64) - 8.0f,
                        v0 = static_cast<float>(Rnd() % 64) - 8.0f;
            const float across = static_cast<float>(pass[0]) / 8.0f,
                        down = static_cast<float>(pass[1]) / 8.0f;
            const int w = pass[2], h = 60 + static_cast<int>(Rnd() % 100);
            for (int x = static_cast<int>(Rnd() % 8); x + w <= 256; x += w)
                for (int v = 0; v < 2; v++) {
                    const int px = x + v * w, py = v * h;
                    W(gsreg::kSt, St((u0 + across * static_cast<float>(px)) / tw,
                                     (v0 + down * static_cast<float>(py)) / th));
                    W(gsreg::kXyz2, Xyz(px * 16, py * 16, 0));
                }
            ASSERT_EQ(FirstDifference(), -1) << "steps " << pass[0] << "/8 and " << pass[1]
                                             << "/8, width " << pass[2] << ", round " << round;
        }
    }
}

// Screen copies: UV sprites of 32 or 24-bit texels into 16-bit frames, one
// texel a pixel, at every alignment of texture to frame (by 16, 8, 2 and 1
// pixels), dithered or not, some frame bits kept, depth written or not.
TEST_F(RasterCompare, UnscaledCopiesToSixteenBitFramesMatchTheGeneralPipeline) {
    constexpr int kAlign[] = {16, 8, 2, 1};
    for (const int align : kAlign) {
        for (int round = 0; round < 8; round++) {
            W(gsreg::kFrame_1, Frame(Rnd() % 40, 4 + Rnd() % 4, Pick({psm::kCt16, psm::kCt16s}),
                                     Pick({0, 0, 0x8000, Rnd() & 0xFFFF})));
            W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, psm::kZ32, Rnd() % 2));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1));
            const uint32_t tbp = (380 + Rnd() % 20) * 32;
            W(gsreg::kTex0_1,
              Tex0(tbp, 4 + Rnd() % 4, Pick({psm::kCt32, psm::kCt24}), 8, 8, Rnd() % 2, Rnd() % 4));
            // Some black texels, which TEXA may leave without alpha.
            for (uint32_t i = tbp * 64; i < tbp * 64 + 64 * 2048; i += 7)
                for (auto &g : gs)
                    g->memory().Words()[i] &= 0xFF000000;
            W(gsreg::kTex1_1, 0);
            W(gsreg::kClamp_1, 0);
            W(gsreg::kFba_1, Rnd() % 4 == 0);
            W(gsreg::kColclamp, Rnd() % 2);
            W(gsreg::kDthe, Rnd() % 2);
            W(gsreg::kDimx, static_cast<uint64_t>(Rnd()) << 32 | Rnd());
            W(gsreg::kTexa, Rnd());
            W(gsreg::kScanmsk, 0);
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 159));
            W(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            // The texture's column at an offset of a multiple of align from
            // the frame's, at a texel's centre.
            const int x = static_cast<int>(Rnd() % 64), y = static_cast<int>(Rnd() % 64);
            const int w = 32 + static_cast<int>(Rnd() % 160), h = 1 + static_cast<int>(Rnd() % 90);
            const int u = align * static_cast<int>(Rnd() % 8) + x, v = static_cast<int>(Rnd() % 64);
            W(gsreg::kUv, Uv(u * 16 + 8, v * 16 + 8));
            W(gsreg::kXyz2, Xyz(x * 16, y * 16, Rnd()));
            W(gsreg::kUv, Uv((u + w) * 16 + 8, (v + h) * 16 + 8));
            W(gsreg::kXyz2, Xyz((x + w) * 16, (y + h) * 16, Rnd()));
            ASSERT_EQ(FirstDifference(), -1) << "aligned by " << align << ", round " << round;
        }
    }
}

// 16-bit textures copied texel for texel onto 16-bit frames, as a screen
// pass copies a 16-bit buffer in strips 8 pixels wide with gaps between:
// dithered or not, saturated or wrapped, the alpha bit from the texel (TA0
// and TA1 apart, black without alpha or not), the colour or FBA, and
// states whose pixels are not the texels as they are (blended, alpha
// tested, masked, another texture function or colour).
TEST_F(RasterCompare, SixteenBitCopiesToSixteenBitFramesMatchTheGeneralPipeline) {
    struct Case {
        bool tcc;
        uint32_t tfx, alpha, ta0, ta1;
        bool aem, fba, dither, clamp, abe, ate;
        uint32_t fbmsk;
    };
    constexpr Case kCases[] = {
        {true, 0, 0x80, 0xC0, 0x30, false, false, true, true, false, false, 0},
        {true, 1, 0x80, 0x90, 0x10, true, false, true, false, false, false, 0},
        {true, 0, 0x80, 0x20, 0xF0, true, false, false, true, false, false, 0},
        {true, 0, 0x80, 0x20, 0x10, false, true, true, true, false, false, 0},
        {false, 0, 0x40, 0xC0, 0xC0, false, false, true, true, false, false, 0},
        {false, 1, 0xC0, 0x00, 0x00, false, false, true, false, false, false, 0},
        {true, 2, 0x80, 0xC0, 0x30, false, false, true, true, false, false, 0},
        {true, 0, 0x70, 0xC0, 0x30, false, false, true, true, false, false, 0},
        {true, 0, 0x80, 0xC0, 0x30, false, false, true, true, true, false, 0},
        {true, 0, 0x80, 0xC0, 0x30, false, false, true, true, false, true, 0},
        {true, 0, 0x80, 0xC0, 0x30, false, false, true, true, false, false, 0x801F},
    };
    int index = 0;
    for (const Case &k : kCases) {
        for (int round = 0; round < 3; round++) {
            W(gsreg::kFrame_1,
              Frame(Rnd() % 40, 4 + Rnd() % 4, Pick({psm::kCt16, psm::kCt16s}), k.fbmsk));
            W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, psm::kZ32, true));
            W(gsreg::kTest_1, TestReg(k.ate, Rnd() % 8, Rnd() % 256, Rnd() % 4, true, 1));
            W(gsreg::kAlpha_1, Alpha(0, 1, 0, 1));
            W(gsreg::kTex0_1, Tex0((380 + Rnd() % 20) * 32, 4 + Rnd() % 4,
                                   Pick({psm::kCt16, psm::kCt16s}), 8, 8, k.tcc, k.tfx));
            W(gsreg::kTex1_1, 0);
            W(gsreg::kClamp_1, 0);
            W(gsreg::kFba_1, k.fba);
            W(gsreg::kColclamp, k.clamp);
            W(gsreg::kDthe, k.dither);
            W(gsreg::kDimx, static_cast<uint64_t>(Rnd()) << 32 | Rnd());
            W(gsreg::kTexa, k.ta0 | k.aem << 15 | static_cast<uint64_t>(k.ta1) << 32);
            W(gsreg::kScanmsk, round == 2 ? 2 + Rnd() % 2 : 0);
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 159));
            W(gsreg::kPrim, 6 | (1 << 4) | (k.abe << 6) | (1 << 8));
            W(gsreg::kRgbaq, (0x808080u | k.alpha << 24) | 0x3F80000000000000ull);
            // Black texels, with the top bit and without, among the texture's.
            for (int e = 0; e < 16384; e++) {
                const uint32_t i = 380 * 2048 + Rnd() % (132 * 2048);
                for (auto &g : gs)
                    g->memory().Words()[i] &= 0x80008000u;
            }
            const int x = static_cast<int>(Rnd() % 64), y = static_cast<int>(Rnd() % 64);
            const int v = static_cast<int>(Rnd() % 64), h = 1 + static_cast<int>(Rnd() % 90);
            const int width = static_cast<int>(Pick({8, 8, 16, 5, 13}));
            const int strips = 1 + static_cast<int>(Rnd() % 6);
            for (int e = 0; e < strips; e++) { // a gap as wide as a strip between
                const int sx = x + 2 * e * width, u = sx + static_cast<int>(Rnd() % 3) * 8;
                W(gsreg::kUv, Uv(u * 16 + 8, v * 16 + 8));
                W(gsreg::kXyz2, Xyz(sx * 16, y * 16, Rnd()));
                W(gsreg::kUv, Uv((u + width) * 16 + 8, (v + h) * 16 + 8));
                W(gsreg::kXyz2, Xyz((sx + width) * 16, (y + h) * 16, Rnd()));
            }
            ASSERT_EQ(FirstDifference(), -1) << "case " << index << ", round " << round;
        }
        index++;
    }
}

// The same sprites depth-tested (no depth written) over 32-bit frames: the
// depth buffer apart from the frame, or on the frame's own pages with only
// the alpha bit written (as a pass that marks the pixels in front does), or
// with colour bits written over the depths read.
TEST_F(RasterCompare, DepthTestedBlendedSpritesMatchTheGeneralPipeline) {
    for (int i = 1; i <= 900; i++) {
        if (i % 10 == 1) {
            const uint32_t fbp = Rnd() % 100, aliased = Rnd() % 3;
            const uint32_t fbmsk = aliased == 1 ? 0x7FFFFFFF : Pick({0, 0, 0xFF000000, Rnd()});
            W(gsreg::kFrame_1, Frame(fbp, 2 + Rnd() % 6, psm::kCt32, fbmsk));
            W(gsreg::kZbuf_1,
              Zbuf(aliased ? fbp : 200 + Rnd() % 100, Pick({psm::kZ32, psm::kZ24}), true));
            W(gsreg::kTest_1, TestReg(Rnd() % 2, Rnd() % 8, Rnd() % 256, Rnd() % 4, true,
                                      Pick({2, 3}), Rnd() % 8 == 0, Rnd() % 2));
            BlendedTexturing();
            W(gsreg::kDthe, 0);
            W(gsreg::kScanmsk, 0);
            W(gsreg::kScissor_1, Scissor(0, 300, 0, 200));
        }
        W(gsreg::kPrim, 6 | (Rnd() % 8 ? 1 << 4 : 0) | (Rnd() % 2) << 6 | (Rnd() % 2 ? 1 << 8 : 0));
        // Depths near the buffer's, which are random: both sides of the test.
        BlendedSprite(Pick({Rnd(), Rnd() >> 8, 0x80000000u + (Rnd() >> 2)}));
        if (i % 50 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by primitive " << i;
        }
    }
}

// The same sprites blended over 16-bit frames, dithered or not: every
// blend, alpha and destination alpha test, with and without PABE.
TEST_F(RasterCompare, BlendedSpritesOverSixteenBitFramesMatchTheGeneralPipeline) {
    for (int i = 1; i <= 900; i++) {
        if (i % 10 == 1) {
            W(gsreg::kFrame_1, Frame(Rnd() % 100, 2 + Rnd() % 6, Pick({psm::kCt16, psm::kCt16s}),
                                     Pick({0, 0, 0x8000, Rnd() & 0xFFFF})));
            W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, psm::kZ32, true));
            W(gsreg::kTest_1, TestReg(Rnd() % 2, Rnd() % 8, Rnd() % 256, Rnd() % 4, Rnd() % 2, 1,
                                      Rnd() % 4 == 0, Rnd() % 2));
            BlendedTexturing();
            W(gsreg::kDthe, Rnd() % 2);
            W(gsreg::kDimx, static_cast<uint64_t>(Rnd()) << 32 | Rnd());
            W(gsreg::kScanmsk, 0);
            W(gsreg::kScissor_1, Scissor(0, 300, 0, 200));
        }
        W(gsreg::kPrim,
          6 | (Rnd() % 8 ? 1 << 4 : 0) | (Rnd() % 4 ? 1 << 6 : 0) | (Rnd() % 2 ? 1 << 8 : 0));
        BlendedSprite(0);
        if (i % 50 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by primitive " << i;
        }
    }
}

TEST_F(RasterCompare, TexturedDepthSpansMatchTheGeneralPipeline) {
    for (int i = 1; i <= 3000; i++) {
        if (i % 20 == 1)
            TexturedDepthState();
        TriangleAtScissor(true);
        if (i % 100 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by primitive " << i;
        }
    }
}

// Gouraud triangles whose vertices share one colour take the flat routines;
// those with a vertex of another colour must not.
TEST_F(RasterCompare, GouraudTrianglesOfOneColourMatchTheGeneralPipeline) {
    oneColour = true;
    for (int i = 1; i <= 2000; i++) {
        const bool textured = i % 40 <= 20;
        if (i % 20 == 1)
            textured ? TexturedDepthState() : RandomState();
        TriangleAtScissor(textured);
        if (i % 100 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by primitive " << i;
        }
    }
}

// Textured triangles of every shape in the states drawn four pixels at a
// time across rows: one-pixel columns and rows, single pixels, and rows
// longer than the pixels gathered at once, so that gathering stops inside
// rows and groups take pixels of several rows. Then the same with bilinear
// texels and levels of detail from Q, mixed or not, every level apart from
// the frame and depth buffer.
TEST_F(RasterCompare, TexturedTrianglesOfEveryShapeMatchTheGeneralPipeline) {
    // {LCM, MXL, MMAG, MMIN, L, K} for the filtered half.
    constexpr int kFilters[][6] = {{0, 3, 1, 5, 0, 0},   {0, 3, 1, 4, 0, 0}, {0, 2, 1, 3, 1, 8},
                                   {0, 4, 0, 4, 2, -16}, {0, 0, 1, 1, 0, 0}, {1, 3, 1, 5, 0, 24},
                                   {0, 3, 1, 2, 0, 0},   {0, 6, 1, 5, 0, 40}};
    for (int i = 0; i < 2000; i++) {
        if (i % 25 == 0) {
            TexturedDepthState();
            W(gsreg::kFrame_1,
              Frame(Rnd() % 64, 8, Pick({psm::kCt32, psm::kZ32}), Pick({0, 0, Rnd()})));
            W(gsreg::kScissor_1, Scissor(Rnd() % 8, 511, Rnd() % 8, 127));
            if (i >= 1000) { // levels within the texture's pages
                // Texels of every value again (the black ones build up), and
                // mostly no depth test: the depths drawn so far pass few.
                for (uint32_t k = 380 * 2048; k < 420 * 2048; k++) {
                    const uint32_t v = Rnd();
                    for (auto &g : gs)
                        g->memory().Words()[k] = v;
                }
                W(gsreg::kTest_1, TestReg(false, 0, 0, 0, Rnd() % 4 == 0, 1 + Rnd() % 3));
                const auto &f = kFilters[Rnd() % 8];
                W(gsreg::kTex1_1, Tex1(f[0], f[1], f[2], f[3], f[4], f[5]));
                MipLevels();
            }
        }
        W(gsreg::kPrim, 3 | (Rnd() % 2 ? 1 << 3 : 0) | (1 << 4) | (Rnd() % 4 ? 0 : 1 << 8) |
                            (Rnd() % 4 ? 0 : 1 << 5));
        SpreadTriangle(true);
        if (i % 50 == 49) {
            ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
        }
    }
}

// Textured triangles whose depth is neither tested nor written (the
// groups then carry no depths): every texel format, shading, fog, Q shared
// or not, depth tests off or always passing.
TEST_F(RasterCompare, TexturedTrianglesWithoutDepthMatchTheGeneralPipeline) {
    for (int i = 0; i < 800; i++) {
        if (i % 20 == 0) {
            TexturedDepthState();
            W(gsreg::kFrame_1,
              Frame(Rnd() % 64, 8, Pick({psm::kCt32, psm::kZ32}), Pick({0, 0, Rnd()})));
            W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, Pick({psm::kZ32, psm::kZ24}), true));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, Rnd() % 2, 1));
            W(gsreg::kScissor_1, Scissor(Rnd() % 8, 511, Rnd() % 8, 127));
        }
        W(gsreg::kPrim, 3 | (Rnd() % 2 ? 1 << 3 : 0) | (1 << 4) | (Rnd() % 4 ? 0 : 1 << 8) |
                            (Rnd() % 4 ? 0 : 1 << 5));
        SpreadTriangle(true);
        if (i % 50 == 49) {
            ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
        }
    }
}

// Walls and floors in perspective: wide triangles whose Q falls by up to
// sixty-four times across them, so that the level of detail crosses
// several levels along a row and groups of eight pixels take one level, two
// mixed, or several. Every mipmapped filter, L and K, both texel widths that
// the filtered groups read, wrap modes, depth tests, fog and shading.
TEST_F(RasterCompare, PerspectiveMipmappedTrianglesMatchTheGeneralPipeline) {
    // {LCM, MXL, MMAG, MMIN, L, K}
    constexpr int kFilters[][6] = {{0, 3, 1, 5, 0, 0}, {0, 6, 1, 5, 0, 16}, {0, 4, 1, 4, 0, -8},
                                   {0, 3, 0, 3, 1, 0}, {0, 5, 1, 2, 0, 24}, {0, 2, 1, 5, 2, 0},
                                   {0, 6, 0, 5, 0, 0}, {0, 3, 1, 7, 0, 8}};
    for (int i = 0; i < 600; i++) {
        if (i % 20 == 0) {
            TexturedDepthState();
            W(gsreg::kFrame_1,
              Frame(Rnd() % 64, 8, Pick({psm::kCt32, psm::kZ32}), Pick({0, 0, Rnd()})));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, Rnd() % 4 != 0, Pick({1, 1, 2, 3})));
            W(gsreg::kScissor_1, Scissor(Rnd() % 8, 511, Rnd() % 8, 127));
            const uint32_t tpsm = Pick({psm::kCt32, psm::kCt32, psm::kZ32, psm::kCt24});
            W(gsreg::kTex0_1, Tex0((380 + Rnd() % 20) * 32, 1 + Rnd() % 4, tpsm, 3 + Rnd() % 6,
                                   3 + Rnd() % 6, Rnd() % 2, Rnd() % 4));
            const auto &f = kFilters[Rnd() % 8];
            W(gsreg::kTex1_1, Tex1(f[0], f[1], f[2], f[3], f[4], f[5]));
            MipLevels();
        }
        W(gsreg::kPrim, 3 | (Rnd() % 2 ? 1 << 3 : 0) | (1 << 4) | (Rnd() % 4 ? 0 : 1 << 5));
        // A near edge and a far corner, or the reverse.
        const float near = 0.5f + static_cast<float>(Rnd() % 1000) / 250.0f;
        const float far = near / static_cast<float>(2 + Rnd() % 63);
        const int ox = static_cast<int>(Rnd() % 1600), oy = static_cast<int>(Rnd() % 800);
        for (int v = 0; v < 3; v++) {
            const uint32_t rgba = Rnd();
            const float q = (v == 2) == (i % 2 == 0) ? far : near;
            StVertex(rgba, q, ox, oy, 6400, 1600);
        }
        if (i % 25 == 24) {
            ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
        }
    }
}

// Small triangles piled on one small area, as far scenery draws them: few
// pixels each, so that most groups of eight are a triangle's last and
// short, and their last pixels pass or fail the depth test against those
// drawn before. Depth tests, 24 and 32-bit depth, write masks, plain and
// mipmapped 32 and 24-bit textures, affine and in perspective.
TEST_F(RasterCompare, SmallPiledTrianglesMatchTheGeneralPipeline) {
    // {LCM, MXL, MMAG, MMIN, L, K}; the first plain.
    constexpr int kFilters[][6] = {
        {0, 0, 0, 0, 0, 0}, {0, 3, 1, 5, 0, 0}, {0, 4, 1, 4, 0, -8}, {0, 3, 0, 3, 1, 0}};
    for (int i = 0; i < 1200; i++) {
        if (i % 40 == 0) {
            TexturedDepthState();
            W(gsreg::kFrame_1, Frame(Rnd() % 64, 8, psm::kCt32, Pick({0, 0, 0xFF000000, Rnd()})));
            W(gsreg::kZbuf_1,
              Zbuf(200 + Rnd() % 100, Pick({psm::kZ32, psm::kZ24}), Rnd() % 4 != 0));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, Pick({1, 2, 2, 3, 3})));
            W(gsreg::kScissor_1, Scissor(0, 511, 0, 127));
            W(gsreg::kTex0_1,
              Tex0((380 + Rnd() % 20) * 32, 1 + Rnd() % 4, Pick({psm::kCt32, psm::kCt24}),
                   3 + Rnd() % 4, 3 + Rnd() % 4, Rnd() % 2, Rnd() % 2));
            const auto &f = kFilters[Rnd() % 4];
            W(gsreg::kTex1_1, Tex1(f[0], f[1], f[2], f[3], f[4], f[5]));
            MipLevels();
        }
        W(gsreg::kPrim, 3 | (Rnd() % 2 ? 1 << 3 : 0) | (1 << 4) | (Rnd() % 8 ? 0 : 1 << 5));
        const bool affine = Rnd() % 2;
        const uint32_t zbase = Rnd() % 2 ? 0x800000 : 0x80000000u;
        // Up to 9 by 9 pixels within a 24 by 16 pixel area.
        const int ox = (100 + static_cast<int>(Rnd() % 16)) * 16,
                  oy = (40 + static_cast<int>(Rnd() % 8)) * 16;
        for (int v = 0; v < 3; v++) {
            const uint32_t rgba = Rnd();
            const float q = affine ? 1.0f : 0.25f + static_cast<float>(Rnd() % 1000) / 250.0f;
            W(gsreg::kRgbaq,
              Rgbaq(rgba & 255, (rgba >> 8) & 255, (rgba >> 16) & 255, rgba >> 24, q));
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 2000) / 1000.0f * q,
                             static_cast<float>(Rnd() % 2000) / 1000.0f * q));
            W(gsreg::kXyz2, Xyz(ox + static_cast<int>(Rnd() % 144),
                                oy + static_cast<int>(Rnd() % 144), zbase + Rnd() % 0x10000));
        }
        if (i % 50 == 49) {
            ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
        }
    }
}

// Mipmapped triangles whose levels of detail fall on whole levels, so that
// the next level's weight is 0 across whole groups (K fixed in whole levels,
// or one Q of a power of two at every vertex), and beside them the same
// states off whole levels: every mixed filter, L and K, wrap and region
// modes, 32, 24 and 16-bit texels, affine and in perspective.
TEST_F(RasterCompare, MipmappedTrianglesOnWholeLevelsMatchTheGeneralPipeline) {
    constexpr float kWholeQ[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 0.125f};
    bool whole = true, perspective = false;
    for (int i = 0; i < 800; i++) {
        if (i % 20 == 0) {
            TexturedDepthState();
            W(gsreg::kFrame_1,
              Frame(Rnd() % 64, 8, Pick({psm::kCt32, psm::kZ32}), Pick({0, 0, Rnd()})));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, Rnd() % 4 != 0, Pick({1, 1, 2, 3})));
            W(gsreg::kScissor_1, Scissor(Rnd() % 8, 511, Rnd() % 8, 127));
            const uint32_t tpsm =
                Pick({psm::kCt32, psm::kCt32, psm::kZ32, psm::kCt24, psm::kCt24, psm::kCt16});
            W(gsreg::kTex0_1, Tex0((380 + Rnd() % 20) * 32, 1 + Rnd() % 4, tpsm, 3 + Rnd() % 6,
                                   3 + Rnd() % 6, Rnd() % 2, Rnd() % 4));
            whole = Rnd() % 4 != 0;
            perspective = Rnd() % 4 == 0;
            const bool lcm = Rnd() % 2;
            const uint32_t mxl = 1 + Rnd() % 6;
            // K in sixteenths: whole levels within the last, or off them.
            const int k = static_cast<int>(16 * (Rnd() % (mxl + 2))) - 16 +
                          (whole ? 0 : 1 + static_cast<int>(Rnd() % 15));
            W(gsreg::kTex1_1, Tex1(lcm, mxl, Rnd() % 2, Pick({3u, 5u, 5u}), Rnd() % 4, k));
            MipLevels();
        }
        W(gsreg::kPrim, 3 | (Rnd() % 2 ? 1 << 3 : 0) | (1 << 4) | (Rnd() % 4 ? 0 : 1 << 5));
        const float shared = kWholeQ[Rnd() % 6];
        const int ox = static_cast<int>(Rnd() % 1600), oy = static_cast<int>(Rnd() % 800);
        for (int v = 0; v < 3; v++) {
            const uint32_t rgba = Rnd();
            const float q = perspective ? shared / static_cast<float>(1 + Rnd() % 8) : shared;
            StVertex(rgba, q, ox, oy, 4800, 1200);
        }
        if (i % 25 == 24) {
            ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
        }
    }
}

// Textured triangles blended over 32-bit frames, as particles and lights
// draw them: nearest or bilinear texels of every format (the 8-bit indexes
// kept in the high bits of 32-bit words too), every blend with and without
// PABE and FBA, clamped or wrapped, under alpha tests that change nothing
// (none, always passing, or failing to the frame with no depth written) and
// others.
TEST_F(RasterCompare, BlendedTexturedTrianglesMatchTheGeneralPipeline) {
    for (int i = 0; i < 1600; i++) {
        if (i % 20 == 0) {
            TexturedDepthState();
            W(gsreg::kFrame_1,
              Frame(Rnd() % 64, 8, Pick({psm::kCt32, psm::kZ32}), Pick({0, 0, Rnd()})));
            W(gsreg::kZbuf_1, Zbuf(200 + Rnd() % 100, Pick({psm::kZ32, psm::kZ24}), Rnd() % 2));
            const uint32_t test = Rnd() % 4; // none, always, to the frame only, any
            W(gsreg::kTest_1, TestReg(test != 0, test == 1 ? 1 : Rnd() % 8, Rnd() % 256,
                                      test == 2 ? 1 : Rnd() % 4, Rnd() % 8 != 0, Rnd() % 4));
            const uint32_t tpsm =
                Pick({psm::kCt32, psm::kCt24, psm::kCt16, psm::kT8, psm::kT8h, psm::kT8h});
            W(gsreg::kTex0_1,
              Tex0((380 + Rnd() % 20) * 32, 1 + Rnd() % 4, tpsm, 1 + Rnd() % 8, 1 + Rnd() % 8,
                   Rnd() % 2, Rnd() % 4, Rnd() % 0x4000, Pick({psm::kCt32, psm::kCt16}), 0, 0, 1));
            W(gsreg::kTex1_1, Rnd() % 3 ? 0 : Tex1(0, 0, 1, 1, 0, 0));
            W(gsreg::kAlpha_1, Alpha(Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 3, Rnd() % 256));
            W(gsreg::kPabe, Rnd() % 4 == 0);
            W(gsreg::kFba_1, Rnd() % 4 == 0);
            W(gsreg::kColclamp, Rnd() % 2);
            W(gsreg::kScissor_1, Scissor(Rnd() % 8, 511, Rnd() % 8, 127));
        }
        W(gsreg::kPrim, 3 | (Rnd() % 2 ? 1 << 3 : 0) | (1 << 4) | (Rnd() % 8 ? 1 << 6 : 0) |
                            (Rnd() % 4 ? 0 : 1 << 8) | (Rnd() % 4 ? 0 : 1 << 5));
        SpreadTriangle(false);
        if (i % 50 == 49) {
            ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
        }
    }
}

// Texture and frame in one memory area: the rows and blocks read before
// they are written must leave it to the general path.
TEST_F(RasterCompare, TextureOverlappingTheFrameDrawsInPixelOrder) {
    for (int shift : {0, 1, 8, 64, 255, 248}) {
        W(gsreg::kFrame_1, Frame(4, 4, psm::kCt32));
        W(gsreg::kTex0_1, Tex0(4 * 32, 4, psm::kCt32, 8, 8, true, 0));
        W(gsreg::kTest_1, TestReg(false, 1, 0, 0, true, 1));
        W(gsreg::kZbuf_1, Zbuf(100, psm::kZ32, true));
        W(gsreg::kScissor_1, Scissor(0, 255, 0, 255));
        W(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
        W(gsreg::kRgbaq, Rgbaq(100, 128, 200, 128));
        W(gsreg::kUv, Uv(shift * 16, 0));
        W(gsreg::kXyz2, Xyz(0, 0, 0));
        W(gsreg::kUv, Uv((shift + 128) * 16, 64 * 16));
        W(gsreg::kXyz2, Xyz(128 * 16, 64 * 16, 0));
        ASSERT_EQ(FirstDifference(), -1) << "texture shifted by " << shift;
    }
}

// The same for ST sprites, filtered and blended: a row's texels may not be
// sampled before the row's earlier pixels are drawn.
TEST_F(RasterCompare, TextureOverlappingTheFrameDrawsStSpritesInPixelOrder) {
    for (int shift : {0, 1, 2, 5, 64}) {
        for (bool linear : {false, true}) {
            W(gsreg::kFrame_1, Frame(4, 4, psm::kCt32));
            W(gsreg::kTex0_1, Tex0(4 * 32, 4, psm::kCt32, 8, 8, true, 0));
            W(gsreg::kTex1_1, linear ? 0x60 : 0);
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, false, 0));
            W(gsreg::kZbuf_1, Zbuf(100, psm::kZ32, true));
            W(gsreg::kAlpha_1, Alpha(0, 1, 0, 1));
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 255));
            W(gsreg::kPrim, 6 | (1 << 4) | (1 << 6));
            W(gsreg::kSt, St(static_cast<float>(shift) / 256.0f, 0.0f));
            W(gsreg::kRgbaq, Rgbaq(100, 128, 200, 128));
            W(gsreg::kXyz2, Xyz(0, 0, 0));
            W(gsreg::kSt, St(static_cast<float>(shift + 128) / 256.0f, 0.25f));
            W(gsreg::kXyz2, Xyz(128 * 16, 64 * 16, 0));
            ASSERT_EQ(FirstDifference(), -1) << "texture shifted by " << shift;
        }
    }
}

// The same for depth-tested triangles, nearest and filtered: each pixel
// reads the texel an earlier pixel of its row wrote.
TEST_F(RasterCompare, TextureOverlappingTheFrameDrawsTrianglesInPixelOrder) {
    for (int k = 0; k < 8; k++) {
        const int shift = std::array{1, 2, 3, 5}[k % 4];
        W(gsreg::kTex1_1, k < 4 ? 0 : 0x60);
        W(gsreg::kFrame_1, Frame(4, 4, psm::kCt32));
        W(gsreg::kTex0_1, Tex0(4 * 32, 4, psm::kCt32, 8, 8, true, 0));
        W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1));
        W(gsreg::kZbuf_1, Zbuf(100, psm::kZ32, false));
        W(gsreg::kScissor_1, Scissor(0, 255, 0, 255));
        W(gsreg::kPrim, 3 | (1 << 3) | (1 << 4) | (1 << 8));
        const int pts[3][2] = {{8, 0}, {120, 4}, {16, 60}};
        for (const auto &pt : pts) {
            W(gsreg::kRgbaq, Rgbaq(100, 128, 200, 128));
            W(gsreg::kUv, Uv((pt[0] - shift) * 16, pt[1] * 16));
            W(gsreg::kXyz2, Xyz(pt[0] * 16, pt[1] * 16, 0));
        }
        ASSERT_EQ(FirstDifference(), -1) << "texture shifted by " << shift;
    }
}

// Indexed formats kept in the high bits of 32-bit words lie in the 32-bit
// layout: a 256 x 64 texture 4 pages wide covers two rows of 64 x 32 pages,
// the second of them the frame's. Each pixel reads the index an earlier
// pixel of its row wrote, so texels sampled ahead of the pixels would show.
TEST_F(RasterCompare, HighBitIndexedTextureOverlappingTheFrameDrawsInPixelOrder) {
    constexpr uint32_t kTexPage = 20, kClutBlock = 0x3000;
    for (uint32_t tpsm : {psm::kT8h, psm::kT4hl, psm::kT4hh}) {
        for (int k = 0; k < 12; k++) {
            const int shift = std::array{1, 2, 3, 5}[k % 4], kind = k / 4; // sprite, tri, linear
            W(gsreg::kFrame_1, Frame(kTexPage + 4, 4, psm::kCt32));
            W(gsreg::kTex0_1,
              Tex0(kTexPage * 32, 4, tpsm, 8, 6, true, 0, kClutBlock, psm::kCt32, 0, 0, 1));
            W(gsreg::kTex1_1, kind == 2 ? 0x60 : 0);
            W(gsreg::kClamp_1, 0);
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1));
            W(gsreg::kZbuf_1, Zbuf(100, psm::kZ32, true));
            W(gsreg::kAlpha_1, 0);
            W(gsreg::kScissor_1, Scissor(0, 255, 0, 31));
            // Pixel (x, y) reads texel (x - shift, y + 32): the frame's pixel
            // shift to its left.
            if (kind == 0) {
                W(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
                W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128));
                W(gsreg::kUv, Uv((8 - shift) * 16, 32 * 16));
                W(gsreg::kXyz2, Xyz(8 * 16, 0, 0));
                W(gsreg::kUv, Uv((200 - shift) * 16, 64 * 16));
                W(gsreg::kXyz2, Xyz(200 * 16, 32 * 16, 0));
            } else {
                W(gsreg::kPrim, 3 | (1 << 3) | (1 << 4) | (1 << 8));
                const int pts[3][2] = {{8, 0}, {200, 4}, {16, 30}};
                for (const auto &pt : pts) {
                    W(gsreg::kRgbaq, Rgbaq(128, 128, 128, 128));
                    W(gsreg::kUv, Uv((pt[0] - shift) * 16, (pt[1] + 32) * 16));
                    W(gsreg::kXyz2, Xyz(pt[0] * 16, pt[1] * 16, 0));
                }
            }
            ASSERT_EQ(FirstDifference(), -1)
                << "format " << tpsm << ", primitive " << kind << ", shift " << shift;
        }
    }
}

// Slivers from anywhere in the coordinate space to a point: long edges whose
// row bounds are stepped across the whole frame and beyond it.
TEST_F(RasterCompare, LongThinTrianglesStepTheirEdgesExactly) {
    W(gsreg::kFrame_1, Frame(0, 32, psm::kCt32));
    W(gsreg::kZbuf_1, Zbuf(256, psm::kZ24, false));
    W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 2));
    W(gsreg::kScissor_1, Scissor(0, 2047, 0, 2047));
    for (int i = 0; i < 400; i++) {
        W(gsreg::kPrim, 3 | (i % 2 ? 1 << 3 : 0));
        const int fx = static_cast<int>(Rnd() % 0x10000), fy = static_cast<int>(Rnd() % 0x10000);
        const int nx = static_cast<int>(Rnd() % (2048 * 16)),
                  ny = static_cast<int>(Rnd() % (2048 * 16));
        const int pts[3][2] = {
            {fx, fy},
            {nx, ny},
            {nx + static_cast<int>(Rnd() % 48), ny + static_cast<int>(Rnd() % 48)}};
        for (const auto &pt : pts) {
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            W(gsreg::kXyz2, Xyz(pt[0], pt[1], Rnd()));
        }
    }
    ASSERT_EQ(FirstDifference(), -1);
}

// Level top and bottom edges on whole and fractional rows: the top edge's
// row is drawn, the bottom edge's is not.
TEST_F(RasterCompare, LevelEdgesOwnTheirRowOnlyAtTheTop) {
    W(gsreg::kFrame_1, Frame(0, 4, psm::kCt32));
    W(gsreg::kZbuf_1, Zbuf(64, psm::kZ32, false));
    W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1));
    W(gsreg::kScissor_1, Scissor(0, 255, 0, 255));
    for (int i = 0; i < 400; i++) {
        W(gsreg::kPrim, 3 | (i % 2 ? 1 << 3 : 0));
        const int frac = i % 3 ? 0 : static_cast<int>(Rnd() % 16);
        const int ly = static_cast<int>(Rnd() % 200 + 20) * 16 + frac; // the level edge's row
        const int oy = ly + (i % 4 < 2 ? 1 : -1) * static_cast<int>(Rnd() % 320 + 8);
        const int xa = static_cast<int>(Rnd() % 3000), xb = xa + static_cast<int>(Rnd() % 800 + 16);
        const int pts[3][2] = {{xa, ly}, {xb, ly}, {static_cast<int>(Rnd() % 4000), oy}};
        for (const auto &pt : pts) {
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            W(gsreg::kXyz2, Xyz(pt[0], pt[1], Rnd()));
        }
    }
    ASSERT_EQ(FirstDifference(), -1);
}

} // namespace

namespace {

// Window offsets that put vertices on both sides of the origin and as far
// out as the coordinate space goes, with every depth test, both depth
// formats, write masks and flat or Gouraud shading: the specialised rows'
// edge quotients against the general path's.
TEST_F(RasterCompare, TrianglesAcrossTheOffsetOriginMatchTheGeneralPath) {
    W(gsreg::kScissor_1, Scissor(0, 255, 0, 127));
    for (int i = 0; i < 600; i++) {
        if (i % 20 == 0) {
            W(gsreg::kFrame_1, Frame(Rnd() % 256, 4, psm::kCt32, Pick({0, 0, 0xFF000000, Rnd()})));
            W(gsreg::kZbuf_1,
              Zbuf(256 + Rnd() % 256, Pick({psm::kZ32, psm::kZ24}), Rnd() % 3 == 0));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1 + Rnd() % 3));
        }
        const uint32_t ofx = Rnd() % 0x10000, ofy = Rnd() % 0x10000;
        W(gsreg::kXyoffset_1, ofx | static_cast<uint64_t>(ofy) << 32);
        W(gsreg::kPrim, 3 | (Rnd() % 2 ? 1 << 3 : 0));
        const uint32_t zbase = Rnd();
        for (int v = 0; v < 3; v++) {
            // Around the scissor (some way above and left of the origin),
            // now and then anywhere in the coordinate space.
            int wx = static_cast<int>(Rnd() % (320 * 16)) - 48 * 16;
            int wy = static_cast<int>(Rnd() % (200 * 16)) - 48 * 16;
            if (Rnd() % 2) {
                wx &= ~15;
                wy &= ~15;
            }
            int x = static_cast<int>(ofx) + wx, y = static_cast<int>(ofy) + wy;
            if (Rnd() % 6 == 0 || x < 0 || x > 0xFFFF)
                x = static_cast<int>(Rnd() % 0x10000);
            if (Rnd() % 6 == 0 || y < 0 || y > 0xFFFF)
                y = static_cast<int>(Rnd() % 0x10000);
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            W(gsreg::kXyz2, Xyz(x, y, Rnd() % 2 ? zbase + Rnd() % 4096 : Rnd()));
        }
        ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
    }
}

// Untextured depth-tested triangles whose depths run across the points the
// depth conversion treats apart (0, 2^31, the top of 24 and of 32 bits),
// over page and buffer ends, with every depth test and write, both depth
// formats, write masks, FBA and scan masks.
TEST_F(RasterCompare, PlainDepthTrianglesAcrossTheDepthRange) {
    constexpr uint32_t kDepths[] = {0, 0x80000000u, 0xFFFFFFu, 0xFFFFFFFFu, 0x1000000u};
    W(gsreg::kScissor_1, Scissor(0, 255, 0, 127));
    for (int i = 0; i < 800; i++) {
        if (i % 16 == 0) {
            W(gsreg::kFrame_1,
              Frame(Pick({0, 480, 511, Rnd() % 512}), 1 + Rnd() % 8, Pick({psm::kCt32, psm::kZ32}),
                    Pick({0, 0, 0xFF000000, Rnd()})));
            W(gsreg::kZbuf_1, Zbuf(Rnd() % 512, Pick({psm::kZ32, psm::kZ24}), Rnd() % 3 == 0));
            W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1 + Rnd() % 3));
            W(gsreg::kFba_1, Rnd() % 4 == 0);
            W(gsreg::kScanmsk, Rnd() % 4 ? 0 : 2 + Rnd() % 2);
        }
        W(gsreg::kPrim, 3 | (Rnd() % 2 ? 1 << 3 : 0));
        const uint32_t centre = kDepths[i % 5];
        const int ox = static_cast<int>(Rnd() % 200), oy = static_cast<int>(Rnd() % 100);
        for (int v = 0; v < 3; v++) {
            // Within 2048 of the point, kept inside 32 bits.
            const int64_t z =
                static_cast<int64_t>(centre) + static_cast<int64_t>(Rnd() % 4096) - 2048;
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            W(gsreg::kXyz2,
              Xyz((ox + static_cast<int>(Rnd() % 96)) * 16 + static_cast<int>(Rnd() % 16),
                  (oy + static_cast<int>(Rnd() % 32)) * 16 + static_cast<int>(Rnd() % 16),
                  static_cast<uint32_t>(std::clamp<int64_t>(z, 0, 0xFFFFFFFF))));
        }
        ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
    }
}

// Rasterisers each drawing every primitive into their interleaved bands of
// rows, in turn, into one memory: with SetBands, or (rowByRow) through the
// general pipeline with SetRows for each band alone.
class Banded final : public GsRasterBackend {
  public:
    // fine: the blocks of 32 rows in bands of rows, the others one band
    // each (0: every row in bands of rows).
    void Init(GsMemory *mem, int rows, int n, bool byRows, uint64_t fine = 0) {
        n_ = n;
        byRows_ = byRows;
        layout_.Set(fine, rows);
        bands_.clear();
        for (int y = 0; y < 2048;) {
            const int h = fine ? 1 << layout_.shift[y / 32] : rows;
            bands_.push_back(y);
            y += h;
        }
        bands_.push_back(2048);
        for (int i = 0; i < n; i++) {
            r_[i].Init(mem);
            r_[i].SetQuiet(true);
            r_[i].SetReference(byRows);
            if (byRows)
                r_[i].SetBands(1, 1, 0);
            else if (fine)
                r_[i].SetBands(&layout_, n, i);
            else
                r_[i].SetBands(rows, n, i);
        }
    }
    void Draw(const GsPrimitive &p) override {
        for (int i = 0; i < n_; i++) {
            if (!byRows_) {
                r_[i].Draw(p);
                continue;
            }
            for (size_t band = i; band + 1 < bands_.size(); band += n_) {
                r_[i].SetRows(bands_[band], bands_[band + 1] - 1);
                r_[i].Draw(p);
            }
        }
    }

  private:
    GsRasterizer r_[9];
    int n_ = 1;
    bool byRows_ = false;
    GsBandLayout layout_{};
    std::vector<int> bands_; // the first row of each band, and 2048
};

// The machine's routines in bands against the general pipeline in the same
// bands (texels the primitive itself draws are read in the bands' order).
class BandedCompare : public RasterCompare {
  protected:
    void UseBands(int rows, int n, uint64_t fine = 0) {
        banded.Init(&gs[1]->memory(), rows, n, false, fine);
        byRows.Init(&gs[2]->memory(), rows, n, true, fine);
        gs[1]->SetBackend(&banded);
        gs[2]->SetBackend(&byRows);
    }
    int64_t BandsDifference() const {
        const uint32_t *a = gs[1]->memory().Words(), *r = gs[2]->memory().Words();
        for (uint32_t i = 0; i < kGsMemSize / 4; i++)
            if (a[i] != r[i])
                return i;
        return -1;
    }
    Banded banded, byRows;
};

// Every kind of primitive and state, and textured triangles tall enough to
// cross many bands, drawn by up to nine workers of bands of 32, 8, 4, 3
// and 1 rows (and of one band), or of bands of 4, 8 or 16 rows in some
// blocks of 32 rows and page-high in the others: a triangle set up once
// draws in each band what the general pipeline draws there, its edges
// stepped across the bands left out (a row at a time, or many at once).
TEST_F(BandedCompare, InterleavedBandsDrawWhatEachBandAloneDraws) {
    struct Bands {
        int rows, n;
        uint64_t fine;
    };
    constexpr Bands kBands[] = {{32, 3, 0},      {8, 4, 0},    {32, 1, 0},
                                {1, 2, 0},       {4, 9, 0},    {32, 9, 0},
                                {3, 5, 0},       {8, 6, 0x40}, {4, 6, 0x1c1},
                                {16, 3, 0xaaaa}, {4, 2, 0x2},  {8, 9, ~uint64_t{0} ^ 0x10}};
    for (const Bands &bands : kBands) {
        UseBands(bands.rows, bands.n, bands.fine);
        uint32_t x0 = 0, y0 = 0;
        for (int i = 1; i <= 1200; i++) {
            if (Rnd() % 16 == 0)
                RandomState();
            else if (Rnd() % 32 == 0)
                TexturedDepthState();
            if (Rnd() % 8 == 0)
                RandomScissor(x0, y0);
            switch (Rnd() % 4) {
            case 0:
                RandomSprite(x0, y0);
                break;
            case 1: // a line or a point
                W(gsreg::kPrim, Rnd() % 3);
                for (int v = 0; v < 2; v++) {
                    W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
                    W(gsreg::kXyz2, Xyz(Coord(x0, 200), Coord(y0, 120), Rnd()));
                }
                break;
            default:
                RandomTriangle(x0, y0, Rnd() % 2);
                break;
            }
            if (i % 200 == 0) {
                ASSERT_EQ(BandsDifference(), -1)
                    << "by primitive " << i << " in bands of " << bands.rows << " over blocks "
                    << std::hex << bands.fine;
            }
        }
    }
}

} // namespace
