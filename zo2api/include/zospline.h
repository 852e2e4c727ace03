#pragma once
// Scene splines: the named polylines of a loaded scene, found by name.
#include "zogscn.h"
#include "zomath.h"

typedef ZoGScnSpline ZoSplineRec;

ZoSplineRec *ZoSplineFind(const ZoGScn *scene, const char *name); // case-insensitive
int ZoSplineFindMulti(const ZoGScn *scene, const char *part, ZoSplineRec **out, int max);
int ZoSplineFindPrefix(const ZoGScn *scene, const char *prefix, ZoSplineRec **out, int max);
void ZoSplineListDump(const ZoGScn *scene);
// A random point on one of the spline's edges (the last point pairs with the first).
void ZoSplineRandomPoint(const ZoSplineRec *spline, ZoVec *point);
// A Catmull-Rom curve through count knots (at least 4; fewer is fatal) at
// t in [0, 1], clamped; t = 1 gives the last interior knot.
float ZoSplineCatmullRom(int count, const float *knots, float t);
