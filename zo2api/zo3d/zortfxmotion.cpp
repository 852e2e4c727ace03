// The motion blur passes: a zoom blur towards the ground ahead whose
// strength follows the camera's movement, weighted by a mask made from the
// depth buffer, and a trail that blends the previous frame over this one.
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
#include "zovu0.h"

namespace {

ZoRtFxState &d = ZoRtFxData;

int TexOf(const ZoMtl *m) {
    return m ? m->texture : 0;
}

// Sets one register in the stream. The calls below come after ZoRndrStreamSetMaterial so that
// their values are the later ones. With no packet room the register is left as it was.
void Ad(ZoRndrStream *s, uint64_t reg, uint64_t value) {
    if (!ZoRndrPacketRoom(s->tail, 48))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSH;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(2);
    uint64_t *q = static_cast<uint64_t *>(ZoRtFxGifTag(p, 1, 1, 0, 0, ZOGIF_PACKED, 1, ZOGIF_AD));
    q = ZoGifAd(q, reg, value);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(q));
}

// A target with its drawing offset and scissor; field the offset's field part.
void Target(ZoRndrStream *s, int texture, int field) {
    // The target must be set before its size is asked for, since the offset and scissor depend on
    // it. The offset centres the picture on 2048: a width of 640 starts at 1728 pixels.
    ZoRndrSetColourTarget(s, texture);
    int w = 0, h = 0;
    ZoRndrTargetSize(&w, &h);
    ZoRndrSetScissorOffset(uint32_t(2048 - w / 2) * 16,
                           uint32_t(2048 - h / 2) * 16 + uint32_t(field));
    ZoRndrSetScissor(0, 0, uint32_t(w - 1), uint32_t(h - 1));
    ZoRndrStreamUpdateAttributes(s);
}

// A sprite at x, y (pixels, relative to the target) of w x h pixels.
void Sprite(float x, float y, float w, float h, uint32_t colour, uint32_t z, float u0, float v0,
            float u1, float v1) {
    ZoRndrScreenSprite(int(x * 16), int(y * 16), int(w * 16), int(h * 16), colour, int(z), u0, v0,
                       u1, v1);
}

// Replaces the current stream, so a caller that interrupts another stream must keep the old
// pointer, as ZoRtFxFrameTrail does.
void Open(ZoRndrStream *s) {
    ZoRndrCurrentStream = s;
    s->mtl = nullptr;
    s->texture = 0;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
}

} // namespace

// Works out the blur's centre and strength from the camera's change since the matrix in previous,
// which ZoRtFxSpeedBlur stores after drawing. It must therefore run before that store, or the
// movement would be zero.
void ZoRtFxSpeedBlurUpdate(float amount) {
    ZoRtFxState::SpeedBlur &b = d.speedBlur;
    const ZoCamera *camera = ZoCameraGetCurrent();
    if (!camera)
        return;
    const VuMtx &c = camera->mtx, &p = b.previous.mtx;
    if (d.terrainProbe) {
        const float h = d.terrainProbe(c.m[3][0], c.m[3][1], c.m[3][2]);
        // A height of 2000000 or more counts as no ground found, and the last known height stays
        // in use.
        if (h < 2000000.0f)
            b.ground = h;
    }
    const VuMtx *ws = ZoCameraGetWorldScreenMtx();
    float qy = 32768.0f;
    if (ws) {
        // The blur aims at the point on the ground 200 units along the camera's forward axis.
        const float x = c.m[3][0] + 200 * c.m[2][0], z = c.m[3][2] + 200 * c.m[2][2];
        const float y = b.ground;
        float w = x * ws->m[0][3] + y * ws->m[1][3] + z * ws->m[2][3] + ws->m[3][3];
        // A point beside or behind the camera would divide by zero or flip its sign, so w has a
        // floor.
        if (w < 0.1f)
            w = 0.1f;
        qy = (x * ws->m[0][1] + y * ws->m[1][1] + z * ws->m[2][1] + ws->m[3][1]) / w;
    }
    // The new forward axis measured along the old sideways axis: 0 without a turn, with a sign
    // that follows its direction.
    b.turn = c.m[2][0] * p.m[0][0] + c.m[2][1] * p.m[0][1] + c.m[2][2] * p.m[0][2];
    VuVec moved{}, local{};
    // This is the present position moved on by the last step, so in camera space it is the
    // movement itself. From 7 to 10 along an unrotated z axis gives 13, and local.z is 3.
    moved.x = 2 * c.m[3][0] - p.m[3][0];
    moved.y = 2 * c.m[3][1] - p.m[3][1];
    moved.z = 2 * c.m[3][2] - p.m[3][2];
    moved.w = 1;
    ZoVec4MtxInvTransformVU0(&local, &moved, &c);
    const float dz = local.z;
    // Closes an eighth of the gap each frame. From 0 towards 40 the values are 5, then 9, and
    // rising stops at 33 because a gap of 7 shifts to 0. A negative gap rounds down, so falling
    // values do reach their goal.
    b.centreX += (int32_t(d.blurCentre[0] + 5984.0f * b.turn) - b.centreX) >> 3;
    b.strength += (int32_t(std::fabs(dz) * amount * 80.0f) - b.strength) >> 3;
    if (b.strength > 40)
        b.strength = 40;
    b.centreY = int32_t((qy - 32768.0f) / 16 + d.blurCentre[1] + 64 * c.m[2][1] - 30 * dz);
}

// Copies depth and frame to half size, builds a zoomed blur, puts a depth mask in its alpha and
// blends it over the view. The steps reuse shared memory, so their order matters.
void ZoRtFxSpeedBlur(int paused, float amount) {
    const ZoRtFxMtls &m = d.mtls;
    ZoRtFxState::SpeedBlur &b = d.speedBlur;
    if (!d.made || !m.mtl54 || !m.mtl55 || !m.mtl58 || !m.mtl59 || !m.mtl60 || !m.mtl61 ||
        !m.mtl62 || !m.mtl66 || !m.mtl67 || !m.mtl68)
        return;
    ZoTexVramMark();
    for (ZoMtl *x : {m.mtl54, m.mtl60, m.mtl55})
        ZoTexVramPlace(TexOf(x));
    ZoTexUseDepthBuffer(TexOf(m.mtl59));
    // Materials sharing memory see the same pixels in other formats. That is how a byte written
    // through mtl62 becomes the alpha of the picture in mtl54.
    ZoTexShareVram(TexOf(m.mtl61), TexOf(m.mtl60));
    ZoTexShareVram(TexOf(m.mtl64), TexOf(m.mtl60));
    ZoTexShareVram(TexOf(m.mtl62), TexOf(m.mtl54));
    ZoTexShareVram(TexOf(m.mtl63), TexOf(m.mtl54));
    // A paused frame keeps the last centre and strength, so the blur holds still.
    if (!paused)
        ZoRtFxSpeedBlurUpdate(amount);
    ZoRndrStream *s = &m.mtl59->stream;
    const int acc = ZoTexSetAccommodation(0);
    const int saved = ZoRndrGetColourTarget();
    int W = 0, H = 0;
    ZoRndrTargetSize(&W, &H);
    const float Wp = float(ZoRoundUpPow2(W)), Hp = float(ZoRoundUpPow2(H));
    Open(s);
    m.mtl58->texture = saved > 0 ? saved : -1;
    // A 272-line screen's depth is read through the renderer's own depth
    // target, whose rows are as wide as the 480-wide buffer's.
    const bool short272 = H == 272 && ZoVideo.height < 448;
    ZoMtl *aux = short272 ? ZoRndrGetAuxMtl() : nullptr;
    ZoMtl *depth = aux ? aux : m.mtl68;
    ZoTexUseDepthBuffer(TexOf(depth));
    // Half-size depth and frame copies.
    for (int pass = 0; pass < 2; pass++) {
        Target(s, TexOf(pass ? m.mtl55 : m.mtl60), 0);
        ZoRndrStreamSetMaterial(s, pass ? m.mtl58 : depth);
        if (pass)
            Ad(s, ZOGS_ALPHA_1, 0x2A | uint64_t(0x80) << 32);
        else if (aux)
            ZoRndrSetDither(s, 0);
        // Twenty columns of 16 pixels fill the 320-wide copy. Subtracting 10 ends a column's
        // source half a texel early, which keeps the filter out of the next one.
        for (int i = 0; i < 20; i++)
            Sprite(16.0f * float(i) - 0.5f, -0.5f, 16, 224, 0x80808080u, 0xFFFFFF,
                   float(i * W) / (20 * Wp), 0, float((i + 1) * W - 10) / (20 * Wp), float(H) / Hp);
    }
    // A byte of each depth into the blurred picture's alpha.
    Target(s, TexOf(m.mtl62), 0);
    ZoRndrStreamSetMaterial(s, m.mtl61);
    ZoRtFxSetDepthMaskStream(s, TexOf(m.mtl62), 0, 0, 1);
    for (int i = 0; i < 20; i++)
        Sprite(7.5f + 16.0f * float(i), -0.5f, 8, 447.5f, 0x80808080u, 0, float(16 * i) / 512, 0,
               float(16 * i + 8) / 512, 0.875f);
    // Eight copies, each zoomed a step further about the centre.
    Target(s, TexOf(m.mtl54), 0);
    ZoRndrStreamSetMaterial(s, m.mtl55);
    Ad(s, ZOGS_ALPHA_1, 0x64 | uint64_t(0x80) << 32);
    // The mask protects the alpha byte, which already holds the depth written just above.
    ZoRtFxSetDepthMaskStream(s, TexOf(m.mtl54), 0, 0xFF000000u, 1);
    const float cx = float(b.centreX), cy = float(b.centreY);
    for (int pass = 1; pass <= 8; pass++) {
        // The first copy replaces what is there and the other seven are added. The sprite colour
        // 0x10 is an eighth of 0x80, so the eight together come back to normal brightness.
        if (pass == 2)
            Ad(s, ZOGS_ALPHA_1, 0x68 | uint64_t(0x80) << 32);
        // The sampled area shrinks with each pass: a zoom step of 4 gives 0.9 across on the
        // eighth.
        const float sx = (320 - float(pass) * d.blurZoom[0]) / 320,
                    sy = (224 - float(pass) * d.blurZoom[1]) / 224;
        // Columns are split at the centre's height into an upper and a lower sprite. Both meet at
        // cy in the source, so that line stays in place while the rest spreads away from it.
        for (int col = 0; col < 10; col++) {
            const float u0 = (cx + (64 * float(col) - cx) * sx) / 1024,
                        u1 = (cx + (64 * float(col) + 63.5f - cx) * sx) / 1024;
            Sprite(32.0f * float(col) - 0.5f, -0.5f, 32, cy / 2, 0x80101010u, 0xFFFFFF, u0,
                   (cy - cy * sy) / 512, u1, cy / 512);
            Sprite(32.0f * float(col) - 0.5f, cy / 2 - 0.5f, 32, (448 - cy) / 2, 0x80101010u,
                   0xFFFFFF, u0, cy / 512, u1, (cy + (448 - cy) * sy) / 512);
        }
    }
    // The mask from the depth copy into the blurred picture's alpha.
    Target(s, TexOf(m.mtl60), 0);
    ZoRndrSetDepthTarget(s, TexOf(m.mtl60));
    ZoRndrStreamSetMaterial(s, m.mtl66);
    ZoRtFxSetDepthMaskStream(s, TexOf(m.mtl60), 0, 0, 1);
    Ad(s, ZOGS_ALPHA_1, 0xA4 | uint64_t(0x80) << 32);
    for (int i = 0; i < 20; i++)
        Sprite(16.0f * float(i) - 0.5f, -16.5f, 16, 448, 0x80FFFFFFu, 0xFFFFFF, 0, 0, 0, 0);
    Target(s, TexOf(m.mtl54), 0);
    ZoRndrSetDepthTarget(s, TexOf(m.mtl60));
    ZoRndrStreamSetMaterial(s, m.mtl67);
    ZoRtFxSetDepthMaskStream(s, TexOf(m.mtl60), 0, 0, 1);
    // The blend returns the colour already there, so these sprites can change nothing but alpha,
    // and just where the depth test against the mask passes.
    Ad(s, ZOGS_ALPHA_1, 0x40 | uint64_t(0x80) << 32);
    for (int i = 0; i < 20; i++)
        Sprite(16.0f * float(i) - 0.5f, -0.5f, 16, 224, 0xFF000000u, 0x80FF0000u, 0, 0, 0, 0);
    // The view must not be drawn against the mask, so the normal depth target and write mask come
    // back first.
    ZoRndrSetDepthTarget(s, -2);
    ZoRtFxSetDepthMaskStream(s, -2, 0, 0, 1);
    // At most 40/128 of the blurred picture, times the mask, over the view.
    Target(s, saved, ZoRndrFieldOffset());
    ZoRndrStreamSetMaterial(s, m.mtl54);
    if (short272)
        ZoRndrSetDither(s, 1);
    Ad(s, ZOGS_ALPHA_1, 0x44);
    const uint32_t colour = 0x808080u | uint32_t(b.strength) << 24;
    for (int i = 0; i < 20; i++) {
        // Edges are computed in sixteenths from the column number, so one column's right edge is
        // exactly the next one's left. A width of 512 gives 0, 409, 819 with no gaps.
        const int x0 = 16 * i * W / 20, x1 = 16 * (i + 1) * W / 20;
        Sprite(float(x0) / 16 - 0.5f, -0.5f, float(x1 - x0) / 16, float(H), colour, 0xFFFFFF,
               float(16 * i) / 512, 0, (16.0f * float(i) + 15.5f) / 512, 0.875f);
    }
    ZoRndrStreamSetMaterial(s, m.mtl59);
    ZoRndrStreamClose(s);
    ZoTexSetAccommodation(acc);
    // Stored on paused frames too, so the first frame after a pause does not count the whole pause
    // as one movement.
    if (const ZoCamera *camera = ZoCameraGetCurrent())
        b.previous = *camera;
}

void ZoRtFxFrameTrail(int paused, float amount) {
    ZoMtl *trail = d.targets.trailMtl, *source = d.mtls.mtl58;
    ZoRndrStream *current = ZoRndrCurrentStream;
    if (amount <= 0 || !current || !trail || !source)
        return;
    int Wt = 0, Ht = 0;
    ZoRndrTargetSize(&Wt, &Ht);
    const int saved = ZoRndrGetColourTarget();
    ZoTexVramMark();
    ZoTexVramPlace(trail->texture);
    const int acc = ZoTexSetAccommodation(0);
    ZoRndrStream *s = &trail->stream;
    Open(s);
    Target(s, saved, ZoRndrFieldOffset());
    ZoRndrStreamSetMaterial(s, trail);
    if (Ht != 224)
        ZoRndrSetDither(s, 1);
    // The blend factor has 128 as one and must fit in a byte, hence the cap at 255.
    const float f = std::fmin(std::trunc(amount * 128.0f), 255.0f);
    Ad(s, ZOGS_ALPHA_1, 0x64 | uint64_t(uint32_t(f)) << 32);
    d.trailFix = uint32_t(f);
    Sprite(-0.5f, -0.5f, float(Wt), float(Ht), 0x80808080u, 0xFFFFFFFFu, 0, 0, 0.625f, 0.875f);
    // A paused frame still shows the trail but does not store the view, so the trail does not
    // build up on itself.
    if (!paused) {
        Target(s, trail->texture, 0);
        source->texture = saved > 0 ? saved : -1;
        ZoRndrStreamSetMaterial(s, source);
        // Limits sampling to the picture, so the filter does not pick up texels from the
        // power-of-two padding beyond it.
        const uint64_t clamp = 2 | 2 << 2 | uint64_t(Wt - 1) << 14 | uint64_t(Ht - 1) << 34;
        Ad(s, ZOGS_CLAMP_1, clamp);
        Ad(s, ZOGS_ALPHA_1, 0);
        const float Wq = float(ZoRoundUpPow2(Wt)), Hq = float(ZoRoundUpPow2(Ht));
        // A column covers 32 source pixels, and together they span 320 pixels, or 5120 sixteenths.
        // A width of 640 gives 20 columns of 256; a width below 32 still gets one.
        const int n = Wt / 32 > 0 ? Wt / 32 : 1;
        const int step = 5120 / n;
        for (int i = 0; i < n; i++)
            ZoRndrScreenSprite(-8 + i * step, -8, step, 224 * 16, 0x80808080u, 0xFFFFFF,
                               float(32 * i) / Wq, 0, float(32 * (i + 1)) / Wq, float(Ht) / Hq);
        Target(s, saved, ZoRndrFieldOffset());
    }
    ZoRndrStreamClose(s);
    ZoTexSetAccommodation(acc);
    ZoRndrCurrentStream = current;
}

// With a null probe the ground height simply stays at its last value.
void ZoRtFxSetTerrainProbe(float (*probe)(float x, float y, float z)) {
    d.terrainProbe = probe;
}

const ZoRtFxSpeedBlurState *ZoRtFxGetSpeedBlur() {
    return &d.speedBlur;
}
