// The rotating sprites and the radial streaks: timed camera-facing sprites
// drawn through the vector unit's quad program, and light sources whose
// visible part is stamped into a mask and drawn back in eight growing,
// fading copies.
#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zortfx.h"
#include "zortfx_local.h"
#include "zotex.h"
#include "zotrig.h"

namespace {

// Draws timed camera-facing sprites and radial light streaks from requests held in the shared
// state d. Callers fill sprite slots or the streak queue, and a later pass turns them into corners
// and writes DMA packets at the tail of the main stream. A streak's steps must keep their order:
// the mask is stamped into an off-screen texture, the target goes back to the screen, then eight
// widening copies of the mask are drawn. The near streak pass runs the far one first. The queue's
// count is saved when a pass ends, so a paused pass can draw the same sources again.
ZoRtFxState &d = ZoRtFxData;

constexpr uint32_t kStages = 0xFF; // bit 0 the mask stage, bit 4 the streak stage
constexpr uint32_t kFarDepth = 0;  // 0: far sources use their own depth
constexpr int kFarZoomX = 128, kFarZoomY = 64;
// Four corners a sprite make 40 corners an upload. The 40 in the room test of ZoRtFxSpritePass is
// this number times four, so the two must change together.
constexpr int kBatch = 10; // sprites an upload
// Both rectangles are s, t of the first corner, then s, t of the opposite one, within the texture
// of strip slot 0.
constexpr float kFlare[4] = {0.814453125f, 0.001953125f, 0.931640625f, 0.123046875f};
constexpr float kMask[4] = {0.75390625f, 0.5078125f, 0.99609375f, 0.73828125f};

// A full turn is 65536, and halving it gives a table index from 0 to 32767. Adding 0x4000, a
// quarter turn, to the angle yields the cosine.
float Sin(uint32_t a) {
    return ZoSinTable[(a & 0xFFFF) >> 1];
}
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
ZoVec Add(ZoVec a, ZoVec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
ZoVec Scale(ZoVec a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
struct P4 {
    float x, y, z, w;
};
// Row vector times matrix, with the translation in row 3. The result is not divided by w, so a
// caller can test w first.
P4 Project(const VuMtx &m, const ZoVec &v) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}
// The camera's axis a (0 right, 1 up) times k.
ZoVec Axis(int a, float k) {
    const ZoCamera *c = ZoCameraGetCurrent();
    // Without a camera the axes are zero, and whatever is built from them shrinks to a point.
    if (!c)
        return {0, 0, 0};
    return {c->mtx.m[a][0] * k, c->mtx.m[a][1] * k, c->mtx.m[a][2] * k};
}

uint32_t *Qw(uint32_t *p, uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
    return ZoQwPut(p, a, b, c, e);
}
// The register list 0x512 is read from its lowest digit: ST, RGBAQ, XYZ2. XYZ2 comes last because
// writing it completes the vertex.
uint32_t *Tag(uint32_t *p, uint32_t nloop, uint32_t prim) {
    const uint64_t t = ZoGifTag(nloop, 1, 1, prim, ZOGIF_PACKED, 3);
    return Qw(p, uint32_t(t), uint32_t(t >> 32), 0x512, 0);
}

// A corner as Batch uploads it. s and t are whole numbers in 4096ths of the texture, so 1024 is a
// quarter. noKick is 32768 on the first two corners of a quad and 0 on the last two, which lets
// separate quads share one triangle strip without being joined.
struct Corner {
    ZoVec at;
    uint32_t noKick;
    uint32_t s, t;
};

// One batch for the quad program: its tag, count, colours and corners.
uint32_t *Batch(uint32_t *p, const Corner *c, const uint32_t *colours, int n) {
    *p++ = ZoVifUnpack(ZOVIF_V4_32, 1, 0xD2, ZOVIF_UNPACK_REL);
    p = Tag(p, uint32_t(n), ZOGS_PRIM_TRISTRIP);
    *p++ = ZoVifUnpack(ZOVIF_V4_16, 1, 2, ZOVIF_UNPACK_REL);
    *p++ = uint32_t(3 * n);
    *p++ = 0;
    *p++ = ZoVifStcycl(3, 1);
    *p++ = ZoVifUnpack(ZOVIF_V4_8, uint32_t(n), 5, ZOVIF_UNPACK_USN | ZOVIF_UNPACK_REL);
    // A colour is one packed word. The write cycle stores one quadword and skips two, so colours
    // land at 5, 8, 11 and so on.
    for (int k = 0; k < n; k++)
        *p++ = colours[k];
    *p++ = ZoVifStcycl(3, 2);
    *p++ = ZoVifUnpack(ZOVIF_V4_32, uint32_t(2 * n), 3, ZOVIF_UNPACK_REL);
    // Now two quadwords are stored and one skipped, which fills the gaps around the colours.
    // Corner k has its position at 3 + 3k, texture coordinates at 4 + 3k and colour at 5 + 3k;
    // corner 1 uses 6, 7 and 8. The cycle is set back to 1, 1 afterwards so that later uploads are
    // contiguous.
    for (int k = 0; k < n; k++) {
        p = Qw(p, Bits(c[k].at.x), Bits(c[k].at.y), Bits(c[k].at.z), c[k].noKick);
        p = Qw(p, c[k].s, c[k].t, 0, 0);
    }
    *p++ = ZoVifStcycl(1, 1);
    *p++ = ZoVifMscal(0x306);
    return p;
}

// The quad program's packet: CNT (kind CLIPQUAD3D) with FLUSHA, the fan
// template at 0x56, then the batches; closed by the caller.
uint32_t *OpenQuads(ZoRndrStream *s) {
    // Neither this nor Batch tests for room or moves the stream's tail. The caller must reserve
    // the space beforehand, then close the tag and store the new tail.
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->mark = ZODMA_CLIPQUAD3D;
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHA;
    ZoDmaOpenTag->vif[1] = 0;
    *p++ = ZoVifUnpack(ZOVIF_V4_32, 1, 0x56);
    return Tag(p, 0, ZOGS_PRIM_TRIFAN);
}

void Begin3D(ZoRndrStream *s) {
    ZoRndrCurrentStream = s;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
}
// The model matrix is the identity because the corners are already in world space; the view alone
// is left to apply.
void Matrices(ZoRndrStream *s) {
    VuMtx identity;
    ZoMtxIdentity(&identity);
    ZoRndrSetModelMatrix(&identity, 2);
    ZoRndrStreamLinkView2(s);
    ZoRndrStreamLinkMatrix(s, 0);
    ZoRndrStreamSetMicrocode(1, s);
}
// Counterpart of Begin3D and Matrices: microcode 0 replaces the 1 that Matrices chose, and only
// then is the stream closed.
void End3D(ZoRndrStream *s) {
    ZoRndrStreamSetMicrocode(0, s);
    ZoRndrStreamClose(s);
}

// A+D writes into the stream.
struct Pair {
    uint64_t reg, value;
};
void Ad(ZoRndrStream *s, std::initializer_list<Pair> pairs) {
    const int n = int(pairs.size());
    // Room for the DMA tag, the GIF tag and n register writes; two pairs need 64 bytes. When it is
    // short the writes are dropped and the earlier register values stay in force.
    if (!ZoRndrPacketRoom(s->tail, 32 + 16 * n))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSH;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(uint32_t(n + 1));
    uint64_t *q = static_cast<uint64_t *>(ZoRtFxGifTag(p, n, 1, 0, 0, ZOGIF_PACKED, 1, ZOGIF_AD));
    for (const Pair &pr : pairs)
        q = ZoGifAd(q, pr.reg, pr.value);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(q));
}

// One GS sprite at synthesiser coordinates (sixteenths, centre 32768).
void GsSprite(ZoRndrStream *s, float x0, float y0, float x1, float y1, uint32_t colour, uint32_t z,
              const float *st) {
    // One quadword for the DMA tag and six for the data: the GIF tag, the colour, and ST with XYZ2
    // for two corners.
    if (!ZoRndrPacketRoom(s->tail, 16 * 7))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHE;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(6);
    const uint64_t t = ZoGifTag(1, 1, 1, ZOGS_PRIM_SPRITE, ZOGIF_PACKED, 5);
    const uint64_t regs = ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2});
    p = Qw(p, uint32_t(t), uint32_t(t >> 32), uint32_t(regs), uint32_t(regs >> 32));
    p = Qw(p, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, colour >> 24);
    // Positions are 16-bit fixed point with four fraction bits, so values outside 0 to 65535 are
    // pinned to the range instead of wrapping to the other side.
    auto clamp = [](float v) { return uint32_t(v < 0 ? 0 : v > 65535 ? 65535 : v); };
    p = Qw(p, Bits(st[0]), Bits(st[1]), Bits(1.0f), 0);
    p = Qw(p, clamp(x0), clamp(y0), z, 0);
    p = Qw(p, Bits(st[2]), Bits(st[3]), Bits(1.0f), 0);
    p = Qw(p, clamp(x1), clamp(y1), z, 0);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
}

// Places the middle of a w by h target at 2048, which is 32768 in sixteenths. For 640 by 448 the
// offsets are 27648 and 29824. X is in the low word and Y in the high one.
uint64_t Offset(int w, int h) {
    return uint64_t(uint32_t(2048 - w / 2) * 16) | uint64_t(uint32_t(2048 - h / 2) * 16) << 32;
}

void Target(ZoRndrStream *s, int texture) {
    ZoRndrSetColourTarget(s, texture);
    int w = 0, h = 0;
    // The size is asked for after the target is switched, since the offset and scissor have to fit
    // the new target. The scissor's last column and row are inclusive, hence the minus one.
    ZoRndrTargetSize(&w, &h);
    ZoRndrSetScissorOffset(uint32_t(Offset(w, h)), uint32_t(Offset(w, h) >> 32));
    ZoRndrSetScissor(0, 0, uint32_t(w - 1), uint32_t(h - 1));
    ZoRndrStreamUpdateAttributes(s);
}

// What StreakBegin works out once for a pass. fx, ox and fy, oy turn screen sixteenths into
// texture coordinates, m is the view matrix, R and U are half-length camera axes, W and H the
// picture size, and mask the texture of mtl26, or 0 without it.
struct StreakFrame {
    float fx, fy, ox, oy;
    VuMtx m;
    ZoVec R, U;
    int W, H;
    int mask;
};

// Set-up both streak passes share; false when nothing is to be drawn.
bool StreakBegin(int paused, StreakFrame *f) {
    ZoRtFxStreakQueue &q = d.streakQueue;
    const ZoMtl *maskMtl = d.mtls.mtl26;
    f->mask = maskMtl ? maskMtl->texture : 0;
    ZoTexVramMark();
    ZoTexVramPlace(f->mask);
    f->W = ZoVideo.width, f->H = ZoVideo.height;
    // The left edge of the picture maps to 0 and the right edge to width over the next power of
    // two. For 640 by 448 the far edges are 640/1024 = 0.625 and 448/512 = 0.875.
    f->fx = 1.0f / (float(ZoRoundUpPow2(f->W)) * 16);
    f->fy = 1.0f / (float(ZoRoundUpPow2(f->H)) * 16);
    f->ox = (8.0f * float(f->W) - 32768.0f) * f->fx;
    f->oy = (8.0f * float(f->H) - 32768.0f) * f->fy;
    f->m = *ZoRndrGetViewMatrix(0);
    f->R = Axis(0, 0.5f);
    // U points down, so the corner at minus half width and minus half height is the upper left
    // one.
    f->U = Axis(1, -0.5f);
    // The sources themselves stay in the queue after a pass; putting the count back is enough to
    // draw them again.
    if (paused)
        q.count = q.savedCount;
    // Both counts are cleared so that a later paused pass finds nothing either. No stream has been
    // opened at this point, so a caller that gets false must not call StreakEnd.
    if (q.count <= 0) {
        q.savedCount = 0;
        q.count = 0;
        return false;
    }
    Begin3D(ZoRndrMainStream);
    Matrices(ZoRndrMainStream);
    return true;
}

// Closes the stream that StreakBegin opened and empties the queue for new requests, while
// savedCount remembers how many sources a paused pass may replay.
void StreakEnd() {
    End3D(ZoRndrMainStream);
    ZoRtFxStreakQueue &q = d.streakQueue;
    q.savedCount = q.count;
    q.count = 0;
}

// The mask: cleared over the area, then the mask image where the scene does
// not hide it at depth z.
void MaskStage(ZoRndrStream *s, const StreakFrame &f, float x0, float y0, float x1, float y1,
               float margin, uint32_t z) {
    const ZoRtFxStripTexture &slot = d.strips[0];
    if (!(kStages & 1) || f.mask <= 0 || !d.mtls.mtl01 || !slot.material)
        return;
    d.streakTrace.masks++;
    Target(s, f.mask);
    ZoRndrStreamSetMaterial(s, d.mtls.mtl01);
    // 0x88 selects source colour times source alpha with nothing added, so what the mask held
    // before is overwritten, not blended.
    Ad(s, {{ZOGS_ALPHA_1, 0x88}});
    // The clear is black at the top of the 24-bit depth range and reaches margin sixteenths beyond
    // the image; 48 gives a border of three pixels. Only the second sprite uses the source's own
    // depth.
    GsSprite(s, x0 - margin, y0 - margin, x1 + margin, y1 + margin, 0x80000000u, 0xFFFFFF, kMask);
    ZoRndrStreamSetMaterial(s, slot.material);
    Ad(s, {{ZOGS_ALPHA_1, 0x88}});
    GsSprite(s, x0, y0, x1, y1, 0x80808080u, z, kMask);
}

// The streak stage's drawing state: back on the screen, alpha protected,
// the mask as texture, clamped to the picture.
void StreakState(ZoRndrStream *s, const StreakFrame &f) {
    Target(s, -1);
    ZoRtFxSetDepthMaskStream(s, -2, 1, 0xFF000000u, 1);
    // Accommodation is switched off just for this material change, and the previous setting is put
    // back at once.
    const int acc = ZoTexSetAccommodation(0);
    ZoRndrStreamSetMaterial(s, d.mtls.mtl26);
    ZoTexSetAccommodation(acc);
    // Mode 2 in both directions is region clamp. The upper limits sit at bits 14 and 34, so a
    // picture 640 wide samples no column beyond 638.
    const uint64_t clamp = 2 | 2 << 2 | uint64_t(f.W - 2) << 14 | uint64_t(f.H - 2) << 34;
    // 0x48 adds source colour times alpha to the screen, so overlapping copies build up light.
    // These writes come after the material so that they have the last word on both registers.
    Ad(s, {{ZOGS_ALPHA_1, 0x48}, {ZOGS_CLAMP_1, clamp}});
}

// Scales the alpha alone, multiplying before the whole-number division. Alpha 128 gives 128 for k
// = 0, 119 for k = 1 and 68 for k = 7, so the last copy is still visible.
uint32_t Fade(uint32_t colour, int k) {
    return (colour & 0xFFFFFFu) | ((colour >> 24) * uint32_t(15 - k) / 15) << 24;
}

} // namespace

void ZoRtFxSpriteAdd(const ZoVec *position, int16_t angle, uint32_t colour, int16_t life,
                     int32_t frame, float width, float height) {
    if (!position)
        return;
    // A life of 0 marks a free slot. If no slot is free, the request is dropped without notice.
    for (ZoRtFxSprite &s : d.sprites) {
        if (s.life != 0)
            continue;
        s.position = *position;
        // The width is kept whole while the height is halved, because the quad reaches from
        // -halfWidth to 0 across but from -halfHeight to halfHeight along the other axis.
        s.halfWidth = width;
        s.halfHeight = height * 0.5f;
        s.baseColour = s.colour = colour;
        s.life = s.total = life;
        s.angle = angle;
        // Converted to 4096ths by a further 16 when drawn: frame 0 gives 128 and starts at 2048,
        // the middle of the texture, and each frame is 256 high.
        s.frameWord = int16_t(frame * 16 + 128);
        return;
    }
}

const ZoRtFxSprite *ZoRtFxGetSprites() {
    return d.sprites;
}

void ZoRtFxSpritePass(int paused) {
    const ZoVec R = Axis(0, 0.5f), U = Axis(1, 0.5f);
    const ZoRtFxSprite *listed[ZORTFX_SPRITES];
    int n = 0;
    for (ZoRtFxSprite &s : d.sprites) {
        if (s.life == 0)
            continue;
        // Listed before its life is counted down, so a sprite whose life reaches 0 here is still
        // drawn one last time.
        listed[n++] = &s;
        if (paused)
            continue;
        s.life = int16_t(s.life - 1);
        // The alpha rises as life runs out. With base alpha 128 and a life of 10, the first pass
        // gives 12, the fifth 64 and the ninth 115; the tenth keeps 115. A life of 1 is drawn once
        // in the full base colour.
        if (s.life > 0) {
            const float a = float(s.baseColour >> 24) * (1.0f - float(s.life) / float(s.total));
            s.colour = (s.baseColour & 0xFFFFFFu) | uint32_t(a) << 24;
        }
    }
    const ZoRtFxStripTexture &slot = d.strips[0];
    // Ageing has already happened, so sprites also run out while the slot has no material.
    if (n == 0 || !slot.material)
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    Begin3D(s);
    ZoRndrStreamSetMaterial(s, slot.material);
    Matrices(s);
    // Rounded up: 23 sprites take three batches, the last holding three.
    const int batches = (n + kBatch - 1) / kBatch;
    // A corner takes 4 bytes of colour and 32 of position and texture coordinates. Without room
    // for all batches none is drawn, but the stream is still closed below.
    if (ZoRndrPacketRoom(s->tail, 64 + batches * (16 * 8 + 40 * (4 + 32)))) {
        uint32_t *p = OpenQuads(s);
        for (int first = 0; first < n; first += kBatch) {
            const int count = n - first < kBatch ? n - first : kBatch;
            Corner c[4 * kBatch];
            uint32_t colours[4 * kBatch];
            for (int i = 0; i < count; i++) {
                const ZoRtFxSprite &sp = *listed[first + i];
                const float cs = Sin(uint32_t(sp.angle) + 0x4000), sn = Sin(uint32_t(sp.angle));
                const float a = sp.halfWidth, b = sp.halfHeight;
                // Rotates a corner about the sprite's position in the camera's plane. The position
                // lies in the middle of one side of the quad, not at its centre, so the sprite
                // swings around that side.
                auto at = [&](float x, float y) {
                    return Add(sp.position,
                               Add(Scale(R, x * cs + y * sn), Scale(U, y * cs - x * sn)));
                };
                const uint32_t t0 = uint32_t(sp.frameWord) * 16,
                               t1 = uint32_t(sp.frameWord + 16) * 16;
                c[4 * i + 0] = {at(-a, -b), 32768, 0, t0};
                c[4 * i + 1] = {at(0, -b), 32768, 1024, t0};
                c[4 * i + 2] = {at(-a, b), 0, 0, t1};
                c[4 * i + 3] = {at(0, b), 0, 1024, t1};
                for (int k = 0; k < 4; k++)
                    colours[4 * i + k] = sp.colour;
            }
            p = Batch(p, c, colours, 4 * count);
        }
        s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    }
    End3D(s);
    // Counting down from a positive life stops at 0, so a negative life comes from the request
    // itself. Such a sprite gets one drawing, and its slot is freed here.
    for (ZoRtFxSprite &sp : d.sprites)
        if (sp.life < 0)
            sp.life = 0;
}

void ZoRtFxStreakAdd(const ZoVec *position, float startSize, float endSize, uint32_t colour,
                     uint32_t flareColour, int32_t depth) {
    ZoRtFxStreakQueue &q = d.streakQueue;
    if (q.count >= ZORTFX_STREAKS || !position)
        return;
    // Widths come before heights in the record, each as start then end, so the two sizes are
    // repeated to make a square. The depth picks the treatment: negative uses the projected depth,
    // up to 0x7FFFFFF is taken as given, and anything larger goes to the far pass.
    q.sources[q.count++] = {*position, startSize, endSize,     startSize,
                            endSize,   colour,    flareColour, depth};
}

void ZoRtFxStreakAddAuto(const ZoVec *position, float startSize, float endSize, uint32_t colour,
                         uint32_t flareColour) {
    ZoRtFxStreakAdd(position, startSize, endSize, colour, flareColour, -1);
}

void ZoRtFxStreakAddRect(const ZoVec *position, uint32_t colour, uint32_t flareColour,
                         float startHalfWidth, float startHalfHeight, float endHalfWidth,
                         float endHalfHeight) {
    ZoRtFxStreakQueue &q = d.streakQueue;
    if (q.count >= ZORTFX_STREAKS || !position)
        return;
    q.sources[q.count++] = {*position,     startHalfWidth, endHalfWidth, startHalfHeight,
                            endHalfHeight, colour,         flareColour,  -1};
}

const ZoRtFxStreakQueue *ZoRtFxGetStreaks() {
    return &d.streakQueue;
}

const ZoRtFxStreakTrace *ZoRtFxGetStreakTrace() {
    return &d.streakTrace;
}

void ZoRtFxFarStreakPass(int paused) {
    StreakFrame f;
    d.streakTrace.farSources = 0;
    if (!StreakBegin(paused, &f))
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    const ZoRtFxStreakQueue &q = d.streakQueue;
    const float W8 = 8.0f * float(f.W), H8 = 8.0f * float(f.H);
    for (int i = 0; i < q.count; i++) {
        const ZoRtFxStreakSource &src = q.sources[i];
        if (src.depth <= 0x7FFFFFF)
            continue;
        d.streakTrace.farSources++;
        // The part above 24 bits only marks the source as far; 0x8001234 is drawn at depth 0x1234.
        const uint32_t z = kFarDepth ? kFarDepth : uint32_t(src.depth) & 0xFFFFFF;
        d.streakTrace.lastDepth = z;
        // A far source has its mask stretched over the whole picture, whatever its position and
        // sizes.
        MaskStage(s, f, 32768 - W8, 32768 - H8, 32768 + W8, 32768 + H8, 0, z);
        if (!(kStages & 0x10) || !d.mtls.mtl26)
            continue;
        StreakState(s, f);
        // The part of the mask texture that a 640 by 448 picture covers, as worked out in
        // StreakBegin.
        static constexpr float kAll[4] = {0, 0, 0.625f, 0.875f};
        // Each copy reaches 8 pixels further left and right and 4 further up and down than the one
        // before, so the last is 56 and 28 pixels beyond the picture.
        for (int k = 0; k < 8; k++)
            GsSprite(s, 32768 - W8 - float(kFarZoomX * k), 32768 - H8 - float(kFarZoomY * k),
                     32768 + W8 + float(kFarZoomX * k), 32768 + H8 + float(kFarZoomY * k),
                     Fade(src.colour, k), z, kAll);
    }
    StreakEnd();
}

void ZoRtFxStreakPass(int paused, const ZoVec *) {
    ZoRtFxStreakQueue &q = d.streakQueue;
    d.streakTrace.flares = d.streakTrace.masks = 0;
    // The far pass empties the queue: both passes see the same sources.
    const int count = paused ? q.savedCount : q.count;
    ZoRtFxFarStreakPass(paused);
    q.count = count;
    StreakFrame f;
    // Called with 0 because the count has just been put back by hand, for the paused case too.
    if (!StreakBegin(0, &f))
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    // Half the picture less 8 pixels, in sixteenths: 4992 for a width of 640.
    const float limX = float(f.W - 16) * 8, limY = float(f.H - 16) * 8;
    for (int i = 0; i < q.count; i++) {
        const ZoRtFxStreakSource &src = q.sources[i];
        if (src.depth > 0x7FFFFFF)
            continue;
        const ZoVec a = Add(src.position,
                            Add(Scale(f.R, -src.startHalfWidth), Scale(f.U, -src.startHalfHeight)));
        const ZoVec b =
            Add(src.position, Add(Scale(f.R, src.startHalfWidth), Scale(f.U, src.startHalfHeight)));
        P4 A = Project(f.m, a), B = Project(f.m, b);
        // Tested before the divide, which needs a w well above zero. The negated form also skips a
        // w that is not a number.
        if (!(A.w > 0.5f))
            continue;
        A = {A.x / A.w, A.y / A.w, A.z / A.w, A.w};
        B = {B.x / B.w, B.y / B.w, B.z / B.w, B.w};
        auto out = [&](float x, float y) {
            return (x < 32768 - limX ? 1 : 0) | (x > 32768 + limX ? 2 : 0) |
                   (y < 32768 - limY ? 4 : 0) | (y > 32768 + limY ? 8 : 0);
        };
        // Skipped only when both corners lie beyond the same edge; a source that spans the picture
        // shares no bit and is kept.
        if (out(A.x, A.y) & out(B.x, B.y))
            continue;
        auto clamp = [](float v) { return v < 0 ? 0.0f : v > 65535 ? 65535.0f : v; };
        A.x = clamp(A.x), A.y = clamp(A.y), B.x = clamp(B.x), B.y = clamp(B.y);
        const uint32_t z = src.depth >= 0 ? uint32_t(src.depth) : uint32_t(A.z);
        d.streakTrace.lastDepth = z;
        const ZoRtFxStripTexture &slot = d.strips[0];
        if (src.flareColour != 0 && slot.material) {
            d.streakTrace.flares++;
            ZoRndrStreamSetMaterial(s, slot.material);
            Ad(s, {{ZOGS_ALPHA_1, 0x48}});
            GsSprite(s, A.x, A.y, B.x, B.y, src.flareColour, z, kFlare);
        }
        MaskStage(s, f, A.x, A.y, B.x, B.y, 48, z);
        if (!(kStages & 0x10) || !d.mtls.mtl26)
            continue;
        // Has to follow MaskStage, which leaves the mask as the target.
        StreakState(s, f);
        // The stamped rectangle in 4096ths of the mask texture. In a 640 wide picture the centre,
        // 32768, becomes 0.3125 and then 1280.
        const uint32_t uA = uint32_t((A.x * f.fx + f.ox) * 4096),
                       vA = uint32_t((A.y * f.fy + f.oy) * 4096),
                       uB = uint32_t((B.x * f.fx + f.ox) * 4096),
                       vB = uint32_t((B.y * f.fy + f.oy) * 4096);
        if (!ZoRndrPacketRoom(s->tail, 64 + 16 * 8 + 32 * (4 + 32)))
            continue;
        Corner c[32];
        uint32_t colours[32];
        for (int k = 0; k < 8; k++) {
            // The same fifteenths as Fade, so size and alpha move together. From 15 to 30 the
            // first copy is 15 and the last 22; the end size itself is not reached.
            const float sx =
                            (src.startHalfWidth * float(15 - k) + src.endHalfWidth * float(k)) / 15,
                        sy = (src.startHalfHeight * float(15 - k) + src.endHalfHeight * float(k)) /
                             15;
            d.streakTrace.copyWidth[k] = sx;
            d.streakTrace.copyHeight[k] = sy;
            d.streakTrace.copyAlpha[k] = Fade(src.colour, k) >> 24;
            const ZoVec rx = Scale(f.R, sx), uy = Scale(f.U, sy);
            const ZoVec base = src.position;
            // All copies share the same texture rectangle and only their corners move outward,
            // which stretches the visible part of the mask away from the source.
            c[4 * k + 0] = {Add(base, Add(Scale(rx, -1), Scale(uy, -1))), 32768, uA, vA};
            c[4 * k + 1] = {Add(base, Add(rx, Scale(uy, -1))), 32768, uB, vA};
            c[4 * k + 2] = {Add(base, Add(Scale(rx, -1), uy)), 0, uA, vB};
            c[4 * k + 3] = {Add(base, Add(rx, uy)), 0, uB, vB};
            for (int j = 0; j < 4; j++)
                colours[4 * k + j] = Fade(src.colour, k);
        }
        uint32_t *p = OpenQuads(s);
        p = Batch(p, c, colours, 32);
        s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    }
    StreakEnd();
}
