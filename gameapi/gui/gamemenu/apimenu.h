#pragma once
// The memory-card menus: a table of menu definitions (four callbacks each)
// and a stack of at most ten entries, of which only the top menu is updated
// and drawn; key repeat, the fixed texts, the colours and the fade-in.
#include <cstdint>

struct ApiMenuEntry;
typedef void (*ApiMenuFn)(ApiMenuEntry *entry);
typedef void (*ApiMenuSlotsFn)(ApiMenuEntry *entry, float y);

struct ApiMenuDef {
    int32_t id;
    ApiMenuFn open, draw, update, close;
    int16_t keptColumn, keptRow; // -1: not kept
    int8_t wrap;
};

// This frame's input as the update callback sees it.
struct ApiMenuInput {
    int32_t row, column, previous, held, pressed, rows, columns;
    int32_t up, down, left, right, accept, back;
    int32_t heldUp, heldDown, heldLeft, heldRight;
    int32_t extra1, extra2, l1, r1;
};

struct ApiMenuEntry {
    float timeOpen, timeSinceMove;
    int16_t column, row;
    int16_t columnMin, rowMin, columnMax, rowMax;
    int16_t menu;         // definition index, -1 none
    float repeatTimer[4]; // up, down, left, right
    uint8_t repeatCount[4];
    ApiMenuInput in;
    int32_t itemCounter;
    float itemX, itemY, itemZ;
};

constexpr int APIMENU_STACK = 10;
constexpr int APIMENU_DEFS = 100;
constexpr int APIMENU_BUILT_IN = 21;
constexpr int APIMENU_TEXTS = 57;
constexpr float APIMENU_SPACING = -0.10664f;

enum ApiMenuColour {
    APIMENU_TEXT,
    APIMENU_ITEM,
    APIMENU_TITLE,
    APIMENU_WARNING,
    APIMENU_HIGHLIGHT,
    APIMENU_SELECTED
};

extern const char *const ApiMenuTexts[APIMENU_TEXTS];

void apimenuStateReset(); // the whole module back to its start
void apimenuInit(const ApiMenuDef *added, int count, int option, ApiMenuSlotsFn slots, int fadeIn,
                 int dropShadow);
void apimenuReset();
void apimenuColours(const uint8_t colours[18]);
ApiMenuEntry *apimenuOpen(int id, int startRow, int ignored = 0);
void apimenuClose();
void apimenuPop();
int apimenuUpdate(int held, int pressed, int stickHeld, int stickPressed, int extra1Mask,
                  int extra2Mask, int acceptMask, int backMask, float frameTime);
void apimenuDraw(int ignored);
void apimenuItem(ApiMenuEntry *entry, const char *text, int alpha);

// For the screens and the text printer.
int apimenuMeasuring();
int apimenuAlpha();
float apimenuFade();
void apimenuFadeRestart();
ApiMenuEntry *apimenuTop();
int apimenuTopId();   // the top menu's id, 0 when none
int apimenuIdBelow(); // the id of the menu below the top, 0 when none
int apimenuDepth();
const uint8_t *apimenuColour(int which);
void apimenuSetTitle(const char *title);
void apimenuSetResult(int result);
int apimenuDropShadow();
// A message: the wrapping printer, centred unless align says otherwise.
void apimenuText(const char *text, int colour, float y, int maxLines, float wrap, int align = 0);
void apimenuLine(const char *text, int colour, float y); // single line, centred
void apimenuCancel(ApiMenuEntry *entry);                 // "Cancel" as the bottom item
void apimenuDrawSlots(ApiMenuEntry *entry, float y);
ApiMenuSlotsFn apimenuSlotsDrawer();

// The screens' state.
struct ApiMenuScreens {
    int32_t overwrite, startupState, directSave;
    int32_t latchFormat, latchDelete, latchSave, latchLoad, latchRemoved;
    int32_t updateResult;
};
extern ApiMenuScreens &ApiScreens;
extern const ApiMenuDef ApiMenuBuiltIn[APIMENU_BUILT_IN];
void apimenuScreensReset();
