// The burnout pass: the view's glow, drawn by the blur unit's chain, or by
// the single-level glow through the effect set's burnout materials (the
// only glow that takes the threshold off the blurred picture).
#include <cmath>

#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortfx.h"
#include "zotex.h"
#include "zotrig.h"

namespace {

// Adds a glow to the view in one of two ways, picked at build time by the constants below. The
// multi-level way hands its arguments to ZoRtBlurRun. The single-level way copies the view into a
// 256 x 256 target, shrinks it to 128 x 128, blurs it back and forth between two targets, takes
// the threshold off and blends the result over the view. It borrows the stream inside mtl69, so
// the current stream, colour target and accommodation setting are saved first and put back at the
// end.
constexpr bool kBurnoutOn = true;
constexpr bool kMultiLevel = true;
constexpr bool kSubtractive = false;
constexpr bool kGlowOnly = false;
constexpr int kIterations = 3;
constexpr float kTap = 1.375f;
constexpr uint32_t kTapColour = 0x21212121u;

int TexOf(const ZoMtl *m) {
    return m ? m->texture : 0;
}

using Pair = ZoRndrAdPair;
constexpr auto AdPacket = ZoRndrAdPacket;

void Alpha(ZoRndrStream *s, uint64_t value) {
    const Pair p[1] = {{ZOGS_ALPHA_1, value}};
    AdPacket(s, p, 1);
}

void Target(ZoRndrStream *s, int texture, int w, int h) {
    ZoRndrSetColourTarget(s, texture);
    // Centres a w x h target on 2048, the middle of the GS drawing space, in sixteenths of a
    // pixel: a width of 256 gives (2048 - 128) * 16 = 30720.
    ZoRndrSetScissorOffset(uint32_t(2048 - w / 2) * 16,
                           uint32_t(2048 - h / 2) * 16 + uint32_t(ZoRndrFieldOffset()));
    ZoRndrSetScissor(0, 0, uint32_t(w - 1), uint32_t(h - 1));
    ZoRndrStreamUpdateAttributes(s);
}

// n strips 16 pixels wide and h high; u(i) the left edge of strip i, its
// right edge u(i) + du.
template <typename U>
void Strips(int n, int h, uint32_t colour, uint32_t z, float du, float v0, float v1, U u) {
    ZoRndrSpriteBatchBegin();
    for (int i = 0; i < n; i++)
        ZoRndrStreamSprite(256 * i, 0, 256, h * 16, colour, int(z), u(i), v0, u(i) + du, v1);
    ZoRndrGifBatchEnd();
}

} // namespace

uint32_t ZoRtFxGlowFix(float intensity) {
    // 128 stands for one in a GS blend, so 1.0 gives 128 and 0.5 gives 64. 2.0 and above are held
    // at 255, and NaN gives 0.
    const float f = std::trunc(intensity * 128.0f);
    return f <= 0 || !(f == f) ? 0u : f >= 255.0f ? 255u : uint32_t(f);
}

void ZoRtFxBurnoutPass(int paused, float threshold, float intensity, float flare) {
    if (!kBurnoutOn)
        return;
    if (kMultiLevel)
        ZoRtBlurRun(paused, threshold, intensity, flare);
    else
        ZoRtFxBurnoutSingle(paused, threshold, intensity, flare);
}

void ZoRtFxBurnoutSingle(int, float threshold, float intensity, float) {
    const ZoRtFxMtls &m = *ZoRtFxGetMtls();
    ZoRndrStream *current = ZoRndrCurrentStream;
    if (intensity <= 0 || threshold >= 2.0f || !current || !m.mtl69 || !m.mtl70 || !m.mtl71 ||
        !m.mtl72 || !m.mtl58)
        return;
    // The threshold is below 2.0 here, so t is at most 255 and the three byte copies cannot carry
    // into each other: 0.5 gives 64 and the colour 0x80404040.
    const uint32_t t = threshold > 0 ? uint32_t(threshold * 128.0f) : 0u;
    const uint32_t thresholdColour = t + 256 * t + 65536 * t + 0x80000000u;
    const uint32_t fix = ZoRtFxGlowFix(intensity);
    int W = 0, H = 0;
    ZoRndrTargetSize(&W, &H);
    const float Wp = float(ZoRoundUpPow2(W)), Hp = float(ZoRoundUpPow2(H));
    const int capture = TexOf(m.mtl69), blurA = TexOf(m.mtl70), blurB = TexOf(m.mtl71);
    ZoTexVramMark();
    for (int id : {capture, blurA, blurB})
        ZoTexVramPlace(id);
    const int saved = ZoRndrGetColourTarget();
    const int savedAcc = ZoTexSetAccommodation(0);
    ZoRndrStream *s = &m.mtl69->stream;
    ZoRndrCurrentStream = s;
    s->mtl = nullptr;
    s->texture = 0;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    // Capture the frame into 256 x 256.
    Target(s, capture, 256, 256);
    m.mtl58->texture = saved > 0 ? saved : -1;
    ZoRndrStreamSetMaterial(s, m.mtl58);
    // Mode 2 is region clamp, in both directions: lookups stay within texels 0 to W - 1 and 0 to H
    // - 1, so the unused part of the power-of-two texture is not read.
    const uint64_t clamp = 2 | 2 << 2 | uint64_t(W - 1) << 14 | uint64_t(H - 1) << 34;
    const Pair capturePairs[2] = {{ZOGS_CLAMP_1, clamp}, {ZOGS_ALPHA_1, 0}};
    AdPacket(s, capturePairs, 2);
    // The full power-of-two size is squeezed in: with W 640 and Wp 1024 the picture fills the left
    // 160 of the 256 columns. The composite divides by the same Wp and Hp, which undoes this.
    Strips(16, 256, 0x80808080u, 0xFFFFFF, 1.0f / 16, 0.5f / Hp, 0.5f / Hp + 1.0f,
           [&](int i) { return float(16 * i) / 256 + 0.5f / Wp; });
    // Shrink into blur A.
    Target(s, blurA, 128, 128);
    ZoRndrStreamSetMaterial(s, m.mtl69);
    Strips(8, 128, 0x80808080u, 0xFFFFFF, 1.0f / 8, 1.0f / 512, 1.0f / 512 + 1.0f,
           [&](int i) { return float(16 * i) / 128 + 1.0f / 512; });
    // Two four-tap passes an iteration, A into B and back.
    const float d = kTap / 128.0f;
    const float diagonal[4][2] = {{d, d}, {-d, d}, {d, -d}, {-d, -d}};
    const float cross[4][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}};
    // mtl70 shows blur A and mtl71 blur B, so each pass reads what the one before it wrote. Two
    // passes an iteration leave the result in blur A, which the threshold step and the composite
    // rely on.
    for (int it = 0; it < kIterations; it++) {
        for (int pass = 0; pass < 2; pass++) {
            Target(s, pass == 0 ? blurB : blurA, 128, 128);
            ZoRndrStreamSetMaterial(s, pass == 0 ? m.mtl70 : m.mtl71);
            const float(*taps)[2] = pass == 0 ? diagonal : cross;
            for (int k = 0; k < 4; k++) {
                // The first tap replaces the target's old contents and the other three add to it.
                // With 128 as one, the tap colour is 33/128, so four taps sum to 132/128.
                Alpha(s, k == 0 ? 0 : 0x68 | uint64_t(0x80) << 32);
                const float du = taps[k][0], dv = taps[k][1];
                Strips(8, 128, kTapColour, 0xFFFFFF, 1.0f / 8, 0.5f / 128 + dv,
                       0.5f / 128 + 1.0f + dv,
                       [&](int i) { return (16.0f * float(i) + 0.5f) / 128 + du; });
            }
        }
    }
    // The threshold off every pixel of blur A.
    ZoRndrStreamSetMaterial(s, m.mtl72);
    Strips(8, 128, thresholdColour, 0xFFFFFF, 1.0f / 8, 0.5f / 128, 0.5f / 128 + 1.0f,
           [&](int i) { return (16.0f * float(i) + 0.5f) / 128; });
    // Composite onto the view.
    Target(s, saved, W, H);
    ZoRndrStreamSetMaterial(s, m.mtl70);
    if (H == 272)
        ZoRndrSetDither(s, 1);
    // 0x68 adds the source times fix / 128 to the view, 0x62 subtracts it, and 0 copies the source
    // over the view.
    const uint64_t alpha = kGlowOnly      ? 0
                           : kSubtractive ? 0x62 | uint64_t(fix) << 32
                                          : 0x68 | uint64_t(fix) << 32;
    ZoRndrSetFrameMask(0xFF000000u, ZoRndrGetFrameMaskOverride());
    const Pair compose[2] = {{ZOGS_ALPHA_1, alpha}, {ZOGS_FRAME_1, ZoRndrGetFrameReg()}};
    AdPacket(s, compose, 2);
    Strips(W / 16, H, 0x80808080u, 0xFFFFFFFFu, 16.0f / Wp, 0.5f / Hp, (float(H) + 0.5f) / Hp,
           [&](int i) { return (16.0f * float(i) + 0.5f) / Wp; });
    ZoRndrStreamClose(s);
    ZoTexSetAccommodation(savedAcc);
    ZoRndrCurrentStream = current;
}
