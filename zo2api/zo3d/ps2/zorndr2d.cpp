// 2D drawing. Every drawing call appends one self-contained packet to a
// stream: a CNT tag whose VIF words wait for VU1 (FLUSHE) and pass the rest
// through DIRECT to the synthesiser, a GIF tag and its register data. The 2D
// stream links after every other fixed stream, so its packets land over the
// scene in call order. One packet is open at a time (the open DMA tag, the
// open DIRECT code and the open GIF tag are single words).
#include "zorndr2d.h"

#include "ps2dma.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomath.h"
#include "zomtl.h"
#include "zoviewport.h"
#include "zorndr_local.h"

using namespace zorndr;

// Turns rectangles, sprites, lines, strips and small 3D shapes into GIF packets or VU1 parameter
// blocks, mostly on the 2D stream. A typical call tests for room, links the stream, sets a
// material, opens the tags, writes its vertices, then patches the counts and closes the stream.
// Public calls that take a stream, or use ZoRndrCurrentStream, write at its tail and leave linking
// and closing to the caller. Plain coordinates are scaled from a reference screen, while the Px
// forms are offset but not scaled. Debug lines wait in rndr.draw2d until ZoRndrDebugLinesFlush
// draws and empties both lists.
uint32_t *&ZoRndrOpenDirect = rndr.draw2d.openDirect;

namespace {

constexpr float kOne = 1.0f;

// The current target's size in pixels; the screen's before any scene chose one.
void TargetSize(int *w, int *h) {
    ZoRndrTargetSize(w, h);
    if (*w <= 0 || *h <= 0) {
        *w = ZoVideo.width;
        *h = ZoVideo.height;
    }
}

ZoMtl *Or2D(ZoMtl *m) {
    return m ? m : ZoMtlDefault2D();
}
ZoMtl *Or3D(ZoMtl *m) {
    return m ? m : ZoMtlDefault3D();
}

// Steps 1-3 of an append: link, attributes, material.
void Link(ZoRndrStream *s, ZoMtl *m) {
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    // A null material leaves the stream's state alone, which DrawPacket uses when the stream is
    // the material's own.
    if (m)
        ZoRndrStreamSetMaterial(s, m);
}

// The 2D tag quadword at the stream's write position (CNT, FLUSHE, DIRECT).
uint32_t *OpenDirect(ZoRndrStream *s, uint32_t wait = ZOVIF_CODE_FLUSHE) {
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = wait;
    // The count stays 0 until CloseDirect patches it through ZoRndrOpenDirect, so a second packet
    // opened before that would take the pointer away from this one.
    ZoDmaOpenTag->vif[1] = ZoVifDirect(0);
    ZoRndrOpenDirect = &ZoDmaOpenTag->vif[1];
    return p;
}

void CloseDirect(void *end) {
    // Counts quadwords from just after the DIRECT word, GIF tag included: a sprite is 16 + 80
    // bytes, so 6. The end passed in must already be padded, as the division drops a partial
    // quadword.
    const uint32_t n =
        uint32_t(static_cast<uint8_t *>(end) - reinterpret_cast<uint8_t *>(ZoRndrOpenDirect) - 4) /
        16;
    *ZoRndrOpenDirect = (*ZoRndrOpenDirect & 0xFFFF0000u) | (n & 0xFFFF);
}

// Steps 7-9: NLOOP, DIRECT, the CNT tag; the write position is the padded end.
void CloseGif(ZoRndrStream *s, void *end) {
    // NLOOP is worked out from the true end of the data, the DIRECT count from the padded one.
    // They differ in REGLIST form, where an odd number of 8-byte registers stops in mid-quadword.
    ZoGifTagClose(end);
    CloseDirect(ZoDmaPad16(end));
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(end));
}

// Step 10: the trailing NEXT tag, the packet cursor past it.
void CloseStream(ZoRndrStream *s) {
    ZoRndrStreamClose(s);
}

// Opens a 2D-stream packet with a GIF tag of NLOOP 0; null when there is no room.
uint32_t *Begin(ZoRndrStream *s, ZoMtl *m, int bytes, int pre, int prim, int flg, int nreg,
                uint64_t regs) {
    // The 64 extra bytes cover the tags around the data. Testing before Link means a refused call
    // leaves the stream and its material as they were.
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, bytes + 64))
        return nullptr;
    Link(s, m);
    uint32_t *p = OpenDirect(s);
    return static_cast<uint32_t *>(ZoGifTagOpen(p, 0, 1, pre, prim, flg, nreg, regs));
}

void End(ZoRndrStream *s, uint32_t *p) {
    CloseGif(s, p);
    CloseStream(s);
}

uint32_t *PutRgba(uint32_t *p, uint32_t c) {
    return ZoQwPut(p, c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, c >> 24);
}
uint32_t *PutRgba(uint32_t *p, const uint8_t *c) {
    return ZoQwPut(p, c[0], c[1], c[2], c[3]);
}
// PACKED ST: the fourth word is left as the packet memory holds it.
uint32_t *PutSt(uint32_t *p, float s, float t, float q = kOne) {
    std::memcpy(p, &s, 4);
    std::memcpy(p + 1, &t, 4);
    std::memcpy(p + 2, &q, 4);
    return p + 4;
}
uint32_t *PutXyz(uint32_t *p, int x, int y, int z) {
    return ZoQwPut(p, uint32_t(x), uint32_t(y), uint32_t(z), 0);
}
uint64_t *Put64(uint64_t *p, uint64_t v) {
    *p = v;
    return p + 1;
}
uint64_t RegRgbaq(uint32_t c) {
    uint32_t q;
    std::memcpy(&q, &kOne, 4);
    return c | uint64_t(q) << 32;
}
// The top-left of a 640 by 224 target, x = 27648 and y = 30976, packs as 0x79006C00 with z in the
// upper word. x and y are cut to 16 bits, so values beyond that wrap.
uint64_t RegXyz(int x, int y, uint32_t z) {
    return (uint32_t(x) & 0xFFFF) | (uint64_t(uint32_t(y) & 0xFFFF) << 16) | uint64_t(z) << 32;
}
uint64_t RegSt(float s, float t) {
    uint32_t a, b;
    std::memcpy(&a, &s, 4);
    std::memcpy(&b, &t, 4);
    return a | uint64_t(b) << 32;
}

// Coordinates far off the target stop at the int limits rather than wrap.
int Clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
}

// Position and size in sixteenths of a pixel. x and y already hold the offset that centres the
// target on 2048, while w and h are plain lengths, so the far edge is a simple sum, taken in 64
// bits before clamping.
struct Box {
    int x, y, w, h;
    int Right() const { return Clamp32(int64_t(x) + w); }
    int Bottom() const { return Clamp32(int64_t(y) + h); }
};
Box MapRef(int x, int y, int w, int h) {
    return {ZoRndr2DMapX(x), ZoRndr2DMapY(y), ZoRndr2DMapW(w), ZoRndr2DMapH(h)};
}
// The size passes through unscaled here, so Px callers give sizes, like positions, in sixteenths
// of a target pixel.
Box MapPx(int x, int y, int w, int h) {
    return {ZoRndr2DMapPxX(x), ZoRndr2DMapPxY(y), w, h};
}

// A PACKED sprite of five registers: RGBAQ, ST, XYZ2, ST, XYZ2.
constexpr uint64_t kSpriteRegs =
    ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2});
uint32_t *PutSprite(uint32_t *p, const Box &b, uint32_t colour, int z, float ua, float va, float ub,
                    float vb) {
    // One colour serves both corners, and the writing order must match kSpriteRegs, since these
    // quadwords carry no register name of their own.
    p = PutRgba(p, colour);
    p = PutSt(p, ua, va);
    p = PutXyz(p, b.x, b.y, z);
    p = PutSt(p, ub, vb);
    return PutXyz(p, b.Right(), b.Bottom(), z);
}

void Sprite(const Box &b, uint32_t colour, ZoMtl *m, int z, float ua, float va, float ub,
            float vb) {
    ZoRndrStream *s = ZoRndr2DStream;
    if (uint32_t *p = Begin(s, Or2D(m), 80, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 5, kSpriteRegs))
        End(s, PutSprite(p, b, colour, z, ua, va, ub, vb));
}

// Strip order: top-left, top-right, bottom-left, bottom-right.
void Corners(const Box &b, int *x, int *y) {
    x[0] = x[2] = b.x;
    x[1] = x[3] = b.Right();
    y[0] = y[1] = b.y;
    y[2] = y[3] = b.Bottom();
}

void QuadTextured(const Box &b, const uint8_t *colours, ZoMtl *m, float ua, float va, float ub,
                  float vb) {
    ZoRndrStream *s = ZoRndr2DStream;
    uint32_t *p = Begin(s, Or2D(m), 4 * 48, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 3,
                        ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2}));
    if (!p)
        return;
    int x[4], y[4];
    Corners(b, x, y);
    const float u[4] = {ua, ub, ua, ub}, v[4] = {va, va, vb, vb};
    for (int i = 0; i < 4; i++) {
        p = PutSt(p, u[i], v[i]);
        // colours holds four RGBA byte groups in the order Corners uses, so the third group, bytes
        // 8 to 11, belongs to the bottom-left corner.
        p = PutRgba(p, colours + 4 * i);
        p = PutXyz(p, x[i], y[i], 0);
    }
    End(s, p);
}

// The point-array members: RGBAQ, ST, XYZ2 per vertex.
void Points(const int *points, const float *uvs, int vertices, uint32_t colour, ZoMtl *m, int prim,
            int z) {
    ZoRndrStream *s = ZoRndr2DStream;
    uint32_t *p = Begin(s, Or2D(m), vertices * 48, 1, prim, ZOGIF_PACKED, 3,
                        ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2}));
    if (!p)
        return;
    for (int i = 0; i < vertices; i++) {
        p = PutRgba(p, colour);
        // uvs, when given, runs in pairs in step with points. A null uvs gives the vertices
        // texture coordinate 0, 0 but still writes the ST quadword that the tag's register list
        // counts on.
        p = uvs ? PutSt(p, uvs[2 * i], uvs[2 * i + 1]) : PutSt(p, 0.0f, 0.0f);
        p = PutXyz(p, ZoRndr2DMapX(points[2 * i]), ZoRndr2DMapY(points[2 * i + 1]), z);
    }
    End(s, p);
}

// Scales by the target's size over the reference size, multiplying first and in 64 bits so that
// large values do not overflow. The second term centres the target on 2048: a 512-wide one starts
// at (2048 - 256) * 16 = 28672.
int MapRefCoord(int v, int size, uint32_t ref) {
    return Clamp32(int64_t(v) * size / int32_t(ref) + int64_t(2048 - size / 2) * 16);
}

} // namespace

int ZoRndr2DMapX(int x) {
    int w, h;
    TargetSize(&w, &h);
    return MapRefCoord(x, w, ZORNDR_REF_WIDTH);
}
int ZoRndr2DMapY(int y) {
    int w, h;
    TargetSize(&w, &h);
    return MapRefCoord(y, h, ZORNDR_REF_HEIGHT);
}
int ZoRndr2DMapW(int v) {
    int w, h;
    TargetSize(&w, &h);
    return Clamp32(int64_t(v) * w / int(ZORNDR_REF_WIDTH));
}
int ZoRndr2DMapH(int v) {
    int w, h;
    TargetSize(&w, &h);
    return Clamp32(int64_t(v) * h / int(ZORNDR_REF_HEIGHT));
}
// Adds the centring offset and no scale, so x = 160 is ten pixels from the target's left edge.
int ZoRndr2DMapPxX(int x) {
    int w, h;
    TargetSize(&w, &h);
    return Clamp32(int64_t(x) + (2048 - w / 2) * 16);
}
int ZoRndr2DMapPxY(int y) {
    int w, h;
    TargetSize(&w, &h);
    return Clamp32(int64_t(y) + (2048 - h / 2) * 16);
}

void ZoRndr2DRectPx(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, int z) {
    Sprite(MapPx(x, y, w, h), colour, mtl, z, 0.0f, 0.0f, 1.0f, 1.0f);
}
void ZoRndr2DRectZ(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, int z) {
    Sprite(MapRef(x, y, w, h), colour, mtl, z, 0.0f, 0.0f, 1.0f, 1.0f);
}
void ZoRndr2DRect(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl) {
    ZoRndr2DRectZ(x, y, w, h, colour, mtl, 0);
}

void ZoRndr2DRectGradientZ(int x, int y, int w, int h, const uint8_t *colours, ZoMtl *mtl, int z) {
    ZoRndrStream *s = ZoRndr2DStream;
    // A single loop of nine registers holds the whole strip, 9 * 16 = 144 bytes. ST appears once,
    // for the first corner, and the register keeps that value for the other three.
    uint32_t *p = Begin(s, Or2D(mtl), 4 * 32 + 16, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 9,
                        ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_RGBAQ, ZOGIF_XYZ2,
                                   ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_RGBAQ, ZOGIF_XYZ2}));
    if (!p)
        return;
    int cx[4], cy[4];
    Corners(MapRef(x, y, w, h), cx, cy);
    for (int i = 0; i < 4; i++) {
        p = PutRgba(p, colours + 4 * i);
        if (i == 0)
            p = PutSt(p, 0.0f, 0.0f);
        p = PutXyz(p, cx[i], cy[i], z);
    }
    End(s, p);
}
void ZoRndr2DRectGradient(int x, int y, int w, int h, const uint8_t *colours, ZoMtl *mtl) {
    ZoRndr2DRectGradientZ(x, y, w, h, colours, mtl, 0);
}

void ZoRndr2DQuadTextured(int x, int y, int w, int h, const uint8_t *colours, ZoMtl *mtl, float ua,
                          float va, float ub, float vb) {
    QuadTextured(MapRef(x, y, w, h), colours, mtl, ua, va, ub, vb);
}
void ZoRndr2DQuadTexturedPx(int x, int y, int w, int h, const uint8_t *colours, ZoMtl *mtl,
                            float ua, float va, float ub, float vb) {
    QuadTextured(MapPx(x, y, w, h), colours, mtl, ua, va, ub, vb);
}

void ZoRndr2DTexRect(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float u0, float v0,
                     float u1, float v1) {
    ZoRndr2DSpritePx(x, y, w, h, colour, mtl, u0, v0, u1, v1);
}

void ZoRndr2DSpritePx(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float ua, float va,
                      float ub, float vb) {
    Sprite(MapPx(x, y, w, h), colour, mtl, 0, ua, va, ub, vb);
}
void ZoRndr2DSprite(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float ua, float va,
                    float ub, float vb) {
    Sprite(MapRef(x, y, w, h), colour, mtl, 0, ua, va, ub, vb);
}
void ZoRndr2DSpriteZ(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, int z, float ua,
                     float va, float ub, float vb) {
    Sprite(MapRef(x, y, w, h), colour, mtl, z, ua, va, ub, vb);
}

void ZoRndr2DLine(int x1, int y1, int x2, int y2, uint32_t colour, ZoMtl *mtl) {
    ZoRndrStream *s = ZoRndr2DStream;
    uint32_t *p = Begin(s, Or2D(mtl), 48, 1, ZOGS_PRIM_LINE, ZOGIF_PACKED, 3,
                        ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_XYZ2}));
    if (!p)
        return;
    p = PutRgba(p, colour);
    p = PutXyz(p, ZoRndr2DMapX(x1), ZoRndr2DMapY(y1), 0);
    End(s, PutXyz(p, ZoRndr2DMapX(x2), ZoRndr2DMapY(y2), 0));
}

void ZoRndr2DRectOutline(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl) {
    ZoRndrStream *s = ZoRndr2DStream;
    uint32_t *p =
        Begin(s, Or2D(mtl), 96, 1, ZOGS_PRIM_LINESTRIP, ZOGIF_PACKED, 6,
              ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_XYZ2, ZOGIF_XYZ2, ZOGIF_XYZ2, ZOGIF_XYZ2}));
    if (!p)
        return;
    const Box b = MapRef(x, y, w, h);
    p = PutRgba(p, colour);
    // The fifth point repeats the first, so the strip's fourth segment closes the outline.
    const int px[5] = {b.x, b.Right(), b.Right(), b.x, b.x};
    const int py[5] = {b.y, b.y, b.Bottom(), b.Bottom(), b.y};
    for (int i = 0; i < 5; i++)
        p = PutXyz(p, px[i], py[i], 0);
    End(s, p);
}

void ZoRndr2DPolygon(const int *points, const float *uvs, int count, uint32_t colour, ZoMtl *mtl) {
    Points(points, uvs, count, colour, mtl, ZOGS_PRIM_TRISTRIP, 0);
}
void ZoRndr2DPolyline(const int *points, const float *uvs, int count, uint32_t colour, ZoMtl *mtl) {
    Points(points, uvs, count, colour, mtl, ZOGS_PRIM_LINESTRIP, 0);
}
// count means triangles here, unlike the two functions above where it means vertices: 2 triangles
// read 6 points, or 12 ints. The depth is 1, not 0.
void ZoRndr2DTriangles(const int *points, const float *uvs, int count, uint32_t colour,
                       ZoMtl *mtl) {
    Points(points, uvs, 3 * count, colour, mtl, ZOGS_PRIM_TRIANGLE, 1);
}

// Writes straight at the stream's tail, with no linking, material or stream close, so the caller
// must have the stream linked already and close it afterwards. s must not be null.
void ZoRndr2DSpriteToStream(ZoRndrStream *s, int x, int y, int w, int h, uint32_t colour, int z,
                            float ua, float va, float ub, float vb) {
    if (!ZoRndrPacketRoom(s->tail, 128))
        return;
    uint32_t *p = OpenDirect(s);
    p = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 0, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 5, kSpriteRegs));
    CloseGif(s, PutSprite(p, MapRef(x, y, w, h), colour, z, ua, va, ub, vb));
}

// Takes two corners, not a corner and a size, and both are in sixteenths of a target pixel.
void ZoRndr2DRectFill(ZoRndrStream *s, int x0, int y0, int x1, int y1, uint32_t colour) {
    if (!s || !ZoRndrPacketRoom(s->tail, 96))
        return;
    uint32_t *p = OpenDirect(s);
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 0, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 3,
                                             ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_XYZ2})));
    p = PutRgba(p, colour);
    p = PutXyz(p, ZoRndr2DMapPxX(x0), ZoRndr2DMapPxY(y0), 0);
    CloseGif(s, PutXyz(p, ZoRndr2DMapPxX(x1), ZoRndr2DMapPxY(y1), 0));
}

// Sprites added by the batch calls extend this tag by one loop of five registers, and
// ZoRndr2DBatchClose patches the total. Another packet opened in between would replace the shared
// pointers through which that is done.
void ZoRndr2DBatchOpen(ZoRndrStream *s) {
    if (!ZoRndrPacketRoom(s->tail, 32))
        return;
    uint32_t *p = OpenDirect(s);
    s->tail = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 0, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 5, kSpriteRegs));
}
void ZoRndr2DBatchSprite(ZoRndrStream *s, int x, int y, int w, int h, uint32_t colour, int z,
                         float ua, float va, float ub, float vb) {
    // A sprite without room is skipped whole, so the data stays a multiple of the 80-byte loop.
    if (ZoRndrPacketRoom(s->tail, 80))
        s->tail = PutSprite(s->tail, MapRef(x, y, w, h), colour, z, ua, va, ub, vb);
}
void ZoRndr2DBatchSpritePx(ZoRndrStream *s, int x, int y, int w, int h, uint32_t colour, int z,
                           float ua, float va, float ub, float vb) {
    if (ZoRndrPacketRoom(s->tail, 80))
        s->tail = PutSprite(s->tail, MapPx(x, y, w, h), colour, z, ua, va, ub, vb);
}
void ZoRndr2DBatchClose(ZoRndrStream *s) {
    CloseGif(s, s->tail);
}

// ---- Screen sprites in the current stream (REGLIST) ----------------------

namespace {
// REGLIST packs two registers a quadword, so a sprite with its PRIM takes 48 bytes here against 80
// in the PACKED form.
constexpr uint64_t kSpriteList =
    ZoGifRegs({ZOGIF_PRIM, ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2});

uint32_t *PutListSprite(uint32_t *at, int x, int y, int w, int h, uint32_t colour, int z, float ua,
                        float va, float ub, float vb) {
    // w and h are later added to this mapped corner as they come, so they too are in sixteenths of
    // a pixel.
    const int X = ZoRndr2DMapPxX(x), Y = ZoRndr2DMapPxY(y);
    uint64_t *p = reinterpret_cast<uint64_t *>(at);
    p = Put64(p, ZOGS_PRIM_SPRITE);
    p = Put64(p, RegRgbaq(colour));
    p = Put64(p, RegSt(ua, va));
    p = Put64(p, RegXyz(X, Y, uint32_t(z)));
    p = Put64(p, RegSt(ub, vb));
    p = Put64(p, RegXyz(X + w, Y + h, uint32_t(z)));
    return reinterpret_cast<uint32_t *>(p);
}
} // namespace

void ZoRndrScreenSprite(int x, int y, int w, int h, uint32_t colour, int z, float ua, float va,
                        float ub, float vb) {
    ZoRndrStream *s = ZoRndrCurrentStream;
    if (!s || !ZoRndrPacketRoom(s->tail, 80))
        return;
    uint32_t *p = OpenDirect(s);
    p = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 1, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_REGLIST, 6, kSpriteList));
    p = PutListSprite(p, x, y, w, h, colour, z, ua, va, ub, vb);
    // NLOOP was 1 from the start, so the GIF tag needs no closing and the DIRECT count alone is
    // patched: 16 + 48 bytes give 4.
    CloseDirect(p);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
}

// Leaves a REGLIST tag open for ZoRndrStreamSprite to fill. ZoRndrGifBatchEnd closes it on
// whatever stream is current then, so ZoRndrCurrentStream must not change in between.
void ZoRndrSpriteBatchBegin() {
    ZoRndrStream *s = ZoRndrCurrentStream;
    if (!s || !ZoRndrPacketRoom(s->tail, 32))
        return;
    uint32_t *p = OpenDirect(s);
    s->tail = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 0, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_REGLIST, 6, kSpriteList));
}

void ZoRndrStreamSprite(int x, int y, int w, int h, uint32_t colour, int z, float ua, float va,
                        float ub, float vb) {
    ZoRndrStream *s = ZoRndrCurrentStream;
    if (s && ZoRndrPacketRoom(s->tail, 48))
        s->tail = PutListSprite(s->tail, x, y, w, h, colour, z, ua, va, ub, vb);
}

void ZoRndrGifBatchEnd() {
    if (ZoRndrStream *s = ZoRndrCurrentStream)
        CloseGif(s, s->tail);
}

void ZoRndrAdPacket(ZoRndrStream *s, const ZoRndrAdPair *pairs, int n) {
    if (!s || !ZoRndrPacketRoom(s->tail, 48 + 16 * n))
        return;
    // FLUSH waits for VU1 and also for its drawing data to reach the synthesiser, where FLUSHE
    // waits for the program alone, so the register writes take effect after earlier geometry.
    uint32_t *p = OpenDirect(s, ZOVIF_CODE_FLUSH);
    uint64_t *q = static_cast<uint64_t *>(ZoGifTagOpen(p, 0, 1, 0, 0, ZOGIF_PACKED, 1, ZOGIF_AD));
    for (int i = 0; i < n; i++)
        q = ZoGifAd(q, uint32_t(pairs[i].reg), pairs[i].value);
    CloseGif(s, q);
}

// ---- VU1 rectangles --------------------------------------------------------

namespace {

constexpr uint32_t kUnpackColour =
    ZoVifUnpack(ZOVIF_V4_8, 1, 2, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
// The sprite the 2D program builds from the block: RGBAQ, ST, XYZ2 twice.
constexpr uint64_t kVuRectRegs =
    ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2});

// A material without ZOMTL_B_OVR8 is refused with a debug message, and the callers then draw
// nothing.
bool Is2D(const ZoMtl *m) {
    if (m && ZoMtlGet(m->attr2, ZOMTL_B_OVR8))
        return true;
    ZO_DEBUGMSG("Cannot Draw 2D Prims using a 3D material");
    return false;
}

struct VuBlock {
    float X, Y, W, H;
};
VuBlock MapVu(float x, float y, float w, float h) {
    int tw, th;
    TargetSize(&tw, &th);
    // Kept in floats because the block goes to VU1 as it is. On a 640 by 448 target y = 112 gives
    // 16 * 112 * 2 + (2048 - 224) * 16 = 32768, the centre line.
    const float fw = float(tw), fh = float(th);
    return {16.0f * x * fw / 640.0f + float((2048 - tw / 2) * 16),
            16.0f * y * fh / 224.0f + float((2048 - th / 2) * 16), 16.0f * w * fw / 640.0f,
            16.0f * h * fh / 224.0f};
}

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The parameter block's quadwords 0 and 1 and, textured, 3; then the GIF tag.
uint32_t *PutVuBlock(uint32_t *p, const VuBlock &b, float z, uint32_t mode, const float *uv,
                     bool gap) {
    p = ZoQwPut(p, Bits(b.X), Bits(b.Y), Bits(z), mode);
    p = ZoQwPut(p, Bits(b.W), Bits(b.H), 0, 0);
    if (gap)
        p += 4; // address 2: the colour, filled by the next unpack
    if (uv)
        p = ZoQwPut(p, Bits(uv[0]), Bits(uv[1]), Bits(uv[2]), Bits(uv[3]));
    uint32_t *tag = p;
    p = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 1, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 6, kVuRectRegs));
    ZoRndrOpenGifTag = nullptr; // complete as written
    (void)tag;
    return p;
}

void VuRect(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float w, float h,
            const float *uv) {
    ZoMtl *m = Or2D(mtl);
    if (!Is2D(m))
        return;
    ZoRndrStream *s = ZoRndr2DStream;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 160))
        return;
    Link(s, m);
    // Quadwords 0 and 1, the colour's place at 2, the texture coordinates at 3 when present, then
    // the GIF tag.
    const uint32_t qw = uv ? 5 : 4;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_NOP;
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, qw, 0, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
    p = PutVuBlock(p, MapVu(x, y, w, h), z, uv ? 3 : 2, uv, true);
    // The colour unpack must follow the block, because the block's own unpack also writes address
    // 2 with whatever the gap held. MSCNT then resumes the VU program.
    p = ZoQwPut(p, kUnpackColour, colour, ZOVIF_CODE_NOP, ZOVIF_CODE_MSCNT);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    CloseStream(s);
}

} // namespace

void ZoRndr2DVuRect(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float w, float h) {
    VuRect(colour, mtl, x, y, z, w, h, nullptr);
}

void ZoRndr2DVuRectTextured(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float w,
                            float h, float ua, float va, float ub, float vb) {
    const float uv[4] = {ua, va, ub, vb};
    VuRect(colour, mtl, x, y, z, w, h, uv);
}

// Builds a six-quadword packet to be drawn later by ZoRndr2DDrawPacket or ZoRndr2DDrawPacketMtl.
// It ends in RET, so the chain goes back to the calling stream. Positions are mapped here, so the
// packet has to be rebuilt when the target's size changes, and its memory must last until the DMA
// has read it.
void *ZoRndr2DVuRectBuild(uint8_t **cursor, uint32_t colour, float x, float y, float z, float w,
                          float h, float ua, float va, float ub, float vb) {
    auto *p = reinterpret_cast<uint32_t *>(ZoAlignUp(*cursor, 16));
    uint32_t *packet = p;
    std::memset(p, 0, 6 * 16);
    const VuBlock b = MapVu(x, y, w, h);
    const float uv[4] = {ua, va, ub, vb};
    // The unpacks sit in line with their data, which lets the block step over address 2: two
    // quadwords go to 0, the colour to 2 and two more to 3.
    p = ZoQwPut(p, ZoDmaTag0(5, 0, ZODMA_RET), 0,
                ZoVifUnpack(ZOVIF_V4_32, 2, 0, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN), Bits(b.X));
    p = ZoQwPut(p, Bits(b.Y), Bits(z), 3, Bits(b.W));
    p = ZoQwPut(p, Bits(b.H), 0, 0, kUnpackColour);
    p = ZoQwPut(p, colour, ZoVifUnpack(ZOVIF_V4_32, 2, 3, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN),
                Bits(uv[0]), Bits(uv[1]));
    p[0] = Bits(uv[2]);
    p[1] = Bits(uv[3]);
    uint64_t tag[2];
    // The tag starts halfway through a quadword of the packet, so it is built aside and copied.
    ZoGifTagOpen(tag, 1, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 6, kVuRectRegs);
    ZoRndrOpenGifTag = nullptr;
    std::memcpy(p + 2, tag, 16);
    p += 6;
    p[0] = ZOVIF_CODE_MSCNT;
    p[1] = ZOVIF_CODE_NOP;
    *cursor = reinterpret_cast<uint8_t *>(packet + 24);
    return packet;
}

namespace {
void DrawPacket(const void *packet, ZoMtl *m, ZoRndrStream *s) {
    if (!Is2D(m))
        return;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 48))
        return;
    // On the material's own stream no material change is needed; on the 2D stream other calls may
    // have set a different one, so it is set again.
    Link(s, s == ZoRndr2DStream ? m : nullptr);
    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, packet));
    CloseStream(s);
}
} // namespace

// With a material the packet goes to that material's own stream, not over the scene in the 2D
// stream as ZoRndr2DDrawPacket does.
void ZoRndr2DDrawPacketMtl(const void *packet, ZoMtl *mtl) {
    if (!mtl) {
        DrawPacket(packet, ZoMtlDefault2D(), ZoRndr2DStream);
        return;
    }
    DrawPacket(packet, mtl, &mtl->stream);
}

void ZoRndr2DDrawPacket(const void *packet, ZoMtl *mtl) {
    DrawPacket(packet, Or2D(mtl), ZoRndr2DStream);
}

void ZoRndrSetDitherMatrix(ZoMtl *mtl, const uint8_t *entries) {
    ZoRndrStream *s = mtl ? &mtl->stream : ZoRndr2DStream;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 64))
        return;
    ZoPacketChainLink(s);
    uint32_t *p = OpenDirect(s);
    uint64_t dimx = 0;
    // The sixteen entries go in four bits apart, so entries[1] = 5 adds 0x50. A null table leaves
    // the matrix all zero.
    if (entries)
        for (int i = 0; i < 16; i++)
            dimx |= uint64_t(entries[i] & 0xF) << (4 * i);
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 1, 1, 0, 0, ZOGIF_PACKED, 1, ZOGIF_AD));
    ZoRndrOpenGifTag = nullptr;
    p = ZoQwPut(p, uint32_t(dimx), uint32_t(dimx >> 32), ZOGS_DIMX, 0);
    CloseDirect(p);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    CloseStream(s);
}

// ---- 3D lines ---------------------------------------------------------------

namespace {

ZoRndrDebugLine (&debugLines)[ZORNDR_DEBUG_LINES] = rndr.draw2d.debugLines;
ZoRndrDebugLine2D (&debugLines2D)[ZORNDR_DEBUG_LINES_2D] = rndr.draw2d.debugLines2D;
int &debugCount = rndr.draw2d.debugCount, &debugCount2D = rndr.draw2d.debugCount2D;

void Transform(VuVec *out, float x, float y, float z, const VuMtx *m) {
    // The point is a row vector with w = 1, so row 3 of the matrix is the translation.
    const float v[4] = {x, y, z, 1.0f};
    float r[4];
    for (int c = 0; c < 4; c++)
        r[c] = v[0] * m->m[0][c] + v[1] * m->m[1][c] + v[2] * m->m[2][c] + v[3] * m->m[3][c];
    *out = {r[0], r[1], r[2], r[3]};
}

struct LineMatrices {
    VuMtx screen, clip;
};
void Matrices(LineMatrices *lm, const VuMtx *local) {
    lm->screen = *ZoCameraGetWorldScreenMtx();
    lm->clip = *ZoCameraGetClipMtx();
    if (local) {
        ZoMtxMul4x4(&lm->screen, local, ZoCameraGetWorldScreenMtx());
        ZoMtxMul4x4(&lm->clip, local, ZoCameraGetClipMtx());
    }
}

// Reject, clip and project one line; false when both ends lie outside one plane.
bool Project(const LineMatrices &lm, const ZoVec &a, const ZoVec &b, const VuMtx *local, VuVec *p0,
             VuVec *p1) {
    const int o0 = ZoCameraPointsOutcode(&a, 1, local);
    const int o1 = ZoCameraPointsOutcode(&b, 1, local);
    // A shared bit means both ends are beyond the same plane, so no part can be seen. With o0 = 1
    // and o1 = 2 the line may still cross the view and goes on to be clipped.
    if (o0 & o1)
        return false;
    Transform(p0, a.x, a.y, a.z, &lm.screen);
    Transform(p1, b.x, b.y, b.z, &lm.screen);
    if (o0 | o1) {
        VuVec c0, c1;
        Transform(&c0, a.x, a.y, a.z, &lm.clip);
        Transform(&c1, b.x, b.y, b.z, &lm.clip);
        // Clipping moves the screen and clip positions together. The second end is clipped against
        // the first one's already moved position, which lies on the same line, so the line keeps
        // its direction.
        if (o0)
            ZoRndrClipLineEnd(p0, p1, &c0, &c1);
        if (o1)
            ZoRndrClipLineEnd(p1, p0, &c1, &c0);
    }
    return true;
}

uint64_t ProjectedXyz(const VuVec &p) {
    return RegXyz(int(p.x / p.w), int(p.y / p.w), uint32_t(int32_t(p.z / p.w)));
}

// Planes come in pairs for x, y and z, even at +w and odd at -w. The value is zero on the plane,
// which is what makes the ratio in ZoRndrClipLineEnd the crossing point.
float Plane(const VuVec &v, int plane) {
    const float c = plane < 2 ? v.x : plane < 4 ? v.y : v.z;
    return plane & 1 ? c + v.w : c - v.w;
}

bool Outside(const VuVec &v, int plane) {
    const float c = plane < 2 ? v.x : plane < 4 ? v.y : v.z;
    const float w = v.w < 0 ? -v.w : v.w;
    return plane & 1 ? c < -w : c > w;
}

// w is interpolated as well, since the division by it happens later, in ProjectedXyz.
void Lerp(VuVec *p, const VuVec &q, float t) {
    p->x += (q.x - p->x) * t;
    p->y += (q.y - p->y) * t;
    p->z += (q.z - p->z) * t;
    p->w += (q.w - p->w) * t;
}

} // namespace

void ZoRndrClipLineEnd(VuVec *ps, const VuVec *qs, VuVec *pc, const VuVec *qc) {
    for (int plane = 0; plane < 6; plane++) {
        if (!Outside(*pc, plane))
            continue;
        // With pc at x = 3 and qc at x = 0, both w = 1, plane 0 gives dp = 2, dq = -1 and t = 2/3,
        // so x moves to 1. The same t moves the screen position, because both are linear images of
        // one point.
        const float dp = Plane(*pc, plane), dq = Plane(*qc, plane);
        const float t = dp / (dp - dq);
        Lerp(ps, *qs, t);
        Lerp(pc, *qc, t);
    }
}

// Returns 1 when the line was written, 0 when it was culled or there was no room.
int ZoRndrLine3D(const ZoPrimVtx *v, ZoMtl *mtl, const VuMtx *matrix) {
    LineMatrices lm;
    Matrices(&lm, matrix);
    const ZoVec a{v[0].x, v[0].y, v[0].z}, b{v[1].x, v[1].y, v[1].z};
    VuVec p0, p1;
    if (!Project(lm, a, b, matrix, &p0, &p1))
        return 0;
    ZoRndrStream *s = ZoRndr2DStream;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 96))
        return 0;
    Link(s, Or3D(mtl));
    uint32_t *p = OpenDirect(s);
    *ZoRndrOpenDirect |= 4;
    // The DIRECT count has just been set outright to 4: this tag, plus three quadwords for the
    // five registers and their filler.
    auto *q = static_cast<uint64_t *>(
        ZoGifTagOpen(p, 1, 1, 1, 0, ZOGIF_REGLIST, 5,
                     ZoGifRegs({ZOGIF_PRIM, ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_RGBAQ, ZOGIF_XYZ2})));
    ZoRndrOpenGifTag = nullptr;
    q = Put64(q, ZOGS_PRIM_LINE);
    q = Put64(q, RegRgbaq(v[0].colour));
    q = Put64(q, ProjectedXyz(p0));
    q = Put64(q, RegRgbaq(v[1].colour));
    q = Put64(q, ProjectedXyz(p1));
    // Filler: five registers make 40 bytes, and the DIRECT data must be whole quadwords.
    q = Put64(q, 0);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(q));
    CloseStream(s);
    return 1;
}

ZoRndrDebugLine *ZoRndrDebugLineAdd(uint32_t colour, float x1, float y1, float z1, float x2,
                                    float y2, float z2) {
    // A full list drops the line and gives null. The returned entry may be changed until
    // ZoRndrDebugLinesFlush, after which its slot is used again.
    if (debugCount >= ZORNDR_DEBUG_LINES)
        return nullptr;
    ZoRndrDebugLine *l = &debugLines[debugCount++];
    *l = {x1, y1, z1, x2, y2, z2, colour};
    return l;
}
ZoRndrDebugLine *ZoRndrDebugLineAdd2(uint32_t colour, float x1, float y1, float z1, float x2,
                                     float y2, float z2) {
    return ZoRndrDebugLineAdd(colour, x1, y1, z1, x2, y2, z2);
}

void ZoRndrDebugLine2DAdd(int x1, int y1, int x2, int y2, int z, uint32_t colour) {
    if (debugCount2D >= ZORNDR_DEBUG_LINES_2D)
        return;
    // x and y come in sixteenths of a pixel and are centred by the screen's size at the time of
    // the call, not by the current target's.
    const int ox = (2048 - ZoVideo.width / 2) * 16, oy = (2048 - ZoVideo.height / 2) * 16;
    debugLines2D[debugCount2D++] = {x1 + ox, y1 + oy, x2 + ox, y2 + oy, z, colour};
}
void ZoRndrDebugLine2DAdd2(int x1, int y1, int x2, int y2, int z, uint32_t colour) {
    ZoRndrDebugLine2DAdd(x1, y1, x2, y2, z, colour);
}

int ZoRndrDebugLineCount() {
    return debugCount;
}
const ZoRndrDebugLine *ZoRndrDebugLineAt(int i) {
    return i >= 0 && i < debugCount ? &debugLines[i] : nullptr;
}

void ZoRndrDebugLinesFlush() {
    if (!debugCount && !debugCount2D)
        return;
    ZoRndrStream *s = ZoRndr2DStream;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 128)) {
        // The lines are discarded here too, so a flush without room does not leave the lists full
        // for later ones.
        debugCount = debugCount2D = 0;
        return;
    }
    LineMatrices lm;
    Matrices(&lm, nullptr);
    Link(s, ZoMtlDefault3D());
    uint32_t *p = OpenDirect(s);
    // This first tag sets PRIM once for the lines that follow and has no EOP, since the second tag
    // belongs to the same packet. The zero fills its other 8 bytes so that the second tag starts
    // on a quadword.
    auto *q = static_cast<uint64_t *>(
        ZoGifTagOpen(p, 1, 0, 0, 1, ZOGIF_REGLIST, 2, ZoGifRegs({ZOGIF_AD, ZOGIF_PRIM})));
    q = Put64(q, 0);
    q = Put64(q, ZOGS_PRIM_LINE);
    // Opening this tag makes it the one CloseGif patches. A loop is one vertex, so 10 lines give
    // an NLOOP of 20.
    q = static_cast<uint64_t *>(
        ZoGifTagOpen(q, 0, 1, 0, 0, ZOGIF_REGLIST, 2, ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2})));
    for (int i = 0; i < debugCount; i++) {
        const ZoRndrDebugLine &l = debugLines[i];
        VuVec p0, p1;
        if (!Project(lm, {l.x1, l.y1, l.z1}, {l.x2, l.y2, l.z2}, nullptr, &p0, &p1))
            continue;
        // Stopping early still reaches the close below, so the lines written so far are drawn.
        if (!ZoRndrPacketRoom(q, 64))
            break;
        q = Put64(q, RegRgbaq(l.colour));
        q = Put64(q, ProjectedXyz(p0));
        q = Put64(q, RegRgbaq(l.colour));
        q = Put64(q, ProjectedXyz(p1));
    }
    for (int i = 0; i < debugCount2D; i++) {
        const ZoRndrDebugLine2D &l = debugLines2D[i];
        if (!ZoRndrPacketRoom(q, 64))
            break;
        q = Put64(q, RegRgbaq(l.colour));
        q = Put64(q, RegXyz(l.x1, l.y1, uint32_t(l.z)));
        q = Put64(q, RegRgbaq(l.colour));
        q = Put64(q, RegXyz(l.x2, l.y2, uint32_t(l.z)));
    }
    CloseGif(s, q);
    CloseStream(s);
    debugCount = debugCount2D = 0;
}

void ZoRndrDebugCross3D(const ZoVec *p, float size) {
    const float d[3][3] = {{size, 0, 0}, {0, size, 0}, {0, 0, size}};
    // Draws one axis a pass from p - size to p + size, so with size 2 a line is 4 long; a line
    // goes out as a packet of its own.
    for (const auto &a : d) {
        ZoPrimVtx v[2] = {};
        v[0].x = p->x - a[0], v[0].y = p->y - a[1], v[0].z = p->z - a[2];
        v[1].x = p->x + a[0], v[1].y = p->y + a[1], v[1].z = p->z + a[2];
        v[0].colour = v[1].colour = 0xFFFFFFFF;
        ZoRndrLine3D(v, nullptr, nullptr);
    }
}

// The triangles go to the material's own stream, unlike ZoRndrLine3D, which uses the 2D stream.
void ZoRndrTriList3D(const ZoPrimVtx *v, int count, const VuMtx *matrix, ZoMtl *mtl) {
    ZoRndrClipTriList3D(v, count, matrix, &Or3D(mtl)->stream);
}
void ZoRndrTriStrip3D(const ZoPrimVtx *v, int count, const VuMtx *matrix, ZoMtl *mtl) {
    ZoRndrClipTriStrip3D(v, count, matrix, &Or3D(mtl)->stream);
}

// ---- Screen-space polygons ----------------------------------------------------

namespace {

constexpr uint64_t kScreenRegs = ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2});

// {CNT, 0, 0, 0} then {0, 0, FLUSHE, DIRECT n} and a whole GIF tag.
uint32_t *OpenScreen(ZoRndrStream *s, int vertices, int prim, uint32_t wait) {
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    // The DIRECT count is known in advance, the tag and three quadwords a vertex, so 3 vertices
    // give 10 and neither it nor NLOOP needs patching at the close.
    p = ZoQwPut(p, 0, 0, wait, ZoVifDirect(uint32_t(1 + 3 * vertices)));
    p = static_cast<uint32_t *>(
        ZoGifTagOpen(p, vertices, 1, 1, prim, ZOGIF_PACKED, 3, kScreenRegs));
    ZoRndrOpenGifTag = nullptr;
    return p;
}

int ScreenVertices(const ZoScreenVtx *v, ZoMtl *mtl, int count, int prim, bool quad) {
    ZoRndrStream *s = ZoRndr2DStream;
    // The result is 1 even when there was no room and nothing was drawn.
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 48 * count + 64))
        return 1;
    Link(s, Or2D(mtl));
    uint32_t *p = OpenScreen(s, count, prim, ZOVIF_CODE_FLUSHE);
    for (int i = 0; i < count; i++) {
        const ZoScreenVtx &x = v[i];
        // The synthesiser divides S and T by Q, so a quad's plain coordinates are multiplied by q
        // first: s = 1 with q = 0.5 is sent as 0.5. Triangle and strip callers must supply the
        // products themselves.
        p = quad ? PutSt(p, x.s * x.q, x.t * x.q, x.q) : PutSt(p, x.s, x.t, x.q);
        p = PutRgba(p, x.colour);
        p = PutXyz(p, int(ZoViewportMapX(x.x)), int(ZoViewportMapY(x.y)), int(x.z));
    }
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    CloseStream(s);
    return 1;
}

} // namespace

int ZoRndrScreenTri(const ZoScreenVtx *v, ZoMtl *mtl) {
    return ScreenVertices(v, mtl, 3, ZOGS_PRIM_TRIANGLE, false);
}
int ZoRndrScreenTriStrip(const ZoScreenVtx *v, ZoMtl *mtl, int count) {
    return ScreenVertices(v, mtl, count, ZOGS_PRIM_TRISTRIP, false);
}
int ZoRndrScreenQuad(const ZoScreenVtx *v, ZoMtl *mtl) {
    return ScreenVertices(v, mtl, 4, ZOGS_PRIM_TRISTRIP, true);
}

int ZoRndrScreenLineList(const ZoScreenVtx *v, ZoMtl *mtl, int count) {
    ZoRndrStream *s = ZoRndr2DStream;
    // count is a number of vertices, two to a line, at 16 bytes each.
    uint32_t *p = Begin(s, Or2D(mtl), 16 * count, 1, ZOGS_PRIM_LINE, ZOGIF_REGLIST, 2,
                        ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2}));
    if (!p)
        return 1;
    auto *q = reinterpret_cast<uint64_t *>(p);
    for (int i = 0; i < count; i++) {
        uint32_t colour;
        std::memcpy(&colour, v[i].colour, 4);
        q = Put64(q, RegRgbaq(colour));
        q = Put64(q, RegXyz(int(ZoViewportMapX(v[i].x)), int(ZoViewportMapY(v[i].y)),
                            uint32_t(int(v[i].z))));
    }
    End(s, reinterpret_cast<uint32_t *>(q));
    return 1;
}

int ZoRndrScreenRect(const ZoScreenRect *r) {
    // A scale above 1 makes the synthesiser pick a coarser level.
    const float q = r->scale > 1.0f ? 1.0f / r->scale : 1.0f;
    // With a texture 0x80 is the neutral factor, as the synthesiser's modulate treats it as 1.0;
    // without one 0xFF gives full white.
    const uint8_t c = r->mtl && r->mtl->texture ? 0x80 : 0xFF;
    const float z = float(ZoVideo.maxDepth);
    ZoScreenVtx v[4] = {};
    const float x[4] = {r->x, r->x + r->width, r->x, r->x + r->width};
    const float y[4] = {r->y, r->y, r->y + r->height, r->y + r->height};
    const float s[4] = {r->ua, r->ub, r->ua, r->ub}, t[4] = {r->va, r->va, r->vb, r->vb};
    for (int i = 0; i < 4; i++) {
        v[i] = {x[i], y[i], z, q, {c, c, c, c}, s[i], t[i]};
    }
    return ZoRndrScreenQuad(v, r->mtl);
}

// Projects on the CPU without culling or clipping, so the caller must keep the strip in front of
// the camera; a w of 0 would break the division below.
int ZoRndrTriStripProjected(const ZoPrimVtx *v, int count, ZoMtl *mtl, const VuMtx *matrix) {
    VuMtx ms = *ZoCameraGetWorldScreenMtx();
    if (matrix)
        ZoMtxMul4x4(&ms, matrix, ZoCameraGetWorldScreenMtx());
    ZoRndrStream *s = ZoRndr2DStream;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 48 * count + 64))
        return 1;
    Link(s, Or3D(mtl));
    uint32_t *p = OpenDirect(s, ZOVIF_CODE_FLUSH);
    p = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 0, 1, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 3, kScreenRegs));
    for (int i = 0; i < count; i++) {
        VuVec c;
        Transform(&c, v[i].x, v[i].y, v[i].z, &ms);
        const float q = 1.0f / c.w;
        // Multiplying u and v by 1/w and sending q keeps texturing correct in perspective: w = 4
        // and u = 1 send 0.25 with q = 0.25, which divides back to 1.
        p = PutSt(p, v[i].u * q, v[i].v * q, q);
        p = PutRgba(p, v[i].colour);
        p = PutXyz(p, int(c.x * q), int(c.y * q), int(c.z * q));
    }
    End(s, p);
    return 1;
}

int ZoRndrGifTriStrip(const void *vertices, int count, ZoMtl *mtl) {
    ZoRndrStream *s = ZoRndr2DStream;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 48 * count + 64))
        return 1;
    Link(s, Or2D(mtl));
    uint32_t *p = OpenScreen(s, count, ZOGS_PRIM_TRISTRIP, ZOVIF_CODE_FLUSHE);
    // The vertices must already be in register form, three quadwords each for ST, RGBAQ and XYZ2,
    // because they are copied as they are.
    p = ZoQwCopy(p, static_cast<const uint32_t *>(vertices), 3 * count);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    CloseStream(s);
    return 1;
}

// ---- Face-on sprites -----------------------------------------------------------

namespace {

// Corner offsets in corner order: (-, -), (+, -), (-, +), (+, +).
void Offsets(const ZoFaceOnSprite *f, float *dx, float *dy) {
    for (int i = 0; i < 4; i++) {
        dx[i] = (i & 1) ? f->halfWidth : -f->halfWidth;
        dy[i] = (i & 2) ? f->halfHeight : -f->halfHeight;
    }
}

// The material's stream made current and linked, with the strip's tag quadword
// and GIF tag; null without room.
uint32_t *OpenFaceOn(ZoMtl *m) {
    ZoRndrStream *s = &m->stream;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 4 * 48 + 64))
        return nullptr;
    // Stays the current stream after the sprite is closed, so a following call that uses
    // ZoRndrCurrentStream draws into it.
    ZoRndrCurrentStream = s;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    return OpenScreen(s, 4, ZOGS_PRIM_TRISTRIP, ZOVIF_CODE_FLUSHE);
}

void CloseFaceOn(ZoMtl *m, uint32_t *p) {
    // NLOOP and DIRECT were complete from the start, so the DMA tag's size is what remains to be
    // set.
    m->stream.tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    CloseStream(&m->stream);
}

int FaceOn(const ZoFaceOnSprite *f, ZoMtl *mtl, const VuMtx *matrix, bool rotate) {
    const ZoVec centre{f->x, f->y, f->z};
    // Only the centre is tested, so a sprite vanishes as a whole once its centre leaves the view,
    // even if a corner would still show.
    if (ZoCameraPointsOutcode(&centre, 1, matrix) != 0)
        return 0;
    ZoVec c;
    // The corner offsets are added in view space, after the model and camera transforms, so the
    // sprite faces the camera whatever the matrix does.
    ZoCameraPointsToView(&c, &centre, 1, matrix);
    float dx[4], dy[4];
    Offsets(f, dx, dy);
    const bool plain = !rotate || (f->sine == 0.0f && f->cosine == 1.0f);
    const VuMtx *mv = ZoCameraGetViewScreenMtx();
    ZoMtl *m = Or3D(mtl);
    uint32_t *p = OpenFaceOn(m);
    if (!p)
        return 0;
    const float u[4] = {f->ua, f->ub, f->ua, f->ub}, v[4] = {f->va, f->va, f->vb, f->vb};
    for (int i = 0; i < 4; i++) {
        // With sine 1 and cosine 0 the corner offset (2, -1) turns to (1, 2).
        const float x = plain ? c.x + dx[i] : c.x + dx[i] * f->cosine - dy[i] * f->sine;
        const float y = plain ? c.y + dy[i] : c.y + dx[i] * f->sine + dy[i] * f->cosine;
        VuVec P;
        Transform(&P, x, y, c.z, mv);
        const float q = 1.0f / P.w;
        p = PutSt(p, u[i] * q, v[i] * q, q);
        p = ZoQwPut(p, f->colour[0], f->colour[1], f->colour[2], f->colour[3]);
        p = PutXyz(p, int(P.x * q), int(P.y * q), int(P.z * q));
    }
    CloseFaceOn(m, p);
    return 0;
}

} // namespace

int ZoRndrFaceOnSprite(const ZoFaceOnSprite *sprite, ZoMtl *mtl, const VuMtx *matrix) {
    return FaceOn(sprite, mtl, matrix, true);
}

int ZoRndrFaceOnSpriteFixed(const ZoFaceOnSprite *sprite, ZoMtl *mtl, const VuMtx *matrix) {
    return FaceOn(sprite, mtl, matrix, false);
}

int ZoRndrFaceOnSpriteScreen(const ZoFaceOnSprite *f, ZoMtl *mtl) {
    // The centre is tested and projected without a local matrix alike.
    const ZoVec centre{f->x, f->y, f->z};
    if (ZoCameraPointsOutcode(&centre, 1, nullptr) != 0)
        return 0;
    VuVec P;
    Transform(&P, f->x, f->y, f->z, ZoCameraGetWorldScreenMtx());
    const float q = 1.0f / P.w;
    const float X = P.x * q, Y = P.y * q, Z = P.z * q;
    float kx, ky;
    ZoCameraGetFrustumSlopes(&kx, &ky);
    const ZoViewport *vp = ZoViewportGet();
    // Screen units per world unit at the centre's depth; at twice the w the sprite is half as
    // large.
    const float fx = float(vp->xScale) / (2.0f * P.w * kx);
    const float fy = float(vp->yScale) / (2.0f * P.w * ky);
    float dx[4], dy[4];
    Offsets(f, dx, dy);
    const bool plain = f->sine == 0.0f && f->cosine == 1.0f;
    ZoMtl *m = Or3D(mtl);
    uint32_t *p = OpenFaceOn(m);
    if (!p)
        return 0;
    const float u[4] = {f->ua, f->ub, f->ua, f->ub}, v[4] = {f->va, f->va, f->vb, f->vb};
    for (int i = 0; i < 4; i++) {
        const float ox = plain ? dx[i] : dx[i] * f->cosine - dy[i] * f->sine;
        const float oy = plain ? dy[i] : dx[i] * f->sine + dy[i] * f->cosine;
        // An unturned sprite gets a depth offset that falls with the square of w: 50 at w = 100,
        // 5000 at w = 10. A turned one keeps the centre's depth.
        const float z = plain ? Z + 500000.0f * q * q : Z;
        // The corners share one w, so the coordinates go out with the default q of 1.
        p = PutSt(p, u[i], v[i]);
        p = ZoQwPut(p, f->colour[0], f->colour[1], f->colour[2], f->colour[3]);
        p = PutXyz(p, int(X + fx * ox), int(Y + fy * oy), int(z));
    }
    CloseFaceOn(m, p);
    return 0;
}
