// The fog passes: the depth fog with its options, the clamped fog over the
// whole depth range and the volume fog, the selector among them, and the
// controls through which the game sets their values.
#include <cmath>
#include <cstring>

#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortfx.h"
#include "zortfx_local.h"
#include "zotex.h"
#include "zotrig.h"

namespace {

// The setters below store into this one shared state and the passes read it later, so a setting
// takes effect at the next pass rather than at the call.
ZoRtFxState &d = ZoRtFxData;

int TexOf(const ZoMtl *m) {
    return m ? m->texture : 0;
}

uint32_t Rgb(uint32_t colour) {
    return colour & 0xFFFFFFu;
}

void Alpha(ZoRndrStream *s, uint64_t value) {
    const ZoRndrAdPair pair[1] = {{ZOGS_ALPHA_1, value}};
    ZoRndrAdPacket(s, pair, 1);
}

// Region clamp over the 640 x 224 picture the blur reads.
void RegionClamp(ZoRndrStream *s) {
    const uint64_t clamp = 2 | 2 << 2 | uint64_t(639) << 14 | uint64_t(223) << 34;
    const ZoRndrAdPair pair[1] = {{ZOGS_CLAMP_1, clamp}};
    ZoRndrAdPacket(s, pair, 1);
}

// A null packet or a stream with too little room skips the call silently. Otherwise the tail moves
// to what the open call returns, so later writes follow it.
void CallPacket(ZoRndrStream *s, const void *packet) {
    if (packet && ZoRndrPacketRoom(s->tail, 16))
        s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, packet));
}

// x and w are in sixteenths of a pixel, so w = 512 is a 32 pixel strip. u0 and u1 are fractions of
// the texture width.
struct Strip {
    int x, w;
    float u0, u1;
};

// One sprite batch of n strips; strip(i) gives each one's place and u range.
template <typename F>
void Strips(int n, int y, int h, uint32_t colour, uint32_t z, float v0, float v1, F strip) {
    ZoRndrSpriteBatchBegin();
    for (int i = 0; i < n; i++) {
        const Strip st = strip(i);
        ZoRndrStreamSprite(st.x, y, st.w, h, colour, int(z), st.u0, v0, st.u1, v1);
    }
    ZoRndrGifBatchEnd();
}

// Wp and Hp are the picture size rounded up to powers of two, the divisors that turn pixels into
// texture coordinates. A 640 x 224 picture gives 1024 and 256, so its bottom edge lies at v = 224
// / 256 = 0.875.
struct Screen {
    int W, H;
    float Wp, Hp;
};
Screen ScreenOf() {
    const int W = ZoVideo.width, H = ZoVideo.height;
    return {W, H, float(ZoRoundUpPow2(W)), float(ZoRoundUpPow2(H))};
}

// Phases below 5 settle into alternating between 0 and 1, one step a pass. A phase of 5 or more is
// left alone, which holds the jitter off.
void AdvanceJitter() {
    if (d.jitterPhase < 5)
        d.jitterPhase = (d.jitterPhase + 1) & 1;
}

// The ramp and the grey request serve one completed depth pass and must be set again for the next.
// A pass that returns early doesn't get here, so its requests wait. The volume pass neither reads
// nor clears them.
void EndRequests() {
    d.colourRamp = nullptr;
    d.greyRequest = 0;
}

// Converting an out of range float to int is undefined in C++, so the value is limited first;
// 2147483520 is the largest float below 2^31. Infinities and NaN become 0.
int32_t Trunc(float v) {
    return std::isfinite(v) ? int32_t(std::fmax(std::fmin(v, 2147483520.0f), -2147483648.0f)) : 0;
}

// The depth copy: bits 8 to 15 of each depth value moved to where the
// palettised view reads them, into the copy target over area A.
void DepthCopy(bool tall) {
    const ZoRtFxMtls &m = d.mtls;
    const Screen sc = ScreenOf();
    ZoMtl *view = tall ? m.mtl31 : m.mtl21;
    const int target = TexOf(tall ? m.mtl32 : m.mtl22);
    if (target <= 0 || !ZoRndrBeginScene(target, -2, 0))
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    ZoRtFxOpenStream(s);
    ZoRndrStreamSetMaterial(s, view);
    const int n = tall ? 32 : sc.W >> 4;
    const float wp = tall ? 512.0f : sc.Wp, vb = tall ? 0.625f : float(sc.H) / sc.Hp;
    const int height = ZoTexGetHeight(target) * 16;
    // Each 16 pixel group takes its source from the left 8 columns and writes 8 columns further
    // right. Strip 1 reads texels 16 to 24 and lands at x = 380 / 16 = 23.75, a quarter pixel
    // before column 24.
    Strips(n, -8, height, 0x80808080u, 0xFFFFFF, 0, vb, [wp](int i) {
        return Strip{124 + 256 * i, 128, 16.0f * float(i) / wp, (16.0f * float(i) + 8) / wp};
    });
    ZoRtFxCloseScene(s);
}

// The overlay strips of the depth and volume passes (n = W >> 5, or 15).
void OverlayStrips(bool tall, uint32_t colour, uint32_t z, bool volume) {
    const Screen sc = ScreenOf();
    const int n = tall ? 15 : sc.W >> 5;
    const float wp = tall ? 512.0f : sc.Wp, vb = tall ? 272.0f / 512.0f : float(sc.H) / sc.Hp;
    const int h = (tall ? 272 : sc.H) * 16;
    (void)volume;
    Strips(n, -8, h, colour, z, 0, vb, [wp](int i) {
        return Strip{-4 + 512 * i, 512, 32.0f * float(i) / wp, (32.0f * float(i) + 32) / wp};
    });
}

void HazeLayer(ZoRndrStream *s) {
    const ZoRtFxMtls &m = d.mtls;
    const Screen sc = ScreenOf();
    ZoRndrSetColourTarget(s, TexOf(m.mtl14));
    ZoRtFxSetDepthMask(TexOf(m.mtl14), 1, 0, 1);
    ZoRndrStreamSetMaterial(s, m.mtl23);
    Alpha(s, 0x44);
    // The height stops half a pixel short and v ends half a texel short to match, so the picture
    // keeps its scale.
    Strips(20, -8, sc.H * 16 - 8, 0x80808080u, 0xFFFFFF, 0, (float(sc.H) - 0.5f) / sc.Hp,
           [](int i) {
               return Strip{-4 + 512 * i, 512, 32.0f * float(i) / 1024,
                            (32.0f * float(i) + 32) / 1024};
           });
}

void BlurLayer(int startByte) {
    const ZoRtFxMtls &m = d.mtls;
    const Screen sc = ScreenOf();
    const int area = TexOf(m.mtl14);
    if (area <= 0 || !ZoRndrBeginScene(area, -2, 0))
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    ZoRtFxOpenStream(s);
    // Halves the picture sideways: each strip is 16 pixels wide but spans 32 texels, so 20 strips
    // squeeze 640 texels into 320 pixels. du and dv shift the source by texels, which gives the
    // blur its taps.
    auto half = [&](uint32_t colour, uint32_t z, float du, float dv) {
        Strips(20, -8, sc.H * 16, colour, z, dv / sc.Hp, (float(sc.H) + dv) / sc.Hp, [du](int i) {
            return Strip{-4 + 256 * i, 256, (32.0f * float(i) + du) / 1024,
                         (32.0f * float(i) + 32 + du) / 1024};
        });
    };
    ZoRndrStreamSetMaterial(s, m.mtl23);
    ZoRtFxSetDepthMask(area, 1, 0, 1);
    Alpha(s, 0x80);
    half(0x80808080u, 0xFFFFFFFFu, 0, 0);
    ZoRndrStreamSetMaterial(s, m.mtl51);
    // The mask and the region clamp are sent after the material for each of the two blur
    // materials. Keep them in that order when adding a step.
    ZoRtFxSetDepthMask(area, 1, 0xFF000000u, 1);
    RegionClamp(s);
    // The first of four taps. Each has colour 0x20, a quarter of 0x80, so the four weights add up
    // to 0x80 and the blur keeps the brightness.
    half(0x80202020u, 0xFFFFFFFFu, 2.1f, 0);
    ZoRndrStreamSetMaterial(s, m.mtl52);
    ZoRtFxSetDepthMask(area, 1, 0xFF000000u, 1);
    RegionClamp(s);
    Alpha(s, 0x68 | uint64_t(0x80) << 32);
    const float taps[3][2] = {{0, 1.4f}, {2.1f, 1.4f}, {0, 0}};
    for (const auto &t : taps)
        half(0x80202020u, 0xFFFFFFFFu, t[0], t[1]);
    ZoRndrStreamSetMaterial(s, m.mtl14);
    ZoRndrSetColourTarget(s, -1);
    ZoRtFxSetDepthMask(-1, 1, 0xFF000000u, 1);
    Alpha(s, 0x44);
    // Stretches the halved picture back to full width, 16 texels over each 32 pixel strip. The top
    // byte of the blur value sets its strength.
    Strips(20, -8, sc.H * 16, 0x808080u | (d.fog.blur & 0xFF000000u), uint32_t(startByte * 256 - 1),
           0, float(sc.H) / sc.Hp, [](int i) {
               return Strip{-4 + 512 * i, 512, 16.0f * float(i) / 1024,
                            (16.0f * float(i) + 16) / 1024};
           });
    ZoRtFxCloseScene(s);
}

// Floor of the base 2 logarithm; 0 and 1 both give 0, and 18 gives 4.
constexpr uint8_t Log2Byte(int n) {
    uint8_t l = 0;
    while (n > 1) {
        n >>= 1;
        l++;
    }
    return l;
}

} // namespace

// Depth is linear in 1 / distance, hence the matrix terms instead of a plain scale. The fog code
// relies on larger depth meaning nearer, so the start distance has the greater depth. A missing
// matrix or a zero distance yields 0.
float ZoRtFxDepthOf(float distance) {
    const VuMtx *P = ZoCameraGetProjMtx(), *S = ZoCameraGetScreenMtx();
    if (!P || !S || distance == 0)
        return 0;
    return P->m[3][2] * S->m[2][2] / distance + P->m[2][2] * S->m[2][2] + S->m[3][2];
}

// Entry b stands for depth base + 256 * b, and f runs from 0 at startZ to 65536 at endZ. With
// startZ 0x8000 and endZ 0, entry 64 is depth 0x4000 and f is 0x8000: alpha 0x40, ramp entry 128
// or grey level 0x40. The ramp wins over grey.
void ZoRtFxBuildFogPalette(uint32_t *palette, int32_t startZ, int32_t endZ, uint32_t colour,
                           const uint32_t *ramp, int grey) {
    const int32_t base = int32_t(uint32_t(endZ) & 0xFFFF0000u);
    // Equal depths make this infinite, but then each entry counts as near or far and the scale is
    // never used.
    const float scale = 65536.0f / float(startZ - endZ);
    for (int b = 255; b >= 0; b--) {
        const int64_t z = int64_t(base) + 256 * b;
        const bool near = z >= startZ, far = !near && z <= endZ;
        const int32_t f = near || far ? 0 : Trunc(float(startZ - z) * scale);
        uint32_t e;
        if (ramp)
            e = near || far ? ramp[255] : ramp[(f > 0xFFFF ? 0xFFFF : f) >> 8];
        else if (grey) {
            const int32_t g = f > 0x10000 ? 0x10000 : f;
            const uint32_t a = uint32_t(0x80 * g) >> 16, c = uint32_t(g >> 9) & 0xFF;
            e = near ? 0x40808080u : far ? 0x80808080u : c | c << 8 | c << 16 | a << 24;
        } else {
            const int32_t g = f > 0x10000 ? 0x10000 : f;
            const uint32_t a = near ? 0x40 : far ? 0x80 : uint32_t(0x80 * g) >> 16;
            e = Rgb(colour) | a << 24;
        }
        palette[b] = e;
    }
}

// An end not beyond the start means no fog. Otherwise the palette is loaded, the depth copy is
// made, and the overlay reads that copy through the palette, so these steps must keep their order.
// The wobble effects and the blur follow once the fog scene is closed.
void ZoRtFxDepthFog(int paused, int colourTarget, int targetHeight) {
    const ZoRtFxFogValues &f = d.fog;
    if (f.fogEnd <= f.fogStart)
        return;
    AdvanceJitter();
    // Nothing draws into targets this view has not placed.
    if (!d.made || !ZoRtFxAreasPlaced())
        return;
    const ZoRtFxMtls &m = d.mtls;
    const bool tall = targetHeight == 272;
    const int saved = ZoTexSetAccommodation(0);
    int32_t startZ = Trunc(ZoRtFxDepthOf(f.fogStart)), endZ = Trunc(ZoRtFxDepthOf(f.fogEnd));
    // The copied index holds only bits 8 to 15 of the depth, so it can tell apart just 65536
    // values. These limits keep the window inside that span; an endZ from 0 to 0x8000 gives the
    // palette a base of 0.
    if (startZ > 0xFFFF)
        startZ = 0xFFFF;
    if (endZ > 0x8000)
        endZ = 0x8000;
    const int32_t startByte = startZ >> 8;
    ZoMtl *indexed = tall ? m.mtl33 : m.mtl23;
    uint32_t palette[256];
    ZoRtFxBuildFogPalette(palette, startZ, endZ, f.fogColour, d.colourRamp,
                          !d.colourRamp && d.greyRequest);
    ZoTexSetPaletteFrame(TexOf(indexed), palette);
    DepthCopy(tall);
    // One below the 256 step that holds startZ, so the overlay lies just behind the fog start:
    // startZ 0x8040 gives byte 0x80 and depth 0x7FFF.
    const uint32_t nearZ = uint32_t(startByte * 256 - 1);
    if ((f.fogColour || f.blur || (f.haze >> 24)) && ZoRndrBeginScene(colourTarget, -2, 0)) {
        ZoRndrStream *s = ZoRndrMainStream;
        ZoRtFxOpenStream(s);
        if (f.fogColour) {
            if (d.greyRequest && !d.colourRamp) {
                // The dome takes its limiting depth from the material's parameter block instead of
                // a sprite z, so it is written as raw float bits before the material is set.
                const float p3 = float(startByte * 256 - 1);
                for (ZoMtl *x : {m.mtl23, m.mtl33})
                    if (x && x->paramBlock)
                        std::memcpy(x->paramBlock + 3, &p3, 4);
                ZoRndrStreamSetMaterial(s, indexed);
                Alpha(s, 0x44);
                ZoRtFxDrawDome();
            } else {
                ZoRndrStreamSetMaterial(s, indexed);
                Alpha(s, 0x44);
                OverlayStrips(tall, 0x808080u | (f.fogColour & 0xFF000000u), nearZ, false);
            }
        }
        if (f.haze >> 24)
            HazeLayer(s);
        ZoRtFxCloseScene(s);
    }
    ZoRtFxWobblePoints(paused);
    ZoRtFxWobbleScreen(nearZ, paused);
    if (f.blur)
        BlurLayer(startByte);
    ZoTexSetAccommodation(saved);
    EndRequests();
}

// Finds 256 equal steps of 1 << k that cover endZ to startZ, so that eight depth bits from bit k
// up can index a palette. The base is endZ rounded down to a multiple of 256 << k, and zLimit lies
// one below the step holding startZ - 1.
ZoRtFxFogWindow ZoRtFxClampedWindow(int32_t startZ, int32_t endZ) {
    static constexpr auto kLog = [] {
        struct T {
            uint8_t v[256];
        } t{};
        for (int n = 1; n < 256; n++)
            t.v[n] = Log2Byte(n);
        return t;
    }();
    const int32_t range = startZ - endZ;
    // The first guess makes 256 << k exceed the range: a range of 4660 gives 18 after the shift,
    // logarithm 4, so k = 5 and a span of 8192.
    int k = range < 256     ? 0
            : range < 65536 ? kLog.v[(range >> 8) & 0xFF] + 1
                            : kLog.v[(range >> 16) & 0xFF] + 9;
    // Rounding the base down can leave startZ above the last step, so k grows until it fits. For
    // startZ 8448 and endZ 7936, k starts at 2 with a top of 8188 and ends at 6, with base 0, top
    // 16320 and zLimit 8383. The 64 bit shifts avoid overflow.
    while (k < 30 && ((((int64_t(endZ) >> (k + 8)) << 8) + 255) << k) < startZ)
        k++;
    const int32_t base = int32_t((int64_t(endZ) >> (k + 8)) << (k + 8));
    const int32_t zLimit = int32_t(((int64_t(startZ) - 1) >> k << k) - 1);
    return {startZ, endZ, base, k, zLimit};
}

void ZoRtFxDepthFogClamped(int paused, int colourTarget, int targetHeight) {
    const ZoRtFxFogValues &f = d.fog;
    if (f.fogEnd <= f.fogStart)
        return;
    AdvanceJitter();
    if (!d.made || !ZoRtFxAreasPlaced())
        return;
    const ZoRtFxMtls &m = d.mtls;
    const Screen sc = ScreenOf();
    int tw = 0, th = 0;
    ZoRndrTargetSize(&tw, &th);
    if (th <= 0)
        th = sc.H;
    // Phase 1 moves both distances out by 0.05, while phase 0 instead adds two depth steps to the
    // palette ramp through J. Alternating the two varies the step edges from pass to pass.
    const float lengthen = d.jitterPhase < 5 ? float(d.jitterPhase) * 0.05f : 0;
    const int32_t startZ = Trunc(ZoRtFxDepthOf(f.fogStart + lengthen));
    const int32_t endZ = Trunc(ZoRtFxDepthOf(f.fogEnd + lengthen));
    const int32_t range = startZ - endZ;
    const ZoRtFxFogWindow w = ZoRtFxClampedWindow(startZ, endZ);
    // Here the steps are close to the plain pass's 256, so that pass does the work. It must be
    // called before the accommodation is changed, and it ends the requests itself.
    if (w.k >= 6 && w.k <= 8 && endZ < 0x3000) {
        ZoRtFxDepthFog(paused, colourTarget, targetHeight);
        return;
    }
    const int saved = ZoTexSetAccommodation(0);
    const int k = w.k;
    uint32_t palette[256];
    const int32_t J = d.jitterPhase == 0 ? 2 << k : 0;
    const float scale = range ? 65536.0f / float(range) : 0;
    const uint32_t density = f.fogColour >> 24;
    // Entries run backwards, entry 0 being the nearest depth, because the loop below builds the
    // index from inverted depth bits.
    for (int j = 0; j < 256; j++) {
        const int64_t z = int64_t(w.base) + (int64_t(255 - j) << k);
        const bool near = z >= startZ, far = !near && z <= endZ;
        const int32_t fj = Trunc(float(startZ - z + J) * scale);
        uint32_t e;
        if (d.colourRamp)
            e = near || far ? d.colourRamp[255] : d.colourRamp[(fj > 0xFFFF ? 0xFFFF : fj) >> 8];
        else if (d.greyRequest) {
            int32_t g = Trunc(float(startZ - z) * scale);
            g = g > 0x10000 ? 0x10000 : g < 0 ? 0 : g;
            const uint32_t c = uint32_t(g >> 9) & 0xFF, a = uint32_t(0x80 * g) >> 16;
            e = near ? 0x40808080u : far ? 0x80808080u : c | c << 8 | c << 16 | a << 24;
        } else {
            const int32_t g = fj > 0x10000 ? 0x10000 : fj < 0 ? 0 : fj;
            // Density is baked into the entries: half of it before the start, all of it past the
            // end, and a share between. Density 0x80 at g = 0x8000 gives 0x40. The strips can
            // therefore be drawn in plain 0x80808080.
            e = near  ? Rgb(f.fogColour) | (density >> 1) << 24
                : far ? f.fogColour
                      : Rgb(f.fogColour) | uint32_t((int64_t(density) * g) >> 16) << 24;
        }
        palette[j] = e;
    }
    ZoTexSetPaletteFrame(TexOf(m.mtl18), palette);
    const int areaA = TexOf(m.mtl10);
    if (areaA > 0 && ZoRndrBeginScene(areaA, -2, 0)) {
        ZoRndrStream *s = ZoRndrMainStream;
        ZoRtFxOpenStream(s);
        ZoRndrStreamSetMaterial(s, m.mtl19);
        Alpha(s, 0);
        ZoRtFxSetDepthMask(areaA, 0, 0, 1);
        CallPacket(s, ZoRtFxPacket(ZORTFX_FAR_STRIPS));
        const bool grey = d.greyRequest != 0;
        const int work = grey ? TexOf(m.mtl09) : areaA;
        if (grey) {
            ZoRndrSetColourTarget(s, work);
            ZoRndrStreamSetMaterial(s, m.mtl44);
            CallPacket(s, ZoRtFxPacket(ZORTFX_CLEAR_STRIPS));
        }
        // Builds the index one bit a round, highest first. A sprite at the largest depth whose
        // tested bit is still 0 marks one index bit, then that depth bit is cleared so the next,
        // lower threshold compares only what remains. With k = 6 and base 0 the thresholds run
        // from 8191 down to 63. The last round needs no clearing.
        for (int b = 0; b < 8; b++) {
            if (grey)
                ZoRndrSetColourTarget(s, work);
            ZoRndrStreamSetMaterial(s, m.mtl01);
            ZoRtFxSetDepthMask(work, 1, ~(0x80000000u >> b), 1);
            const int shift = 7 + k - b;
            // A shift of 32 or more is undefined on a 32 bit value, and a large k can reach it, so
            // that case gets all ones.
            const uint32_t z = uint32_t(w.base) + (shift >= 32 ? 0xFFFFFFFFu : (1u << shift) - 1);
            // Both layouts cover the same 4096 units, or 256 pixels; only the strip width differs.
            const int n = grey ? 8 : 4, wide = grey ? 512 : 1024;
            for (int j = 0; j < n; j++)
                ZoRndrScreenSprite(6140 + wide * j, -4, wide, th * 16,
                                   grey ? 0xFFFFFFFFu : 0xFF000000u, int(z), 0, 0, 0, 0);
            if (b < 7) {
                if (grey)
                    ZoRndrSetColourTarget(s, areaA);
                ZoRndrStreamSetMaterial(s, m.mtl44);
                ZoRtFxSetDepthMask(areaA, 0, ~((0x80u << k) >> b), 1);
                CallPacket(s, ZoRtFxPacket(ZORTFX_CLEAR_STRIPS));
            }
        }
        ZoRtFxCloseScene(s);
    }
    // Stretches the 256 texel wide index picture, which starts at texel 384, over 640 pixels: ten
    // strips of 64 pixels, each reading 25.6 texels.
    auto tenSprites = [&](uint32_t z) {
        Strips(10, -4, th * 16 - 8, 0x80808080u, z, 0, (float(sc.H) - 0.5f) / sc.Hp, [](int j) {
            return Strip{-4 + 1024 * j, 1024, (384 + 25.6f * float(j)) / 1024,
                         (384 + 25.6f * float(j + 1)) / 1024};
        });
    };
    if ((f.fogColour || f.blur || (f.haze >> 24)) && ZoRndrBeginScene(colourTarget, -2, 0)) {
        ZoRndrStream *s = ZoRndrMainStream;
        ZoRtFxOpenStream(s);
        if (f.fogColour) {
            ZoRndrStreamSetMaterial(s, m.mtl18);
            Alpha(s, 0x44);
            if (d.greyRequest) {
                const float p3 = float(w.zLimit);
                if (m.mtl18 && m.mtl18->paramBlock)
                    std::memcpy(m.mtl18->paramBlock + 3, &p3, 4);
                ZoRtFxDrawDome();
            } else {
                tenSprites(uint32_t(w.zLimit));
            }
        }
        if ((f.haze >> 24) || f.blur) {
            ZoRndrSetColourTarget(s, TexOf(m.mtl14));
            ZoRtFxSetDepthMask(TexOf(m.mtl14), 1, 0, 1);
            ZoRndrStreamSetMaterial(s, m.mtl18);
            Alpha(s, 0x44);
            tenSprites(0xFFFFFF);
        }
        ZoRtFxCloseScene(s);
    }
    if (f.blur && ZoRndrBeginScene(-1, -2, 0)) {
        ZoRndrStream *s = ZoRndrMainStream;
        ZoRtFxOpenStream(s);
        ZoRndrStreamSetMaterial(s, m.mtl52);
        Alpha(s, 0x54);
        const uint32_t colour = 0x808080u | (f.blur & 0xFF000000u);
        const float v0 = 0.5f / sc.Hp, v1 = (float(sc.H) - 0.5f) / sc.Hp;
        const int h = th * 16 - 8;
        // Redraws the picture shifted by two texels at full scale. Each 64 pixel column is split
        // into 62 and 2 pixels; the last column, drawn after the loop, has only its 62 pixel part
        // and so ends at texel 640.
        for (int j = 0; j < 9; j++) {
            ZoRndrScreenSprite(-4 + 1024 * j, -4, 992, h, colour, w.zLimit,
                               (64.0f * float(j) + 2) / 1024, v0, (64.0f * float(j) + 64) / 1024,
                               v1);
            ZoRndrScreenSprite(988 + 1024 * j, -4, 32, h, colour, w.zLimit,
                               (64.0f * float(j) + 64) / 1024, v0, (64.0f * float(j) + 66) / 1024,
                               v1);
        }
        ZoRndrScreenSprite(9212, -8, 992, h, colour, w.zLimit, 578.0f / 1024, v0, 640.0f / 1024,
                           v1);
        ZoRtFxCloseScene(s);
    }
    ZoRtFxWobblePoints(paused);
    ZoRtFxWobbleScreen(uint32_t(w.zLimit), paused);
    ZoTexSetAccommodation(saved);
    EndRequests();
}

// Start, end and colour are copied from the fog values on every run, even one that then draws
// nothing, so values set directly in the volume state last only until the next pass. Density,
// direction and material persist.
void ZoRtFxVolumeFog(int paused, int colourTarget, int targetHeight) {
    ZoRtFxVolumeState &v = d.volume;
    const ZoRtFxFogValues &f = d.fog;
    v.start = f.fogStart;
    v.end = f.fogEnd;
    v.colour = f.fogColour;
    if (v.colour == 0 || !v.material || v.end <= v.start)
        return;
    const ZoCamera *camera = ZoCameraGetCurrent();
    if (!d.made || !ZoRtFxAreasPlaced() || !camera)
        return;
    const ZoRtFxMtls &m = d.mtls;
    const Screen sc = ScreenOf();
    const bool tall = targetHeight == 272;
    int saved = ZoTexSetAccommodation(0);
    int32_t startZ = Trunc(ZoRtFxDepthOf(v.start)), endZ = Trunc(ZoRtFxDepthOf(v.end));
    if (startZ > 0xFFFF)
        startZ = 0xFFFF;
    if (endZ > 0x8000)
        endZ = 0x8000;
    const int32_t base = int32_t(uint32_t(endZ) & 0xFFFF0000u), startByte = startZ >> 8;
    const float scale = 65536.0f / float(startZ - endZ);
    uint32_t palette[256];
    for (int b = 0; b < 256; b++) {
        const int64_t z = int64_t(base) + 256 * b;
        if (z >= startZ || z <= endZ) {
            palette[b] = 0x80808080u;
            continue;
        }
        // The cube keeps the fog thin near the start: halfway, t = 0.5 gives 0.125 and an alpha of
        // 0x10 instead of 0x40.
        const float t = float(startZ - z) * scale / 65536.0f;
        int32_t c = Trunc(t * t * t * 65536.0f + 0.5f);
        c = c > 0x10000 ? 0x10000 : c;
        palette[b] = 0x808080u | (uint32_t(0x80 * c) >> 16) << 24;
    }
    ZoMtl *indexed = tall ? m.mtl35 : m.mtl34;
    ZoTexSetPaletteFrame(TexOf(indexed), palette);
    DepthCopy(tall);
    const uint32_t nearZ = uint32_t(startByte * 256 - 1);
    if (ZoRndrBeginScene(colourTarget, -2, 0)) {
        ZoRndrStream *s = ZoRndrMainStream;
        ZoRtFxOpenStream(s);
        // Two draws share the target. The first changes only the top byte, laying down the fog
        // density; the second changes only the colour and is blended by that density, so the order
        // matters.
        ZoRtFxSetDepthMask(colourTarget, 1, 0xFFFFFF, 1);
        ZoRndrStreamSetMaterial(s, indexed);
        Alpha(s, 0x44);
        OverlayStrips(tall, v.colour, nearZ, true);
        ZoRtFxSetDepthMask(colourTarget, 1, 0xFF000000u, 1);
        if (m.mtl36) {
            m.mtl36->texture = v.material->texture;
            ZoTexSetAccommodation(1);
            ZoMtlUpdate(m.mtl36);
            ZoRndrStreamSetMaterial(s, m.mtl36);
            ZoTexSetAccommodation(0);
        }
        Alpha(s, 0x54);
        // Pausing freezes the drift only; the camera offset below still follows the view. The
        // direction is rotated by the camera matrix so that the drift is applied along the screen
        // axes.
        if (!paused) {
            ZoVec dir;
            ZoVecMtxRotate(&dir, &v.direction, &camera->mtx);
            v.scrollU += dir.x * v.density;
            v.scrollV += dir.y * v.density;
        }
        // Wrapping to one texture repeat keeps the sums small, so float precision holds up over a
        // long run.
        v.scrollU = ZoFmod(v.scrollU, 1.0f);
        v.scrollV = ZoFmod(v.scrollV, 1.0f);
        // The texture is anchored at a point midway through the fog along the camera's forward
        // axis, so moving or turning the camera slides it. Without a projection matrix only the
        // drift applies.
        const float mid = (v.start + v.end) / 2;
        const float *pos = camera->mtx.m[3], *fwd = camera->mtx.m[2];
        const VuMtx *P = ZoCameraGetProjMtx();
        const float px = pos[0] + mid * fwd[0], py = pos[1] + mid * fwd[1];
        const float offU = P ? ZoFmod(v.scrollU + px / (30.0f * P->m[0][0]), 1.0f) : v.scrollU;
        const float offV = P ? ZoFmod(v.scrollV + py / (30.0f * -P->m[1][1]), 1.0f) : v.scrollV;
        const int n = tall ? 15 : sc.W >> 5;
        const int h = (tall ? 272 : sc.H) * 16;
        const float W = float(sc.W);
        Strips(n, -8, h, v.colour, nearZ, offV, offV + 1, [=](int i) {
            const float u0 = tall ? float(i) / 16 : 32.0f * float(i) / W;
            const float u1 = tall ? float(i + 1) / 16 : 32.0f * float(i + 1) / W;
            return Strip{-4 + 512 * i, 512, u0 + offU, u1 + offU};
        });
        ZoRtFxCloseScene(s);
    }
    ZoTexSetAccommodation(saved);
}

// A volume material takes precedence over the fog mode; set it to null to return to the depth
// passes.
void ZoRtFxFogPass(int paused, int colourTarget, int targetHeight) {
    if (d.volume.material)
        ZoRtFxVolumeFog(paused, colourTarget, targetHeight);
    else if (d.fog.fogMode == 1)
        ZoRtFxDepthFogClamped(paused, colourTarget, targetHeight);
    else
        ZoRtFxDepthFog(paused, colourTarget, targetHeight);
}

void ZoRtFxSetFogClamped(float start, float end, uint32_t colour, uint32_t blurDensity,
                         uint32_t haze) {
    ZoRtFxSetFog(start, end, colour, blurDensity, haze);
    // Depth grows as 1 / distance, so a start nearer than the near plane would stretch the window
    // over depths that can't be seen. If raising it reaches the end distance, the pass draws no
    // fog.
    if (const ZoCamera *camera = ZoCameraGetCurrent())
        if (d.fog.fogStart < camera->nearclip)
            d.fog.fogStart = camera->nearclip;
    d.fog.fogMode = 1;
}

// A null material turns the volume fog off, and a null direction keeps the previous one.
void ZoRtFxSetVolumeFog(ZoMtl *material, float density, const ZoVec *direction) {
    d.volume.material = material;
    d.volume.density = density;
    if (direction)
        d.volume.direction = *direction;
}

void ZoRtFxSetVolumeParams(float start, float end, uint32_t colour, float density) {
    d.volume.start = start;
    d.volume.end = end;
    d.volume.colour = colour;
    d.volume.density = density;
}

const ZoRtFxVolumeState *ZoRtFxGetVolume() {
    return &d.volume;
}

// Only the pointer is kept, so the table must stay alive until a depth pass has used it, and it
// needs 256 entries because the palettes read up to index 255.
void ZoRtFxSetColourRamp(const uint32_t *ramp) {
    d.colourRamp = ramp;
}

void ZoRtFxSetViewMatrix(const VuMtx *matrix) {
    if (matrix)
        d.viewMatrix = *matrix;
}

const VuMtx *ZoRtFxGetViewMatrix() {
    return &d.viewMatrix;
}

// Reads three vectors and does nothing if they are null. The vectors and the value are copied, but
// the matrix is kept as a pointer and must outlive its use. The grey request makes the next depth
// pass use the dome; in the plain pass a colour ramp overrides that.
void ZoRtFxSetShapeFrame(const ZoVec *vectors, uint32_t mode, const float *value,
                         const VuMtx *matrix) {
    ZoRtFxState::Shape &sh = d.shape;
    if (!vectors)
        return;
    sh.local = vectors[0];
    if (matrix)
        ZoVecMtxInvTransform(&sh.local, &vectors[0], matrix);
    for (int i = 0; i < 3; i++)
        sh.vectors[i] = vectors[i];
    sh.mode = mode;
    sh.matrix = matrix;
    sh.value = value ? *value : 0;
    // Turns the heading by half a circle; the cast to 16 bits wraps the result back into one full
    // turn.
    sh.heading = uint16_t(ZoAtan2Angle(vectors[2].z, -vectors[2].x) - 0x8000);
    d.greyRequest = 1;
}

void ZoRtFxSetSpeedBlurZoom(float x, float y) {
    d.blurZoom[0] = x;
    d.blurZoom[1] = y;
}

void ZoRtFxSetSpeedBlurCentre(float x, float y) {
    d.blurCentre[0] = x;
    d.blurCentre[1] = y;
}
