#include "gameapi/KovoSDK/Geoms/Geom.h"

#include "gameapi/KovoSDK/Engine/KovoScene.h"

Geom::Geom()
    : owner(nullptr), transform(nullptr), surface(nullptr), collider(nullptr), type(0), group(0),
      groupMask(1), flags(GEOM_QUERYABLE | GEOM_TERRAINPAIR), timeOfImpact(0) {
    SetGroup(0);
}

Geom::~Geom() {}

void Geom::SetGroup(int8_t g) {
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

int Geom::OverlapsAABB(const VuVec &min, const VuVec &max) {
    VuVec lo, hi;
    GetAABB(&lo, &hi);
    return lo.x < max.x && min.x < hi.x && lo.y < max.y && min.y < hi.y && lo.z < max.z &&
                   min.z < hi.z
               ? 1
               : 0;
}
