// The whole-frame effect sequence run after each view's scene: the queued
// overlay effects, the shadow set-up and pass, the effects' layout and
// full-target passes, and the underwater view, each in scenes of its own.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"
#include "zortfx.h"
#include "zotex.h"
#include "zotrig.h"
#include "zoviewport.h"
#include "zomath.h"
#include "ps2dma.h"

using namespace zorndr;

// Runs the passes in a fixed order. The shadow set-up comes before the shadow pass because it
// fills the screen box that Compose reads and may discard the queued shadows. The layout pass
// comes before it because the shadow pass borrows the layout's areas, and those are forgotten only
// at the very end.
void ZoRndrFrameEffects(int paused, const ZoVec *viewPosition) {
    // The target the view drew into, read once: the passes change it.
    const int target = ZoRndrGetColourTarget();
    int width = 0, height = 0;
    ZoRndrTargetSize(&width, &height);
    if (ZoRtFxAnyQueued()) {
        ZoRndrBeginScene(target, -2, 0);
        ZoRtFxStreakPass(paused, viewPosition);
        ZoRtFxOverlayPass(paused);
        ZoRtFxSpritePass(paused);
        ZoRtFxArcPass(paused);
        ZoRndrEndScenePlanes(0);
    }
    ZoRndrShadowSetup(paused, viewPosition);
    ZoRtFxLayoutPass(height);
    if (ZoRndrShadowsEnabled())
        ZoRndrShadowPass(paused, target, height);
    ZoRtFxLightPass(paused);
    ZoRtFxFogPass(paused, target, height);
    ZoRndrUnderwaterPass(paused);
    ZoRtFxForgetAreas();
}

namespace {

// State kept from one frame to the next: the water level, the flicker phases, the shadow box, the
// shadow view's matrix and the counters the query functions return.
EffectsState &fx = rndr.effects;

// A full turn is 65536 and the table has one entry for two angle steps, so 0x4000 (a quarter turn)
// reads entry 0x2000. The mask wraps any int: -0x4000 becomes 0xC000 and reads entry 0x6000.
float WSin(int a) {
    return ZoSinTable[(uint32_t(a) & 0xFFFF) >> 1];
}
// The cosine is the sine a quarter turn ahead; a sum past 65535 is wrapped by WSin's mask.
float WCos(int a) {
    return WSin(a + 0x4000);
}
// The float's bit pattern, not its value: the GS takes S, T and Q as floats inside the packet's
// integer words.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
struct V4 {
    float x, y, z, w;
};
// Row vector times matrix, with the translation in row 3. The result is still homogeneous: callers
// divide x and y by w themselves to get screen coordinates.
V4 Mul(const VuMtx &m, float x, float y, float z, float w) {
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + w * m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + w * m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + w * m.m[3][2],
            x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + w * m.m[3][3]};
}

// Starts a run of packets on the stream. Material and texture are cleared first, so nothing
// recorded by an earlier pass still counts as current when the caller sets its own material. Pair
// it with CloseScene, or with ZoRndrStreamClose when the scene goes on.
void Open(ZoRndrStream *s) {
    ZoRndrCurrentStream = s;
    s->mtl = nullptr;
    s->texture = 0;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
}
// The stream is closed before its scene ends, so the packets written since Open belong to that
// scene.
void CloseScene(ZoRndrStream *s) {
    ZoRndrStreamClose(s);
    ZoRndrEndScenePlanes(0);
}

// Only the count is reset; the records stay in place and are overwritten from index 0. With a
// count of 0 the shadow pass finds no objects and draws nothing.
void DropShadows() {
    rndr.hgobj.shadowCount = 0;
}

// A PACKED strip packet of NLOOP n: per loop RGBAQ and XYZ2 four times.
void MaskStrip(uint32_t *&p, float y0, float y1, uint32_t a0, uint32_t a1) {
    // Corners run top left, top right, bottom left, bottom right, the order a four-vertex triangle
    // strip needs. The alpha goes from a0 on the top edge to a1 on the bottom one.
    const float ys[4] = {y0, y0, y1, y1};
    const uint32_t as[4] = {a0, a0, a1, a1};
    // Sixteenths of a pixel: 27640 is 1727.5 and 37896 is 2368.5, so the strip spans 640 pixels
    // centred on 2048 plus half a pixel on both sides.
    const uint32_t xs[4] = {27640, 37896, 27640, 37896};
    for (int k = 0; k < 4; k++) {
        p = ZoQwPut(p, 0, 0, 0, as[k]);
        // The Y field of XYZ2 has 16 bits, so a projected line far outside the picture is held to
        // 0..65535; otherwise it would wrap round to some other height.
        const float y = ys[k] < 0 ? 0 : ys[k] > 65535 ? 65535 : ys[k];
        p = ZoQwPut(p, xs[k], uint32_t(y), 0xFFFFFF, 0);
    }
}

} // namespace

// Takes effect at the next unpaused underwater pass; a level of -10000 or lower turns that pass
// off. The tint colours the final sprite over the screen.
void ZoRndrSetWaterLevel(float level, uint32_t tint) {
    fx.waterLevel = level;
    fx.waterTint = tint;
}

// Finds where the water surface crosses the near part of the view, writes an alpha mask below that
// line, copies the screen through a wobbling grid and lays the copy back with the tint. The scenes
// depend on each other in that order: the copy picks up the mask, and the last sprite blends by
// it.
void ZoRndrUnderwaterPass(int paused) {
    fx.waterScenes = 0;
    fx.waterMask = 0;
    // While paused the level of the last running frame is put back, so a level set during the
    // pause has no effect on the picture.
    if (paused)
        fx.waterLevel = fx.savedLevel;
    else
        fx.savedLevel = fx.waterLevel;
    // Written as a negated comparison so that a NaN level also leaves here.
    if (!(fx.waterLevel > -10000.0f))
        return;
    const ZoCamera *camera = ZoCameraGetCurrent();
    const VuMtx *toScreen = ZoCameraGetViewScreenMtx();
    const ZoRtFxTargetSet *t = ZoRtFxGetTargets();
    if (!camera || !toScreen || !t || t->copyTarget <= 0 || !t->copyMtl || !t->maskMtl ||
        !t->blendMtl || !t->copyTargetMtl)
        return;
    const VuMtx &M = camera->mtx;
    // Row 1 and row 2 of the camera matrix are its up and forward axes, and their y parts give the
    // pitch. For a level camera they are 1 and 0, so a is 0x4000, sa is 1 and ca is 0.
    const int a = ZoAtan2Angle(M.m[1][1], M.m[2][1]);
    const float sa = WSin(a), ca = WCos(a);
    if (sa == 0)
        return; // looking straight up or down: no line crosses the view
    // Two points of the surface, at the near plane and 0.1 behind it, give two screen heights; the
    // mask fades in between them.
    float y[2];
    for (int i = 0; i < 2; i++) {
        const float dist = camera->nearclip + 0.1f * float(i);
        // Solves for the view-space y whose world height is the water level: level = cameraY + vy
        // * sa + dist * ca. A level camera at height 10 over water at 8 gives vy = -2.
        const float vy = (fx.waterLevel - M.m[3][1] - dist * ca) / sa;
        const V4 q = Mul(*toScreen, 0, vy, dist, 1);
        y[i] = q.y / q.w;
    }
    float yA = y[0], yB = y[1];
    if (!(yA < 34944.0f))
        return; // the line is below the picture
    if (yB < yA)
        std::swap(yA, yB);
    const bool visible = yB > 30720.0f;
    ZoTexVramMark();
    ZoTexVramPlace(t->copyTarget);
    if (t->copyMtl->texture > 0)
        ZoTexUseDrawBuffer(t->copyMtl->texture);
    ZoRndrStream *s = ZoRndrMainStream;
    if (visible && ZoRndrBeginScene(-1, -2, 0)) {
        fx.waterScenes++;
        // The mask goes into the alpha, which the screen's scenes protect.
        ZoRndrSetFrameMask(0, ZoRndrGetFrameMaskOverride());
        Open(s);
        ZoRndrStreamSetMaterial(s, t->maskMtl);
        // With two different heights one strip ramps the alpha from 0 to 128 and a second fills
        // 128 below it. With equal heights there is no ramp, only the fill.
        const int strips = yA < yB ? 2 : 1;
        fx.waterMask = strips;
        // Room is needed for the DMA tag, the GIF tag and eight quadwords a strip: 18 quadwords
        // for two strips. The DIRECT count below leaves out the DMA tag, so it is 17.
        if (ZoRndrPacketRoom(s->tail, 16 * (2 + 8 * strips))) {
            uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
            ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSH;
            ZoDmaOpenTag->vif[1] = ZoVifDirect(uint32_t(1 + 8 * strips));
            // The loops share one PRIM, so the GS carries the strip on from one loop to the next.
            // The linking triangles have all their corners on the shared edge yB and cover
            // nothing.
            p = static_cast<uint32_t *>(
                ZoGifTagOpen(p, strips, 1, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 8,
                             ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_RGBAQ, ZOGIF_XYZ2,
                                        ZOGIF_RGBAQ, ZOGIF_XYZ2, ZOGIF_RGBAQ, ZOGIF_XYZ2})));
            if (strips == 2)
                MaskStrip(p, yA, yB, 0, 128);
            MaskStrip(p, strips == 2 ? yB : yA, 34816.0f, 128, 128);
            s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
        }
        CloseScene(s);
    }
    // The screen through the wobbling grid into the copy target.
    const int tw = ZoTexGetWidth(t->copyTarget), th = ZoTexGetHeight(t->copyTarget);
    const int rows = th >= 225 ? 16 : 14;
    // Texture sizes are powers of two, so coordinates are divided by the rounded size: a 640-wide
    // screen sits in a 1024-wide texture and its right edge is at S = 0.625.
    const float sw = float(ZoRoundUpPow2(ZoVideo.width)), sh = float(ZoRoundUpPow2(ZoVideo.height));
    const float rowPx = float(ZoVideo.height) / float(rows);
    ZoRndrWobble *grid = ZoRndrWobbleGrid(0);
    const int gridRows = ZoRndrWobbleRows();
    if (ZoRndrBeginScene(t->copyTarget, -2, 0)) {
        fx.waterScenes++;
        Open(s);
        ZoRndrStreamSetMaterial(s, t->copyMtl);
        // The target's corner in GS coordinates, centred on 2048 and in sixteenths of a pixel: a
        // width of 256 gives (2048 - 128) * 16 = 30720.
        const int left = (2048 - tw / 2) * 16, top = (2048 - th / 2) * 16;
        const int colW = tw * 16 / 10, rowH = th * 16 / rows;
        for (int c = 0; c < 10; c++) {
            // One packet a column: the two tags and nine quadwords a row, so 146 quadwords for 16
            // rows. When the room runs out the remaining columns are left out, but the scene is
            // still closed.
            if (!ZoRndrPacketRoom(s->tail, 16 * (2 + 9 * rows)))
                break;
            uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
            ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSH;
            ZoDmaOpenTag->vif[1] = ZoVifDirect(uint32_t(1 + 9 * rows));
            p = static_cast<uint32_t *>(
                ZoGifTagOpen(p, rows, 1, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 9,
                             ZoGifRegs({ZOGIF_RGBAQ, ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2,
                                        ZOGIF_ST, ZOGIF_XYZ2, ZOGIF_ST, ZOGIF_XYZ2})));
            for (int r = 0; r < rows; r++) {
                p = ZoQwPut(p, 128, 128, 128, 128);
                // The lower corners of one row are the upper corners of the next, wobble included,
                // so the strip runs on down the column without gaps and the linking triangles are
                // empty. Column indices reach 10, so the table needs at least 11 columns.
                const int corner[4][2] = {{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
                for (const auto &k : corner) {
                    // Without the start-up tables there is no row to read: no wobble.
                    static constexpr ZoRndrWobble kStill{};
                    // Rows past the end of the table reuse its last row. With an empty table gr is
                    // -1 and kStill is taken instead.
                    const int gr = k[1] < gridRows ? k[1] : gridRows - 1;
                    const ZoRndrWobble &w =
                        gr >= 0 ? grid[gr * ZORNDR_WOBBLE_COLUMNS + k[0]] : kStill;
                    const float S = float(k[0]) * float(ZoVideo.width) / 10.0f / sw;
                    const float T = float(k[1]) * rowPx / sh;
                    p = ZoQwPut(p, Bits(S), Bits(T), Bits(1.0f), 0);
                    // The wobble moves a vertex by up to 64 units (4 pixels) sideways and 32 units
                    // (2 pixels) up or down. Only positions move; the texture coordinates stay on
                    // the regular grid, and this is what bends the image.
                    const int x = left + k[0] * colW - 8 + int(64.0f * WSin(w.phaseX));
                    const int yy = top + k[1] * rowH - 8 + int(32.0f * WCos(w.phaseY));
                    p = ZoQwPut(p, uint32_t(x) & 0xFFFF, uint32_t(yy) & 0xFFFF, 0xFFFFFF, 0);
                }
            }
            s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
        }
        CloseScene(s);
    }
    // Phases advance after drawing and only while running, so a paused picture stands still. The
    // loop includes row number `rows`, since that many cells have one more line of vertices. The
    // 16-bit sums wrap at a full turn: 65000 + 1000 becomes 464.
    if (!paused)
        for (int r = 0; r <= rows && r < gridRows; r++)
            for (int c = 0; c < ZORNDR_WOBBLE_COLUMNS; c++) {
                ZoRndrWobble &w = grid[r * ZORNDR_WOBBLE_COLUMNS + c];
                w.phaseX = uint16_t(w.phaseX + w.speedX);
                w.phaseY = uint16_t(w.phaseY + w.speedY);
            }
    // Back over the screen: below the line only, by the copied alpha.
    if (ZoRndrBeginScene(-1, -2, 0)) {
        fx.waterScenes++;
        Open(s);
        // blendMtl depends on the mask written by the first scene, so it is chosen only when that
        // scene was called for.
        ZoRndrStreamSetMaterial(s, visible ? t->blendMtl : t->copyTargetMtl);
        const float cw = float(ZoRoundUpPow2(tw)), ch = float(ZoRoundUpPow2(th));
        // The copy is read four texels in from its borders, as the wobble can pull the grid's
        // outer edge up to 4 pixels inwards and leave the target bare there.
        ZoRndrScreenSprite(-8, -8, ZoVideo.width * 16, ZoVideo.height * 16, fx.waterTint, 0x1FFFFFF,
                           4.0f / cw, 4.0f / ch, float(tw - 4) / cw, float(th - 4) / ch);
        CloseScene(s);
    }
}

// Scenes begun by the latest underwater pass, 0 to 3; 0 also when the pass left early.
int ZoRndrUnderwaterScenes() {
    return fx.waterScenes;
}
// Mask strips of the latest pass: 0 for no mask, 1 for a plain fill, 2 for a ramp and a fill.
int ZoRndrUnderwaterMask() {
    return fx.waterMask;
}

// Picks the stencil spline whose first point is nearest the viewer, derives a flickering shadow
// direction from it and projects its outline to get the box Compose is limited to. It must run
// before the shadow pass, as it can drop the queued records.
void ZoRndrShadowSetup(int paused, const ZoVec *viewPosition) {
    int w = 0, h = 0;
    ZoRndrTargetSize(&w, &h);
    // The default box is left, top, right, bottom in sixteenths of a pixel, the whole screen: 0,
    // 0, 10240, 7168 for 640 by 448. The early returns just below leave it so.
    fx.box[0] = fx.box[1] = 0;
    fx.box[2] = float(ZoVideo.width * 16);
    fx.box[3] = float(ZoVideo.height * 16);
    const int stencils = ZoRndrStencilSplineCount();
    if (stencils == 0 || rndr.hgobj.shadowCount == 0 || !viewPosition)
        return;
    const ZoGScnSpline *best = nullptr;
    float bestD = 1000000.0f;
    for (int i = 0; i < stencils; i++) {
        const ZoGScnSpline *sp = ZoRndrStencilSpline(i);
        if (!sp || sp->count < 1 || !sp->points)
            continue;
        // Distance is measured on the ground plane only and kept squared; height plays no part in
        // the choice.
        const float dx = sp->points[0] - viewPosition->x, dz = sp->points[2] - viewPosition->z;
        const float d = dx * dx + dz * dz;
        if (d < bestD) {
            bestD = d;
            best = sp;
        }
    }
    if (!best)
        return;
    // 400 is 20 squared: when the nearest spline starts more than 20 units away, the frame has no
    // shadows.
    if (bestD > 400.0f) {
        DropShadows();
        return;
    }
    // The second angle advances by 1000 to 3222 a frame, depending on the first, which makes the
    // flicker uneven. Both stand still while paused, and so does the shadow direction.
    if (!paused) {
        fx.flickerPhase += 3700;
        fx.flickerAngle += int(2111.0f + 1111.0f * WSin(fx.flickerPhase));
    }
    const int n = best->count;
    // The stride is in bytes, hence the byte pointer; a stride of 0 means tightly packed points of
    // three floats, 12 bytes.
    auto pt = [&](int i) {
        const float *p =
            reinterpret_cast<const float *>(reinterpret_cast<const uint8_t *>(best->points) +
                                            i * (best->stride ? best->stride : 12));
        return ZoVec{p[0], p[1], p[2]};
    };
    // With a single point p1 equals p0, so the flicker term, which scales their difference,
    // vanishes.
    const ZoVec p0 = pt(0), p1 = n > 1 ? pt(1) : p0;
    float cx = 0, cz = 0;
    for (int i = 2; i < n; i++) {
        cx += pt(i).x;
        cz += pt(i).z;
    }
    if (n > 2)
        cx /= float(n - 2), cz /= float(n - 2);
    // The vector from the outline's centre to p0, scaled to length 2. Taking it off below has the
    // effect of moving the source 2 units further back from the outline.
    float ex = p0.x - cx, ez = p0.z - cz;
    const float el = std::sqrt(ex * ex + ez * ez);
    if (el > 0)
        ex *= 2.0f / el, ez *= 2.0f / el;
    // Ranges from -1.5 to 1.5, so the source sways along the line p0 to p1 by at most 0.225 of
    // their distance.
    const float f = 0.5f * WCos(fx.flickerPhase) + WSin(fx.flickerAngle);
    float dir[3] = {(viewPosition->x - p0.x) - ex - f * (p0.x - p1.x) * 0.15f, -0.2f,
                    (viewPosition->z - p0.z) - ez - f * (p0.z - p1.z) * 0.15f};
    // Only the horizontal part is scaled, to length 2, while y stays at -0.2: the shadow direction
    // drops 1 unit for every 10 across, however far away the viewer is.
    const float hl = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
    if (hl > 0)
        dir[0] *= 2.0f / hl, dir[2] *= 2.0f / hl;
    // The outline's screen box.
    const float W16 = float(w * 16), H16 = float(h * 16);
    // Starts inside out, the minima at the far edges and the maxima at 0, so that the first
    // projected point replaces them.
    fx.box[0] = W16, fx.box[1] = H16, fx.box[2] = 0, fx.box[3] = 0;
    const VuMtx *ws = ZoCameraGetWorldScreenMtx();
    for (int i = 2; i <= n - 2 && ws; i++) {
        const ZoVec q = pt(i);
        const V4 v = Mul(*ws, q.x, q.y, q.z, 1);
        // Points behind the view or almost in its plane have no usable projection: dividing by
        // such a w would flip them or throw them far off.
        if (v.w <= 0.25f)
            continue;
        // Subtracting the target's corner turns GS coordinates into sixteenths of a pixel from its
        // top left.
        const float x = v.x / v.w - float((2048 - w / 2) * 16);
        const float y = v.y / v.w - float((2048 - h / 2) * 16);
        fx.box[0] = std::fmin(fx.box[0], x), fx.box[1] = std::fmin(fx.box[1], y);
        fx.box[2] = std::fmax(fx.box[2], x), fx.box[3] = std::fmax(fx.box[3], y);
    }
    // A side still at its starting value means that no point was projected or that the outline
    // lies wholly beyond that edge. Were all its points right of the picture, the minimum x would
    // still be W16. Nothing would show, so the shadows are dropped.
    if (fx.box[2] == 0 || fx.box[0] == W16 || fx.box[3] == 0 || fx.box[1] == H16) {
        DropShadows();
        return;
    }
    ZoRndrSetShadowParams(dir, 0x00101010u, 4.0f, 6.0f);
}

// Points at the live box (left, top, right, bottom in sixteenths of a pixel), which the next
// shadow set-up overwrites.
const float *ZoRndrShadowBox() {
    return fx.box;
}

// Held as exactly 0 or 1 because Compose shifts the value straight into single bits of TEST_1.
void ZoRndrSetShadowAlphaTest(int on) {
    fx.alphaTest = on ? 1 : 0;
}

// Queues a shadow for the next shadow pass. The matrix and the current parameters are copied, but
// the shape and mesh pointers are only stored, so what they point to must live until that pass.
// The counts are kept in 8 bits and must not exceed 255. When the queue is full the call does
// nothing.
void ZoRndrShadowRecordAdd(const float matrix[16], void *projected, int projectedCount, void *fixed,
                           int fixedCount, void **meshPair, int meshFlag) {
    HGobjState &hg = rndr.hgobj;
    if (hg.shadowCount >= ZORNDR_SHADOW_MAX)
        return;
    ZoRndrShadowRecord &r = hg.shadows[hg.shadowCount++];
    std::memcpy(r.world, matrix, sizeof r.world);
    r.shapesA = projected;
    r.shapesB = fixed;
    r.entries = meshFlag ? meshPair : nullptr;
    std::memcpy(r.direction, hg.shadowDir, sizeof r.direction);
    // The colour's top byte: bit 7 picks the class the shadow is drawn in, the low seven bits are
    // its strength.
    r.strength = hg.shadowColour >> 24;
    r.dist1 = hg.shadowDist1;
    r.dist2 = hg.shadowDist2;
    r.countA = uint8_t(projectedCount);
    r.countB = uint8_t(fixedCount);
    r.entryCount = uint8_t(meshFlag);
    // Successive records get different numbers even where the 8-bit value wraps from 255 to 0, and
    // the shadow pass tells objects apart by comparing neighbours.
    r.object = uint8_t(hg.serial++);
}

// Full strength up to d1, then a straight fade to 0 at d2: strength 100 with d1 = 4 and d2 = 6
// gives 50 at distance 5. Beyond d2 the result would be negative and is held at 0. With d2 not
// above d1 there is no fade.
int ZoRndrShadowStrength(uint32_t strengthWord, float distance, float d1, float d2) {
    int a = int(strengthWord & 0x7F);
    if (distance > d1 && d2 > d1)
        a = int(float(a) * (d2 - distance) / (d2 - d1));
    return a < 0 ? 0 : a;
}

namespace {

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

using AdPair = ZoRndrAdPair;
constexpr auto AdPacket = ZoRndrAdPacket;

// The shape programs' switch in VU1 data memory.
void ShapeFlag(ZoRndrStream *s, uint32_t on) {
    // 32 bytes are the DMA tag and the one quadword it carries.
    if (!ZoRndrPacketRoom(s->tail, 32))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZoVifStcycl(1, 1);
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 1, ZORNDR_VU_SHADOW_FLAG);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(ZoQwPut(p, on, 0, 0, 0)));
}

// Counts runs of equal numbers in neighbouring records: 3, 3, 4 gives 2. ZoRndrShadowObjects steps
// its packet index by the same rule, so this count is enough to size its allocation.
int ObjectCount(const HGobjState &hg) {
    int n = 0, last = -1;
    for (int i = 0; i < hg.shadowCount; i++)
        if (int(hg.shadows[i].object) != last) {
            last = hg.shadows[i].object;
            n++;
        }
    return n;
}

// The view's world-to-screen matrix made the shadow view's: the view's
// screen mapped onto the buffer's left 256 columns and h lines, where the
// shadow viewport of the view camera would put it. Changing the viewport and
// making the camera current again would rebuild the shared camera packets
// the frame's queued scenes still read.
void ShadowView(int h) {
    const VuMtx *ws = ZoCameraGetWorldScreenMtx();
    const ZoViewport *v = ZoViewportGet();
    if (!ws || !v || v->xScale == 0 || v->yScale == 0)
        return;
    const ZoScreenWindow &win = ZoViewportWindow;
    // The left edge in GS units: (4096 - 640) * 8 is 27648, the same as (2048 - 320) * 16.
    const float sx0 = float((4096 - ZoVideo.width) * 8) + win.offsetX / 2;
    const float sy0 = float((4096 - h) * 8) + win.offsetY / 2;
    // 4096 is 256 pixels in sixteenths. Dividing by the viewport's own scale turns the view's
    // units into the buffer's.
    const float kx = 4096.0f * win.scaleX / float(v->xScale);
    const float ky = float(h * 16) * win.scaleY / float(v->yScale);
    for (int r = 0; r < 4; r++) {
        const float *m = ws->m[r];
        float *o = fx.shadowView + 4 * r;
        // Stands for k * (x - offset) + start. The matrix works before the division by w, so the
        // constant part has to be multiplied by the w column, m[3]. Depth and w are copied
        // unchanged and stay comparable with the view's own depth.
        o[0] = kx * m[0] + (sx0 - kx * float(v->xOffset)) * m[3];
        o[1] = ky * m[1] + (sy0 - ky * float(v->yOffset)) * m[3];
        o[2] = m[2];
        o[3] = m[3];
    }
}

// A matrix into VU1's world-to-screen quadwords: the shadow view's for the
// shapes, the view's own again after them for whatever the stream draws next.
void LinkWorldScreen(ZoRndrStream *s, const float *m) {
    // The room is one tag and the four rows of the matrix; m must point at 16 floats in a row. A
    // null m sends nothing.
    if (!m || !ZoRndrPacketRoom(s->tail, 16 * 5))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZoVifStcycl(1, 1);
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 4, 4);
    std::memcpy(p, m, 64);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p + 16));
}

uint32_t Pow2(int n) {
    return uint32_t(ZoRoundUpPow2(n));
}

// The class's buffer over the colour target, within the screen box.
void Compose(int cls, int colourTarget, int targetHeight) {
    const ZoRtFxTargetSet *t = ZoRtFxGetTargets();
    if (!ZoRndrBeginScene(colourTarget, -2, 0))
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    Open(s);
    ZoRndrStreamSetMaterial(s, cls ? t->lightMtl : t->shadowMtl);
    // Bits 14 and 15 are the destination alpha test and its wanted value. With the switch on, only
    // pixels whose stored alpha has bit 7 set are drawn. 0x30000 lets any depth pass. It is sent
    // after the material so that it has the last word.
    const uint64_t sw = uint64_t(fx.alphaTest);
    const AdPair test[1] = {{ZOGS_TEST_1, 0x30000u | sw << 14 | sw << 15}};
    AdPacket(s, test, 1);
    int tw = 0, th = 0;
    ZoRndrTargetSize(&tw, &th);
    const float *box = fx.box;
    const float pw = float(Pow2(ZoVideo.width)), ph = float(Pow2(ZoVideo.height));
    const float t0 = box[1] / (16.0f * ph), t1 = box[3] / (16.0f * ph);
    const int y = int(box[1]) - 8, h = int(box[3] - box[1]);
    auto sprite = [&](float x0, float x1, float perTexel) {
        // ZoRndrPackedSprite scales x by tw / 640, so the opposite scaling is applied first: at tw
        // = 512, 1024 becomes 1280 here and 1024 again there.
        const int x2d = tw > 0 ? int((x0 - 8.0f) * 640.0f / float(tw)) : 0;
        ZoRndrPackedSprite(s, x2d, y, int(x1 - x0), h, 0x80404040u, 0,
                           x0 * perTexel / (1024.0f * pw), t0, x1 * perTexel / (1024.0f * pw), t1);
    };
    ZoRndr2DBatchOpen(s);
    // A 512-wide screen is composed in slices of 32 pixels (512 units) cut to the box. A box from
    // 700 to 1500 gives 700 to 1024 and 1024 to 1500; slices outside it are skipped. The factor 32
    // maps 8192 units to 256 texels, as 25.6 does for the 10240 units of a 640-wide screen.
    if (ZoVideo.width == 512 && targetHeight != 272) {
        for (int k = 0; k < 16; k++) {
            const float x0 = std::fmax(float(k * 512), box[0]);
            const float x1 = std::fmin(float((k + 1) * 512), box[2]);
            if (x1 > x0)
                sprite(x0, x1, 32.0f);
        }
    } else if (box[2] > box[0]) {
        sprite(box[0], box[2], 25.6f);
    }
    ZoRndr2DBatchClose(s);
    CloseScene(s);
}

// A packed-batch sprite at synthesiser coordinates.
void PutSprite(ZoRndrStream *s, int X, int Y, int W, int H, uint32_t colour, int z, float s0,
               float t0, float s1, float t1) {
    // Five quadwords without a GIF tag of their own, so this belongs between ZoRndr2DBatchOpen and
    // ZoRndr2DBatchClose. Without room the sprite is left out.
    if (!s || !ZoRndrPacketRoom(s->tail, 80))
        return;
    uint32_t *p = s->tail;
    p = ZoQwPut(p, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, colour >> 24);
    p = ZoQwPut(p, Bits(s0), Bits(t0), Bits(1.0f), 0);
    p = ZoQwPut(p, uint32_t(X) & 0xFFFF, uint32_t(Y) & 0xFFFF, uint32_t(z), 0);
    p = ZoQwPut(p, Bits(s1), Bits(t1), Bits(1.0f), 0);
    s->tail = ZoQwPut(p, uint32_t(X + W) & 0xFFFF, uint32_t(Y + H) & 0xFFFF, uint32_t(z), 0);
}

// The view's depth squeezed into the shadow buffer's depth target as the
// shadow view sees it (the whole width into 256 pixels, h lines), so that
// the shapes are tested against the scene they fall on.
void SqueezeDepth(int depthTarget, int h) {
    const ZoRtFxMtls *m = ZoRtFxGetMtls();
    if (!m || !m->mtl49 || depthTarget <= 0 || !ZoRndrBeginScene(depthTarget, -2, 0))
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    Open(s);
    ZoRndrStreamSetMaterial(s, m->mtl49);
    // The source is read in columns 32 texels wide, 20 of them for a 640-wide screen.
    const int W = ZoVideo.width, H = ZoVideo.height, n = W / 32;
    int tw = 0, th = 0;
    ZoRndrTargetSize(&tw, &th);
    const int left = (2048 - tw / 2) * 16, top = (2048 - th / 2) * 16;
    const float pw = float(Pow2(W)), ph = float(Pow2(H));
    ZoRndr2DBatchOpen(s);
    for (int i = 0; i < n; i++) {
        // Multiplying before dividing makes the right edge of a column the left edge of the next:
        // with 20 columns the first runs from 0 to 204 and the second from 204 to 409, leaving no
        // gap. The half-texel inset in S keeps reads inside the column.
        const int x0 = left - 8 + 4096 * i / n, x1 = left - 8 + 4096 * (i + 1) / n;
        PutSprite(s, x0, top - 8, x1 - x0, 16 * h, 0x80808080u, 0, (32 * i + 0.5f) / pw, 0,
                  (32 * i + 31.5f) / pw, float(H) / ph);
    }
    ZoRndr2DBatchClose(s);
    CloseScene(s);
}

} // namespace

// Maps x from 640 units and y from 224 units across to the target's size, and w and h from the
// screen's size. All are in sixteenths of a pixel. The products are taken in 64 bits so that large
// coordinates cannot overflow.
void ZoRndrPackedSprite(ZoRndrStream *s, int x, int y, int w, int h, uint32_t colour, int z,
                        float s0, float t0, float s1, float t1) {
    int tw = 0, th = 0;
    ZoRndrTargetSize(&tw, &th);
    PutSprite(s, int(int64_t(x) * tw / 640) + (2048 - tw / 2) * 16,
              int(int64_t(y) * th / 224) + (2048 - th / 2) * 16,
              int(int64_t(w) * tw / ZoVideo.width), int(int64_t(h) * th / ZoVideo.height), colour,
              z, s0, t0, s1, t1);
}

// Every object of the class near enough is cast into the shadow buffer
// through the shape programs, each with its own projection packet and its
// strength in the frame mask's alpha bits.
void ZoRndrShadowObjects(uint32_t classMask, uint32_t classValue) {
    const HGobjState &hg = rndr.hgobj;
    const ZoCamera *camera = ZoCameraGetCurrent();
    const ZoRtFxTargetSet *t = ZoRtFxGetTargets();
    fx.objectsDrawn = 0;
    const int objects = ObjectCount(hg);
    if (objects == 0 || !t || !t->shapeMtl)
        return;
    // Sixteen quadwords, 256 bytes, an object. Objects skipped later for class or distance keep
    // their slot, so the index below stays simple.
    uint8_t *packets = static_cast<uint8_t *>(ZoRndrPacketAlloc(16 * objects));
    if (!packets)
        return;
    ZoRndrStream *s = ZoRndrMainStream;
    Open(s);
    ZoRndrStreamSetMaterial(s, t->shapeMtl);
    // Turns clamping off so that colour sums wrap modulo 256. The shadow pass switches it on again
    // once the shapes are drawn.
    const AdPair wrap[1] = {{ZOGS_COLCLAMP, 0}};
    AdPacket(s, wrap, 1);
    // The shape programs read the world-to-screen matrix alone; no model
    // matrix is loaded, which would change the matrix state that the later
    // draws of the frame rely on.
    LinkWorldScreen(s, fx.shadowView);
    // Remembers the loaded program so that a change is sent only when an object needs another one.
    int program = 1;
    ZoRndrStreamSetMicrocode(program, s);
    ShapeFlag(s, 1);
    // Only the low half of the frame register, the buffer's description; the high half is the
    // write mask, filled in for each drawn object below.
    const uint64_t frame = ZoRndrGetFrameReg() & 0xFFFFFFFFu;
    int last = -1, object = -1;
    bool drawn = false;
    float scaled[3] = {}, heightMax = 0, heightMin = 0;
    for (int i = 0; i < hg.shadowCount; i++) {
        const ZoRndrShadowRecord &r = hg.shadows[i];
        // The first record of an object decides for all its records: class, distance, projection,
        // program and strength are settled here, and later records reuse them or are skipped
        // through `drawn`.
        if (int(r.object) != last) {
            last = r.object;
            object++;
            drawn = false;
            if ((r.strength & classMask) != classValue)
                continue;
            const float dx = r.world[3][0] - camera->mtx.m[3][0],
                        dy = r.world[3][1] - camera->mtx.m[3][1],
                        dz = r.world[3][2] - camera->mtx.m[3][2];
            const float d = dx * dx + dy * dy + dz * dz;
            // Compared squared, so the root is taken only for objects that are drawn. At dist2
            // exactly the strength would be 0 anyway.
            if (d >= r.dist2 * r.dist2)
                continue;
            drawn = true;
            void *packet = packets + 256 * object;
            float dir[3] = {r.direction[0], r.direction[1], r.direction[2]};
            int want = 1;
            // An x of 65536 or more marks a shadow cast straight down, whose y and z carry the
            // upper and lower height limits instead of a direction. Ordinary directions get limits
            // of plus and minus ten million.
            if (dir[0] >= 65536.0f) {
                float down[3] = {0.0f, -1.0f, 0.0f};
                ZoRndrShadowProjection(down, packet);
                scaled[0] = 0, scaled[1] = -16.0f, scaled[2] = 0;
                heightMax = dir[1];
                heightMin = dir[2];
                want = program != 5 && heightMin == 0.0f ? 5 : program;
            } else {
                ZoRndrShadowProjection(dir, packet);
                for (int c = 0; c < 3; c++)
                    scaled[c] = dir[c] * 4.0f;
                heightMax = 1.0e7f;
                heightMin = -1.0e7f;
            }
            if (want != program) {
                program = want;
                ZoRndrStreamSetMicrocode(program, s);
            }
            ZoRndrShadowSetProjection(packet);
            const int a = ZoRndrShadowStrength(r.strength, std::sqrt(d), r.dist1, r.dist2);
            fx.lastStrength = a;
            fx.objectsDrawn++;
            // The sum is -1 - a, so the top byte is the complement of a: strength 0x40 gives 0xBF.
            // A set mask bit blocks writing, so shapes can change exactly those alpha bits that
            // are set in a, and the colours fully. Bit 7 stays blocked, as a is at most 127.
            const uint32_t mask = uint32_t((127 - a) - 128) << 24;
            const AdPair strength[1] = {{ZOGS_FRAME_1, frame | uint64_t(mask) << 32}};
            AdPacket(s, strength, 1);
        }
        if (!drawn)
            continue;
        if (r.countB)
            ZoRndrShadowFixedShapes(&r, r.shapesB, r.countB, scaled, heightMax, heightMin);
        if (r.countA)
            ZoRndrShadowProjectedShapes(&r, r.shapesA, r.countA, scaled, heightMax, heightMin);
        // The second entry points at the mesh count, the first is the mesh list itself.
        if (r.entries && r.entries[1])
            ZoRndrShadowMeshes(&r, r.entries[0], int(*static_cast<const uint32_t *>(r.entries[1])),
                               scaled, heightMax, heightMin);
    }
    // Puts back the flag, the view's own matrix, program 0 and no projection, because later draws
    // on this stream would otherwise run with the shadow's settings.
    ShapeFlag(s, 0);
    const VuMtx *ws = ZoCameraGetWorldScreenMtx();
    LinkWorldScreen(s, ws ? &ws->m[0][0] : nullptr);
    ZoRndrStreamSetMicrocode(0, s);
    ZoRndrShadowSetProjection(nullptr);
    ZoRndrStreamClose(s);
}

// Reset by each call of ZoRndrShadowObjects, so after a shadow pass it tells only of the class
// drawn last.
int ZoRndrShadowObjectsDrawn() {
    return fx.objectsDrawn;
}
// A bit mask and not a count: bit 0 for class 0, bit 1 for class 1, so 3 means both.
int ZoRndrShadowClassesDrawn() {
    return fx.classesDrawn;
}

// Draws the two classes one after the other through the same buffer: clear, cast the objects,
// reduce the result to the bits that matter, compose over the target. The queue is emptied at the
// end even if nothing could be drawn.
void ZoRndrShadowPass(int, int colourTarget, int targetHeight) {
    HGobjState &hg = rndr.hgobj;
    const ZoRtFxTargetSet *t = ZoRtFxGetTargets();
    fx.classesDrawn = 0;
    const int H = ZoVideo.height;
    const int strips = H >= 448 ? 10 : 8, h = H >= 448 ? H / 2 : H;
    const bool ready = t && t->shadowBuffer > 0 && t->clearMtl && t->maskMtl && t->shadowMtl &&
                       ObjectCount(hg) > 0;
    if (ready) {
        // The buffer views the layout's colour work area (free again once the
        // pass is over). Its depth on a tall screen is the layout's depth copy
        // itself, which is squeezed as the shadow view sees the scene; on a
        // short one the view's depth is squeezed anew after the two areas.
        const ZoRtFxMtls *m = ZoRtFxGetMtls();
        const int areaA = m && m->mtl03 ? m->mtl03->texture : 0;
        const int areaB = m && m->mtl04 ? m->mtl04->texture : 0;
        const bool placed = ZoRtFxAreasPlaced() && areaA > 0 && areaB > 0;
        if (placed)
            ZoTexShareVram(t->shadowBuffer, areaB);
        else
            ZoTexVramPlace(t->shadowBuffer);
        if (placed && H >= 448) {
            ZoTexShareVram(t->shadowDepth, areaA);
        } else {
            ZoTexVramPlace(t->shadowDepth);
            SqueezeDepth(t->shadowDepth, h);
        }
        // The light material reads the same memory as the shadow buffer, so one class must be
        // composed before the buffer is cleared for the next.
        if (t->lightMtl)
            ZoTexShareVram(t->lightMtl->texture, t->shadowBuffer);
        // Must precede the class loop: ZoRndrShadowObjects loads the matrix computed here.
        ShadowView(h);
    }
    const int accommodation = ZoTexSetAccommodation(0);
    for (int cls = 0; cls < 2 && ready; cls++) {
        int objects = 0, last = -1;
        for (int i = 0; i < hg.shadowCount; i++) {
            const ZoRndrShadowRecord &r = hg.shadows[i];
            if (int(r.object) == last)
                continue;
            last = r.object;
            // Adds 1 when the object's class bit matches; a class without objects costs no scene.
            objects += int((r.strength >> 7) & 1) == cls;
        }
        if (objects == 0)
            continue;
        fx.classesDrawn |= 1 << cls;
        if (!ZoRndrBeginScene(t->shadowBuffer, t->shadowDepth, 0))
            continue;
        ZoRndrStream *s = ZoRndrMainStream;
        Open(s);
        ZoRndrStreamSetMaterial(s, t->clearMtl);
        // The strips are laid 32 pixels apart on the buffer itself: scaled as
        // 2D positions they would leave the right of the view uncleared on a
        // screen narrower than 640, and that would be composed.
        int bw = 0, bh = 0;
        ZoRndrTargetSize(&bw, &bh);
        const int left = (2048 - bw / 2) * 16, top = (2048 - bh / 2) * 16;
        const int tall = bh * 16;
        ZoRndr2DBatchOpen(s);
        // The colours start at 127, one short of bit 7, so an added 1 is enough to set the bit
        // that the clean-up keeps. Alpha starts at 0 for the strength bits.
        for (int i = 0; i < strips; i++)
            PutSprite(s, left + i * 512, top, 504, tall - 8, Rgba(127, 127, 127, 0), 1, 0, 0, 0, 0);
        ZoRndr2DBatchClose(s);
        ZoRndrStreamClose(s);
        ZoRndrShadowObjects(0x80, uint32_t(cls) * 0x80);
        // Keep the colours' bit 7 and the alpha's strength bits, nothing else.
        Open(s);
        ZoRndrStreamSetMaterial(s, t->maskMtl);
        const uint64_t frame = ZoRndrGetFrameReg() & 0xFFFFFFFFu;
        // Set bits are protected: 0x80 in the colours and 0x7F in alpha. The zero sprites below
        // therefore clear the other bits.
        const AdPair cleanup[3] = {{ZOGS_FRAME_1, frame | uint64_t(0x7F808080u) << 32},
                                   {ZOGS_PRMODE, 0},
                                   {ZOGS_COLCLAMP, 1}};
        AdPacket(s, cleanup, 3);
        ZoRndr2DBatchOpen(s);
        for (int i = 0; i < strips; i++)
            PutSprite(s, left - 8 + i * 512, top - 8, 512, tall, 0, 0xFFFFFF, 0, 0, 0, 0);
        ZoRndr2DBatchClose(s);
        CloseScene(s);
        Compose(cls, colourTarget, targetHeight);
    }
    // Restored on every path, as the loop above has no early return.
    ZoTexSetAccommodation(accommodation);
    // The records are used up; the next frame starts again at index 0.
    hg.shadowCount = 0;
}
