#pragma once
// The class editor: the level editor's default editor. It edits the
// objects of every registered class through their class interfaces, keeps
// the current, hovered and pending objects, and hands its frame to the
// current tool.
#include <cstdint>

#include "gameapi/edlevel/edbase.h"
#include "gameapi/edlevel/edregistary.h"

struct EduiMenu;

struct EdObjectRef {
    EdClass *cls;
    void *object;
    bool operator==(const EdObjectRef &o) const { return cls == o.cls && object == o.object; }
    bool operator!=(const EdObjectRef &o) const { return !(*this == o); }
};

// An attribute of an object of a class (searched through nested members);
// 0 when the class has none.
int EdGetObjectAttribute(const EdObjectRef &r, uint32_t mask, int type, void *buffer, int size);
int EdSetObjectAttribute(const EdObjectRef &r, uint32_t mask, int type, const void *buffer,
                         int size);

class ClassEditor : public BaseEditor {
  public:
    void Init(uintptr_t *top, uintptr_t *end, int mode) override;
    const char *GetName() override { return "Class Editor"; }
    int ReadBlock(uint8_t **) override { return 0; }
    void Serialise(EdStream *stream) override;
    void Refresh() override;
    void Update(EdInput *input) override;
    void Draw() override;
    void AddMenuItems(EduiMenu *menu) override;

    int FindObject(const VuVec &cursor, EdObjectRef *out, int requireInside);
    int CycleObjects(const VuVec &cursor, EdObjectRef *out, const EdObjectRef &current);
    void ConfirmDestroy(const EdObjectRef &r);
    int NewObject() { return 0; }
    int CloneObject(const EdObjectRef &source);
    int AddObject(EdClass *c);
    int AddObjectOfClass(int classIndex);
    void RemoveObject(EdObjectRef *r);

    CSListHeader<EdTool> toolList;
    EdTool *currentTool = nullptr;
    EdObjectRef current{};
    EdObjectRef hover{};
    EdObjectRef pending{};
    EduiMenu *confirmMenu = nullptr;

    void NameAndPlace(const EdObjectRef &r); // after every create or copy
    void Forget(const EdObjectRef &r);       // clears hover and current that refer to it
};
extern ClassEditor &TheClassEditor; // EdLevelModule.classEditor

void EdClassEditorReset(); // the class editor and its tools back to their start
