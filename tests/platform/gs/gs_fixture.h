/*
 * Packs register fields into 64-bit values and feeds them to a Gs through two fixtures. The
 * packing functions hold no state and mostly do not mask, so a field that is too wide spills into
 * its neighbour. GsTest drives a single Gs: state registers first, then vertices or image data,
 * after which tests read local memory back with Px, Zv or Download. GsCompared sends each register
 * write to several synthesisers and then compares their whole memories.
 */
#pragma once
// A fresh graphics synthesiser per test, with small helpers that write the
// registers a packet would.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/gs/gs.h"

namespace gstest {

using namespace hw;

// Red ends up in the lowest byte and Q, as raw float bits, in the upper half: (0x11, 0x22, 0x33,
// 0x44) gives 0x3F80000044332211 with the default Q of 1.0.
inline uint64_t Rgbaq(uint32_t r, uint32_t g, uint32_t b, uint32_t a, float q = 1.0f) {
    return r | (g << 8) | (b << 16) | (static_cast<uint64_t>(a) << 24) |
           (static_cast<uint64_t>(std::bit_cast<uint32_t>(q)) << 32);
}
inline uint64_t St(float s, float t) {
    return std::bit_cast<uint32_t>(s) | (static_cast<uint64_t>(std::bit_cast<uint32_t>(t)) << 32);
}
// Positions are in sixteenths of a pixel and wrap to 16 bits, so x16 = -16 is stored as 0xFFF0.
inline uint64_t Xyz(int x16, int y16, uint32_t z) {
    return static_cast<uint32_t>(x16 & 0xFFFF) | (static_cast<uint64_t>(y16 & 0xFFFF) << 16) |
           (static_cast<uint64_t>(z) << 32);
}
// Unlike Xyz, nothing is masked here: a negative u16 would set the bits that belong to v16.
inline uint64_t Uv(int u16, int v16) {
    return static_cast<uint32_t>(u16) | (static_cast<uint64_t>(v16) << 16);
}
inline uint64_t Frame(uint32_t fbp, uint32_t fbw, uint32_t psm, uint32_t fbmsk = 0) {
    return fbp | (fbw << 16) | (static_cast<uint64_t>(psm) << 24) |
           (static_cast<uint64_t>(fbmsk) << 32);
}
inline uint64_t Zbuf(uint32_t zbp, uint32_t psm, bool zmsk) {
    return zbp | (static_cast<uint64_t>(psm & 0xF) << 24) | (static_cast<uint64_t>(zmsk) << 32);
}
// The bounds are inclusive and go in as x pair, then y pair, not as two corners.
inline uint64_t Scissor(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    return x0 | (x1 << 16) | (static_cast<uint64_t>(y0) << 32) | (static_cast<uint64_t>(y1) << 48);
}
// TEST: alpha test fields, then depth test (zte with method ztst).
inline uint64_t TestReg(bool ate, uint32_t atst, uint32_t aref, uint32_t afail, bool zte,
                        uint32_t ztst, bool date = false, bool datm = false) {
    // The fixture's default, with only ate, date and datm off and both atst and ztst 1, comes to
    // 0x30002.
    return ate | (atst << 1) | (aref << 4) | (afail << 12) | (date << 14) | (datm << 15) |
           (zte << 16) | (ztst << 17);
}
// Four two-bit selectors share the low byte, so (0, 1, 0, 1) gives 0x44.
inline uint64_t Alpha(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fix = 0) {
    return a | (b << 2) | (c << 4) | (d << 6) | (static_cast<uint64_t>(fix) << 32);
}
// th straddles the two 32-bit halves, so it is widened before the shift: th = 6 sets bits 31 and
// 32, and the upper one would be lost in 32-bit arithmetic.
inline uint64_t Tex0(uint32_t tbp, uint32_t tbw, uint32_t psm, uint32_t tw, uint32_t th, bool tcc,
                     uint32_t tfx, uint32_t cbp = 0, uint32_t cpsm = 0, uint32_t csm = 0,
                     uint32_t csa = 0, uint32_t cld = 0) {
    return tbp | (tbw << 14) | (psm << 20) | (static_cast<uint64_t>(tw) << 26) |
           (static_cast<uint64_t>(th) << 30) | (static_cast<uint64_t>(tcc) << 34) |
           (static_cast<uint64_t>(tfx) << 35) | (static_cast<uint64_t>(cbp) << 37) |
           (static_cast<uint64_t>(cpsm) << 51) | (static_cast<uint64_t>(csm) << 55) |
           (static_cast<uint64_t>(csa) << 56) | (static_cast<uint64_t>(cld) << 61);
}
inline uint64_t Bitbltbuf(uint32_t sbp, uint32_t sbw, uint32_t spsm, uint32_t dbp, uint32_t dbw,
                          uint32_t dpsm) {
    return sbp | (sbw << 16) | (spsm << 24) | (static_cast<uint64_t>(dbp) << 32) |
           (static_cast<uint64_t>(dbw) << 48) | (static_cast<uint64_t>(dpsm) << 56);
}
inline uint64_t Trxpos(uint32_t sx, uint32_t sy, uint32_t dx, uint32_t dy, uint32_t dir = 0) {
    return sx | (sy << 16) | (static_cast<uint64_t>(dx) << 32) | (static_cast<uint64_t>(dy) << 48) |
           (static_cast<uint64_t>(dir) << 59);
}
inline uint64_t Trxreg(uint32_t w, uint32_t h) {
    return w | (static_cast<uint64_t>(h) << 32);
}

class GsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gs = std::make_unique<Gs>();
        gs->Init();
        // A 64 x 64 32-bit frame at page 0, depth at page 16, everything drawn.
        W(gsreg::kFrame_1, Frame(0, 1, psm::kCt32));
        W(gsreg::kZbuf_1, Zbuf(16, psm::kZ32, true));
        W(gsreg::kScissor_1, Scissor(0, 63, 0, 63));
        W(gsreg::kTest_1, TestReg(false, 1, 0, 0, true, 1));
    }
    void W(uint32_t reg, uint64_t v) { gs->WriteRegister(reg, v); }
    // attrs must already be shifted to its place above the three type bits, such as 1 << 4.
    void Prim(uint32_t type, uint32_t attrs = 0) { W(gsreg::kPrim, type | attrs); }
    // Takes whole pixels. The XYZ2 write submits the vertex, so colour and texture coordinates
    // have to be written before it.
    void Vertex(int x, int y, uint32_t z = 0) { W(gsreg::kXyz2, Xyz(x * 16, y * 16, z)); }
    // rgba has red in its low byte, as Px returns it. The call replaces PRIM, dropping earlier
    // attributes, and leaves Q at 1.0.
    void Sprite(int x0, int y0, int x1, int y1, uint32_t rgba, uint32_t z = 0) {
        Prim(6);
        W(gsreg::kRgbaq, Rgbaq(rgba & 255, (rgba >> 8) & 255, (rgba >> 16) & 255, rgba >> 24));
        Vertex(x0, y0, z);
        Vertex(x1, y1, z);
    }
    uint32_t Px(int x, int y, uint32_t p = psm::kCt32, uint32_t bp = 0, uint32_t bw = 1) const {
        return gs->memory().ReadPixel(p, bp, bw, x, y);
    }
    // ZBUF counts pages and ReadPixel counts blocks, 32 to a page, so page 16 becomes block 512.
    // Moving the depth buffer in SetUp means changing this too.
    uint32_t Zv(int x, int y) const { return Px(x, y, psm::kZ32, 16 * 32); }
    void Upload(uint32_t dbp, uint32_t dbw, uint32_t p, uint32_t x, uint32_t y, uint32_t w,
                uint32_t h, const std::vector<uint64_t> &data) {
        W(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, dbp, dbw, p));
        W(gsreg::kTrxpos, Trxpos(0, 0, x, y));
        W(gsreg::kTrxreg, Trxreg(w, h));
        // This write starts the transfer from the three registers above, so it has to come after
        // them and before the data.
        W(gsreg::kTrxdir, 0);
        gs->WriteImage(data.data(), static_cast<uint32_t>(data.size()));
    }
    std::vector<uint64_t> Download(uint32_t sbp, uint32_t sbw, uint32_t p, uint32_t x, uint32_t y,
                                   uint32_t w, uint32_t h) {
        W(gsreg::kBitbltbuf, Bitbltbuf(sbp, sbw, p, 0, 0, 0));
        W(gsreg::kTrxpos, Trxpos(x, y, 0, 0));
        W(gsreg::kTrxreg, Trxreg(w, h));
        W(gsreg::kTrxdir, 1);
        // Rounds up to whole words and asks for four more, so a transfer that returns too much
        // shows in the size: 128 x 64 8-bit texels need 1024 words and 1028 are requested.
        std::vector<uint64_t> out((w * h * GsPsmBits(p) + 63) / 64 + 4);
        out.resize(gs->ReadImage(out.data(), static_cast<uint32_t>(out.size())));
        return out;
    }
    std::unique_ptr<Gs> gs;
};

// Three synthesisers fed alike: 0 draws with the machine's own routines (the
// widest instructions it has), 1 with those of the base instruction set, 2
// through the general pipeline. Their memories start as the same words of
// the fixture's Rnd() and must stay equal.
class GsCompared : public ::testing::Test {
  protected:
    // SetUp already calls this, so a derived fixture must have its seed ready by the end of
    // construction.
    virtual uint32_t Rnd() = 0;
    uint32_t Pick(std::initializer_list<uint32_t> l) { return l.begin()[Rnd() % l.size()]; }
    void SetUp() override {
        for (auto &g : gs) {
            g = std::make_unique<Gs>();
            g->Init();
        }
        base.Init(&gs[1]->memory());
        base.SetBaseInstructions(true);
        gs[1]->SetBackend(&base);
        ref.Init(&gs[2]->memory());
        ref.SetReference(true);
        gs[2]->SetBackend(&ref);
        for (uint32_t i = 0; i < kGsMemSize / 4; i++) {
            // Drawn once per word, outside the inner loop, or the memories would start out
            // different.
            const uint32_t v = Rnd();
            for (auto &g : gs)
                g->memory().Words()[i] = v;
        }
    }
    void TearDown() override {
        // base and ref are declared after gs and so are destroyed first; detaching them here keeps
        // the synthesisers from holding pointers to dead backends.
        gs[1]->SetBackend(nullptr);
        gs[2]->SetBackend(nullptr);
    }
    void W(uint32_t reg, uint64_t v) {
        for (auto &g : gs)
            g->WriteRegister(reg, v);
    }
    // The first word where a memory differs from the general pipeline's, or
    // -1.
    int64_t FirstDifference() const {
        const uint32_t *r = gs[2]->memory().Words();
        // The inner loop needs no bound because memcmp has already found a difference. The result
        // is a word index, not a byte address: 5000 lies in page 2, at 2048 words a page.
        for (int k = 0; k < 2; k++) {
            const uint32_t *a = gs[k]->memory().Words();
            if (std::memcmp(a, r, kGsMemSize) != 0)
                for (uint32_t i = 0;; i++)
                    if (a[i] != r[i])
                        return i;
        }
        return -1;
    }
    std::unique_ptr<Gs> gs[3];
    GsRasterizer base, ref;
};

} // namespace gstest
