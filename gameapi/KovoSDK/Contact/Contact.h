#pragma once
// The contact routines of the world's pair table and the per-triangle and
// feature routines they share. A table routine takes the pair's two shapes
// (the lower type id first) and returns a new list of records, null when
// they do not touch; the others push onto the list whose head they are
// given. Normals point from the second shape towards the first. Several
// routines share static scratch: one call at a time, inside the step only.
#include <cstdint>

#include "gameapi/KovoSDK/Contact/ContactResult.h"
#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

struct TerrainTriangle;
class Geom;
class BoxGeom;
class SphereGeom;
class CapsuleGeom;
class EllipseGeom;

// Pair table routines.
ContactResult *ContactConvexConvex(Geom *a, Geom *b);
ContactResult *ContactBoxBox(Geom *a, Geom *b);
ContactResult *ContactBoxSphere(Geom *box, Geom *sphere);
ContactResult *ContactBoxEllipse(Geom *box, Geom *ellipse);
ContactResult *ContactSphereSphere(Geom *a, Geom *b);
ContactResult *ContactSphereEllipse(Geom *sphere, Geom *ellipse);
ContactResult *ContactSphereCapsule(Geom *sphere, Geom *capsule);
ContactResult *ContactEllipseEllipse(Geom *a, Geom *b);
ContactResult *ContactCapsuleCapsule(Geom *a, Geom *b);
ContactResult *ContactTerrainBox(Geom *terrain, Geom *box);
ContactResult *ContactTerrainSphere(Geom *terrain, Geom *sphere);
ContactResult *ContactTerrainEllipse(Geom *terrain, Geom *ellipse);
ContactResult *ContactTerrainCapsule(Geom *terrain, Geom *capsule); // not in the table
ContactResult *ContactTerrainConvex(Geom *terrain, Geom *convex);
ContactResult *ContactMeshBox(Geom *mesh, Geom *box);
ContactResult *ContactMeshSphere(Geom *mesh, Geom *sphere);
ContactResult *ContactMeshEllipse(Geom *mesh, Geom *ellipse);

// Convex shapes through their penetration and support features.
void ContactConvex(ContactResult **list, GjkConvex *a, GjkConvex *b);
// n points from A towards B and may be negated in place.
void ContactFromFeatures(ContactResult **list, SupportFeature *a, SupportFeature *b, VuVec *n,
                         float depth);
// Room of every clipped polygon (the output included).
constexpr int CONTACT_CLIP_VERTICES = 48;
// Sutherland-Hodgman: a point is inside plane i when p . N_i - d_i < 0
// (planes hold N in x, y, z and d in w). The clipped count, at most
// CONTACT_CLIP_VERTICES.
int ClipPolygon(int planeCount, int count, const VuVec *vertices, const VuVec *planes,
                VuVec *output);

// Boxes: 1 with the face axis of least overlap (0..2 A's, 3..5 B's) when the
// boxes overlap; 0 when separated or sharing a centre.
int BoxBoxSeparatingAxis(const BoxGeom &a, const BoxGeom &b, int *axis);
// Clips a four-corner polygon in the box's frame to its extent on the two
// axes other than r; the count (at most 8).
int ClipToBoxFace(const BoxGeom &box, int r, const VuVec *input, VuVec *output);
// The same for a triangle; the count (at most 7).
int ClipTriangleToBoxFace(const BoxGeom &box, int r, const VuVec *input, VuVec *output);
// One axis of a separating-axis test: 0 when the overlap on it is negative
// (separated); otherwise 1, the axis becoming the best one when its overlap
// is below *best (the earlier axis keeps a tie).
int UpdateAxisOverlap(float overlap, int axis, float *best, int *bestAxis);
// A box against a capsule by separating axes and the capsule's core clipped
// to the box's nearest face: up to two contacts, keyed by core end (0 the
// lower end, 1 the upper), on the box with normals from the capsule towards
// it. The pair table sends this pair to ContactConvexConvex; this one has no
// caller in the world.
ContactResult *ContactBoxCapsule(Geom *box, Geom *capsule);

// Closest points p1 + d1 s and p2 + d2 t of two segments; 2 (with the second
// pair in s2, t2) when they are parallel, else 1.
int ClosestPointsSegmentSegment(const VuVec &p1, const VuVec &d1, const VuVec &p2, const VuVec &d2,
                                float *s, float *t, float *s2, float *t2);

// The contact routines' own fill of a triangle record: Set copies the three
// corners whole (their fourth words carry surface and flags) and computes
// the plane, the unit normal of (b - a) x (c - a) with 1 in w.
namespace Triangle {
void Set(TerrainTriangle *triangle, const VuVec &a, const VuVec &b, const VuVec &c);
void ComputePlane(TerrainTriangle *triangle);
} // namespace Triangle

// One triangle (the first shape) against a solid.
void ContactTriangleBox(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c,
                        BoxGeom *box, int surface, uint32_t key);
void ContactTriangleSphere(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c,
                           SphereGeom *sphere, uint32_t key, int surface);
void ContactTriangleEllipse(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c,
                            EllipseGeom *ellipse, uint32_t key, int surface);
void ContactTriangleCapsule(ContactResult **list, const VuVec &a, const VuVec &b, const VuVec &c,
                            CapsuleGeom *capsule, uint32_t key, int surface);
