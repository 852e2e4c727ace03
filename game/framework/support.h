#pragma once
// The game's shared support operations: constant vectors, vector shorthands
// on the engine's vector types, 16-bit angles, random numbers in ranges,
// {id, name} tables, a few lifetime helpers, and the frame timing with its
// damping factors. Free functions without state of their own, except the
// constant vectors, one scratch vector and the frame-timing record.
#include <cstdint>

#include "zomath.h"

// Constant vectors, never written.
extern const VuVec VecOrigin; // (0, 0, 0, 1)
extern const VuVec VecUnitX;  // (1, 0, 0, 1)
extern const VuVec VecUp;     // (0, 1, 0, 1): world up
extern const VuVec VecUnitZ;  // (0, 0, 1, 1)
extern const VuVec VecOne;    // (1, 1, 1, 1)
extern const VuVec VecPadUp;  // (1, 2, 1, 1)
extern const VuVec VecFifth;  // (0.2, 0.2, 0.2, 1)
extern const VuVec VecDown;   // (0, -1, 0, 1)

// VuVec operations compute x, y and z; a written w means nothing unless said.
// A zero vector normalises to zero.
float VecDistSq(const VuVec *a, const VuVec *b);
float VecDist(const VuVec *a, const VuVec *b);
float VecDiffDistSq(const VuVec *a, const VuVec *b, VuVec *out); // out = b - a
float VecDiffDist(const VuVec *a, const VuVec *b, VuVec *out);
void VecLerp(VuVec *out, const VuVec *a, const VuVec *b, float t);
void VecAddScaled(VuVec *out, const VuVec *a, const VuVec *d, float s);
void VecAddScaledInPlace(VuVec *v, const VuVec *d, float s);
void VecMidpoint(VuVec *out, const VuVec *a, const VuVec *b);
void VecCentroid3(VuVec *out, const VuVec *a, const VuVec *b, const VuVec *c);
void VecAdd4(VuVec *out, const VuVec *a, const VuVec *b, const VuVec *c, const VuVec *d);
float VecDotDiff(const VuVec *n, const VuVec *a, const VuVec *b);                    // n.(a-b)
float VecDotDiffAdd(const VuVec *n, const VuVec *a, const VuVec *b, const VuVec *c); // n.(a-b+c)
float VecDotDiffSub(const VuVec *n, const VuVec *a, const VuVec *b, const VuVec *c); // n.(a-b-c)
float VecCosXZ(const VuVec *a, const VuVec *b); // 0 when either has no horizontal part
float MtxForwardDist(const VuVec *p, const VuMtx *m);
void VecRotateAboutAxis(VuVec *out, const VuVec *v, const VuVec *axis, ZoAngle a); // unit axis
void OrientedBoxAabb(VuVec *min, VuVec *max, const VuMtx *m, const VuVec *half);
// The box keeps its size but is centred on m's origin.
void BoxAabbUnderMtx(VuVec *min, VuVec *max, const VuMtx *m, const VuVec *lo, const VuVec *hi);
void VecCross3(ZoVec *out, const ZoVec *a, const ZoVec *b);
float SegmentPointDistSq(const ZoVec *a, const ZoVec *d, const ZoVec *c);
ZoVec *VecSet3(ZoVec *out, float x, float y, float z);
VuVec *VecSet4(VuVec *out, float x, float y, float z, float w);
ZoVec *VecScratch(float x, float y, float z); // one static vector, overwritten by every call

// Angles from the engine's sine table (valid after ZoTrigInit).
int16_t AngleASin(float s);
int16_t AngleACos(float x);

// Random numbers: the standard library's rand() and the engine's generator.
float RandFloat01();                        // [0, 1) in steps of 1/16384
float RandFloatSigned();                    // [-1, 1)
int RandIntBetween(int lo, int hi);         // raised to lo, then lowered to hi
float RandFloatBetween(float lo, float hi); // hi itself comes out now and then
float RandFloatRange(float lo, float hi);
int RandIntRange(int lo, int hi); // hi >= lo; an empty range gives lo

// {id, name} tables ended by a row with a null name; names match in any case.
struct NameTableRow {
    int id;
    const char *name;
};
int NameTableGetId(const NameTableRow *table, const char *name); // -1 when none
const char *NameTableGetName(const NameTableRow *table, int id); // null when none
int NameTableMaxId(const NameTableRow *table);                   // 0 when all ids are negative

// Lifetime helpers.
struct ZoGScn;
struct CHARDEF;
void ReleaseSceneHandle(ZoGScn **slot); // destroys the scene and clears the slot
// Asks every thing to drop the definition, then releases one use of it;
// the uses left (0 for a null definition).
int DeleteCharacterInstance(CHARDEF *def);
int ClearIfEqual(int *p, int v); // 1 when *p was v (and is now 0)

// The game step and its damping factors, written at every frame end.
constexpr int SEEK_COUNT = 17;
enum SeekRate : int {
    SEEK_0_0,
    SEEK_0_03,
    SEEK_0_05,
    SEEK_0_075,
    SEEK_0_1,
    SEEK_0_125,
    SEEK_0_2,
    SEEK_0_25,
    SEEK_0_3,
    SEEK_0_4,
    SEEK_0_5,
    SEEK_0_75,
    SEEK_1_0,
    SEEK_1_5,
    SEEK_2_0,
    SEEK_3_0,
    SEEK_4_0,
};
struct FrameTimingRecord {
    float fieldTime;  // seconds per video field: 0.02 PAL, 1/60 NTSC
    float speedScale; // 1.2 PAL, 1.0 NTSC
    float dt;         // the frame step in seconds, in [0.01, 0.1] after UpdateFrameTime
    float invDt;
    float frames60; // dt x 60
    float seek[SEEK_COUNT];
};
extern FrameTimingRecord FrameTiming;

constexpr int MAXPOWNAMES = 32;
struct SeekNameRow {
    float *factor; // into FrameTiming.seek: always the current frame's factor
    const char *name;
};
extern SeekNameRow SeekNameTable[MAXPOWNAMES];
extern int NumPowNames;

void FrameTimingInit(int pal);
// Takes FrameTiming.dt as measured (the caller stores ZoFrameEnd's result
// there) and derives the step and the factors from it.
void UpdateFrameTime();
void SeekTableInit();                    // once; later calls do nothing
float *SeekRateByName(const char *name); // null for an unknown name
void SeekFloat(float *v, float target, float rate);
void SeekVector(VuVec *v, const VuVec *target, float rate); // w unchanged
void SeekVec3(ZoVec *v, const ZoVec *target, float rate);
void SeekVectorZero(VuVec *v, float a);
void SeekVectorAtSpeed(VuVec *v, const VuVec *target, float speed);
int SeekAngle16(int16_t *a, int16_t target, float rate); // the shorter way round
int TimerCountDown(float *t);                            // 1 when it ran out (and is 0)

// Two windows taking turns: with both, A comes on once B is off (toggle 0
// becomes 1) and B once A is off (any other toggle becomes 0); with one, it
// is switched on.
struct GUIWindow;
void GUIWindowAlternate(GUIWindow *a, GUIWindow *b, int32_t *toggle);
