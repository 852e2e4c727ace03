// Data batches and the small VU1 data packets: caller-prepared particle
// batches drawn by the batch stream's program entries, blend-weight uploads,
// loose clipped primitives (groups, and a caller-placed packet form whose
// texture words can be rewritten later; the quads are the utilities') and the screen-effect sprite.
// Clipped primitives use the batch layout of zorndr_vu1.h: colours as bytes
// (STCYCL 3,1 to 5), positions with their kick word and texture coordinates
// as 12-bit fixed point, at most 40 or 42 vertices a batch.
#include <cstring>

#include "ps2dma.h"
#include "zocamera.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_local.h"

using namespace zorndr;

namespace {

constexpr uint32_t kRegs = uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2}));
constexpr int kPrimBatch = 42; // vertices a batch
constexpr uint32_t kFanAt = 0x56, kTagAt = 0xD2, kHeadAt = 2, kPosAt = 3, kUvAt = 4, kColAt = 5;

uint32_t F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
uint32_t Fixed(float f) {
    return uint32_t(int32_t(f * 4096.0f));
}
void PutFloat(void *block, int offset, float f) {
    std::memcpy(static_cast<uint8_t *>(block) + offset, &f, 4);
}

uint32_t *PutGif(uint32_t *w, uint32_t nloop, uint32_t prim) {
    const uint64_t tag = ZoGifTag(nloop, ZOGIF_EOP, 1, prim, ZOGIF_PACKED, 3);
    return ZoQwPut(w, uint32_t(tag), uint32_t(tag >> 32), kRegs, 0);
}

// The fan template the program clips into, at VU 0x56.
uint32_t *FanTemplate(uint32_t *w) {
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, kFanAt);
    return PutGif(w, 0, ZOGS_PRIM_TRIFAN);
}

// A batch's GIF tag, its count header and its colours.
uint32_t *BatchHead(uint32_t *w, const ZoPrimVtx *v, int k) {
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, kTagAt, ZOVIF_UNPACK_REL);
    w = PutGif(w, uint32_t(k), ZOGS_PRIM_TRISTRIP);
    *w++ = ZoVifUnpack(ZOVIF_V4_16, 1, kHeadAt, ZOVIF_UNPACK_REL);
    *w++ = uint32_t(3 * k);
    *w++ = 0;
    *w++ = ZoVifStcycl(3, 1);
    *w++ = ZoVifUnpack(ZOVIF_V4_8, uint32_t(k), kColAt, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
    for (int i = 0; i < k; i++)
        *w++ = v[i].colour;
    return w;
}

// Which of the group's vertices close no triangle: the first two.
uint32_t Kick(int i, int group) {
    return i % group < 2 ? 0x8001u : 0u;
}

enum class Form { kWords, kSplit, kHalves };

// One batch of a generic clipped primitive in one of its vertex packings;
// returns the end and, for the halves form, where its V4-16 block begins.
uint32_t *PrimBatch(uint32_t *w, const ZoPrimVtx *v, int k, int group, Form form,
                    uint32_t **halves) {
    w = BatchHead(w, v, k);
    if (form == Form::kWords) {
        *w++ = ZoVifStcycl(3, 2);
        *w++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(2 * k), kPosAt, ZOVIF_UNPACK_REL);
        for (int i = 0; i < k; i++) {
            w = ZoQwPut(w, F(v[i].x), F(v[i].y), F(v[i].z),
                        (F(v[i].w) & ~0xFFFFu) | Kick(i, group));
            w = ZoQwPut(w, Fixed(v[i].u), Fixed(v[i].v), Fixed(v[i].p), Fixed(v[i].q));
        }
    } else {
        *w++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(k), kPosAt, ZOVIF_UNPACK_REL);
        for (int i = 0; i < k; i++)
            w = ZoQwPut(w, F(v[i].x), F(v[i].y), F(v[i].z),
                        form == Form::kSplit ? Kick(i, group)
                                             : (F(v[i].w) & ~0xFFFFu) | Kick(i, group));
        if (form == Form::kSplit) {
            *w++ = ZoVifUnpack(ZOVIF_V2_32, uint32_t(k), kUvAt, ZOVIF_UNPACK_REL);
            for (int i = 0; i < k; i++) {
                *w++ = Fixed(v[i].u);
                *w++ = Fixed(v[i].v);
            }
        } else {
            *w++ = ZoVifUnpack(ZOVIF_V4_16, uint32_t(k), kUvAt, ZOVIF_UNPACK_REL);
            if (halves)
                *halves = w;
            for (int i = 0; i < k; i++) {
                *w++ = (Fixed(v[i].u) & 0xFFFF) | Fixed(v[i].v) << 16;
                *w++ = (Fixed(v[i].p) & 0xFFFF) | Fixed(v[i].q) << 16;
            }
        }
    }
    *w++ = ZoVifStcycl(1, 1);
    *w++ = ZoVifMscal(0x300);
    return w;
}

// The words a primitive of n vertices needs at most (tags included).
int PrimWords(int n) {
    return 16 + (n / (kPrimBatch - 2) + 1) * 20 + 9 * n;
}

// The batches of a generic primitive after its fan template.
uint32_t *PrimBatches(uint32_t *w, const ZoPrimVtx *v, int n, int group, Form form, uint32_t *table,
                      int32_t *tableCount) {
    if (group < 1)
        return w;
    const int most = kPrimBatch - kPrimBatch % group;
    while (n >= group) {
        int k = n < most ? n : most;
        k -= k % group;
        uint32_t *halves = nullptr;
        w = PrimBatch(w, v, k, group, form, &halves);
        if (table && tableCount) {
            uint32_t *rec = table + 4 * *tableCount;
            ZoQwPut(rec, uint32_t(k), 0, 0, ZoAddr(halves));
            ++*tableCount;
        }
        v += k;
        n -= k;
    }
    return w;
}

// The clipped-primitive packet of n vertices opened at the stream's tail
// with its fan template; null when the half has no room for it.
uint32_t *OpenClipped(ZoRndrStream *s, int n) {
    if (!ZoRndrPacketRoom(s->tail, 4 * PrimWords(n)))
        return nullptr;
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->mark = ZODMA_CLIPQUAD3D;
    return FanTemplate(w);
}

// Screen-effect packets past the sprite: each is RET-ended, uploads its GIF
// tags and floats to relative address 0 in one V4-32 unpack and starts its
// entry, which turns the floats into the primitives' registers.

// The sprite's parameters (four floats, a word) from p, unaligned.
struct EffectItem {
    float x0, y0, x1, y1;
    uint32_t word;
};
EffectItem ItemAt(const float *p) {
    EffectItem it;
    std::memcpy(&it, p, sizeof it);
    return it;
}

// A packet that uploads qw quadwords; returns where they go, or null.
uint32_t *EffectOpen(uint32_t **packet, int qw) {
    *packet = static_cast<uint32_t *>(ZoRndrPacketAlloc(qw + 2));
    if (!*packet)
        return nullptr;
    return static_cast<uint32_t *>(ZoDmaTagOpenRetVif(
        *packet, ZOVIF_CODE_FLUSHA, ZoVifUnpack(ZOVIF_V4_32, uint32_t(qw), 0, ZOVIF_UNPACK_REL)));
}
void *EffectClose(uint32_t *packet, uint32_t *w, int entry) {
    *w++ = ZoVifMscal(uint32_t(entry));
    *w++ = ZOVIF_CODE_FLUSHA;
    ZoDmaTagClose(w);
    return packet;
}

// 0x304: the sprite of p cut into eight strips across x: the colour tag, the
// strips' tag, the eight strips' corners and the word as a float.
void *EffectStrips(int entry, const float *p) {
    constexpr int kStrips = 8;
    uint32_t *packet;
    uint32_t *w = EffectOpen(&packet, 3 + kStrips);
    if (!w)
        return nullptr;
    const EffectItem it = ItemAt(p);
    const uint64_t colour = ZoGifTag(1, ZOGIF_EOP, 0, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 1);
    w = ZoQwPut(w, uint32_t(colour), uint32_t(colour >> 32), ZOGIF_RGBAQ, 0);
    const uint64_t strips = ZoGifTag(kStrips, ZOGIF_EOP, 1, ZOGS_PRIM_SPRITE, ZOGIF_REGLIST, 4);
    w = ZoQwPut(w, uint32_t(strips), uint32_t(strips >> 32),
                uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2})), 0);
    const float step = (it.x1 - it.x0) / float(kStrips);
    for (int i = 0; i < kStrips; i++) {
        // The last strip ends on x1 itself, so the strips leave no seam.
        const float right = i == kStrips - 1 ? it.x1 : it.x0 + float(i + 1) * step;
        w = ZoQwPut(w, F(it.x0 + float(i) * step), F(it.y0), F(right), F(it.y1));
    }
    w = ZoQwPut(w, F(float(int32_t(it.word))), 0, 0, 0);
    return EffectClose(packet, w, entry);
}

// 0x306 (five quadwords an item) and 0x308, 0x30A (eight): p's first word is
// the item count, the items (four floats and an RGBA word each) follow.
// The template's last word is the count. Five: sprites of PACKED RGBAQ, ST,
// XYZ2, ST, XYZ2 (NLOOP the count); eight: per item a strip of its own, the
// template sent once an item (NLOOP 1), PACKED RGBAQ, XYZ2 per corner.
// Colours as four floats, texture coordinates 0 to 1, positions as floats
// with depth 0.
void *EffectItems(int entry, const float *p, int per) {
    int32_t n;
    std::memcpy(&n, p, 4);
    if (n <= 0)
        return nullptr;
    const int most = (ZORNDR_EFFECT_UPLOAD_MAX - 1) / per;
    if (n > most)
        n = most;
    uint32_t *packet;
    uint32_t *w = EffectOpen(&packet, 1 + per * n);
    if (!w)
        return nullptr;
    const bool sprites = per == 5;
    const uint64_t tag =
        sprites ? ZoGifTag(uint32_t(n), ZOGIF_EOP, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 5)
                : ZoGifTag(1, ZOGIF_EOP, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 8);
    const uint64_t regs = sprites
                              ? ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2})
                              : ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_RGBAQ, ZOGIF_XYZ2,
                                           ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_RGBAQ, ZOGIF_XYZ2});
    w = ZoQwPut(w, uint32_t(tag), uint32_t(tag >> 32), uint32_t(regs), uint32_t(n));
    for (int i = 0; i < n; i++) {
        const EffectItem it = ItemAt(p + 1 + 5 * i);
        const uint32_t rgba[4] = {F(float(it.word & 0xFF)), F(float(it.word >> 8 & 0xFF)),
                                  F(float(it.word >> 16 & 0xFF)), F(float(it.word >> 24))};
        if (sprites) {
            w = ZoQwPut(w, rgba[0], rgba[1], rgba[2], rgba[3]);
            w = ZoQwPut(w, F(0.0f), F(0.0f), F(1.0f), 0);
            w = ZoQwPut(w, F(it.x0), F(it.y0), 0, 0);
            w = ZoQwPut(w, F(1.0f), F(1.0f), F(1.0f), 0);
            w = ZoQwPut(w, F(it.x1), F(it.y1), 0, 0);
            continue;
        }
        const float corner[4][2] = {{it.x0, it.y0}, {it.x1, it.y0}, {it.x0, it.y1}, {it.x1, it.y1}};
        for (const auto &c : corner) {
            w = ZoQwPut(w, rgba[0], rgba[1], rgba[2], rgba[3]);
            w = ZoQwPut(w, F(c[0]), F(c[1]), 0, 0);
        }
    }
    return EffectClose(packet, w, entry);
}

int ClipPrims(const ZoPrimVtx *v, int n, int group, ZoRndrStream *s, Form form) {
    if (n < 0)
        n = 0;
    uint32_t *w = OpenClipped(s, n);
    if (w)
        s->tail = static_cast<uint32_t *>(
            ZoDmaTagClose(PrimBatches(w, v, n, group, form, nullptr, nullptr)));
    return 1;
}

} // namespace

void ZoRndrDataBatch(const void *chain, void *block, ZoMtl *mtl, const VuMtx *m, int type, float a,
                     float b, float c, float d, float e) {
    void *header = ZoRndrPacketAlloc(3);
    if (!header)
        return;
    PutFloat(block, 16, e);
    PutFloat(block, 28, a);
    PutFloat(block, 32, b * (1.0f / 16384.0f));
    PutFloat(block, 36, c * (1.0f / 4096.0f));
    PutFloat(block, 40, d);
    if (type == 6 || type == 7) {
        ZoVec point, vector;
        ZoViewReferenceGet(&point, &vector);
        PutFloat(block, 24, point.x - m->m[3][0]);
        PutFloat(block, 44, point.y - m->m[3][1]);
        PutFloat(block, 108, point.z - m->m[3][2]);
        std::memcpy(static_cast<uint8_t *>(block) + 96, &vector, 12);
    }
    std::memcpy(header, block, 48);
    ZoRndrStream *s = ZoRndrBatchStream;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    if (!ZoRndrPacketRoom(s->tail, 16))
        return;
    s->tail = ZoQwPut(s->tail, ZoDmaTag0(0, 0, ZODMA_CNT), 0, ZOVIF_CODE_FLUSHA, 0);
    ZoRndrSetModelMatrix(m, 1);
    s->viewId = -2;
    ZoRndrStreamLinkView(s);
    ZoRndrStreamLinkMatrixOnly(s);
    ZoRndrStreamSetMaterial(s, mtl);
    ZoRndrCurrentStream = s;
    ZoDmaBatchTypeSetup(block, type);
    if (!ZoRndrPacketRoom(s->tail, 64))
        return;
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, header));
    w = static_cast<uint32_t *>(ZoDmaTagOpenCall(w, static_cast<uint8_t *>(block) + 48));
    w = static_cast<uint32_t *>(ZoDmaTagOpenCall(w, chain));
    s->tail = ZoQwPut(w, ZoDmaTag0(0, 0, ZODMA_CNT), 0, ZOVIF_CODE_FLUSHA, 0);
    ZoRndrStreamClose(s);
}

void *ZoRndrAllocVU1Unpack(int n) {
    if (n < 0)
        return nullptr;
    uint32_t *p = static_cast<uint32_t *>(ZoRndrPacketAlloc((n + 10) / 4));
    if (!p)
        return nullptr;
    uint32_t *w =
        static_cast<uint32_t *>(ZoDmaTagOpenRetVif(p, ZOVIF_CODE_FLUSHA, ZoVifStcycl(1, 1)));
    w[0] = ZoVifUnpack(ZOVIF_S_32, uint32_t(n + 1), 0x63);
    w[1] = uint32_t(n);
    std::memset(w + 2, 0, 4 * size_t(n));
    ZoDmaTagClose(w + 2 + n);
    return p;
}

int ZoRndrClipPrims(const ZoPrimVtx *v, int count, int group, ZoRndrStream *s) {
    return ClipPrims(v, count, group, s, Form::kWords);
}

int ZoRndrClipPrimsB(const ZoPrimVtx *v, int count, int group, ZoRndrStream *s) {
    return ClipPrims(v, count, group, s, Form::kSplit);
}

void *ZoRndrClipPrimsPacket(const ZoPrimVtx *v, int count, int group, void *packet, uint32_t *size,
                            uint32_t *table, int32_t *tableCount) {
    uint32_t *w =
        static_cast<uint32_t *>(ZoDmaTagOpenRetVif(packet, ZoVifStcycl(1, 1), ZOVIF_CODE_NOP));
    w = FanTemplate(w);
    w = PrimBatches(w, v, count < 0 ? 0 : count, group, Form::kHalves, table, tableCount);
    *w++ = ZOVIF_CODE_FLUSHA;
    uint8_t *end = static_cast<uint8_t *>(ZoDmaTagClose(w));
    if (size)
        *size = uint32_t(end - static_cast<uint8_t *>(packet));
    return packet;
}

void *ZoRndrEffectPacketSprite(int entry, const float *p) {
    uint32_t *packet = static_cast<uint32_t *>(ZoRndrPacketAlloc(16));
    if (!packet)
        return nullptr;
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenRetVif(
        packet, ZOVIF_CODE_FLUSHA, ZoVifUnpack(ZOVIF_V4_32, 4, 0, ZOVIF_UNPACK_REL)));
    const uint64_t colour = ZoGifTag(1, ZOGIF_EOP, 0, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 1);
    w = ZoQwPut(w, uint32_t(colour), uint32_t(colour >> 32), 1, 0);
    const uint64_t sprite = ZoGifTag(1, ZOGIF_EOP, 1, ZOGS_PRIM_SPRITE, ZOGIF_REGLIST, 4);
    w = ZoQwPut(w, uint32_t(sprite), uint32_t(sprite >> 32),
                uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2})), 0);
    uint32_t fifth;
    std::memcpy(&fifth, &p[4], 4);
    w = ZoQwPut(w, F(p[0]), F(p[1]), F(p[2]), F(p[3]));
    w = ZoQwPut(w, F(float(int32_t(fifth))), 0, 0, 0);
    *w++ = ZoVifMscal(uint32_t(entry));
    *w++ = ZOVIF_CODE_FLUSHA;
    ZoDmaTagClose(w);
    return packet;
}

void ZoRndrEffectPacket(int entry, const float *p, const void *extra, ZoMtl *mtl) {
    const void *packet = nullptr;
    switch (p ? entry : 0) {
    case 0x300:
    case 0x302:
        packet = ZoRndrEffectPacketSprite(entry, p);
        break;
    case 0x304:
        packet = EffectStrips(entry, p);
        break;
    case 0x306:
        packet = EffectItems(entry, p, 5);
        break;
    case 0x308:
    case 0x30A:
        packet = EffectItems(entry, p, 8);
        break;
    default:
        break;
    }
    if (!packet)
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamSetMaterial(s, mtl);
    int tw = 0, th = 0;
    ZoRndrTargetSize(&tw, &th);
    if (!ZoRndrPacketRoom(s->tail, 6 * 16 + 2 * 16))
        return;
    const uint64_t ad = ZoGifTag(1, ZOGIF_EOP, 0, 0, ZOGIF_PACKED, 1);
    uint32_t *w = ZoQwPut(s->tail, ZoDmaTag0(2, 0, ZODMA_CNT), 0, 0, ZoVifDirect(2));
    w = ZoQwPut(w, uint32_t(ad), uint32_t(ad >> 32), ZOGIF_AD, 0);
    w = ZoQwPut(w, 0, 0, ZOGS_XYOFFSET_1, 0);
    if (extra)
        w = static_cast<uint32_t *>(ZoDmaTagOpenCall(w, extra));
    w = static_cast<uint32_t *>(ZoDmaTagOpenCall(w, packet));
    w = ZoQwPut(w, ZoDmaTag0(2, 0, ZODMA_CNT), 0, 0, ZoVifDirect(2));
    w = ZoQwPut(w, uint32_t(ad), uint32_t(ad >> 32), ZOGIF_AD, 0);
    s->tail = ZoQwPut(w, uint32_t((2048 - tw / 2) * 16), uint32_t((2048 - th / 2) * 16),
                      ZOGS_XYOFFSET_1, 0);
    ZoRndrStreamClose(s);
}
