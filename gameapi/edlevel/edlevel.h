#pragma once
// The level editor's one object: its editors (the class editor, then the
// spline editor), the cursor, the per-frame input, the level scene whose
// specials the editors offer, the frame's help and information panels,
// which the property controls and tools fill, the settings, and the 64 KB
// reserve that holds the editor file while it is read or written.
//
// The file: a ".job" block stream (version 3: "FileInfo", "Settings",
// "Editors" with one block per editor), else the older ".led" file of
// numbered blocks inside one FB_FILE block. Reading runs on the loading
// thread at every level load; the editor itself, its menus and saving run
// on the main thread.
#include <cstdint>

#include "gameapi/edlevel/edbase.h"
#include "gameapi/edlevel/edtool.h"
#include "gameapi/edtools/edui.h"
#include "zomath.h"

struct EduiMenu;
struct EduiItem;
struct EditorDescriptor;
struct ZoGScn;
struct ZoMtl;
struct ZoPad;

constexpr int EDLEVEL_LINES = 32;
constexpr int EDLEVEL_TEXT = 1024;
constexpr int EDLEVEL_NAME = 128;
constexpr uint32_t EDLEVEL_RESERVE = 0x10000;
constexpr int FB_FILE = 1;
constexpr int EDLEVEL_JOB_VERSION = 3;

struct EdPanelLayout {
    int32_t screenWidth, screenHeight;
    uint32_t textColour, boxColour;
};

struct EdLevel {
    VuVec cursor;
    int32_t cameraAngleX, cameraAngleY;
    int32_t previousAngleY;
    int32_t cameraEnabled;
    int32_t menuEnabled;
    int32_t editMode;
    EdInput input;
    ZoGScn *scene;
    CSListHeader<BaseEditor> editors;
    BaseEditor *currentEditor;
    char levelFileName[EDLEVEL_NAME];
    char jobFileName[EDLEVEL_NAME];
    int32_t saveCount;
    uintptr_t reserveTop, reserveStart, reserveEnd;
    char text[EDLEVEL_TEXT];
    int32_t textUsed;
    const char *infoLines[EDLEVEL_LINES];
    EdPanelLayout infoLayout;
    const char *helpLines[EDLEVEL_LINES];
    int32_t helpPriority[EDLEVEL_LINES];
    EdPanelLayout helpLayout;
    const char *buttonNames[EDLEVEL_LINES];
    EditorSettings settings;
    EduiMenu *rootMenu;
};
extern EdLevel &TheEdLevel;                     // EdLevelModule.level
extern EditorDescriptor &LevelEditorDescriptor; // "Level Editor", id "LEV1"
EditorDescriptor EdLevelPickerRow();

void EdLevelReset(); // program-start state: no editors, no file, nothing open

void EdLevelInit(EdLevel *, uintptr_t *top, uintptr_t *end, int editMode);
// 1 when a file was read, 0 when none could be loaded; a null name keeps the previous one.
int EdLevelReadData(EdLevel *, const char *ledName, uintptr_t *top, uintptr_t *end);
int EdLevelReadJob(EdLevel *, const char *jobName, EdMemPool *objects, EdMemPool *file);
int EdLevelWriteJob(EdLevel *, const char *jobName, EdMemPool *file); // 1 on success
void EdLevelReadOldFile(EdLevel *, uint8_t **cursor);
int EdLevelSave(EdLevel *); // the result of EdLevelWriteJob
void EdLevelAddEditor(EdLevel *, BaseEditor *editor);
// The ".job" name of a ".led" name: the part after the last '.' replaced.
void EdLevelJobName(char *out, int size, const char *ledName);

void EdLevelBeginFrame(EdLevel *);                    // empty panels, every help priority 0
const char *EdLevelAddText(EdLevel *, const char *s); // null when the buffer is full
void EdLevelAddHelp(EdLevel *, int priority, uint32_t mask, const char *text);
void EdLevelAddInfo(EdLevel *, const char *s);
void EdLevelMenuClose(EduiMenu *menu, EduiMenu *parent);
// A sub-menu of parent, offset from it, closed by EdLevelMenuClose.
EduiMenu *EdLevelSubMenu(EduiMenu *parent, const char *title);
// A sub-menu with a command for every entry of a chain of named entries;
// choosing one calls chosen with the entry as the item's id.
template <class T>
EduiMenu *EdLevelNamedMenu(EduiMenu *parent, const char *title, T *head,
                           const EduiColourSet *colours, EduiCallback chosen) {
    EduiMenu *m = EdLevelSubMenu(parent, title);
    if (m)
        for (T *t = head; t; t = t->next)
            eduiMenuAddItem(m, eduiItemCreateCommand(t, colours, 0, 0, chosen, t->GetName()));
    return m;
}
void EdLevelMenuDone(EduiMenu *menu);
int EdLevelUpdate(EdLevel *, ZoPad *pad, float frameTime); // 1: back to the editor list
void EdLevelDraw(EdLevel *);
void EdLevelOpenRootMenu(EdLevel *); // the "Level Editor" menu, as Square opens it
ZoMtl *EdLevelMaterial(int i);       // the panels' 2D materials (null before the descriptor's init)

// Item callbacks: the item's id points at the value served.
void EdLevelItemSetFloat(EduiMenu *menu, EduiItem *item, uint32_t held);
void EdLevelItemSetInt(EduiMenu *menu, EduiItem *item, uint32_t held);
void EdLevelItemSetText(EduiMenu *menu, EduiItem *item, uint32_t held);
void EdLevelItemToggle(EduiMenu *menu, EduiItem *item, uint32_t held);
