// The coloured light pass: each point-light request lights the drawn scene
// where its depth lies inside the request's sphere, strongest at the middle
// depth. The depth buffer is turned into an 8-bit index per pixel (the
// request's depth window, found by eight depth-tested bit steps) and read
// through a palette made for the request.
#include <algorithm>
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

ZoRtFxState &d = ZoRtFxData;

// A missing material gives 0, which the passes' tests for a texture above 0 treat as absent.
int TexOf(const ZoMtl *m) {
    return m ? m->texture : 0;
}
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
// A full turn is 65536 units and the table has one entry for two units. The mask wraps larger
// angles, so adding 0x4000, a quarter turn, gives the cosine.
float Sin(uint32_t angle) {
    return ZoSinTable[(angle & 0xFFFF) >> 1];
}

struct V4 {
    float x, y, z, w;
};
// Multiplies the point as a row vector with w taken as 1, so row 3 of the matrix is the
// translation. The result is not yet divided by w.
V4 Mul(const VuMtx &m, float x, float y, float z) {
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2],
            x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3]};
}

// Queues one write of the blend register: two quadwords, the GIF tag and the register pair. It is
// called after ZoRndrStreamSetMaterial so that this value is the later one. With no packet room
// nothing is queued and the blend stays as it was.
void AlphaReg(ZoRndrStream *s, uint64_t value) {
    if (!ZoRndrPacketRoom(s->tail, 64))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSH;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(2);
    uint64_t *q = static_cast<uint64_t *>(ZoRtFxGifTag(p, 1, 1, 0, 0, ZOGIF_PACKED, 1, ZOGIF_AD));
    q = ZoGifAd(q, ZOGS_ALPHA_1, value);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(q));
}

// Sprites in 16-pixel strips over [x0, x1) x [y0, y1) of the current target;
// tex: the texture coordinates address the same pixels of a w x h source.
void Strips(int x0, int x1, int y0, int y1, uint32_t colour, uint32_t z, bool tex, float pw,
            float ph) {
    ZoRndrSpriteBatchBegin();
    // Positions are in sixteenths of a pixel. The last strip is cut to end at x1 when the width is
    // not a multiple of 16.
    for (int x = x0; x < x1; x += 16) {
        const int xe = x + 16 < x1 ? x + 16 : x1;
        ZoRndrStreamSprite(x * 16, y0 * 16, (xe - x) * 16, (y1 - y0) * 16, colour, int(z),
                           tex ? float(x) / pw : 0, tex ? float(y0) / ph : 0,
                           tex ? float(xe) / pw : 0, tex ? float(y1) / ph : 0);
    }
    ZoRndrGifBatchEnd();
}

// The bit length less 1 of each byte value.
constexpr uint8_t Log2Byte(int n) {
    uint8_t l = 0;
    while (n > 1) {
        n >>= 1;
        l++;
    }
    return l;
}
struct LogTable {
    uint8_t v[256];
    constexpr LogTable() : v() {
        for (int i = 0; i < 256; i++)
            v[i] = Log2Byte(i);
    }
};
constexpr LogTable kLog;

// The centre is a screen position in sixteenths of a pixel, with 32768 as the middle. The radius r
// is still in view units and is divided by w when drawn; scale stretches the disc sideways. alpha
// holds from the centre to half the radius, then runs to outer at the rim.
struct Disc {
    float cx, cy, w;
    float r, scale;
    uint32_t z;
    uint32_t alpha, outer;
};

// The fan and its ring, sampling the index memory at the pixel they cover.
void DrawDisc(ZoRndrStream *s, const Disc &c, int w2, int h2) {
    const float Ws = float(ZoVideo.width), Hs = float(ZoVideo.height);
    const float pw = float(ZoRoundUpPow2(w2)), ph = float(ZoRoundUpPow2(h2));
    // Vertex positions are 16-bit fields, so a disc reaching far off the screen is held at the
    // limits instead of wrapping round to the other side.
    auto clampXY = [](float v) { return v < 0 ? 0.0f : v > 65535.0f ? 65535.0f : v; };
    auto put = [&](uint32_t *p, float x, float y, uint32_t alpha) {
        x = clampXY(x), y = clampXY(y);
        // Turns the screen position back into a pixel of the half-size index memory, then into a
        // texture coordinate with half a texel added. On a 640-wide screen the middle, 32768, is
        // pixel 160 of 320, so S is 160.5 / 512.
        const float S = ((x - 32768.0f) / 16 + Ws / 2) * (float(w2) / Ws) / pw + 0.5f / pw;
        const float T = ((y - 32768.0f) / 16 + Hs / 2) * (float(h2) / Hs) / ph + 0.5f / ph;
        p = ZoQwPut(p, Bits(S), Bits(T), Bits(1.0f), 0);
        p = ZoQwPut(p, 128, 128, 128, alpha);
        return ZoQwPut(p, uint32_t(x), uint32_t(y), c.z, 0);
    };
    // The rim uses the same factor of 8192 as the bounding square in ZoRtFxLightPass, so the two
    // must change together, or pixels without an index get drawn.
    const float inner = 4096.0f * c.r / c.w, outer = 8192.0f * c.r / c.w;
    for (int ring = 0; ring < 2; ring++) {
        // The fan has its centre and 33 rim points, the ring 33 pairs. A vertex takes three
        // quadwords; the GIF tag and the DMA tag make up the 2 added in the room test.
        const int n = ring ? 66 : 34;
        if (!ZoRndrPacketRoom(s->tail, 16 * (3 * n + 2)))
            return;
        uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
        ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHE;
        ZoDmaOpenTag->vif[1] = ZoVifDirect(uint32_t(3 * n + 1));
        p = static_cast<uint32_t *>(
            ZoGifTagOpen(p, n, 1, 1, ring ? ZOGS_PRIM_TRISTRIP : ZOGS_PRIM_TRIFAN, ZOGIF_PACKED, 3,
                         ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})));
        if (!ring)
            p = put(p, c.cx, c.cy, c.alpha);
        // Point 32 has angle 65536, which wraps to 0 and repeats the first point to close the
        // circle.
        for (int k = 0; k <= 32; k++) {
            const uint32_t a = uint32_t(k) * 2048;
            const float sn = Sin(a), cs = Sin(a + 0x4000);
            p = put(p, c.cx + sn * inner * c.scale, c.cy + cs * inner, c.alpha);
            if (ring)
                p = put(p, c.cx + sn * outer * c.scale, c.cy + cs * outer, c.outer);
        }
        s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    }
}

// Opens a scene on the target and the effects stream in it. ZoRtFxCloseScene must follow before
// the next call.
void Scene(int target) {
    ZoRndrBeginScene(target, -2, 0);
    ZoRtFxOpenStream(ZoRndrEffectsStream);
}

constexpr uint32_t kTunableAlpha = 0; // 1: value 2 replaces instead of adding

} // namespace

// Finds a step of 2^n so that 256 steps from base reach from back to front; a larger depth is
// nearer. The span gives the first guess, and n then grows while the aligned window still ends too
// early. For back 1000 and front 1300 the guess is 1, but windows ending at 1022 and 1020 fall
// short, so n becomes 3 with base 0.
int ZoRtFxLightWindow(int32_t back, int32_t front, int32_t *base) {
    const int32_t span = front - back;
    int n = 0;
    if (span >= 256)
        n = span < 65536 ? kLog.v[span >> 8] + 1 : kLog.v[(span >> 16) & 0xFF] + 9;
    while (n < 24 && ((int64_t(back >> (n + 8)) * 256 + 255) << n) < int64_t(front))
        n++;
    *base = (back >> (n + 8)) << (n + 8);
    return n;
}

// Builds the colour and strength for each of the 256 depth steps. Entry k stands for depth base +
// (255 - k) * 2^n, so low indices are near and high ones far. The alpha peaks at cz and falls
// evenly to the fade value at 1.2 radii in front and behind.
void ZoRtFxLightPalette(uint32_t *palette, const ZoRtFxLightReq &r, float cz, float radius,
                        uint32_t alpha, int32_t base, int n, float A, float B) {
    const uint32_t fade = r.fade;
    // A fade of 32 scales the colour and alpha by 0.75; a fade of 0 leaves them alone.
    const float weaken = fade ? float(128 - fade) / 128.0f : 1.0f;
    uint32_t rgb = 0;
    for (int shift = 0; shift < 24; shift += 8)
        rgb |= uint32_t(float((r.colour >> shift) & 0xFF) * weaken) << shift;
    alpha = uint32_t(float(alpha) * weaken);
    const uint32_t empty = fade << 24;
    const float nearZ = std::fmax(cz - 1.2f * radius, 1.0f), farZ = cz + 1.2f * radius;
    for (int k = 0; k < 256; k++) {
        const float D = float(int64_t(base) + int64_t(255 - k) * (int64_t(1) << n));
        // Undoes the projection, where the screen depth of view distance z is A + B / z. A and B
        // must come from the same matrices that drew the depth buffer.
        const float z = -B / (A - D);
        // The end entries stay empty because pixels beyond either end of the window collect there.
        // Writing the far test as a negation also rejects a result that is not a number.
        if (k == 0 || k == 255 || !(z <= farZ) || z < nearZ) {
            palette[k] = empty;
            continue;
        }
        // Runs from 0 at the far side to 65536 at the near side and is folded at the middle. At cz
        // it is 32768, which gives the whole alpha; 0.6 radii away it is 16384, which gives half.
        int32_t v = int32_t((farZ - z) * 65536.0f / (2.4f * radius));
        if (v > 32768)
            v = 65536 - v;
        if (v < 0)
            v = 0;
        // Adding the fade can pass 255, and the excess would be lost from the top of the word, so
        // it is capped.
        const uint32_t a = ((alpha * uint32_t(v)) >> 15) + fade;
        palette[k] = rgb | (a > 255 ? 255u : a) << 24;
    }
}

void ZoRtFxLightPass(int paused) {
    ZoRtFxLightReq *lights = d.lights;
    bool any = false;
    // A one-frame light is already freed when a paused frame comes round, so the saved flag counts
    // as well.
    for (int i = 0; i < ZORTFX_LIGHT_REQUESTS; i++)
        any = any || lights[i].inUse || (paused && lights[i].savedInUse);
    if (!any)
        return;
    const ZoRtFxMtls &m = d.mtls;
    const VuMtx *VS = ZoCameraGetViewScreenMtx(), *S = ZoCameraGetScreenMtx(),
                *P = ZoCameraGetProjMtx(), *V = ZoCameraGetViewMtx();
    const int acc = ZoTexSetAccommodation(0);
    // Ageing at the end of the pass saves these same values again, so repeated paused frames draw
    // the same lights without wearing them down.
    if (paused) {
        d.tint = d.savedTint;
        for (ZoRtFxLightReq &r : d.lights) {
            r.level = r.savedLevel;
            r.inUse = uint8_t(r.savedInUse);
        }
    }
    // Every request in use is visited, drawn or not: its renewal mark goes.
    for (ZoRtFxLightReq &r : d.lights)
        if (r.inUse)
            r.refreshed = 0;
    const int depthCopy = TexOf(m.mtl40), shared = TexOf(m.mtl37);
    d.lightDiscs = 0;
    // If a material, texture or matrix is missing, just the drawing is skipped; the requests are
    // still aged below.
    if (d.made && VS && S && P && V && depthCopy > 0 && shared > 0 && m.mtl48 && m.mtl49 &&
        m.mtl01 && m.mtl44) {
        // The two terms of the screen depth A + B / z for a point at view distance z.
        // ZoRtFxLightPalette uses them to go back from depth to distance.
        const float A = P->m[2][2] * S->m[2][2] + S->m[3][2], B = P->m[3][2] * S->m[2][2];
        const int W = ZoVideo.width, H = ZoVideo.height, w2 = W / 2, h2 = H / 2;
        const float pw2 = float(ZoRoundUpPow2(w2)), ph2 = float(ZoRoundUpPow2(h2));
        ZoTexVramMark();
        ZoTexVramPlace(depthCopy);
        ZoTexVramPlace(shared);
        // These materials use the memory of mtl37 under different formats. The same bytes can then
        // be a colour target, a depth buffer and the index texture without being copied between
        // steps.
        ZoTexShareVram(TexOf(m.mtl38), shared);
        ZoTexShareVram(TexOf(m.mtl39), shared);
        ZoTexShareVram(TexOf(m.mtl48), shared);
        // The depth buffer at half size.
        Scene(depthCopy);
        ZoRndrStream *s = ZoRndrEffectsStream;
        ZoRndrStreamSetMaterial(s, m.mtl49);
        ZoRndrSpriteBatchBegin();
        // Done once for all requests. The bit steps below destroy their working depth, so each
        // request starts again from this copy.
        for (int i = 0; i < w2 / 16; i++)
            ZoRndrStreamSprite(256 * i, 0, 256, h2 * 16, 0x00808080u, 0xFFFFFF,
                               float(16 * i) / float(w2), 0, float(16 * (i + 1)) / float(w2),
                               float(h2) / ph2);
        ZoRndrGifBatchEnd();
        ZoRtFxCloseScene(s);
        for (ZoRtFxLightReq &r : d.lights) {
            if (!r.inUse)
                continue;
            // A level of 16384 keeps the colour's alpha and 8192 halves it: 128 becomes 64.
            uint32_t alpha = uint32_t((int32_t(r.colour >> 24) * r.level) >> 14);
            const V4 c0 = Mul(*V, r.position.x, r.position.y, r.position.z);
            float cz = c0.z, radius = r.radius;
            if (!(cz + 1.2f * radius > 1.0f))
                continue;
            // With the centre nearer than 1, the light shrinks and dims by the share of its depth
            // still in front. For cz -5 and radius 10 that share is (-5 + 12 - 1) / 12, so both
            // halve and the centre moves to 1.
            if (cz < 1.0f) {
                const float k = (cz + 1.2f * radius - 1.0f) / (1.2f * radius);
                radius *= k;
                alpha = uint32_t(float(alpha) * k);
                cz = 1.0f;
            }
            const V4 backP = Mul(*VS, c0.x, c0.y, cz + 1.2f * radius);
            const float backZ = backP.z / backP.w;
            const V4 cp = Mul(*VS, c0.x, c0.y, cz);
            if (!(cp.w > 0))
                continue;
            const float sx0 = (cp.x - 8192 * radius) / cp.w, sy0 = (cp.y - 8192 * radius) / cp.w;
            const float sx1 = (cp.x + 8192 * radius) / cp.w, sy1 = (cp.y + 8192 * radius) / cp.w;
            // Half the screen in sixteenths of a pixel: 5120 for a width of 640.
            const float halfW = 8.0f * float(W), halfH = 8.0f * float(H);
            if (sx1 < 32768 - halfW || sx0 > 32768 + halfW || sy1 < 32768 - halfH ||
                sy0 > 32768 + halfH || !(backZ > 0))
                continue;
            auto toU = [&](float v, int size) {
                // Dividing by 32 takes sixteenths to pixels and halves them for the half-size
                // memory; 32768 maps to the middle.
                const int u = int((v - 32768.0f) / 32.0f + float(size) / 2);
                return u < 0 ? 0 : u > size ? size : u;
            };
            int u0 = toU(sx0, w2), u1 = toU(sx1, w2), v0 = toU(sy0, h2), v1 = toU(sy1, h2);
            // This kind also changes the picture outside the sphere, through the empty palette
            // entries, so indices are needed everywhere.
            if (r.value == 1)
                u0 = 0, v0 = 0, u1 = w2, v1 = h2;
            if (u1 <= u0 || v1 <= v0)
                continue;
            // The square grows outwards to whole 64 x 32 blocks, so 70 to 130 across becomes 64 to
            // 192, but never past the picture.
            u0 &= ~63, v0 &= ~31;
            u1 = std::min((u1 + 63) & ~63, w2), v1 = std::min((v1 + 31) & ~31, h2);
            d.lightSquare[0] = u0, d.lightSquare[1] = v0, d.lightSquare[2] = u1,
            d.lightSquare[3] = v1;
            d.lightDiscs++;
            // The front of the sphere, or the near limit when it reaches past it.
            const bool nearCut = cz - 1.2f * radius < 1.0f;
            const V4 fp = Mul(*VS, c0.x, c0.y, nearCut ? 1.0f : cz - 1.2f * radius);
            const float fz = fp.z / fp.w;
            // When the front has no usable depth, the largest value the pass works with is used so
            // that the window still reaches the near side.
            const int32_t front = !(fp.w > 0) || fz < 0 ? 0x1FFFFF : int32_t(fz);
            uint32_t discZ = nearCut ? 2097151u : uint32_t(front);
            const int32_t back = int32_t(backZ);
            int32_t base = 0;
            const int n = ZoRtFxLightWindow(back, front, &base);
            uint32_t palette[256];
            ZoRtFxLightPalette(palette, r, cz, radius, alpha, base, n, A, B);
            // The index texture is shared by the requests in turn, so its palette has to be
            // replaced before this request's disc is drawn.
            ZoTexSetPaletteFrame(TexOf(m.mtl48), palette);
            // Each pixel's depth as its palette index, in the alpha byte.
            Scene(TexOf(m.mtl38));
            ZoRndrStreamSetMaterial(s, m.mtl40);
            // The blend's difference term cancels out, so the copied depth arrives unchanged.
            AlphaReg(s, 0x20 | uint64_t(128) << 32);
            Strips(u0, u1, v0, v1, 0x80808080u, 0xFFFFFF, true, pw2, ph2);
            // Finds the index from its top bit down. The first draw tests the depth against the
            // top of the lower half of what is left and marks one bit of the index; the second
            // clears the matching depth bit, so the next step compares the remainder alone. With n
            // 0 and base 0, a depth of 5 ends as 250, the 255 - k order of the palette.
            for (int i = 0; i < 8; i++) {
                // The material's packet restores the scene's depth buffer, so
                // the work memory becomes the depth buffer after it.
                ZoRndrSetColourTarget(s, TexOf(m.mtl39));
                ZoRndrStreamSetMaterial(s, m.mtl01);
                ZoRtFxSetDepthMask(TexOf(m.mtl39), 1, ~(0x80000000u >> i), 1);
                const int shift = n + 7 - i;
                // The highest depth whose bit at shift is still clear. For n 3 and base 0 the
                // first step uses 1023, half of the 2048 window. This relies on base having no
                // bits below n + 8.
                const uint32_t z = shift >= 0 ? uint32_t(base) + (1u << shift) - 1 : uint32_t(base);
                Strips(u0, u1, v0, v1, 0xFF000000u, z, false, pw2, ph2);
                // After the last bit nothing is compared any more, so its depth bit needs no
                // clearing.
                if (i < 7) {
                    ZoRndrSetColourTarget(s, shared);
                    ZoRndrStreamSetMaterial(s, m.mtl44);
                    ZoRtFxSetDepthMask(TexOf(m.mtl39), 0, shift >= 0 ? ~(1u << shift) : ~0u, 1);
                    Strips(u0, u1, v0, v1, 0, 0xFFFFFFFFu, false, pw2, ph2);
                }
            }
            ZoRtFxCloseScene(s);
            // The disc over the screen, through the palette.
            Scene(-1);
            // The default blend moves the picture away from the palette colour by the alpha. Kind
            // 1 multiplies the picture by the alpha and adds the colour, and kind 2 adds the
            // colour times the alpha.
            uint64_t blend = 0x41;
            Disc disc{cp.x / cp.w, cp.y / cp.w, cp.w, radius, r.scale, discZ, 255, 0};
            if (r.value == 1) {
                blend = 0x09;
                disc.z = 33554432u;
                disc.alpha = r.fade ? std::max(255u - r.fade, 128u) : 255u;
                disc.outer = r.fade;
            } else if (r.value == 2) {
                blend = kTunableAlpha ? 0x88 : 0x48;
            }
            ZoRndrStreamSetMaterial(s, m.mtl48);
            AlphaReg(s, blend);
            DrawDisc(s, disc, w2, h2);
            ZoRtFxCloseScene(s);
        }
    }
    // Saved before the reset below so that a paused frame can restore it. The requests are aged
    // after drawing, so a new light is seen at its full starting level.
    d.savedTint = d.tint;
    ZoRtFxAgeLightRequests();
    ZoTexSetAccommodation(acc);
    d.tint = ZORTFX_NEUTRAL_TINT;
}
