// Time-based rendering's console side: the render target the slots live
// on, its place in video memory, and the draw and copy materials over it.
// Impostor pictures are drawn with the draw material and moved between
// slots with the copy material; both are clamped, the draw material
// filtered and alpha-tested so a slot's transparent black clear stays
// unseen, the copy material a plain 2D one.
#include <cstring>

#include "gameapi/charsys/cstbr_local.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "ps2txtr.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zotex.h"

namespace {

constexpr uint32_t kAlphaAlways = 1, kAlphaGreater = 6; // the synthesiser's alpha test methods

ZoMtl *TargetMaterial(bool draw) {
    ZoMtl *m = ZoMtlCreate(1);
    if (!m)
        return nullptr;
    m->texture = Tbr.target;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 1.0f;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_WRAPU, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_WRAPV, 1);
    if (draw) {
        // The picture was lit when it was drawn into its slot.
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_FILTER, 1);
        // Blended, so the alpha test runs: with the draw flag only texels
        // above alpha 0 pass, else all do.
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, 1);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ATST, Tbr.drawFlag ? kAlphaGreater : kAlphaAlways);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_AREF, 0);
    } else {
        // The copy is a 2D sprite, texel for texel: unfiltered, unblended,
        // past the depth test, like the default 2D material.
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_FILTER, 0);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, 0);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, 3);
        // The picture's alpha moves too (the mask is taken at creation).
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_FBALPHA, 1);
        m->frameMask = 0;
        m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_OVR8, 1);
    }
    ZoMtlUpdate(m);
    return m;
}

} // namespace

void TbrCreateTarget() {
    TbrState &s = Tbr;
    ZoTexDesc desc{};
    desc.type = uint32_t(s.targetType);
    desc.width = s.targetW;
    desc.height = s.targetH;
    s.target = ZoTexCreateEmpty(&desc);
    if (s.target <= 0) {
        ZoError("unable to create time based rendering render-target");
        return;
    }
    const uint32_t block = ZoTexReserve(
        uint32_t(ZoTexImageBytes(uint32_t(s.targetType), s.targetW, s.targetH)), &s.reservation);
    if (block) {
        s.reserved = 1;
        ZoTexSetVramAddress(s.target, block);
    }
    s.drawMaterial = TargetMaterial(true);
    if (!s.drawMaterial) {
        ZoError("unable to create time based rendering draw material");
        return;
    }
    s.copyMaterial = TargetMaterial(false);
    if (!s.copyMaterial)
        ZoError("unable to create time based rendering copy material");
}

void TbrReleaseTarget() {
    TbrState &s = Tbr;
    if (s.copyMaterial)
        ZoMtlRelease(s.copyMaterial);
    if (s.drawMaterial)
        ZoMtlRelease(s.drawMaterial);
    if (s.reserved)
        ZoTexUnReserve(&s.reservation);
    if (s.target > 0)
        ZoTexRelease(s.target);
    s.copyMaterial = s.drawMaterial = nullptr;
    s.reserved = 0;
    s.target = 0;
}

// ---- Slot packets ------------------------------------------------------------
//
// A slot's packet, in words from its start (VIF codes run on from the DMA
// tag's upper half, as in the immediate primitives' 3D batches):
//   0-1    DMA RET tag (clipped tristrip mark), the quadword count to the end
//   2-6    UNPACK 1 to 86: the fan template GIF tag (TRIFAN)
//   7-11   UNPACK 1 to 210 (rel): the batch GIF tag, TRISTRIP of 4, EOP
//   12-14  UNPACK V4-16 1 to 2 (rel): the batch count, 12 (3 a vertex)
//   15-16  STCYCL 3,2; UNPACK 8 to 3 (rel)
//   17-48  the four vertices, 8 words each: {x, y, 0, 1.0 with the no-kick
//          mark in its low byte}, {u, v, 0, 1} x 4096 as integers; in the
//          order top-left, top-right, bottom-left, bottom-right of the slot
//   49-54  STCYCL 3,1; UNPACK V4-8 4 to 5 (rel); the four colours
//   55-56  STCYCL 1,1; MSCAL 0x300
//   57-59  NOP padding to the quadword
namespace {

constexpr int kPacketEnd = 60;
constexpr uint32_t kImpostorColour = 0x80808080u;

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint32_t *PutPrimTag(uint32_t *w, uint32_t nloop, uint32_t eop, uint32_t prim) {
    constexpr uint32_t regs = uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2}));
    const uint64_t tag = ZoGifTag(nloop, eop, 1, prim, ZOGIF_PACKED, 3);
    return ZoQwPut(w, uint32_t(tag), uint32_t(tag >> 32), regs, 0);
}

} // namespace

void TbrBuildSlotPacket(TbrSlot *slot) {
    uint32_t *p = slot->packet;
    std::memset(p, 0, sizeof slot->packet);
    p[0] = ZoDmaTag0(kPacketEnd / 4 - 1, ZODMA_CLIPTRISTRIP3D, ZODMA_RET);
    p[1] = 0;
    uint32_t *w = p + 2;
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 86);
    w = PutPrimTag(w, 0, ZOGIF_EOP, ZOGS_PRIM_TRIFAN);
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 210, ZOVIF_UNPACK_REL);
    w = PutPrimTag(w, 4, ZOGIF_EOP, ZOGS_PRIM_TRISTRIP);
    *w++ = ZoVifUnpack(ZOVIF_V4_16, 1, 2, ZOVIF_UNPACK_REL);
    *w++ = 3 * 4;
    *w++ = 0;
    *w++ = ZoVifStcycl(3, 2);
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 2 * 4, 3, ZOVIF_UNPACK_REL);
    slot->cornerData = w;
    const float tw = float(Tbr.targetW > 0 ? Tbr.targetW : 256);
    const float th = float(Tbr.targetH > 0 ? Tbr.targetH : 512);
    const float u0 = float(slot->x) / tw, u1 = float(slot->x + slot->w) / tw;
    const float v0 = float(slot->y) / th, v1 = float(slot->y + slot->h) / th;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    const uint32_t one = Bits(1.0f);
    for (int i = 0; i < 4; i++) {
        w = ZoQwPut(w, 0, 0, 0, (one & ~0xFFu) | (i < 2 ? 1u : 0u));
        w = ZoQwPut(w, uint32_t(int32_t(uv[i][0] * 4096.0f)), uint32_t(int32_t(uv[i][1] * 4096.0f)),
                    0, 4096);
    }
    *w++ = ZoVifStcycl(3, 1);
    *w++ = ZoVifUnpack(ZOVIF_V4_8, 4, 5, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
    for (int i = 0; i < 4; i++)
        *w++ = kImpostorColour;
    *w++ = ZoVifStcycl(1, 1);
    *w++ = ZoVifMscal(0x300);
    while (w < p + kPacketEnd)
        *w++ = ZOVIF_CODE_NOP;
    static_assert(kPacketEnd <= TBR_PACKET_WORDS);
}

void TbrWriteCorners(TbrSlot *slot) {
    uint32_t *w = slot->cornerData;
    if (!w)
        return;
    for (int i = 0; i < 4; i++) {
        w[8 * i] = Bits(slot->corners[i][0]);
        w[8 * i + 1] = Bits(slot->corners[i][1]);
    }
}

// ---- Impostors in the world --------------------------------------------------

void tbrBeginImpostors() {
    TbrState &s = Tbr;
    if (!s.drawMaterial || s.impostors || !ZoRndrInScene())
        return;
    s.impostors = &s.drawMaterial->stream;
}

int tbrDrawImpostor(CharTbrRecord *record, const ZoVec *offset) {
    TbrState &s = Tbr;
    ZoRndrStream *st = s.impostors;
    if (!st || !record || record->tbr <= 0 || record->tbr > s.objectCount || !s.objects)
        return 0;
    TbrObject &o = s.objects[record->tbr - 1];
    if (!o.slot) {
        ZoDebugMsg("no dma - aaaargh");
        return 0;
    }
    if (!record->tbrVisible)
        return 0;
    const ZoVec at = offset ? ZoVec{record->centre.x + offset->x, record->centre.y + offset->y,
                                    record->centre.z + offset->z}
                            : ZoVec{record->centre.x, record->centre.y, record->centre.z};
    o.matrix.m[3][0] = at.x;
    o.matrix.m[3][1] = at.y;
    o.matrix.m[3][2] = at.z;
    o.matrix.m[3][3] = 1.0f;
    // The matrix packet is taken from the cursor, so it comes before the link.
    ZoRndrSetModelMatrix(&o.matrix, 2);
    ZoPacketChainLink(st);
    ZoRndrStreamUpdateAttributes(st);
    ZoRndrStreamLinkView(st);
    ZoRndrStreamLinkMatrixOnly(st);
    if (!ZoRndrPacketRoom(st->tail, 32))
        return 0;
    st->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(st->tail, o.slot->packet));
    ZoRndrStreamClose(st);
    return 1;
}

void tbrEndImpostors() {
    Tbr.impostors = nullptr;
}

// ---- Slot to slot --------------------------------------------------------------

int TbrCopySlot(const TbrSlot *from, const TbrSlot *to) {
    TbrState &s = Tbr;
    if (!s.copyMaterial || !from || !to || !ZoRndrInScene())
        return 0;
    ZoRndrStream *st = &s.copyMaterial->stream;
    if (st->tail && !ZoRndrPacketRoom(st->tail, 256))
        return 0;
    // Target pixels land where they are: the offset centres the current
    // target as the 2D mapping expects, the scissor keeps to the square.
    const uint64_t keptScissor = *ZoRndrGetScissorReg(), keptOffset = *ZoRndrGetOffsetReg();
    int tw = 0, th = 0;
    ZoRndrTargetSize(&tw, &th);
    ZoRndrSetScissorOffset(uint32_t(2048 - tw / 2) * 16, uint32_t(2048 - th / 2) * 16);
    ZoRndrSetScissor(uint32_t(to->x), uint32_t(to->y), uint32_t(to->x + to->w - 1),
                     uint32_t(to->y + to->h - 1));
    ZoPacketChainLink(st);
    ZoRndrStreamUpdateAttributes(st);
    ZoRndrStreamSetMaterial(st, s.copyMaterial);
    const float fw = float(s.targetW), fh = float(s.targetH);
    ZoRndr2DBatchOpen(st);
    ZoRndr2DBatchSpritePx(st, to->x * 16, to->y * 16, to->w * 16, to->h * 16, kImpostorColour, 0,
                          float(from->x) / fw, float(from->y) / fh, float(from->x + from->w) / fw,
                          float(from->y + from->h) / fh);
    ZoRndr2DBatchClose(st);
    ZoRndrStreamClose(st);
    ZoRndrSetScissorOffset(uint32_t(keptOffset), uint32_t(keptOffset >> 32));
    ZoRndrSetScissor(uint32_t(keptScissor & 0x7FF), uint32_t(keptScissor >> 32 & 0x7FF),
                     uint32_t(keptScissor >> 16 & 0x7FF), uint32_t(keptScissor >> 48 & 0x7FF));
    return 1;
}

// ---- Debug view ----------------------------------------------------------------

void tbrDebugDraw(int mode) {
    TbrState &s = Tbr;
    if (!(mode & 1) || !s.copyMaterial || !ZoRndrInScene())
        return;
    constexpr int kX = 8, kY = 16, kSize = 256;
    ZoRndr2DSpritePx(kX * 16, kY * 16, kSize * 16, kSize * 16, 0x80808080u, s.copyMaterial, 0.0f,
                     0.0f, 1.0f, 1.0f);
    if (!(mode & 2))
        return;
    for (int x = 0; x <= kSize; x += 32)
        ZoRndr2DRectPx((kX + x) * 16, kY * 16, 16, kSize * 16, 0x80FFFFFFu, nullptr, 0);
    for (int y = 0; y <= kSize; y += 64)
        ZoRndr2DRectPx(kX * 16, (kY + y) * 16, kSize * 16, 16, 0x80FFFFFFu, nullptr, 0);
}
