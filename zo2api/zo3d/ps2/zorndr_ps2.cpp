// The renderer's frame end and start-up.
//
// The frame end hands the background thread the scanlines left in the frame,
// waits until the previous frame's chain has been transferred, swaps, kicks
// this frame's chain and moves packet writing to the other half, so that DMA
// reads one half while the main thread fills the other. Inside the vertical-
// blank handler the slice is skipped and the kick is queued. Start-up carves
// the packet buffer from the pool and makes the renderer's own packets and
// effect targets.
#include <memory>

#include "ps2dma.h"
#include "ps2video.h"
#include "zoapi.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zomath.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"
#include "zotex.h"
#include "zothread.h"
#include "zotimebar.h"
#include "zotrig.h"
#include "zoviewport.h"

using namespace zorndr;

RndrState zorndr::rndr;

// Rebuilds the object in place, giving each field its initial value again. The address stays the
// same, so the references into rndr bound at file scope below still name live fields and show the
// reset values.
void RndrState::Reset() {
    std::destroy_at(this);
    std::construct_at(this);
}

// These three public names are aliases, not copies: a write through one lands in rndr.frame, and
// RndrState::Reset resets it too.
int &ZoRndrClearRequest = rndr.frame.clearRequest;
uint32_t &ZoRndrSwayClock = rndr.frame.swayClock;
int &ZoRndrSwayPause = rndr.frame.swayPause;

namespace {

// The least slice, in timer lines, that a frame with a known rate gives the background thread,
// even when the frame has overrun.
constexpr int kMinSlice = 20;
constexpr int kFixedBlock = 0x200000;
constexpr uint32_t kUnpackS32ToVu99 = ZoVifUnpack(ZOVIF_S_32, 1, 99);

ZoTime &swapStamp = rndr.frame.swapStamp;
// Reading of timer 1 taken just after the last swap in ZoRndrFrameEnd; the next slice budget is
// measured from it.
uint32_t &swapLines = rndr.frame.swapLines;
uint32_t &frameCounter = rndr.frame.frameCounter;
int &started = rndr.frame.started; // the packet buffer exists: before that a frame end only swaps

uint32_t (&blendPacket)[8] = rndr.frame.blendPacket;

constexpr int kEffectTargets = 19;
ZoMtl *(&effectTargets)[kEffectTargets] = rndr.frame.effectTargets;
ZoMtl *&auxMtl = rndr.frame.auxMtl;

ZoRndrWobble (&wobble)[2][ZORNDR_WOBBLE_ROWS * ZORNDR_WOBBLE_COLUMNS] = rndr.frame.wobble;
int &wobbleRows = rndr.frame.wobbleRows;

using FrameBufferMode = FrameState::FrameBufferMode;
FrameBufferMode &frameBuffer = rndr.frame.frameBuffer;

// Acts only in swap mode 5; the other modes leave the video frame time alone.
void Governor() {
    if (ZoFrame.swapMode != 5)
        return;
    if (ZoFrame.fiftyHz)
        ZoVideoFrameTime(290, 290, 1);
    else
        ZoVideoFrameTime(240, 240, 0);
}

// Effect target settings shared by all 19 materials.
void SetTarget(ZoMtl *m, int texture, uint32_t alphaMode, uint32_t aref) {
    m->texture = texture;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, alphaMode);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_FILTER, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, 3);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_VARIANT, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_AREF, aref);
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->sortLevel = 128;
}

// Texture -1 stands in for a created texture here, so there is no texture to make first. Returns
// null when no material can be had.
ZoMtl *ScreenMaterial(uint32_t alphaMode) {
    ZoMtl *m = ZoMtlCreateOnPlane(1, 5);
    if (!m)
        return nullptr;
    SetTarget(m, -1, alphaMode, 1);
    m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_AFAIL, 1);
    m->alpha = 0.999f;
    m->frameMask = 0;
    m->drawKind = 10;
    ZoMtlUpdate(m);
    return m;
}

ZoMtl *TextureTarget(int size) {
    ZoTexDesc desc{};
    desc.type = 14;
    desc.width = desc.height = size;
    const int texture = ZoTexCreateEmpty(&desc);
    ZoMtl *m = ZoMtlCreateOnPlane(1, 5);
    if (!m)
        return nullptr;
    SetTarget(m, texture, 8, 126);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_WRAPU, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_WRAPV, 1);
    m->alpha = 1.0f;
    ZoMtlUpdate(m);
    return m;
}

// The depth target a 272-line screen's depth is read through: 512 texels a
// row, the stride of a 480-wide depth buffer whatever screen the start-up
// saw; a straight copy (no blend, no filter, no dither, depth untouched).
ZoMtl *AuxMaterial() {
    ZoTexDesc desc{};
    desc.type = 18;
    desc.width = desc.height = 512;
    const int texture = ZoTexCreateEmpty(&desc);
    ZoMtl *m = ZoMtlCreateOnPlane(1, 23);
    if (!m)
        return nullptr;
    m->texture = texture;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, 0);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_ATST, 0);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_AREF, 127);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_FILTER, 0);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_WRAPU, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_WRAPV, 1);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, 3);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_VARIANT, 1);
    m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_AFAIL, 1);
    m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_IIP, 1);
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 0.999f;
    m->drawKind = 10;
    ZoMtlUpdate(m);
    return m;
}

} // namespace

// The timer counts in 16 bits, so a negative difference means it wrapped once. With now = 100 and
// stamp = 65500 the difference is -65400, and adding 65536 gives 136 lines. The two readings must
// lie less than one full wrap apart.
int zorndr::LinesSince(uint32_t now, uint32_t stamp) {
    const int lines = int(now) - int(stamp);
    return lines < 0 ? lines + 65536 : lines;
}

// Takes the lines already used from an allowance set by the frame rate. At 60, 100 used lines
// leave 155, while 250 would leave 5 and are raised to 20. The rates are compared exactly, and an
// unlisted rate gives 0, which the caller takes as no slice at all.
int zorndr::SliceBudget(int lines) {
    int budget;
    if (ZoFrame.frameRate == 60.0f)
        budget = 255;
    else if (ZoFrame.frameRate == 50.0f)
        budget = 305;
    else if (ZoFrame.frameRate == 30.0f)
        budget = 480;
    else if (ZoFrame.frameRate == 25.0f)
        budget = 580;
    else
        return 0;
    return budget - lines < kMinSlice ? kMinSlice : budget - lines;
}

int ZoRndrBackgroundSlice() {
    const int budget = SliceBudget(LinesSince(ZoTimerRead(1), swapLines));
    if (budget)
        bgProcRunSlice(budget);
    return budget;
}

int ZoRndrWantsExtraSlice(int) {
    return 0;
}

int ZoRndrFrameEnd(int target, ZoRndrCallback callback) {
    // Sampled once, because the slice, the list fix-up, the kind of kick and the list flip must
    // all follow the same answer even if the blank begins or ends during this call.
    const int inVBlank = ZoVideoInVBlank();
    ZoVideoSwapOnVBlankEnd();
    ZoTimeBarSlotStop(0, 2);
    if (!inVBlank)
        ZoRndrBackgroundSlice();
    // The previous chain must be through before the swap and before ZoRndrStreamSwap gives its
    // half back to the writer, or new packets would overwrite data that DMA is still reading.
    while (ZoDmaVif1Poll()) {
    }
    ZoTimeBarSlotStart(0, 2, "CPU");
    if (callback)
        callback();
    ZoMtlAnimate(ZoFrame.frameTime);
    if (!inVBlank)
        ZoDisplayListsFixUp();
    ZoTimeBarSlotStop(0, 2);
    Governor();
    // Target -3 passes 0 to the swap; any other target passes 1.
    const int result = ZoVideoSwap(target == -3 ? 0 : 1);
    // Both stamps are taken straight after the swap, so the next slice budget counts from the swap
    // and not from the kick.
    ZoTimeGet(&swapStamp);
    swapLines = ZoTimerRead(1);
    ZoTimeBarSlotFlip(0, 2);
    ZoTimeBarSlotStart(0, 2, "CPU");
    if (started) {
        if (inVBlank)
            ZoRndrVU1DrawQueued();
        else
            ZoRndrVU1Draw();
        // Pairs with ZoDisplayListsFixUp above: inside the blank both are left out, so the lists
        // are never flipped without having been fixed up.
        if (!inVBlank)
            ZoDisplayListsFlipBuffers();
        // Must follow the kick, which still needs the half just written.
        ZoRndrStreamSwap();
    }
    // Counts each frame end, including those before start-up or after shutdown that kick nothing.
    frameCounter++;
    if (ZoRndrClearRequest) {
        ZoRndrClearRequest = 0;
        ZoVideoClearVram(255, 0, 255);
    }
    if (!ZoRndrSwayPause)
        ZoRndrSwayClock++;
    return result;
}

int ZoRndrFrameEndNoCallback(int target) {
    return ZoRndrFrameEnd(target, nullptr);
}

// A bare flip: it swaps, queues the kick and changes halves, but runs no slice, callback or
// material animation and leaves the frame counter and swap stamps as they were. While DMA is busy
// it keeps running the video wait callback.
int ZoRndrFrameFlip() {
    while (ZoDmaVif1Busy())
        ZoVideoRunWaitCallback();
    const int result = ZoVideoSwap(1);
    ZoRndrVU1DrawQueued();
    ZoRndrStreamSwap();
    return result;
}

void ZoRndrFrameGovernor() {
    Governor();
}

uint32_t ZoRndrFrameCounter() {
    return frameCounter;
}

// The pool top is first rounded up to 256 bytes, so 0x1234 becomes 0x1300. The steps given &top
// take their memory from there in turn, and the final top goes back to the caller, who must carry
// on from it.
void ZoRndrInit(int halfSize, uint32_t *poolTop, uint32_t poolEnd) {
    *poolTop = (*poolTop + 255) & ~255u;
    uint8_t *top = ZoPtr<uint8_t>(*poolTop);
    // halfSize is the size of one half, so the stream gets twice that.
    ZoRndrStreamInit(2 * halfSize, &top);
    // The microprograms the packets call run as the renderer's own routines.
    ZoRndrVu1Register();
    started = 1;
    ZoQFntNop1();
    ZoQFntInitDefault(&top, ZoPtr<uint8_t>(poolEnd));
    *poolTop = ZoAddr(top);
    ZoRndrDefaultBlendPacket();
    static constexpr float kShadowDirection[3] = {0.0f, -0.75f, -0.75f};
    ZoRndrSetShadowParams(kShadowDirection, 0x10808080, 4.0f, 6.0f);
    rndr.hgobj.blobCount = 0;
    ZoRndrShapePacket1();
    ZoRndrShapePacket2();
    ZoRndrEffectTargetsInit();
}

// Only lowers the flag: nothing is freed, and later frame ends still swap and count but kick no
// chain.
void ZoRndrShutdown() {
    started = 0;
}

void ZoRndrInitFixed(uint32_t *poolTop, uint32_t poolEnd) {
    // ZoRndrInit doubles its argument again, so the two halves together take the full 0x200000
    // bytes, 0x100000 each.
    ZoRndrInit(kFixedBlock / 2, poolTop, poolEnd);
}

// Builds a two-quadword DMA subroutine. The RET tag sends the one quadword behind it and returns
// to the calling chain. That quadword holds the unpack code, its single data word 0 for VU address
// 99, and two NOPs as filler. FLUSHA makes the VIF wait for running VU1 and GIF work before the
// word is changed.
void ZoRndrDefaultBlendPacket() {
    ZoQwPut(blendPacket, ZoDmaTag0(1, 0, ZODMA_RET), 0, ZOVIF_CODE_FLUSHA, ZoVifStcycl(1, 1));
    ZoQwPut(blendPacket + 4, kUnpackS32ToVu99, 0, ZOVIF_CODE_NOP, ZOVIF_CODE_NOP);
}

const void *ZoRndrGetDefaultBlendPacket() {
    return blendPacket;
}

// Slot 0 is a screen material, slot 1 a 64-texel target, slots 2 to 17 are 512-texel targets and
// slot 18 is a second screen material with alpha mode 0. A slot whose material could not be made
// holds null.
void ZoRndrEffectTargetsInit() {
    int k = 0;
    effectTargets[k++] = ScreenMaterial(1);
    effectTargets[k++] = TextureTarget(64);
    while (k < kEffectTargets - 1)
        effectTargets[k++] = TextureTarget(512);
    effectTargets[k] = ScreenMaterial(0);
    auxMtl = AuxMaterial();
}

ZoMtl *ZoRndrGetAuxMtl() {
    return auxMtl;
}

// Null means either an index outside 0 to 18 or a slot that was not filled, so callers must test
// the result.
ZoMtl *ZoRndrEffectTarget(int which) {
    return which >= 0 && which < kEffectTargets ? effectTargets[which] : nullptr;
}

void ZoRndrInitTables(const uint8_t *bytes) {
    rndr.hgobj.shadowCount = 0;
    // A height of 448 rounds up to 512 and gives 33 rows before the cap, which keeps the writes
    // below inside the table.
    wobbleRows = ZoRoundUpPow2(ZoVideo.height) / 16 + 1;
    if (wobbleRows > ZORNDR_WOBBLE_ROWS)
        wobbleRows = ZORNDR_WOBBLE_ROWS;
    // Byte pairs start at offset 20 and run down each column, while the grid is stored row by row.
    // Only the rows in use consume bytes, so the row count decides where each later column and the
    // second table begin. A byte of 10 gives 306 in table 0 (256 + 5 * 10) and 208 in table 1 (128
    // + 8 * 10).
    const uint8_t *b = bytes + 20;
    const uint16_t base[2] = {256, 128}, step[2] = {5, 8};
    for (int t = 0; t < 2; t++)
        for (int c = 0; c < ZORNDR_WOBBLE_COLUMNS; c++)
            for (int r = 0; r < wobbleRows; r++, b += 2)
                wobble[t][r * ZORNDR_WOBBLE_COLUMNS + c] = {
                    0, 0, uint16_t(base[t] + step[t] * b[0]), uint16_t(base[t] + step[t] * b[1])};
}

ZoRndrWobble *ZoRndrWobbleGrid(int table) {
    return wobble[table ? 1 : 0];
}

int ZoRndrWobbleRows() {
    return wobbleRows;
}

namespace {

int FrameBufferTexture(int type, int width, int height) {
    ZoTexDesc desc{};
    desc.type = uint32_t(type);
    desc.width = width;
    desc.height = height;
    return ZoTexCreateUnlocked(&desc); // 0 without a free slot: the mode then draws nowhere
}

// A straight 2D copy through a buffer: no blend, no depth test or write.
ZoMtl *FrameBufferMaterial(int texture, int sortLevel, int noDither) {
    ZoMtl *m = ZoMtlCreateOnPlane(1, 5);
    if (!m)
        return nullptr;
    m->texture = texture;
    for (float &c : m->colour)
        c = 1.0f;
    m->alpha = 1.0f;
    m->sortLevel = int16_t(sortLevel);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, ZOMTL_ALPHAOFF);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, 3);
    m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_OVR8, 1); // the 2D program
    if (noDither)
        m->drawKind = 10;
    ZoMtlUpdate(m);
    return m;
}

// Updates the material only when the texture really changes, and accepts the null materials left
// by a failed start-up.
void PointAt(ZoMtl *m, int texture) {
    if (!m || m->texture == texture)
        return;
    m->texture = texture;
    ZoMtlUpdate(m);
}

// 16 strips of 32 pixels over the display, each its share of the buffer.
void CopyStrips(ZoMtl *m, int width, int height) {
    if (!m || m->texture <= 0 || width <= 0)
        return;
    // With a width of 512, strip 3 covers x from 96 to 128 and reads u from 0.1875 to 0.25.
    for (int k = 0; k < 16; k++) {
        const float x = float(32 * k);
        ZoRndr2DVuRectTextured(0x80808080u, m, x, 0.0f, 0.0f, 32.0f, float(height),
                               x / float(width), 0.0f, (x + 32.0f) / float(width), 1.0f);
    }
}

// Applies the current camera again after the viewport has changed; a camera with a zero near or
// far clip is passed over.
void CameraAgain() {
    ZoCamera *c = ZoCameraGetCurrent();
    if (c && c->nearclip != 0.0f && c->farclip != 0.0f)
        ZoCameraSet(c);
}

} // namespace

void ZoRndrFrameBufferInit(int mode) {
    frameBuffer = FrameBufferMode{};
    FrameBufferMode &fb = frameBuffer;
    fb.mode = mode;
    fb.on = 1;
    // Matches neither buffer index, so the first ZoRndrFrameBufferBegin points the copy materials
    // at its buffer.
    fb.lastIndex = -1;
    // The screen's 16-bit pair over a full frame, the second depth buffer a
    // field's; a mode puts the 32-bit 480 x 272 buffer in the second place.
    const int w = ZoVideo.width;
    fb.width[0] = fb.width[1] = w;
    fb.height[0] = fb.height[1] = 448;
    fb.colour[0] = FrameBufferTexture(22, w, 448);
    fb.depth[0] = FrameBufferTexture(18, w, 448);
    if (mode) {
        fb.width[1] = 480;
        fb.height[1] = 272;
        fb.colour[1] = FrameBufferTexture(14, 480, 272);
        fb.depth[1] = FrameBufferTexture(18, 480, 272);
    } else {
        fb.colour[1] = FrameBufferTexture(22, w, 448);
        fb.depth[1] = FrameBufferTexture(18, w, 224);
    }
    if (fb.colour[0] <= 0)
        return; // no texture table: nothing to draw through
    // The first two materials follow the buffer in use; the four made below stay on one texture
    // each, in the order colour 0, colour 1, depth 0, depth 1.
    fb.mtl[0] = FrameBufferMaterial(fb.colour[0], 128, 1);
    fb.mtl[1] = FrameBufferMaterial(fb.depth[0], 256, 1);
    const int over[4] = {fb.colour[0], fb.colour[1], fb.depth[0], fb.depth[1]};
    for (int k = 0; k < 4; k++)
        fb.mtl[2 + k] = FrameBufferMaterial(over[k], 128, 0);
}

void ZoRndrFrameBufferBegin() {
    FrameBufferMode &fb = frameBuffer;
    const int i = fb.index & 1;
    if (((fb.on & 1) || i != 0) && i != fb.lastIndex) {
        fb.lastIndex = i;
        PointAt(fb.mtl[0], fb.colour[i]);
        PointAt(fb.mtl[1], fb.depth[i]);
    }
    // Must come before ZoRndrBeginScene, which works out the field offset from this step. The unit
    // is a sixteenth of a pixel: 16 is a whole line and 8 half a line.
    ZoRndrSetFieldStep(fb.field == 0.0f && i == 0 ? 16 : 8);
    const int w = fb.width[i], h = fb.height[i];
    // Centres the buffer in the 4096-pixel drawing space, in sixteenths: a width of 640 gives 3456
    // * 8 = 27648, which is pixel 1728, or 2048 - 320.
    ZoViewportSetOffset(float((4096 - w) * 8), float((4096 - h) * 8));
    ZoViewportSetScale(float(w * 16), float(h * 16));
    // A missing texture falls back to the video draw buffer (-1) or its depth buffer (-2). Only
    // buffer 0 gets the field offset.
    ZoRndrBeginScene(fb.colour[i] > 0 ? fb.colour[i] : -1, fb.depth[i] > 0 ? fb.depth[i] : -2,
                     i == 0);
    // Has to follow ZoRndrBeginScene, which opens the mask fully for a texture target; this
    // protects the alpha byte again.
    ZoRndrSetFrameMask(0xFF000000u, 0);
    ZoRndrDitherSetup((fb.on & 1) && i == 0 ? 1 : 0);
    CameraAgain();
}

void ZoRndrFrameBufferEnd(int copy) {
    FrameBufferMode &fb = frameBuffer;
    const int i = fb.index & 1;
    // The buffer's scene must be closed first, because scenes may not nest.
    ZoRndrEndScene();
    if (copy) {
        ZoRndrBeginSceneTarget(-1);
        // Flag 0x100 alone writes colour and leaves depth as it is; without an alpha flag the
        // clear also masks off the alpha byte.
        ZoRndrClear(0x100, 0x80000000u, 1.0f);
        ZoViewportReset();
        CameraAgain();
        CopyStrips(fb.mtl[0], fb.width[i], fb.height[i]);
        CopyStrips(fb.mtl[1], fb.width[i], fb.height[i]);
        ZoRndrEndScene();
    }
    // This scene is left open on return, so the caller has to end it with ZoRndrEndScene.
    ZoRndrBeginSceneTarget(-1); // the rest of the frame: the head-up display
}

void ZoRndrFrameBufferEndCopy() {
    ZoRndrFrameBufferEnd(1);
}

ZoMtl *ZoRndrFrameBufferDepthMtl() {
    // The material shows the depth of the buffer last begun, since ZoRndrFrameBufferBegin changes
    // its texture.
    return frameBuffer.mtl[1];
}

int ZoRndrGetTargetTexture() {
    const int id = frameBuffer.colour[frameBuffer.index & 1];
    // Without a texture it returns -1, the id that ZoRndrSetColourTarget takes as the video draw
    // buffer.
    return id ? id : -1;
}

// Mode 0 pins everything to buffer 0. Otherwise n = 0 gives index 0 and second 0, n = 1 gives 1
// and 0, and any other n gives 1 and 1. Begin and End both read the index, so it must not change
// between them.
void ZoRndrFrameBufferSelect(int n) {
    if (!frameBuffer.mode) {
        frameBuffer.index = frameBuffer.second = 0;
        return;
    }
    frameBuffer.index = n == 0 ? 0 : 1;
    frameBuffer.second = n == 0 || n == 1 ? 0 : 1;
}

int ZoRndrFrameBufferIndex() {
    return frameBuffer.index;
}

int ZoRndrFrameBufferSwitch() {
    return frameBuffer.second;
}
