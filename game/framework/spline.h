#pragma once
// Splines of a level: references to named splines of the level scene or of
// the spline editor, runtime copies built from them for walking and area
// tests, and edge splines (walls and ledges) with per-segment facing and
// corner flags. Built records come from a caller's bump cursor, rounded up
// to 16 bytes; the caller reserves the space.
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
struct ZoGScnSpline;

constexpr float PARAM_NONE = -10000.0f;

enum SplineKind : int { SPLINE_SCENE = 0, SPLINE_EDITOR = 1 };

struct SplineRef {
    const char *name;
    const void *record; // null: nothing found
    int kind;           // SplineKind
};

// Finding: scene splines first, then the editor's, names in any case.
const void *SplineFind(ZoGScn *scene, const char *name, SplineRef *out);
int SplineFindAll(ZoGScn *scene, const char *prefix, SplineRef *out, int max);
const char *SplineRefGetSpline(const SplineRef *ref);
int SplineRefGetKind(const SplineRef *ref);
const char *SplineKindName(int kind);
// Rail 0: the spline's own points (scene points or editor knots); any other
// rail: the editor spline's edge points (a scene spline's points again).
int SplineRefGetCount(const SplineRef *ref, int rail);
void SplineRefGetPoint(const SplineRef *ref, int rail, int i, VuVec *out); // (0,0,0,1) outside
void SplineRecGetPoint(const void *record, int kind, int rail, int i, VuVec *out);
void SplineRefSortByName(SplineRef *refs, int n);
int SplineRefEqual(const SplineRef *a, const SplineRef *b);                     // the same record
void SplineRefGetStartFrame(const SplineRef *ref, const VuVec *up, VuMtx *out); // up may be null

// A runtime copy of one rail's points, with its box and, on request, the
// segment vectors, horizontal normals and lengths.
struct RuntimeSpline {
    VuVec bbMin, bbMax;
    int32_t count;
    uint32_t flags; // RUNTIME_SPLINE_CLOSED
    const char *name;
    VuVec *points;
    VuVec *segments; // count - 1, or null
    VuVec *normals;  // count - 1, or null
    float *lengths;  // count - 1, or null
    float *lengthsSq;
    int32_t kind;
};
static_assert(sizeof(RuntimeSpline) % 16 == 0);
constexpr uint32_t RUNTIME_SPLINE_CLOSED = 1;

// Null for a null reference or record and for fewer than 2 points.
RuntimeSpline *SplineBuild(const SplineRef *ref, int rail, int closed, int noSegments,
                           uint8_t **cursor, float height);
int SplineIsClosed(const SplineRef *ref, int rail);
RuntimeSpline *SplineBuildFromRec(const void *record, int kind, int rail, int closed,
                                  int noSegments, uint8_t **cursor, float height);
RuntimeSpline *SplineBuildFromScene(const void *record, int rail, int closed, int noSegments,
                                    uint8_t **cursor, float height);
RuntimeSpline *SplineBuildFromEditor(const void *record, int rail, int closed, int noSegments,
                                     uint8_t **cursor, float height);

void SplineEvalPoints(VuVec *out, const VuVec *points, int nSeg, int linear, float t);
void SplineCatmullRom(VuVec *out, const VuVec *p, int linear, float f);
int SplineGetPosAtParam(const RuntimeSpline *s, VuVec *out, int linear, float t);
void SplineGetDirAtParam(const RuntimeSpline *s, VuVec *out, int linear, float t);
void SplineGetFrameAtParamUp(const RuntimeSpline *s, const VuVec *up, VuMtx *out, int linear,
                             float t);
void SplineGetSideFrameAtParam(const RuntimeSpline *s, const VuVec *up, VuMtx *out, int linear,
                               float t);
int SplineGetFrameAtParam(const RuntimeSpline *s, VuMtx *out, int linear, float t);
int SplineGetFrameNearest(const RuntimeSpline *s, const VuVec *pos, VuMtx *out, int linear);

float SplineGetParam(const RuntimeSpline *s, const VuVec *pos);   // fatal without segments
float SplineGetParamXZ(const RuntimeSpline *s, const VuVec *pos); // PARAM_NONE beyond 100
int SplineTrackSegment(const RuntimeSpline *s, const VuVec *pos, int start);
float SplineAdvanceParam(const RuntimeSpline *s, float t, float d);
int SplinePointInside(const RuntimeSpline *s, const VuVec *pos);

// An edge of one rail (a vertical wall along the points) or of two rails
// with as many points (the surface between them).
struct EdgeSpline {
    VuVec bbMin, bbMax;
    int32_t count;
    const char *name;
    VuVec *points;
    VuVec *segMin, *segMax;
    VuVec *normals; // unit, w = 1
    uint8_t *corners;
    int32_t singleRail;
    int32_t kind;
    uint32_t classFlags; // the level's wall classes (EDGECLASS_...); 0 when built
};
// Corner bits: 4 the next segment turns behind this one, 8 and it faces at
// least 90 degrees away; 1 and 2 the same for the corner at the start.
constexpr uint8_t EDGE_TURNS_BACK = 4, EDGE_TURNS_AWAY = 8;

EdgeSpline *SplineBuildPair(const SplineRef *a, const SplineRef *b, uint8_t **cursor);
EdgeSpline *EdgeSplineBuildFromRec(const void *record, int kind, uint8_t **cursor);

// Debug views: crosses at the points and lines between them; an edge's
// segments with a short ray against each normal.
void SplineDebugDraw(const RuntimeSpline *s, int crossColour, int lineColour, int now, int option,
                     float size);
void SceneSplineDebugDraw(const ZoGScnSpline *rec, int crossColour, int lineColour, int now,
                          int option, float size);
void EdgeSplineDebugDraw(const EdgeSpline *e, int colour, int normalColour, int now, int option);
