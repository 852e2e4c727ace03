// Spline references, runtime splines and edge splines. A reference only
// points at a spline where its module keeps it; every accessor answers a
// missing record with zero points, so a spline too short for what is asked
// of it is refused before any point is read.
#include "spline.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "DebugSettings.h"
#include "gameapi/edlevel/edspline.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zospline.h"
#include "zostring.h"

namespace {

// Size of the stack array in SplineFindAll. It caps the scene matches of one call even when the
// caller's max is larger; editor splines can still fill the places left.
constexpr int kSceneFindMax = 100;
// SplineGetParamXZ starts its best distance here and compares with a strict less-than, so a spline
// at exactly 100 is already out of range.
constexpr float kParamXZRange = 100.0f;
// Squared, so ends up to 0.1 apart count as meeting.
constexpr float kClosedDistSq = 0.01f;
constexpr float kEndClamp = 0.00001f;
constexpr float kDirStep = 0.1f;

// Answer for a missing point. Its w is 1, while real scene points are handed out with w 0.
const VuVec kNoPoint = {0, 0, 0, 1};

float Dot3(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

VuVec Sub(const VuVec &a, const VuVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}

VuVec Cross(const VuVec &a, const VuVec &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

// Over x, y and z; a zero vector stays zero.
VuVec Unit(const VuVec &v, float w) {
    float len = std::sqrt(Dot3(v, v));
    if (len <= 0)
        return {0, 0, 0, w};
    return {v.x / len, v.y / len, v.z / len, w};
}

// Bump allocation: the start is rounded up to 16, the block zeroed and the cursor left on the next
// multiple of 16. With the cursor at 0x1004 and 40 bytes, the block is 0x1010 and the cursor
// becomes 0x1040. There is no end check. The builders rely on the zeroing for the fields they
// leave unset, such as null segment pointers.
uint8_t *Take(uint8_t **cursor, size_t bytes) {
    uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    uint8_t *block = reinterpret_cast<uint8_t *>(at);
    *cursor = reinterpret_cast<uint8_t *>((at + bytes + 15) & ~uintptr_t(15));
    std::memset(block, 0, bytes);
    return block;
}

size_t Round16(size_t n) {
    return (n + 15) & ~size_t(15);
}

const ZoGScnSpline *Scene(const void *record) {
    return static_cast<const ZoGScnSpline *>(record);
}

const EdSpline *Editor(const void *record) {
    return static_cast<const EdSpline *>(record);
}

// The one bounds gate for both kinds: SplineRecGetPoint checks its index against this count, so a
// count above zero must mean the array is there. Unknown kinds count as empty.
int RecCount(const void *record, int kind, int rail) {
    if (!record)
        return 0;
    if (kind == SPLINE_SCENE) {
        const ZoGScnSpline *s = Scene(record);
        // The rail is ignored for scene splines. The cast reads the count as unsigned 16 bits, so
        // the result is never negative.
        return s->points ? static_cast<uint16_t>(s->count) : 0;
    }
    if (kind != SPLINE_EDITOR)
        return 0;
    const EdSpline *e = Editor(record);
    if (rail == 0)
        return e->knots && e->numKnots > 0 ? e->numKnots : 0;
    // Generated points that the editor's point array does not hold count as absent.
    if (!TheSplineEditor.points || e->firstPnt < 0 || e->numPnts <= 0 ||
        e->firstPnt > TheSplineEditor.numPnts - e->numPnts)
        return 0;
    // The range test above subtracts instead of adding firstPnt and numPnts, so a huge firstPnt
    // cannot overflow past it. With 100 editor points and numPnts 10, firstPnt may be 90 at most.
    return e->numPnts;
}

// Axes go in rows 0 to 2 and the position in row 3. Each w is copied into the fourth column as it
// stands, so callers set the w values they want first.
VuMtx Rows(const VuVec &x, const VuVec &y, const VuVec &z, const VuVec &t) {
    VuMtx m;
    const VuVec *rows[4] = {&x, &y, &z, &t};
    for (int r = 0; r < 4; r++) {
        m.m[r][0] = rows[r]->x;
        m.m[r][1] = rows[r]->y;
        m.m[r][2] = rows[r]->z;
        m.m[r][3] = rows[r]->w;
    }
    return m;
}

// w comes from a unscaled, so a point interpolated between scene points keeps their w of 0.
void AddScaled(VuVec *out, const VuVec &a, const VuVec &d, float s) {
    out->x = a.x + d.x * s;
    out->y = a.y + d.y * s;
    out->z = a.z + d.z * s;
    out->w = a.w;
}

// Works for splines built without segments too. i must be at most count - 2, since the fallback
// reads point i + 1.
VuVec SegmentOf(const RuntimeSpline *s, int i) {
    return s->segments ? s->segments[i] : Sub(s->points[i + 1], s->points[i]);
}

} // namespace

// The scene wins when both sources hold the name. On a miss just the record is cleared; name and
// kind keep what the caller had there, so test the record or the return value.
const void *SplineFind(ZoGScn *scene, const char *name, SplineRef *out) {
    if (!name) {
        out->record = nullptr;
        return nullptr;
    }
    if (ZoSplineRec *match = scene ? ZoSplineFind(scene, name) : nullptr) {
        *out = {match->name, match, SPLINE_SCENE};
        return match;
    }
    for (int i = 0; TheSplineEditor.splines && i < TheSplineEditor.numSplines; i++) {
        const EdSpline *e = &TheSplineEditor.splines[i];
        if (ZoStrICmp(e->name, name) == 0) {
            *out = {e->name, e, SPLINE_EDITOR};
            return e;
        }
    }
    out->record = nullptr;
    return nullptr;
}

// Scene matches come first and editor matches fill the rest, up to max. Duplicates are not
// removed: a name held by both sources is listed twice.
int SplineFindAll(ZoGScn *scene, const char *prefix, SplineRef *out, int max) {
    if (max < 1 || !prefix)
        return 0;
    int n = 0;
    if (scene) {
        ZoSplineRec *found[kSceneFindMax];
        // found has kSceneFindMax places, so the search must not be given a larger limit. With max
        // 150 the scene is asked for 100.
        int limit = max < kSceneFindMax ? max : kSceneFindMax;
        int got = ZoSplineFindPrefix(scene, prefix, found, limit);
        for (; n < got; n++)
            out[n] = {found[n]->name, found[n], SPLINE_SCENE};
    }
    const int len = static_cast<int>(std::strlen(prefix));
    for (int i = 0; TheSplineEditor.splines && i < TheSplineEditor.numSplines && n < max; i++) {
        const EdSpline *e = &TheSplineEditor.splines[i];
        if (ZoStrNICmp(e->name, prefix, len) == 0)
            out[n++] = {e->name, e, SPLINE_EDITOR};
    }
    return n;
}

// Reads the name from the record, not from ref->name. SplineBuildFromRec and
// EdgeSplineBuildFromRec depend on this: they call it on a reference whose name is still null.
const char *SplineRefGetSpline(const SplineRef *ref) {
    if (!ref || !ref->record)
        return nullptr;
    if (ref->kind == SPLINE_SCENE)
        return Scene(ref->record)->name;
    if (ref->kind == SPLINE_EDITOR)
        return Editor(ref->record)->name;
    return nullptr;
}

int SplineRefGetKind(const SplineRef *ref) {
    // ref must not be null here, unlike in the count and point accessors.
    return ref->kind;
}

const char *SplineKindName(int kind) {
    switch (kind) {
    case SPLINE_SCENE:
        return "Scene Spline";
    case SPLINE_EDITOR:
        return "Editor Spline";
    default:
        return "Unknown";
    }
}

int SplineRefGetCount(const SplineRef *ref, int rail) {
    return ref ? RecCount(ref->record, ref->kind, rail) : 0;
}

void SplineRecGetPoint(const void *record, int kind, int rail, int i, VuVec *out) {
    if (i < 0 || i >= RecCount(record, kind, rail)) {
        *out = kNoPoint;
        return;
    }
    if (kind == SPLINE_SCENE) {
        const ZoGScnSpline *s = Scene(record);
        // Scene points are packed as three floats, so point 2 starts at float 6. They have no w
        // and get 0; code that needs a position in a matrix sets w to 1 itself.
        const float *p = s->points + 3 * i;
        *out = {p[0], p[1], p[2], 0};
        return;
    }
    const EdSpline *e = Editor(record);
    *out = rail == 0 ? e->knots[i].pos : TheSplineEditor.points[e->firstPnt + i].pos;
}

void SplineRefGetPoint(const SplineRef *ref, int rail, int i, VuVec *out) {
    if (!ref) {
        *out = kNoPoint;
        return;
    }
    SplineRecGetPoint(ref->record, ref->kind, rail, i, out);
}

// Exchange sort in place, quadratic in n. One full pass already orders the list; the next finds
// nothing to swap and ends the loop. Equal names may change their relative order.
void SplineRefSortByName(SplineRef *refs, int n) {
    auto after = [](const SplineRef &a, const SplineRef &b) {
        const char *x = SplineRefGetSpline(&a), *y = SplineRefGetSpline(&b);
        // References without a name go to the front. Two nameless ones compare as in order, so
        // they are not swapped.
        if (!x || !y)
            return x && !y;
        // Must stay a strict comparison: if equal names counted as out of order, they would be
        // swapped in every pass and the loop would not end.
        return ZoStrICmp(x, y) > 0;
    };
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (after(refs[i], refs[j])) {
                    SplineRef t = refs[i];
                    refs[i] = refs[j];
                    refs[j] = t;
                    swapped = true;
                }
    }
}

// Records only: two editor splines are not the same spline for being editor splines.
int SplineRefEqual(const SplineRef *a, const SplineRef *b) {
    if (!a || !b)
        return 0;
    // Two empty references are not equal, so two failed searches do not compare as the same
    // spline.
    return a->record && a->record == b->record ? 1 : 0;
}

// Builds an orthogonal frame at the first point from the direction to the second. A null ref
// leaves out untouched. Points that do not exist stand in as the origin, so with no points all
// three axes come out zero.
void SplineRefGetStartFrame(const SplineRef *ref, const VuVec *up, VuMtx *out) {
    if (!ref)
        return;
    const int n = SplineRefGetCount(ref, 0);
    VuVec t = kNoPoint, p = kNoPoint;
    if (n >= 1)
        SplineRefGetPoint(ref, 0, 0, &t);
    if (n >= 2)
        SplineRefGetPoint(ref, 0, 1, &p);
    VuVec y = up ? *up : VuVec{0, 1, 0, 1};
    VuVec z = Sub(p, t);
    // One of the two inputs has to give way to make the axes perpendicular. A given up is kept and
    // z is rebuilt; without one, z keeps the spline's direction and y is rebuilt. For a direction
    // of (0,0,5) and no up, x is (5,0,0) and y becomes (0,25,0), which Unit turns into the
    // identity axes.
    VuVec x = Cross(y, z);
    if (up)
        z = Cross(x, y);
    else
        y = Cross(z, x);
    t.w = 1;
    *out = Rows(Unit(x, 0), Unit(y, 0), Unit(z, 0), t);
}

// Compares the first and last points of the rail in all three axes. A single point is its own end
// and counts as closed.
int SplineIsClosed(const SplineRef *ref, int rail) {
    const int n = SplineRefGetCount(ref, rail);
    if (n < 1)
        return 0;
    VuVec a, b;
    SplineRefGetPoint(ref, rail, 0, &a);
    SplineRefGetPoint(ref, rail, n - 1, &b);
    VuVec d = Sub(b, a);
    return Dot3(d, d) <= kClosedDistSq ? 1 : 0;
}

// Copies one rail into a single block from the cursor. A refused spline returns before Take, so
// the cursor does not move. closed is what the caller wants, whatever the source looks like.
RuntimeSpline *SplineBuild(const SplineRef *ref, int rail, int closed, int noSegments,
                           uint8_t **cursor, float height) {
    if (!ref || !ref->record)
        return nullptr;
    const int n = SplineRefGetCount(ref, rail);
    if (n < 2)
        return nullptr;
    // The source may or may not repeat its first point at the end. Four points with open ends
    // built closed give 5 points, the last a copy of the first; four whose ends meet built open
    // give 3. When request and source agree, all n points are kept.
    const int c = SplineIsClosed(ref, rail);
    int count = n, copied = n;
    if (closed && !c)
        count = n + 1;
    else if (!closed && c)
        count = copied = n - 1;
    const size_t segs = noSegments ? 0 : static_cast<size_t>(count - 1);
    const size_t header = Round16(sizeof(RuntimeSpline));
    // Block layout: header, points, segments, normals, lengths, squared lengths. This sum must
    // match the pointers set below, since Take zeroes and reserves exactly this much.
    const size_t bytes = header + sizeof(VuVec) * count + segs * 2 * sizeof(VuVec) +
                         Round16(segs * sizeof(float)) + segs * sizeof(float);
    uint8_t *block = Take(cursor, bytes);
    RuntimeSpline *s = reinterpret_cast<RuntimeSpline *>(block);
    s->count = count;
    s->kind = ref->kind;
    // The name is not copied, so the source record has to outlive the built spline if the name is
    // used.
    s->name = SplineRefGetSpline(ref);
    s->points = reinterpret_cast<VuVec *>(block + header);
    // Without segments these pointers stay null from Take's zeroing. SplineGetParam,
    // SplineGetParamXZ and SplineAdvanceParam test for that.
    if (segs) {
        s->segments = s->points + count;
        s->normals = s->segments + segs;
        s->lengths = reinterpret_cast<float *>(s->normals + segs);
        // Skips the padding after lengths. Five segments take 20 bytes, rounded to 32, so the
        // squared lengths start 8 floats on.
        s->lengthsSq = s->lengths + Round16(segs * sizeof(float)) / sizeof(float);
    }
    for (int i = 0; i < copied; i++)
        SplineRefGetPoint(ref, rail, i, &s->points[i]);
    if (count > copied)
        s->points[count - 1] = s->points[0];
    s->bbMin = s->bbMax = s->points[0];
    // The closing copy is left out, as it equals point 0 and cannot widen the box.
    for (int i = 1; i < copied; i++) {
        const VuVec &p = s->points[i];
        s->bbMin.x = std::fmin(s->bbMin.x, p.x), s->bbMax.x = std::fmax(s->bbMax.x, p.x);
        s->bbMin.y = std::fmin(s->bbMin.y, p.y), s->bbMax.y = std::fmax(s->bbMax.y, p.y);
        s->bbMin.z = std::fmin(s->bbMin.z, p.z), s->bbMax.z = std::fmax(s->bbMax.z, p.z);
    }
    // Height 0 means no vertical limit for SplinePointInside; other heights widen the box both
    // ways. Points with y from 2 to 4 and height 10 give -8 to 14.
    if (height == 0) {
        s->bbMin.y = -FLT_MAX;
        s->bbMax.y = FLT_MAX;
    } else {
        s->bbMin.y -= height;
        s->bbMax.y += height;
    }
    s->flags = closed ? RUNTIME_SPLINE_CLOSED : 0;
    for (size_t i = 0; i < segs; i++) {
        VuVec v = Sub(s->points[i + 1], s->points[i]);
        s->segments[i] = v;
        s->lengthsSq[i] = Dot3(v, v);
        s->lengths[i] = std::sqrt(s->lengthsSq[i]);
        // The segment turned a quarter in the XZ plane, height dropped: (3,5,4) gives
        // (-0.8,0,0.6). A vertical segment gives a zero normal with w 1.
        s->normals[i] = Unit({-v.z, 0, v.x, 0}, 1);
    }
    return s;
}

RuntimeSpline *SplineBuildFromRec(const void *record, int kind, int rail, int closed,
                                  int noSegments, uint8_t **cursor, float height) {
    SplineRef ref = {nullptr, record, kind};
    // Filled in a second step because the lookup needs record and kind in place. A null record
    // gives a null name and is refused by SplineBuild.
    ref.name = SplineRefGetSpline(&ref);
    return SplineBuild(&ref, rail, closed, noSegments, cursor, height);
}

RuntimeSpline *SplineBuildFromScene(const void *record, int rail, int closed, int noSegments,
                                    uint8_t **cursor, float height) {
    return SplineBuildFromRec(record, SPLINE_SCENE, rail, closed, noSegments, cursor, height);
}

RuntimeSpline *SplineBuildFromEditor(const void *record, int rail, int closed, int noSegments,
                                     uint8_t **cursor, float height) {
    return SplineBuildFromRec(record, SPLINE_EDITOR, rail, closed, noSegments, cursor, height);
}

// p is a window of four points; the result runs from p[1] at f 0 to p[2] at f 1, with p[0] and
// p[3] shaping the tangents. Linear mode reads just the middle two and keeps p[1]'s w, while the
// curve sets w to 1. Values 0, 0, 1, 1 on one axis give 0.5 at f 0.5.
void SplineCatmullRom(VuVec *out, const VuVec *p, int linear, float f) {
    if (linear) {
        AddScaled(out, p[1], Sub(p[2], p[1]), f);
        return;
    }
    const float f2 = f * f, f3 = f2 * f;
    auto axis = [&](float VuVec::*c) {
        const float p0 = p[0].*c, p1 = p[1].*c, p2 = p[2].*c, p3 = p[3].*c;
        return 0.5f * (2 * p1 + (p2 - p0) * f + (2 * p0 - 5 * p1 + 4 * p2 - p3) * f2 +
                       (-p0 + 3 * p1 - 3 * p2 + p3) * f3);
    };
    *out = {axis(&VuVec::x), axis(&VuVec::y), axis(&VuVec::z), 1};
}

// The whole part of t picks the segment, the rest the place on it. nSeg must be at least 1, with
// nSeg + 1 points behind p.
void SplineEvalPoints(VuVec *out, const VuVec *p, int nSeg, int linear, float t) {
    const int i = static_cast<int>(t);
    const float f = t - static_cast<float>(i);
    // The first and last segments are straight in either mode, as the curve needs a neighbour on
    // both sides. They also extend past the ends: with nSeg 4, t 4.1 gives i 4 and a factor of 1.1
    // on segment 3. SplineGetFrameAtParam uses this for its samples beyond the ends.
    if (i <= 0)
        AddScaled(out, p[0], Sub(p[1], p[0]), t);
    else if (i >= nSeg - 1)
        AddScaled(out, p[nSeg - 1], Sub(p[nSeg], p[nSeg - 1]),
                  static_cast<float>(i + 1 - nSeg) + f);
    else
        SplineCatmullRom(out, &p[i - 1], linear, f);
}

// Holds t within the spline, so positions never leave its ends. s is not tested for null and needs
// two points or more.
int SplineGetPosAtParam(const RuntimeSpline *s, VuVec *out, int linear, float t) {
    const float last = static_cast<float>(s->count - 1);
    if (t < 0)
        t = 0;
    else if (t > last)
        t = last - kEndClamp;
    SplineEvalPoints(out, s->points, s->count - 1, linear, t);
    return 1;
}

// Difference of the positions 0.1 before and after t, not normalised. Both samples are clamped, so
// at t 0 it spans just 0 to 0.1 and is shorter but still points along the spline. out's w is not
// written.
void SplineGetDirAtParam(const RuntimeSpline *s, VuVec *out, int linear, float t) {
    VuVec a, b;
    SplineGetPosAtParam(s, &a, linear, t + kDirStep);
    SplineGetPosAtParam(s, &b, linear, t - kDirStep);
    out->x = a.x - b.x;
    out->y = a.y - b.y;
    out->z = a.z - b.z;
}

// up is used as the y axis as it stands, so it should be unit length. z is the direction with its
// part along up removed: with up (0,1,0) and direction (0,3,4), x is (1,0,0) and z is (0,0,1).
void SplineGetFrameAtParamUp(const RuntimeSpline *s, const VuVec *up, VuMtx *out, int linear,
                             float t) {
    VuVec d, pos;
    SplineGetDirAtParam(s, &d, linear, t);
    SplineGetPosAtParam(s, &pos, linear, t);
    VuVec x = Unit(Cross(*up, d), 0);
    VuVec z = Cross(x, *up);
    VuVec y = *up;
    y.w = z.w = 0;
    pos.w = 1;
    *out = Rows(x, y, z, pos);
}

// Same inputs as SplineGetFrameAtParamUp, but turned: x runs against the direction and z points
// sideways. For a spline along +z with up (0,1,0), z is (1,0,0) and x is (0,0,-1). up is again
// taken as unit length.
void SplineGetSideFrameAtParam(const RuntimeSpline *s, const VuVec *up, VuMtx *out, int linear,
                               float t) {
    VuVec d, pos;
    SplineGetDirAtParam(s, &d, linear, t);
    SplineGetPosAtParam(s, &pos, linear, t);
    VuVec back = {-d.x, -d.y, -d.z, 0};
    VuVec z = Unit(Cross(back, *up), 0);
    VuVec x = Cross(*up, z);
    VuVec y = *up;
    y.w = x.w = 0;
    pos.w = 1;
    *out = Rows(x, y, z, pos);
}

// x follows the spline and y is fixed at world up. z is not normalised, so on a slope it is
// shorter: x (0.6,0.8,0) gives z (0,0,0.6). t is held at 0 from below but not at the far end,
// where the last segment is extended.
int SplineGetFrameAtParam(const RuntimeSpline *s, VuMtx *out, int linear, float t) {
    if (t < 0)
        t = 0;
    VuVec pos, a, b;
    const int nSeg = s->count - 1;
    SplineEvalPoints(&pos, s->points, nSeg, linear, t);
    SplineEvalPoints(&a, s->points, nSeg, linear, t + kDirStep);
    SplineEvalPoints(&b, s->points, nSeg, linear, t - kDirStep);
    VuVec x = Unit(Sub(a, b), 1);
    VuVec y = {0, 1, 0, 1};
    VuVec z = Cross(x, y);
    z.w = 1;
    *out = Rows(x, y, z, pos);
    return 1;
}

int SplineGetFrameNearest(const RuntimeSpline *s, const VuVec *pos, VuMtx *out, int linear) {
    float t = SplineGetParamXZ(s, pos);
    // PARAM_NONE is negative, so a position too far from the spline gets the frame at its start.
    return SplineGetFrameAtParam(s, out, linear, t > 0 ? t : 0);
}

// Finds the closest point in 3D by clamping the projection on each segment to its ends. The result
// is segment index plus fraction: 4 units along a 10 unit segment gives 40 / 100, so on segment 2
// the parameter is 2.4.
float SplineGetParam(const RuntimeSpline *s, const VuVec *pos) {
    float best = FLT_MAX, fraction = 0;
    int index = -1;
    const int nSeg = s && s->segments ? s->count - 1 : 0;
    for (int i = 0; i < nSeg; i++) {
        const VuVec &v = s->segments[i];
        VuVec d = Sub(*pos, s->points[i]);
        const float a = Dot3(d, v);
        VuVec candidate = s->points[i];
        float f = 0;
        // Division happens just for 0 < a < l, so a zero-length segment falls back to its start
        // point.
        if (a > 0) {
            const float l = Dot3(v, v);
            if (l <= a) {
                candidate = s->points[i + 1];
                f = 1.0f;
            } else {
                f = a / l;
                AddScaled(&candidate, s->points[i], v, f);
            }
        }
        VuVec e = Sub(*pos, candidate);
        const float distSq = Dot3(e, e);
        // Strict, so of equally close segments the earlier one is kept.
        if (distSq < best) {
            best = distSq;
            index = i;
            fraction = f;
        }
    }
    // Also reached for a null spline or one built with noSegments, since nSeg is then 0.
    if (index < 0) {
        ZO_ERROR("No point closest to a spline - huh?");
        return 0;
    }
    return static_cast<float>(index) + fraction;
}

// The projections are worked out per segment as they are needed, so a
// spline of any length is covered.
float SplineGetParamXZ(const RuntimeSpline *s, const VuVec *pos) {
    if (!s || !s->segments)
        return PARAM_NONE;
    const int n = s->count - 1;
    // Unclamped projection: below 0 is before the segment, above 1 past it. A zero-length segment
    // answers 0, which keeps it out of the corner pass below.
    auto along = [&](int i) {
        VuVec d = Sub(*pos, s->points[i]);
        return s->lengthsSq[i] > 0 ? Dot3(d, s->segments[i]) / s->lengthsSq[i] : 0.0f;
    };
    float best = kParamXZRange, fraction = 0;
    int index = -1;
    for (int i = 0; i < n; i++) {
        const VuVec &v = s->segments[i];
        VuVec d = Sub(*pos, s->points[i]);
        if (s->lengths[i] <= 0)
            continue;
        // Distance sideways in XZ, so height does not count on a level segment. For segment
        // (10,0,0) and an offset of (4,7,3), off is 30 / 10 = 3 and the fraction 0.4.
        const float off = std::fabs(d.x * v.z - d.z * v.x) / s->lengths[i];
        const float a = along(i);
        if (off < best && a >= 0 && a <= 1) {
            best = off;
            fraction = a;
            index = i;
        }
    }
    // On the outer side of a bend a position lies past one segment and before the next, so the
    // first pass misses it. Here the corner itself competes, by its full 3D distance against the
    // same best. The spline's two ends are not corners, so a position beyond them can end as
    // PARAM_NONE.
    for (int j = 1; j < n; j++) {
        if (!(along(j - 1) > 1 && along(j) < 0))
            continue;
        VuVec e = Sub(*pos, s->points[j]);
        const float dist = std::sqrt(Dot3(e, e));
        if (dist < best) {
            best = dist;
            fraction = 0;
            index = j;
        }
    }
    return index < 0 ? PARAM_NONE : static_cast<float>(index) + fraction;
}

// Follows a moving position from the segment it was last on. The result never falls below a start
// of 0 or more, except for -1, which means a null spline or a position before segment 0. Past the
// last segment it returns count - 1, which is a point index and not a segment.
int SplineTrackSegment(const RuntimeSpline *s, const VuVec *pos, int start) {
    if (!s)
        return -1;
    int candidate = start > 0 ? start : 0;
    int i = candidate, budget = 4;
    for (;;) {
        if (i >= s->count - 1)
            return candidate;
        VuVec v = SegmentOf(s, i);
        VuVec d = Sub(*pos, s->points[i]);
        const float a = Dot3(d, v), l = Dot3(v, v);
        if (i == 0 && a <= 0)
            return -1;
        // Passing the end of any segment looked at moves the candidate beyond it and renews the
        // budget. Otherwise the search looks ahead: from start 2 it tests segments 2, 3, 4 and 5
        // and, if none is passed, returns 2. The look-ahead gets it over a segment whose end the
        // position has cut across.
        if (a > l) {
            candidate = i = i + 1;
            budget = 4;
        } else if (--budget > 0) {
            i++;
        } else {
            return candidate;
        }
    }
}

// Moves a parameter by a distance in units, using the stored segment lengths. Without lengths, or
// with t off the spline, d is added as plain parameter.
float SplineAdvanceParam(const RuntimeSpline *s, float t, float d) {
    int i = static_cast<int>(t);
    float f = t - static_cast<float>(i), r = t;
    if (!s || !s->lengths || i < 0 || i > s->count - 1)
        return t + d;
    // With lengths 10 and 20, t 0.5 and d 10: 5 units finish segment 0, the other 5 are a quarter
    // of segment 1, giving 1.25. A zero-length segment has nothing left and is stepped over
    // without a division.
    while (d > 0 && i <= s->count - 2) {
        const float left = (1 - f) * s->lengths[i];
        if (d <= left) {
            r += d / s->lengths[i];
            d = 0;
        } else {
            d -= left;
            r = static_cast<float>(i + 1);
            f = 0;
            i++;
        }
    }
    while (d < 0 && i >= 0) {
        // Standing exactly on the last point, back stays 0, so this round just steps onto the end
        // of the last segment. From there 1.25 and -10 lead back to 0.5 with the lengths above.
        float back = 0;
        if (i == s->count - 1) {
            // Past the last point no segment holds the position: the
            // distance is added to the parameter as it stands.
            if (f != 0)
                break;
        } else {
            back = f * s->lengths[i];
        }
        if (-d <= back) {
            r += d / s->lengths[i];
            d = 0;
        } else {
            d += back;
            r = static_cast<float>(i);
            f = 1;
            i--;
        }
    }
    // Distance left over at either end is added as parameter, so the result can lie outside 0 to
    // count - 1.
    return r + d;
}

// Even-odd test in the XZ plane, counting the edges at or beyond pos in +z. Only stored segments
// are tested, so an area has to be built with closed set to have its last edge. In a square from 0
// to 10, position (5,5) meets just the edge at z 10: one crossing, inside.
int SplinePointInside(const RuntimeSpline *s, const VuVec *pos) {
    if (!s)
        return 0;
    if (!(pos->x > s->bbMin.x && pos->x < s->bbMax.x && pos->y > s->bbMin.y &&
          pos->y < s->bbMax.y && pos->z > s->bbMin.z && pos->z < s->bbMax.z))
        return 0;
    int crossings = 0;
    for (int i = 0; i + 1 < s->count; i++) {
        const VuVec &p0 = s->points[i], &p1 = s->points[i + 1];
        // An edge takes in its end point but not its start, so a corner's x belongs to the
        // arriving edge. Edges with equal x at both ends never pass, which keeps the division
        // below from dividing by zero.
        const bool spans = (pos->x > p0.x && pos->x <= p1.x) || (pos->x >= p1.x && pos->x < p0.x);
        if (!spans)
            continue;
        if (p0.z >= pos->z && p1.z >= pos->z)
            crossings++;
        else if (p0.z < pos->z && p1.z < pos->z)
            continue;
        else if (p0.z + (pos->x - p0.x) / (p1.x - p0.x) * (p1.z - p0.z) >= pos->z)
            crossings++;
    }
    return crossings & 1;
}

// Uses rail 1 of both references. A null b, or one without points, makes a single-rail wall;
// otherwise both rails need the same number of points. Refusals come before Take and leave the
// cursor alone.
EdgeSpline *SplineBuildPair(const SplineRef *a, const SplineRef *b, uint8_t **cursor) {
    if (!a || !a->record)
        return nullptr;
    const int n = SplineRefGetCount(a, 1);
    const int m = b ? SplineRefGetCount(b, 1) : 0;
    if (n < 2 || (m > 0 && m != n))
        return nullptr;
    const size_t segs = static_cast<size_t>(n - 1);
    const size_t header = Round16(sizeof(EdgeSpline));
    // Points, then three vector arrays of one entry per segment, then one corner byte per segment.
    // The bytes come last because they need no alignment.
    const size_t bytes = header + sizeof(VuVec) * (n + 3 * segs) + segs;
    uint8_t *block = Take(cursor, bytes);
    EdgeSpline *e = reinterpret_cast<EdgeSpline *>(block);
    e->kind = a->kind;
    e->count = n;
    e->name = SplineRefGetSpline(a);
    e->singleRail = m == 0;
    e->points = reinterpret_cast<VuVec *>(block + header);
    e->segMin = e->points + n;
    e->segMax = e->segMin + segs;
    e->normals = e->segMax + segs;
    e->corners = reinterpret_cast<uint8_t *>(e->normals + segs);
    VuVec *p = e->points;
    for (int i = 0; i < n; i++)
        SplineRefGetPoint(a, 1, i, &p[i]);
    e->bbMin = e->bbMax = p[0];
    for (int i = 1; i < n; i++) {
        e->bbMin.x = std::fmin(e->bbMin.x, p[i].x), e->bbMax.x = std::fmax(e->bbMax.x, p[i].x);
        e->bbMin.y = std::fmin(e->bbMin.y, p[i].y), e->bbMax.y = std::fmax(e->bbMax.y, p[i].y);
        e->bbMin.z = std::fmin(e->bbMin.z, p[i].z), e->bbMax.z = std::fmax(e->bbMax.z, p[i].z);
    }
    // Margin of 1 on each side and 2 on top; the segment boxes below use the same margins.
    e->bbMin.x -= 1, e->bbMin.y -= 1, e->bbMin.z -= 1;
    e->bbMax.x += 1, e->bbMax.y += 2, e->bbMax.z += 1;
    for (size_t i = 0; i < segs; i++) {
        VuVec &lo = e->segMin[i], &hi = e->segMax[i];
        lo = {std::fmin(p[i].x, p[i + 1].x) - 1, std::fmin(p[i].y, p[i + 1].y) - 1,
              std::fmin(p[i].z, p[i + 1].z) - 1, 0};
        hi = {std::fmax(p[i].x, p[i + 1].x) + 1, std::fmax(p[i].y, p[i + 1].y) + 2,
              std::fmax(p[i].z, p[i + 1].z) + 1, 0};
        VuVec normal;
        if (m > 0) {
            VuVec b0, b1;
            SplineRefGetPoint(b, 1, static_cast<int>(i), &b0);
            SplineRefGetPoint(b, 1, static_cast<int>(i + 1), &b1);
            // Cross product of the quad's diagonals, so all four corners count. Its sign follows
            // the order of the rails: a along x at z 0 and b at z 1 gives (0,-1,0), and swapping
            // them gives the opposite.
            normal = Cross(Sub(b1, p[i]), Sub(b0, p[i + 1]));
        } else {
            // Same side as the normals of SplineBuild: a segment (0,0,2) gives (-1,0,0).
            normal = Cross(Sub(p[i + 1], p[i]), VuVec{0, 1, 0, 0});
            normal.y = 0;
        }
        e->normals[i] = Unit(normal, 1);
    }
    // Needs its own loop, since it reads the normal of the following segment.
    for (size_t i = 0; i < segs; i++) {
        // The end bits of the previous segment become the start bits of this one: 12 shifts down
        // to 3. The first segment has no start bits, because the loop does not wrap round.
        uint8_t c = i > 0 ? static_cast<uint8_t>((e->corners[i - 1] >> 2) & 3) : 0;
        // A next segment running straight on has a dot product of 0 and is flagged too. The last
        // segment has no next one and keeps just its start bits.
        if (i + 2 < static_cast<size_t>(n) && Dot3(Sub(p[i + 2], p[i + 1]), e->normals[i]) <= 0) {
            c |= EDGE_TURNS_BACK;
            if (Dot3(e->normals[i], e->normals[i + 1]) <= 0)
                c |= EDGE_TURNS_AWAY;
        }
        e->corners[i] = c;
    }
    return e;
}

EdgeSpline *EdgeSplineBuildFromRec(const void *record, int kind, uint8_t **cursor) {
    SplineRef ref = {nullptr, record, kind};
    ref.name = SplineRefGetSpline(&ref);
    return SplineBuildPair(&ref, nullptr, cursor);
}

namespace {

constexpr float kSplineCull = 2500.0f, kEdgeCull = 625.0f;

// Puts a cross at the start of each segment, so the final point gets a line but no cross.
void DrawPolyline(const VuVec *points, int count, int crossColour, int lineColour, int now,
                  int option, float size) {
    for (int i = 0; i + 1 < count; i++) {
        DebugDrawCross(&points[i], crossColour, now, option, size, kSplineCull);
        DebugDrawLine(&points[i], &points[i + 1], lineColour, now, option, kSplineCull);
    }
}

} // namespace

void SplineDebugDraw(const RuntimeSpline *s, int crossColour, int lineColour, int now, int option,
                     float size) {
    if (!s)
        return;
    DrawPolyline(s->points, s->count, crossColour, lineColour, now, option, size);
    // On a closed spline the last point repeats the first, which already has its cross.
    if (!(s->flags & RUNTIME_SPLINE_CLOSED) && s->count > 0)
        DebugDrawCross(&s->points[s->count - 1], crossColour, now, option, size, kSplineCull);
}

void SceneSplineDebugDraw(const ZoGScnSpline *rec, int crossColour, int lineColour, int now,
                          int option, float size) {
    const int n = RecCount(rec, SPLINE_SCENE, 0);
    for (int i = 0; i + 1 < n; i++) {
        VuVec a, b;
        SplineRecGetPoint(rec, SPLINE_SCENE, 0, i, &a);
        SplineRecGetPoint(rec, SPLINE_SCENE, 0, i + 1, &b);
        // Scene points are not stored as VuVec, so each segment is converted and drawn as a
        // two-point line. The temporary array lives until the call returns.
        DrawPolyline(std::array<VuVec, 2>{a, b}.data(), 2, crossColour, lineColour, now, option,
                     size);
    }
}

void EdgeSplineDebugDraw(const EdgeSpline *e, int colour, int normalColour, int now, int option) {
    if (!e || e->count < 2)
        return;
    for (int i = 0; i + 1 < e->count; i++) {
        const VuVec &p0 = e->points[i], &p1 = e->points[i + 1];
        // Perpendicular to both the segment and its normal. For a wall along +x it is (0,-1,0), so
        // subtracting half of it starts the ray half a unit above the segment's middle.
        const VuVec h = Unit(Cross(Sub(p1, p0), e->normals[i]), 0);
        DebugDrawLine(&p0, &p1, colour, now, option, kEdgeCull);
        const VuVec centre = {(p0.x + p1.x) / 2 - h.x / 2, (p0.y + p1.y) / 2 - h.y / 2,
                              (p0.z + p1.z) / 2 - h.z / 2, 1};
        DebugDrawRay(&centre, &e->normals[i], normalColour, now, option, -0.5f, kEdgeCull);
    }
}
