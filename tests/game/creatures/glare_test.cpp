// The glare quads: the vertices' colour and sprite cell, the blend packet,
// the batches of the quad writer, and the picture of two glares.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "game/creatures/glare.h"
#include "gameapi/gamelib/debris.h"
#include "golden.h"
#include "line_fixture.h"
#include "platform/display/display.h"
#include "pntfile.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "stream_tags.h"
#include "zomem.h"

namespace {

// A quad of corners 0 and 1 along the top edge, 2 and 3 along the bottom.
void Quad(ZoPrimVtx *v, float x, float y, float z, float half) {
    // Corner k takes its x side from its low bit and its y side from k < 2, so the order runs in
    // rows and not around the edge. The slots after the position (7, 8, 9), the colour 0x01020304
    // and the texture coordinates 0.5 are marker values: the tests tell by them what
    // GlareDrawQuads writes and what it leaves alone.
    const float dx[4] = {-half, half, -half, half}, dy[4] = {half, half, -half, -half};
    for (int k = 0; k < 4; k++)
        v[k] = ZoPrimVtx{x + dx[k], y + dy[k], z, 7.0f, 8.0f, 9.0f, 0x01020304u, 0.5f, 0.5f};
}

// Both helpers read the main stream as raw words, so they report what was queued, not what was
// drawn. They see whatever is still in the stream, which is why the tests clear it before each
// draw.
class GlarePackets : public zotest::LineScene {
  protected:
    // The blend packet: a CNT tag with FLUSH and DIRECT 2.
    static const uint32_t *Blend() {
        // Words 2 and 3 of a DMA tag carry two VIF codes, and the pair tells this packet from
        // other CNT packets. The first match is returned, or null if there is none.
        for (const ZoDmaTag *tag : zotest::StreamTags(ZoRndrMainStream)) {
            const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
            if (zotest::TagId(tag) == ZODMA_CNT && t[2] == ZOVIF_CODE_FLUSH &&
                t[3] == ZoVifDirect(2))
                return t;
        }
        return nullptr;
    }
    // The quad writer's batch sizes.
    static std::vector<uint32_t> Batches() {
        std::vector<uint32_t> out;
        for (const ZoDmaTag *tag : zotest::StreamTags(ZoRndrMainStream)) {
            const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
            // Bits 16 to 23 of the tag's first word hold the packet kind. The hardware leaves them
            // unused, so the kind can travel in the tag itself.
            if (zotest::TagId(tag) != ZODMA_CNT || (t[0] >> 16 & 0xFF) != ZODMA_CLIPQUAD3D)
                continue;
            // The low 16 bits of the tag count the quadwords after it, so the packet ends 4 *
            // (count + 1) words from t, with the tag's own four included.
            const uint32_t *w = t + 9, *end = t + 4 * ((t[0] & 0xFFFF) + 1);
            while (w < end && *w == 0x6C0180D2u) {
                // The size sits in the low 15 bits and the mask drops the flag above it. A batch
                // of 4 vertices takes 14 + 36 = 50 words, one of 40 takes 374. The walk ends at
                // the packet's end or at the first word that does not open a batch.
                const uint32_t n = w[1] & 0x7FFF;
                out.push_back(n);
                w += 14 + 9 * n; // header, colours, positions, the start
            }
        }
        return out;
    }
};

TEST_F(GlarePackets, OneQuadSendsTheBlendStateAndOneBatch) {
    ZoRndrStreamsClear(1);
    ZoPrimVtx v[4];
    Quad(v, 1.0f, 2.0f, 10.0f, 0.5f);
    GlareDrawQuads(v, 4);
    const uint32_t *t = Blend();
    ASSERT_NE(t, nullptr);
    // The two quadwords are the GIF tag in words 4 to 7 and one address-and-data pair in words 8
    // to 11.
    EXPECT_EQ(t[0], (ZODMA_CNT << 28) | 2u); // QWC 2, packet kind 0
    EXPECT_EQ(t[1], 0u);
    EXPECT_EQ(t[4], 0x8001u);  // NLOOP 1, EOP
    EXPECT_EQ(t[5], 1u << 28); // PACKED, NREG 1
    EXPECT_EQ(t[6], uint32_t(ZOGIF_AD));
    EXPECT_EQ(t[7], 0u);
    // In the GS ALPHA register 0x44 selects (source - destination) * source alpha + destination,
    // which is ordinary alpha blending.
    EXPECT_EQ(t[8], 0x44u);
    EXPECT_EQ(t[9], 0u);
    EXPECT_EQ(t[10], uint32_t(ZOGS_ALPHA_1));
    EXPECT_EQ(Batches(), std::vector<uint32_t>{4});
    // On a 64-texel page these are texels 53 to 59 across and 1 to 7 down, since 53 / 64 =
    // 0.828125 and 7 / 64 = 0.109375. The fractions are exact in a float, so they can be compared
    // with EXPECT_EQ.
    const float u[4] = {0.828125f, 0.921875f, 0.828125f, 0.921875f};
    const float vv[4] = {0.015625f, 0.015625f, 0.109375f, 0.109375f};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(v[k].colour, 0x80808080u);
        EXPECT_EQ(v[k].u, u[k]);
        EXPECT_EQ(v[k].v, vv[k]);
        EXPECT_EQ(v[k].z, 10.0f); // positions and the normal slot kept
        EXPECT_EQ(v[k].w, 7.0f);
        EXPECT_EQ(v[k].q, 9.0f);
    }
    // The stream ends on an open NEXT tag with the cursor behind it.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(ZoRndrMainStream->tail + 4), ZoRndrPacketCursor);
}

TEST_F(GlarePackets, ThirtyTwoQuadsGoInBatchesOfFortyAndARemainderIsDropped) {
    struct Case {
        int count;
        std::vector<uint32_t> batches;
        // Counts are in vertices. 128 vertices are 32 quads and split after each 40 vertices, or
        // ten quads, leaving 8. Of 7 vertices one quad is whole, so vertices 4 to 6 must keep
        // their marker colour.
        int written;
    } cases[] = {{128, {40, 40, 40, 8}, 128}, {7, {4}, 4}, {0, {}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        ZoRndrStreamsClear(1);
        // One quad more than the largest count, so a write past vertex 127 would show up in the
        // colour check below.
        std::vector<ZoPrimVtx> v(132);
        for (size_t i = 0; i < v.size(); i += 4)
            Quad(&v[i], float(i), 0.0f, 10.0f, 0.5f);
        GlareDrawQuads(v.data(), c.count);
        EXPECT_EQ(Batches(), c.batches);
        EXPECT_NE(Blend(), nullptr); // drawn also without a quad
        for (size_t i = 0; i < v.size(); i++)
            EXPECT_EQ(v[i].colour, int(i) < c.written ? 0x80808080u : 0x01020304u) << i;
    }
}

// Two glares on grey, drawn with the debris particle material over a texture
// page whose sprite cell holds a soft white spot.
class GlarePicture : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 128, kH = 64, kPool = 256 * 1024;
    GlarePicture() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        std::vector<uint8_t> texels;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                // The distance is measured from the point (56, 4) in units of 3 texels, taken at
                // texel centres. The spot therefore fills columns 53 to 58 and rows 1 to 6, the
                // cell whose coordinates the first test checks.
                const float dx = (float(x) + 0.5f - 56.0f) / 3.0f,
                            dy = (float(y) + 0.5f - 4.0f) / 3.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Alpha falls off linearly to 0 at the rim. Texel (56, 4) lies 0.2357 from the
                // centre and gets int(0.7643 * 128) = 97.
                const int a = d >= 1.0f ? 0 : int((1.0f - d) * 128.0f);
                texels.insert(texels.end(), {0xFF, 0xF0, 0xC0, uint8_t(a)});
            }
        zotools::PntImage im;
        im.width = im.height = 64;
        im.type = 3;
        im.req = 64;
        zotools::PntLevel level;
        level.offset = 16384;
        level.packet = zotools::PntLevelPacket(64, 64, texels);
        im.levels.push_back(level);
        const std::vector<uint8_t> pnt = zotools::PntFile(im);
        // The page has to be on the host before DebrisInitEx below is given its name.
        zotest::WriteHostFile("GLARE.PNT", std::string(pnt.begin(), pnt.end()));
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        // The pool cursor is a 32-bit address, so the pool must lie in the low 4 GB.
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool_));
        DebrisInitEx(&top, top + kPool, nullptr, 0xFFFFFFFFu, "host0:glare", 4, 4, 4);
    }
    void TearDown() override {
        ZO_FREE(pool_);
        FrameSystem::TearDown();
    }
    uint8_t *pool_ = nullptr;
};

TEST_F(GlarePicture, TwoGlaresOnGrey) {
    ASSERT_NE(DebrisMaterial(4), nullptr);
    uint64_t draw = 0;
    // The register is read before the frame is drawn and ended, because FinishedPicture needs it
    // afterwards to find the buffer that was drawn to.
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80404040, 1.0f);
    ZoRndrEndScene();
    ZoRndrBeginSceneTarget(-1);
    ZoPrimVtx v[8];
    // The quads span x -1.8 to -0.2 and 0.7 to 1.7, so they do not overlap and each blends with
    // the plain grey.
    Quad(v, -1.0f, 0.0f, 5.0f, 0.8f);
    Quad(v + 4, 1.2f, 0.3f, 5.0f, 0.5f);
    GlareDrawQuads(v, 8);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    // Counts the pixels that differ from the clear colour. This catches an empty picture without
    // relying on the golden file.
    int lit = 0;
    for (uint32_t p : px)
        lit += p != 0x404040u;
    EXPECT_GT(lit, 20);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
    EXPECT_GOLDEN("glare_quads.bmp", std::string(bmp.begin(), bmp.end()));
}

} // namespace
