#pragma once
// Three-component operations on the physics engine's four-float vectors;
// the fourth lane is carried from the first operand unless stated.
#include "zomath.h"

inline VuVec KovoVec(float x, float y, float z, float w = 1.0f) {
    return {x, y, z, w};
}
inline VuVec operator+(const VuVec &a, const VuVec &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}
inline VuVec operator-(const VuVec &a, const VuVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w};
}
inline VuVec operator*(const VuVec &a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w};
}
inline VuVec operator-(const VuVec &a) {
    return {-a.x, -a.y, -a.z, a.w};
}
inline float KovoDot(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float KovoLengthSq(const VuVec &a) {
    return KovoDot(a, a);
}
inline VuVec KovoCross(const VuVec &a, const VuVec &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.w};
}
inline bool KovoIsZero(const VuVec &a) {
    return a.x == 0 && a.y == 0 && a.z == 0;
}
// Component-wise minimum and maximum of x, y and z.
inline VuVec KovoMin(const VuVec &a, const VuVec &b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w};
}
inline VuVec KovoMax(const VuVec &a, const VuVec &b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w};
}
// Row r of a matrix as a vector (fourth lane the matrix's).
inline VuVec KovoRow(const VuMtx &m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]};
}
inline void KovoSetRow(VuMtx *m, int r, const VuVec &v, float w) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = w;
}
// Row vector times the 3 x 3 part: v.x X + v.y Y + v.z Z.
inline VuVec KovoRowTimes(const VuVec &v, const VuMtx &m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2], v.w};
}
// The 3 x 3 part times a column vector.
inline VuVec KovoTimesColumn(const VuMtx &m, const VuVec &v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
            m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z, v.w};
}
// The fourth column set to (0, 0, 0, 1), as an affine transform holds it.
inline void KovoAffineColumn(VuMtx *m) {
    m->m[0][3] = m->m[1][3] = m->m[2][3] = 0;
    m->m[3][3] = 1;
}
