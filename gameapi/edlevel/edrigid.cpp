/*
 * Keeps the level editor's rigid bodies in a doubly linked list and lets the class registry
 * create, walk, edit and draw them. An object has two transforms: the placement, which the editor
 * sets, and the body's own, which may move away from it while the body is in the world.
 * RegisterRigidClass hands the registry the helper and a set of member references, and edits then
 * arrive through those. Bodies join the world through AddAll once SetWorld has supplied one;
 * stopping returns them to their placement.
 */
#include "gameapi/edlevel/edrigid.h"

#include <cstring>
#include <new>

#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "zostring.h"

namespace {

constexpr int kRigidKind = 3;

const ZoHSpecial *SpecialOf(const RigidBody *b) {
    if (b && b->controller && ZoSpecialExists(&b->controller->special))
        return &b->controller->special;
    return nullptr;
}

// Objects travel as void pointers holding an EditorObject address. Rigid has a second base, so
// both directions must cast through EditorObject or the address could be off.
Rigid *AsRigid(void *object) {
    return static_cast<Rigid *>(static_cast<EditorObject *>(object));
}

VuMtx WithTranslation(const VuMtx &m, const VuVec &p) {
    VuMtx r = m;
    r.m[3][0] = p.x;
    r.m[3][1] = p.y;
    r.m[3][2] = p.z;
    r.m[3][3] = 1.0f;
    return r;
}

} // namespace

Rigid::Rigid() : EditorObject(kRigidKind), placement(ZoMtxIdentityConst) {}

Rigid::~Rigid() {
    delete body;
}

const char *Rigid::GetName() {
    const ZoHSpecial *s = SpecialOf(body);
    return s ? ZoSpecialGetName(s) : nullptr;
}

float Rigid::GetRadius() {
    const ZoHSpecial *s = SpecialOf(body);
    if (!s)
        return 1.0f;
    float centre[4] = {}, radius = 1.0f;
    ZoSpecialGetBoundingSphere(s, centre, &radius);
    return radius;
}

// The matrix and world position accessors work on the body's live transform and need a body;
// GetPosition and SetPosition work on the placement and do not.
VuMtx *Rigid::GetMatrix() {
    return body->GetTransform();
}
void Rigid::SetMatrix(const VuMtx &m) {
    body->SetTransform(m);
}
const VuVec *Rigid::GetPosition() {
    return reinterpret_cast<const VuVec *>(placement.m[3]);
}
void Rigid::SetPosition(const VuVec &p) {
    placement = WithTranslation(placement, p);
}
const VuVec *Rigid::GetWorldPosition() {
    return reinterpret_cast<const VuVec *>(body->transform.m[3]);
}
void Rigid::SetWorldPosition(const VuVec &p) {
    body->SetTransform(WithTranslation(body->transform, p));
}

// --- The class interface -----------------------------------------------------------------

void *RigidHelper::GetNextObject(void *object) {
    Rigid *r = object ? AsRigid(object)->next : head;
    return r ? static_cast<EditorObject *>(r) : nullptr;
}

void RigidHelper::DeleteObject(void *object) {
    if (object)
        Delete(AsRigid(object));
}

void RigidHelper::DrawObject(void *object, int) {
    Rigid *r = object ? AsRigid(object) : nullptr;
    if (!r || !r->body)
        return;
    r->body->DebugDraw();
    if (BodyController *c = r->body->controller)
        if (c->drawAt)
            c->DrawAt(r->body->transform);
}

// New objects go to the front of the list, so a walk meets the newest first. Linking waits until
// the body exists, which lets the failure path destroy the object without touching head or count.
Rigid *RigidHelper::Create() {
    void *at = Rigid::operator new(sizeof(Rigid)); // null when the pool is spent
    if (!at)
        return nullptr;
    Rigid *r = new (at) Rigid();
    r->body = KovoCreateBoxBody(0.5f, 0.5f, 0.5f, 10.0f);
    if (!r->body) {
        delete r;
        return nullptr;
    }
    r->next = head;
    if (head)
        head->prev = r;
    head = r;
    count++;
    return r;
}

// An object with no predecessor that is not the head counts as unlisted. Because the links are
// cleared at the end, a second call for the same object returns without lowering count again.
void RigidHelper::Delete(Rigid *r) {
    if (r->prev)
        r->prev->next = r->next;
    else if (head == r)
        head = r->next;
    else
        return; // not listed
    if (r->next)
        r->next->prev = r->prev;
    r->next = r->prev = nullptr;
    count--;
}

// ResetAll finishes by adding the bodies to the world, so the removal has to follow it.
void RigidHelper::StopBodies() {
    ResetAll();
    RemoveAll();
}

void RigidHelper::StartBodies() {
    AddAll();
}

void RigidHelper::RemoveAll() {
    if (!world)
        return;
    for (Rigid *r = head; r; r = r->next)
        if (r->body && r->body->Is(RIGIDBODY_INSCENE))
            world->RemoveBody(r->body);
}

void RigidHelper::AddAll() {
    if (!world)
        return;
    for (Rigid *r = head; r; r = r->next)
        if (r->body && !r->body->Is(RIGIDBODY_INSCENE)) {
            // The placement is applied just before the body joins, so edits made while it was out
            // take effect. Bodies already in the scene keep their current transform.
            r->body->SetTransform(r->placement);
            world->AddBody(r->body);
        }
}

void RigidHelper::ResetBodies() {
    for (Rigid *r = head; r; r = r->next)
        if (r->body) {
            // The placement comes after Reset, so it decides the final transform whatever Reset
            // leaves there.
            r->body->Reset();
            r->body->SetTransform(r->placement);
        }
}

void RigidHelper::ResetAll() {
    RemoveAll();
    ResetBodies();
    AddAll();
}

void RigidHelper::Clear() {
    head = nullptr;
    count = 0;
}

void RigidHelper::SetWorld(KovoScene *w) {
    TheRigidHelper.world = w;
}

void EdRigidReset() {
    TheRigidHelper.world = nullptr;
    TheRigidHelper.Clear();
}

// --- Member references ---------------------------------------------------------------

int EdRefRigid::GetMember(void *object, int type, void *buffer, int) {
    if (!CheckType(type))
        return 0;
    Rigid *r = AsRigid(object);
    RigidBody *b = r->body;
    // The offset is the row index given by RegisterRigidClass, from 0 for "Pos" to 5 for "Name".
    // The caller's buffer must hold the whole value, 64 bytes for the matrix.
    switch (offset) {
    case 0:
        memcpy(buffer, &r->placement, sizeof(VuMtx));
        return 64;
    case 1: {
        float m = b && b->mass ? b->mass->GetMass() : 0.0f;
        memcpy(buffer, &m, 4);
        return 4;
    }
    case 2: {
        ZoHSpecial h;
        if (b && b->controller)
            h = b->controller->special;
        else
            ZoSpecialClear(&h);
        memcpy(buffer, &h, sizeof h);
        return int(sizeof h);
    }
    case 3: {
        int32_t v = b && b->Is(RIGIDBODY_HIBERNATING) ? 1 : 0;
        memcpy(buffer, &v, 4);
        return 4;
    }
    case 4: {
        float v = r->GetRadius();
        memcpy(buffer, &v, 4);
        return 4;
    }
    case 5: {
        const char *n = r->GetName();
        return ZoStrNCpy(static_cast<char *>(buffer), n ? n : "No Name", size);
    }
    }
    return 0;
}

int EdRefRigid::SetMember(void *object, int type, const void *buffer, int) {
    if (!CheckType(type))
        return 0;
    Rigid *r = AsRigid(object);
    RigidBody *b = r->body;
    if (!b)
        return 0;
    switch (offset) {
    case 0:
        // Placement and body change together, so a later reset brings the body back to this same
        // spot.
        memcpy(&r->placement, buffer, sizeof(VuMtx));
        b->SetTransform(r->placement);
        return 64;
    case 1: {
        float m;
        memcpy(&m, buffer, 4);
        if (b->mass)
            b->mass->SetMass(m);
        return 4;
    }
    case 2: {
        ZoHSpecial h;
        memcpy(&h, buffer, sizeof h);
        b->AttachSpecial(h, 1);
        b->SetTransform(r->placement);
        if (!ZoSpecialExists(&h))
            return int(sizeof h);
        // The shape is fitted to the special. A box takes the upper corner of the bounding box as
        // its half extents, so (2, 1, 3) gives a box of 4 by 2 by 6; a sphere takes the bounding
        // radius. Other shapes keep their size.
        if (b->geom && b->geom->GetType() == GEOM_BOX) {
            float mn[4] = {}, mx[4] = {};
            ZoSpecialGetBoundingBox(&h, mn, mx);
            static_cast<BoxGeom *>(b->geom)->SetHalfExtents(mx[0], mx[1], mx[2]);
        } else if (b->geom && b->geom->GetType() == GEOM_SPHERE) {
            float centre[4] = {}, radius = 1.0f;
            ZoSpecialGetBoundingSphere(&h, centre, &radius);
            static_cast<SphereGeom *>(b->geom)->SetRadius(radius);
        }
        return int(sizeof h);
    }
    case 3: {
        int32_t v;
        memcpy(&v, buffer, 4);
        if (v)
            b->Hibernate();
        else
            b->Wake();
        return 4;
    }
    }
    return 0; // "Radius" and "Name" are read-only
}

void RegisterRigidClass(uintptr_t *cursor) {
    EdClass *c = AddClass(&TheEdRegistry, "Rigid", &TheRigidHelper, 0x8000000);
    AddMapping(&TheEdRegistry, "EdRigidBody", "Rigid");
    if (!c)
        return;
    // Row order matters: it becomes the index that GetMember and SetMember switch on. Flags
    // combine EDATTR values: 0x10000002 is EDATTR_NOTSTORED with EDATTR_RADIUS, so the radius can
    // be found by attribute but is marked as not stored.
    static const struct {
        const char *type, *name;
        int size;
        uint32_t flags;
    } members[] = {{"VuMtx", "Pos", 0, 1},
                   {"Float", "Mass", 0, 0},
                   {"ZoHSpecial", "Object", 0, 0},
                   {"Int", "Hibenate", 0, 0},
                   {"Float", "Radius", 0, 0x10000002},
                   {"String", "Name", 32, 0x10000004}};
    int index = 0;
    // The cursor is rounded up to 16 before a reference is built, so 0x1008 becomes 0x1010. The
    // references live in the caller's memory, which must last as long as the registry uses them.
    for (const auto &m : members) {
        *cursor = (*cursor + 15) & ~uintptr_t(15);
        EdRef *ref = new (reinterpret_cast<void *>(*cursor))
            EdRefRigid(m.type, m.name, index++, m.size, m.flags, nullptr);
        *cursor += sizeof(EdRefRigid);
        AddMember(c, ref);
    }
    AddObjectType(&TheEdObjectTypes, "Editor Rigid", &TheRigidHelper);
}
