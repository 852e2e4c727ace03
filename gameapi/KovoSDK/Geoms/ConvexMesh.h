#pragma once
// A convex polyhedron given by its vertices and polygons, as the level's
// physics data describes it. The vertex, polygon and index arrays stay in
// the level's data; the shape owns only one unit normal per polygon, taken
// from the pool's bump region (which goes with the level). Polygons are
// wound so that (p2 - p0) x (p1 - p0) of their first three corners points
// out of the mesh.
#include <cstddef>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

struct ConvexPolygon {
    uint16_t count; // corners
    uint16_t first; // position of the first corner in the index list
};
static_assert(sizeof(ConvexPolygon) == 4);

// The convex-mesh record of the level's physics block (its arrays already
// turned into pointers by the scene reader).
struct ConvexMeshRecord {
    int16_t body;      // index of the owning body (read by the body builder)
    int16_t transform; // index of the local transform, -1 none (read by the body builder)
    const VuVec *vertices;
    const ConvexPolygon *polygons;
    const uint16_t *indices;
    uint16_t polygonCount;
    uint16_t vertexCount;
    uint16_t indexCount;
    uint8_t unused[2];
};
static_assert(sizeof(ConvexMeshRecord) == 24 && offsetof(ConvexMeshRecord, vertices) == 4 &&
              offsetof(ConvexMeshRecord, polygonCount) == 16);

// Corners a polygon may have: as many as a support feature holds.
constexpr int CONVEXMESH_MAX_CORNERS = 20;

class ConvexMesh : public KovoMem<ConvexMesh>, public GjkConvex {
  public:
    ConvexMesh(); // empty: no vertices or polygons
    explicit ConvexMesh(const ConvexMeshRecord &record);
    ConvexMesh(const ConvexMesh &other); // shares the arrays; its own normals
    ~ConvexMesh() override;

    void Init(uint16_t vertexCount, const VuVec *vertices, uint16_t polygonCount,
              const ConvexPolygon *polygons, const uint16_t *indices, uint16_t indexCount);
    void ComputeExtents();
    void BuildNormals();  // fatal "Degenerate Poly" for fewer than 3 corners
    void CheckPolygons(); // fatal "Degerate Poly" for a polygon off its plane

    void UpdateBounds() override;
    // The box of the half extents turned by the transform (not the tight box).
    void GetAABB(VuVec *min, VuVec *max) override;
    void DebugDraw() override;
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override; // 0
    // Polygon i read as the triangle of index entries 3i + 2, 3i + 1, 3i.
    int EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    Geom *Clone() override;
    VuVec GetSupport(const VuVec &direction) override;
    void GetSupportFeature(const VuVec &direction, SupportFeature *out) override;
    virtual void GetPosition(VuVec *out);

    // Views of the index list as triangles, three entries each (as far as
    // the list and the vertices reach).
    void GetTriangle(int i, VuVec *a, VuVec *b, VuVec *c) const;
    void GetTriangles(VuVec *out, int *count) const;       // count: polygons
    void GetTriangleCorners(VuVec *out, int *count) const; // count: corners
    void DebugDrawPolygon(const ConvexPolygon &polygon) const;

    VuVec halfExtents; // largest absolute local coordinate per axis; w 1
    float radius;      // largest distance of a vertex from the local origin
    uint16_t polygonCount;
    uint16_t vertexCount;
    uint16_t indexCount;
    const VuVec *vertices; // local points; w not read
    VuVec *normals;        // one per polygon, w 1
    const ConvexPolygon *polygons;
    const uint16_t *indices;

  private:
    VuVec World(const VuVec &local) const; // a point placed by the transform
    bool TriangleInRange(int i) const;     // its three entries and their vertices exist
};
static_assert(sizeof(ConvexMesh) == 80);
