// Scene splines: lookup by name, substring and prefix, and random points.
#include "zospline.h"

#include <cstdlib>

#include "zoerror.h"
#include "zostring.h"

namespace {
template <typename Test> int Collect(const ZoGScn *scene, ZoSplineRec **out, int max, Test test) {
    if (!scene || max < 1 || !scene->splines)
        return 0;
    int n = 0;
    for (int32_t i = 0; i < scene->splineCount && n < max; i++)
        if (scene->splines[i].name && test(scene->splines[i].name))
            out[n++] = &scene->splines[i];
    return n;
}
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

void ZoSplineRandomPoint(const ZoSplineRec *s, ZoVec *point) {
    const int k = std::rand() % s->count;
    const float t = float(std::rand() & 0x7FFF) * (1.0f / 32768.0f);
    ZoVecLerp(point, &Point(s, k), &Point(s, (k + 1) % s->count), t);
}
