#pragma once
// Editor objects (anything the level editor can select, move, hide and
// draw) over the engine's specials, the editor subsystems that hear the
// set-up, every level load and every view, the special-object manager
// (the class "SpecialObject" of placed instances, at most 100 a level) and
// the scene-object helper over the level scene's specials.
#include <cstdint>

#include "gameapi/edlevel/edlist.h"
#include "gameapi/edlevel/edregistary.h"
#include "zomath.h"
#include "zospecial.h"

struct ZoMtl;

class EditorObject {
  public:
    explicit EditorObject(int k = 0) : kind(k) {}
    virtual ~EditorObject() = default;
    virtual const ZoHSpecial *GetHandle() { return nullptr; }
    virtual int IsValid() { return 1; }
    virtual const char *GetName() { return "No Name"; }
    virtual int GetGeomCount() { return 0; }
    virtual ZoMtl *GetGeomMtl(int) { return nullptr; }
    virtual int IsVisible() { return 1; }
    virtual void SetVisible(int) {}
    virtual int GetUserFlag() { return 1; }
    virtual void SetUserFlag(int) {}
    virtual float GetRadius() { return 1.0f; }
    virtual const void *GetRecord() { return nullptr; }
    virtual void SetRecordMatrix(const VuMtx &) {}
    virtual VuMtx *GetMatrix() { return nullptr; }
    virtual void SetMatrix(const VuMtx &) {}
    virtual const VuVec *GetPosition() { return nullptr; }
    virtual void SetPosition(const VuVec &) {}
    virtual const VuVec *GetWorldPosition() { return nullptr; }
    virtual void SetWorldPosition(const VuVec &) {}
    virtual void Draw() {}
    virtual void DrawAt(const VuMtx &) {}

    int32_t kind;
};

// Base of objects taken from a fixed pool of their class.
class StaticPoolAllocator {
  public:
    virtual ~StaticPoolAllocator() = default;
};

// A special of the level scene.
class SpecialObject : public MemBufferAllocator, public EditorObject {
  public:
    SpecialObject();
    explicit SpecialObject(const ZoHSpecial &h);
    SpecialObject(const SpecialObject &o);
    SpecialObject &operator=(const SpecialObject &) = default;

    const ZoHSpecial *GetHandle() override { return &handle; }
    int IsValid() override;
    const char *GetName() override;
    int GetGeomCount() override;
    ZoMtl *GetGeomMtl(int i) override;
    int IsVisible() override;
    void SetVisible(int on) override;
    int GetUserFlag() override;
    void SetUserFlag(int on) override;
    float GetRadius() override;
    const void *GetRecord() override;
    void SetRecordMatrix(const VuMtx &m) override;
    VuMtx *GetMatrix() override;
    void SetMatrix(const VuMtx &m) override;
    const VuVec *GetPosition() override;
    const VuVec *GetWorldPosition() override;
    void SetWorldPosition(const VuVec &p) override;
    void Draw() override;
    void DrawAt(const VuMtx &m) override;

    ZoHSpecial handle;
};

// A special placed with the editor: drawn at its own matrix while visible.
class SpecialInstance : public EditorObject,
                        public StaticPoolAllocator,
                        public CSListLink<SpecialInstance> {
  public:
    SpecialInstance();
    int GetGeomCount() override;
    ZoMtl *GetGeomMtl(int i) override;
    void Draw() override;

    VuMtx matrix;
    ZoHSpecial special;
    char name[32];
    int32_t visible;
};

// Editor code that hears the level editor's set-up, each level load and each view.
class EdSubSystem : public CSListLink<EdSubSystem>, public MemBufferAllocator {
  public:
    virtual ~EdSubSystem() = default;
    virtual void Init(uintptr_t *, uintptr_t *, int) {}
    virtual void LevelLoad(uintptr_t *, uintptr_t *, int) {}
    virtual void Notify() {}
    virtual void Render() {}
};

extern CSListHeader<EdSubSystem> &TheEdSubSystems; // EdLevelModule.subSystems
int EdSubSystemAdd(CSListHeader<EdSubSystem> *list, EdSubSystem *s);
// Adds the special-object manager, then Init on every subsystem in order.
void EdSubSystemInitAll(CSListHeader<EdSubSystem> *list, uintptr_t *top, uintptr_t *end,
                        int editMode);
void EdSubSystemLevelLoadAll(CSListHeader<EdSubSystem> *list, uintptr_t *top, uintptr_t *end);
void EdSubSystemRenderAll(CSListHeader<EdSubSystem> *list);
void EdSubSystemNotifyAll(CSListHeader<EdSubSystem> *list);

constexpr int EDSPECIAL_CAPACITY = 100;

class SpecialObjectManager final : public EdSubSystem, public EdClassInterface {
  public:
    void Init(uintptr_t *top, uintptr_t *end, int editMode) override;
    void LevelLoad(uintptr_t *top, uintptr_t *end, int) override;
    void Render() override;

    int GetNumObjects() override { return instances.count; }
    void *GetNextObject(void *object) override;
    void *CreateObject() override;
    void DeleteObject(void *object) override;

    int32_t capacity = EDSPECIAL_CAPACITY;
    CSListHeader<SpecialInstance> instances;
    int32_t created = 0; // live instances of this level, named in creation order
};
extern SpecialObjectManager &TheSpecialObjectManager; // EdLevelModule.specialObjects

class SceneObjectHelper final : public EdClassInterface {
  public:
    int GetNumObjects() override;
    void *GetNextObject(void *object) override; // one object, re-pointed at each step
    void *CreateObject() override { return nullptr; }
    void DeleteObject(void *) override {}

    SpecialObject current;
    int32_t index = 0;
};
extern SceneObjectHelper &TheSceneObjectHelper; // EdLevelModule.sceneObjects

// The sources of objects named by other objects.
constexpr int EDOBJECT_TYPES = 16;
struct EdObjectType {
    const char *name;
    EdClassInterface *iface;
};
struct EdObjectTypeList {
    EdObjectType entries[EDOBJECT_TYPES];
    int32_t count;
};
extern EdObjectTypeList &TheEdObjectTypes; // EdLevelModule.objectTypes
void AddObjectType(EdObjectTypeList *list, const char *name, EdClassInterface *iface);
EditorObject *FindObjectByName(EdObjectTypeList *list, const char *name);

// The subsystem list, the manager, the helper, the type list and the
// instance pool back to their start.
void EdObjectReset();
