// Joint shadows: the stencil splines that shape the light falling through an
// opening, and the projection packet an object's joints share by CALL. The
// stencil list holds pointers into loaded scenes and is emptied by the
// effect reset whenever those scenes are freed.
#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "zorndr.h"
#include "zorndr_local.h"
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
