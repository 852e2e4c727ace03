#pragma once
// The PART editor's one state record and the helpers its files share.
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/effects/objects/parted.h"

struct ZoMtl;
struct DebrisType;

// Every menu the editor builds, one reference each.
enum PartEdMenuKind {
    PEM_MAIN,
    PEM_EMITTER_TYPE,
    PEM_TYPE_LIST,
    PEM_DATA,
    PEM_TYPE_NAME,
    PEM_SWITCH,
    PEM_SWITCH_TYPE,
    PEM_SUPER_SCALE,
    PEM_MESSAGE,
    PEM_INSTANCE_SELECT,
    PEM_SCENE_LIST,
    PEM_INSTANCE_SETTINGS,
    PEM_MAX_LIFE,
    PEM_ORIENTATION,
    PEM_FLAGS,
    PEM_TINT,
    PEM_EMITTER_SETTINGS,
    PEM_EMITTER_VALUE, // the one open menu of "Emitter Settings"
    PEM_DEBRIS_SETTINGS,
    PEM_DEBRIS_SLOT,
    PEM_DEBRIS_LIST,
    PEM_PART_LIST,
    PEM_SOUNDS,
    PEM_SOUND_SLOT,
    PEM_SOUND_ID,
    PEM_SOUND_CONTROL,
    PEM_DEBRIS_FIRST, // then one per PartEdDebrisMenu
    PEM_COUNT = PEM_DEBRIS_FIRST + PARTED_DM_COUNT
};

constexpr int PARTED_GRAB = 8;
constexpr int PARTED_INFO_LINES = 8;

// Items the debris-type menus read back.
enum PartEdItemRef {
    PEI_COLOUR_GRAD,
    PEI_ALPHA_GRAD,
    PEI_JIBBER, // four
    PEI_SIZE_WIDTH = PEI_JIBBER + 4,
    PEI_SIZE_HEIGHT,
    PEI_SIZE_MIN,
    PEI_SIZE_MAX,
    PEI_ROT_GRAD,
    PEI_ROT_MIN,
    PEI_ROT_MAX,
    PEI_COLLISION_GRAD,
    PEI_TORUS_GRAD,                  // three
    PEI_REPEAT = PEI_TORUS_GRAD + 3, // three
    PEI_COUNT = PEI_REPEAT + 3
};

EditorDescriptor PartEdPickerRow(); // the picker row; PartEdDescriptor gives the live one

struct PartEditorState {
    int32_t curTypeIndex = -1;
    PartType *curType = nullptr;
    int32_t curEmitterIndex = -1;
    PartEmitter *curEmitter = nullptr;
    uint8_t curList = 0;
    EduiMenu *rootMenu = nullptr;
    EduiMenu *menus[PEM_COUNT] = {};
    int32_t superScale = 1;
    int32_t instanceFilter = 0;
    char filterString[16] = "PART";
    int32_t firstEnter = 0;
    int32_t editEmitAngles[3] = {}; // Z, Y, X
    ZoMtl *lineMaterial = nullptr, *fillMaterial = nullptr;
    // The cursor: the editor camera's point and angles.
    ZoVec cursor{};
    int cursorAngleX = 0, cursorAngleY = 0;
    int32_t gravity[2] = {};
    float offset = 0.0f;
    int32_t reflection[2] = {};
    int32_t dpadMode = 0;
    int32_t infoBoxStyle = 0;
    int32_t groupMode = 0;
    float encloseRadius = 0.2f;
    int32_t grabbed[PARTED_GRAB] = {};
    int32_t grabCount = 0;
    ZoVec grabPoint{};
    int32_t groupAngle = 0;
    int32_t enclosedCount = 0;
    int32_t pastedCount = 0;
    // The type settings menus.
    int32_t instanceSceneChoice = 1;
    int32_t debrisSlot = 0;
    int32_t debrisListChoice = 0;
    int32_t partListChoice = 0;
    int32_t typeListChoice = 0; // the list the open type list shows
    int32_t soundSlot = 0;
    EduiItem *nullItem = nullptr;
    // The debris-type menus.
    float scaleFactor = 1.0f;
    int32_t xzLock = 1;
    EduiItem *items[PEI_COUNT] = {};
    PartEdInfoLine info[PARTED_INFO_LINES] = {};
    int32_t infoCount = 0;
    // A menu closed while the menus update ends after the update.
    bool menusUpdating = false;
    bool endAfterUpdate[PEM_COUNT] = {};
    uint32_t textColour = 0x80000000; // the info panel's next line
    // While a menu is built its items' first calls store their own values only.
    bool buildingMenu = false;
    EditorDescriptor descriptor = PartEdPickerRow();
};
extern PartEditorState pe;

// Colours: the manager's set for normal items, a grey set for disabled ones.
const EduiColourSet *PartEdColours();
const EduiColourSet *PartEdDisabledColours();
void *PartEdFont(); // the manager's context word

// A menu of the editor at its place (70, 70, or under the parent), held in
// its reference; null when it is already there or memory is short.
EduiMenu *PartEdNewMenu(PartEdMenuKind kind, int w, int h, const char *title, EduiMenu *parent);
// Opens a built menu under the parent's chain (the root when no parent).
void PartEdShow(EduiMenu *menu, EduiMenu *parent);
void PartEdCloseMenu(EduiMenu *menu, EduiMenu *parent); // every menu's close callback
void PartEdEndMenu(PartEdMenuKind kind);                // closes and frees it and its children
void PartEdEndAll();                                    // every menu of the root's chain
EduiItem *PartEdCommand(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id = 0,
                        bool enabled = true);
EduiItem *PartEdChoice(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, bool selected,
                       int group = 1, bool enabled = true);
EduiItem *PartEdToggle(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, bool on);
EduiItem *PartEdFloat(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, float lo,
                      float hi, float value);
EduiItem *PartEdInt(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, int lo, int hi,
                    int value);
intptr_t PartEdId(const EduiItem *item);
float PartEdValue(const EduiItem *item);
bool PartEdOn(const EduiItem *item);
void PartEdMessage(EduiMenu *parent, const char *text);

// The current emitter's debris type and key (null / -1 without one).
DebrisType *PartEdTargetDebris();
void PartEdSelect(int emitter); // -1: none; loads the editor values from the emitter
void PartEdRefreshCurrent();    // the current records follow the indices
void PartEdOpenTypeMenu(int which, EduiMenu *parent); // the settings menus of the main menu
void PartEdResetDebrisItems();
