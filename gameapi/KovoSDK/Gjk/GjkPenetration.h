#pragma once
// How two convex shapes meet: their separation along the line of the
// closest points while the cores are apart, else the penetration depth and
// direction from a polytope grown inside A - B (the expanding polytope
// method) from GJK's last simplex. The buffers are static, shared with the
// GJK simplex: not reentrant.
#include <cstdint>

#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"

constexpr int GJKPEN_VERTICES = 10;
constexpr int GJKPEN_FACETS = 20;
constexpr int GJKPEN_EDGES = 100;
// Squared distance from the origin at or below which a face of the first
// tetrahedron counts as passing through it (no contact that step).
constexpr float GJKPEN_FLAT_FACET = 1e-10f;

struct Facet {
    int32_t indices[3]; // edge i runs from indices[i] to indices[(i + 1) % 3]
    int32_t obsolete;
    Facet *adjFacets[3]; // the neighbour across each edge
    int32_t adjEdges[3]; // the shared edge's number in it
    float det;           // |u1|^2 |u2|^2 - (u1.u2)^2
    float lambda1, lambda2;
    VuVec closest; // point of the plane nearest the origin
    float dist2;

    bool ComputeClosest(const VuVec *yBuf);
    // True when the two edges join the same two vertices head to tail.
    static bool Link(Facet *f0, int32_t e0, Facet *f1, int32_t e1);
    void Silhouette(int32_t edge, const VuVec &w);
};
static_assert(sizeof(Facet) == 96);

struct SilhouetteEdge {
    Facet *facet;
    int32_t index;
};

// Depth (margins included) with the normal from A towards B and points of A
// and B, or -GJK_FLT_MAX for no contact.
float GjkPenetration(GjkConvex &a, GjkConvex &b, VuVec *pa, VuVec *pb, VuVec *normal);
// The expanding polytope from the simplex: v the penetration vector.
bool GjkPenetrationDepth(GjkSimplex &simplex, GjkConvex &a, GjkConvex &b, VuVec *v, VuVec *pa,
                         VuVec *pb);
void FacetHeapPush(Facet *f);
void GjkPenetrationReset(); // the buffers back to their start
Facet *FacetHeapPop();      // the smallest dist2, the first found of equals; null when empty
