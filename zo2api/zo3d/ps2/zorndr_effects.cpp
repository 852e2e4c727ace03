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
#include "zortfx.h"
#include "zotex.h"
#include "zotrig.h"

using namespace zorndr;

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

EffectsState &fx = rndr.effects;

float WSin(int a) {
    return ZoSinTable[(uint32_t(a) & 0xFFFF) >> 1];
}
float WCos(int a) {
    return WSin(a + 0x4000);
}
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
struct V4 {
    float x, y, z, w;
};
V4 Mul(const VuMtx &m, float x, float y, float z, float w) {
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + w * m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + w * m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + w * m.m[3][2],
            x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + w * m.m[3][3]};
}

void Open(ZoRndrStream *s) {
    ZoRndrCurrentStream = s;
    s->mtl = nullptr;
    s->texture = 0;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
}
void CloseScene(ZoRndrStream *s) {
    ZoRndrStreamClose(s);
    ZoRndrEndScenePlanes(0);
}

void DropShadows() {
    rndr.hgobj.shadowCount = 0;
}

// A PACKED strip packet of NLOOP n: per loop RGBAQ and XYZ2 four times.
void MaskStrip(uint32_t *&p, float y0, float y1, uint32_t a0, uint32_t a1) {
    const float ys[4] = {y0, y0, y1, y1};
    const uint32_t as[4] = {a0, a0, a1, a1};
    const uint32_t xs[4] = {27640, 37896, 27640, 37896};
    for (int k = 0; k < 4; k++) {
        p = ZoQwPut(p, 0, 0, 0, as[k]);
        const float y = ys[k] < 0 ? 0 : ys[k] > 65535 ? 65535 : ys[k];
        p = ZoQwPut(p, xs[k], uint32_t(y), 0xFFFFFF, 0);
    }
}

} // namespace

void ZoRndrSetWaterLevel(float level, uint32_t tint) {
    fx.waterLevel = level;
    fx.waterTint = tint;
}

void ZoRndrUnderwaterPass(int paused) {
    fx.waterScenes = 0;
    fx.waterMask = 0;
    if (paused)
        fx.waterLevel = fx.savedLevel;
    else
        fx.savedLevel = fx.waterLevel;
    if (!(fx.waterLevel > -10000.0f))
        return;
    const ZoCamera *camera = ZoCameraGetCurrent();
    const VuMtx *toScreen = ZoCameraGetViewScreenMtx();
    const ZoRtFxTargetSet *t = ZoRtFxGetTargets();
    if (!camera || !toScreen || !t || t->copyTarget <= 0 || !t->copyMtl || !t->maskMtl ||
        !t->blendMtl || !t->copyTargetMtl)
        return;
    const VuMtx &M = camera->mtx;
    const int a = ZoAtan2Angle(M.m[1][1], M.m[2][1]);
    const float sa = WSin(a), ca = WCos(a);
    if (sa == 0)
        return; // looking straight up or down: no line crosses the view
    float y[2];
    for (int i = 0; i < 2; i++) {
        const float dist = camera->nearclip + 0.1f * float(i);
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
        const int strips = yA < yB ? 2 : 1;
        fx.waterMask = strips;
        if (ZoRndrPacketRoom(s->tail, 16 * (2 + 8 * strips))) {
            uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
            ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSH;
            ZoDmaOpenTag->vif[1] = ZoVifDirect(uint32_t(1 + 8 * strips));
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
    const float sw = float(ZoRoundUpPow2(ZoVideo.width)), sh = float(ZoRoundUpPow2(ZoVideo.height));
    const float rowPx = float(ZoVideo.height) / float(rows);
    ZoRndrWobble *grid = ZoRndrWobbleGrid(0);
    const int gridRows = ZoRndrWobbleRows();
    if (ZoRndrBeginScene(t->copyTarget, -2, 0)) {
        fx.waterScenes++;
        Open(s);
        ZoRndrStreamSetMaterial(s, t->copyMtl);
        const int left = (2048 - tw / 2) * 16, top = (2048 - th / 2) * 16;
        const int colW = tw * 16 / 10, rowH = th * 16 / rows;
        for (int c = 0; c < 10; c++) {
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
                const int corner[4][2] = {{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
                for (const auto &k : corner) {
                    const int gr = k[1] < gridRows ? k[1] : gridRows - 1;
                    const ZoRndrWobble &w = grid[gr * ZORNDR_WOBBLE_COLUMNS + k[0]];
                    const float S = float(k[0]) * float(ZoVideo.width) / 10.0f / sw;
                    const float T = float(k[1]) * rowPx / sh;
                    p = ZoQwPut(p, Bits(S), Bits(T), Bits(1.0f), 0);
                    const int x = left + k[0] * colW - 8 + int(64.0f * WSin(w.phaseX));
                    const int yy = top + k[1] * rowH - 8 + int(32.0f * WCos(w.phaseY));
                    p = ZoQwPut(p, uint32_t(x) & 0xFFFF, uint32_t(yy) & 0xFFFF, 0xFFFFFF, 0);
                }
            }
            s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
        }
        CloseScene(s);
    }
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
        ZoRndrStreamSetMaterial(s, visible ? t->blendMtl : t->copyTargetMtl);
        const float cw = float(ZoRoundUpPow2(tw)), ch = float(ZoRoundUpPow2(th));
        ZoRndrScreenSprite(-8, -8, ZoVideo.width * 16, ZoVideo.height * 16, fx.waterTint, 0x1FFFFFF,
                           4.0f / cw, 4.0f / ch, float(tw - 4) / cw, float(th - 4) / ch);
        CloseScene(s);
    }
}

int ZoRndrUnderwaterScenes() {
    return fx.waterScenes;
}
int ZoRndrUnderwaterMask() {
    return fx.waterMask;
}

void ZoRndrShadowSetup(int paused, const ZoVec *viewPosition) {
    int w = 0, h = 0;
    ZoRndrTargetSize(&w, &h);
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
        const float dx = sp->points[0] - viewPosition->x, dz = sp->points[2] - viewPosition->z;
        const float d = dx * dx + dz * dz;
        if (d < bestD) {
            bestD = d;
            best = sp;
        }
    }
    if (!best)
        return;
    if (bestD > 400.0f) {
        DropShadows();
        return;
    }
    if (!paused) {
        fx.flickerPhase += 3700;
        fx.flickerAngle += int(2111.0f + 1111.0f * WSin(fx.flickerPhase));
    }
    const int n = best->count;
    auto pt = [&](int i) {
        const float *p =
            reinterpret_cast<const float *>(reinterpret_cast<const uint8_t *>(best->points) +
                                            i * (best->stride ? best->stride : 12));
        return ZoVec{p[0], p[1], p[2]};
    };
    const ZoVec p0 = pt(0), p1 = n > 1 ? pt(1) : p0;
    float cx = 0, cz = 0;
    for (int i = 2; i < n; i++) {
        cx += pt(i).x;
        cz += pt(i).z;
    }
    if (n > 2)
        cx /= float(n - 2), cz /= float(n - 2);
    float ex = p0.x - cx, ez = p0.z - cz;
    const float el = std::sqrt(ex * ex + ez * ez);
    if (el > 0)
        ex *= 2.0f / el, ez *= 2.0f / el;
    const float f = 0.5f * WCos(fx.flickerPhase) + WSin(fx.flickerAngle);
    float dir[3] = {(viewPosition->x - p0.x) - ex - f * (p0.x - p1.x) * 0.15f, -0.2f,
                    (viewPosition->z - p0.z) - ez - f * (p0.z - p1.z) * 0.15f};
    const float hl = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
    if (hl > 0)
        dir[0] *= 2.0f / hl, dir[2] *= 2.0f / hl;
    // The outline's screen box.
    const float W16 = float(w * 16), H16 = float(h * 16);
    fx.box[0] = W16, fx.box[1] = H16, fx.box[2] = 0, fx.box[3] = 0;
    const VuMtx *ws = ZoCameraGetWorldScreenMtx();
    for (int i = 2; i <= n - 2 && ws; i++) {
        const ZoVec q = pt(i);
        const V4 v = Mul(*ws, q.x, q.y, q.z, 1);
        if (v.w <= 0.25f)
            continue;
        const float x = v.x / v.w - float((2048 - w / 2) * 16);
        const float y = v.y / v.w - float((2048 - h / 2) * 16);
        fx.box[0] = std::fmin(fx.box[0], x), fx.box[1] = std::fmin(fx.box[1], y);
        fx.box[2] = std::fmax(fx.box[2], x), fx.box[3] = std::fmax(fx.box[3], y);
    }
    if (fx.box[2] == 0 || fx.box[0] == W16 || fx.box[3] == 0 || fx.box[1] == H16) {
        DropShadows();
        return;
    }
    ZoRndrSetShadowParams(dir, 0x00101010u, 4.0f, 6.0f);
}

const float *ZoRndrShadowBox() {
    return fx.box;
}

void ZoRndrSetShadowAlphaTest(int on) {
    fx.alphaTest = on ? 1 : 0;
}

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
    r.strength = hg.shadowColour >> 24;
    r.dist1 = hg.shadowDist1;
    r.dist2 = hg.shadowDist2;
    r.countA = uint8_t(projectedCount);
    r.countB = uint8_t(fixedCount);
    r.entryCount = uint8_t(meshFlag);
    r.object = uint8_t(hg.serial++);
}

int ZoRndrShadowStrength(uint32_t strengthWord, float distance, float d1, float d2) {
    int a = int(strengthWord & 0x7F);
    if (distance > d1 && d2 > d1)
        a = int(float(a) * (d2 - distance) / (d2 - d1));
    return a < 0 ? 0 : a;
}

// Which objects of a class the pass would draw, and the strength of each:
// the shape programs that extrude the joints' shapes into the buffer are
// not part of the renderer yet, so nothing reaches the buffer but its clear.
void ZoRndrShadowObjects(uint32_t classMask, uint32_t classValue) {
    const HGobjState &hg = rndr.hgobj;
    const ZoCamera *camera = ZoCameraGetCurrent();
    fx.objectsDrawn = 0;
    int last = -1;
    for (int i = 0; i < hg.shadowCount; i++) {
        const ZoRndrShadowRecord &r = hg.shadows[i];
        if (int(r.object) == last)
            continue;
        last = r.object;
        if ((r.strength & classMask) != classValue)
            continue;
        float d = 0;
        if (camera) {
            const float dx = r.world[3][0] - camera->mtx.m[3][0],
                        dy = r.world[3][1] - camera->mtx.m[3][1],
                        dz = r.world[3][2] - camera->mtx.m[3][2];
            d = dx * dx + dy * dy + dz * dz;
        }
        if (d >= r.dist2 * r.dist2)
            continue;
        fx.lastStrength = ZoRndrShadowStrength(r.strength, std::sqrt(d), r.dist1, r.dist2);
        fx.objectsDrawn++;
    }
}

int ZoRndrShadowObjectsDrawn() {
    return fx.objectsDrawn;
}
int ZoRndrShadowClassesDrawn() {
    return fx.classesDrawn;
}

void ZoRndrShadowPass(int, int, int) {
    const HGobjState &hg = rndr.hgobj;
    fx.classesDrawn = 0;
    for (int cls = 0; cls < 2; cls++) {
        int objects = 0, last = -1;
        for (int i = 0; i < hg.shadowCount; i++) {
            const ZoRndrShadowRecord &r = hg.shadows[i];
            if (int(r.object) == last)
                continue;
            last = r.object;
            objects += int((r.strength >> 7) & 1) == cls;
        }
        if (objects == 0)
            continue;
        fx.classesDrawn |= 1 << cls;
        ZoRndrShadowObjects(0x80, uint32_t(cls) * 0x80);
    }
    rndr.hgobj.shadowCount = 0;
}
