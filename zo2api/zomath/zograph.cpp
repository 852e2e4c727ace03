// Graphs. Evaluation at an x works on the control points directly (a linear
// segment, or a bisection in the Catmull-Rom segment's parameter); drawing
// and table sampling go through the shared curve buffer, rebuilt from the
// tracked heap on every build. The Catmull-Rom curve's ends use phantom
// points a tenth of the end segment beyond the end points.
#include "zograph.h"
#include "zograph_local.h"

#include <cstring>

#include "zodll.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"

ZoGraphState zograph;
ZoVec *&zographCurvePoints = zograph.curvePoints;
int &zographCurveCount = zograph.curveCount;
ZoVec *&zographCtrlPoints = zograph.ctrlPoints;

void ZoGraphStateReset() {
    zograph = ZoGraphState{};
}

namespace {

constexpr int MAX_KNOTS = 64;

inline int32_t ReadWord(const void *p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int WriteAll(ZoFileHandle file, const void *src, int size, const char *who) {
    int written = ZoFileWrite(file, src, size);
    if (written == size)
        return 1;
    ZO_WARNING("%s: %d of %d bytes written", who, written, size);
    return 0;
}

int ReadUpTo(ZoFileHandle file, void *dst, int size) {
    int got = ZoFileRead(file, dst, size);
    return got > 0 ? got : 0;
}

// A point count limited to 2..8.
int8_t ClampedCount(int count) {
    return static_cast<int8_t>(count < ZOGRAPH_MIN_POINTS   ? ZOGRAPH_MIN_POINTS
                               : count > ZOGRAPH_MAX_POINTS ? ZOGRAPH_MAX_POINTS
                                                            : count);
}

// The segment k (1..n) holding t in [0, 1) and its parameter u.
int Segment(int n, float t, float *u) {
    int k = 1;
    while (k < n && !(t < static_cast<float>(k) / static_cast<float>(n)))
        k++;
    *u = (t - static_cast<float>(k - 1) / static_cast<float>(n)) * static_cast<float>(n);
    return k;
}

ZoVec Phantom(const ZoVec &end, const ZoVec &inner) {
    return ZoVec{end.x + (end.x - inner.x) * 0.1f, end.y + (end.y - inner.y) * 0.1f, 0.0f};
}

// The Catmull-Rom segment from p1 to p2.
float Cr(float p0, float p1, float p2, float p3, float u) {
    return 0.5f * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                   (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
}

struct CrSegment {
    ZoVec p0, p1, p2, p3;
    float X(float u) const { return Cr(p0.x, p1.x, p2.x, p3.x, u); }
    float Y(float u) const { return Cr(p0.y, p1.y, p2.y, p3.y, u); }
};

// Segment k of points 0..n: from points[k - 1] to points[k].
CrSegment SegmentPoints(const ZoVec *points, int n, int k) {
    CrSegment s;
    s.p1 = points[k - 1];
    s.p2 = points[k];
    s.p0 = k >= 2 ? points[k - 2] : Phantom(points[0], points[1]);
    s.p3 = k < n ? points[k + 1] : Phantom(points[n], points[n - 1]);
    return s;
}

// count is the graph's point count already limited to 8.
float YFromCatmullRom(const ZoGraph *g, int count, int i, int iterations, float xn) {
    ZoVec pts[ZOGRAPH_MAX_POINTS];
    for (int j = 0; j < count; j++)
        pts[j] = ZoVec{g->x[j], g->y[j], 0.0f};
    CrSegment s = SegmentPoints(pts, count - 1, i);
    float lo = 0, xlo = s.p1.x, hi = 1, xhi = s.p2.x, u = 0, cur = s.p1.x, step = 0.5f;
    for (int k = 0; k < iterations; k++) {
        if (cur < xn) {
            lo = u, xlo = cur, u = lo + step;
        } else {
            hi = u, xhi = cur, u = hi - step;
        }
        cur = s.X(u);
        step *= 0.5f;
    }
    float yv = s.Y(u);
    if (cur < xn)
        return yv + (s.Y(hi) - yv) * (xn - cur) / (xhi - cur);
    return yv + (s.Y(lo) - yv) * (xn - cur) / (xlo - cur);
}

// Curve sampling state of the lookup table: the curve point nearest s.
int CurveIndex(float s) {
    int i = static_cast<int>(s * static_cast<float>(zographCurveCount) + 0.5f);
    return i < zographCurveCount - 1 ? i : zographCurveCount - 1;
}
float CurveX(float s) {
    return zographCurvePoints ? zographCurvePoints[CurveIndex(s)].x : 0.0f;
}
float CurveY(float s) {
    return zographCurvePoints ? zographCurvePoints[CurveIndex(s)].y : 0.0f;
}

} // namespace

int zographInit(ZoGraph *graph) {
    graph->type = ZOGRAPH_CATMULLROM;
    graph->count = 2;
    graph->x[0] = 0, graph->y[0] = 0;
    graph->x[1] = 1, graph->y[1] = 1;
    graph->xScale = 1, graph->yScale = 1;
    graph->xRange = 10, graph->yRange = 10;
    return 1;
}

int zographAddPoint(ZoGraph *graph, float x, float y) {
    if (!graph)
        return 0;
    if (graph->count >= ZOGRAPH_MAX_POINTS) {
        ZO_DEBUGMSG("zograph: Cannot add point, too many already");
        return 0;
    }
    if (graph->count < ZOGRAPH_MIN_POINTS) {
        ZO_DEBUGMSG("zograph: Cannot add point, less than 2 existing!");
        return 0;
    }
    int at = graph->count;
    for (int i = 0; i < graph->count; i++) {
        if (x == graph->x[i]) {
            ZO_DEBUGMSG("zograph: Cannot add point, one here already.");
            return 0;
        }
        if (x < graph->x[i]) {
            at = i;
            break;
        }
    }
    for (int i = graph->count; i > at; i--) {
        graph->x[i] = graph->x[i - 1];
        graph->y[i] = graph->y[i - 1];
    }
    graph->x[at] = x;
    graph->y[at] = y;
    graph->count++;
    return 1;
}

int zographRemovePoint(ZoGraph *graph, int index) {
    if (!graph || index < 1 || index > graph->count - 2)
        return 0;
    for (int i = index; i < graph->count - 1; i++) {
        graph->x[i] = graph->x[i + 1];
        graph->y[i] = graph->y[i + 1];
    }
    graph->count--;
    return 1;
}

void zographFreeCurve() {
    if (zographCurvePoints)
        ZoMemFreeFileLine(zographCurvePoints, __FILE__, __LINE__);
    if (zographCtrlPoints)
        ZoMemFreeFileLine(zographCtrlPoints, __FILE__, __LINE__);
    zographCurvePoints = nullptr;
    zographCtrlPoints = nullptr;
}

int zographCalcCurve(ZoGraph *graph, int points) {
    if (!graph)
        return 0;
    zographFreeCurve();
    zographCurvePoints = static_cast<ZoVec *>(
        ZoMemAllocFileLine(ZOGRAPH_CURVE_POINTS * sizeof(ZoVec), __FILE__, __LINE__));
    zographCtrlPoints = static_cast<ZoVec *>(
        ZoMemAllocFileLine(ZOGRAPH_MAX_POINTS * sizeof(ZoVec), __FILE__, __LINE__));
    if (!zographCurvePoints || !zographCtrlPoints) {
        ZO_DEBUGMSG("Out of memory for calculating graph curve!");
        return 0;
    }
    if (points > ZOGRAPH_CURVE_POINTS)
        points = ZOGRAPH_CURVE_POINTS;
    if (points < 1)
        points = 1;
    zographCurveCount = points;
    // The control buffer holds 8 points whatever the record says.
    int count = ClampedCount(graph->count);
    for (int i = 0; i < count; i++)
        zographCtrlPoints[i] = ZoVec{graph->x[i], graph->y[i], 0.0f};
    switch (graph->type) {
    case ZOGRAPH_LINEAR:
        zographLinear(count - 1, zographCtrlPoints, zographCurvePoints, points);
        break;
    case ZOGRAPH_CATMULLROM:
        zographCatmullRomCurve(count - 1, zographCtrlPoints, zographCurvePoints, points);
        break;
    case ZOGRAPH_BSPLINE:
        zographBSpline(count - 1, 3, zographCtrlPoints, zographCurvePoints, points);
        break;
    default:
        break;
    }
    return 1;
}

void zographCatmullRom(int n, const ZoVec *points, ZoVec *out, float t) {
    if (n <= 0) {
        ZO_DEBUGMSG("Not enough control points!");
        return;
    }
    float u;
    int k = Segment(n, t, &u);
    CrSegment s = SegmentPoints(points, n, k);
    *out = ZoVec{s.X(u), s.Y(u), 0.0f};
}

void zographLinear(int n, const ZoVec *ctrl, ZoVec *out, int m) {
    float t = 0, step = 1.0f / static_cast<float>(m - 1);
    for (int j = 0; j < m - 1 && n > 0; j++, t += step) {
        float u;
        int k = Segment(n, t, &u);
        const ZoVec &a = ctrl[k - 1], &b = ctrl[k];
        out[j] = ZoVec{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), 0.0f};
    }
    out[m - 1] = ctrl[n];
}

void zographCatmullRomCurve(int n, const ZoVec *ctrl, ZoVec *out, int m) {
    float t = 0, step = 1.0f / static_cast<float>(m - 1);
    for (int j = 0; j < m - 1 && n > 0; j++, t += step)
        zographCatmullRom(n, ctrl, &out[j], t);
    out[m - 1] = ctrl[n];
}

float zographBasis(int i, int k, const int *knots, float t) {
    if (k == 1)
        return static_cast<float>(knots[i]) <= t && t < static_cast<float>(knots[i + 1]) ? 1.0f
                                                                                         : 0.0f;
    // A term over an empty knot span counts 0.
    float a = static_cast<float>(knots[i + k - 1] - knots[i]);
    float b = static_cast<float>(knots[i + k] - knots[i + 1]);
    float left = a == 0.0f
                     ? 0.0f
                     : (t - static_cast<float>(knots[i])) / a * zographBasis(i, k - 1, knots, t);
    float right = b == 0.0f ? 0.0f
                            : (static_cast<float>(knots[i + k]) - t) / b *
                                  zographBasis(i + 1, k - 1, knots, t);
    return left + right;
}

void zographBSplinePoint(const int *knots, int n, int k, const ZoVec *ctrl, ZoVec *out, float t) {
    float x = 0, y = 0;
    for (int i = 0; i <= n; i++) {
        float w = zographBasis(i, k, knots, t);
        x += w * ctrl[i].x;
        y += w * ctrl[i].y;
    }
    *out = ZoVec{x, y, 0.0f};
}

void zographBSpline(int n, int k, const ZoVec *ctrl, ZoVec *out, int m) {
    int knots[MAX_KNOTS];
    if (n < 0 || k < 1 || n + k + 1 > MAX_KNOTS)
        return;
    for (int j = 0; j <= n + k; j++)
        knots[j] = j < k ? 0 : j > n ? n - k + 2 : j - k + 1;
    float t = 0, step = static_cast<float>(n - k + 2) / static_cast<float>(m - 1);
    for (int j = 0; j < m - 1; j++, t += step)
        zographBSplinePoint(knots, n, k, ctrl, &out[j], t);
    out[m - 1] = ctrl[n];
}

float zographGetYatX(ZoGraph *graph, int iterations, float x) {
    float xn = x / (graph->xScale * graph->xRange) - graph->xOffset;
    xn = xn < 0.0f ? 0.0f : xn > 1.0f ? 1.0f : xn;
    if (iterations <= 0)
        iterations = 3;
    int count = graph->count > ZOGRAPH_MAX_POINTS ? ZOGRAPH_MAX_POINTS : graph->count;
    for (int i = 1; i < count; i++) {
        if (!(xn <= graph->x[i]))
            continue;
        switch (graph->type) {
        case ZOGRAPH_LINEAR:
            return graph->y[i - 1] + (xn - graph->x[i - 1]) / (graph->x[i] - graph->x[i - 1]) *
                                         (graph->y[i] - graph->y[i - 1]);
        case ZOGRAPH_CATMULLROM:
            return YFromCatmullRom(graph, count, i, iterations, xn);
        case ZOGRAPH_BSPLINE:
            ZO_ERROR("B-Spline runtime evaluation not implented yet");
            return 0.0f;
        default:
            break; // no curve of this type: keep searching
        }
    }
    ZO_DEBUGMSG("zographGetYatX(): Couldn't find point %.02f in graph", static_cast<double>(xn));
    return 0.0f;
}

float zographGetScaledYatX(ZoGraph *graph, int iterations, float x) {
    return graph->yRange * graph->yScale * zographGetYatX(graph, iterations, x);
}

int zographGenerateLookupTable(ZoGraph *graph, float *table, int n) {
    zographCalcCurve(graph, ZOGRAPH_CURVE_POINTS);
    float s = 0;
    const float ds = 0.010101f;
    const float dt = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; i++) {
        float tx = static_cast<float>(i) * dt;
        float x1 = CurveX(s), x2 = CurveX(s + ds);
        while (x2 <= tx && CurveIndex(s + ds) < zographCurveCount - 1) {
            s += ds;
            x1 = x2;
            x2 = CurveX(s + ds);
        }
        if (tx < x1) {
            ZO_ERROR("zographGenerateLookupTable: tx<x1");
            return 0;
        }
        if (x2 < tx) {
            ZO_ERROR("zographGenerateLookupTable: x2<tx");
            return 0;
        }
        float f = x1 == x2 ? 0.0f : (tx - x1) / (x2 - x1);
        float v = CurveY(s) + f * (CurveY(s + ds) - CurveY(s));
        if (v > 1.0f) {
            ZO_DEBUGMSG("zographGenerateLookupTable: value > 1.0");
            v = 1.0f;
        }
        table[i] = v * graph->yRange;
    }
    return 0;
}

int zographWriteImage(const ZoGraph *graph, void *dst, int room) {
    if (room < ZOGRAPH_FILE_SIZE)
        return 0;
    const int32_t version = ZOGRAPH_VERSION;
    uint8_t *d = static_cast<uint8_t *>(dst);
    std::memcpy(d, &version, 4);
    std::memcpy(d + 4, graph, sizeof(ZoGraph));
    return ZOGRAPH_FILE_SIZE;
}

int zographReadImage(ZoGraph *graph, const void *src, int size) {
    const uint8_t *s = static_cast<const uint8_t *>(src);
    if (size < 4) {
        ZO_WARNING("zographRead: graph file too short (%d bytes)", size);
        return 0;
    }
    if (ReadWord(s) < ZOGRAPH_VERSION) {
        if (size < ZOGRAPH_OLD_FILE_SIZE) {
            ZO_WARNING("zographRead: old graph file too short (%d bytes)", size);
            return 0;
        }
        ZoGraphOld old;
        std::memcpy(&old, s + 4, sizeof old);
        graph->type = old.type;
        graph->count = old.count;
        std::memcpy(graph->x, old.x, sizeof graph->x);
        std::memcpy(graph->y, old.y, sizeof graph->y);
        graph->xScale = old.xScale, graph->yScale = old.yScale;
        graph->xRange = old.xRange, graph->yRange = old.yRange;
        graph->xOffset = old.xOffset, graph->spare = old.spare;
    } else {
        if (size < ZOGRAPH_FILE_SIZE) {
            ZO_WARNING("zographRead: graph file too short (%d bytes)", size);
            return 0;
        }
        std::memcpy(graph, s + 4, sizeof(ZoGraph));
    }
    graph->count = ClampedCount(graph->count);
    return 1;
}

int zographWriteTableImage(ZoGraph *graph, void *dst, int room) {
    if (room < ZOGRAPH_TABLE_FILE_SIZE)
        return 0;
    float table[ZOGRAPH_TABLE_SIZE];
    zographGenerateLookupTable(graph, table, ZOGRAPH_TABLE_SIZE);
    const int32_t version = 1;
    uint8_t *d = static_cast<uint8_t *>(dst);
    std::memcpy(d, &version, 4);
    std::memcpy(d + 4, graph, sizeof(ZoGraph));
    std::memcpy(d + ZOGRAPH_FILE_SIZE, table, sizeof table);
    return ZOGRAPH_TABLE_FILE_SIZE;
}

int zographLoadMemImage(void **cursor, int loaded) {
    if (loaded < ZOGRAPH_FILE_SIZE) {
        ZO_WARNING("zographLoadMem: graph file too short (%d bytes)", loaded);
        return 0;
    }
    uint8_t *at = static_cast<uint8_t *>(*cursor);
    ZoMemCopy(at, at + 4, sizeof(ZoGraph));
    ZoGraph g;
    std::memcpy(&g, at, sizeof g);
    g.count = ClampedCount(g.count);
    std::memcpy(at, &g, sizeof g);
    *cursor = at + sizeof(ZoGraph);
    return 1;
}

int zographLoadTableMemImage(void **cursor, int loaded) {
    if (loaded < ZOGRAPH_TABLE_FILE_SIZE) {
        ZO_WARNING("zographLoadTableMem: graph table file too short (%d bytes)", loaded);
        return 0;
    }
    uint8_t *at = static_cast<uint8_t *>(*cursor);
    ZoMemCopy(at, at + ZOGRAPH_FILE_SIZE, 4 * ZOGRAPH_TABLE_SIZE);
    *cursor = at + 4 * ZOGRAPH_TABLE_SIZE;
    return 1;
}

int zographWrite(ZoGraph *graph, ZoFileHandle file) {
    if (!file)
        return 0;
    uint8_t image[ZOGRAPH_FILE_SIZE];
    int size = zographWriteImage(graph, image, sizeof image);
    return WriteAll(file, image, size, "zographWrite");
}

int zographSave(ZoGraph *graph, const char *name) {
    ZoFileHandle file = ZoFileOpen(name, ZOFILE_MODE_WRITE);
    if (!file)
        return 0;
    int result = zographWrite(graph, file);
    ZoFileClose(file);
    return result;
}

// Takes only its own record, so graphs may follow one another in a file.
int zographRead(ZoGraph *graph, ZoFileHandle file) {
    if (!file)
        return 0;
    uint8_t image[ZOGRAPH_OLD_FILE_SIZE];
    int got = ReadUpTo(file, image, 4);
    if (got == 4) {
        int record = ReadWord(image) < ZOGRAPH_VERSION ? sizeof(ZoGraphOld) : sizeof(ZoGraph);
        got += ReadUpTo(file, image + 4, record);
    }
    return zographReadImage(graph, image, got);
}

int zographLoad(ZoGraph *graph, const char *name) {
    ZoFileHandle file = ZoFileOpen(name, ZOFILE_MODE_READ);
    if (!file)
        return 0;
    int result = zographRead(graph, file);
    ZoFileClose(file);
    return result;
}

int zographSaveWithTable(ZoGraph *graph, const char *name) {
    ZoFileHandle file = ZoFileOpen(name, ZOFILE_MODE_WRITE);
    if (!file)
        return 0;
    uint8_t image[ZOGRAPH_TABLE_FILE_SIZE];
    int size = zographWriteTableImage(graph, image, sizeof image);
    int result = WriteAll(file, image, size, "zographSaveWithTable");
    ZoFileClose(file);
    return result;
}

namespace {

int LoadWhole(const char *name, void *const *cursor, void *const *end) {
    int room = static_cast<int>(static_cast<uint8_t *>(*end) - static_cast<uint8_t *>(*cursor));
    return room > 0 ? ZoFileLoadBuffer(name, *cursor, room) : 0;
}

} // namespace

int zographLoadMem(const char *name, void **cursor, void **end) {
    int loaded = LoadWhole(name, cursor, end);
    return loaded > 0 ? zographLoadMemImage(cursor, loaded) : 0;
}

int zographLoadTableMem(const char *name, void **cursor, void **end) {
    int loaded = LoadWhole(name, cursor, end);
    return loaded > 0 ? zographLoadTableMemImage(cursor, loaded) : 0;
}
