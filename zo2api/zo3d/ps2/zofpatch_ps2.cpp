// Fractal patches on VU1: one patch material whose stream carries, per
// frame, the constant block (projection, split rows, level-of-detail rows,
// fog, GIF templates and the random table) and then one small packet per
// patch. The patch program (zofpatch_vu1.cpp) tessellates what it is sent.
//
// VU1 data memory (quadwords):
//   1-16     the current patch: G (1-4), dir (5-8; their w the draw flags:
//            5 extras given, 6 flag 0x01, 7 flag 0x08, 8 128.0 or 8.0 as a
//            float), uv (9-12), pos (13-16)
//   0x200, 0x221, 0x242, 0x263  four GIF buffers of 33: PRMODE A+D header,
//            then the fan tag and 10 vertices of ST, RGBAQ, XYZ2
//   0x2bb-0x2ff  the constant block, row by row as ZoFPatchBegin lays it
//   0x300-0x3ff  the random table; per-patch extras in the w of its rows
#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "ps2packet.h"
#include "ps2txtr.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zofpatch.h"
#include "zofpatch_local.h"
#include "zofpatch_vu1.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zotrig.h"

namespace {

ZoFPatchState &st = ZoFPatchData;

constexpr uint32_t kVuPatch = 1, kVuBuffers = 0x200, kVuConst = 0x2bb, kVuWorldScreen = 0x2c9,
                   kVuQinv = 0x2e1, kVuLod = 0x2e8, kVuRef = 0x2fd, kVuTable = 0x300;
constexpr int kConstRows = 69, kBufferQw = 33;
constexpr float kRoughness = 0.47f;

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

constexpr auto Put = ZoFPatchPutQw;
constexpr auto PutRows = ZoFPatchPutRows;

// The stream linked, a CNT tag opened with its two VIF words: where its data goes.
uint32_t *Open(uint32_t v0, uint32_t v1) {
    ZoRndrStream *s = st.stream;
    ZoPacketChainLink(s);
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    p[-2] = v0;
    p[-1] = v1;
    return p;
}

// Closes the CNT at end, opens the NEXT and leaves the cursor behind it.
void Close(uint32_t *end) {
    ZoRndrStream *s = st.stream;
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(end));
    ZoRndrStreamClose(s);
}

// Room for a packet from where the next link puts it.
bool Room(int quadwords) {
    if (!st.stream)
        return false;
    const void *at = st.stream->head ? static_cast<const void *>(st.stream->tail)
                                     : static_cast<const void *>(ZoRndrPacketCursor);
    return ZoRndrPacketRoom(at, 16 * (quadwords + 2));
}

void Invert(VuMtx *out, const VuMtx &m) {
    // General 4 x 4 inverse by cofactors.
    const float *a = &m.m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    const float r = det != 0.0f ? 1.0f / det : 0.0f;
    for (int i = 0; i < 16; i++)
        (&out->m[0][0])[i] = inv[i] * r;
}

void UpdateQ() {
    ZoMtxMul4x4(&st.Q, &st.P, &st.S);
    Invert(&st.Qinv, st.Q);
}

// The 16 level-of-detail rows, the terminating GIF tag and the fog row.
uint32_t *DetailRows(uint32_t *p, int levels, float size, float detail, float fogFar, float fogNear,
                     bool begin, int flag) {
    for (int i = 0; i < 16; i++) {
        const float s = 2.0f * size / std::ldexp(1.0f, levels + i);
        const float a = std::pow(kRoughness, float(levels + 1 + i));
        float w = begin ? 0.25f * std::ldexp(1.0f, levels + i) : 0.0f;
        if (begin && flag && i < 3)
            w = std::ldexp(1.0f, levels);
        const float row[4] = {s, s * detail != 0.0f ? -1.0f / (s * detail) : 0.0f, a, w};
        p = Put(p, row);
    }
    const uint64_t end = ZoGifTag(0, ZOGIF_EOP, 1, 5, ZOGIF_PACKED, 0);
    p = ZoQwPut(p, uint32_t(end), uint32_t(end >> 32), 0, 0);
    if (fogNear == 0.0f && fogFar == 0.0f)
        fogNear = 10000.0f, fogFar = 9999.0f;
    const float fog[4] = {fogNear, 128.0f / (fogFar - fogNear), 0.0f, 0.0f};
    return Put(p, fog);
}

uint32_t *FanTag(uint32_t *p, uint32_t eop) {
    const uint64_t t = ZoGifTag(10, eop, 1, 5, ZOGIF_PACKED, 3);
    return ZoQwPut(p, uint32_t(t), uint32_t(t >> 32),
                   uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})), 0);
}

// Steps 5 and 6 of a patch's packet at p, as a CNT whose VIF words are
// already written: 16 quadwords of patch, then the extras or the start.
// With ret, the packet is a subroutine: the first CNT (or RET) and a RET.
uint32_t *PatchBody(uint32_t *p, const ZoFPatch *patch, const uint32_t *extras, uint32_t flags) {
    for (const auto &row : patch->G)
        p = Put(p, row);
    for (int c = 0; c < 4; c++) {
        float d[4] = {patch->dir[c][0], patch->dir[c][1], patch->dir[c][2], 0.0f};
        std::memcpy(p, d, 16);
        if (c == 0)
            p[3] = extras ? 1 : 0;
        else if (c == 1)
            p[3] = flags & ZOFPATCH_FLAG1;
        else if (c == 2)
            p[3] = flags & ZOFPATCH_SECOND_PASS;
        else
            p[3] = Bits(flags & ZOFPATCH_WIDE ? 128.0f : 8.0f);
        p += 4;
    }
    for (const auto &row : patch->uv)
        p = Put(p, row);
    for (const auto &row : patch->pos)
        p = Put(p, row);
    return p;
}

uint32_t ExtrasQw(uint32_t flags) {
    return flags & ZOFPATCH_SHORT_EXTRAS ? 21 : 64;
}

// The extras' tags after the patch's CNT: mask, masked REF, then the start
// tag (CNT, or RET for a subroutine). Returns the end.
uint32_t *ExtrasTags(uint32_t *p, const uint32_t *extras, uint32_t flags, uint32_t lastId) {
    const uint32_t qw = ExtrasQw(flags);
    p = ZoDmaTagPut(p, 0, 0, ZODMA_CNT, 0, ZOVIF_CODE_STMASK, 0x3f);
    p = ZoDmaTagPut(p, qw, 0, ZODMA_REF, ZoAddr(extras), ZOVIF_CODE_FLUSHE,
                    ZoVifUnpackMasked(ZOVIF_S_32, 4 * qw, kVuTable));
    return ZoDmaTagPut(p, 0, 0, lastId, 0, ZOVIF_CODE_NOP, ZoVifMscal(0));
}

} // namespace

void ZoFPatchSetMaterialOrder(int16_t sortLevel, int plane) {
    st.sortLevel = sortLevel;
    st.plane = plane;
}

ZoMtl *ZoFPatchMaterial() {
    return st.mtl;
}

void ZoFPatchBeginFrame() {
    if (!st.mtl) {
        ZoMtl *m = ZoMtlCreateOnPlane(1, st.plane);
        m->sortLevel = st.sortLevel;
        ZoMtlUpdate(m);
        st.mtl = m;
        st.stream = &m->stream;
    }
    // After the update, whose program choice it replaces; every frame, so
    // that an update of the material in between cannot leave it without.
    st.mtl->stream.program = ZoFPatchProgramImage();
    ZoFPatchTable();
}

void ZoFPatchRelease() {
    if (st.mtl)
        ZoMtlRelease(st.mtl);
    st.mtl = nullptr;
    st.stream = nullptr;
}

void ZoFPatchSetProjection(float fov, float aspect, float nearZ, float farZ) {
    st.fov = fov, st.aspect = aspect, st.nearZ = nearZ, st.farZ = farZ;
    const int units = int(fov * 5215.19f);
    const int index = ((units / 2) % ZOSIN_TABLE_SIZE + ZOSIN_TABLE_SIZE) % ZOSIN_TABLE_SIZE;
    const float s = ZoSinTable[index];
    const float c = ZoSinTable[(index + ZOSIN_TABLE_SIZE / 4) % ZOSIN_TABLE_SIZE];
    const float cot = s != 0.0f ? c / s : 0.0f;
    st.P = ZoMtxZeroConst;
    st.P.m[0][0] = aspect * cot;
    st.P.m[1][1] = cot;
    st.P.m[2][2] = farZ / (farZ - nearZ);
    st.P.m[2][3] = 1.0f;
    st.P.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    st.S = *ZoCameraGetScreenMtx();
    const float t = (cot != 0.0f ? 1.0f / cot : 0.0f) / (aspect != 0.0f ? aspect : 1.0f);
    const float n = 1.0f / std::sqrt(t * t + 1.0f);
    const float planes[4][3] = {{-n, 0, t * n}, {n, 0, t * n}, {0, c, s}, {0, -c, s}};
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 4; i++)
            st.planes[k][i] = planes[i][k];
    for (float &v : st.planes[3])
        v = 1.0f;
    ZoFPatchSetDepthRange(nearZ, farZ);
}

void ZoFPatchSetDepthRange(float nearZ, float farZ) {
    st.P.m[2][2] = farZ / (farZ - nearZ);
    st.P.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    UpdateQ();
    if (!Room(5))
        return;
    uint32_t *p = Open(ZOVIF_CODE_NOP, ZOVIF_CODE_NOP);
    p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_FLUSHE, ZOVIF_CODE_NOP,
                ZoVifUnpack(ZOVIF_V4_32, 4, kVuQinv));
    Close(PutRows(p, st.Qinv));
}

void ZoFPatchBegin(int levels, int flag, float size, float bound, float detail, float fogFar,
                   float fogNear, float nearOverride) {
    const ZoCamera *cam = ZoCameraGetCurrent();
    // The camera's field of view is the half angle; the patch projection
    // takes the whole one.
    ZoFPatchSetProjection(2.0f * cam->fov, cam->aspect, cam->nearclip, cam->farclip);
    if (!Room(8 + 132 + 1 + kConstRows + 4 * 4 + 4))
        return;
    ZoRndrStream *s = st.stream;
    ZoPacketChainLink(s);
    uint32_t *p = s->tail;
    // 1: the random table by reference.
    p = ZoDmaTagPut(p, 256, 0, ZODMA_REF, ZoAddr(ZoFPatchTable()), ZOVIF_CODE_FLUSHE,
                    ZoVifUnpack(ZOVIF_V4_32, 256, kVuTable));
    // 2-4: the buffers filled with 128, the constant block, the headers.
    uint32_t *cnt = static_cast<uint32_t *>(ZoDmaTagOpenCnt(p));
    cnt[-2] = ZOVIF_CODE_FLUSHE;
    cnt[-1] = ZoVifUnpack(ZOVIF_V4_32, 132, kVuBuffers);
    p = cnt;
    for (int i = 0; i < 132; i++)
        p = ZoQwPut(p, 128, 128, 128, 128);
    p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_FLUSHE,
                ZoVifUnpack(ZOVIF_V4_32, kConstRows, kVuConst));
    const float r0[4] = {1.0f, 0.125f, bound * 1.732f / std::ldexp(1.0f, levels), 0.0f};
    p = Put(p, r0);
    p = FanTag(p, 0);
    static const float kMid[2][4] = {{-0.75f, -0.125f, -0.125f, 0.75f},
                                     {0.5f, 0.125f, -0.125f, 0.5f}};
    p = PutRows(p, *ZoFPatchSplitRows(0));
    p = Put(p, kMid[0]);
    p = Put(p, kMid[1]);
    p = PutRows(p, *ZoFPatchSplitRows(1));
    p = Put(p, kMid[0]);
    p = Put(p, kMid[1]);
    VuMtx ws;
    ZoMtxMul4x4(&ws, ZoCameraGetViewMtx(), &st.Q);
    p = PutRows(p, ws);
    static constexpr uint32_t kTable[64] = {
        6, 6, 6, 6,  10, 12, 20, 6, 12, 8, 6,  16, 12, 12, 6,  6, 6,  16, 22, 14, 6, 6,
        6, 6, 6, 16, 6,  16, 6,  6, 6,  6, 20, 6,  18, 22, 20, 6, 20, 6,  6,  6,  6, 6,
        6, 6, 6, 6,  22, 22, 6,  6, 6,  6, 6,  6,  6,  6,  6,  6, 6,  6,  6,  6};
    for (int i = 0; i < 16; i++)
        p = ZoQwPut(p, kTable[4 * i], kTable[4 * i + 1], kTable[4 * i + 2], kTable[4 * i + 3]);
    for (const auto &row : st.planes)
        p = Put(p, row);
    p = PutRows(p, st.Qinv);
    const float range[4] = {nearOverride != 0.0f ? nearOverride : st.nearZ, st.farZ, size, size};
    p = Put(p, range);
    const float ones[4] = {1, 1, 1, 1};
    p = Put(p, ones);
    p = FanTag(p, ZOGIF_EOP);
    p = DetailRows(p, levels, size, detail, fogFar, fogNear, true, flag);
    p = ZoQwPut(p, 0, 4, 36, 40);
    p = ZoQwPut(p, 0, 2, 18, 20);
    p = ZoQwPut(p, 0, 1, 9, 10);
    const float ref[4] = {0, 1, 0, 0};
    p = Put(p, ref);
    const float sixty[4] = {64, 64, 64, 128};
    p = Put(p, sixty);
    p = Put(p, sixty);
    for (int b = 0; b < 4; b++) {
        p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_FLUSHE,
                    ZoVifUnpack(ZOVIF_V4_32, 3, kVuBuffers + uint32_t(b * kBufferQw)));
        const uint64_t ad = ZoGifTag(1, 0, 0, 0, ZOGIF_PACKED, 1);
        p = ZoQwPut(p, uint32_t(ad), uint32_t(ad >> 32), ZOGIF_AD, 0);
        p = ZoQwPut(p, (b & 1) ? 0x258u : 0x58u, 0, ZOGS_PRMODE, 0);
        p = FanTag(p, (b & 1) ? ZOGIF_EOP : 0);
    }
    // 5: FRAME_1 through PATH2 with the alpha plane masked.
    p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_FLUSHA, ZoVifDirect(2));
    const uint64_t gt = ZoGifTag(1, ZOGIF_EOP, 0, 0, ZOGIF_PACKED, 1);
    p = ZoQwPut(p, uint32_t(gt), uint32_t(gt >> 32), ZOGIF_AD, 0);
    const uint64_t frame = (ZoRndrGetFrameReg() & 0xFFFFFFFFull) | (0xFF000000ull << 32);
    p = ZoQwPut(p, uint32_t(frame), uint32_t(frame >> 32), ZOGS_FRAME_1, 0);
    Close(p);
}

void ZoFPatchSetDetail(int levels, float size, float detail, float fogFar, float fogNear) {
    if (!Room(19))
        return;
    uint32_t *p = Open(ZOVIF_CODE_FLUSHE, ZoVifUnpack(ZOVIF_V4_32, 18, kVuLod));
    Close(DetailRows(p, levels, size, detail, fogFar, fogNear, false, 0));
}

void ZoFPatchSetCamera(const float vector[4]) {
    if (!Room(8))
        return;
    uint32_t *p = Open(ZOVIF_CODE_NOP, ZOVIF_CODE_NOP);
    p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_FLUSHE, ZOVIF_CODE_NOP,
                ZoVifUnpack(ZOVIF_V4_32, 4, kVuWorldScreen));
    p = PutRows(p, *ZoCameraGetWorldScreenMtx());
    p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_FLUSHE, ZOVIF_CODE_NOP,
                ZoVifUnpack(ZOVIF_V4_32, 1, kVuRef));
    Close(Put(p, vector));
}

void ZoFPatchDraw(const ZoFPatch *patch, const uint32_t *extras, uint32_t flags) {
    ZoRndrStream *s = st.stream;
    if (!Room(64))
        return;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    if (s->texture != patch->tex) {
        s->mtl = nullptr;
        s->texture = 0;
    }
    if (patch->mtl) {
        patch->mtl->texture = patch->tex;
        ZoRndrStreamSetMaterial(s, patch->mtl);
    }
    uint32_t *p = s->tail;
    if ((flags & ZOFPATCH_SECOND_PASS) && patch->mtl2) {
        ZoMtl *m2 = patch->mtl2;
        m2->texture = patch->tex2;
        p = static_cast<uint32_t *>(ZoTexSet(p, patch->tex2, m2->context));
        p = static_cast<uint32_t *>(ZoDmaTagOpenCall(p, ZoMtlGetPacket(m2)));
        p = static_cast<uint32_t *>(ZoRndrEmitZbufRegs(p, ZoMtlGetDepthWriteFlag(m2)));
    }
    uint32_t *cnt = static_cast<uint32_t *>(ZoDmaTagOpenCnt(p));
    cnt[-2] = ZOVIF_CODE_FLUSHE;
    cnt[-1] = ZoVifUnpack(ZOVIF_V4_32, 16, kVuPatch);
    p = PatchBody(cnt, patch, extras, flags);
    if (extras) {
        p = static_cast<uint32_t *>(ZoDmaTagClose(p));
        p = ExtrasTags(p, extras, flags, ZODMA_CNT);
        ZoDmaOpenTag = reinterpret_cast<ZoDmaTag *>(p - 4);
    } else {
        p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZoVifMscal(0));
    }
    Close(p);
}

void ZoFPatchDrawSimple(const ZoFPatch *patch, uint32_t flags) {
    ZoFPatchDraw(patch, nullptr, flags);
}

void ZoFPatchDrawList(const ZoFPatch *patches, int count, uint32_t flags) {
    for (int i = 0; i < count; i++)
        ZoFPatchDraw(&patches[i], nullptr, flags);
}

void *ZoFPatchBuildPacket(const ZoFPatch *patch, const uint32_t *extras, uint32_t flags,
                          void *buffer) {
    if (ZoAddr(buffer) & 0xf) {
        ZoAssert(__FILE__, __LINE__, "!(ptr.intaddr&0xf)");
        return buffer;
    }
    uint32_t *p = static_cast<uint32_t *>(buffer);
    uint32_t *tag = p;
    p = ZoDmaTagPut(p, 0, 0, extras ? ZODMA_CNT : ZODMA_RET, 0, ZOVIF_CODE_FLUSHE,
                    ZoVifUnpack(ZOVIF_V4_32, 16, kVuPatch));
    p = PatchBody(p, patch, extras, flags);
    if (!extras)
        p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZoVifMscal(0));
    tag[0] |= uint32_t(p - tag) / 4 - 1;
    if (extras)
        p = ExtrasTags(p, extras, flags, ZODMA_RET);
    return p;
}

void ZoFPatchCallPacket(const void *packet) {
    ZoRndrStream *s = st.stream;
    if (!Room(1))
        return;
    if (!s->head)
        ZoPacketChainLink(s);
    // The CALL takes the open NEXT's place; a new NEXT behind it keeps the
    // chain's write position off the CALL, so the next link cannot patch it.
    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, packet));
    ZoRndrStreamClose(s);
}

void ZoFPatchEnd() {
    ZoRndrStream *s = st.stream;
    if (!Room(1))
        return;
    ZoPacketChainLink(s);
    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, ZoRndrMicrocodeBlock(6)));
    ZoRndrStreamClose(s);
}
