// The patch sphere on the main processor: the transforms, the camera-facing
// frame and the horizon, the tolerance table scaled by the radius, the face
// corners and templates, then per face its height samples (by reference),
// its material and its parameters with a start of the tessellation program.
// The sphere program is uploaded at the stream's upper program address
// before the faces and the stream's own program put back after them.
#include "zosphere.h"

#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "ps2packet.h"
#include "zo3d_state.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zofpatch_vu1.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zosphere_local.h"

// Draws a sphere as six faces by appending one DMA sequence to the material's stream. ZoSphereDraw
// calls in the sphere program, sends one constant block shared by the six faces, then per face an
// optional pair of height references, an optional material, a four-quadword header and a program
// start. ZoSphereData holds the switches it reads, and ZoSphereModuleReset renews that record in
// place. ZoRndrStreamSetPrmodeCont stands apart from this path and writes a single register to a
// stream.
constinit ZoSphereState ZoSphereData{};
// References into the record, not copies: a reset rebuilds the record at the same address, so they
// stay bound and show the renewed values.
int &ZoSphereEnable = ZoSphereData.enable, &ZoSphereWireframe = ZoSphereData.wireframe;
float &ZoSphereHorizonOverride = ZoSphereData.horizonOverride;

// {CNT, FLUSHA, DIRECT} with one A+D pair, PRMODECONT = 0, then a NEXT tag
// left open at the frame packet cursor.
void ZoRndrStreamSetPrmodeCont(ZoRndrStream *s) {
    ZoPacketChainLink(s);
    // 48 bytes are three quadwords: the DMA tag with its two VIF codes, the GIF tag and one
    // register pair.
    if (!ZoRndrPacketRoom(s->tail, 48))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHA;
    // DIRECT counts the quadwords after the DMA tag: the GIF tag and its pair, so 2. Another
    // register pair would raise this count, the GIF tag's and the room asked for above.
    ZoDmaOpenTag->vif[1] = ZoVifDirect(2);
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 1, 1, 0, 0, 0, 1, ZOGIF_AD));
    p = ZoQwPut(p, 0, 0, ZOGS_PRMODECONT, 0);
    ZoGifTagClose(p);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    ZoRndrStreamClose(s);
}

void ZoSphereModuleReset() {
    Zo3dStateRenew(ZoSphereData);
}

namespace {

// One over the square root of three, which puts the corners on the unit sphere: 3 * 0.57735 *
// 0.57735 = 1.
constexpr float kK = 0.57735027f;
// (+,+,+), (+,+,-), (+,-,+), (+,-,-), (-,+,+), (-,+,-), (-,-,+), (-,-,-).
constexpr float kCorners[8][4] = {{kK, kK, kK, 1},   {kK, kK, -kK, 1},  {kK, -kK, kK, 1},
                                  {kK, -kK, -kK, 1}, {-kK, kK, kK, 1},  {-kK, kK, -kK, 1},
                                  {-kK, -kK, kK, 1}, {-kK, -kK, -kK, 1}};
// Each face's corners in grid order (u 0 v 0, u 1 v 0, u 0 v 1, u 1 v 1).
constexpr uint32_t kFaces[6][4] = {{3, 1, 2, 0}, {6, 4, 7, 5}, {5, 1, 4, 0},
                                   {6, 2, 7, 3}, {2, 0, 6, 4}, {7, 5, 3, 1}};
// The first two values run through u and v in the order of a kFaces row, so entry n belongs to the
// n-th corner of a face.
constexpr float kTexCorners[4][4] = {{0, 0, 1, 1}, {1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 1, 0}};
// Values for radius 1; ZoSphereDraw multiplies them by the radius. From the third entry on, each
// is about half the one before.
constexpr float kTolerance[10] = {0.81649f, 0.51941f, 0.27528f, 0.13913f, 0.06986f,
                                  0.03496f, 0.01748f, 0.00874f, 0.00437f, 0.00218f};
// The face unpack has the same target address as the whole block but a length of four, so it
// replaces just the leading slots and leaves the matrices and tables behind them in place.
constexpr uint32_t kUnpackBlock = ZoVifUnpack(ZOVIF_V4_32, ZOSPHERE_VU_BLOCK_QW, ZOSPHERE_VU_BLOCK),
                   kUnpackFace = ZoVifUnpack(ZOVIF_V4_32, 4, ZOSPHERE_VU_BLOCK),
                   kUnpackHeights[2] = {ZoVifUnpack(ZOVIF_S_32, 148, ZOSPHERE_VU_HEIGHTS),
                                        ZoVifUnpack(ZOVIF_S_32, 148, ZOSPHERE_VU_HEIGHTS + 148)};
// 148 floats are 592 bytes or 37 quadwords, the count in the REF tags. Being whole quadwords, the
// second half is aligned for DMA whenever the first is.
constexpr int kHalfSamples = 148;

constexpr auto Put = ZoFPatchPutQw;
constexpr auto PutRows = ZoFPatchPutRows;
// A zero vector is left as it is instead of being divided by zero; ZoSphereDraw relies on this
// when the eye sits at the centre.
void Normalise(float *v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f)
        for (int k = 0; k < 3; k++)
            v[k] /= l;
}
// The output must not be one of the inputs, as o[0] is written before a[0] and b[0] are read for
// the other components.
void Cross(float *o, const float *a, const float *b) {
    o[0] = a[1] * b[2] - a[2] * b[1];
    o[1] = a[2] * b[0] - a[0] * b[2];
    o[2] = a[0] * b[1] - a[1] * b[0];
}
uint32_t *Tag(uint32_t *p, int prim) {
    const uint64_t t = ZoGifTag(0, ZOGIF_EOP, 1, uint32_t(prim), ZOGIF_PACKED, 3);
    return ZoQwPut(p, uint32_t(t), uint32_t(t >> 32),
                   uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})), 0);
}

} // namespace

// The unnamed parameters are ignored. With faceMtls null, the six faces use the stream's current
// material; otherwise six entries are read. A null entry in heights draws that face without
// samples.
void ZoSphereDraw(ZoMtl *mtl, const VuMtx *transform, int depth, uint32_t, uint32_t, uint32_t,
                  uint32_t, ZoMtl *const *faceMtls, float radius, float, float,
                  const float *const *heights, uint32_t) {
    const ZoSphereState &st = ZoSphereData;
    if (!st.enable)
        return;
    if (heights && depth != 4) {
        ZO_ERROR("Patch sphere rendering with height field requires depth of 4.");
        return;
    }
    // Just the three axis rows are scaled, so the sphere grows about its own centre: with radius
    // 10 a corner component of 0.577 becomes 5.77 while the translation row stays put.
    VuMtx scaled = *transform;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            scaled.m[r][c] *= radius;
    VuMtx ts, tv, guard, tg;
    ZoMtxMul4x4(&ts, &scaled, ZoCameraGetWorldScreenMtx());
    ZoMtxMul4x4(&tv, &scaled, ZoCameraGetViewMtx());
    ZoCameraGetClipMtxs(nullptr, &guard);
    ZoMtxMul4x4(&tg, &scaled, &guard);
    const ZoCamera *cam = ZoCameraGetCurrent();
    const float *eye = cam->mtx.m[3];
    float d[4] = {transform->m[3][0] - eye[0], transform->m[3][1] - eye[1],
                  transform->m[3][2] - eye[2], 0.0f};
    const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (dist > 0.0f)
        for (int k = 0; k < 3; k++)
            d[k] /= dist;
    // An auxiliary vector off d: its largest component negated.
    float aux[3] = {d[0], d[1], d[2]};
    // Example: d = (0, 0, 1) gives aux (0, 0, -1), then (1, 0, -1) after the added 1. The cross
    // products then yield u = (0, 1, 0) and v = (1, 0, 0), both at right angles to d.
    int big = 0;
    for (int k = 1; k < 3; k++)
        if (std::fabs(aux[k]) > std::fabs(aux[big]))
            big = k;
    aux[big] = -aux[big];
    aux[(big + 1) % 3] += 1.0f; // not parallel even when d lies on an axis
    Normalise(aux);
    float u[4] = {0, 0, 0, 0}, v[4] = {0, 0, 0, 0};
    Cross(u, d, aux);
    Normalise(u);
    Cross(v, u, d);
    Normalise(v);
    // Distance from the eye along d to the plane of the circle where the view lines touch the
    // sphere: at distance 10 and radius 6 it is 10 - 36 / 10 = 6.4. An override of 0 means compute
    // it.
    const float horizon = st.horizonOverride != 0.0f ? st.horizonOverride
                          : dist > 0.0f              ? dist - radius * radius / dist
                                                     : 0.0f;
    ZoRndrStream *s = &mtl->stream;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    // Face 0's material goes in ahead of the sphere program, which is why the face loop sets
    // materials from face 1 on.
    if (faceMtls)
        ZoRndrStreamSetMaterial(s, faceMtls[0]);
    if (!ZoRndrPacketRoom(s->tail, 16 * (2 + ZOSPHERE_VU_BLOCK_QW + 6 * 9 + 2)))
        return;
    uint32_t *p = s->tail;
    p = static_cast<uint32_t *>(ZoDmaTagOpenCall(p, ZoSphereProgramImage()));
    p = ZoDmaTagPut(p, ZOSPHERE_VU_BLOCK_QW, 0, ZODMA_CNT, 0, ZOVIF_CODE_FLUSHE, kUnpackBlock);
    uint32_t *block = p;
    p = ZoQwPut(p, 0, 0, 0, 0); // the face slots, written per face
    p = ZoQwPut(p, 0, 0, 0, 0);
    p = ZoQwPut(p, 0, 0, 0, 0);
    p = ZoQwPut(p, 0, 0, 0, 0);
    p = PutRows(p, ts);
    p = PutRows(p, tv);
    p = PutRows(p, tg);
    const float eyeRow[4] = {eye[0], eye[1], eye[2], 1.0f};
    p = Put(p, eyeRow);
    p = Put(p, d);
    p = Put(p, u);
    p = Put(p, v);
    for (float t : kTolerance) {
        const float row[4] = {t * radius, t * radius, t * radius, t * radius};
        p = Put(p, row);
    }
    const float h[4] = {horizon, float(depth), radius, 0.0f};
    p = Put(p, h);
    for (const auto &c : kCorners)
        p = Put(p, c);
    for (const auto &c : kTexCorners)
        p = Put(p, c);
    const float colour[4] = {100, 100, 100, 0};
    p = Put(p, colour);
    p = Tag(p, st.wireframe ? ZOGS_PRIM_LINESTRIP : ZOGS_PRIM_TRISTRIP);
    p = Tag(p, ZOGS_PRIM_TRIFAN);
    // The DMA tag and the unpack code already promise ZOSPHERE_VU_BLOCK_QW quadwords, so the data
    // is filled up to exactly that. Rows added above must still fit within the constant.
    while (p < block + 4 * ZOSPHERE_VU_BLOCK_QW)
        p = ZoQwPut(p, 0, 0, 0, 0);
    for (int f = 0; f < 6; f++) {
        // The samples are referenced, not copied, so the arrays must stay unchanged until the DMA
        // has read them. FLUSHE waits for the previous face's program before its heights are
        // replaced.
        if (heights && heights[f])
            for (int half = 0; half < 2; half++)
                p = ZoDmaTagPut(p, 37, 0, ZODMA_REF, ZoAddr(heights[f] + half * kHalfSamples),
                                ZOVIF_CODE_FLUSHE, kUnpackHeights[half]);
        if (faceMtls && f > 0) {
            // The material is appended at the stream's tail, so the local cursor is stored there
            // first and read back afterwards. The room is then checked again, because the first
            // estimate did not count material packets.
            s->tail = p;
            ZoRndrStreamSetMaterial(s, faceMtls[f]);
            p = s->tail;
            if (!ZoRndrPacketRoom(p, 16 * 8 * (6 - f) + 32))
                return;
        }
        p = ZoDmaTagPut(p, 5, 0, ZODMA_CNT, 0, ZOVIF_CODE_FLUSHE, kUnpackFace);
        p = ZoQwPut(p, kFaces[f][0], kFaces[f][1], kFaces[f][2], kFaces[f][3]);
        p = ZoQwPut(p, uint32_t(f), heights && heights[f] ? 1u : 0u, uint32_t(depth), 0);
        p = ZoQwPut(p, 0, 0, 0, 0);
        p = ZoQwPut(p, 0, 0, 0, 0);
        // The fifth quadword of the tag lies past the four unpacked ones, so it is read as VIF
        // codes: three NOPs fill it and the last word starts the program on this face.
        p = ZoQwPut(p, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP,
                    ZoVifMscal(ZOSPHERE_VU_START));
    }
    if (s->program)
        p = static_cast<uint32_t *>(ZoDmaTagOpenCall(p, s->program));
    s->tail = p;
    ZoRndrStreamClose(s);
}

void ZoSphereDrawDefault(ZoMtl *mtl, const VuMtx *transform, int depth, uint32_t word,
                         uint32_t word1, uint32_t word2, uint32_t word3, ZoMtl *const *faceMtls,
                         float radius, float f1, float f2, const float *const *heights) {
    ZoSphereDraw(mtl, transform, depth, word, word1, word2, word3, faceMtls, radius, f1, f2,
                 heights, 0);
}
