/*
 * Sets the defaults every shape starts from and keeps the table that pairs shapes with their
 * surfaces. Most virtual operations here are neutral answers for subclasses to override. The table
 * is keyed by the shape's address, so the constructor and destructor both clear the entry for that
 * address. SetTransform and OverlapsAABB are built on the virtual UpdateBounds and GetAABB.
 */
#include "gameapi/KovoSDK/Geoms/Geom.h"

#include "zoerror.h"

#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/support/framework.h"

Geom::Geom()
    : owner(nullptr), transform(nullptr), data(0), collider(nullptr), type(0), group(0),
      groupMask(1), flags(GEOM_QUERYABLE | GEOM_TERRAINPAIR), timeOfImpact(0) {
    // During construction this call reaches Geom's own SetGroup, whatever the subclass overrides.
    SetGroup(0);
    // Pools free shapes without destroying them: a shape built in such a
    // block drops whatever surface the block's last shape left behind.
    SetSurface(nullptr);
}

namespace {

// The shapes given a surface, unordered; a shape leaves when it is given
// null or destroyed, so a block reused by a new shape never inherits one.
struct GeomSurfaceTable {
    // Slots 0 to count - 1 are in use, and shape[i] belongs with surface[i], so both arrays must
    // change together.
    const Geom *shape[GEOM_SURFACES];
    SurfaceMaterial *surface[GEOM_SURFACES];
    int count;
};
GeomSurfaceTable gst;

int FindSurface(const Geom *g) {
    for (int i = 0; i < gst.count; ++i)
        if (gst.shape[i] == g)
            return i;
    return -1;
}

} // namespace

void GeomSurfacesReset() {
    FrameworkStateRenew(gst);
}

SurfaceMaterial *Geom::GetSurface() const {
    const int i = FindSurface(this);
    return i < 0 ? nullptr : gst.surface[i];
}

void Geom::SetSurface(SurfaceMaterial *s) {
    const int i = FindSurface(this);
    if (i >= 0) {
        if (s) {
            gst.surface[i] = s;
        } else {
            // The last entry fills the hole. Removing slot 0 of 3 copies slot 2 into it and leaves
            // count at 2; removing the last slot copies it onto itself.
            --gst.count;
            gst.shape[i] = gst.shape[gst.count];
            gst.surface[i] = gst.surface[gst.count];
        }
        return;
    }
    if (!s)
        return;
    // Only a shape new to the table can be turned away here, since a replacement returned above.
    // The refused shape goes on reporting a null surface.
    if (gst.count == GEOM_SURFACES) {
        ZoErrorProlog("gameapi/KovoSDK/Geoms/Geom", 57)("Too many shape surfaces");
        return;
    }
    gst.shape[gst.count] = this;
    gst.surface[gst.count] = s;
    ++gst.count;
}

Geom::~Geom() {
    SetSurface(nullptr);
}

void Geom::SetGroup(int8_t g) {
    // The unsigned cast rejects negatives with the same test: -1 becomes 255. Group 3 gives the
    // mask 8.
    if (uint8_t(g) < 16) {
        group = g;
        groupMask = uint16_t(1u << g);
    }
}

void Geom::SetOwner(RigidBody *body) {
    owner = body;
}
void Geom::UpdateBounds() {}
void Geom::GetAABB(VuVec *, VuVec *) {}
void Geom::DebugDraw() {}
float Geom::GetClosestPoint(const VuVec &, VuVec *, float) {
    return GEOM_NO_POINT;
}
int Geom::RayCast(const KovoRay &, KovoHit &, uint32_t) {
    return 0;
}
int Geom::SphereCast(const KovoRay &, KovoHit &, uint32_t) {
    return 0;
}
int Geom::EllipseCast(const KovoRay &, KovoHit &, uint32_t) {
    return 0;
}
int Geom::EllipseCastEx(const KovoRay &, KovoHit &, uint32_t) {
    return 0;
}
int Geom::ReservedCast() {
    return 0;
}
Geom *Geom::Clone() {
    return nullptr;
}
float Geom::GetVolume() {
    return 1.0f;
}
void Geom::GetCentreOfMass(VuVec *out) {
    *out = {0, 0, 0, 1};
}
void Geom::GetInertia(float, VuMtx *out) {
    *out = ZoMtxIdentityConst;
}
int Geom::AddToScene(KovoScene *world) {
    return world->AddGeom(this);
}
void Geom::RemoveFromScene(KovoScene *world) {
    world->RemoveGeom(this);
}

void Geom::SetTransform(VuMtx *m) {
    transform = m;
    UpdateBounds();
}

// Boxes that only touch do not overlap: 0..1 against 1..2 on an axis fails because 1 < 1 is false.
int Geom::OverlapsAABB(const VuVec &min, const VuVec &max) {
    VuVec lo, hi;
    GetAABB(&lo, &hi);
    return lo.x < max.x && min.x < hi.x && lo.y < max.y && min.y < hi.y && lo.z < max.z &&
                   min.z < hi.z
               ? 1
               : 0;
}
