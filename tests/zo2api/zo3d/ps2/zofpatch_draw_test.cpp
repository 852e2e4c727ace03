// Fractal patches and patch spheres on VU1: the constant block's fog and
// level-of-detail rows, the per-patch packet with and without extras, the
// prebuilt packet's alignment, the sphere's emission rules, and pictures of
// a curved patch and of a sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "frame_fixture.h"
#include "golden.h"
#include "platform/display/display.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "stream_tags.h"
#include "zocamera.h"
#include "zofpatch.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zosphere.h"
#include "zotex.h"

namespace {

using zotest::StreamTags;
using zotest::TagId;

// The picture size is also the row length of every finished picture: pixel (x, y) is word y * kW +
// x. The probe positions and the golden bitmaps below depend on both numbers.
constexpr int kW = 128, kH = 96;

// The words of a stream's chain, NEXT tags followed, data included.
std::vector<uint32_t> StreamWords(const ZoRndrStream *s) {
    std::vector<uint32_t> out;
    for (const ZoDmaTag *t : StreamTags(s)) {
        const uint32_t *w = reinterpret_cast<const uint32_t *>(t);
        // A CNT tag's data follows it in memory, so qwc 3 copies 4 quadwords, 16 words. Any other
        // tag gives its own quadword alone, which leaves data sent by reference out of the result.
        // Whole quadwords go in each time, so a word's index modulo 4 is still its place in its
        // quadword.
        const int qw = TagId(t) == ZODMA_CNT ? 1 + t->qwc : 1;
        out.insert(out.end(), w, w + 4 * qw);
    }
    return out;
}

// The n quadwords unpacked to VU address at, found after their UNPACK code.
std::vector<float> Unpacked(const ZoRndrStream *s, uint32_t count, uint32_t at) {
    const std::vector<uint32_t> w = StreamWords(s);
    const uint32_t code = ZoVifUnpack(ZOVIF_V4_32, count, at);
    // Only the last word of a quadword counts as the code, since the data then starts on the next
    // quadword; an equal word in another place is passed over. The first match wins, so a stream
    // holding two such blocks gives the older one.
    for (size_t i = 0; i + 1 < w.size(); i++)
        if (w[i] == code && (i & 3) == 3) {
            std::vector<float> f(4 * count);
            std::memcpy(f.data(), &w[i + 1], 16 * count);
            return f;
        }
    // An empty result means the code was not found; callers check the size before they index.
    return {};
}

alignas(16) ZoFPatch Hill() {
    ZoFPatch p{};
    const float h = 0.6f;
    p.G[0][1] = 0.0f, p.G[0][3] = 0.2f, p.G[3][1] = 0.1f, p.G[3][3] = 0.0f;
    p.G[0][0] = h, p.G[0][2] = -h, p.G[3][0] = h, p.G[3][2] = -h; // a ridge in u
    p.G[1][1] = h, p.G[1][3] = h, p.G[2][1] = -h, p.G[2][3] = -h; // and one in v
    // Bit 0 of the corner number picks x and u, bit 1 picks z and v: corner 2 stands at (-1.6, -1,
    // 7) with uv (0, 1). Fields not set here stay zero from the initialiser, the texture among
    // them.
    for (int c = 0; c < 4; c++) {
        p.pos[c][0] = (c & 1) ? 1.6f : -1.6f;
        p.pos[c][1] = -1.0f;
        p.pos[c][2] = (c >> 1) ? 7.0f : 3.0f;
        p.pos[c][3] = 1.0f;
        p.dir[c][1] = 2.0f;
        p.uv[c][0] = float(c & 1), p.uv[c][1] = float(c >> 1), p.uv[c][2] = 1.0f;
    }
    return p;
}

class PatchDraw : public zotest::FrameSystem {
  protected:
    PatchDraw() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        // A 16 x 16 checker of 4-texel squares (A, B, G, R as the bitmap
        // reader leaves texels).
        texels_.resize(16 * 16 * 4);
        // Texel (0, 0) gives 0 ^ 0 and takes the second colour, (4, 0) gives 1 ^ 0 and takes the
        // first, and (4, 4) is back to the second.
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const uint32_t c = ((x / 4) ^ (y / 4)) & 1 ? 0xFF2090A0u : 0xFFE07020u;
                std::memcpy(&texels_[size_t(4 * (y * 16 + x))], &c, 4);
            }
        ZoTexDesc d = Desc(3, 16, 16, 1, texels_);
        tex_ = ZoTexCreateEmpty(&d);
        mtl_ = ZoMtlCreate(1);
        mtl_->texture = tex_;
        mtl_->colour[0] = mtl_->colour[1] = mtl_->colour[2] = 1.0f;
        ZoMtlUpdate(mtl_);
        // Read before the frame ends, so that Finish can name the buffer this test drew into.
        ZoVideoGetDrawFrameReg(&frame_);
        ZoRndrBeginSceneTarget(-1);
        // The low 24 bits, 0x301008, are what the picture tests expect where nothing was drawn.
        ZoRndrClear(0xB00, 0x80301008, 1.0f);
    }
    void TearDown() override {
        if (inScene_)
            ZoRndrEndScene();
        // The patch material may hold tex_, as may mtl_, so both go before the texture is
        // released.
        ZoFPatchRelease();
        ZoMtlRelease(mtl_);
        ZoTexRelease(tex_);
        FrameSystem::TearDown();
    }
    std::vector<uint32_t> Finish() {
        ZoRndrEndScene();
        inScene_ = false;
        ZoRndrFrameEnd(-1, nullptr);
        return FinishedPicture(frame_);
    }
    static void Golden(const char *name, const std::vector<uint32_t> &px) {
        // The bitmap holds zero bytes, so the string is built from its range and not from a C
        // string.
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
        EXPECT_GOLDEN(name, std::string(bmp.begin(), bmp.end()));
    }
    std::vector<uint8_t> texels_;
    int tex_ = 0;
    ZoMtl *mtl_ = nullptr;
    uint64_t frame_ = 0;
    // True from the start because SetUp opens the scene. Finish clears it so that TearDown does
    // not end the scene a second time.
    bool inScene_ = true;
};

TEST_F(PatchDraw, FogAndDetailRowsOfTheConstantBlock) {
    ZoFPatchBeginFrame();
    ZoFPatchBegin(2, 0, 10.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    const std::vector<float> c = Unpacked(&ZoFPatchMaterial()->stream, 69, 0x2bb);
    ASSERT_EQ(c.size(), 69u * 4);
    // The block covers 0x2bb to 0x2ff, so a row's VU address less 0x2bb is its quadword: 0x2f9 is
    // row 62, floats 248 to 251.
    const float *fog = &c[4 * (0x2f9 - 0x2bb)], *lod = &c[4 * (0x2e8 - 0x2bb)];
    // Equal fog distances, here both 0, give this fixed pair instead of a division by their
    // difference.
    EXPECT_EQ(std::vector<float>(fog, fog + 4), (std::vector<float>{10000, -128, 0, 0}));
    EXPECT_FLOAT_EQ(lod[0], 5.0f);
    EXPECT_FLOAT_EQ(lod[1], -0.2f);
    EXPECT_NEAR(lod[2], 0.103823f, 1e-6f);
    EXPECT_FLOAT_EQ(lod[3], 1.0f);
    // With the flag, rows 0-2 take 2^levels; fog from 0 to 100.
    ZoFPatchBegin(2, 1, 10.0f, 1.0f, 1.0f, 100.0f, 0.0f, 0.0f);
    const std::vector<uint32_t> w = StreamWords(&ZoFPatchMaterial()->stream);
    const uint32_t code = ZoVifUnpack(ZOVIF_V4_32, 69, 0x2bb);
    // The second begin adds its block to the same stream, so the last match is wanted where
    // Unpacked would return the first. Storing i + 1 leaves 0 to mean not found.
    size_t last = 0;
    for (size_t i = 0; i < w.size(); i++)
        if (w[i] == code)
            last = i + 1;
    ASSERT_NE(last, 0u);
    float rows[69 * 4];
    std::memcpy(rows, &w[last], sizeof rows);
    EXPECT_FLOAT_EQ(rows[4 * (0x2e8 - 0x2bb) + 3], 4.0f);
    EXPECT_FLOAT_EQ(rows[4 * (0x2ea - 0x2bb) + 3], 4.0f);
    EXPECT_FLOAT_EQ(rows[4 * (0x2eb - 0x2bb) + 3], 0.25f * 32.0f);
    EXPECT_FLOAT_EQ(rows[4 * (0x2f9 - 0x2bb)], 0.0f);
    // The slope is 128 over the fog's length: 128 / 100 = 1.28.
    EXPECT_FLOAT_EQ(rows[4 * (0x2f9 - 0x2bb) + 1], 1.28f);
    ZoFPatchEnd();
}

TEST_F(PatchDraw, ExtrasGoByReferenceInTheirTwoSizes) {
    ZoFPatchBeginFrame();
    // 256 words are the 64 quadwords of the full size; the short form refers to the first 21 of
    // the same array. A DMA reference needs a quadword-aligned address.
    alignas(16) static uint32_t extras[256] = {};
    const ZoFPatch p = Hill();
    for (uint32_t flags : {ZOFPATCH_SHORT_EXTRAS, 0u}) {
        // Emptied on each pass, so that the count sees only this draw's reference.
        ZoFPatchMaterial()->stream.head = nullptr;
        ZoFPatchDraw(&p, extras, flags);
        int refs = 0;
        for (const ZoDmaTag *t : StreamTags(&ZoFPatchMaterial()->stream))
            if (TagId(t) == ZODMA_REF && t->addr == uint32_t(uintptr_t(extras))) {
                EXPECT_EQ(t->qwc, flags ? 21 : 64);
                refs++;
            }
        EXPECT_EQ(refs, 1);
    }
}

TEST_F(PatchDraw, APrebuiltPacketNeedsAnAlignedBuffer) {
    alignas(16) static uint32_t buffer[4 * 40];
    const ZoFPatch p = Hill();
    uint32_t *end = static_cast<uint32_t *>(ZoFPatchBuildPacket(&p, nullptr, 0, buffer));
    EXPECT_EQ(end - buffer, 4 * 18); // the RET tag, 16 quadwords, the start
    EXPECT_EQ(ZoDmaTagId(buffer[0]), uint32_t(ZODMA_RET));
    EXPECT_EQ(buffer[4 * 17 + 3], ZoVifMscal(0));
    zotest::FatalTrap trap;
    // Four bytes on is still word-aligned but not quadword-aligned. The 40-quadword buffer has
    // room for the 18 of a packet even from there.
    ZoFPatchBuildPacket(&p, nullptr, 0, reinterpret_cast<uint8_t *>(buffer) + 4);
    EXPECT_EQ(trap.count(), 1);
}

TEST_F(PatchDraw, ACurvedPatchOnScreen) {
    ZoFPatchBeginFrame();
    // The checker on the patch material: its uploads go before its stream.
    ZoFPatchMaterial()->texture = tex_;
    ZoMtlUpdate(ZoFPatchMaterial());
    ZoFPatchBeginFrame(); // the patch program back after the update
    ZoFPatchBegin(2, 0, 4.0f, 4.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    const float up[4] = {0.3f, 0.8f, -0.5f, 0.0f};
    ZoFPatchSetCamera(up);
    ZoFPatch p = Hill();
    p.tex = tex_;
    ZoFPatchDraw(&p, nullptr, 0);
    ZoFPatchEnd();
    const std::vector<uint32_t> px = Finish();
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);
    // This is pixel (64, 60), a little below the centre, where the hill must cover the clear
    // colour.
    EXPECT_NE(px[size_t(60 * kW + kW / 2)], 0x301008u);
    Golden("fpatch_hill.bmp", px);
}

TEST_F(PatchDraw, TheSphereEmitsNothingWhenOffAndStopsOnAShortHeightField) {
    VuMtx at = ZoMtxIdentityConst;
    // Row 3 of the matrix holds the translation, so the sphere stands 6 along z.
    at.m[3][2] = 6.0f;
    ZoSphereEnable = 0;
    ZoSphereDrawDefault(mtl_, &at, 2, 0, 0, 0, 0, nullptr, 1.0f, 0, 0, nullptr);
    EXPECT_EQ(mtl_->stream.head, nullptr);
    // The switch is global, so it must be on again for the draws below and for later tests.
    ZoSphereEnable = 1;
    // 289 is 17 x 17, the grid points of a face cut into 2^4 steps a side, which is why only depth
    // 4 fits the field.
    static const float samples[289] = {};
    const float *heights[6] = {samples, samples, samples, samples, samples, samples};
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoSphereDrawDefault(mtl_, &at, 3, 0, 0, 0, 0, nullptr, 1.0f, 0, 0, heights);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Patch sphere rendering with height field requires depth of 4."),
              std::string::npos);
    EXPECT_EQ(mtl_->stream.head, nullptr);
    // Depth 4 takes the samples: two references per face.
    ZoSphereDrawDefault(mtl_, &at, 4, 0, 0, 0, 0, nullptr, 1.0f, 0, 0, heights);
    int refs = 0;
    for (const ZoDmaTag *t : StreamTags(&mtl_->stream))
        refs += TagId(t) == ZODMA_REF && t->qwc == 37;
    EXPECT_EQ(refs, 12);
}

TEST_F(PatchDraw, TheWireframeSphereUsesLineStrips) {
    VuMtx at = ZoMtxIdentityConst;
    at.m[3][2] = 6.0f;
    for (int wire : {0, 1}) {
        ZoSphereWireframe = wire;
        // Without this the second pass would find the first pass's block, as Unpacked returns the
        // earliest.
        mtl_->stream.head = nullptr;
        ZoSphereDrawDefault(mtl_, &at, 2, 0, 0, 0, 0, nullptr, 1.0f, 0, 0, nullptr);
        const std::vector<float> block = Unpacked(&mtl_->stream, ZOSPHERE_VU_BLOCK_QW, 256);
        ASSERT_EQ(block.size(), 4u * ZOSPHERE_VU_BLOCK_QW);
        uint64_t tag;
        std::memcpy(&tag, &block[4 * (300 - 256)], 8);
        // Bits 47 to 57 of a GIF tag are the PRIM value, where 2 is a line strip and 4 a triangle
        // strip. Comparing all 11 bits also demands that the attribute bits above the type are
        // zero.
        EXPECT_EQ((tag >> 47) & 0x7FF, wire ? 2u : 4u) << wire;
    }
    ZoSphereWireframe = 0;
}

TEST_F(PatchDraw, ASphereOnScreen) {
    VuMtx at = ZoMtxIdentityConst;
    at.m[3][0] = 0.5f;
    at.m[3][2] = 6.0f;
    ZoSphereDrawDefault(mtl_, &at, 3, 0, 0, 0, 0, nullptr, 2.0f, 0, 0, nullptr);
    const std::vector<uint32_t> px = Finish();
    EXPECT_EQ(px[2 * kW + 2], 0x301008u);
    // The probe is pixel (70, 48), 6 to the right of the centre, as the sphere is moved 0.5 along
    // x.
    EXPECT_NE(px[size_t(kH / 2 * kW + kW / 2 + 6)], 0x301008u);
    Golden("patch_sphere.bmp", px);
}

} // namespace
