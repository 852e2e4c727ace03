// The render-target screen effects: their material set and replayed packets,
// made once by the hardware start-up, and the per-view layout of their
// screen-sized targets over two shared blocks of video memory.
#include "zortfx.h"

#include <cstring>

#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zo3d_state.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zortfx_local.h"
#include "zotex.h"
#include "zotrig.h"

// Holds the materials, prebuilt sprite packets and fog values that the screen effects draw with.
// ZoRtFxInit turns the rows of kRows into materials with textures sized from the display, and
// ZoRtFxResetState empties the effect pools and builds the packets. For a view, ZoRtFxLayoutPass
// places two textures in video memory, squeezes the depth picture into the first by calling a
// packet, and points the other screen-sized textures at one of the two. It does nothing until
// ZoRtFxInit has run. The parts share ZoRtFxData.
constinit ZoRtFxState ZoRtFxData{};

namespace {

ZoRtFxState &d = ZoRtFxData;

// Target sizes, from the display at set-up time.
enum Size : uint8_t {
    NONE,
    W_HS,
    W_4HS,
    W_2HS,
    W_2H,
    W_H,
    HALF,
    S256,
    S128,
    S512x640,
    S480x272,
    S320x224,
    S320x448,
    S640x448,
};
enum Flag : uint16_t {
    FLAT = 1,
    DATE = 2,
    UV = 4,
    NODITHER = 8,
    VAR0 = 16,
    BLACK = 32,  // colour 0, 0, 0
    OPAQUE = 64, // alpha 1.0
    FAINT = 128, // alpha 0.10101
    FAIL3 = 256,
    Q1 = 512,
    Q2 = 1024,
    NOMASK = 2048, // the preset frame mask word cleared
};
// Values for the material's depth field; N, 3, means no depth test and no write.
enum Depth : uint8_t { TW = 0, T = 1, N = 3 };

// One material's recipe, read by MakeMaterial. Fields left at 0 or -1 select the defaults noted
// beside them.
struct Row {
    uint8_t plane;
    int8_t texture; // type, or a system buffer (-1 draw, -2 depth, -3 display), 0 none
    uint8_t size;
    uint8_t palette; // 1 to 6, 0 none
    uint8_t blend, bilinear, repeat, depth;
    uint16_t flags;
    int16_t aref; // -1: 127
    int16_t sort; // 0: 128
};

// Row i makes material i + 1, so the row at index 2 is mtl03. The order has to match the members
// of ZoRtFxMtls, because ZoRtFxInit fills them by position; a row moved here changes which
// material the layout pass finds under a name.
constexpr Row kRows[72] = {
    {23, 0, NONE, 0, 2, 1, 0, T, 0, -1, 256},
    {23, 0, NONE, 0, 2, 1, 0, T, FLAT, -1, 256},
    {23, 18, W_HS, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 14, W_HS, 0, 3, 1, 0, N, DATE, -1, 0},
    {23, 17, W_HS, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 14, W_HS, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 15, W_HS, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 10, W_HS, 1, 2, 0, 0, T, 0, -1, 0},
    {23, 14, W_HS, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 14, W_HS, 0, 1, 0, 0, N, 0, -1, 0},
    {23, 14, W_HS, 0, 0, 0, 0, T, 0, -1, 0},
    {23, 14, W_HS, 0, 1, 1, 0, T, FAINT | Q1, -1, 0},
    {23, 14, W_HS, 0, 0, 0, 0, T, 0, -1, 0},
    {23, 14, W_HS, 0, 1, 0, 0, T, 0, -1, 0},
    {23, 14, W_4HS, 0, 2, 1, 0, T, 0, -1, 0},
    {23, 21, W_HS, 3, 0, 0, 0, N, 0, -1, 0},
    {23, 14, W_HS, 0, 0, 0, 0, T, 0, -1, 0},
    {23, 10, W_HS, 2, 2, 0, 0, T, Q1, -1, 0},
    {23, 15, W_HS, 0, 2, 0, 0, N, 0, -1, 0},
    {23, 14, S256, 0, 1, 1, 1, TW, 0, 0, 0},
    {23, 19, W_2H, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 16, W_2H, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 10, W_H, 2, 2, 0, 0, T, Q2, 1, 0},
    {23, 14, W_HS, 0, 1, 0, 0, N, 0, -1, 0},
    {23, 14, W_HS, 0, 1, 0, 0, T, UV, -1, 0},
    {23, 15, W_H, 0, 1, 1, 0, N, FAINT, -1, 0},
    {23, 14, W_HS, 0, 2, 0, 0, N, 0, -1, 0},
    {23, 16, W_2HS, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 10, W_HS, 4, 1, 1, 0, N, DATE, -1, 0},
    {23, 10, W_HS, 5, 2, 1, 0, N, 0, -1, 0},
    {23, 19, S512x640, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 16, S512x640, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 10, S480x272, 2, 2, 0, 0, T, Q2, 1, 0},
    {23, 10, W_H, 2, 0, 0, 0, N, Q2, 1, 0},
    {23, 10, S480x272, 2, 0, 0, 0, T, Q2, 1, 0},
    {23, 0, NONE, 0, 9, 1, 1, T, FAIL3 | BLACK | OPAQUE, -1, 500},
    {23, 18, HALF, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 17, HALF, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 14, HALF, 0, 1, 0, 0, N, 0, -1, 0},
    {23, 17, HALF, 0, 0, 0, 0, N, 0, -1, 0},
    {23, -2, NONE, 0, 0, 0, 1, N, 0, -1, 0},
    {23, -1, NONE, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 0, NONE, 0, 0, 0, 0, N, VAR0 | BLACK | OPAQUE, -1, 32767},
    {23, 0, NONE, 0, 0, 0, 0, T, VAR0 | BLACK | OPAQUE, -1, 32767},
    {23, 9, W_4HS, 0, 2, 0, 0, N, 0, -1, 0},
    {23, 9, W_4HS, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 9, W_4HS, 0, 2, 0, 0, N, 0, -1, 0},
    {23, 10, HALF, 0, 2, 0, 0, N, 0, -1, 0},
    {23, -2, NONE, 0, 0, 0, 0, N, 0, -1, 0},
    {23, 17, S480x272, 0, 0, 0, 0, N, 0, -1, 0},
    {23, -1, NONE, 0, 0, 1, 1, N, 0, -1, 0},
    {23, -1, NONE, 0, 1, 1, 1, T, 0, 1, 0},
    {23, -3, NONE, 0, 1, 0, 1, N, 0, -1, 0},
    {6, 14, S320x224, 0, 1, 1, 0, N, FAIL3, 126, 0},
    {5, 14, S320x224, 0, 1, 1, 0, N, FAIL3, 126, 0},
    {6, 14, S320x224, 0, 1, 1, 0, T, FAIL3, 126, 0},
    {5, 14, S320x224, 0, 1, 1, 0, T, FAIL3, 126, 0},
    {5, -1, NONE, 0, 1, 1, 1, N, NODITHER | NOMASK, 1, 0},
    {4, 17, S640x448, 0, 0, 0, 0, N, NODITHER, -1, 0},
    {6, 17, S320x224, 0, 0, 0, 0, N, 0, -1, 0},
    {5, 19, S320x448, 0, 0, 0, 0, N, 0, -1, 0},
    {5, 16, S320x448, 0, 0, 0, 0, N, 0, -1, 0},
    {6, 21, S320x224, 6, 2, 0, 0, N, 0, -1, 0},
    {15, 19, S320x448, 0, 0, 0, 0, N, 0, -1, 0},
    {15, 18, S320x448, 0, 0, 0, 0, N, 0, -1, 0},
    {5, 0, NONE, 0, 1, 1, 0, N, NODITHER, -1, 256},
    {5, 0, NONE, 0, 1, 1, 0, T, NODITHER, -1, 256},
    {23, 18, W_H, 0, 0, 0, 0, N, NODITHER, -1, 0},
    {5, 14, S256, 0, 8, 1, 0, N, FAIL3 | OPAQUE, 126, 0},
    {5, 14, S128, 0, 2, 1, 0, N, FAIL3 | OPAQUE, 126, 0},
    {5, 14, S128, 0, 2, 1, 0, N, FAIL3 | OPAQUE, 126, 0},
    {5, 0, NONE, 0, 3, 1, 0, N, FAIL3 | OPAQUE, 126, 0},
};

// Hs is the height of one field: with a 640 x 448 display it is 224, so W_4HS gives 640 x 896.
// NONE falls to the default and gives 0 x 0.
void SizeOf(uint8_t size, int W, int H, int Hs, int *w, int *h) {
    switch (size) {
    case W_HS:
        *w = W, *h = Hs;
        break;
    case W_4HS:
        *w = W, *h = 4 * Hs;
        break;
    case W_2HS:
        *w = W, *h = 2 * Hs;
        break;
    case W_2H:
        *w = W, *h = 2 * H;
        break;
    case W_H:
        *w = W, *h = H;
        break;
    case HALF:
        *w = W / 2, *h = H / 2;
        break;
    case S256:
        *w = *h = 256;
        break;
    case S128:
        *w = *h = 128;
        break;
    case S512x640:
        *w = 512, *h = 640;
        break;
    case S480x272:
        *w = 480, *h = 272;
        break;
    case S320x224:
        *w = 320, *h = 224;
        break;
    case S320x448:
        *w = 320, *h = 448;
        break;
    case S640x448:
        *w = 640, *h = 448;
        break;
    default:
        *w = *h = 0;
        break;
    }
}

// Computes entry i of palette p, for i from 0 to 255, with red in the lowest byte and alpha in the
// highest.
uint32_t PaletteEntry(int p, int i) {
    auto rgba = [](int r, int g, int b, int a) {
        return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 |
               uint32_t(a & 0xFF) << 24;
    };
    switch (p) {
    case 1:
        return rgba(i, i, i, i);
    case 2:
        // Inverted grey with a quarter of it as alpha: entry 55 gives 200, 200, 200 and alpha 50.
        return rgba(255 - i, 255 - i, 255 - i, (255 - i) >> 2);
    case 3:
        return rgba(i, i, i, 0x80);
    case 4:
        // The lower half is fully transparent; above it black grows denser, so entry 200 has alpha
        // 72.
        return i < 128 ? 0 : rgba(0, 0, 0, i - 128);
    case 5:
        return i < 129 ? 0 : rgba(0xAA, 0xAA, 0, i - 129);
    default:
        // Palette 6 lands here: inverted grey at alpha 0x80, which the GS counts as 1.0.
        return rgba(255 - i, 255 - i, 255 - i, 0x80);
    }
}

// A missing material or one without a parameter block is passed over, so the caller need not
// check.
void WriteBlock(ZoMtl *m, const float q[8]) {
    if (m && m->paramBlock)
        std::memcpy(m->paramBlock, q, 8 * sizeof(float));
}

ZoMtl *MakeMaterial(const Row &r, int W, int H, int Hs) {
    ZoMtl *m = ZoMtlCreateOnPlane(1, r.plane);
    if (!m)
        return nullptr;
    // A positive number is a pixel type and gets an empty texture of the row's size. Zero and the
    // negative buffer numbers are stored as they are, and the material then owns no texture.
    if (r.texture > 0) {
        ZoTexDesc desc{};
        desc.type = uint32_t(r.texture);
        SizeOf(r.size, W, H, Hs, &desc.width, &desc.height);
        m->texture = ZoTexCreateEmpty(&desc);
    } else {
        m->texture = r.texture;
    }
    uint64_t a = m->attr;
    a = ZoMtlSet(a, ZOMTL_A_ALPHA, r.blend);
    a = ZoMtlSet(a, ZOMTL_A_ATST, r.blend ? 5 : 0); // greater or equal
    a = ZoMtlSet(a, ZOMTL_A_AREF, uint32_t(r.aref < 0 ? 127 : r.aref));
    a = ZoMtlSet(a, ZOMTL_A_FILTER, r.bilinear);
    a = ZoMtlSet(a, ZOMTL_A_WRAPU, r.repeat ? 0 : 1);
    a = ZoMtlSet(a, ZOMTL_A_WRAPV, r.repeat ? 0 : 1);
    a = ZoMtlSet(a, ZOMTL_A_DEPTH, r.depth);
    a = ZoMtlSet(a, ZOMTL_A_LIGHTING, 2);
    a = ZoMtlSet(a, ZOMTL_A_VARIANT, r.flags & VAR0 ? 0 : 1);
    m->attr = a;
    uint64_t b = m->attr2;
    // Pixels failing the alpha test still reach the frame buffer in both cases and leave depth
    // alone; with 3 their alpha is not written either.
    b = ZoMtlSet(b, ZOMTL_B_AFAIL, r.flags & FAIL3 ? 3 : 1);
    b = ZoMtlSet(b, ZOMTL_B_IIP, r.flags & FLAT ? 0 : 1);
    b = ZoMtlSet(b, ZOMTL_B_FST, r.flags & UV ? 1 : 0);
    b = ZoMtlSet(b, ZOMTL_B_DATE, r.flags & DATE ? 1 : 0);
    b = ZoMtlSet(b, ZOMTL_B_DATM, r.flags & DATE ? 1 : 0); // drawn where bit 7 is set
    m->attr2 = b;
    const float c = r.flags & BLACK ? 0.0f : 1.0f;
    m->colour[0] = m->colour[1] = m->colour[2] = c;
    // OPAQUE wins over FAINT when a row has both; a row with neither gets 0.999, not a full 1.0.
    m->alpha = r.flags & OPAQUE ? 1.0f : r.flags & FAINT ? 0.10101f : 0.999f;
    m->sortLevel = int16_t(r.sort ? r.sort : 128);
    if (r.flags & NODITHER)
        m->drawKind = 10;
    if (r.flags & NOMASK)
        m->frameMask = 0;
    // Comes after the fields above are set, so that the update sees their final values.
    ZoMtlUpdate(m);
    // Only a texture that was really made can take a palette; the system buffers and a failed
    // creation are left out.
    if (r.palette && m->texture > 0) {
        uint32_t table[256];
        for (int i = 0; i < 256; i++)
            table[i] = PaletteEntry(r.palette, i);
        ZoTexSetPalette(m->texture, table);
    }
    return m;
}

// A missing material reads as texture 0, the number for none, which lets the layout pass handle it
// without null checks.
int TexOf(const ZoMtl *m) {
    return m ? m->texture : 0;
}

// ---- The replayed packets ----------------------------------------------------

uint64_t Bits(float f) {
    uint32_t u;
    // Copies the bit pattern, as the registers take raw floats; a conversion would store the
    // rounded number instead.
    std::memcpy(&u, &f, 4);
    return u;
}
// The upper half is Q, fixed at 1.0, so the S and T that follow are used undivided.
uint64_t Rgbaq(uint32_t colour) {
    return uint64_t(colour) | Bits(1.0f) << 32;
}
uint64_t St(float s, float t) {
    return Bits(s) | Bits(t) << 32;
}
// X and y are in sixteenths of a pixel. The masks keep a negative or large coordinate from
// spilling into the neighbouring field.
uint64_t Xyz(int x, int y, uint32_t z) {
    return uint64_t(uint32_t(x) & 0xFFFF) | uint64_t(uint32_t(y) & 0xFFFF) << 16 |
           uint64_t(z) << 32;
}

// One sprite is six registers of 64 bits, 48 bytes in the packed list. The second XYZ2 completes
// the sprite and starts its drawing.
constexpr uint64_t kSpriteRegs =
    ZoGifRegs({ZOGIF_PRIM, ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2});

// Writes the values in the exact order of kSpriteRegs, since a register list carries no addresses
// with its data. Returns the position for the next sprite.
uint64_t *PutSprite(uint64_t *p, int x0, int y0, int x1, int y1, uint32_t colour, uint32_t z,
                    float s0, float t0, float s1, float t1) {
    *p++ = ZOGS_PRIM_SPRITE;
    *p++ = Rgbaq(colour);
    *p++ = St(s0, t0);
    *p++ = Xyz(x0, y0, z);
    *p++ = St(s1, t1);
    *p++ = Xyz(x1, y1, z);
    return p;
}

// Opens a RET packet of count sprites at the cursor; returns its data start.
uint64_t *OpenList(uint8_t *at, int count, int prim, int nreg, uint64_t regs) {
    uint32_t *w =
        static_cast<uint32_t *>(ZoDmaTagOpenRetVif(at, ZOVIF_CODE_FLUSHE, ZoVifDirect(0)));
    // Remembers the DIRECT word just before the GIF tag, since its length is unknown until the
    // sprites are written. There is one such pointer, so a list must be closed before the next is
    // opened.
    d.listDirect = w - 1;
    w = static_cast<uint32_t *>(ZoGifTagOpen(w, count, 1, 1, prim, ZOGIF_REGLIST, nreg, regs));
    return reinterpret_cast<uint64_t *>(w);
}

uint8_t *CloseList(void *end) {
    uint8_t *padded = static_cast<uint8_t *>(ZoDmaPad16(end));
    // Counts the quadwords behind the DIRECT word. Eight sprites take a 16-byte tag and 8 * 48 =
    // 384 bytes, so n is 400 / 16 = 25; it replaces the low 16 bits of the word.
    const uint32_t n = uint32_t(padded - reinterpret_cast<uint8_t *>(d.listDirect) - 4) / 16;
    *d.listDirect = (*d.listDirect & 0xFFFF0000u) | (n & 0xFFFF);
    d.listDirect = nullptr;
    return static_cast<uint8_t *>(ZoDmaTagClose(end));
}

// Writes the four lists one after another from the start of d.packets, replacing what was there.
// Needs the display's size and centre to be set.
void BuildPackets() {
    const int W = ZoVideo.width, H = ZoVideo.height;
    const int cx = ZoVideo.centreX, cy = ZoVideo.centreY;
    const float pw = float(ZoRoundUpPow2(W)), ph = float(ZoRoundUpPow2(H));
    // The picture's top left corner in sixteenths of a pixel: with a centre of 2048 and a width of
    // 640, left is (2048 - 320) * 16 = 27648.
    const int left = (cx - W / 2) * 16, top = (cy - H / 2) * 16;
    uint8_t *at = d.packets;
    // The depth squeeze: the source's columns into the left 256 pixels.
    {
        d.packet[ZORTFX_DEPTH_SQUEEZE] = at;
        const bool w512 = W == 512;
        const int n = w512 ? 16 : 20;
        // Each strip reads 32 source columns. At a width of 512, 16 strips of 256 units cover 16 *
        // 16 = 256 pixels; otherwise 20 strips of 204.8 units, 12.8 pixels each, bring 640 columns
        // down to the same 256.
        const float div = w512 ? pw : 1024.0f, step = w512 ? 256.0f : 204.8f;
        // At a width of 512 the target band starts a quarter of the height down and is half the
        // height tall, so both axes are halved; otherwise the full height is kept.
        const int y0 = w512 ? top + 4 * H : top,
                  y1 = w512 ? top + 4 * H + 8 * H - 8 : top + 16 * H - 8;
        uint64_t *p = OpenList(at, n, ZOGS_PRIM_SPRITE, 6, kSpriteRegs);
        // Edges are computed from i rather than summed up, so the fraction in step does not
        // accumulate: strip 0 ends at int(204.8) = 204, where strip 1 begins. The 0.5 and 31.5
        // keep sampling on texel centres inside the strip's own 32 columns.
        for (int i = 0; i < n; i++)
            p = PutSprite(p, left - 8 + int(step * float(i)), y0,
                          left - 8 + int(step * float(i + 1)), y1, 0x80808080u, 0,
                          (32 * i + 0.5f) / div, 0, (32 * i + 31.5f) / div, float(H) / ph);
        at = CloseList(p);
    }
    {
        d.packet[ZORTFX_DEPTH_SQUEEZE_272] = at;
        uint64_t *p = OpenList(at, 15, ZOGS_PRIM_SPRITE, 6, kSpriteRegs);
        // The same squeeze for a 480 x 272 source: 15 strips of 32 columns, each 273.07 units
        // wide, again fill 4096 units or 256 pixels. 0.53125 is 272 / 512.
        for (int i = 0; i < 15; i++)
            p = PutSprite(p, left - 8 + int(273.06668f * float(i)), top,
                          left - 8 + int(273.06668f * float(i + 1)), top + 16 * H - 8, 0x80808080u,
                          0, (32 * i + 0.5f) / 512.0f, 0, (32 * i + 31.5f) / 512.0f, 0.53125f);
        at = CloseList(p);
    }
    for (int which : {ZORTFX_FAR_STRIPS, ZORTFX_CLEAR_STRIPS}) {
        d.packet[which] = at;
        const bool far = which == ZORTFX_FAR_STRIPS;
        uint64_t *p = OpenList(at, 8, ZOGS_PRIM_SPRITE, 6, kSpriteRegs);
        for (int i = 0; i < 8; i++) {
            // 6140 units are 384 pixels less a quarter, and eight strips of 32 pixels follow, so
            // on a 640-wide display they cover the right-hand 256 columns, beside the squeezed
            // depth on the left. The far strips read a quarter of the texture's width, 256 texels
            // of 1024; the clearing ones use colour 0 and the largest z.
            const int x = left + 6140 + 512 * i, y = top - 4;
            p = PutSprite(p, x, y, x + 512, y + 16 * H, far ? 0x00808080u : 0,
                          far ? 0x01FFFFFFu : 0xFFFFFFFFu, far ? float(i) / 32 : 0, 0,
                          far ? float(i + 1) / 32 : 0, far ? float(H) / ph : 0);
        }
        at = CloseList(p);
    }
    d.cursor = at;
    // ZoRtFxLayoutPass compares these with the current centre to tell whether the lists are still
    // valid.
    d.packetCx = cx;
    d.packetCy = cy;
}

} // namespace

void ZoRtFxModuleReset() {
    Zo3dStateRenew(ZoRtFxData);
}

void ZoRtFxInit() {
    ZoRtFxResetFog();
    ZoRtFxBuildDome();
    // A display of at most 256 lines is taken as one field already; a taller one is halved.
    const int W = ZoVideo.width, H = ZoVideo.height, Hs = H <= 256 ? H : H / 2;
    // Walks the struct as an array from its first member, so ZoRtFxMtls must begin with 72
    // material pointers in a row and nothing between them.
    ZoMtl **set = &d.mtls.mtl01;
    for (int i = 0; i < 72; i++)
        set[i] = MakeMaterial(kRows[i], W, H, Hs);
    const float pw = float(ZoRoundUpPow2(W)), ph = float(ZoRoundUpPow2(H));
    // Offsets in the first pair and scales in the fifth and sixth values, for positions in
    // sixteenths around 2048. On a 640-wide display the left edge comes to 384 / pw and the right
    // edge to 640 / pw: the whole screen maps onto the right-hand 256 columns of the texture.
    const float q1[8] = {(8.0f * W - 32768.0f) * 256.0f / (10240.0f * pw) + 384.0f / pw,
                         (8.0f * H - 32768.0f) / (16.0f * ph),
                         0,
                         0,
                         256.0f / (10240.0f * pw),
                         1.0f / (16.0f * ph),
                         32,
                         32};
    // One texel per pixel. 32760 instead of 32768 adds 8 units, half a pixel, so the left edge
    // reads at half a texel, its centre.
    const float q2[8] = {(8.0f * W - 32760.0f) / (16.0f * pw),
                         (8.0f * H - 32760.0f) / (16.0f * ph),
                         0,
                         0,
                         1.0f / (16.0f * pw),
                         1.0f / (16.0f * ph),
                         32,
                         32};
    for (int i = 0; i < 72; i++) {
        if (kRows[i].flags & Q1)
            WriteBlock(set[i], q1);
        if (kRows[i].flags & Q2)
            WriteBlock(set[i], q2);
    }
    d.made = 1;
}

// Returns the effects' running state to empty without touching the materials. It ends in
// BuildPackets, so the display must be set up before it is called.
void ZoRtFxResetState() {
    for (ZoRtFxCacheSlot &slot : d.cache) {
        slot.colour = {0, 0, 0};
        slot.owner = nullptr;
        slot.stamp = 0;
    }
    d.cacheStamp = 0;
    for (int i = 0; i < ZORTFX_LIGHT_OBJECTS; i++) {
        d.lightObjs[i].index = i;
        d.lightObjs[i].inUse = 0;
    }
    d.savedTint = ZORTFX_NEUTRAL_TINT;
    d.arcQueue.count = d.arcQueue.savedCount = 0;
    d.beamQueue.count = d.beamQueue.savedCount = 0;
    d.streakQueue.count = d.streakQueue.savedCount = 0;
    // Clearing the life alone marks a sprite as free; its other fields keep their old contents.
    for (ZoRtFxSprite &sp : d.sprites)
        sp.life = 0;
    d.wobbleCount = 0;
    d.wobbleMaterial = nullptr;
    BuildPackets();
}

int ZoRtFxMade() {
    return d.made;
}

const ZoRtFxMtls *ZoRtFxGetMtls() {
    return &d.mtls;
}

ZoMtl *ZoRtFxMtlAt(int i) {
    // Counts from 1 like the member names: 1 gives mtl01 and 72 the last, and a number outside
    // that range gives null.
    return i >= 1 && i <= 72 ? (&d.mtls.mtl01)[i - 1] : nullptr;
}

const void *ZoRtFxPacket(int which) {
    return which >= 0 && which < 4 ? d.packet[which] : nullptr;
}

void ZoRtFxSetWorkVram(uint32_t block) {
    // Zero hands the placing of the first area back to ZoRtFxLayoutPass; another value is used as
    // its fixed address.
    d.workVram = block;
}

int ZoRtFxAreasPlaced() {
    return d.areasPlaced;
}

void ZoRtFxForgetAreas() {
    // Drops the flag only; the textures keep their addresses until the next layout pass.
    d.areasPlaced = 0;
}

void ZoRtFxOpenStream(ZoRndrStream *s) {
    // Makes s the current stream and clears the material and texture it remembers before linking
    // it into the chain. ZoRtFxCloseScene is the matching end.
    ZoRndrCurrentStream = s;
    s->mtl = nullptr;
    s->texture = 0;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
}

void ZoRtFxCloseScene(ZoRndrStream *s) {
    ZoRndrStreamClose(s);
    ZoRndrEndScenePlanes(0);
}

void ZoRtFxLayoutPass(int targetHeight) {
    if (!d.made)
        return;
    const ZoRtFxMtls &m = d.mtls;
    const bool tall = targetHeight == 272;
    // Done at the first 272-line view only. The destination alpha test of mtl04 then stays off,
    // for later views of other heights as well.
    if (tall && !d.mtl04Cleared && m.mtl04) {
        m.mtl04->attr2 = ZoMtlSet(m.mtl04->attr2, ZOMTL_B_DATE, 0);
        ZoMtlUpdate(m.mtl04);
        d.mtl04Cleared = 1;
    }
    // The packets carry the drawing centre: rebuilt when it moved since.
    if (d.packetCx != ZoVideo.centreX || d.packetCy != ZoVideo.centreY)
        BuildPackets();
    const int a = TexOf(m.mtl03), b = TexOf(m.mtl04);
    // With a fixed address the first area is set there and the mark comes after it; otherwise the
    // mark comes first and the area is placed behind it. The second area is placed after the mark
    // in both cases.
    if (d.workVram) {
        ZoTexSetVramAddress(a, d.workVram);
        ZoTexVramMark();
    } else {
        ZoTexVramMark();
        ZoTexVramPlace(a);
    }
    ZoTexVramPlace(b);
    const int saved = ZoTexSetAccommodation(0);
    // A target that could not be made has no place: nothing draws into it.
    if (a > 0 && (!tall || TexOf(m.mtl50) > 0)) {
        if (tall)
            ZoTexUseDepthBuffer(TexOf(m.mtl50));
        // If the scene cannot begin, the squeeze is skipped, but the sharing below still runs and
        // the other textures get their addresses.
        if (ZoRndrBeginScene(a, -2, 0)) {
            ZoRndrStream *s = ZoRndrEffectsStream;
            ZoRtFxOpenStream(s);
            ZoRndrStreamSetMaterial(s, tall ? m.mtl50 : m.mtl49);
            // The lists end in a return tag, so the stream needs room for just a call and carries
            // on behind it once the list is done.
            if (ZoRndrPacketRoom(s->tail, 16))
                s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(
                    s->tail, d.packet[tall ? ZORTFX_DEPTH_SQUEEZE_272 : ZORTFX_DEPTH_SQUEEZE]));
            ZoRtFxCloseScene(s);
        }
    }
    // A grey request moves this group of views from the first area to the second; mtl18 and the
    // six materials at the end follow it.
    const int grey = d.greyRequest ? b : a;
    // These textures get no memory of their own: each one looks at the first area in its own pixel
    // type, so drawing through one changes what the others read.
    for (ZoMtl *x : {m.mtl05, m.mtl08, m.mtl10})
        ZoTexShareVram(TexOf(x), a);
    ZoTexShareVram(TexOf(m.mtl18), grey);
    for (ZoMtl *x : {m.mtl15, m.mtl19, m.mtl20})
        ZoTexShareVram(TexOf(x), a);
    for (ZoMtl *x : {m.mtl07, m.mtl09, m.mtl11, m.mtl12, m.mtl13, m.mtl14, m.mtl16, m.mtl27,
                     m.mtl28, m.mtl29, m.mtl30})
        ZoTexShareVram(TexOf(x), b);
    // The fog's depth views read the depth buffer itself.
    ZoTexUseDepthBuffer(TexOf(m.mtl21));
    ZoTexUseDepthBuffer(TexOf(m.mtl31));
    for (ZoMtl *x : {m.mtl22, m.mtl23, m.mtl32, m.mtl33, m.mtl34, m.mtl35})
        ZoTexShareVram(TexOf(x), grey);
    ZoTexSetAccommodation(saved);
    // Reports success only if both area textures exist; ZoRtFxAreasPlaced passes it on.
    d.areasPlaced = a > 0 && b > 0;
}

void ZoRtFxSetFog(float start, float end, uint32_t colour, uint32_t blurDensity, uint32_t haze) {
    ZoRtFxFogValues &f = d.fog;
    f.fogStart = start;
    f.fogEnd = end;
    f.fogColour = colour;
    // The density moves to the alpha byte, so 0x40 becomes 0x40000000; bits above the lowest eight
    // are lost.
    f.blur = blurDensity << 24;
    f.haze = haze;
    f.fogMode = 0;
}

// Clears the distances, colour, blur and volume fog; haze and fogMode keep their last values.
void ZoRtFxResetFog() {
    ZoRtFxFogValues &f = d.fog;
    f.fogStart = f.fogEnd = 0;
    f.fogColour = f.blur = 0;
    d.volume.start = d.volume.end = 0;
    d.volume.colour = 0;
    d.volume.material = nullptr;
}

const ZoRtFxFogValues *ZoRtFxGetFog() {
    // Hands out the live values, so a later ZoRtFxSetFog shows through a pointer kept by the
    // caller.
    return &d.fog;
}
