#pragma once
// Base of every collision shape. A shape reads its pose through a pointer to
// its owner body's transform, keeps a broad-phase collider while it is in a
// world and answers the world through its virtual operations, whose order is
// fixed: the casts answer 1 (hit) or 0, and the base answers "nothing".
#include <cstdint>

#include "zomath.h"

class RigidBody;
class Collider;
class KovoScene;
struct SurfaceMaterial;
struct KovoRay;
struct KovoHit;

// Shape type ids; no shape has id 2.
enum GeomType : int8_t {
    GEOM_TERRAIN = 0,
    GEOM_MESH = 1,
    GEOM_CONVEXMESH = 3,
    GEOM_BOX = 4,
    GEOM_SPHERE = 5,
    GEOM_CAPSULE = 6,
    GEOM_ELLIPSE = 7,
    GEOM_COMPOUND = 8,
};
constexpr int GEOM_TYPES = 9;

constexpr uint32_t GEOM_CONVEX = 0x1;
constexpr uint32_t GEOM_QUERYABLE = 0x2;
constexpr uint32_t GEOM_TERRAINPAIR = 0x4;
constexpr uint32_t GEOM_FAST = 0x8;

constexpr float GEOM_NO_POINT = 3.4028235e38f; // GetClosestPoint's "no point"

class Geom {
  public:
    Geom();
    virtual ~Geom();
    virtual void SetGroup(int8_t group); // 0..15 only; anything else is ignored
    virtual void SetOwner(RigidBody *body);
    virtual void UpdateBounds();
    virtual void GetAABB(VuVec *min, VuVec *max);
    virtual void DebugDraw();
    // Squared distance to the shape and its nearest point (written only when found).
    virtual float GetClosestPoint(const VuVec &point, VuVec *closest, float limit);
    virtual int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options);
    virtual int SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options);
    virtual int EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options);
    virtual int EllipseCastEx(const KovoRay &ray, KovoHit &hit, uint32_t options);
    virtual int ReservedCast();
    virtual Geom *Clone(); // null: no copy
    virtual float GetVolume();
    virtual void GetCentreOfMass(VuVec *out);
    virtual void GetInertia(float mass, VuMtx *out);
    virtual int AddToScene(KovoScene *world);
    virtual void RemoveFromScene(KovoScene *world);

    void SetTransform(VuMtx *m); // stores the pointer, then UpdateBounds
    // 1 when GetAABB's box overlaps the given one strictly on all three axes.
    int OverlapsAABB(const VuVec &min, const VuVec &max);

    RigidBody *GetOwner() const { return owner; }
    VuMtx *GetTransform() const { return transform; }
    int8_t GetType() const { return type; }
    int8_t GetGroup() const { return group; }
    // The surface whose friction the shape's contacts take; null: the world's
    // default material. Kept beside the record, in a table keyed by the shape.
    SurfaceMaterial *GetSurface() const;
    void SetSurface(SurfaceMaterial *s);
    // A word for the shape's user; nothing in the physics reads it.
    uint32_t GetData() const { return data; }
    void SetData(uint32_t d) { data = d; }
    bool IsConvex() const { return flags & GEOM_CONVEX; }
    bool IsQueryable() const { return flags & GEOM_QUERYABLE; }
    void SetQueryable(bool on) { SetFlag(GEOM_QUERYABLE, on); }
    bool HasTerrainPair() const { return flags & GEOM_TERRAINPAIR; }
    void SetTerrainPair(bool on) { SetFlag(GEOM_TERRAINPAIR, on); }
    bool IsFast() const { return flags & GEOM_FAST; }
    void SetFast(bool on) { SetFlag(GEOM_FAST, on); }

    RigidBody *owner;
    VuMtx *transform; // the owner's world transform
    uint32_t data;    // the user's word, zero after construction
    Collider *collider;
    int8_t type;
    int8_t group;       // 0..15
    uint16_t groupMask; // 1 << group
    uint32_t flags;     // GEOM_CONVEX, GEOM_QUERYABLE, GEOM_TERRAINPAIR, GEOM_FAST
    float timeOfImpact; // scratch of the continuous-collision pass

  private:
    void SetFlag(uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }
};
static_assert(sizeof(Geom) == 32);

// Shapes holding a surface of their own at once.
constexpr int GEOM_SURFACES = 512;
void GeomSurfacesReset(); // every shape back to the default material
