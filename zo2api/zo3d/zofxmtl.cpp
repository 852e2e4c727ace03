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

// Gives effect materials a block of 32 pseudo-random offsets that drift with time, and sends it to
// VU1. ZoFxMtlFrameBegin advances the shared time and empties the cache, so it has to run before
// the frame's draws. ZoFxMtlDraw writes to a render stream and ZoFxMtlDlistPacket to a display
// list; both ask Entry for the material's slot, reuse a block noted there, or have
// ZoFxMtlRandomOffsets write a new one in place. ZoFxMtlSetParams changes the parameters of
// materials with certain effect types.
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
    // 10430.378 is 65536 / 2 pi, so a full turn is 65536 units. A quarter turn gives about 16384
    // and, halved, table index 8192 or so; the mask wraps larger and negative angles.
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
    // Blocks made for the previous effectTime must not be found again once the time moves on.
    st.cacheCount = 0;
    st.effectTime += st.timeStep;
}

float *ZoFxMtlRandomOffsets(const ZoMtl *m, float *out, float amplitudeScale, float time) {
    // Rows of the camera's rotation, transposed and halved: (a, 0, b) turned.
    const VuMtx &c = ZoCameraGetCurrent()->mtx;
    const float amplitude = Param(m, 3) * amplitudeScale, w = time * Param(m, 0);
    // The seed is the same on every call, so each record keeps its own speed and phase and only
    // the time moves it. A varying seed would make the offsets jump from frame to frame.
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

void ZoFxMtlReset() {
    st.cacheCount = 0;
    ZoRndrReleaseScreenCopy();
}

void ZoFxMtlFrame() {}

void ZoFxMtlSetParams(float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    for (ZoMtl *m = ZoMtlIterate(1); m; m = ZoMtlIterate(0)) {
        const int type = m->effectType;
        if (type != 4 && type != 132 && type != 133 && type != 134 && type != 142)
            continue;
        for (int k = 0; k < 4; k++)
            if (v[k] != ZOFXMTL_KEEP)
                std::memcpy(&m->p[k], &v[k], 4);
        // Worked out after the copy, so parameters left at ZOFXMTL_KEEP enter with their old
        // values. For type 4, p[1] = 96 and p[3] = 0.5 give 96 / 48 / 0.5 = 4.
        const float p2 = (type == 134 || type == 142) ? Param(m, 2) / Param(m, 3)
                                                      : Param(m, 1) / 48 / Param(m, 3);
        if (m->paramBlock)
            std::memcpy(&m->paramBlock[2], &p2, 4);
    }
}

namespace {

ZoFxMtlCacheEntry *Lookup(const ZoMtl *m) {
    // These two are the only parameters ZoFxMtlRandomOffsets reads, so materials that agree in
    // both can share a block within a frame.
    const float p0 = Param(m, 0), p3 = Param(m, 3);
    for (int i = 0; st.cacheEnabled && i < st.cacheCount; i++)
        if (st.cache[i].p0 == p0 && st.cache[i].p3 == p3)
            return &st.cache[i];
    return nullptr;
}

// The entry for the material's pair, made when there is room; null when the
// cache is off or full (the block is then written uncached).
ZoFxMtlCacheEntry *Entry(const ZoMtl *m) {
    if (ZoFxMtlCacheEntry *e = Lookup(m))
        return e;
    if (!st.cacheEnabled || st.cacheCount >= kCacheSize)
        return nullptr;
    // Both addresses start null; the caller fills in its own kind after writing the block.
    st.cache[st.cacheCount] = {nullptr, nullptr, Param(m, 0), Param(m, 3)};
    return &st.cache[st.cacheCount++];
}

constexpr uint32_t kUnpack = ZoVifUnpack(ZOVIF_V4_32, 32, 0x1B2);

} // namespace

void ZoFxMtlDraw(ZoMtl *m, ZoRndrStream *stream, int phase) {
    if (phase == 1 && m->effectType == 132)
        ZoRndrScreenCopyUpdate(stream);
    if (phase != 2)
        return;
    ZoFxMtlCacheEntry *e = Entry(m);
    void *at = stream->tail;
    // A REF tag points back at records already in memory, so they must stay unchanged until the
    // DMA has read them. Its qwc of 32 is one quadword per record.
    if (e && e->records) {
        ZoDmaTag *tag = static_cast<ZoDmaTag *>(at);
        stream->tail = static_cast<uint32_t *>(
            ZoDmaTagOpenRefVif(tag, e->records, ZOVIF_CODE_FLUSHE, kUnpack));
        tag->qwc = 32;
        return;
    }
    uint32_t *w = static_cast<uint32_t *>(ZoDmaTagOpenCnt(at));
    // Two NOPs pad the VIF codes to a whole quadword, so the records start on a quadword boundary,
    // as a later REF to them needs.
    w[0] = w[1] = ZOVIF_CODE_NOP;
    w[2] = ZOVIF_CODE_FLUSHE;
    w[3] = kUnpack;
    float *records = reinterpret_cast<float *>(w + 4);
    float *end = ZoFxMtlRandomOffsets(m, records, 0.1f, st.effectTime);
    stream->tail = static_cast<uint32_t *>(ZoDmaTagClose(end));
    if (e)
        e->records = records;
}

void ZoFxMtlDlistPacket(ZoMtl *m, ZoDisplayBlock *block) {
    ZoFxMtlCacheEntry *e = Entry(m);
    const void *packet = e ? e->packet : nullptr;
    if (!packet) {
        // One quadword for the RET tag with its VIF codes, then 32 for the records. Without room
        // the block gets no call, and the entry's packet stays null so a later call tries again.
        uint8_t *at = ZoDListPS2Room(33 * 16);
        if (!at)
            return;
        // FLUSHE, then the block to VU1 0x1B2.
        ZoDmaTag *tag = reinterpret_cast<ZoDmaTag *>(at);
        void *data = ZoDmaTagOpenRetVif(tag, ZOVIF_CODE_FLUSHE, kUnpack);
        tag->mark = 26;
        float *end = ZoFxMtlRandomOffsets(m, static_cast<float *>(data), 0.1f, st.effectTime);
        *ZoDListPS2Cursor = static_cast<uint8_t *>(ZoDmaTagClose(end));
        packet = tag;
        if (e)
            e->packet = packet;
    }
    ZoDListPS2AppendCall(block, ZODL_LIGHTS, packet);
}
