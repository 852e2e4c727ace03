#pragma once
// Several shapes as the one shape of a body. Each child keeps its kind and
// has a transform local to the compound; the compound places them in the
// world (child world = local . own), registers them with the world in its
// own stead and combines their bounds, volume and mass properties. It owns
// its children: destroying it destroys them.
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"

class CompoundGeom : public KovoMem<CompoundGeom>, public Geom {
  public:
    explicit CompoundGeom(int32_t capacity);
    ~CompoundGeom() override;

    // Null, or a compound already holding its capacity: nothing (the child
    // stays the caller's).
    void AddChild(Geom *child);
    void AddChild(Geom *child, const VuMtx &local);
    void AddChildAt(Geom *child, const VuVec &localPosition);
    // Out-of-range indices are ignored; a new local transform takes effect
    // at the next UpdateBounds.
    void SetChildTransform(int32_t index, const VuMtx &local);
    void SetChildPosition(int32_t index, const VuVec &localPosition);
    int32_t GetChildCount() const { return count; }
    Geom *GetChild(int32_t index) const { return children[index]; }

    void SetGroup(int8_t group) override;
    void SetOwner(RigidBody *body) override;
    void UpdateBounds() override;
    void GetAABB(VuVec *min, VuVec *max) override; // inverted when empty
    void DebugDraw() override;
    float GetClosestPoint(const VuVec &point, VuVec *closest, float limit) override;
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    Geom *Clone() override; // children that cannot be copied are left out
    float GetVolume() override;
    void GetCentreOfMass(VuVec *out) override;
    void GetInertia(float mass, VuMtx *out) override;
    int AddToScene(KovoScene *world) override; // the children, not the compound
    void RemoveFromScene(KovoScene *world) override;

    // The parallel-axis step for a point mass q at offset r from the origin.
    static void AddPointMassInertia(VuMtx *tensor, const VuVec &r, float q);

    int32_t count;
    int32_t capacity; // fixed at construction
    Geom **children;
    VuMtx *locals; // placement relative to the compound
    VuMtx *worlds; // child i's transform points at worlds[i]
};
static_assert(sizeof(CompoundGeom) == 52);
