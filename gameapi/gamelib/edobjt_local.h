#pragma once
// The scenery objects' one state record, shared by their source files.
#include "gameapi/edtools/edpick.h"
#include "gameapi/gamelib/edobjt.h"

struct ZoAnimData;
struct EduiMenu;
struct ZoMtl;

struct ObjtState {
    ZoGScn *scene;
    int nextFree;
    float ticks; // the accumulated ticks of every update
    ObjtRecord records[OBJT_MAX_OBJECTS];
    ObjtInstance instances[OBJT_MAX_OBJECTS];
    ObjtAnimState anims[OBJT_MAX_OBJECTS];
    ZoAnimData *data[OBJT_MAX_OBJECTS];
    ObjtEditorState editor;
    // The editor's own.
    EduiMenu *options; // made by init, kept until exit
    EduiMenu *open;    // the root of the open chain, or null
    EduiMenu *pendingClose;
    bool closeAll; // once the menu update has returned
    ZoMtl *materials[2];
    EditorDescriptor descriptor = edpickRow(
        "Object Editor", "objt",
        {edobjtInit, edobjtExit, edobjtEnter, nullptr, edobjtEditorUpdate, edobjtEditorDraw});
};
extern ObjtState objt;

inline bool ObjtSlotInUse(int slot) {
    return slot >= 0 && slot < OBJT_MAX_OBJECTS && objt.records[slot].special != -1;
}
void ObjtFreeSlot(int slot);
int edobjtSpecialObjectIndex(int special); // the object index of its scene instance, or -1
