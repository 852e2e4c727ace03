#pragma once
// The level editor's spline set: the splines designers place in the game,
// saved with the level's editor data. Each record begins with its name; its
// knots and its edge points (in the editor's shared edge-point pool) each
// begin with their position. Empty until editor data is loaded.
#include <cstdint>

#include "zomath.h"

constexpr int SPLINE_EDITOR_NAME = 32;

struct SplineEdKnot {
    VuVec pos;
};
struct SplineEdPoint {
    VuVec pos;
};
struct SplineEdSpline {
    char name[SPLINE_EDITOR_NAME];
    SplineEdKnot *knots;
    int32_t knotCount;
    int32_t edgeFirst, edgeCount; // into the edge-point pool
};

struct SplineEditorState {
    SplineEdSpline *splines;
    int32_t count;
    SplineEdPoint *edgePoints;
    int32_t edgePointCount;
};
extern SplineEditorState SplineEditor;
void SplineEditorReset(); // no splines, as at start
