// The blur unit behind the burnout glow: the finished picture is captured
// into a half-size texture, resampled and halved twice, blurred nine more
// times at the smallest level and added back over the view. Every pass draws
// 16-pixel strips into the unit's own stream; textures live in one temporary
// video-memory layout per chain and are released as soon as they are read.
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zo3d_state.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortblur_local.h"
#include "zortfx.h"
#include "zotex.h"
#include "zotrig.h"

// Builds the glow as one chain of packets in the stream of a material made at start-up.
// ZoRtBlurBegin saves the colour target and the accommodation setting. A capture then copies the
// picture into a texture, and each resample or downsample reads the last texture into a newly made
// one. ZoRtBlurComposite returns to the saved target and adds the result, and ZoRtBlurEnd closes
// the stream. The steps share ZoRtBlurData, where passIndex picks the material and offsetToggle
// the sampling offset, so they must run in that order.
constinit ZoRtBlurState ZoRtBlurData{};

namespace {

ZoRtBlurState &b = ZoRtBlurData;

// The fixed settings of the glow.
constexpr bool kHalfSize = true;
constexpr bool kGlowOnly = false;
constexpr int kExtraResamples = 9;
constexpr uint32_t kTargetType = 14;
constexpr uint32_t kGrey = 0x80808080u;
constexpr uint32_t kDepth = 0xFFFFFF;
constexpr uint32_t kAlphaMask = 0xFF000000u;

using Pair = ZoRndrAdPair;

void AdPacket(const Pair *pairs, int n) {
    ZoRndrAdPacket(b.stream, pairs, n);
}

int Pow2(int n) {
    return ZoRoundUpPow2(n);
}

// The texture that stands for the current render target: the target's own
// texture, or the draw buffer.
int TargetTexture(int target) {
    // Zero and negative targets become -1, the draw buffer's number; only a positive number is a
    // texture of its own.
    return target > 0 ? target : -1;
}

// Drawing offset and scissor for a target of w x h, on the field the view's
// scene began with.
void OffsetAndScissor(int w, int h) {
    // Centres the target on 2048, 2048 in sixteenths of a pixel: a width of 256 gives (2048 - 128)
    // * 16 = 30720. The field offset goes into y alone.
    ZoRndrSetScissorOffset(uint32_t(2048 - w / 2) * 16,
                           uint32_t(2048 - h / 2) * 16 + uint32_t(ZoRndrFieldOffset()));
    // The scissor bounds are inclusive, hence the - 1.
    ZoRndrSetScissor(0, 0, uint32_t(w - 1), uint32_t(h - 1));
    ZoRndrStreamUpdateAttributes(b.stream);
}

void Trace(int w, int h) {
    // Sizes beyond the table are dropped while the counter runs on, so ZoRtBlurGetTrace has to
    // clamp it.
    if (b.targets < ZORTBLUR_TRACE) {
        b.targetSize[b.targets][0] = int16_t(w);
        b.targetSize[b.targets][1] = int16_t(h);
    }
    b.targets++;
}

int NewTarget(int w, int h) {
    ZoTexDesc desc{};
    desc.type = kTargetType;
    desc.width = w;
    desc.height = h;
    const int id = ZoTexCreateEmpty(&desc);
    // The new texture is already the current target on return, so callers can only fetch the old
    // target before this call.
    ZoRtBlurSetTarget(id);
    return id;
}

// w / 16 strips over the current target, h pixels high; strip i samples u
// from u0(i) to u0(i + 1) (u0 given per strip edge) and v from vT to vB.
template <typename U> void Strips(int w, int h, uint32_t depth, float vT, float vB, U u) {
    ZoRndrCurrentStream = b.stream;
    ZoRndrSpriteBatchBegin();
    // Positions are in sixteenths of a pixel, so 256 is one 16-pixel strip; a width of 640 gives
    // 40 strips. Neighbouring strips call u with the same edge number and so meet without a seam.
    for (int i = 0; i < w / 16; i++)
        ZoRndrStreamSprite(256 * i, 0, 256, h * 16, kGrey, int(depth), u(i), vT, u(i + 1), vB);
    ZoRndrGifBatchEnd();
}

// A pool material reads the source; its own texture is put back once the
// packet refers to the source.
void PoolRead(int source) {
    // The mask wraps the index and needs a power-of-two pool size. The half-size chain makes 13
    // passes and the full-size one 14, so with 16 materials no pass of a chain reuses one.
    ZoMtl *m = b.pool[b.passIndex & (ZORTBLUR_POOL - 1)];
    if (!m)
        return;
    const int own = m->texture;
    m->texture = source;
    ZoRndrStreamSetMaterial(b.stream, m);
    m->texture = own;
}

ZoMtl *MakeMaterial(int plane, uint32_t blend, int repeat) {
    ZoMtl *m = plane ? ZoMtlCreateOnPlane(1, plane) : ZoMtlCreate(1);
    if (!m)
        return nullptr;
    uint64_t a = m->attr;
    a = ZoMtlSet(a, ZOMTL_A_ALPHA, blend);
    a = ZoMtlSet(a, ZOMTL_A_FILTER, 1);
    // Zero repeats the texture and 1 clamps it. The pool repeats, so a read just past 1.0 wraps to
    // the opposite edge.
    a = ZoMtlSet(a, ZOMTL_A_WRAPU, repeat ? 0 : 1);
    a = ZoMtlSet(a, ZOMTL_A_WRAPV, repeat ? 0 : 1);
    a = ZoMtlSet(a, ZOMTL_A_DEPTH, 3); // no depth test or write: the targets have no depth
    m->attr = a;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 1.0f;
    // Built textured; the chain swaps the texture ids only.
    m->texture = -1;
    ZoMtlUpdate(m);
    return m;
}

} // namespace

void ZoRtBlurModuleReset() {
    Zo3dStateRenew(ZoRtBlurData);
}

void ZoRtBlurInit() {
    // A second call returns here, so the materials and the 512 x 512 texture are made once.
    if (b.made)
        return;
    b.streamMtl = MakeMaterial(5, 1, 0);
    b.capture = MakeMaterial(0, 0, 0);
    for (ZoMtl *&m : b.pool)
        m = MakeMaterial(0, 8, 1);
    b.composite = MakeMaterial(0, 8, 1);
    // The full-size chain captures into the first pool material's own texture.
    if (b.pool[0]) {
        ZoTexDesc desc{};
        desc.type = kTargetType;
        desc.width = desc.height = 512;
        b.pool[0]->texture = ZoTexCreateEmpty(&desc);
    }
    // Without the stream material the stream stays null, and both chains then return before
    // drawing.
    b.stream = b.streamMtl ? &b.streamMtl->stream : nullptr;
    b.made = 1;
}

void *ZoRtBlurGifTag(void *dest, int nloop, int eop, int pre, int prim, int flg, int nreg, ...) {
    uint64_t regs = 0;
    va_list ap;
    va_start(ap, nreg);
    // Packs the register numbers four bits each, the first in the lowest bits: 1, 2, 5 becomes
    // 0x521. The variable arguments are read as int and must be passed as such.
    for (int i = 0; i < nreg && i < 16; i++)
        regs |= uint64_t(va_arg(ap, int) & 0xF) << (4 * i);
    va_end(ap);
    return ZoGifTagOpen(dest, nloop, eop, pre, prim, flg, nreg, regs);
}

void ZoRtBlurBegin() {
    ZoTexVramMark();
    // Saved before the first capture redirects drawing; ZoRtBlurComposite needs it to find the
    // picture again.
    b.savedTarget = ZoRndrGetColourTarget();
    b.passIndex = 0;
    // Each chain starts with offset 0, so the same sequence of offsets repeats from frame to
    // frame.
    b.offsetToggle = 0.0f;
    b.targets = b.resamples = 0;
    b.savedStreaming = uint32_t(ZoTexSetAccommodation(0));
    ZoRndrStream *s = b.stream;
    ZoRndrCurrentStream = s;
    s->mtl = nullptr;
    s->texture = 0;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
}

void ZoRtBlurSetTarget(int texture) {
    // The texture gets its place in video memory before it is set as the target.
    ZoTexVramPlace(texture);
    ZoRndrSetColourTarget(b.stream, texture);
    const int w = ZoTexGetWidth(texture), h = ZoTexGetHeight(texture);
    Trace(w, h);
    OffsetAndScissor(w, h);
}

void ZoRtBlurDrawStrips(int noOffset, int sourceWidth, int sourceHeight) {
    int w = 0, h = 0;
    ZoRndrTargetSize(&w, &h);
    const float off = noOffset ? 0.0f : 0.5f;
    const float sw = float(sourceWidth), sh = float(sourceHeight);
    // The offset is half a texel of the source, not of the target: with a 256-wide target and a
    // 512-wide source, strip 1 starts at 16 / 256 + 0.5 / 512.
    Strips(w, h, kDepth, off / sh, off / sh + 1.0f,
           [&](int i) { return float(16 * i) / float(w) + off / sw; });
}

void ZoRtBlurRelease(int texture) {
    ZoTexRelease(texture);
}

void ZoRtBlurEnd() {
    ZoRndrStreamClose(b.stream);
    // Only the accommodation setting is put back here; the colour target was already restored by
    // ZoRtBlurComposite.
    ZoTexSetAccommodation(int(b.savedStreaming));
}

int ZoRtBlurCaptureHalf(int noOffset) {
    // The halves are taken after rounding up to powers of two: a 640 x 448 picture gives a 512 x
    // 256 texture.
    const int W = Pow2(ZoVideo.width) / 2, H = Pow2(ZoVideo.height) / 2;
    // Read before NewTarget, which makes the new texture the current target.
    const int frame = TargetTexture(ZoRndrGetColourTarget());
    const int t = NewTarget(W, H);
    b.capture->texture = frame;
    ZoRndrStreamSetMaterial(b.stream, b.capture);
    // Region clamp on both axes, with the last column at bit 14 and the last row at bit 34. The
    // strips span the power-of-two size, so reads beyond column 639 of a 640-wide picture repeat
    // that column instead of fetching foreign memory.
    const uint64_t clamp =
        2 | 2 << 2 | uint64_t(ZoVideo.width - 1) << 14 | uint64_t(ZoVideo.height - 1) << 34;
    // An ALPHA_1 of 0 works out as (Cs - Cs) * As + Cs, a plain copy. The pair follows the
    // material so that these values are in force for the strips.
    const Pair pairs[2] = {{ZOGS_CLAMP_1, clamp}, {ZOGS_ALPHA_1, 0}};
    AdPacket(pairs, 2);
    const float off = noOffset ? 0.0f : 0.5f;
    Strips(W, H, kDepth, off / float(H), off / float(H) + 1.0f,
           [&](int i) { return (16.0f * float(i) + off) / float(W); });
    return t;
}

int ZoRtBlurCaptureFull(int noOffset) {
    ZoMtl *m = b.pool[b.passIndex & (ZORTBLUR_POOL - 1)];
    // Draws into the pool material's own texture, which needs passIndex at 0: only the first slot
    // is given one by ZoRtBlurInit.
    const int t = m->texture;
    const int frame = TargetTexture(ZoRndrGetColourTarget());
    ZoRtBlurSetTarget(t);
    b.capture->texture = frame;
    ZoRndrStreamSetMaterial(b.stream, b.capture);
    const uint64_t clamp =
        2 | 2 << 2 | uint64_t(ZoVideo.width - 1) << 14 | uint64_t(ZoVideo.height - 1) << 34;
    const Pair pairs[2] = {{ZOGS_CLAMP_1, clamp}, {ZOGS_ALPHA_1, 0}};
    AdPacket(pairs, 2);
    const float off = noOffset ? 0.0f : 0.5f;
    const float Wp = float(Pow2(ZoVideo.width)), Hp = float(Pow2(ZoVideo.height));
    Strips(512, 512, kDepth, off / Hp, off / Hp + 1.0f,
           [&](int i) { return float(16 * i) / 512.0f + off / Wp; });
    return t;
}

int ZoRtBlurResample(int source, int alternate) {
    float off = 0.5f;
    if (alternate) {
        // Alternates between 0 and 1 texel, half a texel to either side of the usual 0.5, so that
        // the shift of one pass is balanced by the next and the glow does not drift.
        off = b.offsetToggle;
        b.offsetToggle = b.offsetToggle == 0.0f ? 1.0f : 0.0f;
    }
    if (b.resamples < ZORTBLUR_TRACE)
        b.resampleOffset[b.resamples] = off;
    b.resamples++;
    const int w = ZoTexGetWidth(source), h = ZoTexGetHeight(source);
    const int t = NewTarget(w, h);
    PoolRead(source);
    Strips(w, h, kDepth, off / float(h), off / float(h) + 1.0f,
           [&](int i) { return float(16 * i) / float(w) + off / float(w); });
    b.passIndex++;
    return t;
}

int ZoRtBlurResampleFull(int source, int alternate) {
    return ZoRtBlurResample(source, alternate);
}

int ZoRtBlurDownsample(int source) {
    const int w2 = ZoTexGetWidth(source) / 2, h2 = ZoTexGetHeight(source) / 2;
    const int t = NewTarget(w2, h2);
    PoolRead(source);
    // Half a target texel is one whole source texel. From 512 to 256 wide, pixel i reads at source
    // position 2i + 1, the border of texels 2i and 2i + 1, so the bilinear filter averages the
    // pair.
    const float du = 1.0f / float(2 * w2), dv = 1.0f / float(2 * h2);
    Strips(w2, h2, kDepth, dv, dv + 1.0f, [&](int i) { return float(16 * i) / float(w2) + du; });
    b.passIndex++;
    return t;
}

void ZoRtBlurComposite(int source, int noOffset, float intensity128, float threshold128) {
    (void)threshold128;
    const int sw = ZoVideo.width, sh = ZoVideo.height;
    const float Wp = float(Pow2(sw)), Hp = float(Pow2(sh));
    const float off = noOffset ? 0.0f : 0.5f;
    ZoRndrSetColourTarget(b.stream, b.savedTarget);
    OffsetAndScissor(sw, sh);
    b.composite->texture = source;
    ZoRndrStreamSetMaterial(b.stream, b.composite);
    // The packet already refers to the source, which the chain releases next; the material must
    // not keep its number.
    b.composite->texture = 0;
    // The factor goes into an 8-bit field: strengths of 2.0 and more are held
    // at full rather than wrapping round to nothing.
    const float f = std::fmin(std::fmax(intensity128, 0.0f), 255.0f);
    // 0x68 selects Cs * FIX / 128 + Cd, with FIX at bit 32. An intensity of 0.5 arrives as 64 and
    // adds half of the glow.
    const uint64_t alpha = kGlowOnly ? 0 : 0x68 | uint64_t(uint32_t(f)) << 32;
    // Protects the alpha byte of the picture. The mask is set before the frame register is read,
    // so that the value sent below includes it.
    ZoRndrSetFrameMask(kAlphaMask, ZoRndrGetFrameMaskOverride());
    const uint64_t frame = ZoRndrGetFrameReg();
    const Pair pairs[2] = {{ZOGS_ALPHA_1, alpha}, {ZOGS_FRAME_1, frame}};
    AdPacket(pairs, 2);
    b.compositeAlpha = alpha;
    b.compositeV[0] = off / Hp;
    b.compositeV[1] = (float(sh) + off) / Hp;
    // Only the picture's share of the texture is read: for 448 lines, v ends at 448.5 / 512.
    Strips(sw, sh, 0xFFFFFFFFu, off / Hp, (float(sh) + off) / Hp,
           [&](int i) { return (16.0f * float(i) + off) / Wp; });
}

void ZoRtBlurChainHalf(float threshold, float intensity) {
    if (!b.made || !b.stream)
        return;
    const float i128 = std::trunc(intensity * 128.0f), t128 = std::trunc(threshold * 128.0f);
    ZoRtBlurBegin();
    int t = ZoRtBlurCaptureHalf(1);
    for (int level = 0; level < 2; level++) {
        const int u = ZoRtBlurResample(t, 1);
        // Each source is released once the pass reading it is built, so at most two of the chain's
        // textures are held at a time.
        ZoRtBlurRelease(t);
        t = ZoRtBlurDownsample(u);
        ZoRtBlurRelease(u);
    }
    for (int n = 0; n < kExtraResamples; n++) {
        const int u = ZoRtBlurResample(t, 1);
        ZoRtBlurRelease(t);
        t = u;
    }
    ZoRtBlurComposite(t, 0, i128, t128);
    ZoRtBlurRelease(t);
    ZoRtBlurEnd();
}

void ZoRtBlurChainFull(float threshold, float intensity) {
    if (!b.made || !b.stream || !b.pool[0])
        return;
    const float i128 = std::trunc(intensity * 128.0f), t128 = std::trunc(threshold * 128.0f);
    ZoRtBlurBegin();
    const int captured = ZoRtBlurCaptureFull(1);
    int t = captured;
    // The argument is evaluated before the body runs, so the pass still reads the old t, which is
    // released only afterwards. The captured texture is spared because it belongs to the first
    // pool material and serves the next chain.
    auto next = [&](int made) {
        if (t != captured)
            ZoRtBlurRelease(t);
        t = made;
    };
    next(ZoRtBlurDownsample(t));
    next(ZoRtBlurResampleFull(t, 1));
    next(ZoRtBlurDownsample(t));
    next(ZoRtBlurResampleFull(t, 1));
    next(ZoRtBlurDownsample(t));
    for (int n = 0; n < kExtraResamples; n++)
        next(ZoRtBlurResampleFull(t, 1));
    ZoRtBlurComposite(t, 0, i128, t128);
    if (t != captured)
        ZoRtBlurRelease(t);
    ZoRtBlurEnd();
}

void ZoRtBlurRun(int paused, float threshold, float intensity, float flare) {
    (void)paused;
    (void)flare;
    if (kHalfSize)
        ZoRtBlurChainHalf(threshold, intensity);
    else
        ZoRtBlurChainFull(threshold, intensity);
}

ZoRtBlurTrace ZoRtBlurGetTrace() {
    // The counts are clamped to the tables' length; the tables themselves are those of the live
    // state, which the next chain overwrites.
    return {b.passIndex,
            b.targets < ZORTBLUR_TRACE ? b.targets : ZORTBLUR_TRACE,
            b.targetSize,
            b.resamples < ZORTBLUR_TRACE ? b.resamples : ZORTBLUR_TRACE,
            b.resampleOffset,
            b.compositeAlpha,
            {b.compositeV[0], b.compositeV[1]}};
}
