#pragma once
// The renderer's 2D drawing: screen-space packets that pass straight to the
// synthesiser through the 2D stream (lines, rectangles, sprites, polygons),
// VU1 rectangles and prepared rectangle packets, screen sprites and batches
// written into the current stream, 3D lines and the debug-line queues.
//
// Coordinates are integers in sixteenths of a pixel of the 640 x 224
// reference screen, origin top-left; names ending in Px take sixteenths of
// a pixel of the current target instead. A null material is the default 2D
// material (the default 3D material for lines and 3D primitives).
#include <cstdint>

#include "zorndr.h"

struct ZoMtl;
struct VuMtx;
struct VuVec;
struct ZoVec;

constexpr uint32_t ZORNDR_REF_WIDTH = 640, ZORNDR_REF_HEIGHT = 224;
constexpr int ZORNDR_DEBUG_LINES = 4096, ZORNDR_DEBUG_LINES_2D = 2048;

// Synthesiser coordinates of reference or target units for the current target.
int ZoRndr2DMapX(int x);
int ZoRndr2DMapY(int y);
int ZoRndr2DMapW(int w);
int ZoRndr2DMapH(int h);
int ZoRndr2DMapPxX(int x);
int ZoRndr2DMapPxY(int y);

// 2D primitives (one packet each, appended to the 2D stream at once).
void ZoRndr2DRectPx(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, int z);
void ZoRndr2DRectZ(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, int z);
void ZoRndr2DRect(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl);
// colours: 16 bytes, R G B A of top-left, top-right, bottom-left, bottom-right.
void ZoRndr2DRectGradientZ(int x, int y, int w, int h, const uint8_t *colours, ZoMtl *mtl, int z);
void ZoRndr2DRectGradient(int x, int y, int w, int h, const uint8_t *colours, ZoMtl *mtl);
void ZoRndr2DQuadTextured(int x, int y, int w, int h, const uint8_t *colours, ZoMtl *mtl, float ua,
                          float va, float ub, float vb);
void ZoRndr2DQuadTexturedPx(int x, int y, int w, int h, const uint8_t *colours, ZoMtl *mtl,
                            float ua, float va, float ub, float vb);
void ZoRndr2DSpritePx(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float ua, float va,
                      float ub, float vb);
void ZoRndr2DSprite(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float ua, float va,
                    float ub, float vb);
// A textured screen rectangle in sixteenths of a pixel of the current target.
void ZoRndr2DTexRect(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, float u0, float v0,
                     float u1, float v1);
void ZoRndr2DSpriteZ(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl, int z, float ua,
                     float va, float ub, float vb);
void ZoRndr2DLine(int x1, int y1, int x2, int y2, uint32_t colour, ZoMtl *mtl);
void ZoRndr2DRectOutline(int x, int y, int w, int h, uint32_t colour, ZoMtl *mtl);
// points: count (x, y) pairs; uvs: count (u, v) pairs or null.
void ZoRndr2DPolygon(const int *points, const float *uvs, int count, uint32_t colour, ZoMtl *mtl);
void ZoRndr2DPolyline(const int *points, const float *uvs, int count, uint32_t colour, ZoMtl *mtl);
void ZoRndr2DTriangles(const int *points, const float *uvs, int count, uint32_t colour, ZoMtl *mtl);

// Into a stream the caller links and closes.
void ZoRndr2DSpriteToStream(ZoRndrStream *s, int x, int y, int w, int h, uint32_t colour, int z,
                            float ua, float va, float ub, float vb);
// A flat rectangle from corner to corner in sixteenths of a pixel of the
// current target, colour 0xAABBGGRR, written at once.
void ZoRndr2DRectFill(ZoRndrStream *s, int x0, int y0, int x1, int y1, uint32_t colour);
void ZoRndr2DBatchOpen(ZoRndrStream *s);
void ZoRndr2DBatchSprite(ZoRndrStream *s, int x, int y, int w, int h, uint32_t colour, int z,
                         float ua, float va, float ub, float vb);
void ZoRndr2DBatchSpritePx(ZoRndrStream *s, int x, int y, int w, int h, uint32_t colour, int z,
                           float ua, float va, float ub, float vb);
void ZoRndr2DBatchClose(ZoRndrStream *s);

// Screen sprites and sprite batches in the current stream (target units).
void ZoRndrScreenSprite(int x, int y, int w, int h, uint32_t colour, int z, float ua, float va,
                        float ub, float vb);
void ZoRndrSpriteBatchBegin();
void ZoRndrStreamSprite(int x, int y, int w, int h, uint32_t colour, int z, float ua, float va,
                        float ub, float vb);
void ZoRndrGifBatchEnd();
// One packet of register writes into the stream: FLUSH and DIRECT, a packed
// tag of one A+D register, the pairs; nothing without room or stream.
struct ZoRndrAdPair {
    uint64_t reg, value;
};
void ZoRndrAdPacket(ZoRndrStream *stream, const ZoRndrAdPair *pairs, int n);

// VU1 rectangles (reference pixels, floats); 2D materials only.
void ZoRndr2DVuRect(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float w, float h);
void ZoRndr2DVuRectTextured(uint32_t colour, ZoMtl *mtl, float x, float y, float z, float w,
                            float h, float ua, float va, float ub, float vb);
// Builds a prepared rectangle (six quadwords, a RET-ended subroutine) at the
// cursor rounded up to 16 and moves the cursor past it.
void *ZoRndr2DVuRectBuild(uint8_t **cursor, uint32_t colour, float x, float y, float z, float w,
                          float h, float ua, float va, float ub, float vb);
void ZoRndr2DDrawPacketMtl(const void *packet, ZoMtl *mtl);
void ZoRndr2DDrawPacket(const void *packet, ZoMtl *mtl);

// Dither matrix: entry i in bits 4i..4i+3; null entries write 0.
void ZoRndrSetDitherMatrix(ZoMtl *mtl, const uint8_t *entries);

// 3D lines: 1 when a packet was written, 0 when both ends lie outside one plane.
int ZoRndrLine3D(const ZoPrimVtx *v, ZoMtl *mtl, const VuMtx *matrix);
// Moves p toward q until it lies in the view volume (pc, qc clip space; ps,
// qs the same ends in screen space). Only ps and pc change.
void ZoRndrClipLineEnd(VuVec *ps, const VuVec *qs, VuVec *pc, const VuVec *qc);

struct ZoRndrDebugLine {
    float x1, y1, z1, x2, y2, z2;
    uint32_t colour;
};
static_assert(sizeof(ZoRndrDebugLine) == 28);
struct ZoRndrDebugLine2D {
    int32_t x1, y1, x2, y2, z;
    uint32_t colour;
};
static_assert(sizeof(ZoRndrDebugLine2D) == 24);

// Null when 4096 lines wait already.
ZoRndrDebugLine *ZoRndrDebugLineAdd(uint32_t colour, float x1, float y1, float z1, float x2,
                                    float y2, float z2);
ZoRndrDebugLine *ZoRndrDebugLineAdd2(uint32_t colour, float x1, float y1, float z1, float x2,
                                     float y2, float z2);
// Sixteenths of a pixel from the display's top-left corner; dropped when full.
void ZoRndrDebugLine2DAdd(int x1, int y1, int x2, int y2, int z, uint32_t colour);
void ZoRndrDebugLine2DAdd2(int x1, int y1, int x2, int y2, int z, uint32_t colour);
void ZoRndrDebugLinesFlush();
int ZoRndrDebugLineCount();
const ZoRndrDebugLine *ZoRndrDebugLineAt(int i); // a queued 3D line, null past the count
void ZoRndrDebugCross3D(const ZoVec *p, float size);
void ZoRndrTriList3D(const ZoPrimVtx *v, int count, const VuMtx *matrix, ZoMtl *mtl);
void ZoRndrTriStrip3D(const ZoPrimVtx *v, int count, const VuMtx *matrix, ZoMtl *mtl);

// Screen-space polygons.
struct ZoScreenVtx {
    float x, y, z, q;
    uint8_t colour[4]; // R, G, B, A
    float s, t;
};
static_assert(sizeof(ZoScreenVtx) == 28);
int ZoRndrScreenTri(const ZoScreenVtx *v, ZoMtl *mtl);
int ZoRndrScreenTriStrip(const ZoScreenVtx *v, ZoMtl *mtl, int count);
int ZoRndrScreenQuad(const ZoScreenVtx *v, ZoMtl *mtl);
// count vertices as count / 2 separate coloured segments (0-1, 2-3, ...).
int ZoRndrScreenLineList(const ZoScreenVtx *v, ZoMtl *mtl, int count);
// A textured rectangle in viewport fractions, at the far depth.
struct ZoScreenRect {
    float x, y, width, height;
    float scale; // above 1: a coarser mipmap level
    float ua, va, ub, vb;
    ZoMtl *mtl; // may be null
};
int ZoRndrScreenRect(const ZoScreenRect *rect);
int ZoRndrTriStripProjected(const ZoPrimVtx *v, int count, ZoMtl *mtl, const VuMtx *matrix);
// vertices: count x 3 quadwords {S, T, Q, -}, {R, G, B, A}, {X, Y, Z, 0}.
int ZoRndrGifTriStrip(const void *vertices, int count, ZoMtl *mtl);

// A camera-facing quad around a 3D point.
struct ZoFaceOnSprite {
    float x, y, z, unused;
    float ua, va, ub, vb;
    float halfWidth, halfHeight; // world units
    float sine, cosine;          // of the rotation: 0 and 1 for none
    uint32_t colour[4];          // R, G, B, A (0-255 each)
};
static_assert(sizeof(ZoFaceOnSprite) == 64);
// Into the material's own stream; nothing when the centre lies outside the
// view volume. All return 0.
int ZoRndrFaceOnSprite(const ZoFaceOnSprite *sprite, ZoMtl *mtl, const VuMtx *matrix);
int ZoRndrFaceOnSpriteFixed(const ZoFaceOnSprite *sprite, ZoMtl *mtl, const VuMtx *matrix);
int ZoRndrFaceOnSpriteScreen(const ZoFaceOnSprite *sprite, ZoMtl *mtl);
