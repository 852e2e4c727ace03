/*
 * Wraps engine specials as editor objects and offers them through the class interface's walk,
 * create and delete calls. Placed instances come from a fixed pool and are linked in the manager's
 * list, so a slot's used mark and its place in the list must change together; scene specials are
 * shown one at a time through a shared wrapper. The manager is also a subsystem: Init describes
 * its instances to the registry, a level load empties the list and each render draws it.
 */
#include "gameapi/edlevel/edobject.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "gameapi/gamelib/edbits.h"
#include "zoerror.h"
#include "zostring.h"

namespace {

// The instances' pool: one slot per instance a level may hold.
struct InstancePool {
    // Raw bytes, so no constructor runs until a slot is handed out. A type's size is a multiple of
    // its alignment, so aligning the array aligns each slot.
    alignas(SpecialInstance) uint8_t slots[EDSPECIAL_CAPACITY][sizeof(SpecialInstance)];
    uint8_t used[EDSPECIAL_CAPACITY];
};
InstancePool pool;

// Takes the lowest free slot and constructs afresh in it, so a reused slot keeps nothing of its
// last instance. Null when all are taken.
SpecialInstance *NewInstance() {
    for (int i = 0; i < EDSPECIAL_CAPACITY; i++)
        if (!pool.used[i]) {
            pool.used[i] = 1;
            return new (pool.slots[i]) SpecialInstance();
        }
    return nullptr;
}

// Finds the slot by address; a pointer from elsewhere matches none and is left alone. The caller
// deals with the list, as the link ends with the instance.
void FreeInstance(SpecialInstance *s) {
    for (int i = 0; i < EDSPECIAL_CAPACITY; i++)
        if (reinterpret_cast<SpecialInstance *>(pool.slots[i]) == s) {
            s->~SpecialInstance();
            pool.used[i] = 0;
        }
}

void DropInstances(CSListHeader<SpecialInstance> *list) {
    for (SpecialInstance *s = list->head; s;) {
        SpecialInstance *next = s->next;
        FreeInstance(s);
        s = next;
    }
    list->Clear();
}

template <class T, class M> int OffsetOf(const T &probe, const M &member) {
    return int(reinterpret_cast<const uint8_t *>(&member) -
               reinterpret_cast<const uint8_t *>(&probe));
}

// Converts to the EditorObject base before the pointer loses its type. With several bases that
// part need not sit at the object's start, and the casts back from a void pointer go through
// EditorObject too.
void *AsObject(EditorObject *o) {
    return o;
}

} // namespace

// --- Special objects --------------------------------------------------------------

SpecialObject::SpecialObject() : EditorObject(1) {
    ZoSpecialClear(&handle);
}
SpecialObject::SpecialObject(const ZoHSpecial &h) : EditorObject(1), handle(h) {}
SpecialObject::SpecialObject(const SpecialObject &o)
    : MemBufferAllocator(), EditorObject(1), handle(o.handle) {}

int SpecialObject::IsValid() {
    return ZoSpecialExists(&handle);
}
const char *SpecialObject::GetName() {
    return ZoSpecialGetName(&handle);
}
int SpecialObject::GetGeomCount() {
    return ZoSpecialGetGeomCount(&handle);
}
ZoMtl *SpecialObject::GetGeomMtl(int i) {
    return ZoSpecialGetGeomMtl(&handle, i);
}
int SpecialObject::IsVisible() {
    return ZoSpecialGetVisible(&handle);
}
void SpecialObject::SetVisible(int on) {
    ZoSpecialSetVisible(&handle, on);
}
int SpecialObject::GetUserFlag() {
    return ZoSpecialGetUserFlag(&handle) ? 1 : 0;
}
void SpecialObject::SetUserFlag(int on) {
    ZoSpecialSetUserFlag(&handle, on);
}
float SpecialObject::GetRadius() {
    float centre[4] = {}, radius = 1.0f;
    ZoSpecialGetBoundingSphere(&handle, centre, &radius);
    return radius;
}
const void *SpecialObject::GetRecord() {
    return ZoSpecialGetRecord(&handle);
}
void SpecialObject::SetRecordMatrix(const VuMtx &m) {
    ZoSpecialSetBaseMatrix(&handle, &m);
}
VuMtx *SpecialObject::GetMatrix() {
    return ZoSpecialGetMatrix(&handle);
}
void SpecialObject::SetMatrix(const VuMtx &m) {
    ZoSpecialSetMatrix(&handle, &m);
}
const VuVec *SpecialObject::GetPosition() {
    return reinterpret_cast<const VuVec *>(ZoSpecialGetPos(&handle));
}
const VuVec *SpecialObject::GetWorldPosition() {
    return reinterpret_cast<const VuVec *>(ZoSpecialGetDrawnPos(&handle));
}
void SpecialObject::SetWorldPosition(const VuVec &p) {
    ZoSpecialSetDrawnPos(&handle, &p.x);
}
void SpecialObject::Draw() {
    if (VuMtx *m = ZoSpecialGetMatrix(&handle))
        ZoSpecialDrawAt(&handle, m);
}
void SpecialObject::DrawAt(const VuMtx &m) {
    ZoSpecialDrawAt(&handle, &m);
}

SpecialInstance::SpecialInstance() : EditorObject(2), matrix(ZoMtxIdentityConst), visible(1) {
    ZoSpecialClear(&special);
    name[0] = 0;
}
int SpecialInstance::GetGeomCount() {
    return ZoSpecialGetGeomCount(&special);
}
ZoMtl *SpecialInstance::GetGeomMtl(int i) {
    return ZoSpecialGetGeomMtl(&special, i);
}
void SpecialInstance::Draw() {
    if (visible && ZoSpecialExists(&special))
        ZoSpecialDrawAt(&special, &matrix);
}

// --- Subsystems -------------------------------------------------------------------

int EdSubSystemAdd(CSListHeader<EdSubSystem> *list, EdSubSystem *s) {
    return list->AddTail(s);
}

void EdSubSystemInitAll(CSListHeader<EdSubSystem> *list, uintptr_t *top, uintptr_t *end,
                        int editMode) {
    EdSubSystemAdd(list, &TheSpecialObjectManager);
    // The next link is read after Init returns, so a subsystem that Init appends is reached in the
    // same pass.
    for (EdSubSystem *s = list->head; s; s = s->next)
        s->Init(top, end, editMode);
}
void EdSubSystemLevelLoadAll(CSListHeader<EdSubSystem> *list, uintptr_t *top, uintptr_t *end) {
    for (EdSubSystem *s = list->head; s; s = s->next)
        s->LevelLoad(top, end, 0);
}
void EdSubSystemRenderAll(CSListHeader<EdSubSystem> *list) {
    for (EdSubSystem *s = list->head; s; s = s->next)
        s->Render();
}
void EdSubSystemNotifyAll(CSListHeader<EdSubSystem> *list) {
    for (EdSubSystem *s = list->head; s; s = s->next)
        s->Notify();
}

// --- The special-object manager --------------------------------------------------------

void SpecialObjectManager::Init(uintptr_t *top, uintptr_t *end, int) {
    EdClass *c = AddClass(&TheEdRegistry, "SpecialObject", this, 0);
    // Serves only for measuring offsets: it is outside the pool and in no list. Offsets count from
    // the start of SpecialInstance, and fit the object pointers because EditorObject is its first
    // base.
    static const SpecialInstance probe;
    // A size of 0 leaves the size to the type; String has none of its own, so Name gives the 32
    // bytes of its array. The type names must already be registered, as EdRef looks them up when
    // built.
    struct Member {
        const char *type, *name;
        int offset, size;
        uint32_t flags;
    } members[] = {
        {"VuMtx", "Pos", OffsetOf(probe, probe.matrix), 0, EDATTR_POSITION},
        {"ZoHSpecial", "Object", OffsetOf(probe, probe.special), 0, 0},
        {"String", "Name", OffsetOf(probe, probe.name), 32, EDATTR_NAME},
    };
    for (const Member &m : members) {
        void *at = EdCarve(top, end, sizeof(EdRef));
        if (!at || !c)
            return;
        AddMember(c, new (at) EdRef(m.type, m.name, m.offset, m.size, m.flags, nullptr));
    }
    AddObjectType(&TheEdObjectTypes, "Editor Special", this);
    AddObjectType(&TheEdObjectTypes, "Scene Special", &TheSceneObjectHelper);
}

void SpecialObjectManager::LevelLoad(uintptr_t *, uintptr_t *, int) {
    DropInstances(&instances);
    created = 0;
}

void SpecialObjectManager::Render() {
    for (SpecialInstance *s = instances.head; s; s = s->next)
        s->Draw();
}

void *SpecialObjectManager::GetNextObject(void *object) {
    SpecialInstance *s =
        object ? static_cast<SpecialInstance *>(static_cast<EditorObject *>(object))->next
               : instances.head;
    return s ? AsObject(s) : nullptr;
}

void *SpecialObjectManager::CreateObject() {
    if (instances.count >= capacity)
        return nullptr;
    SpecialInstance *s = NewInstance();
    if (!s)
        return nullptr;
    instances.AddTail(s);
    // The number counts creations and does not drop on deletion: after object0 to object2,
    // deleting object1 makes the next one object3, not a second object2.
    snprintf(s->name, sizeof s->name, "object%d", int(created));
    created++;
    return AsObject(s);
}

void SpecialObjectManager::DeleteObject(void *object) {
    if (!object)
        return;
    SpecialInstance *s = static_cast<SpecialInstance *>(static_cast<EditorObject *>(object));
    // Unlinked first, since the link is part of the instance that FreeInstance destroys.
    instances.Remove(s);
    FreeInstance(s);
}

// --- The scene-object helper --------------------------------------------------------

int SceneObjectHelper::GetNumObjects() {
    ZoGScn *scene = edGetLevelScene();
    return scene ? ZoSpecialGetCount(scene) : 0;
}

void *SceneObjectHelper::GetNextObject(void *object) {
    // The argument only tells a start from a step; the place is kept in index, so two walks cannot
    // overlap. With three specials the calls give indexes 0, 1 and 2, then null.
    if (!object)
        index = 0;
    if (index >= GetNumObjects())
        return nullptr;
    ZoSpecialGetByIndex(&current.handle, edGetLevelScene(), index++);
    return AsObject(&current);
}

// --- The object type list --------------------------------------------------------------

void AddObjectType(EdObjectTypeList *list, const char *name, EdClassInterface *iface) {
    if (list->count >= EDOBJECT_TYPES) {
        ZO_ERROR("Max Object Types Reached");
        return;
    }
    list->entries[list->count++] = {name, iface};
}

// The first match in the order of registration wins. A scene match is the helper's shared wrapper,
// so it changes with the next walk of that helper; copy its handle to keep it.
EditorObject *FindObjectByName(EdObjectTypeList *list, const char *name) {
    for (int i = 0; i < list->count; i++) {
        EdClassInterface *c = list->entries[i].iface;
        for (void *o = c->GetNextObject(nullptr); o; o = c->GetNextObject(o)) {
            EditorObject *e = static_cast<EditorObject *>(o);
            const char *n = e->GetName();
            if (n && ZoStrICmp(n, name) == 0)
                return e;
        }
    }
    return nullptr;
}

void EdObjectReset() {
    DropInstances(&TheSpecialObjectManager.instances);
    TheSpecialObjectManager.created = 0;
    TheSpecialObjectManager.capacity = EDSPECIAL_CAPACITY;
    // Wipes only the link base, leaving the manager's other parts alone, so that
    // EdSubSystemInitAll can append it to the emptied list again.
    static_cast<CSListLink<EdSubSystem> &>(TheSpecialObjectManager) = {};
    TheEdSubSystems.Clear();
    TheSceneObjectHelper.current = SpecialObject();
    TheSceneObjectHelper.index = 0;
    TheEdObjectTypes = EdObjectTypeList{};
}
