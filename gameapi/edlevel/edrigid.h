#pragma once
// The level editor's physics objects: the class "Rigid" (old name
// "EdRigidBody"), a box body of mass 10 that remembers where the editor
// placed it; its member "Object" ties it to a special of the level scene.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edregistary.h"

class RigidBody;
class KovoScene;

class Rigid final : public EditorObject, public KovoMem<Rigid> {
  public:
    Rigid();
    ~Rigid() override; // destroys the body

    const char *GetName() override;
    float GetRadius() override;
    const void *GetRecord() override { return &placement; }
    void SetRecordMatrix(const VuMtx &m) override { placement = m; }
    VuMtx *GetMatrix() override;
    void SetMatrix(const VuMtx &m) override;
    const VuVec *GetPosition() override;
    void SetPosition(const VuVec &p) override;
    const VuVec *GetWorldPosition() override;
    void SetWorldPosition(const VuVec &p) override;

    Rigid *next = nullptr;
    Rigid *prev = nullptr;
    RigidBody *body = nullptr;
    VuMtx placement;
};

class RigidHelper final : public EdClassInterface {
  public:
    int GetNumObjects() override { return count; }
    void *GetNextObject(void *object) override;
    void *CreateObject() override { return static_cast<EditorObject *>(Create()); }
    void DeleteObject(void *object) override; // unlinks; the caller destroys it
    void DrawObject(void *object, int selected) override;
    void RefreshObjects() override { StopBodies(); }
    void Spare() override { StartBodies(); }

    Rigid *Create();
    void Delete(Rigid *r);
    void StopBodies(); // every body at its placement, out of the world
    void StartBodies();
    void ResetAll(); // every body at its placement, in the world
    void RemoveAll();
    void AddAll();
    void ResetBodies();
    void Clear(); // forgets the objects; they go with the level's pool

    static void SetWorld(KovoScene *w);

    KovoScene *world = nullptr;
    Rigid *head = nullptr;
    int32_t count = 0;
};
extern RigidHelper &TheRigidHelper; // EdLevelModule.rigid

// Members addressed by index instead of offset.
class EdRefRigid final : public EdRef {
  public:
    using EdRef::EdRef;
    int GetMember(void *object, int type, void *buffer, int bufferSize) override;
    int SetMember(void *object, int type, const void *buffer, int bufferSize) override;
};

// Registers "Rigid"; the references are placed from *cursor (16-byte steps), which advances.
void RegisterRigidClass(uintptr_t *cursor);
void EdRigidReset(); // no world, no objects listed
