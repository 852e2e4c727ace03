// Scene splines: lookup by name, substring and prefix, and random points.
#include "zospline.h"

#include <cstdlib>

#include "zoerror.h"
#include "zostring.h"

namespace {
// Gathers matching splines in scene order and stops at max, so out needs room for max pointers.
// Unnamed splines are skipped. With nothing found out stays untouched, which is why ZoSplineFind
// presets its result to null.
template <typename Test> int Collect(const ZoGScn *scene, ZoSplineRec **out, int max, Test test) {
    if (!scene || max < 1 || !scene->splines)
        return 0;
    int n = 0;
    for (int32_t i = 0; i < scene->splineCount && n < max; i++)
        if (scene->splines[i].name && test(scene->splines[i].name))
            out[n++] = &scene->splines[i];
    return n;
}
// The stride counts whole ZoVec steps, not bytes.
const ZoVec &Point(const ZoSplineRec *s, int k) {
    return reinterpret_cast<const ZoVec *>(s->points)[k * s->stride];
}
} // namespace

ZoSplineRec *ZoSplineFind(const ZoGScn *scene, const char *name) {
    ZoSplineRec *found = nullptr;
    Collect(scene, &found, 1, [&](const char *n) { return !ZoStrICmp(n, name); });
    return found;
}

int ZoSplineFindMulti(const ZoGScn *scene, const char *part, ZoSplineRec **out, int max) {
    return Collect(scene, out, max, [&](const char *n) { return ZoStrIStr(n, part) != nullptr; });
}

int ZoSplineFindPrefix(const ZoGScn *scene, const char *prefix, ZoSplineRec **out, int max) {
    return Collect(scene, out, max, [&](const char *n) { return !ZoStrNICmp(prefix, n, -1); });
}

void ZoSplineListDump(const ZoGScn *scene) {
    if (!scene)
        return;
    for (int32_t i = 0; i < scene->splineCount; i++)
        ZO_DEBUGMSG("Spline %d) <%s>", int(i), scene->splines[i].name);
}

// Treats the spline as closed: with 4 points, k = 3 blends point 3 with point 0. The count is a
// divisor and must be at least 1; t stays below 1.
void ZoSplineRandomPoint(const ZoSplineRec *s, ZoVec *point) {
    const int k = std::rand() % s->count;
    const float t = float(std::rand() & 0x7FFF) * (1.0f / 32768.0f);
    ZoVecLerp(point, &Point(s, k), &Point(s, (k + 1) % s->count), t);
}

float ZoSplineCatmullRom(int count, const float *knots, float t) {
    // The outer knots just shape the ends, so 6 knots give 3 spans. With t = 0.5, x is 1.5, so i =
    // 1, f = 0.5, and the value lies between knots[2] and knots[3].
    const int spans = count - 3;
    if (spans < 1) {
        ZoAssert(__FILE__, __LINE__, "nspans>=1");
        return 0.0f;
    }
    t = !(t > 0.0f) ? 0.0f : t > 1.0f ? 1.0f : t; // NaN counts as 0
    const float x = t * float(spans);
    int i = int(x);
    // At t = 1 this selects the last span with f = 1, which gives its end knot exactly instead of
    // reading past the array.
    if (i > spans - 1)
        i = spans - 1;
    const float f = x - float(i);
    const float *p = knots + i;
    const float c3 = -0.5f * p[0] + 1.5f * p[1] - 1.5f * p[2] + 0.5f * p[3];
    const float c2 = p[0] - 2.5f * p[1] + 2.0f * p[2] - 0.5f * p[3];
    const float c1 = -0.5f * p[0] + 0.5f * p[2];
    return ((c3 * f + c2) * f + c1) * f + p[1];
}
