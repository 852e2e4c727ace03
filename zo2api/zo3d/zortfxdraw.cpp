// The effects' packet routines and shared drawing: GIF tags, sprites and
// sprite lists, the depth-mask packet, the dome and the two wobbles.
#include <cstdarg>
#include <cmath>
#include <cstring>

#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortfx.h"
#include "zortfx_local.h"
#include "zotrig.h"

namespace {

// Writes GS drawing data by two routes and builds the dome and wobble effects on them. The
// immediate route appends packets to a stream's tail between OpenDirect and CloseDirect, which
// fills in the sizes. The list route writes packets into the shared state's buffer, in the order
// begin, put, end, so that they can be replayed. Both wobbles warp the frame into mtl07's texture,
// step the phase grid unless paused, and then lay the picture back over the screen in a second
// scene. Routines that find no stream or no packet room return without drawing.
ZoRtFxState &d = ZoRtFxData;
constexpr float kAmplitude = 24.0f; // sixteenths of a pixel

float Sin(uint32_t angle) {
    // A full turn is 0x10000 and the table holds one entry for every two angle steps. The mask
    // wraps larger angles, so Cos can add its quarter turn of 0x4000 freely: 0xC000 becomes
    // 0x10000, which reads entry 0.
    return ZoSinTable[(angle & 0xFFFF) >> 1];
}
float Cos(uint32_t angle) {
    return Sin(angle + 0x4000);
}
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A CNT packet of FLUSH and DIRECT, for A+D writes and sprite batches.
uint32_t *OpenDirect(ZoRndrStream *s, uint32_t wait) {
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    // The two VIF codes share the DMA tag's quadword. DIRECT starts with a size of 0, and its
    // address is kept so that CloseDirect can fill in the real one. Leaving the packet unclosed
    // would send none of its data to the GS.
    ZoDmaOpenTag->vif[0] = wait;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(0);
    ZoRndrOpenDirect = &ZoDmaOpenTag->vif[1];
    return p;
}

void CloseDirect(ZoRndrStream *s, void *end) {
    ZoGifTagClose(end);
    uint8_t *padded = static_cast<uint8_t *>(ZoDmaPad16(end));
    // DIRECT counts quadwords, and its data starts in the word after the code, hence the 4. One
    // sprite is a 16-byte GIF tag and 48 bytes of registers, so n is 64 / 16 = 4.
    const uint32_t n = uint32_t(padded - reinterpret_cast<uint8_t *>(ZoRndrOpenDirect) - 4) / 16;
    *ZoRndrOpenDirect = (*ZoRndrOpenDirect & 0xFFFF0000u) | (n & 0xFFFF);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(end));
}

uint64_t Rgbaq(uint32_t colour) {
    // The upper half is Q. At 1.0 the S and T values act as plain texture coordinates, with no
    // perspective divide.
    return uint64_t(colour) | uint64_t(Bits(1.0f)) << 32;
}
uint64_t St(float s, float t) {
    return uint64_t(Bits(s)) | uint64_t(Bits(t)) << 32;
}
uint64_t Xyz(int x, int y, uint32_t z) {
    // The GS position fields are 16 bits wide, in sixteenths of a pixel. The masks stop a negative
    // or large x from spilling into y, but such a value wraps instead of being clipped.
    return uint64_t(uint32_t(x) & 0xFFFF) | uint64_t(uint32_t(y) & 0xFFFF) << 16 |
           uint64_t(z) << 32;
}

// One loop of these registers is 6 * 8 = 48 bytes for a sprite and 10 * 8 = 80 for a quad. The
// begin functions pass the same sizes, and the word order in the put functions must match the
// register order here.
constexpr uint64_t kSpriteRegs =
    ZoGifRegs({ZOGIF_PRIM, ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2});
constexpr uint64_t kQuadRegs = ZoGifRegs({ZOGIF_PRIM, ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST,
                                          ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2});

int DisplayX(int x) {
    // List packets have the drawing centre built in: with centreX 2048 and width 640, x moves by
    // (2048 - 320) * 16 = 27648. A list therefore goes stale when the centre or the size changes.
    return x + (ZoVideo.centreX - ZoVideo.width / 2) * 16;
}
int DisplayY(int y) {
    return y + (ZoVideo.centreY - ZoVideo.height / 2) * 16;
}

// PACKED quadwords of the wobble quads: RGBAQ, then ST and XYZ2 four times.
uint32_t *PackedSt(uint32_t *p, float s, float t) {
    return ZoQwPut(p, Bits(s), Bits(t), Bits(1.0f), 0);
}
uint32_t *PackedXyz(uint32_t *p, int x, int y, uint32_t z, bool noKick) {
    // Bit 15 of the last word is the flag that stores a vertex without drawing a triangle.
    return ZoQwPut(p, uint32_t(x) & 0xFFFF, uint32_t(y) & 0xFFFF, z, noKick ? 0x8000u : 0);
}

constexpr uint64_t kWobbleRegs = ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2,
                                            ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2});

struct Corner {
    int x, y;
    float s, t;
};

uint32_t *PutQuad(uint32_t *p, uint32_t colour, const Corner c[4]) {
    p = ZoQwPut(p, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, colour >> 24);
    // The first two corners do not draw, which cuts the strip off from the quad before. The last
    // two then draw one triangle each, so many quads can follow one another under a single GIF
    // tag. Corners go top left, top right, bottom left, bottom right.
    for (int k = 0; k < 4; k++) {
        p = PackedSt(p, c[k].s, c[k].t);
        p = PackedXyz(p, c[k].x, c[k].y, 0xFFFFFF, k < 2);
    }
    return p;
}

// The frame warped through the phase grid into the current target.
void Warp() {
    ZoRndrStream *s = ZoRndrCurrentStream;
    const int rows = ZoRoundUpPow2(ZoVideo.height) / 16;
    const int gridRows = ZoRndrWobbleRows();
    // Ten quads a row and four edge quads, at nine quadwords each, with 48 bytes for the tags and
    // padding. A height of 448 rounds up to 512, giving 32 rows and 324 * 144 + 48 = 46704 bytes.
    if (!s || !ZoRndrPacketRoom(s->tail, 48 + (10 * rows + 4) * 16 * 9))
        return;
    const ZoRndrWobble *grid = ZoRndrWobbleGrid(1);
    const float ph = float(ZoRoundUpPow2(ZoVideo.height));
    const int left = ZoRndr2DMapPxX(0), top = ZoRndr2DMapPxY(0);
    auto at = [&](int c, int r) {
        // Grid points are 64 pixels apart across and 16 down, and each moves by up to 24
        // sixteenths, or 1.5 pixels. Only the position wobbles, not the texture coordinate, which
        // is what bends the picture. Neighbouring quads ask for the same point and get the same
        // answer, so they leave no cracks. Rows past the grid's end reuse its last row; c reaches
        // 10, so a grid row needs at least 11 entries.
        const ZoRndrWobble &w = grid[(r < gridRows ? r : gridRows - 1) * ZORNDR_WOBBLE_COLUMNS + c];
        return Corner{left + 64 * 16 * c + int(Sin(w.phaseX) * kAmplitude) - 8,
                      top + 16 * 16 * r + int(Cos(w.phaseY) * kAmplitude) - 8, float(c) / 16.0f,
                      16.0f * float(r) / ph};
    };
    uint32_t *p = OpenDirect(s, ZOVIF_CODE_FLUSH);
    p = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 0, 1, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 9, kWobbleRegs));
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < 10; c++) {
            const Corner q[4] = {at(c, r), at(c + 1, r), at(c, r + 1), at(c + 1, r + 1)};
            p = PutQuad(p, 0x80808080u, q);
        }
    // Unwobbled edges, so that no gap shows.
    const int h = ZoVideo.height * 16;
    const float tb = (float(ZoVideo.height) - 0.5f) / ph;
    // With the half-pixel shift, the right border can move in by 24 + 8 = 32 sixteenths, or two
    // pixels. The side strips are four pixels wide and the top and bottom ones three. They are
    // drawn after the grid so that they cover what it left open.
    const Corner edges[4][4] = {
        {{left, top, 0, 0},
         {left + 64, top, 3.5f / 1024, 0},
         {left, top + h, 0, tb},
         {left + 64, top + h, 3.5f / 1024, tb}},
        {{left + 636 * 16, top, 636.0f / 1024, 0},
         {left + 640 * 16, top, 639.5f / 1024, 0},
         {left + 636 * 16, top + h, 636.0f / 1024, tb},
         {left + 640 * 16, top + h, 639.5f / 1024, tb}},
        {{left, top, 0, 0.5f / ph},
         {left + 640 * 16, top, 0.625f, 0.5f / ph},
         {left, top + 48, 0, 3.5f / ph},
         {left + 640 * 16, top + 48, 0.625f, 3.5f / ph}},
        {{left, top + h - 48, 0, tb - 3.0f / ph},
         {left + 640 * 16, top + h - 48, 0.625f, tb - 3.0f / ph},
         {left, top + h, 0, tb},
         {left + 640 * 16, top + h, 0.625f, tb}},
    };
    for (const auto &q : edges)
        p = PutQuad(p, 0x80808080u, q);
    CloseDirect(s, p);
}

void AdvanceGrid() {
    ZoRndrWobble *grid = ZoRndrWobbleGrid(1);
    const int n = ZoRndrWobbleRows() * ZORNDR_WOBBLE_COLUMNS;
    for (int i = 0; i < n; i++) {
        // Phases are 16-bit angles, so the cast wraps them at a full turn and the movement carries
        // on without a jump.
        grid[i].phaseX = uint16_t(grid[i].phaseX + grid[i].speedX);
        grid[i].phaseY = uint16_t(grid[i].phaseY + grid[i].speedY);
    }
}

// The warped picture laid back over the screen through the work target.
void PutBack(uint32_t colour, uint32_t depth) {
    if (!ZoRndrBeginScene(-1, -2, 0))
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    ZoRtFxOpenStream(s);
    ZoRndrStreamSetMaterial(s, d.mtls.mtl14);
    const int H = ZoVideo.height;
    const float ph = float(ZoRoundUpPow2(H));
    // Twenty strips of 32 pixels make up a fixed width of 640. The last starts at 608 and samples
    // up to 639.5 / 1024, half a texel inside the picture.
    for (int i = 0; i < 20; i++)
        ZoRndrScreenSprite(32 * 16 * i - 8, -8, 512, H * 16, colour, int(depth), float(i) / 32.0f,
                           0, (32.0f * float(i) + 31.5f) / 1024.0f, (float(H) - 0.5f) / ph);
    ZoRtFxCloseScene(s);
}

void DomePoint(uint32_t e, uint32_t b, float lift, ZoVec *p) {
    const float se = Sin(e);
    // e runs from 0 at the top to 0x8000 at the bottom, and b is the heading. The floor of -0.35
    // flattens the underside: at e = 0x6000 the cosine is about -0.71, so y becomes -0.35 plus the
    // lift. The sums of sine and cosine in x and z turn the ring by an eighth of a turn and widen
    // it by the square root of two.
    p->y = std::fmax(Cos(e), -0.35f) + lift;
    p->x = se * (Cos(b) - Sin(b));
    p->z = se * (Cos(b) + Sin(b));
}

} // namespace

void *ZoRtFxGifTag(void *dest, int nloop, int eop, int pre, int prim, int flg, int nreg, ...) {
    uint64_t regs = 0;
    va_list ap;
    va_start(ap, nreg);
    // The first descriptor goes into the lowest four bits, the next into the four above, and so on
    // up to 16. nreg must equal the number of int arguments that follow, as nothing else tells
    // va_arg where to stop.
    for (int i = 0; i < nreg && i < 16; i++)
        regs |= uint64_t(va_arg(ap, int) & 0xF) << (4 * i);
    va_end(ap);
    return ZoGifTagOpen(dest, nloop, eop, pre, prim, flg, nreg, regs);
}

void ZoRtFxDrawSprite(int x, int y, int w, int h, uint32_t colour, uint32_t z, float s0, float t0,
                      float s1, float t1) {
    ZoRndrStream *s = ZoRndrCurrentStream;
    if (!s || !ZoRndrPacketRoom(s->tail, 96))
        return;
    uint32_t *p = OpenDirect(s, ZOVIF_CODE_NOP);
    p = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 1, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_REGLIST, 6, kSpriteRegs));
    uint64_t *q = reinterpret_cast<uint64_t *>(p);
    // Only the top left corner goes through the mapping. w and h are added afterwards, so they are
    // in sixteenths of a pixel: 256 is 16 pixels.
    const int X = ZoRndr2DMapPxX(x), Y = ZoRndr2DMapPxY(y);
    *q++ = ZOGS_PRIM_SPRITE;
    *q++ = Rgbaq(colour);
    *q++ = St(s0, t0);
    *q++ = Xyz(X, Y, z);
    *q++ = St(s1, t1);
    *q++ = Xyz(X + w, Y + h, z);
    ZoRndrOpenGifTag = nullptr; // its loop count is already right
    CloseDirect(s, q);
}

void ZoRtFxDrawRect(int x, int y, int w, int h, uint32_t z) {
    ZoRndrStream *s = ZoRndrCurrentStream;
    if (!s || !ZoRndrPacketRoom(s->tail, 32))
        return;
    // No DMA tag or DIRECT code is written, so the caller must already have a packet open on this
    // stream. Only the two corners are sent; the colour is the one last set, for instance by
    // ZoRtFxSetSpriteColour. Tag and corners take 32 bytes, which keeps the tail on a quadword
    // boundary.
    uint32_t *p = static_cast<uint32_t *>(ZoGifTagOpen(
        s->tail, 1, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_REGLIST, 2, ZoGifRegs({ZOGIF_XYZ2, ZOGIF_XYZ2})));
    uint64_t *q = reinterpret_cast<uint64_t *>(p);
    const int X = ZoRndr2DMapPxX(x), Y = ZoRndr2DMapPxY(y);
    *q++ = Xyz(X, Y, z);
    *q++ = Xyz(X + w, Y + h, z);
    ZoRndrOpenGifTag = nullptr;
    s->tail = reinterpret_cast<uint32_t *>(q);
}

void ZoRtFxSetSpriteColour(uint32_t colour) {
    ZoRndrStream *s = ZoRndrCurrentStream;
    if (!s || !ZoRndrPacketRoom(s->tail, 32))
        return;
    uint32_t *p =
        static_cast<uint32_t *>(ZoGifTagOpen(s->tail, 1, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_REGLIST, 2,
                                             ZoGifRegs({ZOGIF_PRIM, ZOGIF_RGBAQ})));
    uint64_t *q = reinterpret_cast<uint64_t *>(p);
    *q++ = ZOGS_PRIM_SPRITE;
    *q++ = Rgbaq(colour);
    ZoRndrOpenGifTag = nullptr;
    s->tail = reinterpret_cast<uint32_t *>(q);
}

namespace {
bool ListRoom(int bytes) {
    return d.cursor && d.cursor + bytes <= d.packets + sizeof d.packets;
}
void *BeginList(int count, int prim, int nreg, uint64_t regs, int each) {
    // 32 bytes cover the DMA tag and the GIF tag. If the list does not fit, the caller gets null
    // and no list is opened, so with the list before it ended, later puts are ignored.
    if (!ListRoom(32 + count * each)) {
        ZO_WARNING("Effect packet buffer full");
        return nullptr;
    }
    void *start = d.cursor;
    // A RET tag sends the DMA back to the chain that called the packet, so one list can be called
    // again and again.
    uint32_t *w =
        static_cast<uint32_t *>(ZoDmaTagOpenRetVif(d.cursor, ZOVIF_CODE_FLUSHE, ZoVifDirect(0)));
    d.listDirect = w - 1;
    d.cursor =
        static_cast<uint8_t *>(ZoGifTagOpen(w, count, 1, 1, prim, ZOGIF_REGLIST, nreg, regs));
    // The loop count is fixed at the start and is not corrected later. Exactly count puts of the
    // matching kind must follow: a sprite list begun with 3 needs three ZoRtFxPutSprite calls
    // before ZoRtFxEndList.
    ZoRndrOpenGifTag = nullptr;
    return start;
}
void PutList(const uint64_t *words, int n) {
    if (!d.listDirect || !ListRoom(n * 8))
        return;
    std::memcpy(d.cursor, words, size_t(n) * 8);
    d.cursor += n * 8;
}
} // namespace

void *ZoRtFxBeginSpriteList(int count) {
    return BeginList(count, ZOGS_PRIM_SPRITE, 6, kSpriteRegs, 48);
}

void *ZoRtFxBeginQuadList(int count) {
    return BeginList(count, ZOGS_PRIM_TRISTRIP, 10, kQuadRegs, 80);
}

void ZoRtFxPutSprite(int x, int y, int w, int h, uint32_t colour, uint32_t z, float s0, float t0,
                     float s1, float t1) {
    const int X = DisplayX(x), Y = DisplayY(y);
    const uint64_t words[6] = {ZOGS_PRIM_SPRITE, Rgbaq(colour), St(s0, t0),
                               Xyz(X, Y, z),     St(s1, t1),    Xyz(X + w, Y + h, z)};
    PutList(words, 6);
}

void ZoRtFxPutQuad(int x, int y, int w, int h, uint32_t colour, uint32_t z, float s0, float t0,
                   float s1, float t1) {
    const int X = DisplayX(x), Y = DisplayY(y);
    // Here s runs down the quad and t runs across it: the top right corner gets (s0, t1) and the
    // bottom left (s1, t0). A sprite cannot do this, because its two corners tie s to x and t to
    // y.
    const uint64_t words[10] = {
        ZOGS_PRIM_TRISTRIP, Rgbaq(colour), St(s0, t0),       Xyz(X, Y, z), St(s0, t1),
        Xyz(X + w, Y, z),   St(s1, t0),    Xyz(X, Y + h, z), St(s1, t1),   Xyz(X + w, Y + h, z)};
    PutList(words, 10);
}

void ZoRtFxEndList() {
    if (!d.listDirect)
        return;
    uint8_t *padded = static_cast<uint8_t *>(ZoDmaPad16(d.cursor));
    // A list of two sprites holds a 16-byte GIF tag and 96 bytes of registers, so n is 7. Clearing
    // listDirect afterwards makes stray puts and a second end do nothing.
    const uint32_t n = uint32_t(padded - reinterpret_cast<uint8_t *>(d.listDirect) - 4) / 16;
    *d.listDirect = (*d.listDirect & 0xFFFF0000u) | (n & 0xFFFF);
    d.cursor = static_cast<uint8_t *>(ZoDmaTagClose(d.cursor));
    d.listDirect = nullptr;
}

uint32_t ZoRtFxColourLerp(uint32_t c0, uint32_t c1, float t) {
    if (t <= 0)
        return c0;
    if (t >= 1)
        return c1;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int(c0 >> shift & 0xFF), b = int(c1 >> shift & 0xFF);
        // Each byte is blended on its own, and the cast cuts the step towards zero, so results
        // lean towards c0: halfway from 10 to 13 gives 11, but halfway from 13 to 10 gives 12.
        out |= uint32_t((a + int(float(b - a) * t)) & 0xFF) << shift;
    }
    return out;
}

uint16_t ZoRtFxRandomStep() {
    // The cast keeps the low 16 bits. With this multiplier and an odd step the sequence visits all
    // 65536 values before it repeats. From the starting value 12345 the first result is 41382. The
    // state is shared, so an extra call anywhere changes what later callers get.
    d.random = uint16_t(d.random * 9421u + 1u);
    return d.random;
}

void ZoRtFxSetDepthMaskStream(ZoRndrStream *s, int texture, int depthFormat, uint32_t frameMask,
                              uint32_t depthMask) {
    if (!s || !ZoRndrPacketRoom(s->tail, 80))
        return;
    uint32_t *p = OpenDirect(s, ZOVIF_CODE_FLUSH);
    // The tag opens with a count of 0 because one or two register writes may follow; CloseDirect
    // settles the count. The FLUSH before it lets earlier drawing finish before the buffers
    // change.
    uint64_t *q = static_cast<uint64_t *>(ZoRtFxGifTag(p, 0, 1, 0, 0, ZOGIF_PACKED, 1, ZOGIF_AD));
    // A slot without memory keeps the depth buffer as it is.
    if (const uint32_t address = texture > 0 ? ZoTexGetVramAddress(texture) : 0)
        q = ZoGifAd(q, ZOGS_ZBUF_1,
                    uint64_t(address >> 5) | uint64_t(depthFormat & 0xF) << 24 |
                        uint64_t(depthMask & 1) << 32);
    // Keeps only the frame's base, width and pixel format. Dropping the old mask bits lets
    // frameMask replace them instead of being merged with them.
    const uint64_t frame = ZoRndrGetFrameReg() & (0x1FFull | 0x3Full << 16 | 0x3Full << 24);
    q = ZoGifAd(q, ZOGS_FRAME_1, frame | uint64_t(frameMask) << 32);
    CloseDirect(s, q);
}

void ZoRtFxSetDepthMask(int texture, int depthFormat, uint32_t frameMask, uint32_t depthMask) {
    ZoRtFxSetDepthMaskStream(ZoRndrCurrentStream, texture, depthFormat, frameMask, depthMask);
}

void ZoRtFxBuildDome() {
    ZoRtFxDomeVertex *v = d.dome;
    auto put = [&v](uint32_t e, uint32_t b) {
        ZoVec p;
        // At the poles x and z are set to exactly 0, so all strips meet in one point. The heights
        // equal what DomePoint gives with the same lift: 1 - 0.1 = 0.9 at the top and -0.35 - 0.1
        // = -0.45 at the bottom.
        if (e == 0 || e == 0x8000)
            p = {0, e ? -0.45f : 0.9f, 0};
        else
            DomePoint(e, b, -0.1f, &p);
        ZoVec n{0, 1, 0};
        if (e >= 0x7000)
            n = {0, -1, 0};
        else if (e > 0x1000) {
            const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            n = {p.x / len, p.y / len, p.z / len};
        }
        *v++ = {p.x, p.y, p.z, n.x, n.y, n.z, 0x80800000u + b, {0, 0}};
    };
    // 0x10000 / 0x800 makes 32 strips, each with a top point, seven pairs and a bottom point, or
    // 16 vertices. That is 512 in all, written without a bounds check, so the steps here and the
    // dome's array size must change together.
    for (uint32_t a = 0; a < 0x10000; a += 0x800) {
        put(0, a);
        for (uint32_t e = 0x1000; e <= 0x7000; e += 0x1000) {
            put(e, a);
            put(e, a + 0x800);
        }
        put(0x8000, a);
    }
}

const ZoRtFxDomeVertex *ZoRtFxGetDome() {
    return d.dome;
}

// The dome around the eye, through the stream's current material, in the
// shape frame's matrix; drawn as clipped strips.
void ZoRtFxDrawDome() {
    ZoRndrStream *s = ZoRndrCurrentStream;
    ZoCamera *camera = ZoCameraGetCurrent();
    if (!s || !camera)
        return;
    // This must be a copy, since the current camera is replaced below and restored from it at the
    // end. Clearing the position row keeps the dome centred on the eye wherever the camera stands.
    const ZoCamera saved = *camera;
    ZoCamera centred = saved;
    centred.mtx.m[3][0] = centred.mtx.m[3][1] = centred.mtx.m[3][2] = 0;
    ZoCameraSetEx(&centred, 1);
    VuMtx model{};
    for (int i = 0; i < 4; i++)
        model.m[i][i] = 1;
    if (d.shape.matrix)
        model = *d.shape.matrix;
    for (int strip = 0; strip < ZORTFX_DOME_STRIPS; strip++) {
        ZoPrimVtx v[ZORTFX_DOME_STRIP];
        for (int k = 0; k < ZORTFX_DOME_STRIP; k++) {
            // Only the positions are read; the stored normals and colours play no part in this
            // drawing.
            const ZoRtFxDomeVertex &x = d.dome[strip * ZORTFX_DOME_STRIP + k];
            v[k] = {x.x, x.y, x.z, 1, 0, 0, 0x80808080u, 0, 0};
        }
        ZoRndrClipTriStrip3D(v, ZORTFX_DOME_STRIP, &model, s);
    }
    ZoCameraSetEx(&saved, 1);
}

void ZoRtFxDebugDrawDome() {
    const ZoCamera *camera = ZoCameraGetCurrent();
    if (!camera)
        return;
    const float *eye = camera->mtx.m[3];
    for (uint32_t a = 0; a < 0x10000; a += 0x800)
        for (uint32_t e = 0; e <= 0x8000; e += 0x1000) {
            ZoVec p, q, r;
            // The lift is 0.15 here and -0.1 in the built dome, so the lines sit 0.25 above it.
            // The eye position is added because these lines are given in world space.
            DomePoint(e, a, 0.15f, &p);
            DomePoint(e + 0x1000, a, 0.15f, &q);
            DomePoint(e, a + 0x800, 0.15f, &r);
            ZoRndrDebugLineAdd(0x80FF00FFu, p.x + eye[0], p.y + eye[1], p.z + eye[2], q.x + eye[0],
                               q.y + eye[1], q.z + eye[2]);
            ZoRndrDebugLineAdd(0x80FF00FFu, p.x + eye[0], p.y + eye[1], p.z + eye[2], r.x + eye[0],
                               r.y + eye[1], r.z + eye[2]);
        }
}

uint32_t ZoRtFxDomeColour(const ZoVec *point) {
    const ZoRtFxState::Shape &sh = d.shape;
    float dd = sh.vectors[0].x * point->x + sh.vectors[0].z * point->z;
    // Maps -1..1 onto 0..10: a dot product of 0.5 gives 7.5, which blends entries 7 and 8 halfway.
    // The modulo below keeps the index inside the ten entries when t reaches 10.
    float t = std::fmin(std::fmax(5.0f * dd + 5.0f, 0.0f), 10.0f);
    const int i = int(t);
    const float f = t - float(i);
    // The colour tables: twenty words after the shape frame's value.
    const uint32_t *tables = reinterpret_cast<const uint32_t *>(sh.matrix);
    if (!tables)
        return 0x80808080u;
    auto blend = [](uint32_t a, uint32_t b, float w) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int x = int(a >> shift & 0xFF), y = int(b >> shift & 0xFF);
            out |= uint32_t((x + int(float(y - x) * w)) & 0xFF) << shift;
        }
        return out;
    };
    const uint32_t c0 = blend(tables[i % 10], tables[(i + 1) % 10], f);
    const uint32_t c1 = blend(tables[10 + i % 10], tables[10 + (i + 1) % 10], f);
    // The same dot product, now held to 0..1, mixes the two rows. At 0 or below only the first row
    // counts.
    dd = std::fmin(std::fmax(dd, 0.0f), 1.0f);
    return blend(c0, c1, dd);
}

void ZoRtFxWobbleScreen(uint32_t depth, int paused) {
    // The haze's top byte is its alpha. At 0 the whole effect is skipped, and the phase grid
    // stands still as well.
    if ((d.fog.haze >> 24) == 0)
        return;
    const int saved = ZoTexSetAccommodation(0);
    if (ZoRtFxAreasPlaced() && ZoRndrBeginScene(d.mtls.mtl07 ? d.mtls.mtl07->texture : 0, -2, 0)) {
        ZoRndrStream *s = ZoRndrMainStream;
        ZoRtFxOpenStream(s);
        ZoRndrStreamSetMaterial(s, d.mtls.mtl51);
        Warp();
        ZoRtFxCloseScene(s);
    }
    if (!paused)
        AdvanceGrid();
    if (ZoRtFxAreasPlaced())
        PutBack(d.fog.haze, depth);
    ZoTexSetAccommodation(saved);
}

void ZoRtFxAddWobblePoint(const ZoVec *position, float size, float height) {
    if (d.wobbleCount >= ZORTFX_WOBBLE_POINTS)
        return;
    // The position is copied, so the caller's vector need not outlive the call. Once the table is
    // full, further points are dropped without notice.
    d.wobblePoints[d.wobbleCount++] = {*position, size, height};
}

void ZoRtFxSetWobbleTexture(ZoMtl *material, const float u[2], const float v[2]) {
    d.wobbleMaterial = material;
    // Spread into the corner order PutQuad expects: top left, top right, bottom left, bottom
    // right. The material is kept by pointer and must stay valid until ZoRtFxWobblePoints has used
    // it.
    const float s[4] = {u[0], u[1], u[0], u[1]}, t[4] = {v[0], v[0], v[1], v[1]};
    std::memcpy(d.wobbleS, s, sizeof s);
    std::memcpy(d.wobbleT, t, sizeof t);
}

int ZoRtFxWobblePointCount() {
    return d.wobbleCount;
}

void ZoRtFxWobblePoints(int paused) {
    if (d.wobbleCount == 0)
        return;
    const int saved = ZoTexSetAccommodation(0);
    const int target = d.mtls.mtl07 ? d.mtls.mtl07->texture : 0;
    if (ZoRtFxAreasPlaced() && ZoRndrBeginScene(target, -2, 0)) {
        ZoRndrStream *s = ZoRndrMainStream;
        ZoRtFxOpenStream(s);
        ZoRndrStreamSetMaterial(s, d.mtls.mtl51);
        Warp();
        const ZoCamera *camera = ZoCameraGetCurrent();
        const VuMtx *ws = ZoRndrGetViewMatrix(0);
        if (d.wobbleMaterial && camera && ws &&
            ZoRndrPacketRoom(s->tail, 48 + d.wobbleCount * 16 * 9)) {
            ZoRndrStreamSetMaterial(s, d.wobbleMaterial);
            uint32_t *p = OpenDirect(s, ZOVIF_CODE_FLUSH);
            p = static_cast<uint32_t *>(
                ZoGifTagOpen(p, 0, 1, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 9, kWobbleRegs));
            auto project = [ws](float x, float y, float z, float out[4]) {
                for (int c = 0; c < 4; c++)
                    out[c] = x * ws->m[0][c] + y * ws->m[1][c] + z * ws->m[2][c] + ws->m[3][c];
            };
            const float slope = std::tan(camera->fov) / (camera->aspect > 0 ? camera->aspect : 1);
            for (int i = 0; i < d.wobbleCount; i++) {
                const ZoRtFxState::Wobble &w = d.wobblePoints[i];
                float top[4], base[4];
                project(w.position.x, w.position.y + w.height, w.position.z, top);
                project(w.position.x, w.position.y, w.position.z, base);
                // Drops points behind or almost at the eye before the divide by w. Written as a
                // negated test, it also catches NaN.
                if (!(top[3] > 0.2f) || !(base[3] > 0.2f))
                    continue;
                const float tw = top[3];
                for (float *v : {top, base}) {
                    v[0] /= v[3];
                    v[1] /= v[3];
                }
                // Half the width on screen, in sixteenths: size 1 at depth 10 with slope 1 and
                // width 640 gives 10240 / 20 = 512, or 32 pixels. The top's depth serves both
                // ends, so top and base are equally wide.
                const float r = w.size * float(ZoVideo.width) * 16.0f / (tw * 2.0f * slope);
                // PackedXyz keeps only 16 bits, so a corner outside this range would wrap to the
                // far side of the drawing space. The point is skipped instead.
                if (!(top[0] - r > 0 && top[0] + r < 65535 && top[1] > 0 && base[1] < 65535))
                    continue;
                const Corner q[4] = {{int(top[0] - r), int(top[1]), d.wobbleS[0], d.wobbleT[0]},
                                     {int(top[0] + r), int(top[1]), d.wobbleS[1], d.wobbleT[1]},
                                     {int(base[0] - r), int(base[1]), d.wobbleS[2], d.wobbleT[2]},
                                     {int(base[0] + r), int(base[1]), d.wobbleS[3], d.wobbleT[3]}};
                p = PutQuad(p, 0xA0000000u, q);
            }
            CloseDirect(s, p);
        }
        ZoRtFxCloseScene(s);
    }
    if (!paused)
        AdvanceGrid();
    if (ZoRtFxAreasPlaced())
        PutBack(0x80808080u, 0x1FFFFFFu);
    // The points last for one call, paused or not, so callers must add them again before the next
    // one.
    d.wobbleCount = 0;
    ZoTexSetAccommodation(saved);
}
