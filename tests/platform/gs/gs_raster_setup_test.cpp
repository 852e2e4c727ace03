// Triangle set-up of the specialised spans against the general pipeline,
// with the set-up built for the base instruction set and (where the machine
// has it) the wider one: three synthesisers get the same memory and the same
// register writes, and their whole local memories must stay equal. The
// shapes are the set-up's edge cases: slivers, edges through pixel centres,
// level edges, both windings, and window offsets that put vertices below the
// origin or near the edge of the coordinate space.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "gs_fixture.h"

namespace {

using namespace gstest;

class RasterSetup : public GsCompared {
  protected:
    uint32_t Rnd() override { return static_cast<uint32_t>(rng()); }
    // Depth-tested states the specialised spans take (and a few they do
    // not): every depth test, 24 and 32-bit depth, write masks, flat or
    // Gouraud shading, some fogged or textured.
    void RandomState() {
        W(gsreg::kFrame_1, Frame(Rnd() % 256, 4, psm::kCt32, Pick({0, 0, 0xFF000000, Rnd()})));
        W(gsreg::kZbuf_1, Zbuf(256 + Rnd() % 256, Pick({psm::kZ32, psm::kZ24}), Rnd() % 3 == 0));
        W(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, Rnd() % 4));
        W(gsreg::kTex0_1, Tex0(0x3000 + Rnd() % 0x800, 4, psm::kCt32, 6, 6, Rnd() % 2, Rnd() % 4));
        W(gsreg::kFogcol, Rnd());
        const uint32_t extra = Pick({0, 0, 0, 0, 1 << 5, 1 << 4, (1 << 4) | (1 << 8)});
        prim = (Rnd() % 2 ? 1 << 3 : 0) | extra;
    }
    enum Shape { kSmall, kSliver, kCentres, kLevel, kFar, kShapes };
    // A triangle of a shape in window coordinates around the scissor, the
    // offset taken off as the registers do.
    void Triangle(Shape shape) {
        uint32_t ofx = 0, ofy = 0;
        if (shape == kFar) { // below the origin, or near the edge of the space
            ofx = Pick({Rnd() % 0x10000, 0xFFFF, 0x8000, 0});
            ofy = Pick({Rnd() % 0x10000, 0xFFFF, 0x8000, 0});
        }
        W(gsreg::kXyoffset_1, ofx | static_cast<uint64_t>(ofy) << 32);
        W(gsreg::kPrim, Pick({3, 4, 5}) | prim);
        int pt[3][2];
        const int cx = static_cast<int>(Rnd() % 300) * 16 - 16 * 16,
                  cy = static_cast<int>(Rnd() % 160) * 16 - 16 * 16;
        for (auto &p : pt) {
            p[0] = cx + static_cast<int>(Rnd() % (12 * 16));
            p[1] = cy + static_cast<int>(Rnd() % (12 * 16));
        }
        switch (shape) {
        case kSliver: // one vertex far away, the other two close
            pt[0][0] = static_cast<int>(Rnd() % 0x10000) - static_cast<int>(ofx);
            pt[0][1] = static_cast<int>(Rnd() % 0x10000) - static_cast<int>(ofy);
            pt[2][0] = pt[1][0] + static_cast<int>(Rnd() % 40) - 20;
            pt[2][1] = pt[1][1] + static_cast<int>(Rnd() % 40) - 20;
            break;
        case kCentres: // on pixel centres: edges through centres
            for (auto &p : pt) {
                p[0] &= ~15;
                p[1] &= ~15;
            }
            break;
        case kLevel:
            pt[1][1] = pt[0][1];
            break;
        case kFar:
            for (auto &p : pt)
                if (Rnd() % 3 == 0) {
                    p[0] = static_cast<int>(Rnd() % 0x10000) - static_cast<int>(ofx);
                    p[1] = static_cast<int>(Rnd() % 0x10000) - static_cast<int>(ofy);
                }
            break;
        default:
            break;
        }
        if (Rnd() % 2) // the other winding
            std::swap(pt[1], pt[2]);
        const uint32_t zbase = Rnd();
        for (const auto &p : pt) {
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            W(gsreg::kFog, static_cast<uint64_t>(Rnd() % 256) << 56);
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 2000) / 1000.0f,
                             static_cast<float>(Rnd() % 2000) / 1000.0f));
            W(gsreg::kUv, Uv(Rnd() % 0x4000, Rnd() % 0x4000));
            const int x = std::clamp(p[0] + static_cast<int>(ofx), 0, 0xFFFF),
                      y = std::clamp(p[1] + static_cast<int>(ofy), 0, 0xFFFF);
            W(gsreg::kXyz2, Xyz(x, y, Rnd() % 2 ? zbase + Rnd() % 4096 : Rnd()));
        }
    }

    // A triangle of one pixel row, of about one pixel, or across the
    // scissor's edges (a small scissor somewhere), with the vertices of
    // Triangle.
    enum Tiny { kOneRow, kOnePixel, kScissored, kTinies };
    void TinyTriangle(Tiny tiny) {
        W(gsreg::kXyoffset_1, 0);
        W(gsreg::kScissor_1, tiny == kScissored ? Scissor(40 + Rnd() % 100, 150 + Rnd() % 60,
                                                          20 + Rnd() % 40, 70 + Rnd() % 40)
                                                : Scissor(0, 255, 0, 127));
        W(gsreg::kPrim, Pick({3, 4, 5}) | prim);
        const int cx = static_cast<int>(Rnd() % 240) * 16, cy = static_cast<int>(Rnd() % 120) * 16;
        const uint32_t zbase = Rnd();
        for (int v = 0; v < 3; v++) {
            int x = cx, y = cy;
            switch (tiny) {
            case kOneRow: // within one row of pixel centres, up to 20 pixels across
                x += static_cast<int>(Rnd() % (20 * 16));
                y += static_cast<int>(Rnd() % 16);
                break;
            case kOnePixel: // within a pixel or two of one centre
                x += static_cast<int>(Rnd() % 24) - 4;
                y += static_cast<int>(Rnd() % 24) - 4;
                break;
            default: // up to 60 pixels about the scissor's corners and edges
                x = Pick({40, 150, 100, 210}) * 16 + static_cast<int>(Rnd() % (60 * 16)) - 30 * 16;
                y = Pick({20, 70, 50, 110}) * 16 + static_cast<int>(Rnd() % (60 * 16)) - 30 * 16;
                break;
            }
            W(gsreg::kRgbaq, static_cast<uint64_t>(Rnd()) | 0x3F80000000000000ull);
            W(gsreg::kFog, static_cast<uint64_t>(Rnd() % 256) << 56);
            W(gsreg::kSt, St(static_cast<float>(Rnd() % 2000) / 1000.0f,
                             static_cast<float>(Rnd() % 2000) / 1000.0f));
            W(gsreg::kUv, Uv(Rnd() % 0x4000, Rnd() % 0x4000));
            W(gsreg::kXyz2,
              Xyz(std::max(x, 0), std::max(y, 0), Rnd() % 2 ? zbase + Rnd() % 4096 : Rnd()));
        }
    }

    std::minstd_rand rng{23};
    uint32_t prim = 0;
};

TEST_F(RasterSetup, EveryShapeMatchesTheGeneralPathOnBothInstructionSets) {
    W(gsreg::kScissor_1, Scissor(0, 255, 0, 127));
    for (int i = 1; i <= 4000; i++) {
        if (i % 40 == 1)
            RandomState();
        Triangle(static_cast<Shape>(Rnd() % kShapes));
        if (i % 50 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
        }
    }
}

TEST_F(RasterSetup, TinyAndScissoredTrianglesMatchTheGeneralPathOnBothInstructionSets) {
    for (int i = 1; i <= 3000; i++) {
        if (i % 40 == 1)
            RandomState();
        TinyTriangle(static_cast<Tiny>(Rnd() % kTinies));
        if (i % 50 == 0) {
            ASSERT_EQ(FirstDifference(), -1) << "by triangle " << i;
        }
    }
}

// Captures the primitives the register side hands over.
class Recorder final : public GsRasterBackend {
  public:
    void Draw(const GsPrimitive &p) override { last = p; }
    GsPrimitive last{};
};

// Vertices beyond 2^16 of the origin (no register write makes them, a back
// end may still be given them) leave the specialised rows to the general
// path.
TEST_F(RasterSetup, VerticesBeyondTheCoordinateSpaceDrawAsTheGeneralPath) {
    Recorder rec;
    gs[0]->SetBackend(&rec);
    gs[0]->WriteRegister(gsreg::kFrame_1, Frame(0, 4, psm::kCt32));
    gs[0]->WriteRegister(gsreg::kZbuf_1, Zbuf(256, psm::kZ32, false));
    gs[0]->WriteRegister(gsreg::kTest_1, TestReg(false, 0, 0, 0, true, 1));
    gs[0]->WriteRegister(gsreg::kScissor_1, Scissor(0, 255, 0, 127));
    gs[0]->WriteRegister(gsreg::kPrim, 3 | 1 << 3);
    for (int v = 0; v < 3; v++) {
        gs[0]->WriteRegister(gsreg::kRgbaq, Rgbaq(40 * v, 200, 90, 128));
        gs[0]->WriteRegister(gsreg::kXyz2, Xyz(v * 400, v == 1 ? 0 : 900, 1000 * v));
    }
    gs[0]->SetBackend(nullptr);
    GsRasterizer fast[2];
    for (int k = 0; k < 2; k++) {
        fast[k].Init(&gs[k]->memory());
        fast[k].SetBaseInstructions(k == 1);
    }
    constexpr int32_t kBeyond[][2] = {{70000, 100}, {-70000, 300}, {200, 66000}, {100, -65536}};
    for (const auto &b : kBeyond) {
        GsPrimitive p = rec.last;
        p.env.serial = 0;
        p.v[0].x = b[0];
        p.v[0].y = b[1];
        fast[0].Draw(p);
        fast[1].Draw(p);
        ref.Draw(p);
        ASSERT_EQ(FirstDifference(), -1) << "vertex at " << b[0] << ", " << b[1];
    }
}

} // namespace
