// Clipped triangle packets and the joint shadows' shape packets.
//
// The packets hand the upper VU1 program (MSCAL 0x300) batches of at most 42
// vertices in its double buffer (addresses relative to its base): 2 the
// count halfwords (3k, 0, 0, 0); from 3 on three quadwords per vertex:
// position (kick flag in the low byte of w), u, v, p, q times 4096 as
// integers (unpacked in add mode: the material's U and V offsets are added
// on the way, see Batch), colour as four integers; 210 the strip GIF tag
// with NLOOP k.
// The fan GIF tag for clipped output sits at absolute 86; shape points at 175.
#include <cstring>

#include "ps2dma.h"
#include "zomath.h"
#include "zorndr_local.h"
#include "zotrig.h"

using namespace zorndr;

namespace {

constexpr int kBatch = 42;
constexpr uint32_t kRegs = uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2}));
constexpr uint64_t GifTemplate(uint32_t nloop, uint32_t prim) {
    return ZoGifTag(nloop, ZOGIF_EOP, 1, prim, ZOGIF_PACKED, 3);
}

uint32_t *PutGif(uint32_t *w, uint64_t tag) {
    return ZoQwPut(w, uint32_t(tag), uint32_t(tag >> 32), kRegs, 0);
}
uint32_t *PutF(uint32_t *w, float f) {
    std::memcpy(w, &f, 4);
    return w + 1;
}

int32_t Fixed(float f) {
    return int32_t(f * 4096.0f);
}

// One batch of k vertices from v; list form sends colours as words and takes
// kick flags 1, 1, 0 per triangle, strip form kicks from the third vertex on.
uint32_t *Batch(uint32_t *w, const ZoPrimVtx *v, int k, int list) {
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 210, ZOVIF_UNPACK_REL);
    w = PutGif(w, GifTemplate(uint32_t(k), 4));
    *w++ = ZoVifUnpack(ZOVIF_V4_16, 1, 2, ZOVIF_UNPACK_REL);
    *w++ = uint32_t(3 * k);
    *w++ = 0;
    *w++ = ZoVifStcycl(3, 1);
    if (list) {
        *w++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(k), 5, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
        for (int i = 0; i < k; i++)
            w = ZoQwPut(w, v[i].colour & 0xFF, v[i].colour >> 8 & 0xFF, v[i].colour >> 16 & 0xFF,
                        v[i].colour >> 24);
    } else {
        *w++ = ZoVifUnpack(ZOVIF_V4_8, uint32_t(k), 5, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
        for (int i = 0; i < k; i++)
            *w++ = v[i].colour;
    }
    *w++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(k), 3, ZOVIF_UNPACK_REL);
    for (int i = 0; i < k; i++) {
        const uint32_t kick = list ? (i % 3 != 2) : (i < 2);
        std::memcpy(w, &v[i].x, 16);
        w[3] = (w[3] & ~0xFFu) | kick;
        w += 4;
    }
    // The texture coordinates in add mode: the row registers hold the
    // current material's U and V offsets (its packet's STROW, 12-bit fixed
    // point like the coordinates; rows 2 and 3 are 0), so an animated
    // material scrolls its geometry without rewriting it. Add mode is
    // switched off again at once, as every other unpack writes plain data.
    *w++ = ZoVifStmod(1);
    *w++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(k), 4, ZOVIF_UNPACK_REL);
    for (int i = 0; i < k; i++)
        w = ZoQwPut(w, uint32_t(Fixed(v[i].u)), uint32_t(Fixed(v[i].v)), uint32_t(Fixed(v[i].p)),
                    uint32_t(Fixed(v[i].q)));
    *w++ = ZoVifStmod(0);
    *w++ = ZoVifStcycl(1, 1);
    *w++ = ZoVifMscal(0x300);
    return w;
}

int ClipPrims(const ZoPrimVtx *v, int n, const VuMtx *m, ZoRndrStream *s, uint32_t kind, int list) {
    ZoRndrSetModelMatrix(m ? m : &ZoMtxIdentityConst, 2);
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamLinkView(s);
    ZoRndrStreamLinkMatrixOnly(s);
    if (n < 0)
        n = 0;
    // Batches overlap by two vertices in a strip.
    const int batches = n / (kBatch - 2) + 1;
    const int words = 5 + batches * 16 + 9 * (n + 2 * batches);
    if (!ZoRndrPacketRoom(s->tail, 16 + words * 4 + 16 + 16))
        return 1;
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->mark = uint8_t(kind);
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 86);
    w = PutGif(w, GifTemplate(0, 5));
    for (int b = 0, r = n; r > 0;) {
        const int k = r < kBatch ? r : kBatch;
        w = Batch(w, v + b, k, list);
        r -= k;
        b += k;
        if (r > 0 && !list) {
            b -= 2;
            r += 2;
        }
    }
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(w));
    ZoRndrStreamClose(s);
    return 1;
}

using Shape = ClipState::Shape;
Shape (&shapes)[2] = rndr.clip.shapes;

const void *ShapePacket(Shape &sh, const float (*points)[4], int count, uint32_t nloop) {
    if (sh.built)
        return sh.w;
    uint32_t *w = static_cast<uint32_t *>(
        ZoDmaTagOpenRetVif(sh.w, ZOVIF_CODE_NOP, ZoVifUnpack(ZOVIF_V4_32, 1, 86)));
    w = PutGif(w, GifTemplate(0, 5));
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 210, ZOVIF_UNPACK_REL);
    w = PutGif(w, GifTemplate(nloop, 4));
    *w++ = ZoVifUnpack(ZOVIF_V4_16, 1, 2, ZOVIF_UNPACK_REL);
    *w++ = 3 * nloop;
    *w++ = 0;
    *w++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(count + 1), 175, ZOVIF_UNPACK_REL);
    w = ZoQwPut(w, uint32_t(count), 0, 0, 0);
    for (int i = 0; i < count; i++)
        for (int c = 0; c < 4; c++)
            w = PutF(w, points[i][c]);
    ZoDmaTagClose(w);
    sh.built = 1;
    return sh.w;
}

} // namespace

int ZoRndrClipTriStrip3D(const ZoPrimVtx *v, int n, const VuMtx *m, ZoRndrStream *s) {
    return ClipPrims(v, n, m, s, ZODMA_CLIPTRISTRIP3D, 0);
}
int ZoRndrClipTriList3D(const ZoPrimVtx *v, int n, const VuMtx *m, ZoRndrStream *s) {
    return ClipPrims(v, n, m, s, ZODMA_CLIPTRI3D, 1);
}

const void *ZoRndrShapePacket1() {
    const float s = ZoSinTable[0x2000 >> 1];
    const float p[9][4] = {{1, 0, 1, 0},    {-1, 0, 1, 0},  {-1, -s, 0, s},
                           {-1, -s, 0, -s}, {-1, 0, -1, 0}, {1, 0, -1, 0},
                           {1, s, 0, -s},   {1, s, 0, s},   {1, 0, 1, 0}};
    return ShapePacket(shapes[0], p, 9, 18);
}
const void *ZoRndrShapePacket2() {
    const float p[5][4] = {
        {1, 0, 1, 0}, {-1, 0, 1, 0}, {-1, 0, -1, 0}, {1, 0, -1, 0}, {1, 0, 1, 0}};
    return ShapePacket(shapes[1], p, 5, 10);
}
