// Normal maps: an 8 x 8 palettised texture made at start-up, whose palette
// lives in a video-memory block of its own reserved once and never returned.
#include "zonormalmap.h"

#include <cmath>
#include <cstring>

#include "ps2txtr.h"
#include "zo3d_state.h"
#include "zoerror.h"
#include "zomem.h"
#include "zonormalmap_local.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zoviewport.h"
#include "zotex.h"

// Turns height maps into palettised normal maps and repaints their palette in video memory while
// the frame is drawn. Conversion packs the slopes in x and y into one index per pixel. At draw
// time the material callbacks point the frame buffer at the palette block, paint a sprite over it,
// select the normal map with that palette and then put the frame base back. ZoNormalMapInit has to
// run first, since the block and the texture that refers to it live in the shared state.
constinit ZoNormalMapState ZoNormalMapData{};

namespace {
constexpr int kPaletteBytes = 1024; // 256 entries of 32 bits
ZoNormalMapState &st = ZoNormalMapData;
} // namespace

namespace {
// Swaps bits 3 and 4, the order in which the hardware stores a 256-entry palette: 0x0A becomes
// 0x12 and 0x35 becomes 0x2D. Index 0 is replaced by 1, so it never occurs in the result.
uint8_t SwizzledIndex(uint8_t i) {
    const uint8_t bits = i & 0x18;
    if (bits == 0x08 || bits == 0x10)
        i ^= 0x18;
    return i ? i : 1;
}
} // namespace

void ZoNormalMapModuleReset() {
    Zo3dStateRenew(st);
}

void ZoNormalMapInit() {
    if (st.initialised) {
        ZO_ERROR("ZoNormalMapInit called without closing first");
        return;
    }
    auto *pixels = static_cast<uint8_t *>(ZO_MALLOC(64));
    auto *palette = static_cast<uint8_t *>(ZO_MALLOC(kPaletteBytes));
    if (pixels)
        std::memset(pixels, 0, 64);
    if (palette)
        std::memset(palette, 0, kPaletteBytes);
    ZoTexDesc desc{};
    desc.type = 5;
    desc.width = desc.height = 8;
    desc.levels = 0;
    desc.pixels = pixels;
    desc.palette = palette;
    st.paletteTexture = ZoTexCreateEmpty(&desc);
    ZO_FREE(pixels);
    ZO_FREE(palette);
    int number = 0;
    st.paletteBlock = ZoTexReserve(kPaletteBytes, &number);
    ZoTexGs *gs = nullptr;
    if (ZoTexGetRecords(st.paletteTexture, nullptr, &gs))
        gs->cbp = uint16_t(st.paletteBlock);
    st.initialised = 1;
}

void ZoNormalMapClose() {
    if (!st.initialised) {
        ZO_DEBUGMSG("ZoNormalMapClose called without Initialisation");
        return;
    }
    // Only the texture is released; the palette block stays reserved.
    ZoTexRelease(st.paletteTexture);
    st.paletteTexture = 0;
    st.initialised = 0;
}

int ZoNormalMapPaletteTexture() {
    return st.paletteTexture;
}

uint32_t ZoNormalMapPaletteBlock() {
    return st.paletteBlock;
}

// Takes the first byte of each pixel's palette entry as its height and writes the slope towards
// the next row in the upper four bits and towards the next column in the lower. Coordinates wrap,
// so the map tiles. Source and destination must be separate, because the last row and column read
// the first ones again.
void ZoNormalMapFromHeights(int width, int height, const uint8_t *src, uint8_t *dst,
                            const uint8_t *palette) {
    auto h = [&](int x, int y) {
        return float(palette[4 * src[(y % height) * width + (x % width)]]) / 255.0f;
    };
    // The steepest step inside the map sets the scale, so that the sixteen levels are fully used.
    // Steps across the wrapped edge are not counted here and can be steeper, which the clamp in
    // level absorbs.
    float most = 0.0f;
    for (int y = 0; y < height - 1; y++)
        for (int x = 0; x < width - 1; x++) {
            most = std::fmax(most, std::fabs(h(x + 1, y) - h(x, y)));
            most = std::fmax(most, std::fabs(h(x, y + 1) - h(x, y)));
        }
    // Level 8 means no slope: minus the steepest gives 0, half of it gives 12, and the steepest
    // gives 16, cut to 15. A flat map takes the early return, which avoids dividing by zero, and
    // every pixel becomes 0x88.
    auto level = [&](float d) {
        if (most == 0.0f)
            return 8;
        const int l = int(std::floor((d / most + 1.0f) * 8.0f));
        return l < 0 ? 0 : l > 15 ? 15 : l;
    };
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const float here = h(x, y);
            *dst++ = uint8_t(level(h(x, y + 1) - here) << 4 | level(h(x + 1, y) - here));
        }
}

// Run it once per image, as a second pass would swap the bits back.
void ZoNormalMapSwizzle(ZoTexDesc *desc) {
    const int n = desc->width * desc->height;
    for (int k = 0; k < n; k++)
        desc->pixels[k] = SwizzledIndex(desc->pixels[k]);
}

// Replaces the descriptor's pixels with the normal map plus a quarter as many zero bytes for a
// second level of half the size. The old pixels are freed here, so they must come from the same
// allocator. If the allocation fails the descriptor is unchanged.
int ZoNormalMapConvert(ZoTexDesc *desc) {
    const int n = desc->width * desc->height;
    auto *buffer = static_cast<uint8_t *>(ZO_MALLOC(n + n / 4));
    if (!buffer)
        return 2;
    // Reads the old pixels, so it has to come before they are freed.
    ZoNormalMapFromHeights(desc->width, desc->height, desc->pixels, buffer, desc->palette);
    std::memset(buffer + n, 0, size_t(n / 4));
    ZO_FREE(desc->pixels);
    desc->pixels = buffer;
    ZoNormalMapSwizzle(desc);
    desc->levels = 2;
    desc->type = 5;
    return 2;
}

// Keeps the pointer without owning it, so it has to be replaced or set to null before that
// material is released. Null is allowed: the tinted draw then selects no map.
void ZoNormalMapSetSource(ZoMtl *m) {
    st.source = m;
}

ZoMtl *ZoNormalMapSource() {
    return st.source;
}

namespace {

// Position in sixteenths of a pixel from the drawing origin, and texture coordinates.
struct Corner {
    float x, y, s, t;
};
// The order has to match what PaletteSprite and DirectSprite write: two settings, two vertices of
// three registers each, three settings. The twelfth entry is used only by
// ZoNormalMapPalettePacket.
constexpr uint64_t kSpriteRegs =
    ZoGifRegs({ZOGIF_AD, ZOGIF_AD, ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_RGBAQ,
               ZOGIF_XYZ2, ZOGIF_AD, ZOGIF_AD, ZOGIF_AD, ZOGIF_PRIM});

uint32_t *Ad(uint32_t *p, uint32_t reg, uint64_t value) {
    return ZoQwPut(p, uint32_t(value), uint32_t(value >> 32), reg, 0);
}

uint32_t *St(uint32_t *p, float s, float t) {
    const float q[4] = {s, t, 1.0f, 0.0f};
    std::memcpy(p, q, 16);
    return p + 4;
}

// One sprite corner: ST, RGBAQ and XYZ2 at the drawing origin plus x, y.
uint32_t *Vertex(uint32_t *p, const Corner &c, uint32_t colour) {
    p = St(p, c.s, c.t);
    p = ZoQwPut(p, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, colour >> 24);
    return ZoQwPut(p, uint32_t(int(ZoViewportMapX(0.0f) + c.x)),
                   uint32_t(int(ZoViewportMapY(0.0f) + c.y)), 0, 0);
}

// The sprite into the palette block and the surface's switch to the normal
// map with it: eleven registers (or twelve with PRIM's data following).
uint32_t *PaletteSprite(uint32_t *p, float span, uint32_t colour, uint32_t prmode, uint64_t tex0) {
    p = Ad(p, ZOGS_TEXFLUSH, 0);
    p = Ad(p, ZOGS_PRMODE, 0x218);
    p = Vertex(p, {0, 0, 0, 0}, colour);
    // 255 sixteenths reach across 16 x 16 pixels, which at 32 bits each is exactly the 256 palette
    // entries.
    p = Vertex(p, {255, 255, span, span}, colour);
    // The palette has just been drawn, so the second flush must come before TEX0 makes the
    // hardware read it as a palette.
    p = Ad(p, ZOGS_TEXFLUSH, 0);
    p = Ad(p, ZOGS_PRMODE, prmode);
    return Ad(p, ZOGS_TEX0_1, tex0);
}

uint64_t Tex0Of(int texture) {
    // Without a map or before ZoNormalMapInit there is nothing to select, and the register value
    // is 0.
    if (texture <= 0 || st.paletteTexture <= 0)
        return 0;
    return ZoTexGetTex0(texture, st.paletteTexture);
}

// Register settings through PATH2: FLUSHA, DIRECT, one A+D GIF packet.
void Path2(ZoRndrStream *s, const uint32_t (*regs)[3], int n) {
    if (!ZoRndrPacketRoom(s->tail, (2 + n) * 16 + 16))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHA;
    // The count covers the GIF tag and the n registers. FLUSHA before it holds the settings back
    // until earlier geometry has been drawn.
    ZoDmaOpenTag->vif[1] = ZoVifDirect(uint32_t(n + 1));
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, n, 1, 0, 0, 0, 1, ZOGIF_AD));
    for (int i = 0; i < n; i++)
        p = ZoQwPut(p, regs[i][1], regs[i][2], regs[i][0], 0);
    ZoGifTagClose(p);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
}

// Frame base and write mask of the current FRAME value replaced.
uint64_t FrameAt(uint32_t base) {
    // Clears the nine bits of the base and the whole write mask, so all colour and alpha bits can
    // be written; the width and format stay.
    return (ZoRndrGetFrameReg() & ~(0x1FFull | 0xFFFFFFFFull << 32)) | base;
}

// The lighting material's texture linked, then drawing redirected into the
// palette block with colour only.
void PaintingOn(ZoMtl *m, ZoRndrStream *s) {
    if (ZoMtl *lighting = reinterpret_cast<ZoMtl *>(uintptr_t(m->p[1])))
        ZoRndrStreamSetMaterial(s, lighting);
    // The block number counts units of 256 bytes and the frame base units of 32 blocks, so block
    // 8192 becomes base 256. The division drops any remainder, so the block has to start on such a
    // boundary.
    const uint64_t frame = FrameAt(st.paletteBlock / 32);
    const uint32_t regs[2][3] = {{ZOGS_FRAME_2, uint32_t(frame), uint32_t(frame >> 32)},
                                 {ZOGS_TEST_2, 0x21001, 0}};
    Path2(s, regs, 2);
}

// Puts the current frame's own base back, so every PaintingOn needs this call before ordinary
// drawing goes on.
void PaintingOff(ZoRndrStream *s) {
    const uint64_t frame = FrameAt(uint32_t(ZoRndrGetFrameReg() & 0x1FF));
    const uint32_t regs[2][3] = {{ZOGS_FRAME_2, uint32_t(frame), uint32_t(frame >> 32)},
                                 {ZOGS_PRMODE, 0x18, 0}};
    Path2(s, regs, 2);
}

// A DIRECT packet of one sprite of eleven registers.
void DirectSprite(ZoRndrStream *s, float span, uint32_t colour, uint32_t prmode, uint64_t tex0,
                  const Corner *corners) {
    // One quadword for the DMA tag, one for the GIF tag and eleven for the registers; the DIRECT
    // count below leaves out the first.
    if (!ZoRndrPacketRoom(s->tail, 13 * 16))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHE;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(12);
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 1, 1, 1, 6, 0, 11, kSpriteRegs));
    // Given corners bring their own texture coordinates and span is not used; without them the
    // sprite covers the whole palette.
    if (corners) {
        p = Ad(p, ZOGS_TEXFLUSH, 0);
        p = Ad(p, ZOGS_PRMODE, 0x208);
        p = Vertex(p, corners[0], colour);
        p = Vertex(p, corners[1], colour);
        p = Ad(p, ZOGS_TEXFLUSH, 0);
        p = Ad(p, ZOGS_PRMODE, prmode);
        p = Ad(p, ZOGS_TEX0_1, tex0);
    } else {
        p = PaletteSprite(p, span, colour, prmode, tex0);
    }
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
}

constexpr uint32_t kGrey = 0x7F7F7F7F;

} // namespace

// Sends the palette sprite to VU memory at the given address instead of straight to the GIF. The
// 18 quadwords unpacked are the tag, eleven sprite registers, two more quadwords and the four rows
// of the view matrix. FLUSHE lets the running program finish before its memory is overwritten.
void ZoNormalMapPalettePacket(ZoRndrStream *s, int vuAddress, ZoMtl *m) {
    if (!ZoRndrPacketRoom(s->tail, 19 * 16))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_FLUSHE,
                ZoVifUnpack(ZOVIF_V4_32, 18, uint32_t(vuAddress)));
    const uint64_t tag = ZoGifTag(1, 1, 1, 6, 0, 12);
    p = ZoQwPut(p, uint32_t(tag), uint32_t(tag >> 32), uint32_t(kSpriteRegs),
                uint32_t(kSpriteRegs >> 32));
    p = PaletteSprite(p, 0.0625f, kGrey, 0x58, Tex0Of(m->texture));
    p = ZoQwPut(p, 0x00008003u, 0x30024000u, 0x512u, 0);
    p = St(p, 0.0f, 0.0f);
    std::memcpy(p, ZoCameraGetViewMtx(), 64);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p + 16));
}

// ZoMtlRenderPlanes calls this around the material's geometry: phase 2 redirects and paints, phase
// 3 restores, and phase 1 is ignored.
void ZoNormalMapMtlDraw(ZoMtl *m, ZoRndrStream *s, int phase) {
    if (phase == 2) {
        PaintingOn(m, s);
        ZoNormalMapPalettePacket(s, 0x1c0, m);
    } else if (phase == 3) {
        PaintingOff(s);
    }
}

// Borrowers draw with the source's normal map: set before it is linked.
void ZoNormalMapMtlDrawTinted(ZoMtl *m, ZoRndrStream *s, int phase) {
    if (phase == 1) {
        if (m->p[3] == 2 && st.source)
            m->texture = st.source->texture;
        return;
    }
    if (phase == 3) {
        PaintingOff(s);
        return;
    }
    if (phase != 2)
        return;
    PaintingOn(m, s);
    // Reads the source afresh for each draw, so a new source takes effect without touching the
    // borrowers.
    const uint64_t tex0 = Tex0Of(st.source ? st.source->texture : 0);
    DirectSprite(s, 0.25f, kGrey, 0x58, tex0, nullptr);
    const Corner pixel[2] = {{0, 0, 0, 0}, {15, 15, 0, 0}};
    const uint32_t blend = ZoMtlGet(m->attr, ZOMTL_A_ALPHA) ? 0x40 : 0;
    // The second sprite covers a single pixel in the colour packed in the material, red in the
    // lowest byte. It follows the palette sprite so that it lands on top, and blends with it only
    // when the material's alpha setting is nonzero.
    DirectSprite(s, 0, m->p[2], 0x18 | blend, tex0, pixel);
}
