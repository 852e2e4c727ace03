// Sun glints: each glint path's facing offset is compared with the sun's
// heading; the glint slides along the path as the object turns, fading out
// just beyond either end.
#include "sunflare.h"

#include <cstring>

#include "game/creatures/glare.h"
#include "game/framework/lev.h"
#include "zocamera.h"
#include "zogscn.h"
#include "zorndr.h"
#include "zospline.h"
#include "zotrig.h"

// Turns the angle between the sun and each path's facing into a glint position, a strength and a
// streak quad. The first SunFlareGlints call after a reset looks up the paths and rewrites point 0
// of each as an offset, and later calls rely on that form. SunFlareDraw collects the results in
// local arrays, then draws the flare object at each glint and the streaks in one batch. All calls
// share the SunFlare state, so SunFlareReset has to come before the paths of a newly loaded object
// are used.
SunFlareState SunFlare = {{}, {}, 0, 0, {0.5f, 0.5f, -0.5f}}; // as the reset leaves it

namespace {
constexpr float kEndFade = 0.05f;
constexpr float kLift = 0.02f;
constexpr float kStreakWidth = 0.01f, kStreakLength = 0.215f;
constexpr int kHeadingLimit = 8192; // 45 degrees

// Points are stepped by the spline's byte stride, not by the size of a vector, so records may be
// larger than three floats.
const ZoVec &Point(const ZoGScnSpline *s, int i) {
    return *reinterpret_cast<const ZoVec *>(reinterpret_cast<const uint8_t *>(s->points) +
                                            i * s->stride);
}
ZoVec &PointMut(ZoGScnSpline *s, int i) {
    return *reinterpret_cast<ZoVec *>(reinterpret_cast<uint8_t *>(s->points) + i * s->stride);
}

// The path position at u in [0, n-2] over points 1..n-1.
ZoVec PathAt(const ZoGScnSpline *s, float u) {
    // Point 0 holds the facing, so the path starts at point 1. With 5 points u runs from 0 to 3,
    // and 1.5 lies halfway between points 2 and 3. Returning early at the end keeps the 2 + k read
    // inside the array.
    const int last = s->count - 2;
    if (u >= float(last))
        return Point(s, s->count - 1);
    if (u < 0)
        u = 0;
    const int k = int(u);
    const float f = u - float(k);
    const ZoVec &a = Point(s, 1 + k), &b = Point(s, 2 + k);
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// A path needs its facing offset and at least one segment, with whole points.
bool Usable(const ZoGScnSpline *s) {
    return s && s->points && s->count >= 3 && s->stride >= int16_t(sizeof(ZoVec));
}

void Prepare(ZoGScn *scene) {
    ZoGScn *level = LevelWorld ? LevelWorld->scene : nullptr;
    std::memset(&SunFlare.flare, 0, sizeof SunFlare.flare);
    ZoSpecialFind(level, &SunFlare.flare, "sunflare", 0);
    SunFlare.pathCount = ZoSplineFindMulti(scene, "carshine", SunFlare.paths, SUNFLARE_PATHS);
    for (int i = 0; i < SunFlare.pathCount; i++) {
        ZoGScnSpline *s = SunFlare.paths[i];
        if (!Usable(s))
            continue;
        // This overwrites the scene's own data: (1, 2, 5) with point 1 at (1, 2, 3) becomes (0, 0,
        // 2). A second pass over the same points would subtract point 1 again, which is why the
        // prepared flag guards it.
        ZoVec &p0 = PointMut(s, 0);
        const ZoVec &p1 = Point(s, 1);
        p0 = {p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
    }
    SunFlare.prepared = 1;
}

} // namespace

int SunFlareHeadingOpen(int delta) {
    // The mask wraps negative differences: -100 becomes 65436, above 57344, and is open. Exactly
    // 8192 is closed.
    delta &= 0xFFFF;
    return delta < kHeadingLimit || delta > 65536 - kHeadingLimit;
}

void SunFlareStateReset() {
    std::memset(&SunFlare, 0, sizeof SunFlare);
    SunFlare.sun = {0.5f, 0.5f, -0.5f};
}

// The sun direction is kept. Paths wait for the first draw, because the object's scene is only
// passed in there.
void SunFlareReset() {
    std::memset(&SunFlare.flare, 0, sizeof SunFlare.flare);
    SunFlare.pathCount = 0;
    SunFlare.prepared = 0;
    if (LevelWorld && LevelWorld->scene)
        ZoSpecialFind(LevelWorld->scene, &SunFlare.flare, "sunflare", 0);
}

int SunFlareGlints(const VuMtx *m, ZoGScn *scene, SunFlareGlint *glints, ZoPrimVtx *vertices) {
    if (!LevelWorld || !LevelWorld->scene || !scene || !m)
        return 0;
    ZoVecNormalise(&SunFlare.sun, &SunFlare.sun);
    if (!SunFlare.prepared)
        Prepare(scene);
    const ZoCamera *cam = ZoCameraGetCurrent();
    if (!cam)
        return 0;
    const ZoVec camX = {cam->mtx.m[0][0], cam->mtx.m[0][1], cam->mtx.m[0][2]};
    const ZoVec camPos = {cam->mtx.m[3][0], cam->mtx.m[3][1], cam->mtx.m[3][2]};
    const int sunHeading = ZoAtan2Angle(SunFlare.sun.x, SunFlare.sun.z);
    int n = 0, found = 0;
    for (int i = 0; i < SunFlare.pathCount; i++) {
        const ZoGScnSpline *s = SunFlare.paths[i];
        if (!Usable(s))
            continue;
        const float last = float(s->count - 2);
        // Rotated without translation below, since it is an offset and not a position.
        const ZoVec &face = Point(s, 0);
        ZoVec a, b, f;
        ZoVecMtxTransform(&a, &Point(s, 1), m);
        ZoVecMtxTransform(&b, &Point(s, s->count - 1), m);
        ZoVecMtxRotate(&f, &face, m);
        const int delta = (sunHeading - ZoAtan2Angle(f.x, f.z)) & 0xFFFF;
        if (!SunFlareHeadingOpen(delta))
            continue;
        ZoVec ab;
        ZoVecSub(&ab, &a, &b);
        ZoVecNormalise(&ab, &ab);
        const float c = ZoVecDot(&ab, &camX);
        // Strength grows as the path, taken from its end to its start, lines up with row 0 of the
        // camera matrix: a dot product of 0.5 gives 0.155, and a negative one stays at 0.01.
        float intensity = c < 0 ? 0.01f : 0.29f * c + 0.01f;
        // A sine of 0 puts the glint mid-path, -0.5 at the start and 0.5 at the end; larger sines
        // overshoot and are faded below.
        float t = (ZoSinTable[(delta >> 1) & 0x7FFF] + 0.5f) * last;
        if (t < 0) {
            // At t = -0.02 the factor is 0.03 / 0.05 = 0.6. Past -0.05 it turns negative, and the
            // clamp below then drops the glint.
            intensity *= (kEndFade + t) / kEndFade;
            t = 0;
        } else if (t > last) {
            intensity *= (kEndFade + last - t) / kEndFade;
            t = last;
        }
        if (intensity < 0)
            intensity = 0;
        // The length of the facing offset acts as a per-path brightness set in the scene data.
        intensity *= ZoVecLength(&face);
        // Written as a negated test so that a NaN strength is skipped too.
        if (!(intensity > 0))
            continue;
        const ZoVec local = PathAt(s, t);
        ZoVec g;
        ZoVecMtxTransform(&g, &local, m);
        ZoVec view;
        ZoVecSub(&view, &camPos, &g);
        ZoVecNormalise(&view, &view);
        // Moves the glint slightly towards the camera, off the surface it lies on.
        ZoVecAddScaledInPlace(&g, &view, kLift);
        SunFlareGlint &out = glints[found++];
        out.path = i, out.t = t, out.intensity = intensity;
        out.at = {};
        out.at.m[0][0] = out.at.m[1][1] = out.at.m[2][2] = intensity;
        out.at.m[3][0] = g.x, out.at.m[3][1] = g.y, out.at.m[3][2] = g.z, out.at.m[3][3] = 1.0f;
        ZoVec d;
        // The streak points at the position one segment ahead; closer to the end than that, the
        // last segment's direction is used. Usable's minimum of three points keeps last - 1 from
        // going below 0.
        if (t + 1.0f <= last) {
            const ZoVec next = PathAt(s, t + 1.0f);
            ZoVecMtxTransform(&d, &next, m);
            ZoVecSub(&d, &d, &g);
        } else {
            const ZoVec p = PathAt(s, last), q = PathAt(s, last - 1.0f);
            ZoVec chord;
            ZoVecSub(&chord, &p, &q);
            ZoVecMtxRotate(&d, &chord, m);
        }
        ZoVec w, l;
        ZoVecCross(&w, &f, &d);
        ZoVecNormalise(&w, &w);
        ZoVecScale(&w, &w, kStreakWidth);
        ZoVecNormalise(&l, &d);
        ZoVecScale(&l, &l, kStreakLength);
        // The streak shrinks to nothing within one segment of either end. On a one-segment path
        // both cuts apply, so t = 0.5 leaves 0.25.
        float shrink = 1.0f;
        if (t < 1.0f)
            shrink *= t;
        if (t > last - 1.0f)
            shrink *= last - t;
        ZoVecScale(&w, &w, shrink);
        ZoVecScale(&l, &l, shrink);
        ZoVec q;
        ZoVecAddScaled(&q, &g, &view, kLift);
        // Corners run in zigzag order, both at one end of the streak and then both at the other,
        // not around the outline.
        const float sl[4] = {-1, -1, 1, 1}, sw[4] = {-1, 1, -1, 1};
        for (int k = 0; k < 4; k++) {
            ZoPrimVtx &v = vertices[n++];
            std::memset(&v, 0, sizeof v);
            v.x = q.x + sl[k] * l.x + sw[k] * w.x;
            v.y = q.y + sl[k] * l.y + sw[k] * w.y;
            v.z = q.z + sl[k] * l.z + sw[k] * w.z;
        }
    }
    return found;
}

void SunFlareDraw(const VuMtx *m, ZoGScn *scene) {
    SunFlareGlint glints[SUNFLARE_PATHS];
    ZoPrimVtx vertices[SUNFLARE_VERTICES];
    const int n = SunFlareGlints(m, scene, glints, vertices);
    // Read after SunFlareGlints, because its first call looks the flare up again. Without a flare
    // object the streaks are still drawn.
    ZoGobj *obj = SunFlare.flare.scene ? ZoSpecialGetObject(&SunFlare.flare) : nullptr;
    if (obj)
        for (int i = 0; i < n; i++)
            ZoRndrSpecialObj(obj, &glints[i].at);
    if (n > 0)
        GlareDrawQuads(vertices, 4 * n);
}
