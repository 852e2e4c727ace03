#pragma once
// An indexed triangle mesh placed by its owner's transform: exact collision
// for moving or special-driven scenery. It is not convex and has no support
// mapping; the contact routines take its triangles one at a time, and its
// casts test every triangle (there is no hierarchy inside a mesh). The
// vertex and index arrays belong to the level data the mesh was built from:
// the shape neither copies nor frees them.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"

class MeshGeom : public KovoMem<MeshGeom>, public Geom {
  public:
    MeshGeom(); // fields not set
    MeshGeom(uint16_t vertexCount, const VuVec *vertices, uint16_t triangleCount,
             const uint16_t *indices);
    ~MeshGeom() override;

    // Stores the arrays (not copied), then ComputeExtents.
    void Set(uint16_t vertexCount, const VuVec *vertices, uint16_t triangleCount,
             const uint16_t *indices);
    void ComputeExtents();
    // Corners a, b, c of triangle i in world space; the front face is the
    // side towards (c - a) x (b - a).
    void GetTriangle(int i, VuVec *a, VuVec *b, VuVec *c) const;

    void UpdateBounds() override; // needs a transform and a collider
    // The box of the extents turned by the transform; an inverted box is fatal.
    void GetAABB(VuVec *min, VuVec *max) override;
    void DebugDraw() override;
    // Front faces only, options unused; writes the distance and the world
    // (unnormalised) normal, not the point. A crossing at maxDistance misses.
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override; // 0
    // The upright ellipsoid of ray.radius and ray.radius x ray.heightScale
    // swept along the ray: distance, point, unit normal; surface and flags 0.
    int EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int EllipseCastEx(const KovoRay &ray, KovoHit &hit, uint32_t options) override; // EllipseCast

    VuVec extents; // largest absolute x, y and z of the vertices (mesh space); w 1
    uint16_t triangleCount;
    uint16_t vertexCount;
    const VuVec *vertices;   // mesh space; the fourth word is not read
    const uint16_t *indices; // three per triangle
};
static_assert(sizeof(MeshGeom) == 64);
