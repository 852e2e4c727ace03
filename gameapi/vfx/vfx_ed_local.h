#pragma once
// The VFX editor's module state: one record, reset by VFXEd_Reset.
#include "gameapi/edtools/edman.h"
#include "gameapi/vfx/vfx_ed.h"
#include "zocamera.h"

struct ZoQFnt;

EditorDescriptor VFXEd_PickerRow(); // "VFX Editor", id "VFX0", unlinked

struct VfxEditorState {
    EditorDescriptor descriptor = VFXEd_PickerRow(); // the editor's row in the editor picker
    int32_t editing;
    int32_t levelHidden;
    VfxDescription *current;
    int16_t padMode;
    int16_t selectedKey;
    int16_t sameTimeIndex;
    int16_t previewHandle;
    int16_t particlesChanged;
    EduiMenu *keyMenu;
    float previewDistance;
    int32_t spinAngle;
    int16_t spin;
    ZoQFnt *font;
    float time;
    float timelineLength;
    uint32_t keyColours[8];
    uint32_t itemColours[4];
    EduiMenu *currentMenu;
    EduiMenu *mainMenu;
    float scaleFactor;
    int32_t randomSeed;
    VfxKey clipboard;
    VuMtx previewMatrix;
    VuVec moveRight, moveUp, moveForward;
    VuMtx editMatrices[14];
    VuVec keyOrigin;
    ZoCamera camera;
    int32_t cameraHeld; // the camera was taken by an enter
    // Menus closed by a handler of their own, freed at the next update, so
    // no toolkit code runs on a freed menu; and a message for the "Edit
    // key" menu that waits until the keyboard that asked for it has closed.
    EduiMenu *bin[16];
    int32_t binCount;
    const char *pendingMessage;
};

extern VfxEditorState VfxEd;
