// Scenes, clears and render targets.
//
// A frame is a sequence of scenes, never nested. Beginning one writes the
// target registers into the set-up stream (the head of the frame chain),
// points the drawing offset and scissor at the target and picks the frame
// buffer's alpha mask; a clear draws 64-pixel sprite strips over the scissor
// after everything drawn so far; ending one draws the material planes and
// the ordering table and flushes every stream into the frame chain. All of
// it runs on the main thread.
#include "ps2dma.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zorndr_local.h"
#include "zotex.h"
#include "zotrig.h"

using namespace zorndr;

namespace {

constexpr uint64_t kFbpMask = 0x1FF, kFbwMask = uint64_t(0x3F) << 16,
                   kPsmMask = uint64_t(0x3F) << 24;
constexpr uint64_t kDitherMatrix = 0x0765012356703210ull;

SceneState &scene = rndr.scene;

struct Pair {
    uint32_t reg;
    uint64_t value;
};

// {CNT, vif, DIRECT} with one PACKED A+D GIF tag of the pairs, closed with an
// open NEXT tag behind it.
void RegisterPacket(ZoRndrStream *s, uint32_t kind, uint32_t vif, const Pair *pairs, int n) {
    if (!ZoRndrPacketRoom(s->tail, (2 + n) * 16 + 16))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaTag *tag = ZoDmaOpenTag;
    tag->mark = uint8_t(kind);
    tag->vif[0] = vif;
    tag->vif[1] = ZoVifDirect(uint32_t(n + 1));
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, n, 1, 0, 0, 0, 1, ZOGIF_AD));
    for (int i = 0; i < n; i++)
        p = ZoQwPut(p, uint32_t(pairs[i].value), uint32_t(pairs[i].value >> 32), pairs[i].reg, 0);
    ZoGifTagClose(p);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
}

uint64_t WithBuffer(uint64_t frame, uint64_t from) {
    return (frame & ~(kFbpMask | kFbwMask | kPsmMask)) | (from & (kFbpMask | kFbwMask | kPsmMask));
}

void TakeScreenSize() {
    scene.width = ZoVideo.width;
    scene.height = ZoVideo.height;
    scene.widthLog2 = ZoLog2Ceil(scene.width);
    scene.heightLog2 = ZoLog2Ceil(scene.height);
}

int FieldOffset(int flag) {
    return flag ? scene.fieldStep * ZoVideo.halfOffsetField : 0;
}

uint64_t OffsetValue(int fieldOffset) {
    const uint32_t x = uint32_t(2048 - (scene.width >> 1)) * 16;
    const uint32_t y = uint32_t(2048 - (scene.height >> 1)) * 16 + uint32_t(fieldOffset);
    return uint64_t(x) | uint64_t(y) << 32;
}

} // namespace

int ZoRndrBeginScene(int colour, int depth, int field) {
    if (scene.inScene)
        ZO_ERROR("Nested BeginScene");
    scene.inScene = 1;
    ZoPacketChainLink(ZoRndrSetupStream);
    ZoRndrSetColourTarget(ZoRndrSetupStream, colour);
    ZoRndrSetDepthTarget(ZoRndrSetupStream, depth);
    ZoRndrStreamClose(ZoRndrSetupStream);
    scene.fieldOffset = FieldOffset(field);
    const uint64_t offset = OffsetValue(scene.fieldOffset);
    ZoRndrSetScissorOffset(uint32_t(offset), uint32_t(offset >> 32));
    ZoRndrSetScissor(0, 0, uint32_t(scene.width - 1), uint32_t(scene.height - 1));
    if (colour > 0)
        ZoRndrSetFrameMask(0, 1);
    else
        ZoRndrSetFrameMask(0xFF000000u, 0);
    return 1;
}

int ZoRndrBeginSceneTarget(int colour) {
    return ZoRndrBeginScene(colour, -2, colour == -1);
}

void ZoRndrSetColourTarget(ZoRndrStream *s, int id) {
    scene.colourTarget = id;
    if (id > 0) {
        ZoTex *tex = nullptr;
        if (!ZoTexGetRecords(id, &tex, nullptr) || !ZoRndrPacketRoom(s->tail, 7 * 16))
            return;
        s->tail = static_cast<uint32_t *>(ZoTexSetRenderTarget(s->tail, id));
        scene.width = tex->desc.width;
        scene.height = tex->desc.height;
        scene.widthLog2 = tex->gs.tw;
        scene.heightLog2 = tex->gs.th;
        return;
    }
    uint64_t draw = 0, zbuf = 0, value = 0;
    ZoVideoGetDrawFrameReg(&draw);
    Pair pairs[2];
    int n = 1;
    if (id == -2 || id == -4) {
        ZoVideoGetDrawZbufReg(&zbuf);
        const uint64_t psm = id == -2 ? 0x30 | ((zbuf >> 24) & 0xF) : 0x30;
        value = (draw & ~(kFbpMask | kPsmMask)) | (zbuf & kFbpMask) | psm << 24;
        pairs[1] = {ZOGS_FRAME_2, value};
        n = 2;
    } else if (id == -3) {
        ZoVideoGetDispFrameReg(&value);
    } else {
        value = draw;
    }
    pairs[0] = {ZOGS_FRAME_1, value};
    RegisterPacket(s, ZODMA_BEGINSCENE_FB, ZOVIF_CODE_FLUSHA, pairs, n);
    TakeScreenSize();
    ZoRndrSetFrameReg(WithBuffer(ZoRndrGetFrameReg(), value));
}

void ZoRndrSetDepthTarget(ZoRndrStream *s, int id) {
    scene.depthTarget = id;
    if (id > 0) {
        if (ZoRndrPacketRoom(s->tail, 4 * 16))
            s->tail = static_cast<uint32_t *>(ZoTexUseAsDepthBuffer(s->tail, id));
        return;
    }
    ZoRndrDepthPacketOff();
    if (id == -2) {
        uint64_t zbuf = 0;
        ZoVideoGetDrawZbufReg(&zbuf);
        const Pair pairs[1] = {{ZOGS_ZBUF_1, zbuf}};
        RegisterPacket(s, ZODMA_BEGINSCENE_ZB, ZOVIF_CODE_FLUSH, pairs, 1);
        return;
    }
    // A depth buffer over a colour buffer: the display's for -3, else the draw buffer's.
    uint64_t frame = 0;
    if (id == -3)
        ZoVideoGetDispFrameReg(&frame);
    else
        ZoVideoGetDrawFrameReg(&frame);
    const uint32_t fbp = uint32_t(frame & kFbpMask), psm = uint32_t(frame >> 24) & 0x3F;
    const uint64_t zbuf = uint64_t(fbp) | uint64_t(psm) << 24;
    const Pair pairs[2] = {{ZOGS_ZBUF_1, zbuf}, {ZOGS_ZBUF_2, zbuf}};
    RegisterPacket(s, ZODMA_BEGINSCENE_ZB, ZOVIF_CODE_FLUSH, pairs, 2);
    ZoRndrSetDepthPacket(fbp * 32, psm, 0);
}

void ZoRndrEndScene() {
    ZoRndrEndScenePlanes(0x1000000 | 0x7FFFFF);
}

void ZoRndrEndScenePlanes(uint32_t mask) {
    scene.inScene = 0;
    ZoDisplayListsBuildPackets();
    ZoRndrRenderPlanes(mask);
}

void ZoRndrRenderPlanes(uint32_t mask) {
    if (mask & 0x7FFFFF)
        ZoMtlRenderPlanes(mask & 0x7FFFFF);
    if (mask & 0x1000000)
        ZoRndrOtFlush();
    ZoRndrStreamFlush();
}

namespace {

uint32_t DepthValue(float depth) {
    return uint32_t((1.0f - depth) * float(ZoVideo.maxDepth));
}

// The clear's packets at the end of the stream: the frame register with the
// given mask, then the depth and test registers and the sprite strips over
// the scissor, 64 pixels each; the stream is closed after them.
void WriteClear(ZoRndrStream *s, int flags, uint32_t colour, uint32_t z, uint32_t frameMask,
                int date, int datm) {
    ZoPacketChainLink(s);
    const uint32_t kept = uint32_t(ZoRndrGetFrameReg() >> 32);
    const int override = ZoRndrGetFrameMaskOverride();
    ZoRndrSetFrameMask(frameMask, override);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrSetFrameMask(kept, override);
    s->frameId = -2; // what it sent carries the clear's mask

    const uint64_t scissor = *ZoRndrGetScissorReg(), offset = *ZoRndrGetOffsetReg();
    const int32_t x0 = int32_t(scissor & 0x7FF), x1 = int32_t((scissor >> 16) & 0x7FF);
    const int32_t y0 = int32_t((scissor >> 32) & 0x7FF), y1 = int32_t((scissor >> 48) & 0x7FF);
    const int32_t ox = int32_t(uint32_t(offset)), oy = int32_t(uint32_t(offset >> 32));
    const int32_t xStart = x0 * 16 + ox, xEnd = x1 * 16 + ox + 16;
    const int32_t top = y0 * 16 + oy, bottom = y1 * 16 + oy + 16;
    const int strips = xEnd > xStart ? (xEnd - xStart + 1023) / 1024 : 1;
    // Tag, depth tag and pair, the depth packet's registers, test tag and
    // pairs, sprite tag and three quadwords a strip, the closing NEXT tag.
    if (!ZoRndrPacketRoom(s->tail, (1 + 2 + 3 + 3 + 1 + 3 * strips + 1) * 16))
        return;

    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaTag *tag = ZoDmaOpenTag;
    tag->mark = 0;
    tag->vif[0] = ZOVIF_CODE_NOP;
    uint32_t *direct = p;
    uint64_t zbuf = 0;
    ZoVideoGetDrawZbufReg(&zbuf);
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 1, 0, 0, 0, 0, 1, ZOGIF_AD));
    p = ZoQwPut(p, uint32_t(zbuf & kFbpMask) | uint32_t(zbuf & (uint64_t(0xF) << 24)), 0,
                ZOGS_ZBUF_1, 0);
    ZoGifTagClose(p);
    p = static_cast<uint32_t *>(ZoRndrEmitZbufRegsGif(p, 1));
    uint32_t test;
    if ((flags & 0xB00) == 0x100)
        test = 1 | 1 << 12; // ATE, NEVER, FB_ONLY: only the colour is written
    else if ((flags & 0xB00) == 0x200)
        test = 1 | 2 << 12; // ATE, NEVER, ZB_ONLY: only the depth is written
    else
        test = 0;
    test |= uint32_t(date & 1) << 14 | uint32_t(datm & 1) << 15 | 1 << 16 | 1 << 17; // ZTE, ALWAYS
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 2, 0, 0, 0, 0, 1, ZOGIF_AD));
    p = ZoQwPut(p, 0, 0, ZOGS_PRMODE, 0);
    p = ZoQwPut(p, test, 0, ZOGS_TEST_1, 0);
    ZoGifTagClose(p);

    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF,
                   a = colour >> 24;
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 0, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 3,
                                             ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_XYZ2})));
    int32_t x = xStart, end;
    do {
        end = x + 1024 < xEnd ? x + 1024 : xEnd;
        p = ZoQwPut(p, r, g, b, a);
        p = ZoQwPut(p, uint32_t(x) & 0xFFFF, uint32_t(top) & 0xFFFF, z, 0);
        p = ZoQwPut(p, uint32_t(end) & 0xFFFF, uint32_t(bottom) & 0xFFFF, z, 0);
        x += 1024;
    } while (end < xEnd);
    ZoGifTagClose(p);
    tag->vif[1] = ZoVifDirect(uint32_t((p - direct) / 4));
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    ZoRndrStreamClose(s);
}

} // namespace

void ZoRndrClear(int flags, uint32_t colour, float depth) {
    const int alpha = (flags & 0x1800) != 0;
    flags &= ~0x1800;
    if (flags & 0x400) {
        ZoRndrStreamFlush();
    } else {
        ZoMtlRenderPlanes(0x7FFFFF);
        ZoRndrOtFlush();
        ZoRndrStreamFlush();
    }
    WriteClear(ZoRndrSetupStream, flags, colour, DepthValue(depth), alpha ? 0 : 0xFF000000u, 0, 0);
}

void ZoRndrClearInStream(int flags, uint32_t colour, uint32_t z, ZoMtl *mtl, int date, int datm,
                         uint32_t frameMask) {
    ZoMtl *m = mtl ? mtl : ZoMtlDefault2D();
    if (m)
        WriteClear(&m->stream, flags & ~0x1800, colour, z, frameMask, date, datm);
}

void ZoRndrClearInStreamDepth(int flags, uint32_t colour, float depth, ZoMtl *mtl, int date,
                              int datm, uint32_t frameMask) {
    ZoRndrClearInStream(flags, colour, DepthValue(depth), mtl, date, datm, frameMask);
}

void ZoRndrSetDither(ZoRndrStream *s, int flag) {
    const Pair pairs[1] = {{ZOGS_DIMX, flag && scene.height > 447 ? kDitherMatrix : 0}};
    RegisterPacket(s, 0, ZOVIF_CODE_NOP, pairs, 1);
}

void ZoRndrDitherSetup(int flag) {
    ZoPacketChainLink(ZoRndrSetupStream);
    ZoRndrSetDither(ZoRndrSetupStream, flag);
    ZoRndrStreamClose(ZoRndrSetupStream);
}

void ZoRndrEmitDrawOffset(ZoRndrStream *s, int field) {
    const uint64_t offset = OffsetValue(FieldOffset(field));
    const Pair pairs[2] = {{ZOGS_XYOFFSET_1, offset}, {ZOGS_XYOFFSET_2, offset}};
    RegisterPacket(s, 0, ZOVIF_CODE_FLUSHA, pairs, 2);
}

int ZoRndrInScene() {
    return scene.inScene;
}
int ZoRndrSpecialSceneOpen() {
    if (scene.inScene)
        return 1;
    ZO_ERROR("ZoSpecialDrawAt Called outside begin end scene");
    return 0;
}
int ZoRndrGetColourTarget() {
    return scene.colourTarget;
}
int ZoRndrGetDepthTarget() {
    return scene.depthTarget;
}
void ZoRndrTargetSize(int *width, int *height) {
    if (width)
        *width = scene.width;
    if (height)
        *height = scene.height;
}
void ZoRndrTargetSizeLog2(int *width, int *height) {
    if (width)
        *width = scene.widthLog2;
    if (height)
        *height = scene.heightLog2;
}
void ZoRndrSetFieldStep(int step) {
    scene.fieldStep = step;
}
int ZoRndrFieldOffset() {
    return scene.fieldOffset;
}
void ZoRndrSceneReset() {
    scene = SceneState{};
}
