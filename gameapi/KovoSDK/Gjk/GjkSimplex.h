#pragma once
// Distance queries on convex shapes given only by their support mappings:
// a simplex of at most four vertices whose Johnson sub-determinants are
// cached per vertex subset, so a new vertex computes only the subsets that
// hold it. One simplex serves every query, so the queries must not nest.
#include <cstdint>

#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

constexpr float GJK_FLT_EPSILON = 1.1920929e-07f;
constexpr float GJK_FLT_MAX = 3.4028235e38f;
// A query that has not settled after this many vertices ends with what it
// has; in exact arithmetic every loop ends long before.
constexpr int GJK_MAX_ITERATIONS = 128;

struct GjkSimplex {
    float det[16][4];  // det[s][i]: sub-determinant of slot i within subset s
    VuVec edges[4][4]; // y[i] - y[j]
    float edgeLength2[4][4];
    VuVec p[4];       // support points of shape A (pair queries)
    VuVec q[4];       // of shape B
    VuVec y[4];       // vertices; w holds the squared length
    float maxLength2; // of the current subset's vertices
    uint8_t allBits;  // bits | lastBit
    uint8_t bits;     // slots in use
    uint8_t lastBit;
    uint8_t last; // slot of the newest vertex

    void Empty() { bits = allBits = 0; }
    // Into the lowest free slot, with its edges and determinants.
    void Add(const VuVec &w);
    void Add(const VuVec &w, const VuVec &pw, const VuVec &qw);
    bool Holds(const VuVec &w) const; // equal to a vertex of allBits in x, y and z
    // The subset nearest the origin that holds the newest vertex, and the
    // point v of it nearest the origin; false when no subset is valid.
    bool Closest(VuVec *v);

    bool IsValid(uint8_t s) const;
    void ComputeVector(uint8_t s, VuVec *v);
    void UpdateEdges();
    void ComputeDeterminants();
};
static_assert(sizeof(GjkSimplex) == 784);

extern GjkSimplex KovoGjkSimplex;
void GjkSimplexReset(); // the shared simplex back to its start

// Do a and b, inflated by their margins, overlap. v: the first search
// direction in, the last one out.
bool GjkIntersect(GjkConvex &a, GjkConvex &b, VuVec &v);
// Squared distance of the cores and their closest points, or GJK_FLT_MAX
// when farther apart than the square root of maxDistance2 (pa and pb then
// unwritten). The caller empties the simplex first.
float GjkClosestPoints(GjkConvex &a, GjkConvex &b, VuVec *pa, VuVec *pb, float maxDistance2);
// Squared distance from x to the shape's core; v: the search direction in,
// the vector from the core's closest point to x out (zero inside).
float GjkPointDistance(GjkConvex &shape, const VuVec &x, VuVec &v);
// The first t in [0, 1) at which from + t r comes within 0.01 of the core.
bool GjkRayCast(GjkConvex &shape, const VuVec &from, const VuVec &r, float *t);
// The first t at which a moved by t moveA and b by t moveB come within 0.01.
bool GjkTimeOfImpact(GjkConvex &a, GjkConvex &b, const VuVec &moveA, const VuVec &moveB, float *t);
