#pragma once
// Integer angles and table-driven trigonometry. ZoTrigInit fills the sine
// table during hardware start-up; no rotation by an angle is valid before.
#include <cstdint>

typedef int32_t ZoAngle; // 65536 units per turn; only the low 16 bits count

constexpr int ZOSIN_TABLE_SIZE = 32768; // one entry per two angle units
constexpr int ZOATAN_TABLE_SIZE = 513;

extern float (&ZoSinTable)[ZOSIN_TABLE_SIZE];
extern const uint16_t ZoAtanTable[ZOATAN_TABLE_SIZE]; // atan(i/512) in angle units
extern float &ZoEpsilon;                              // tolerance of ZoFloatNearlyEqual, 0.01

void ZoTrigInit();

// Angles of the vector (x, y); the range is -16384..49152 (use modulo 65536).
int ZoAtan2Angle(float y, float x);
float ZoAtan2(float y, float x); // radians of ZoAtan2Angle
int ZoAtan2AngleInterp(float y, float x);
int ZoAtanAngleQ1Interp(float y, float x); // y, x > 0; 0..16384
int ZoAngleAdd(int a, int b);              // into -32768..32767
int ZoAngleSub(int a, int b);              // shortest signed turn from b to a
int16_t ZoAsinAngle(float x);
int16_t ZoAcosAngle(float x); // acos(-1) comes back as -32768, a half turn

float ZoPowCached(float x, float y); // memoised x^y for x >= 0
float ZoLog10Fast(float x);          // x <= 0 gives the largest float; 0 when out of memory
float ZoPow10Fast(float x);          // the largest float passes through; 0 when out of memory
float ZoPowFast(float x, float y);

int ZoFloatNearlyEqual(float a, float b); // |a - b| < ZoEpsilon
void ZoSetEpsilon(float e);
float ZoFloor(float x);
float ZoFmod(float x, float y); // sign follows x
float ZoFloatSign(float x);     // -1 when the sign bit is set (-0.0 too), else 1
int ZoRoundUpPow2(int n);
int ZoNextPow2(int n);
int ZoLog2Floor(int n);
int ZoLog2Ceil(int n);
