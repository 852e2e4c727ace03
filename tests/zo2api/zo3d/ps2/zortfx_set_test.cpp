// The effect set over a started renderer: its materials and parameter
// blocks, the replayed packets, the per-view layout, the packet routines,
// the dome, and the depth fog drawn over a picture put into video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "golden.h"
#include "platform/api.h"
#include "platform/display/display.h"
#include "platform/gs/gs.h"
#include "platform/gs/gs_mem.h"
#include "platform/machine.h"
#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zo2api/zo3d/zortfx_local.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zortfx.h"
#include "zotex.h"

namespace {

// Checks the effect set in two ways: by reading back what start-up built (materials, palettes,
// packets, dome) and by running the layout and fog passes. ZoRtFxInit makes the materials and
// packets, while ZoRtFxLayoutPass gives the work textures their video memory addresses and
// rebuilds the packets, so tests that look at addresses or draw fog run it first. Small decoders
// turn raw packets back into sprites and register lists. The fog is checked on pixels placed
// directly in video memory and again on the primitives that reach the synthesiser. Each test gets
// a fresh set, which matters because one layout pass changes a material permanently.
class EffectSet : public zotest::FrameSystem {
  protected:
    explicit EffectSet(int w = 512, int h = 256) : FrameSystem(w, h, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        // The depth-mask test also relies on slot 150 of this table staying free.
        RenewTable(160);
        ZoRtFxInit();
        ZoRtFxResetState();
    }
    void TearDown() override {
        ZoRtFxModuleReset();
        FrameSystem::TearDown();
    }
    static const ZoRtFxMtls &M() { return *ZoRtFxGetMtls(); }
    static uint32_t Palette(int texture, int i) {
        ZoTexGs *gs = nullptr;
        ZoTexGetRecords(texture, nullptr, &gs);
        // The palette is stored with index bits 3 and 4 exchanged, as the GS expects for 8-bit
        // textures: entry 0x10 sits in slot 0x08, while 0x21 stays where it is.
        const int slot = (i & ~0x18) | (i & 8) << 1 | (i & 16) >> 1;
        // The entries begin 96 past the start of the upload packet.
        return reinterpret_cast<const uint32_t *>(gs->palettePacket + 96)[slot];
    }
};

class EffectSetTall : public EffectSet {
  protected:
    // 640 is not a power of two, so target widths and texture widths differ here.
    EffectSetTall() : EffectSet(640, 448) {}
};

class EffectSet448 : public EffectSet {
  protected:
    EffectSet448() : EffectSet(512, 448) {}
};

float Param(const ZoMtl *m, int i) {
    float f;
    // The block holds raw words; copying the bytes reads one as a float without an aliasing cast.
    std::memcpy(&f, m->paramBlock + i, 4);
    return f;
}

TEST_F(EffectSet, ScreenTextureBlocksForA512By256Display) {
    const float q1[8] = {-0.65f, -7.5f, 0, 0, 1.0f / 20480, 1.0f / 4096, 32, 32};
    // The first two values are the drawing window's origin in texture space plus half a texel:
    // -(2048 - 256) / 512 + 0.5 / 512 = -3.49902, and -(2048 - 128) / 256 + 0.5 / 256 = -7.49805.
    // The scales are 1 / (512 x 16) and 1 / (256 x 16), since positions come in sixteenths.
    const float q2[8] = {-3.49902f, -7.49805f, 0, 0, 1.0f / 8192, 1.0f / 4096, 32, 32};
    for (int i = 0; i < 8; i++) {
        // The tolerance must stay below the smallest scale, 1 / 20480 or about 0.00005, or a zero
        // there would pass.
        EXPECT_NEAR(Param(M().mtl12, i), q1[i], 1e-5f) << i;
        EXPECT_NEAR(Param(M().mtl18, i), q1[i], 1e-5f) << i;
        for (const ZoMtl *m : {M().mtl23, M().mtl33, M().mtl34, M().mtl35})
            EXPECT_NEAR(Param(m, i), q2[i], 1e-5f) << i;
    }
}

TEST_F(EffectSet, MaterialsCarryTheirSettings) {
    struct Case {
        ZoMtl *m;
        int plane, blend, depth, sort, aref, fail;
        float alpha;
    } cases[] = {
        {M().mtl01, 23, 2, 1, 256, 127, 1, 0.999f},   {M().mtl04, 23, 3, 3, 128, 127, 1, 0.999f},
        {M().mtl20, 23, 1, 0, 128, 0, 1, 0.999f},     {M().mtl36, 23, 9, 1, 500, 127, 3, 1.0f},
        {M().mtl43, 23, 0, 3, 32767, 127, 1, 1.0f},   {M().mtl69, 5, 8, 3, 128, 126, 3, 1.0f},
        {M().mtl12, 23, 1, 1, 128, 127, 1, 0.10101f},
    };
    for (const Case &c : cases) {
        // Labels a failure with plane and blend in one number: 5008 is plane 5, blend 8, the mtl69
        // row.
        SCOPED_TRACE(c.plane * 1000 + c.blend);
        // Stops the test before a missing material is read through.
        ASSERT_NE(c.m, nullptr);
        EXPECT_EQ(ZoMtlPlane(c.m), c.plane);
        EXPECT_EQ(ZoMtlGet(c.m->attr, ZOMTL_A_ALPHA), uint32_t(c.blend));
        EXPECT_EQ(ZoMtlGet(c.m->attr, ZOMTL_A_DEPTH), uint32_t(c.depth));
        EXPECT_EQ(ZoMtlGet(c.m->attr, ZOMTL_A_AREF), uint32_t(c.aref));
        EXPECT_EQ(ZoMtlGet(c.m->attr2, ZOMTL_B_AFAIL), uint32_t(c.fail));
        EXPECT_EQ(c.m->sortLevel, c.sort);
        EXPECT_FLOAT_EQ(c.m->alpha, c.alpha);
    }
    // The destination alpha test starts switched on; a 272-line layout pass later clears it.
    EXPECT_EQ(ZoMtlGet(M().mtl04->attr2, ZOMTL_B_DATE), 1u);
    EXPECT_EQ(ZoMtlGet(M().mtl02->attr2, ZOMTL_B_IIP), 0u); // flat
    EXPECT_EQ(ZoMtlGet(M().mtl25->attr2, ZOMTL_B_FST), 1u); // UV
    EXPECT_EQ(M().mtl42->texture, -1);
    EXPECT_EQ(M().mtl41->texture, -2);
    EXPECT_EQ(M().mtl53->texture, -3);
    EXPECT_EQ(M().mtl01->texture, 0);
    EXPECT_EQ(M().mtl58->frameMask, 0u);
    // Kind 10 is the one that is never dithered.
    EXPECT_EQ(M().mtl59->drawKind, 10);
    EXPECT_EQ(M().mtl43->colour[0], 0.0f);
}

TEST_F(EffectSet, PalettesHoldTheirEntries) {
    struct Case {
        ZoMtl *m;
        int i;
        uint32_t entry;
    } cases[] = {
        {M().mtl08, 0x21, 0x21212121u},                                 // P1
        {M().mtl18, 0x10, 0x3BEFEFEFu},                                 // P2
        {M().mtl16, 0x42, 0x80424242u},                                 // P3
        {M().mtl29, 0x7F, 0},                                           // P4
        {M().mtl29, 0x90, 0x10000000u}, {M().mtl30, 0x80, 0},           // P5
        {M().mtl30, 0x91, 0x1000AAAAu}, {M().mtl63, 0x05, 0x80FAFAFAu}, // P6
    };
    // Several indices, such as 0x10 and 0x90, have only one of bits 3 and 4 set, so they also
    // catch a palette stored in plain order. The values follow the index: 0x21 is repeated in all
    // four bytes, and 0x05 gives the inverted colour 0xFA.
    for (const Case &c : cases)
        EXPECT_EQ(Palette(c.m->texture, c.i), c.entry) << c.i;
}

TEST_F(EffectSetTall, TargetSizesFollowTheDisplay) {
    struct Case {
        ZoMtl *m;
        // On a 640 x 448 display the first four are half height, full size, double height and half
        // size both ways.
        int w, h;
    } cases[] = {{M().mtl03, 640, 224}, {M().mtl23, 640, 448}, {M().mtl15, 640, 896},
                 {M().mtl37, 320, 224}, {M().mtl31, 512, 640}, {M().mtl70, 128, 128}};
    for (const Case &c : cases) {
        EXPECT_EQ(ZoTexGetWidth(c.m->texture), c.w);
        EXPECT_EQ(ZoTexGetHeight(c.m->texture), c.h);
    }
}

// The packets decoded: RET tag, flush, DIRECT of the size, the REGLIST tag.
struct Sprite {
    // Positions keep the GS form, sixteenths of a pixel with the drawing offset included, so they
    // compare directly with left and top below.
    uint32_t colour, z;
    float s0, t0, s1, t1;
    int x0, y0, x1, y1;
};
// Checks a packet's headers and returns its sprites. Each loop of the tag is six 64-bit registers:
// PRIM, RGBAQ, then ST and XYZ2 for each of the two corners. Only the first corner's depth is
// kept.
std::vector<Sprite> Decode(const void *packet) {
    const uint32_t *w = static_cast<const uint32_t *>(packet);
    EXPECT_EQ(w[0] >> 28 & 7, uint32_t(ZODMA_RET));
    EXPECT_EQ(w[2], 0x10000000u);
    EXPECT_EQ(w[3] >> 24, 0x50u);
    // The DIRECT size and the DMA tag's count must agree, or the VIF would take too much or too
    // little as GIF data.
    EXPECT_EQ(w[3] & 0xFFFF, w[0] & 0xFFFF);
    const uint64_t *tag = reinterpret_cast<const uint64_t *>(w + 4);
    // Register descriptors read from the lowest four bits up: 0 PRIM, 1 RGBAQ, 2 ST, 5 XYZ2, 2 ST,
    // 5 XYZ2.
    EXPECT_EQ(tag[1], 0x525210u);
    EXPECT_EQ(ZoGifTagFlg(tag[0]), uint32_t(ZOGIF_REGLIST));
    EXPECT_EQ(tag[0] >> 46 & 1, 1u);
    EXPECT_EQ(tag[0] >> 47 & 0x7FF, 6u);
    std::vector<Sprite> out;
    const uint64_t *p = tag + 2;
    for (uint32_t i = 0; i < ZoGifTagNloop(tag[0]); i++, p += 6) {
        EXPECT_EQ(p[0], 6u);
        // Reads the low (0) or high (1) half of a register as a float.
        auto f = [](uint64_t v, int hi) {
            float x;
            const uint32_t u = uint32_t(v >> (hi * 32));
            std::memcpy(&x, &u, 4);
            return x;
        };
        // With Q at 1 the S and T values are plain texture coordinates, needing no division.
        EXPECT_EQ(f(p[1], 1), 1.0f);
        out.push_back({uint32_t(p[1]), uint32_t(p[3] >> 32), f(p[2], 0), f(p[2], 1), f(p[4], 0),
                       f(p[4], 1), int(p[3] & 0xFFFF), int(p[3] >> 16 & 0xFFFF), int(p[5] & 0xFFFF),
                       int(p[5] >> 16 & 0xFFFF)});
    }
    return out;
}

TEST_F(EffectSet, PacketsDecodeToTheirSprites) {
    // The screen's top left corner in GS units, for a 512 x 256 display around a centre of 2048.
    const int left = (2048 - 256) * 16, top = (2048 - 128) * 16;
    const std::vector<Sprite> squeeze = Decode(ZoRtFxPacket(ZORTFX_DEPTH_SQUEEZE));
    ASSERT_EQ(squeeze.size(), 16u);
    // Each strip is 256 units, or 16 pixels, wide and starts half a pixel (8 units) early, yet
    // reads 32 texels. Sixteen strips thus squeeze 512 columns into 256.
    EXPECT_EQ(squeeze[1].x0, left - 8 + 256);
    EXPECT_EQ(squeeze[1].x1, squeeze[2].x0);
    EXPECT_EQ(squeeze[0].y0, top + 4 * 256);
    EXPECT_EQ(squeeze[0].y1, top + 12 * 256 - 8);
    EXPECT_FLOAT_EQ(squeeze[1].s0, 32.5f / 512);
    EXPECT_FLOAT_EQ(squeeze[1].t1, 1.0f);
    // 15 strips of 32 texels make 480, the width of the 272-line screen.
    EXPECT_EQ(Decode(ZoRtFxPacket(ZORTFX_DEPTH_SQUEEZE_272)).size(), 15u);
    const std::vector<Sprite> far = Decode(ZoRtFxPacket(ZORTFX_FAR_STRIPS));
    const std::vector<Sprite> clear = Decode(ZoRtFxPacket(ZORTFX_CLEAR_STRIPS));
    ASSERT_EQ(far.size(), 8u);
    ASSERT_EQ(clear.size(), 8u);
    EXPECT_EQ(far[2].x0, left + 6140 + 1024);
    EXPECT_EQ(far[0].z, 0x01FFFFFFu);
    EXPECT_EQ(far[0].colour, 0x00808080u);
    EXPECT_EQ(clear[0].z, 0xFFFFFFFFu);
    EXPECT_EQ(clear[3].x1, far[3].x1);
}

TEST_F(EffectSetTall, OtherWidthsSqueezeTwentyStrips) {
    const std::vector<Sprite> squeeze = Decode(ZoRtFxPacket(ZORTFX_DEPTH_SQUEEZE));
    ASSERT_EQ(squeeze.size(), 20u);
    // Twenty strips share the same 256 pixels, so one is 4096 / 20 = 204.8 units wide. Five strips
    // make a whole number, 1024, which avoids depending on rounding.
    EXPECT_EQ(squeeze[5].x0 - squeeze[0].x0, 1024);
    // S is divided by 1024, the power of two that holds 640 columns.
    EXPECT_FLOAT_EQ(squeeze[1].s0, 32.5f / 1024);
}

// Start-up moves the drawing centre after the set is made: the layout pass
// rebuilds the packets for where the centre is now.
TEST_F(EffectSet, PacketsFollowAMovedDrawingCentre) {
    const int before = Decode(ZoRtFxPacket(ZORTFX_FAR_STRIPS))[0].x0;
    ZoVideo.centreX += 8;
    ZoRtFxLayoutPass(256);
    // Put back before the check, so the shared video state is right whatever the result.
    ZoVideo.centreX -= 8;
    // 8 pixels x 16 units = 128.
    EXPECT_EQ(Decode(ZoRtFxPacket(ZORTFX_FAR_STRIPS))[0].x0, before + 128);
}

TEST_F(EffectSet, TheFirst272LinePassClearsTheWorkTargetsTestForGood) {
    ZoRtFxLayoutPass(256);
    EXPECT_EQ(ZoMtlGet(M().mtl04->attr2, ZOMTL_B_DATE), 1u);
    ZoRtFxLayoutPass(272);
    EXPECT_EQ(ZoMtlGet(M().mtl04->attr2, ZOMTL_B_DATE), 0u);
    // Going back to 256 lines does not restore the test.
    ZoRtFxLayoutPass(256);
    EXPECT_EQ(ZoMtlGet(M().mtl04->attr2, ZOMTL_B_DATE), 0u);
}

TEST_F(EffectSet, TheWorkAddressHoldsAreaAAndBFollowsTheMark) {
    const int a = M().mtl03->texture, b = M().mtl04->texture;
    ZoRtFxLayoutPass(256);
    const uint32_t markA = ZoTexGetVramAddress(a);
    // Without a work address both areas are stacked at the current mark. Once one is set, A moves
    // there and B drops to the mark A used to occupy. The other materials follow whichever area
    // they share.
    EXPECT_GT(ZoTexGetVramAddress(b), markA); // both from the mark, A first
    EXPECT_EQ(ZoTexGetVramAddress(M().mtl05->texture), markA);
    EXPECT_EQ(ZoTexGetVramAddress(M().mtl14->texture), ZoTexGetVramAddress(b));
    ZoRtFxSetWorkVram(0x3000);
    // The new address is picked up by a layout pass, so the addresses are read only after this
    // one.
    ZoRtFxLayoutPass(256);
    EXPECT_EQ(ZoTexGetVramAddress(a), 0x3000u);
    EXPECT_EQ(ZoTexGetVramAddress(b), markA);
    EXPECT_EQ(ZoTexGetVramAddress(M().mtl23->texture), 0x3000u);
    EXPECT_EQ(ZoRtFxAreasPlaced(), 1);
}

TEST_F(EffectSet, APackedBatchGetsItsLoopCount) {
    // Two words for the tag, then 4 loops of 3 registers at two words each; GIF data needs 16-byte
    // alignment.
    alignas(16) uint64_t packet[2 + 4 * 3 * 2] = {};
    void *end =
        ZoRtFxGifTag(packet, 0, 1, 1, 4, ZOGIF_PACKED, 3, ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2);
    EXPECT_EQ(packet[1], 0x512u); // ST, RGBAQ, XYZ2 from the lowest bits
    // The loop count comes from the end address: 4 x 3 x 16 = 192 bytes, divided by 48 bytes a
    // loop, is 4.
    ZoGifTagClose(static_cast<uint8_t *>(end) + 4 * 3 * 16);
    EXPECT_EQ(ZoGifTagNloop(packet[0]), 4u);
}

TEST_F(EffectSet, ColourLerpAndTheGenerator) {
    // 255 x 0.5 = 127.5 is truncated to 0x7F in every byte.
    EXPECT_EQ(ZoRtFxColourLerp(0, 0xFFFFFFFFu, 0.5f), 0x7F7F7F7Fu);
    EXPECT_EQ(ZoRtFxColourLerp(1, 2, -1), 1u);
    EXPECT_EQ(ZoRtFxColourLerp(1, 2, 1), 2u);
    // Expects the generator to stand at 12345 after set-up; the product plus 1 is cut to 16 bits,
    // giving 0xA1A6.
    EXPECT_EQ(ZoRtFxRandomStep(), uint16_t(12345 * 9421 + 1));
}

// A+D pairs written by the depth-mask routine into a fresh stream.
std::vector<uint64_t> MaskRegisters(int texture) {
    ZoRndrStream *s = ZoRndrMainStream;
    ZoRtFxOpenStream(s);
    // Noted after opening and before the mask is written, so it points at the mask's own packet.
    const uint32_t *start = s->tail;
    ZoRtFxSetDepthMask(texture, 1, 0xFF000000u, 1);
    // Skips the four words of DMA tag and VIF codes to reach the GIF tag.
    const uint64_t *tag = reinterpret_cast<const uint64_t *>(start + 4);
    std::vector<uint64_t> regs;
    for (uint32_t i = 0; i < ZoGifTagNloop(tag[0]); i++)
        regs.push_back(tag[2 + 2 * i + 1]);
    // The main stream is shared, so it is closed again before the next call opens it.
    ZoRndrStreamClose(s);
    return regs;
}

TEST_F(EffectSet, TheDepthMaskOnAFreeSlotWritesOnlyTheFrame) {
    EXPECT_EQ(MaskRegisters(150), std::vector<uint64_t>{ZOGS_FRAME_1});
    // Gives mtl14's texture its address in area B; with a depth texture placed, the mask also sets
    // the depth buffer, and does so before the frame.
    ZoRtFxLayoutPass(256);
    EXPECT_EQ(MaskRegisters(M().mtl14->texture),
              (std::vector<uint64_t>{ZOGS_ZBUF_1, ZOGS_FRAME_1}));
}

TEST_F(EffectSet, TheDomesPolesAndItsEquator) {
    const ZoRtFxDomeVertex *v = ZoRtFxGetDome();
    // Vertices 0 to 15 run from the top pole to the bottom one. The normals are mirror images but
    // the heights are not: 0.9 above, -0.45 below, with the equator at -0.1.
    EXPECT_FLOAT_EQ(v[0].y, 0.9f);
    EXPECT_FLOAT_EQ(v[15].y, -0.45f);
    EXPECT_EQ(v[0].ny, 1.0f);
    EXPECT_EQ(v[15].ny, -1.0f);
    // Strip 0, elevation 0x4000 at azimuth 0: the seventh vertex.
    EXPECT_NEAR(v[7].x, 1.0f, 1e-5f);
    EXPECT_NEAR(v[7].y, -0.1f, 1e-5f);
    EXPECT_NEAR(v[7].z, 1.0f, 1e-5f);
    EXPECT_EQ(v[8].word, 0x80800800u);
}

// The depth fog over a picture put straight into video memory: four bands
// of depth, nearer than the start, in the range, beyond the end and empty.
std::vector<uint32_t> FoggedBands(const zotest::FrameSystem &f, int h, uint64_t *drawOut) {
    uint64_t draw = 0, zbuf = 0;
    ZoVideoGetDrawFrameReg(&draw);
    ZoVideoGetDrawZbufReg(&zbuf);
    *drawOut = draw;
    hw::GsMemory &mem = hw::Current()->gs.memory();
    // Registers count pages, while the address functions take blocks, 32 to a page.
    const uint32_t fbp = uint32_t(draw & 0x1FF) * 32, zbp = uint32_t(zbuf & 0x1FF) * 32;
    // A larger depth value is nearer. Against the fog's 0xF000 to 0x2000, 0x20000 lies before the
    // start, 0x8000 inside, 0x1000 past the end, and 0 is empty.
    const uint32_t bands[4] = {0x20000, 0x8000, 0x1000, 0};
    for (uint32_t y = 0; y < uint32_t(h); y++)
        for (uint32_t x = 0; x < 512; x++) {
            // Colour and depth use different swizzles, so each pixel's address is worked out
            // separately; the 8 is the buffer width in units of 64 pixels.
            mem.Words()[hw::GsMemory::Addr32(hw::kGsSwizzle.ct32, fbp, 8, x, y)] = 0x00404040u;
            mem.Words()[hw::GsMemory::Addr32(hw::kGsSwizzle.z32, zbp, 8, x, y)] =
                y < uint32_t(h) / 4 ? 0 : bands[x / 128]; // an empty sky over the bands
        }
    // Distances whose depth values are 0xF000 and 0x2000.
    const float d1 = ZoRtFxDepthOf(1), d2 = ZoRtFxDepthOf(2);
    // Solves depth = a / distance + b from two samples: distance 1 gives a + b = d1, and distance
    // 2 gives a / 2 + b = d2.
    const float a = 2 * (d1 - d2), b = 2 * d2 - d1;
    // Turned round, distance = a / (depth - b). The added 0.5 aims at the middle of a depth step,
    // so rounding cannot slip to the next value.
    ZoRtFxSetFog(a / (0xF000 + 0.5f - b), a / (0x2000 + 0.5f - b), 0x800000FFu, 0, 0);
    // Must come before the fog pass, which draws with the targets and packets laid out here.
    ZoRtFxLayoutPass(h);
    ZoRtFxFogPass(0, -1, h);
    ZoRndrFrameEnd(-1, nullptr);
    (void)f;
    return {};
}

void ExpectBands(const std::vector<uint32_t> &px, int row) {
    // Samples sit in the middle of the 128-column bands, at 64, 192, 320 and 448, away from their
    // edges.
    EXPECT_EQ(px[size_t(row) * 512 + 64], 0x404040u);  // nearer than the start
    EXPECT_EQ(px[size_t(row) * 512 + 320], 0x0000FFu); // beyond the end: the fog colour
    EXPECT_EQ(px[size_t(row) * 512 + 448], 0x0000FFu);
    const uint32_t mid = px[size_t(row) * 512 + 192];
    // The fog colour is pure red, so a partly fogged grey has a red value strictly between 0x40
    // and 0xFF.
    EXPECT_GT(mid & 0xFF, 0x40u);
    EXPECT_LT(mid & 0xFF, 0xFFu);
}

TEST_F(EffectSet, TheDepthFogTintsWhatLiesBeyondItsStart) {
    uint64_t draw = 0;
    FoggedBands(*this, 256, &draw);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    // Row 100 is below the empty sky, which ends at row 64.
    ExpectBands(px, 100);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(512, 256, px.data());
    EXPECT_GOLDEN("depth_fog.bmp", std::string(bmp.begin(), bmp.end()));
}

TEST_F(EffectSet448, TheDepthFogCoversATallScreen) {
    uint64_t draw = 0;
    FoggedBands(*this, 448, &draw);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    // The sky ends at row 112 here; the rows reach almost to the last line, so fog that stopped at
    // 256 lines would fail.
    for (int row : {200, 300, 440})
        ExpectBands(px, row);
    for (int x : {10, 200, 500})
        EXPECT_EQ(px[size_t(50) * 512 + size_t(x)], 0x0000FFu) << x; // the sky fully fogged
}

// The synthesiser's primitives logged instead of drawn.
struct PrimLog : hw::GsRasterBackend {
    // Kept in drawing order, which the strip checks rely on when they compare neighbours.
    std::vector<hw::GsPrimitive> prims;
    void Draw(const hw::GsPrimitive &p) override { prims.push_back(p); }
};

// The depth fog's strips as the synthesiser gets them: the depth copy draws
// into the 16-bit copy target reading the depth buffer as 16-bit depth, the
// overlay reads the palettised view.
struct FogStrips {
    std::vector<hw::GsPrimitive> copy, overlay;
};

// Runs one fog pass with the log in place of the rasteriser and sorts the sprites it caught.
FogStrips LogFogStrips(int h, uint32_t colour) {
    PrimLog log;
    hw::Gs &gs = hw::Current()->gs;
    gs.SetBackend(&log);
    ZoRtFxSetFog(10, 100, colour, 0, 0);
    ZoRtFxLayoutPass(h);
    ZoRtFxFogPass(0, -1, h);
    ZoRndrFrameEnd(-1, nullptr);
    // The log is complete only when the DMA channel has finished and the paths have drained, so
    // both waits come before the backend is removed.
    while (ZoDmaVif1Poll()) {
    }
    hw::gfx::WaitPaths();
    // The log is a local variable, so it must be detached before the function returns.
    gs.SetBackend(nullptr);
    FogStrips out;
    for (const hw::GsPrimitive &p : log.prims) {
        if (p.type != hw::GsPrimType::kSprite)
            continue;
        // The formats tell the two steps apart: 16-bit depth read into a 16-bit colour target is
        // the copy, and an 8-bit indexed texture is the overlay. Other sprites are ignored.
        const uint64_t texPsm = hw::gsf::kTex0Psm.Get(p.env.tex0);
        const uint64_t framePsm = hw::gsf::kFramePsm.Get(p.env.frame);
        if (texPsm == hw::psm::kZ16 && framePsm == hw::psm::kCt16)
            out.copy.push_back(p);
        else if (texPsm == hw::psm::kT8 || texPsm == hw::psm::kT8h)
            out.overlay.push_back(p);
    }
    return out;
}

class EffectSet224 : public EffectSet {
  protected:
    EffectSet224() : EffectSet(512, 224) {}
};

void ExpectStrips(const std::vector<hw::GsPrimitive> &strips, size_t n, int width, int height,
                  float bottomV) {
    // Ends the helper on a wrong count, before the loop could index past the end.
    ASSERT_EQ(strips.size(), n);
    for (size_t i = 0; i < n; i++) {
        const hw::GsPrimitive &p = strips[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.v[1].x - p.v[0].x, width * 16);
        EXPECT_EQ(p.v[1].y - p.v[0].y, height * 16);
        // The second corner is the bottom right one; dividing by Q gives the coordinate actually
        // sampled.
        EXPECT_FLOAT_EQ(p.v[1].t / p.v[1].q, bottomV);
    }
}

// Fog 10..100: the copy strips move 8 of every 16 columns (n = W >> 4) down
// the whole W x 2H copy target, the overlay covers the screen in 32-pixel
// strips (n = W >> 5).
TEST_F(EffectSet, TheDepthFogDrawsItsCopyAndOverlayStrips) {
    const FogStrips f = LogFogStrips(256, 0x800000FFu);
    // 512 >> 4 = 32 strips, each 2 x 256 = 512 lines high.
    ExpectStrips(f.copy, 32, 8, 512, 1.0f);
    ExpectStrips(f.overlay, 16, 32, 256, 1.0f);
    // 256 units are 16 pixels, so each 8-pixel strip is followed by a gap of the same width.
    EXPECT_EQ(f.copy[1].v[0].x - f.copy[0].v[0].x, 256);
    // For a start at 10 the start byte is 0xFF: 0xFF x 256 - 1 = 0xFEFF.
    EXPECT_EQ(f.overlay[0].v[0].z, 0xFEFFu); // startByte x 256 - 1: only what lies beyond
}

TEST_F(EffectSet224, AShortScreenCopiesStrips448HighToBottomV0875) {
    const FogStrips f = LogFogStrips(224, 0x800000FFu);
    // 2 x 224 = 448 lines of a 512-line texture, and 448 / 512 = 0.875; the overlay's 224 / 256
    // gives the same.
    ExpectStrips(f.copy, 32, 8, 448, 0.875f);
    ExpectStrips(f.overlay, 16, 32, 224, 0.875f);
}

// Colour, blur and haze all 0: the depth copy is made, no overlay scene.
TEST_F(EffectSet, NoColourBlurOrHazeBeginsNoOverlayScene) {
    // LogFogStrips already passes blur and haze as 0, so a zero colour leaves nothing to overlay.
    const FogStrips f = LogFogStrips(256, 0);
    EXPECT_EQ(f.copy.size(), 32u);
    EXPECT_TRUE(f.overlay.empty());
}
} // namespace
