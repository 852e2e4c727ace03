#pragma once
// Graphs: small editable curves of 2 to 8 control points mapping 0..1 to a
// value, as straight segments, a Catmull-Rom curve through the points or a
// quadratic B-spline guided by them. One shared curve buffer (100 points)
// serves drawing and sampling for the whole program: single-threaded.
#include <cstddef>
#include <cstdint>

#include "zofile.h"
#include "zomath.h"

constexpr int ZOGRAPH_MAX_POINTS = 8;
constexpr int ZOGRAPH_MIN_POINTS = 2;
constexpr int ZOGRAPH_CURVE_POINTS = 100;
constexpr int ZOGRAPH_TABLE_SIZE = 100; // entries of a saved lookup table
constexpr int ZOGRAPH_VERSION = 2;

enum : int8_t { ZOGRAPH_LINEAR = 0, ZOGRAPH_CATMULLROM = 1, ZOGRAPH_BSPLINE = 2 };

// The same layout in memory and in graph files (little-endian).
struct ZoGraph {
    int8_t type;
    int8_t count; // 2..8
    uint8_t pad[2];
    float x[ZOGRAPH_MAX_POINTS]; // strictly ascending
    float y[ZOGRAPH_MAX_POINTS];
    float xScale, yScale; // 1.0 after zographInit
    float xRange, yRange; // 10.0
    float xOffset;        // kept by zographInit
    float spare;          // carried through files unchanged
};
static_assert(sizeof(ZoGraph) == 92);
static_assert(offsetof(ZoGraph, x) == 4 && offsetof(ZoGraph, y) == 36 &&
              offsetof(ZoGraph, xScale) == 68 && offsetof(ZoGraph, spare) == 88);

// Version 1 record: only type, count, the first 8 points and the six floats are read.
struct ZoGraphOld {
    uint8_t unused[56];
    int8_t type;
    int8_t count;
    uint8_t pad[2];
    float x[32];
    float y[32];
    float xScale, yScale, xRange, yRange, xOffset, spare;
};
static_assert(sizeof(ZoGraphOld) == 340);
static_assert(offsetof(ZoGraphOld, type) == 56 && offsetof(ZoGraphOld, x) == 60 &&
              offsetof(ZoGraphOld, y) == 188 && offsetof(ZoGraphOld, xScale) == 316);

extern ZoVec *&zographCurvePoints; // the shared curve, or null
extern int &zographCurveCount;
extern ZoVec *&zographCtrlPoints; // the current graph's control points as (x, y, 0)

int zographInit(ZoGraph *graph);                       // 1
int zographAddPoint(ZoGraph *graph, float x, float y); // 1 added, 0 refused
int zographRemovePoint(ZoGraph *graph, int index);     // inner points only
int zographCalcCurve(ZoGraph *graph, int points);      // 1 built, 0 not
void zographFreeCurve();
float zographGetYatX(ZoGraph *graph, int iterations, float x); // iterations <= 0 means 3
float zographGetScaledYatX(ZoGraph *graph, int iterations, float x);
int zographGenerateLookupTable(ZoGraph *graph, float *table, int n); // n >= 2; 0
float zographBasis(int i, int k, const int *knots, float t);
void zographCatmullRom(int n, const ZoVec *points, ZoVec *out, float t); // t in [0, 1)
void zographLinear(int n, const ZoVec *ctrl, ZoVec *out, int m);
void zographBSpline(int n, int k, const ZoVec *ctrl, ZoVec *out, int m);
void zographCatmullRomCurve(int n, const ZoVec *ctrl, ZoVec *out, int m);
void zographBSplinePoint(const int *knots, int n, int k, const ZoVec *ctrl, ZoVec *out, float t);

// Graph files. Saves and reads give 1, or 0 when the file cannot be opened
// (a null handle), is written short or holds less than its record (with a
// warning). zographRead takes the version word and one record from the
// handle; the memory loaders load the whole file at *cursor (room *end -
// *cursor) and keep the graph, or the table, there.
int zographSave(ZoGraph *graph, const char *name);
int zographWrite(ZoGraph *graph, ZoFileHandle file); // version 2
int zographLoad(ZoGraph *graph, const char *name);
int zographRead(ZoGraph *graph, ZoFileHandle file); // version 2 or 1
int zographSaveWithTable(ZoGraph *graph, const char *name);
int zographLoadMem(const char *name, void **cursor, void **end);
int zographLoadTableMem(const char *name, void **cursor, void **end);

// The bytes of the graph files, for the file routines. Each returns the bytes
// written (0 when dst has too little room) or 1 / 0 for a read; a read
// refuses, with a warning, an image shorter than its version's record and
// clamps the point count to 2..8.
constexpr int ZOGRAPH_FILE_SIZE = 4 + sizeof(ZoGraph);                                // version 2
constexpr int ZOGRAPH_OLD_FILE_SIZE = 4 + sizeof(ZoGraphOld);                         // version 1
constexpr int ZOGRAPH_TABLE_FILE_SIZE = 4 + sizeof(ZoGraph) + 4 * ZOGRAPH_TABLE_SIZE; // with table
int zographWriteImage(const ZoGraph *graph, void *dst, int room);
int zographReadImage(ZoGraph *graph, const void *src, int size);
int zographWriteTableImage(ZoGraph *graph, void *dst, int room); // builds the table first
// After a whole file of `loaded` bytes was loaded at *cursor: keep the graph
// (or the table) there and advance *cursor past it.
int zographLoadMemImage(void **cursor, int loaded);
int zographLoadTableMemImage(void **cursor, int loaded);
