// Renderer utilities: the textured screen line, loose clipped quads, the
// camera-side and pitch-yaw helpers, the terrain points packet and the stop
// for unsupported calls.
#include "zorndr_util.h"

#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "ps2packet.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomath.h"
#include "zomtl.h"
#include "zoplane.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zorndr_util_local.h"
#include "zotrig.h"
#include "zoviewport.h"

// Builds DMA packets of VIF codes for lines, quads and terrain points, and does some camera and
// angle maths. The line and quad builders share one path: check the room, link the stream, update
// its attributes, write from its tail inside a CNT tag, then store the closed tag's end as the new
// tail. Lines go straight to the GIF, while quads go through VU1's batch program. The height query
// kept here must be set before a points packet is built.
RndrUtilState rndrUtil;

namespace {

// ST comes before RGBAQ because the GIF takes Q from the packed ST quadword, and XYZ2 comes last
// because writing it kicks the vertex.
constexpr uint32_t kStXyzRegs = uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2}));

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace

int ZoRndrScreenLine(const ZoScreenVtx *v, ZoMtl *mtl) {
    ZoRndrStream *s = ZoRndr2DStream;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 8 * 16 + 32))
        return 1;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamSetMaterial(s, mtl ? mtl : ZoMtlDefault2D());
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    // DIRECT 7 covers the GIF tag and two vertices of three quadwords. It sits in the last word so
    // that its data starts on the next quadword.
    p = ZoQwPut(p, 0, 0, ZOVIF_CODE_FLUSH, ZoVifDirect(7));
    const uint64_t tag = ZoGifTag(2, ZOGIF_EOP, 1, ZOGS_PRIM_LINE, ZOGIF_PACKED, 3);
    p = ZoQwPut(p, uint32_t(tag), uint32_t(tag >> 32), kStXyzRegs, 0);
    for (int i = 0; i < 2; i++) {
        const ZoScreenVtx &x = v[i];
        p[0] = Bits(x.s), p[1] = Bits(x.t), p[2] = Bits(x.q); // the fourth word is not written
        p = ZoQwPut(p + 4, x.colour[0], x.colour[1], x.colour[2], x.colour[3]);
        p = ZoQwPut(p, uint32_t(int(ZoViewportMapX(x.x))), uint32_t(int(ZoViewportMapY(x.y))),
                    uint32_t(int(x.z)), 0);
    }
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    ZoRndrStreamClose(s);
    return 1;
}

namespace {

// The ADC bit of each vertex of a quad: the first two do not kick.
constexpr uint8_t kKick[4] = {1, 1, 0, 0};
// A multiple of four, so no quad straddles two batches, and within the 42 vertices ClipBatchOf
// accepts for this layout.
constexpr int kQuadBatch = 40;

// Header x is 3k quadwords and y is 0, the plain layout. The write cycles interleave the data: for
// k = 4, colours land at 5, 8, 11, 14 and positions with coordinates at 3-4, 6-7, 9-10, 12-13.
uint32_t *QuadBatch(uint32_t *w, const ZoPrimVtx *v, int k) {
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 0xD2, ZOVIF_UNPACK_REL);
    const uint64_t tag = ZoGifTag(uint32_t(k), ZOGIF_EOP, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 3);
    w = ZoQwPut(w, uint32_t(tag), uint32_t(tag >> 32), kStXyzRegs, 0);
    *w++ = ZoVifUnpack(ZOVIF_V4_16, 1, 2, ZOVIF_UNPACK_REL);
    *w++ = uint32_t(3 * k);
    *w++ = 0;
    *w++ = ZoVifStcycl(3, 1);
    *w++ = ZoVifUnpack(ZOVIF_V4_8, uint32_t(k), 5, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
    for (int i = 0; i < k; i++)
        *w++ = v[i].colour;
    *w++ = ZoVifStcycl(3, 2);
    *w++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(2 * k), 3, ZOVIF_UNPACK_REL);
    for (int i = 0; i < k; i++) {
        // A kick byte of 1 makes the word 0x8000, the bit UpperQuads tests for a vertex that
        // closes no triangle; 0 leaves 0x7FFF.
        w = ZoQwPut(w, Bits(v[i].x), Bits(v[i].y), Bits(v[i].z), 0x7FFFu + kKick[i & 3]);
        w = ZoQwPut(w, uint32_t(int32_t(v[i].u * 4096.0f)), uint32_t(int32_t(v[i].v * 4096.0f)), 0,
                    0);
    }
    *w++ = ZoVifStcycl(1, 1);
    *w++ = ZoVifMscal(0x306);
    return w;
}

} // namespace

int ZoRndrClipQuads(const ZoPrimVtx *v, int count, int, ZoRndrStream *s) {
    if (count < 0)
        count = 0;
    const int batches = count / kQuadBatch + 1;
    // A batch takes 14 words plus 9 a vertex: 56 bytes, rounded up to 64, and 36 a vertex.
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, 64 + batches * 64 + 36 * count))
        return 1;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->mark = ZODMA_CLIPQUAD3D;
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 0x56);
    const uint64_t tag = ZoGifTag(0, ZOGIF_EOP, 1, ZOGS_PRIM_TRIFAN, ZOGIF_PACKED, 3);
    w = ZoQwPut(w, uint32_t(tag), uint32_t(tag >> 32), kStXyzRegs, 0);
    for (int left = count; left >= 4;) {
        // With 47 vertices the batches are 40 and 4, and the last 3 are dropped.
        const int k = left > kQuadBatch ? kQuadBatch : left & ~3;
        w = QuadBatch(w, v, k);
        v += k;
        left -= k;
    }
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(w));
    ZoRndrStreamClose(s);
    return 1;
}

// The sign tells the camera's side of the triangle's plane, and 0 means on it.
float ZoTriCameraSide(const ZoVec *a, const ZoVec *b, const ZoVec *c) {
    ZoVec n, eye, d;
    ZoTriNormal(&n, a, b, c);
    const VuMtx &m = ZoCameraGetCurrent()->mtx;
    eye = {m.m[3][0], m.m[3][1], m.m[3][2]};
    ZoVecSub(&d, a, &eye);
    return ZoVecDot(&d, &n);
}

void ZoDirToPitchYaw(const ZoVec *d, float *pitch, float *yaw) {
    *yaw = float(ZoAtan2Angle(d->x, d->z));
    *pitch = float(ZoAtan2Angle(-d->y, std::sqrt(d->x * d->x + d->z * d->z)));
}

void ZoRndrSetTerrainHeight(ZoRndrTerrainHeightFn fn) {
    rndrUtil.terrainHeight = fn;
}

// The caller provides room at p for the tag and up to 1024 x 24 bytes; p itself is returned, not
// the end.
void *ZoRndrTerrainPointsPacket(int, void *p) {
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenRet(p));
    for (int i = 0; i < 1024; i++) {
        const float x = 14.0f + float(ZoRand16()) / 1024.0f;
        const float z = 10.0f + float(ZoRand16()) / 1024.0f;
        const ZoVec at{x, 10.0f, z};
        const float ground = rndrUtil.terrainHeight
                                 ? rndrUtil.terrainHeight(&at, 0xFFFF, 0.0f, 20.0f, 20.0f)
                                 : 2000000.0f;
        const float y = ground + 0.01f;
        // With no height query, adding 0.01 to 2000000 rounds back to 2000000, so every point is
        // skipped. The negated test also skips a not-a-number height.
        if (!(y < 2000000.0f))
            continue;
        *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 0, ZOVIF_UNPACK_REL);
        *w++ = Bits(x);
        *w++ = Bits(y);
        *w++ = Bits(z);
        *w++ = uint32_t((i & 63) + 392);
        *w++ = ZOVIF_CODE_MSCNT;
    }
    ZoDmaTagClose(w);
    return p;
}

void ZoRndrUnsupported() {
    ZO_ERROR("unsupported guff");
}
