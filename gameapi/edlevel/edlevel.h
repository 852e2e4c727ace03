#pragma once
// The level editor's one object: the cursor, the per-frame input, the level
// scene whose specials the editors offer, and the frame's help and
// information panels, which the property controls and tools fill.
#include <cstdint>

#include "gameapi/edlevel/edbase.h"
#include "gameapi/edlevel/edtool.h"
#include "zomath.h"

struct EduiMenu;
struct ZoGScn;

constexpr int EDLEVEL_LINES = 32;
constexpr int EDLEVEL_TEXT = 1024;

struct EdLevel {
    VuVec cursor;
    int32_t cameraEnabled;
    int32_t menuEnabled;
    int32_t editMode;
    EdInput input;
    ZoGScn *scene;
    char text[EDLEVEL_TEXT];
    int32_t textUsed;
    const char *infoLines[EDLEVEL_LINES];
    const char *helpLines[EDLEVEL_LINES];
    int32_t helpPriority[EDLEVEL_LINES];
    const char *buttonNames[EDLEVEL_LINES];
    EditorSettings settings;
    EduiMenu *rootMenu;
};
extern EdLevel TheEdLevel;

void EdLevelReset();                                  // program-start state
void EdLevelBeginFrame(EdLevel *);                    // empty panels, every help priority 0
const char *EdLevelAddText(EdLevel *, const char *s); // null when the buffer is full
void EdLevelAddHelp(EdLevel *, int priority, uint32_t mask, const char *text);
void EdLevelAddInfo(EdLevel *, const char *s);
void EdLevelMenuClose(EduiMenu *menu, EduiMenu *parent);
void EdLevelMenuDone(EduiMenu *menu);
