#pragma once
// The spline editor's records: named chains of knots with two handles each,
// joined by cubic Bezier segments, and the evenly spaced points generated
// along them, which the game reads by name.
#include <cstdint>

#include "gameapi/edlevel/edbase.h"
#include "zomath.h"

struct EdKnot {
    VuVec pos;
    VuVec in;
    VuVec out;
    int32_t data;
    int32_t unused[3];
};
static_assert(sizeof(EdKnot) == 64);

struct EdPnt {
    VuVec pos;
    uint32_t word;
    int32_t unused[3];
};
static_assert(sizeof(EdPnt) == 32);

struct EdSpline {
    char name[32];
    EdKnot *knots;
    int32_t numKnots;
    int32_t firstPnt;
    int32_t numPnts;
    float step;
    uint32_t reserved;
    float height;
};
static_assert(sizeof(EdSpline) == 60 && offsetof(EdSpline, knots) == 32);

constexpr int FB_FENCESPLINES = 3, FB_FENCEPOINTS = 4; // older-format block types
constexpr int EDSPLINE_MAX_POINTS = 256;               // generated points of one spline, exclusive

class SplineEditor : public BaseEditor {
  public:
    void SetLimits(int splines, int knots, int pnts);
    void Clear(); // no splines or points: a level without editor data has none
    void Init(uintptr_t *top, uintptr_t *end, int mode) override;
    const char *GetName() override { return "Splines"; }
    void Serialise(EdStream *stream) override; // the "Splines" block
    int ReadBlock(uint8_t **cursor) override;  // the older format's blocks 3 and 4
    void WriteBlock(ZoFileHandle file) override;
    void AddMenuItems(EduiMenu *menu) override;
    void Update(EdInput *input) override; // the pad
    void Draw() override;                 // every spline, then the information box
    void DrawInfo(int current, int knot);
    void DrawSpline(int spline, bool selected);
    void Read(uint8_t **cursor);
    void ReadPoints(uint8_t **cursor);

    int CreateSpline(); // 1, or 0 at the limit
    void AddPoint(int spline, int index, const VuVec &pos);
    void UpdateKnotHandles(int spline, int knot);
    void DeleteSpline(int spline);
    void DeleteCurrentSpline(); // the menu's "Delete": nothing selected afterwards
    void ReverseSpline(int spline);
    void SmoothSpline(int spline);
    void GenerateSpline(int spline);
    void GenerateAll();
    void GeneratePoints(int spline);
    void GenerateKnotPoints(int spline);
    void MovePointsToEnd(int spline);
    float SplineLength(int spline);
    void SelectSpline(int index);
    int PickKnot(const VuVec &p); // 1 when a vector within the cursor radius is selected

    int32_t maxSplines = 32, maxKnots = 32, maxPnts = 32;
    int32_t numSplines = 0;
    EdSpline *splines = nullptr;
    EdKnot *knotStorage = nullptr;
    int32_t numPnts = 0;
    EdPnt *points = nullptr;
    int32_t autoGen = 1;

  private:
    void Snap(VuVec *p, float height);
    uint8_t *AlignKnotsInPlace(uint8_t *knots, uint8_t *end);
    int DropPoints(int spline); // room at the end of the point array
};
extern SplineEditor &TheSplineEditor; // EdLevelModule.splineEditor

// The selection: -1 for none.
struct EdSplineSelection {
    int32_t spline = -1, knot = -1, vector = -1;
};
extern EdSplineSelection &TheSplineSelection; // EdLevelModule.splineSelection

// Cubic Bezier helpers over the four control points.
VuVec EdBezierPoint(const VuVec c[4], float t);
float EdBezierLength(const VuVec c[4]);
VuVec EdBezierPointAtLength(const VuVec c[4], float d);

void EdSplineReset(); // the editor as constructed, nothing selected
