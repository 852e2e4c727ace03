#pragma once
// The anim records' one state record, shared by their source files.
#include "gameapi/edtools/edpick.h"
#include "gameapi/gamelib/edanim.h"

struct EduiMenu;
struct ZoCamera;
struct ZoMtl;

struct AnimState {
    AnimRecord records[ANIM_MAX_RECORDS];
    AnimSet sets[ANIM_SETS];
    int inUse;
    int search;
    uint32_t tickCounter;
    int *captureCounter;
    AnimEditorState editor;
    // The editor's own.
    EduiMenu *options;
    EduiMenu *open;
    EduiMenu *pendingClose; // a choice's menu, closed after the menu update
    ZoCamera *cubeCamera;
    ZoMtl *materials[2];
    EditorDescriptor descriptor = edpickRow(
        "Anim Editor", "anim",
        {edanimInit, edanimExit, edanimEnter, nullptr, edanimEditorUpdate, edanimEditorDraw});
};
extern AnimState anm;

inline bool AnimRecordInUse(int i) {
    return i >= 0 && i < ANIM_MAX_RECORDS && anm.records[i].special != -1;
}
ZoGScn *AnimRecordScene(int record); // its set's scene, else the level scene
// The special's rest position in a scene; false without one.
bool AnimSpecialPos(ZoGScn *scene, int special, ZoVec *out);
void AnimResolveParticles(int record); // unresolvable ones removed
