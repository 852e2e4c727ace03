/*
 * Makes several child shapes act as one, by forwarding each query to the children and merging the
 * answers. Children are placed through two parallel arrays: locals holds what the caller sets, and
 * UpdateBounds multiplies it by the compound's transform into worlds, which the children read
 * through their transform pointers. Moving the compound or a child therefore shows in bounds and
 * ray queries only after UpdateBounds. The mass properties read locals instead and need no
 * transform.
 */
#include "gameapi/KovoSDK/Geoms/CompoundGeom.h"

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

// The arrays come from the pool's size classes, or its large blocks when
// they outgrow the largest class.
void *TakeArray(uint32_t bytes) {
    const int k = KovoMemSizeClass(bytes);
    return k < KOVOMEM_CLASSES ? AllocFromPool(k) : KovoMemTakeLarge(bytes);
}

// The byte count must equal the one given to TakeArray, since it alone decides which size class or
// large block the memory goes back to.
void GiveArray(void *p, uint32_t bytes) {
    const int k = KovoMemSizeClass(bytes);
    if (k < KOVOMEM_CLASSES)
        FreeToPool(p, k);
    else
        KovoMemGiveLarge(p, bytes);
}

} // namespace

// The array entries stay unset until AddChild fills them, so only indices below count may be read.
CompoundGeom::CompoundGeom(int32_t cap) : count(0), capacity(cap) {
    type = GEOM_COMPOUND;
    const uint32_t n = uint32_t(cap);
    children = static_cast<Geom **>(TakeArray(n * sizeof(Geom *)));
    locals = static_cast<VuMtx *>(TakeArray(n * sizeof(VuMtx)));
    worlds = static_cast<VuMtx *>(TakeArray(n * sizeof(VuMtx)));
}

CompoundGeom::~CompoundGeom() {
    for (int32_t i = 0; i < count; ++i)
        delete children[i];
    // Sized by capacity, not count, to match what the constructor took.
    const uint32_t n = uint32_t(capacity);
    GiveArray(children, n * sizeof(Geom *));
    GiveArray(locals, n * sizeof(VuMtx));
    GiveArray(worlds, n * sizeof(VuMtx));
}

void CompoundGeom::AddChild(Geom *child) {
    // A child past the capacity would be written beyond the arrays.
    if (!child || count >= capacity)
        return;
    locals[count] = ZoMtxIdentityConst;
    worlds[count] = ZoMtxIdentityConst;
    children[count] = child;
    // The pointer stays good because the arrays are never reallocated. The matrix is set before
    // UpdateBounds, which may read it through this pointer.
    child->transform = &worlds[count];
    child->UpdateBounds();
    ++count;
}

void CompoundGeom::AddChild(Geom *child, const VuMtx &local) {
    const int32_t before = count;
    // The new child's index is the old count; an unchanged count means the child was refused and
    // there is nothing to place.
    AddChild(child);
    if (count > before)
        SetChildTransform(before, local);
}

void CompoundGeom::AddChildAt(Geom *child, const VuVec &position) {
    const int32_t before = count;
    AddChild(child);
    if (count > before)
        SetChildPosition(before, position);
}

void CompoundGeom::SetChildTransform(int32_t i, const VuMtx &local) {
    if (i >= 0 && i < count)
        locals[i] = local;
}

void CompoundGeom::SetChildPosition(int32_t i, const VuVec &p) {
    if (i >= 0 && i < count)
        KovoSetRow(&locals[i], 3, p, p.w);
}

// Reaches only the children held now. AddChild passes on neither group nor owner, so set both
// after the children are added.
void CompoundGeom::SetGroup(int8_t g) {
    Geom::SetGroup(g);
    for (int32_t i = 0; i < count; ++i)
        children[i]->SetGroup(g);
}

void CompoundGeom::SetOwner(RigidBody *body) {
    owner = body;
    for (int32_t i = 0; i < count; ++i)
        children[i]->SetOwner(body);
}

void CompoundGeom::UpdateBounds() {
    if (!transform)
        return;
    for (int32_t i = 0; i < count; ++i) {
        // The world matrix has to be written first, as the child's own UpdateBounds works from it.
        ZoMtxMul4x4(&worlds[i], &locals[i], transform);
        children[i]->UpdateBounds();
    }
}

void CompoundGeom::GetAABB(VuVec *min, VuVec *max) {
    *min = KovoVec(KOVO_FLT_MAX, KOVO_FLT_MAX, KOVO_FLT_MAX, 1);
    *max = KovoVec(-KOVO_FLT_MAX, -KOVO_FLT_MAX, -KOVO_FLT_MAX, 1);
    for (int32_t i = 0; i < count; ++i) {
        VuVec lo = *min, hi = *max; // a child that writes nothing widens nothing
        children[i]->GetAABB(&lo, &hi);
        *min = KovoMin(*min, lo);
        *max = KovoMax(*max, hi);
    }
}

void CompoundGeom::DebugDraw() {
    for (int32_t i = 0; i < count; ++i)
        children[i]->DebugDraw();
}

float CompoundGeom::GetClosestPoint(const VuVec &point, VuVec *closest, float limit) {
    // The slack lets a child exactly at the limit pass the strict comparison. If none is near
    // enough, closest is left unwritten and the return value is limit + 0.001. A box child reports
    // squared distance, so the limit is in that unit too.
    float best = limit + 0.001f;
    for (int32_t i = 0; i < count; ++i) {
        VuVec q;
        const float d = children[i]->GetClosestPoint(point, &q, best);
        if (d < best) {
            best = d;
            *closest = q;
        }
    }
    return best;
}

int CompoundGeom::RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) {
    hit.distance = ray.maxDistance;
    // Children write into work, so a farther hit cannot spoil the nearest one kept in hit. A hit
    // at exactly maxDistance counts as none.
    KovoHit work = hit;
    for (int32_t i = 0; i < count; ++i)
        if (children[i]->RayCast(ray, work, options) && work.distance < hit.distance)
            hit = work;
    return hit.distance < ray.maxDistance ? 1 : 0;
}

Geom *CompoundGeom::Clone() {
    // The copy's capacity is the present count, so it has no room for further children unless some
    // could not be cloned.
    CompoundGeom *c = new CompoundGeom(count);
    for (int32_t i = 0; i < count; ++i) {
        Geom *copy = children[i]->Clone();
        if (!copy)
            continue;
        c->AddChild(copy);
        c->SetChildTransform(c->count - 1, locals[i]);
    }
    return c;
}

float CompoundGeom::GetVolume() {
    float v = 0;
    for (int32_t i = 0; i < count; ++i)
        v += children[i]->GetVolume();
    return v;
}

// Child i's share of the whole; none when the compound has no volume to
// share (no children, or children without volume).
static float Share(float childVolume, float volume) {
    return volume != 0 ? childVolume / volume : 0;
}

// Averages the children's local origins by volume, taking each origin as that child's centre.
// Volumes 8 at x = 0 and 24 at x = 4 give 0.75 * 4 = 3.
void CompoundGeom::GetCentreOfMass(VuVec *out) {
    const float volume = GetVolume();
    VuVec c = KovoVec(0, 0, 0, 1);
    for (int32_t i = 0; i < count; ++i)
        c = c + KovoRow(locals[i], 3) * Share(children[i]->GetVolume(), volume);
    *out = c;
}

void CompoundGeom::GetInertia(float mass, VuMtx *out) {
    *out = {};
    const float volume = GetVolume();
    for (int32_t i = 0; i < count; ++i) {
        // Mass is shared by volume, as if the children had one density. Each child's tensor is
        // turned into the compound's axes, moved out to its offset and summed about the compound's
        // origin.
        const float mi = mass * Share(children[i]->GetVolume(), volume);
        VuMtx I, R = locals[i], Rt, tmp;
        children[i]->GetInertia(mi, &I);
        KovoAffineColumn(&R);
        // The tensor is to be turned only, so the translation is cleared here and read again from
        // locals for the offset step.
        KovoSetRow(&R, 3, KovoVec(0, 0, 0), 1);
        ZoMtxTranspose(&Rt, &R);
        ZoMtxMul4x4(&tmp, &Rt, &I);
        ZoMtxMul4x4(&I, &tmp, &R);
        for (int r = 0; r < 3; ++r)
            I.m[r][3] = 0;
        // Copying the upper half over the lower removes rounding differences left by the two
        // products.
        I.m[1][0] = I.m[0][1];
        I.m[2][0] = I.m[0][2];
        I.m[2][1] = I.m[1][2];
        KovoSetRow(&I, 3, KovoVec(0, 0, 0), 1);
        AddPointMassInertia(&I, KovoRow(locals[i], 3), mi);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                out->m[r][k] += I.m[r][k];
    }
}

void CompoundGeom::AddPointMassInertia(VuMtx *t, const VuVec &r, float q) {
    // Each diagonal entry grows by the mass times the squared distance from its axis: offset (3,
    // 4, 0) with mass 2 adds 32, 18 and 50.
    t->m[0][0] += q * (r.y * r.y + r.z * r.z);
    t->m[1][1] += q * (r.x * r.x + r.z * r.z);
    t->m[2][2] += q * (r.x * r.x + r.y * r.y);
    t->m[0][1] += q * r.x * r.y;
    t->m[0][2] += q * r.x * r.z;
    t->m[1][2] += q * r.y * r.z;
    t->m[1][0] = t->m[0][1];
    t->m[2][0] = t->m[0][2];
    t->m[2][1] = t->m[1][2];
}

int CompoundGeom::AddToScene(KovoScene *world) {
    for (int32_t i = 0; i < count; ++i)
        world->AddGeom(children[i]);
    return 1;
}

void CompoundGeom::RemoveFromScene(KovoScene *world) {
    for (int32_t i = 0; i < count; ++i)
        world->RemoveGeom(children[i]);
}
