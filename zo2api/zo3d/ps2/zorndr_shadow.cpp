// Joint shadows: the stencil splines that shape the light falling through an
// opening, and the projection packet an object's joints share by CALL. The
// stencil list holds pointers into loaded scenes and is emptied by the
// effect reset whenever those scenes are freed.
#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "ps2packet.h"
#include "zocamera.h"
#include "zorndr.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"
#include "zospline.h"
#include "zotrig.h"

using namespace zorndr;

namespace {
constexpr int kStencilMax = ShadowState::kStencilMax;
ZoSplineRec *(&stencils)[kStencilMax] = rndr.shadow.stencils;
int &stencilCount = rndr.shadow.stencilCount;
float (&ring)[8][3] = rndr.shadow.ring;

// Where the projection packet puts its data, relative to the double buffer
// but the fan template (absolute, as the meshes' header has it).
constexpr uint32_t kFanAt = 0x56, kStripAt = 0xD2, kWordAt = 0xAF, kRingAt = 0xB0;
constexpr int kSteepest = 8192; // 45 degrees below the horizon at least

float Sin(int a) {
    return ZoSinTable[(a >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}
float Cos(int a) {
    return Sin(a + 16384);
}
uint32_t F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint32_t *Template(uint32_t *w, uint32_t nloop, uint32_t prim) {
    const uint64_t tag = ZoGifTag(nloop, ZOGIF_EOP, 1, prim, ZOGIF_PACKED, 3);
    return ZoQwPut(w, uint32_t(tag), uint32_t(tag >> 32),
                   uint32_t(ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})), 0);
}

// The direction raised to 45 degrees at least (its length kept) and the
// packet for it; the ring lies about it at unit distance.
void *Projection(float d[3], void *packet) {
    const float horizontal = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    const float length = std::sqrt(horizontal * horizontal + d[1] * d[1]);
    const int yaw = ZoAtan2Angle(d[0], d[2]);
    int pitch = ZoAtan2Angle(-d[1], horizontal);
    if (pitch < kSteepest)
        pitch = kSteepest;
    const float cy = Cos(yaw), sy = Sin(yaw), cp = Cos(pitch), sp = Sin(pitch);
    d[0] = length * cp * sy;
    d[1] = -length * sp;
    d[2] = length * cp * cy;
    // Two axes square to the raised direction: across it level, and up it.
    const float across[3] = {cy, 0.0f, -sy}, up[3] = {sp * sy, cp, sp * cy};
    uint32_t *w = static_cast<uint32_t *>(
        ZoDmaTagOpenRetVif(packet, ZoVifStcycl(1, 1), ZoVifUnpack(ZOVIF_V4_32, 1, kFanAt)));
    w = Template(w, 0, ZOGS_PRIM_TRIFAN);
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, kStripAt, ZOVIF_UNPACK_REL);
    w = Template(w, 18, ZOGS_PRIM_TRISTRIP);
    *w++ = ZoVifUnpack(ZOVIF_S_32, 1, kWordAt, ZOVIF_UNPACK_REL);
    *w++ = 54;
    *w++ = ZoVifUnpack(ZOVIF_V3_32, 8, kRingAt, ZOVIF_UNPACK_REL);
    for (int k = 0; k < 8; k++) {
        const float c = Cos(k * 8192), s = Sin(k * 8192);
        for (int a = 0; a < 3; a++) {
            ring[k][a] = c * across[a] + s * up[a];
            *w++ = F(ring[k][a]);
        }
    }
    return ZoDmaTagClose(w);
}
} // namespace

void *ZoRndrShadowProjection(float direction[3], void *packet) {
    return Projection(direction, packet);
}

void *ZoRndrShadowProjectionFromParams(void *packet) {
    const HGobjState &hg = rndr.hgobj;
    // A vertical projection's flag: its y and z are height limits.
    float d[3] = {0.0f, -1.0f, 0.0f};
    if (hg.shadowDir[0] < 65536.0f)
        std::memcpy(d, hg.shadowDir, sizeof d);
    return Projection(d, packet);
}

const float (*ZoRndrShadowRing())[3] {
    return ring;
}

void ZoRndrStencilSplinesAdd(const ZoGScn *scene) {
    stencilCount +=
        ZoSplineFindMulti(scene, "stencil", stencils + stencilCount, kStencilMax - stencilCount);
}

int ZoRndrStencilSplineCount() {
    return stencilCount;
}

ZoGScnSpline *ZoRndrStencilSpline(int i) {
    return i >= 0 && i < stencilCount ? stencils[i] : nullptr;
}

// The stencil list points into scenes: emptied whenever a scene is freed.
void ZoRndrEffectReset() {
    stencilCount = 0;
    for (ZoRndrGroundQuad &g : rndr.spare.ground)
        g.life = 0;
}

// ---- The records' shape packets ---------------------------------------------

namespace {

constexpr uint32_t kCameraAt = 0xA5, kEntryAt = 0xAB, kMeshPairAt = 0x02, kMeshesAt = 0x06,
                   kMeshHeaderAt = 0xBE;
constexpr int kMeshBatch = 16; // a batch closes before it reaches this many

const void *&projection = rndr.shadow.projection;

uint32_t *PutFloats(uint32_t *w, const float *f, int n) {
    std::memcpy(w, f, 4 * size_t(n));
    return w + n;
}

// The six quadwords every shape program reads: the camera and heightMax, the
// joint's matrix, the scaled direction and heightMin.
uint32_t *PutFrame(uint32_t *w, const ZoRndrShadowRecord *r, const float d[3], float heightMax,
                   float heightMin) {
    const ZoCamera *camera = ZoCameraGetCurrent();
    const float cam[4] = {camera->mtx.m[3][0], camera->mtx.m[3][1], camera->mtx.m[3][2], heightMax};
    w = PutFloats(w, cam, 4);
    w = PutFloats(w, &r->world[0][0], 16);
    const float dir[4] = {d[0], d[1], d[2], heightMin};
    return PutFloats(w, dir, 4);
}

// Per shape: CALL of what puts its outline, then its data and the program.
void Shapes(const ZoRndrShadowRecord *r, const void *shapes, int count, const float d[3],
            float heightMax, float heightMin, const void *fixedOutline, uint32_t entry) {
    ZoRndrStream *s = ZoRndrCurrentStream;
    const ZoRndrShadowShape *e = static_cast<const ZoRndrShadowShape *>(shapes);
    for (int i = 0; i < count && s; i++, e++) {
        if (e->flags1 & 2)
            continue;
        const void *outline =
            fixedOutline ? (e->flags0 & 1 ? ZoRndrShapePacket2() : fixedOutline) : projection;
        if (!outline || !ZoRndrPacketRoom(s->tail, 16 * 14))
            return;
        uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, outline));
        w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(w));
        ZoDmaOpenTag->vif[0] = ZoVifStcycl(1, 1);
        ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 6, kCameraAt, ZOVIF_UNPACK_REL);
        w = PutFrame(w, r, d, heightMax, heightMin);
        *w++ = ZoVifUnpack(ZOVIF_V3_32, 4, kEntryAt, ZOVIF_UNPACK_REL);
        const uint32_t *words = reinterpret_cast<const uint32_t *>(e);
        std::memcpy(w, words, 9 * 4);
        std::memcpy(w + 9, words + 10, 3 * 4);
        w += 12;
        *w++ = ZoVifMscal(entry);
        s->tail = static_cast<uint32_t *>(ZoDmaTagClose(w));
    }
}

uint32_t *MeshHeader(uint32_t *w, const ZoRndrShadowRecord *r, const float d[3], float heightMax,
                     float heightMin) {
    w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(w));
    ZoDmaOpenTag->vif[0] = ZoVifStcycl(1, 1);
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 1, kFanAt);
    w = Template(w, 0, ZOGS_PRIM_TRIFAN);
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 1, kStripAt, ZOVIF_UNPACK_REL);
    w = Template(w, 18, ZOGS_PRIM_TRISTRIP);
    *w++ = ZoVifUnpack(ZOVIF_V2_32, 1, kMeshPairAt, ZOVIF_UNPACK_REL);
    const float pair[2] = {0.0f, 10000000.0f};
    w = PutFloats(w, pair, 2);
    *w++ = ZoVifUnpack(ZOVIF_V4_32, 6, kMeshHeaderAt, ZOVIF_UNPACK_REL);
    w = PutFrame(w, r, d, heightMax, heightMin);
    return static_cast<uint32_t *>(ZoDmaTagClose(w));
}

uint32_t *MeshClose(uint32_t *w, int n) {
    w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(w));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_NOP;
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 1, kCameraAt, ZOVIF_UNPACK_REL);
    w = ZoQwPut(w, uint32_t(n), 0, 0, 0);
    *w++ = ZoVifMscal(ZORNDR_PROGRAM_UPPER + 4);
    return static_cast<uint32_t *>(ZoDmaTagClose(w));
}

} // namespace

void ZoRndrShadowSetProjection(const void *packet) {
    projection = packet;
}

void ZoRndrShadowFixedShapes(const ZoRndrShadowRecord *record, const void *shapes, int count,
                             const float scaledDirection[3], float heightMax, float heightMin) {
    Shapes(record, shapes, count, scaledDirection, heightMax, heightMin, ZoRndrShapePacket1(),
           ZORNDR_PROGRAM_UPPER);
}

void ZoRndrShadowProjectedShapes(const ZoRndrShadowRecord *record, const void *shapes, int count,
                                 const float scaledDirection[3], float heightMax, float heightMin) {
    Shapes(record, shapes, count, scaledDirection, heightMax, heightMin, nullptr,
           ZORNDR_PROGRAM_UPPER + 2);
}

void ZoRndrShadowMeshes(const ZoRndrShadowRecord *record, const void *triangles, int count,
                        const float scaledDirection[3], float heightMax, float heightMin) {
    ZoRndrStream *s = ZoRndrCurrentStream;
    const ZoRndrShadowTriangle *t = static_cast<const ZoRndrShadowTriangle *>(triangles);
    if (!s || count <= 0 || !t)
        return;
    // Header, a batch's triangles, the close: what one batch can take.
    constexpr int kBatchBytes = 16 * (2 + 12 + kMeshBatch * 13 + 3);
    int n = 0;
    uint32_t *w = nullptr;
    for (int i = 0; i < count; i++) {
        if (n == 0) {
            if (!ZoRndrPacketRoom(s->tail, kBatchBytes))
                return;
            s->tail = MeshHeader(s->tail, record, scaledDirection, heightMax, heightMin);
            w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
            ZoDmaOpenTag->vif[0] = ZOVIF_CODE_NOP;
            ZoDmaOpenTag->vif[1] = ZOVIF_CODE_NOP;
        }
        *w++ = ZoVifUnpack(ZOVIF_V4_32, 3, kMeshesAt + 3 * uint32_t(n), ZOVIF_UNPACK_REL);
        w = PutFloats(w, &t[i].corner[0][0], 12);
        n++;
        if (n + 1 >= kMeshBatch || i + 1 == count) {
            s->tail = MeshClose(static_cast<uint32_t *>(ZoDmaTagClose(w)), n);
            n = 0;
        }
    }
}
