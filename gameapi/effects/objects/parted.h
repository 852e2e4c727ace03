#pragma once
// The PART editor: places, picks, moves, rotates and deletes PART emitters
// at the editor camera's point, groups several for a rotated paste, and
// edits the types and their lists through its menus. Registered with the
// editor manager as "PART Editor" (id "part").
#include <cstdint>

#include "gameapi/effects/objects/part.h"

struct EditorDescriptor;
struct EduiMenu;
struct EduiItem;
struct ZoPad;
struct DebrisType;

EditorDescriptor *PartEdDescriptor();
void PartEdReset(); // menus freed, the state back to its start (called by PartReset)

// ---- Hooks ----
void PartEdInit();
void PartEdExit();
void PartEdEnter();
int PartEdUpdate(ZoPad *pad, float seconds); // 1: leave the editor
void PartEdDraw(int a, int b);

// ---- Core ----
void PartEditorUpdate(ZoPad *pad);
void PartEditorInfoBox();
void PartEditorDraw();
void PartEditorSelectNearest(float maxDistanceSquared);
void PartEditorGroupGrab();
void PartEditorGroupPaste();
int PartEditorPasteOne(const ZoVec *position, int source); // the copy, or -1
void PartTypeSetDefaults(int type);
void PartEditorCopyType(EduiMenu *menu, EduiItem *item, uint32_t held);
void PartEditorDeleteType(EduiMenu *menu, EduiItem *item, uint32_t held);
void PartEditorGradientSet();
void PartEditorRecountDebris(DebrisType *type);
void PartEditorRestartKeys();

// ---- Menus and pages ----
void PartEdOpenMainMenu();
void PartPageStart(int page);
void PartPageStop(int page);
int PartEdAddType(int list); // the new slot, or -1 when the table is full

// Operations offered to the editor's users; nothing in the game calls them.
void PartEdFreeAllEmitters();
void PartEdFreeEmitter(int index);
int PartEdAllocEmitter(const ZoVec *position, int type);
void PartEdSetEmitterType(int index, int type);
void PartEdStopEmitterDebris(int index);
void PartEdClearUsedPages();
void PartEdSetRefPoint(ZoVec *point);
int PartEdFindInstance(const char *name, ZoGScn *scene);
int PartEdFindWorldInstance(const char *name);
void PartEdResetEmitterKeys();
void PartEdPlaceEmitter(int index, const ZoVec *position);
void PartEdClearSelection();
void PartEdClearTypeTable();

// The debris-type menus: no menu of the editor opens them; each opens under
// the given parent (or as the root menu when there is none).
enum PartEdDebrisMenu {
    PARTED_DM_COLOUR,
    PARTED_DM_JIBBER,
    PARTED_DM_BOUNCE,
    PARTED_DM_GHOSTS,
    PARTED_DM_STAR,
    PARTED_DM_DAMAGE,
    PARTED_DM_DAMAGE_FLAGS,
    PARTED_DM_SPHERES,
    PARTED_DM_TORUS,
    PARTED_DM_SIZE,
    PARTED_DM_ROTATION,
    PARTED_DM_REPEAT_BOX,
    PARTED_DM_START_VELOCITY,
    PARTED_DM_SCALE,
    PARTED_DM_TEXTURE,
    PARTED_DM_TEXTURE_SELECT,
    PARTED_DM_GENSORT,
    PARTED_DM_RENDER,
    PARTED_DM_DRAW_FLAG,
    PARTED_DM_TEST_PAGE,
    PARTED_DM_DPAD_MODE,
    PARTED_DM_INFO_STYLE,
    PARTED_DM_COUNT
};
void PartEdOpenDebrisMenu(int which, EduiMenu *parent);

// ---- State, for the tests and the panel ----
struct PartEdView {
    int curTypeIndex, curEmitterIndex, curList;
    int groupMode, grabCount, enclosedCount, groupAngle;
    float encloseRadius, offset;
    int editEmitAngles[3];
    int gravity[2], reflection[2];
    int dpadMode, infoBoxStyle, superScale, instanceFilter;
    const char *filterString;
    float scaleFactor;
};
PartEdView PartEdGetView();
// The info box's lines as the latest draw printed them.
struct PartEdInfoLine {
    int x, y;        // 2D units
    uint32_t colour; // the font colour word
    char text[64];
};
int PartEdInfoLines(const PartEdInfoLine **lines);
EduiMenu *PartEdRootMenu();
EduiMenu *PartEdMenu(const char *title); // a live menu of the editor by title
void PartEdSetDpadMode(int mode);
void PartEdSetScaleFactor(float factor);
