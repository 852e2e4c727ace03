// Effect materials: the time their offsets are drawn with, and the per-frame
// cache of offset blocks.
#include "zofxmtl.h"

#include <cstring>

#include "ps2packet.h"
#include "zo3d_state.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zofxmtl_local.h"
#include "zomtl.h"
#include "zoplane.h"
#include "zorndr.h"
#include "zotrig.h"

constinit ZoFxMtlState ZoFxMtlData{};

namespace {
ZoFxMtlState &st = ZoFxMtlData;
constexpr int kCacheSize = ZOFXMTL_CACHE_SIZE;

float Param(const ZoMtl *m, int i) {
    float f;
    std::memcpy(&f, &m->p[i], 4);
    return f;
}
float TableSin(float radians) {
    const int a = int(radians * 10430.378f);
    return ZoSinTable[(a >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}
} // namespace

void ZoFxMtlModuleReset() {
    Zo3dStateRenew(st);
}

void ZoFxMtlInit() {
    st.screenTexture = ZoRndrScreenCopyInit();
}

int ZoFxMtlScreenTexture() {
    return st.screenTexture;
}

void ZoFxMtlSetTimeStep(float frameTime) {
    st.timeStep = frameTime * 0.1f;
}

void ZoFxMtlFrameBegin() {
    st.cacheEnabled = 1;
    st.cacheCount = 0;
    st.effectTime += st.timeStep;
}

float *ZoFxMtlRandomOffsets(const ZoMtl *m, float *out, float amplitudeScale, float time) {
    // Rows of the camera's rotation, transposed and halved: (a, 0, b) turned.
    const VuMtx &c = ZoCameraGetCurrent()->mtx;
    const float amplitude = Param(m, 3) * amplitudeScale, w = time * Param(m, 0);
    uint32_t seed = 17;
    ZoRandFloatSeed(&seed);
    for (int i = 0; i < 32; i++, out += 4) {
        const float r1 = ZoRandFloatSeed(&seed), r2 = ZoRandFloatSeed(&seed);
        const float r3 = ZoRandFloatSeed(&seed), r4 = ZoRandFloatSeed(&seed);
        const float a = TableSin((r1 * 0.4f + 0.8f) * w + r2 * 6.284f) * amplitude;
        const float b = TableSin((r3 * 0.4f + 0.7f) * w + r4 * 6.284f) * amplitude;
        out[0] = (a * c.m[0][0] + b * c.m[0][2]) * 0.5f;
        out[1] = (a * c.m[1][0] + b * c.m[1][2]) * 0.5f;
        out[2] = 1.0f;
        out[3] = a;
    }
    return out;
}

void ZoFxMtlDlistPacket(ZoMtl *m, ZoDisplayBlock *block) {
    const float p0 = Param(m, 0), p3 = Param(m, 3);
    const void *packet = nullptr;
    for (int i = 0; st.cacheEnabled && i < st.cacheCount && !packet; i++)
        if (st.cache[i].p0 == p0 && st.cache[i].p3 == p3)
            packet = st.cache[i].block;
    if (!packet) {
        uint8_t *at = ZoDListPS2Room(33 * 16);
        if (!at)
            return;
        // FLUSHE, then the block to VU1 0x1B2.
        ZoDmaTag *tag = reinterpret_cast<ZoDmaTag *>(at);
        void *data =
            ZoDmaTagOpenRetVif(tag, ZOVIF_CODE_FLUSHE, ZoVifUnpack(ZOVIF_V4_32, 32, 0x1B2));
        tag->mark = 26;
        float *end = ZoFxMtlRandomOffsets(m, static_cast<float *>(data), 0.1f, st.effectTime);
        *ZoDListPS2Cursor = static_cast<uint8_t *>(ZoDmaTagClose(end));
        packet = tag;
        if (st.cacheEnabled && st.cacheCount < kCacheSize)
            st.cache[st.cacheCount++] = {packet, p0, p3};
    }
    ZoDListPS2AppendCall(block, ZODL_LIGHTS, packet);
}
