// Rain. The game hands in a strength only; weather kinds are its business.
// The drops are one debris key's ring of particles, spawned in a wedge in
// front of the camera and drawn as one data batch whose shape steps are
// slanted streaks; their texture is a small target redrawn every frame.
#include "zorain.h"

#include <cstdarg>
#include <cstring>

#include "ps2dma.h"
#include "ps2packet.h"
#include "ps2txtr.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zoplane.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortfxrain.h"
#include "zotrig.h"

#include "../zogamelib_hooks.h"

namespace {

// Runs one rain effect from a strength between 0 and 1. ZoRainUpdate starts or ends the particle
// key, shifts the drops after a camera jump and spawns new ones, leaving the view angles in R.
// ZoRainDraw uses those angles, so it follows the update: it has ZoRainDrawTexture paint the
// droplets, submits the batch and then rewrites part of the shape table. The packet helpers at the
// end share global open-tag pointers, so one packet must be closed before the next is opened.
constexpr float kUnset = 123456.0f;
constexpr int kDrops = 640;
constexpr int kSlots = 32; // particles of a chunk
constexpr float kRate = 106.66666f;
constexpr const char *kTypeName = "ORLO_RAIN";

struct RainModule {
    float level = 0.0f;
    int32_t key = -1;
    // The camera matrix of the last update. kUnset in m[0][0] means there has been none yet.
    VuMtx previous;
    ZoAngle pitch = 0, heading = 0, tilt = 0;
    ZoAngle wobble = 0, droplet = 0;
    int32_t shapeCursor = 0;
    uint32_t *packet = nullptr; // the open GIF packet's write position
};

RainModule Fresh() {
    RainModule r;
    for (auto &row : r.previous.m)
        for (float &e : row)
            e = kUnset;
    return r;
}
RainModule R = Fresh();

// A full turn is 65536 units and the table has one entry for every two. The mask wraps angles
// outside one turn: -2 reads entry 32767.
float Sin(int a) {
    return ZoSinTable[(a >> 1) & 0x7FFF];
}
float Cos(int a) {
    return Sin(a + 16384);
}

void PutWord(uint8_t *table, int offset, uint32_t w) {
    std::memcpy(table + offset, &w, 4);
}
// A float into a word of the table, keeping the word's lowest byte.
void PutKeepingByte(uint8_t *table, int offset, float f) {
    // The float gives up its eight lowest mantissa bits to make room for the byte that is kept.
    uint32_t bits, old;
    std::memcpy(&bits, &f, 4);
    std::memcpy(&old, table + offset, 4);
    PutWord(table, offset, (bits & ~0xFFu) | (old & 0xFFu));
}

const ZoCamera *Camera() {
    return ZoCameraGetCurrent();
}

// Step 2 of the update: a key while it rains, none when it stops.
void KeyLife() {
    if (R.key == -1 && R.level != 0.0f) {
        // Drawn by the rain, not by the debris category lists.
        const int h = zogame::DebrisRingStart(kTypeName, kDrops);
        // The key stays -1, so the next update tries again.
        if (h == -1)
            return;
        R.key = h;
    } else if (R.level == 0.0f && R.key != -1) {
        zogame::DebrisKeyKill(&R.key);
    }
}

// Step 4: a camera cut takes every drop along, so the rain is not left behind.
void FollowCut(int key, const VuMtx &cam) {
    const float *c = cam.m[3], *p = R.previous.m[3];
    bool cut = false;
    for (int i = 0; i < 3; i++) {
        // More than one unit along any axis since the last update counts as a cut.
        const float d = c[i] - p[i];
        cut = cut || d > 1.0f || d < -1.0f;
    }
    if (!cut)
        return;
    float delta[3];
    // Compares the points 3.5 units along each camera's Z axis, not the cameras themselves, so a
    // cut that also turns the view still puts the drops ahead of it. A plain move of 10 in x gives
    // (10, 0, 0).
    for (int i = 0; i < 3; i++)
        delta[i] = (c[i] + 3.5f * cam.m[2][i]) - (p[i] + 3.5f * R.previous.m[2][i]);
    const int n = zogame::DebrisRingChunks(key) * kSlots;
    for (int i = 0; i < n; i++)
        zogame::DebrisRingMove(key, i, delta);
    // Spawn takes the camera's motion from this row. Left at the old place, a jump of 10 units
    // would give the new drops an extra speed of 600.
    for (int i = 0; i < 3; i++)
        R.previous.m[3][i] = c[i];
}

void Spawn(int key, const VuMtx &cam, int n) {
    // These advance with spawning, not with drawing, so a suppressed update also freezes the
    // wobble, the droplets and the angles ZoRainDraw uses.
    R.wobble += 887;
    R.droplet += 731;
    const float *Y = cam.m[1], *Z = cam.m[2], *c = cam.m[3];
    R.pitch = 16384 - ZoAtan2Angle(Y[1], Z[1]);
    R.heading = ZoAtan2Angle(-Z[0], -Z[2]) - 32768;
    int tilt = 15 * R.pitch / 8;
    // Held to a quarter turn either way, so Cos(R.tilt) does not turn negative. Pitch 8000 gives
    // 15000; pitch 10000 gives 18750, cut to 16384.
    R.tilt = tilt < -16384 ? -16384 : tilt > 16384 ? 16384 : tilt;
    const float ct = Cos(R.tilt), st = Sin(R.tilt), cp = Cos(R.pitch);
    const float sh = Sin(R.heading), ch = Cos(R.heading);
    const float back = 0.75f * ct + 0.25f;
    const float motion[3] = {c[0] - R.previous.m[3][0], c[1] - R.previous.m[3][1],
                             c[2] - R.previous.m[3][2]};
    const float birth = zogame::DebrisClock(0) + zogame::DebrisStep();
    const int ring = zogame::DebrisRingChunks(key) * kSlots;
    int16_t *cursor = zogame::DebrisRingCursor(key);
    if (!cursor)
        return;
    for (int i = 0; i < n; i++) {
        const float r1 = float(ZoRand16()), r2 = float(ZoRand16());
        const float r3 = float(ZoRand16()), r4 = float(ZoRand16());
        // Wrapping to slot 0 makes new drops overwrite the ones put there earliest.
        if (*cursor >= ring)
            *cursor = 0;
        ZoGameParticle drop;
        ZoGameParticle *p = &drop;
        p->birth = birth;
        p->rate = kRate;
        // Widens the wedge as the view tilts. Level, ct is 1 and spread 1: r1 = 0 gives an offset
        // of -4096, a sixteenth of a turn, and r1 = 32768 gives 0. At full tilt spread is 4 and r1
        // = 0 reaches -16384, a quarter turn.
        const float spread = 1.0f + 3.0f * (1.0f - ct);
        const int offset = int(r1 * spread * 0.125f - spread * 4096.0f);
        const float u = r2 / spread / 32768.0f;
        const float d = (8.0f * u + u * u) * (0.25f * ct + 0.75f);
        const float h = 0.25f * d + 1.0f + st;
        const float vx = 3.0f * cp + r3 * 7.629511e-6f - 0.25f, vy = -15.0f;
        const float vz = 3.0f * cp + r4 * 7.629511e-6f - 0.25f;
        // The last term moves the start upwind by the drift during the fall to camera height, so
        // the drop crosses that height at the chosen point. With vx = 3 and h = 3.25 it is 3 *
        // 3.25 / -15 = -0.65.
        p->pos[0] = c[0] + Sin(R.heading + offset) * d - 2.0f * sh * back + vx * h / vy;
        p->pos[1] = c[1] + h;
        p->pos[2] = c[2] + Cos(R.heading + offset) * d - 2.0f * ch * back + vz * h / vy;
        // The camera's motion since the last update, scaled by 60, is added so that new drops keep
        // up with a moving view; 0.1 units add a speed of 6.
        p->vel[0] = vx + motion[0] * 60.0f;
        p->vel[1] = vy + motion[1] * 60.0f;
        p->vel[2] = vz + motion[2] * 60.0f;
        // The cursor moves only after a successful put, so a refused slot is the first one tried
        // next time.
        if (!zogame::DebrisRingPut(key, *cursor, p))
            return;
        (*cursor)++;
    }
}

} // namespace

void ZoRainStateReset() {
    R = Fresh();
}

// Rain that is off must be exactly 0, because KeyLife, ZoRainUpdate and ZoRainDraw compare the
// level with 0.0f. So -0.5 becomes 0, and 3 becomes 1.
void ZoRainSetLevel(float level) {
    // NaN counts as no rain.
    R.level = level > 1.0f ? 1.0f : level > 0.0f ? level : 0.0f;
}

float ZoRainGetLevel() {
    return R.level;
}

int ZoRainDropsPerFrame(float level) {
    if (!(level > 0.0f))
        return 0;
    if (level >= 0.25f)
        return 16;
    const int n = int(level * 64.0f);
    return n < 1 ? 1 : n;
}

int ZoRainKey() {
    return R.key;
}

void ZoRainUpdate(int suppress) {
    const ZoCamera *camera = Camera();
    if (!camera)
        return;
    const VuMtx &cam = camera->mtx;
    // The first update starts from the current matrix, so it sees neither motion nor a cut.
    if (R.previous.m[0][0] == kUnset)
        R.previous = cam;
    KeyLife();
    if (R.key != -1 && R.level != 0.0f && zogame::DebrisRingTopUp(R.key)) {
        FollowCut(R.key, cam);
        if (zogame::DebrisRingChunks(R.key) > 0 && !suppress)
            Spawn(R.key, cam, ZoRainDropsPerFrame(R.level));
    }
    // Stored last, since the cut test and Spawn need the old matrix, and stored in dry weather
    // too, so that travel without rain is not taken for a cut.
    R.previous = cam;
}

void ZoRainDraw(int vram) {
    const ZoRtFxRainMtls *mtls = ZoRtFxGetRainMtls();
    if (!mtls->target || mtls->target->texture <= 0 || !mtls->draw || R.level == 0.0f)
        return;
    const ZoCamera *camera = Camera();
    if (!camera)
        return;
    // Holds the identity matrix and the two points P and Q. Each return after this one has to call
    // ScratchFree.
    auto *scratch = static_cast<float *>(ScratchAlloc16(int(sizeof(VuMtx) + 8 * sizeof(float))));
    if (!scratch)
        return;
    VuMtx *identity = reinterpret_cast<VuMtx *>(scratch);
    float *P = scratch + 16, *Q = scratch + 20;
    const float *c = camera->mtx.m[3];
    const float cp = Cos(R.pitch);
    P[0] = c[0] + 2.0f * Sin(R.heading);
    P[1] = c[1];
    P[2] = c[2] + 2.0f * Cos(R.heading);
    P[3] = 1.0f;
    // Q is P moved by a hundredth of the drops' mean velocity (3 * cp, -15, 3 * cp), so the line
    // from P to Q on screen shows which way the rain falls.
    Q[0] = P[0] + 0.03f * cp;
    Q[1] = P[1] - 0.15f;
    Q[2] = P[2] + 0.03f * cp;
    Q[3] = 1.0f;
    const VuMtx *ws = ZoCameraGetWorldScreenMtx();
    ZoVec4MtxTransform(P, P, ws);
    ZoVec4MtxTransform(Q, Q, ws);
    for (float *v : {P, Q})
        if (v[3] != 0.0f)
            for (int i = 0; i < 3; i++)
                v[i] /= v[3];
    const int slant = ZoAtan2Angle(0.4f * (Q[0] - P[0]), P[1] - Q[1]);
    // Both textures get the same video memory address, so the batch samples what ZoRainDrawTexture
    // paints there; that is why the painting comes first.
    ZoTexSetVramAddress(mtls->target->texture, uint32_t(vram));
    if (mtls->draw->texture > 0)
        ZoTexSetVramAddress(mtls->draw->texture, uint32_t(vram));
    ZoMtxIdentity(identity);
    // Drawn: the type's table is not recycled under the drops.
    void *chunk = nullptr, *envelopes = nullptr;
    if (R.key == -1 || !zogame::DebrisRingDrawTables(R.key, &chunk, &envelopes)) {
        ScratchFree();
        return;
    }
    ZoRainDrawTexture(Cos(R.tilt));
    ZoRndrDataBatch(chunk, envelopes, mtls->draw, identity, 0, zogame::DebrisClock(0), 1.0f, 1.0f,
                    15.0f, 0.5f);
    uint8_t *table = static_cast<uint8_t *>(envelopes);
    // The whole 64 x 32 texture, in sixteenths of a texel.
    const uint32_t window[8] = {0, 0, 1008, 0, 0, 496, 1008, 496};
    // 1008 is 63 * 16 and 496 is 31 * 16, so the far corner is the last texel and not the one
    // after it.
    for (int i = 0; i < 8; i++)
        PutWord(table, 64 + 4 * i, window[i]);
    if (R.shapeCursor < 0)
        R.shapeCursor = 0;
    // Eight of the 64 rows are renewed per draw, so a full pass takes eight draws. The cursor
    // moves in steps of 8 from 0, which keeps i below 64.
    R.shapeCursor %= 64;
    const float W = 500.0f - 250.0f * cp, L = 1000.0f + 1000.0f * Cos(R.tilt);
    constexpr float kAspect = 2.857143f;
    for (int i = R.shapeCursor; i < R.shapeCursor + 8; i++) {
        // Every row leans up to 512 units, under 3 degrees, to either side of the slant, so the
        // streaks are not all parallel.
        const int A = int(float(slant) + 512.0f * Sin(3777 * i + R.wobble));
        const float ca = Cos(A), sa = Sin(A);
        uint8_t *row = table + 112 + 32 * i;
        // A row holds a corner, the edge along the streak and the opposite corner. With A = 0, W =
        // 250 and L = 2000 these are about (-714, -2000), (0, 4000) and (714, 2000).
        PutKeepingByte(row, 0, kAspect * (L * sa - W * ca));
        PutKeepingByte(row, 4, -(W * sa + L * ca));
        PutKeepingByte(row, 8, -2.0f * kAspect * L * sa);
        PutKeepingByte(row, 12, 2.0f * L * ca);
        const float c2[2] = {kAspect * (W * ca - L * sa), W * sa + L * ca};
        std::memcpy(row + 16, c2, sizeof c2);
    }
    R.shapeCursor += 8;
    ScratchFree();
}

namespace {

// The DIRECT packet's DMA tag quadword at the stream's tail; its DIRECT code
// is the open one.
uint32_t *OpenDirect(ZoRndrStream *s) {
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSH;
    // The size is 0 for now; CloseDirect fills it in through ZoRndrOpenDirect once the data is
    // complete.
    ZoDmaOpenTag->vif[1] = ZoVifDirect(0);
    ZoRndrOpenDirect = &ZoDmaOpenTag->vif[1];
    return p;
}
void CloseDirect(ZoRndrStream *s, void *end) {
    ZoGifTagClose(end);
    void *padded = ZoDmaPad16(end);
    // The DIRECT code is the last word of its quadword, so the data begins 4 bytes after it. A GIF
    // tag and one register pair make 32 bytes, a count of 2, which goes into the low 16 bits.
    const uint32_t n = uint32_t(static_cast<uint8_t *>(padded) -
                                reinterpret_cast<uint8_t *>(ZoRndrOpenDirect) - 4) /
                       16;
    *ZoRndrOpenDirect = (*ZoRndrOpenDirect & 0xFFFF0000u) | (n & 0xFFFF);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(end));
}

// One A+D packet of register pairs.
void AdPacket(ZoRndrStream *s, const uint64_t (*pairs)[2], int n) {
    // Room for the DMA tag, the GIF tag and n pairs: 48 bytes for one pair. Without it the whole
    // packet is left out.
    if (!ZoRndrPacketRoom(s->tail, 16 * (n + 2)))
        return;
    uint32_t *p = OpenDirect(s);
    auto *w = static_cast<uint64_t *>(ZoGifTagWrite(p, n, 1, 0, 0, 0, 1, ZOGIF_AD));
    for (int i = 0; i < n; i++) {
        *w++ = pairs[i][0];
        *w++ = pairs[i][1];
    }
    CloseDirect(s, w);
}

} // namespace

void ZoRainDrawTexture(float cosTilt) {
    const ZoRtFxRainMtls *mtls = ZoRtFxGetRainMtls();
    ZoRndrStream *s = ZoRndrMainStream;
    if (!s || !mtls->target || !mtls->fill)
        return;
    const int kept = ZoRndrGetColourTarget(), keptDepth = ZoRndrGetDepthTarget();
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrSetColourTarget(s, mtls->target->texture);
    ZoRndrEmitDrawOffset(s, 0);
    ZoRndrStreamSetMaterial(s, mtls->fill);
    // Base, width and format only: the alpha channel is written too.
    const uint64_t frame[1][2] = {{ZoRndrGetFrameReg() & 0x3F3F01FFull, ZOGS_FRAME_1}};
    AdPacket(s, frame, 1);
    ZoRndr2DRectFill(s, 0, 0, ZORTFX_RAIN_WIDTH * 16, ZORTFX_RAIN_HEIGHT * 16, 0x00FFFFFFu);
    if (ZoMtl *page = zogame::DebrisMaterial(0))
        ZoRndrStreamSetMaterial(s, page);
    ZoRndrDepthPacketOff();
    // Two tags, then up to 4 droplets of 5 quads at 9 quadwords each: 182 quadwords or 2912 bytes.
    // ZoRainDrawDroplet does not check for room itself, so a droplet with more quads needs a
    // larger figure here.
    constexpr int kMostBytes = 16 * (2 + 4 * 5 * 9);
    if (ZoRndrPacketRoom(s->tail, kMostBytes)) {
        uint32_t *p = OpenDirect(s);
        // The loop count starts at 0 because the number of droplets depends on the level. One loop
        // is one quad: a colour, then four pairs of texture coordinate and position.
        R.packet = static_cast<uint32_t *>(ZoGifTagWrite(
            p, 0, 1, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 9, ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2,
            ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2));
        const float level = R.level;
        const int ph = R.droplet;
        const float scale = 0.25f * cosTilt + 0.75f;
        const float stretch = 5.0f * cosTilt + 0.5f > 1.0f ? 5.0f * cosTilt + 0.5f : 1.0f;
        auto least = [](float a, float b) { return a < b ? a : b; };
        // Starts from nothing at level 0.25 and reaches its full alpha of 112 at 0.5; level 0.4
        // gives 67.
        if (level > 0.25f)
            ZoRainDrawDroplet(int(224.0f + 128.0f * Sin(ph)), int(32.0f + 16.0f * Cos(ph)),
                              int(least((level - 0.25f) * 448.0f, 112.0f)), scale, stretch);
        if (level > 0.5f)
            ZoRainDrawDroplet(int(192.0f + 128.0f * Sin(ph + 27000)),
                              int(128.0f + 16.0f * Sin(ph + 33384)),
                              int(least((level - 0.25f) * 384.0f, 96.0f)), scale, stretch);
        ZoRainDrawDroplet(int(128.0f + 128.0f * Sin(ph + 54300)),
                          int(256.0f + 16.0f * Sin(ph + 60384)), 128, scale, stretch);
        if (level > 0.75f)
            ZoRainDrawDroplet(int(256.0f + 128.0f * Sin(ph + 14300)),
                              int(384.0f + 16.0f * Sin(ph + 26384)), int((level - 0.75f) * 384.0f),
                              scale, stretch);
        CloseDirect(s, R.packet);
        R.packet = nullptr;
    }
    // From here on the stream gets back the colour target, draw offset, scissor and depth target
    // that later drawing relies on.
    ZoRndrSetColourTarget(s, kept);
    ZoRndrEmitDrawOffset(s, ZoRndrFieldOffset() != 0);
    const uint64_t scissor[1][2] = {{*ZoRndrGetScissorReg(), ZOGS_SCISSOR_1}};
    AdPacket(s, scissor, 1);
    ZoRndrSetDepthTarget(s, keptDepth);
    ZoRndrStreamClose(s);
}

void ZoRainDrawDroplet(int x, int y, int alpha, float scale, float stretch) {
    if (!R.packet)
        return;
    int w = 0, h = 0;
    ZoRndrTargetSize(&w, &h);
    // Moves the position, in sixteenths of a pixel, to a drawing space whose centre is 2048. For a
    // target 64 wide, x = 128 becomes 128 + 2016 * 16 = 32384.
    const int X = x + (2048 - w / 2) * 16, Y = y + (2048 - h / 2) * 16;
    // X0 to X1 is the head and X1 to X2 the tail, which alone takes the stretch. With scale 1 and
    // stretch 5.5 they are 8 and 44 pixels long.
    const int X1 = X + int(128.0f * scale), X0 = X1 - int(128.0f * scale);
    const int X2 = X1 + int(128.0f * scale * stretch);
    const int Y1 = Y + int(48.0f * scale), Y0 = Y1 - int(48.0f * scale);
    const int Y2 = Y1 + int(48.0f * scale);
    uint32_t *p = R.packet;
    auto quad = [&p, alpha](int x0, int y0, int x1, int y1, float s0, float t0, float s1,
                            float t1) {
        p = ZoQwPut(p, 128, 128, 128, uint32_t(alpha));
        const int xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        const float ss[4] = {s0, s1, s0, s1}, ts[4] = {t0, t0, t1, t1};
        for (int i = 0; i < 4; i++) {
            const float st[3] = {ss[i], ts[i], 1.0f};
            std::memcpy(p, st, sizeof st);
            p[3] = 0;
            p = ZoQwPut(p + 4, uint32_t(xs[i]), uint32_t(ys[i]), 0xFFFFFFu, 0);
        }
    };
    quad(X0, Y0, X1, Y2, 0.7265625f, 0.171875f, 0.75f, 0.20703125f);
    // The tail is four strips that together cover the head's height and texture rows. A strip's
    // lower edge comes from the same expression as the next one's upper edge, so rounding leaves
    // no gap between them.
    for (int i = 0; i < 4; i++) {
        const float t0 = 0.171875f + 0.0087890625f * float(i);
        quad(X1, Y0 + int(24.0f * scale * float(i)), X2, Y0 + int(24.0f * scale * float(i + 1)),
             0.75f, t0, 0.7734375f, t0 + 0.0087890625f);
    }
    R.packet = p;
}

// Packs the loop count, flags, primitive and register count into the first 64 bits and the
// register list, four bits each from the lowest up, into the second. The droplets' nine registers
// give 0x525252521. The tag is remembered in ZoRndrOpenGifTag, and the returned pointer is where
// its data starts.
void *ZoGifTagWrite(void *p, int nloop, int eop, int pre, int prim, int flg, int nreg, ...) {
    auto *w = static_cast<uint64_t *>(p);
    w[0] = uint64_t(nloop & 0x7FFF) | uint64_t(eop & 1) << 15 | uint64_t(pre & 1) << 46 |
           uint64_t(prim & 0x7FF) << 47 | uint64_t(flg & 3) << 58 | uint64_t(nreg & 15) << 60;
    uint64_t regs = 0;
    va_list ap;
    va_start(ap, nreg);
    for (int i = 0; i < nreg && i < 16; i++)
        regs |= uint64_t(va_arg(ap, int) & 15) << (4 * i);
    va_end(ap);
    w[1] = regs;
    ZoRndrOpenGifTag = w;
    return w + 2;
}
