// Drawing a loaded scene. A scene with a display scene draws through it;
// otherwise its instances draw one by one, last first, each after its
// visibility and box test, with the camera's clip-far override following the
// instances' clip values (the level's sort table puts equal values together,
// so the camera is made current again only where the value changes).
#include "zocamera.h"
#include "zodebugdraw.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zogscn_local.h"
#include "zomtl.h"
#include "zoportal.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zovis.h"

namespace {

// Two bits per instance: the classification scratch covers every instance
// a sort table can name; a scene with more draws without visibility work
// rather than have the walk write past the scratch.
constexpr int kScratch = 32768 / 4;

bool Bit(const uint8_t *bits, int i) {
    return (bits[i >> 3] >> (i & 7)) & 1;
}

// The visibility of instance i from the context: -1 not visible, 0 visible
// without a class, else its class 1 to 3. Instances beyond what the arrays
// cover count as visible without a class.
int Visibility(const ZoVisContext *vis, int i) {
    if (!vis || i >= vis->count)
        return 0;
    if (vis->row && !Bit(vis->row, i))
        return -1;
    if (vis->portals && vis->portalBits && ZoPortalEnable && !Bit(vis->portalBits, i))
        return -1;
    if (!(vis->flags & ZOVIS_CODES_VALID) || !vis->codes)
        return 0;
    const int c = (vis->codes[i >> 2] >> (2 * (i & 3))) & 3;
    return c ? c : -1;
}

bool Drawable(const ZoGScnInstance &inst) {
    return (inst.flags & (4 | 8)) && (inst.flags & ZOGSCN_INST_SHOWN);
}

const VuMtx *Matrix(const ZoGScnInstance &inst, VuMtx *work) {
    if (inst.external)
        return inst.external;
    if (inst.sway1) {
        ZoSwayMatrix(work, &inst.matrix, inst.sway1, inst.sway2);
        return work;
    }
    return &inst.matrix;
}

ZoGobj *Object(const ZoGScn *s, const ZoGScnInstance &inst) {
    const int o = inst.objectIndex;
    return s->objects && o >= 0 && o < s->objectCount ? s->objects[o] : nullptr;
}

void SetClipFar(float far) {
    ZoCamera c;
    ZoCameraGetCurrentCopy(&c);
    c.clipfar = far;
    ZoCameraSet(&c);
}

// The draw of both instance walks; order null visits every instance by its
// own index.
void DrawInstances(ZoGScn *s, const int16_t *order, int32_t count, bool all) {
    alignas(16) uint8_t scratch[kScratch];
    const int32_t covered = s->vis.nodeTree && s->vis.nodeTree->objectCount > s->instanceCount
                                ? s->vis.nodeTree->objectCount
                                : s->instanceCount;
    const bool fits = covered <= 4 * kScratch;
    if (fits)
        __builtin_memset(scratch, 0, size_t(covered + 3) / 4);
    ZoVisContext *vis = ZoVisibilityPrepare(s, fits ? scratch : nullptr);
    const float c0 = ZoCameraGetCurrent()->clipfar;
    int32_t clip = 0;
    bool changed = false;
    VuMtx clipM, guardM;
    ZoCameraGetClipMtxs(&clipM, &guardM);
    for (int32_t k = count - 1; k >= 0; k--) {
        const int i = order ? order[k] : k;
        if (i < 0 || i >= s->instanceCount)
            continue;
        ZoGScnInstance &inst = s->instances[i];
        if (!Drawable(inst))
            continue;
        const int v = Visibility(vis, i);
        if (v < 0)
            continue;
        ZoRndrSceneClipHint = uint8_t(v ? v + 1 : 0);
        ZoGobj *g = Object(s, inst);
        if (!g)
            continue;
        if (inst.clipPass != clip) {
            SetClipFar(inst.clipPass ? float(inst.clipPass) / 16.0f : c0);
            ZoCameraGetClipMtxs(&clipM, &guardM);
            clip = inst.clipPass;
            changed = true;
        }
        VuMtx work;
        const VuMtx *m = Matrix(inst, &work);
        int result;
        if (all && v && !inst.external && !inst.sway1) {
            result = v;
        } else {
            ZoCameraLoadClipMatrices(&clipM, &guardM, m);
            const uint32_t codes = ZoCameraClipCodes(g->min, g->max);
            if (codes & 0x3F) {
                inst.flags &= ~ZOGSCN_INST_DRAWN;
                continue;
            }
            result = (codes & 0x3F00) ? 2 : 1;
        }
        const int drawn = ZoRndrGobjClipped(g, m, result);
        inst.flags = (inst.flags & ~ZOGSCN_INST_DRAWN) | (drawn & 1 ? ZOGSCN_INST_DRAWN : 0);
    }
    ZoRndrSceneClipHint = 0;
    if (changed)
        SetClipFar(c0);
}

// The spline display: every spline, last first, point to point.
void DrawSplines(const ZoGScn *s) {
    static const uint32_t kColours[8] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                         0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    const int mode = ZoGScnData.splineDisplay;
    if (mode >= 2)
        ZoGScnData.splineFrame++;
    for (int32_t k = s->splineCount - 1; k >= 0; k--) {
        const ZoGScnSpline &sp = s->splines[k];
        if (!sp.points || sp.stride < 12)
            continue;
        const uint8_t *p = reinterpret_cast<const uint8_t *>(sp.points);
        for (int j = 0; j + 1 < sp.count; j++) {
            const float *a = reinterpret_cast<const float *>(p + j * sp.stride);
            const float *b = reinterpret_cast<const float *>(p + (j + 1) * sp.stride);
            ZoPrimVtx v[2] = {};
            v[0].x = a[0], v[0].y = a[1], v[0].z = a[2], v[0].w = 1.0f;
            v[1].x = b[0], v[1].y = b[1], v[1].z = b[2], v[1].w = 1.0f;
            v[0].colour = v[1].colour = kColours[(uint32_t(j) + ZoGScnData.splineFrame) & 7];
            ZoRndrLine3D(v, nullptr, nullptr);
        }
    }
}

void Finish(const ZoGScn *s) {
    if (ZoGScnData.splineDisplay)
        DrawSplines(s);
}

} // namespace

int ZoGScnSetSplineDisplay(int mode) {
    const int was = ZoGScnData.splineDisplay;
    ZoGScnData.splineDisplay = mode;
    return was;
}

int32_t ZoGScnBuildSortTable(const ZoGScn *scene, int16_t *table) {
    const int32_t n = scene->instances ? scene->instanceCount : 0;
    for (int32_t i = 0; i < n; i++)
        table[i] = int16_t(i);
    auto clip = [&](int16_t i) { return scene->instances[i].clipPass; };
    // Neighbour exchanges only: equal clip values keep their index order.
    for (int32_t i = 1; i < n; i++)
        for (int32_t j = i; j > 0 && clip(table[j - 1]) < clip(table[j]); j--) {
            const int16_t t = table[j];
            table[j] = table[j - 1];
            table[j - 1] = t;
        }
    return n;
}

void ZoGScnDrawSorted(ZoGScn *scene, const int16_t *table, int32_t count) {
    if (!scene)
        return;
    if (scene->displayScene)
        ZoDisplaySceneRender(scene->displayScene);
    else if (table)
        DrawInstances(scene, table, count < scene->instanceCount ? count : scene->instanceCount,
                      false);
    Finish(scene);
}

void ZoGScnDraw(ZoGScn *scene) {
    if (!scene)
        return;
    if (scene->displayScene)
        ZoDisplaySceneRender(scene->displayScene);
    else if (scene->instances)
        DrawInstances(scene, nullptr, scene->instanceCount, true);
    Finish(scene);
}

void ZoGScnDrawList(ZoGScn *scene, int32_t count, const int32_t *indexes, const float *defaultClip,
                    int32_t *lastClip) {
    ZoCamera *cam = ZoCameraGetCurrent();
    for (int32_t k = count - 1; k >= 0; k--) {
        const int32_t i = indexes[k];
        if (i < 0 || i >= scene->instanceCount)
            continue;
        ZoGScnInstance &inst = scene->instances[i];
        if (!Drawable(inst))
            continue;
        ZoGobj *g = Object(scene, inst);
        if (!g)
            continue;
        if (inst.clipPass != *lastClip) {
            cam->clipfar = inst.clipPass ? float(inst.clipPass) / 16.0f : *defaultClip;
            *lastClip = inst.clipPass;
        }
        VuMtx work;
        const int r = ZoRndrSpecialObj(g, Matrix(inst, &work));
        inst.flags = (inst.flags & ~ZOGSCN_INST_DRAWN) | (r & 1 ? ZOGSCN_INST_DRAWN : 0);
    }
}

// The sky first, behind the level.
void ZoGScnDrawWithSky(ZoGScn *scene, ZoGScn *sky, const uint16_t *) {
    ZoGScnDraw(sky);
    ZoGScnDraw(scene);
}

// Decreasing sort level; equal levels keep the scene's order.
int32_t ZoGScnBuildMtlSortTable(const ZoGScn *scene, uint16_t *table) {
    if (!scene || !scene->materials || scene->materialCount <= 0)
        return 0;
    const int32_t n = scene->materialCount;
    for (int32_t i = 0; i < n; i++)
        table[i] = static_cast<uint16_t>(i);
    auto level = [&](uint16_t i) {
        return scene->materials[i] ? scene->materials[i]->sortLevel : 0;
    };
    for (int32_t i = 1; i < n; i++) {
        const uint16_t v = table[i];
        int32_t j = i;
        for (; j > 0 && level(table[j - 1]) < level(v); j--)
            table[j] = table[j - 1];
        table[j] = v;
    }
    return n;
}
