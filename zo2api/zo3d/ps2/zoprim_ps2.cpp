// Immediate primitives. The 3D form writes each batch in the clipped
// primitive layout the upper VU1 program reads (relative to its double
// buffer: 2 the count, 3 + 3i and 4 + 3i vertex i, 5 + 3i its colour, 210
// the batch GIF tag; absolute 86 the fan template) and patches the batch's
// counts when it ends. The 2D form is one GIF packet of PACKED registers.
#include "zoprim_ps2.h"

#include <cstring>

#include "ps2dma.h"
#include "ps2packet.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zomath.h"
#include "zomtl.h"
#include "zoprim_ps2_local.h"
#include "zorndr.h"

// Turns vertices handed over one at a time into DMA packets: batches for VU1 in the 3D form, one
// GIF packet on the 2D stream in the other. A begin call opens the packet and sets st.open to 1 or
// 2, ZoPrimVertex picks its writer by that value, and the matching end call patches the counts and
// puts it back to 0. A begin call without packet room leaves st.open at 0, so the vertices and the
// end call that follow do nothing. Both forms share this one instance, so one primitive must end
// before another begins.
PrimState primState;

namespace {

PrimState &st = primState;

constexpr uint32_t kStRgbaXyz = uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2}));
constexpr uint32_t kRgbaStXyz = uint32_t(ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2}));
constexpr int kVertexBytes = 48;       // the larger form's vertex
constexpr int kBatchEndBytes = 4 * 48; // a batch's close and the next one's opening

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint32_t *PutTag(uint32_t *w, uint32_t nloop, uint32_t prim) {
    const uint64_t tag = ZoGifTag(nloop, ZOGIF_EOP, 1, prim, ZOGIF_PACKED, 3);
    return ZoQwPut(w, uint32_t(tag), uint32_t(tag >> 32), kStRgbaXyz, 0);
}

// The no-kick mark of the next vertex of a batch.
uint32_t Mark(int kind, int i) {
    switch (kind) {
    case ZOPRIM_TRIANGLES:
        return i % 3 != 2;
    case ZOPRIM_LINES:
        return i % 2 == 0;
    case ZOPRIM_LINESTRIP:
        return i < 1;
    default:
        return i < 2;
    }
}

void Vertex3D(float x, float y, float z, uint32_t colour, float u, float v) {
    const bool list = st.kind == ZOPRIM_TRIANGLES || st.kind == ZOPRIM_LINES;
    // A triangle list restarts without carrying vertices, so a batch must end on a whole triangle:
    // with a 40-entry batch it closes at 39, which is 13 triangles. Lines fit 40 evenly, and
    // strips carry two vertices over.
    const int full = st.kind == ZOPRIM_TRIANGLES ? ZOPRIM_BATCH - 1 : ZOPRIM_BATCH;
    if (st.count >= full) {
        ZoPrimBatchFinish();
        ZoPrimBatchStart(list ? 0 : 1);
    }
    // Asks for more than this vertex needs, because closing a full batch and opening the next
    // happen above, before this check, and neither tests for room. They rely on the space the
    // previous vertex asked for, including one word per colour.
    if (!ZoRndrPacketRoom(*st.write, 32 + kBatchEndBytes + 4 * ZOPRIM_BATCH))
        return;
    uint32_t *w = *st.write;
    const uint32_t one = Bits(1.0f);
    // The mark replaces the low byte of 1.0, so a vertex that must not draw carries 0x3F800001,
    // still 1.0 for practical purposes.
    w = ZoQwPut(w, Bits(x), Bits(y), Bits(z), (one & ~0xFFu) | Mark(st.kind, st.count));
    w = ZoQwPut(w, uint32_t(int32_t(u * 4096.0f)), uint32_t(int32_t(v * 4096.0f)), 0, 4096);
    *st.write = w;
    st.colours[st.count++] = colour;
}

void Vertex2D(float x, float y, float z, uint32_t colour, float u, float v) {
    if (!ZoRndrPacketRoom(*st.write, kVertexBytes + 32))
        return;
    uint32_t *w = *st.write;
    w = ZoQwPut(w, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, colour >> 24);
    w = ZoQwPut(w, Bits(u), Bits(v), Bits(1.0f), 0);
    // In pixel mode on a 640-wide target, x = 100 becomes 100 * 16 + (2048 - 320) * 16 = 29248, in
    // sixteenths of a pixel. The conversion to int cuts off any smaller fraction.
    w = ZoQwPut(w, uint32_t(int(x * st.scaleX + st.offsetX)),
                uint32_t(int(y * st.scaleY + st.offsetY)), uint32_t(int(z)), 0);
    *st.write = w;
}

// A coordinate mode's scale and offset, mapped onto the current target.
void MapMode(int mode) {
    switch (mode) {
    case ZOPRIM_COORD_PIXELS:
        st.scaleX = st.scaleY = 16.0f;
        st.offsetX = st.offsetY = 0.0f;
        break;
    case ZOPRIM_COORD_SIGNED:
        // Maps -1..1 onto 0..10240 and 0..3584, the 640 by 224 reference screen in sixteenths of a
        // pixel.
        st.scaleX = st.offsetX = 5120.0f;
        st.scaleY = st.offsetY = 1792.0f;
        break;
    case ZOPRIM_COORD_UNIT:
        st.scaleX = 10240.0f;
        st.scaleY = 3584.0f;
        st.offsetX = st.offsetY = 0.0f;
        break;
    default: // the previous scale and offset stay
        break;
    }
    int w = 0, h = 0;
    ZoRndrTargetSize(&w, &h);
    if (w <= 0 || h <= 0)
        w = ZoVideo.width, h = ZoVideo.height;
    const float sx = float(w) / 640.0f, sy = float(h) / 224.0f;
    // The mode's offset is in reference units too, so it scales with them.
    st.scaleX *= sx, st.scaleY *= sy;
    st.offsetX = st.offsetX * sx + float((2048 - w / 2) * 16);
    st.offsetY = st.offsetY * sy + float((2048 - h / 2) * 16);
}

} // namespace

void ZoPrimBegin(int kind, ZoMtl *mtl, const VuMtx *matrix) {
    st.kind = kind;
    if (kind == ZOPRIM_LINES || kind == ZOPRIM_LINESTRIP)
        st.batchPrim = st.templatePrim = ZOGS_PRIM_LINESTRIP;
    else
        st.batchPrim = ZOGS_PRIM_TRISTRIP, st.templatePrim = ZOGS_PRIM_TRIFAN;
    st.stream = &(mtl ? mtl : ZoMtlDefault3D())->stream;
    ZoRndrSetModelMatrix(matrix ? matrix : &ZoMtxIdentityConst, 2);
    ZoRndrStream *s = st.stream;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamLinkView(s);
    ZoRndrStreamLinkMatrixOnly(s);
    st.open = 0;
    if (!ZoRndrPacketRoom(s->tail, 32 + kBatchEndBytes))
        return;
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->mark = ZODMA_CLIPTRISTRIP3D;
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 86);
    w = PutTag(w, 0, st.templatePrim);
    s->tail = w;
    // Points at the stream's own tail, so a written vertex moves the stream forward at once and
    // ZoPrimEnd finds the end there.
    st.write = &s->tail;
    st.open = 1;
    ZoPrimBatchStart(0);
}

void ZoPrimBatchStart(int carry) {
    if (st.open != 1)
        return;
    uint32_t *w = *st.write;
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, 210, ZOVIF_UNPACK_REL);
    st.patchTag = w;
    w = PutTag(w, 0, st.batchPrim);
    *w++ = ZoVifUnpack(ZOVIF_V4_16, 1, 2, ZOVIF_UNPACK_REL);
    st.patchCount = w;
    *w++ = 0;
    *w++ = 0;
    *w++ = ZoVifStcycl(3, 2);
    st.patchUnpack = w;
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 0, 3, ZOVIF_UNPACK_REL);
    const int had = st.count;
    st.count = 0;
    if (carry && st.lastTwo && had >= 2) {
        std::memcpy(w, st.lastTwo, 64);
        // Bytes 12 and 44 are the low bytes of the two w words. Both become no-kick marks, since
        // the previous batch already drew what these vertices completed; the next vertex continues
        // the strip.
        reinterpret_cast<uint8_t *>(w)[12] = 1;
        reinterpret_cast<uint8_t *>(w)[44] = 1;
        w += 16;
        // The previous batch's last two colours (entries 38 and 39 of a full one).
        st.colours[0] = st.colours[had - 2];
        st.colours[1] = st.colours[had - 1];
        st.count = 2;
    }
    *st.write = w;
}

void ZoPrimBatchFinish() {
    if (st.open != 1)
        return;
    uint32_t *w = *st.write;
    const uint32_t n = uint32_t(st.count);
    // Taken before the colours are appended, while the write position still follows the last
    // vertex: two vertices of 32 bytes are 16 words.
    st.lastTwo = w - 16;
    // NLOOP counts vertices, the VU count registers and the unpack's NUM field quadwords, so 40
    // vertices give 40, 120 and 80; n << 17 is 2n placed at bit 16.
    st.patchTag[0] = (st.patchTag[0] & ~0xFFFFu) | (n & 0x7FFF) | 0x8000;
    st.patchCount[0] = (st.patchCount[0] & 0xFFFF0000u) | ((3 * n) & 0xFFFF);
    *st.patchUnpack = ZoVifUnpack(ZOVIF_V4_32, 0, 3, ZOVIF_UNPACK_REL) | n << 17;
    *w++ = ZoVifStcycl(3, 1);
    *w++ = ZoVifUnpack(ZOVIF_V4_8, n, 5, ZOVIF_UNPACK_REL | ZOVIF_UNPACK_USN);
    for (uint32_t i = 0; i < n; i++)
        *w++ = st.colours[i];
    *w++ = ZoVifStcycl(1, 1);
    *w++ = ZoVifMscal(0x300);
    *st.write = w;
}

void ZoPrimEnd() {
    if (st.open != 1)
        return;
    ZoPrimBatchFinish();
    ZoRndrStream *s = st.stream;
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(s->tail));
    ZoRndrStreamClose(s);
    st.open = 0;
}

void ZoPrimBegin2D(int kind, ZoMtl *mtl) {
    ZoRndrStream *s = ZoRndr2DStream;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamSetMaterial(s, mtl ? mtl : ZoMtlDefault2D());
    static const uint32_t kPrim[5] = {ZOGS_PRIM_TRIANGLE, ZOGS_PRIM_TRISTRIP, ZOGS_PRIM_LINE,
                                      ZOGS_PRIM_LINESTRIP, ZOGS_PRIM_SPRITE};
    if (kind >= 0 && kind < 5)
        st.batchPrim = kPrim[kind];
    st.kind = kind;
    // The coordinate mode is read once here, so a push or pop after this call has no effect on the
    // open primitive.
    MapMode(st.coordCount ? st.coords[st.coordCount - 1] : ZOPRIM_COORD_PIXELS);
    st.open = 0;
    if (!ZoRndrPacketRoom(s->tail, 64))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHE;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(0);
    ZoRndrOpenDirect = &ZoDmaOpenTag->vif[1];
    s->tail = static_cast<uint32_t *>(
        ZoGifTagOpen(p, 0, 1, 1, int(st.batchPrim), ZOGIF_PACKED, 3, kRgbaStXyz));
    st.write = &s->tail;
    st.open = 2;
}

void ZoPrimEnd2D() {
    if (st.open != 2)
        return;
    ZoRndrStream *s = ZoRndr2DStream;
    uint32_t *end = s->tail;
    ZoGifTagClose(end);
    // Counts the quadwords after the DIRECT word, GIF tag included: one vertex gives (16 + 48) /
    // 16 = 4.
    const uint32_t n = uint32_t(reinterpret_cast<uint8_t *>(end) -
                                reinterpret_cast<uint8_t *>(ZoRndrOpenDirect) - 4) /
                       16;
    *ZoRndrOpenDirect = (*ZoRndrOpenDirect & 0xFFFF0000u) | (n & 0xFFFF);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(end));
    ZoRndrStreamClose(s);
    st.open = 0;
}

void ZoPrimVertex(float x, float y, float z, uint32_t colour, float u, float v) {
    if (st.open == 1)
        Vertex3D(x, y, z, colour, u, v);
    else if (st.open == 2)
        Vertex2D(x, y, z, colour, u, v);
}

void ZoPrimPushCoordMode(int mode) {
    if (st.coordCount >= ZOPRIM_COORD_DEPTH) {
        ZO_ERROR("Prim coordinate stack depth overflow.");
        return;
    }
    st.coords[st.coordCount++] = mode;
}

void ZoPrimPopCoordMode() {
    if (st.coordCount > 0)
        st.coordCount--;
}

void ZoPrimResetCoordModes() {
    st.coordCount = 0;
    ZoPrimPushCoordMode(ZOPRIM_COORD_PIXELS);
}
