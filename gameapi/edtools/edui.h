#pragma once
// The editors' menu toolkit: titled, scrolling menus of typed items drawn on
// the overlay, opened as a chain (root, its open sub-menu, ...). The pad
// drives only the deepest open menu; the whole chain is drawn. Positions are
// cells: columns of 16 and rows of 8 units of the 2D drawing space. Each item
// type brings its own input, draw and destroy functions.
#include <cstdint>

#include "zofile.h"

struct ZoPad;
struct ZoMtl;
struct EduiMenu;
struct EduiItem;

struct EduiColourSet {
    uint32_t text, selectedText, background, selectedBackground;
};
static_assert(sizeof(EduiColourSet) == 16);

typedef void (*EduiCallback)(EduiMenu *menu, EduiItem *item, uint32_t held);
typedef int (*EduiHookFn)(EduiMenu *menu, EduiItem *item, uint32_t held, uint32_t pressed);
typedef int (*EduiInputFn)(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
typedef int (*EduiDrawFn)(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
typedef void (*EduiDestroyFn)(EduiMenu *menu, EduiItem *item);
typedef void (*EduiCloseFn)(EduiMenu *menu, EduiMenu *parent);

constexpr uint32_t EDUI_MENU_FIXED = 1; // Left and Right do not move the menu

struct EduiMenu {
    EduiItem *first, *last;
    EduiItem *current; // null until the first update
    EduiItem *top;     // first item shown
    EduiItem *bottom;  // last item shown by the latest draw; null after a list change
    int32_t x, y;      // columns, rows
    int32_t w, h;      // columns, rows
    void *font;        // only copied into the menus opened on an item's behalf
    EduiCloseFn onClose;
    char *title; // stored right after the record, or null
    uint32_t flags;
    EduiMenu *child;
    EduiMenu *parent; // null while closed
};

enum : int32_t {
    EDUI_COMMAND = 0,
    EDUI_TEXT = 1,
    EDUI_CHOICE = 2,
    EDUI_TOGGLE = 3,
    EDUI_NUMBER = 6,
    EDUI_GRADIENT = 7,
    EDUI_GREY_GRADIENT = 8,
    EDUI_GRADIENT_EX = 9,
    EDUI_COLOUR = 10,
    EDUI_GREY_PICK = 11,
    EDUI_VEC2 = 12,
    EDUI_CHANNEL = 13,
    EDUI_GRAPH = 15,
};

constexpr uint32_t EDUI_ITEM_SELECTED = 1, EDUI_ITEM_DISABLED = 2;
constexpr int EDUI_ALIGN_SHIFT = 8; // bits 8-15: 0 left, 1 right, 2 centred
constexpr uint32_t EDUI_ALIGN_CENTRE = 2u << EDUI_ALIGN_SHIFT;

struct EduiItem {
    EduiItem *next, *prev;
    int32_t type;
    void *id; // the creator's value; a sub-menu, a served item, an index
    uint32_t flags;
    int32_t group; // 0 none; else a radio group of the menu
    int32_t x, y;  // where the item was drawn last
    char *label;   // heap copy, or null
    EduiColourSet colours;
    EduiHookFn hook; // null in every item the toolkit makes
    EduiInputFn input;
    EduiDrawFn draw; // returns the height in rows
    EduiDestroyFn destroy;
};

// Command, choice and toggle items.
struct EduiCommandItem : EduiItem {
    EduiCallback callback;
};

// ---- Start-up ----
void eduiReset(); // the module state of every item type back to its start
void eduiInit();
void eduiInitMaterials();
void eduiSetRenderPlane(int plane);
ZoMtl *eduiGetMaterial(int i); // the four materials (null before eduiInit)

// ---- Menus ----
EduiMenu *eduiMenuCreate(int x, int y, int w, int h, void *font, EduiCloseFn onClose,
                         const char *title);
void eduiMenuDestroy(EduiMenu *menu);
void eduiMenuClear(EduiMenu *menu);
int eduiMenuOpen(EduiMenu *root, EduiMenu *menu); // 0 when it has a parent already
int eduiMenuClose(EduiMenu *menu);                // 0 when it has no parent
EduiItem *eduiMenuAddItem(EduiMenu *menu, EduiItem *item);
// The editors' small helpers: add an item that may not have been made (null
// adds nothing), open a sub-menu or free it when it cannot open, and item
// ids that hold small numbers.
inline EduiItem *eduiMenuAddMade(EduiMenu *menu, EduiItem *item) {
    return item ? eduiMenuAddItem(menu, item) : nullptr;
}
// The greyed colours of a disabled item.
inline constexpr EduiColourSet EDUI_DISABLED_COLOURS = {0x80303030, 0x80303030, 0x80808080,
                                                        0x80808080};
// Adds a made item (a null item or menu passes through); a disabled one is
// greyed and marked disabled.
EduiItem *eduiMenuAddEnabled(EduiMenu *menu, EduiItem *item, bool enabled);
inline void eduiMenuOpenOrFree(EduiMenu *parent, EduiMenu *menu) {
    if (menu && !eduiMenuOpen(parent, menu))
        eduiMenuDestroy(menu);
}
inline void *eduiId(intptr_t v) {
    return reinterpret_cast<void *>(v);
}
inline int eduiIdOf(const EduiItem *item) {
    return int(reinterpret_cast<intptr_t>(item->id));
}
EduiItem *eduiMenuInsertItem(EduiMenu *menu, EduiItem *item);
EduiItem *eduiMenuInsertItemAfter(EduiMenu *menu, EduiItem *item, EduiItem *after);
void eduiMenuRemoveItem(EduiMenu *menu, EduiItem *item);
void eduiMenuSortItems(EduiMenu *menu);
void eduiMenuSelectInGroup(EduiMenu *menu, EduiItem *item);
void eduiMenuFitWidth(EduiMenu *menu, int extra);
void eduiSetMenuColours(EduiMenu *menu, const EduiColourSet *colours);
void eduiSetMenuDisabled(EduiMenu *menu, int flag);
int eduiMenuUpdate(EduiMenu *menu, ZoPad *pad, float seconds); // 0
void eduiMenuDraw(EduiMenu *menu);
int eduiItemDraw(EduiItem *item, EduiMenu *menu, int x, int y, int w, int highlight);
EduiMenu *eduiMenuDeepest(EduiMenu *menu); // the deepest open menu of its chain
EduiItem *eduiLastAddedItem();
int eduiGetDrawWidth();
void eduiSetDrawWidth(int w);

// ---- Command, choice, toggle ----
EduiItem *eduiItemCreateCommand(void *id, const EduiColourSet *colours, int selected, int group,
                                EduiCallback callback, const char *label);
EduiItem *eduiItemCreateColourCommand(void *id, const EduiColourSet *colours, int selected,
                                      int group, EduiCallback callback, const char *label);
EduiItem *eduiItemCreateChoice(void *id, const EduiColourSet *colours, int selected, int group,
                               EduiCallback callback, const char *label);
EduiItem *eduiItemCreateToggle(void *id, const EduiColourSet *colours, int selected, int group,
                               EduiCallback callback, const char *label);
int eduiItemSetLabel(EduiItem *item, const char *text); // 1, or 0 when memory is short
void eduiItemDestroy(EduiMenu *menu, EduiItem *item);
int eduiCommandInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiDrawCommand(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
int eduiDrawColourCommand(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
int eduiDrawTick(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
void eduiItemDrawDisabled(EduiItem *item, int x, int y, int w, int h);
// A command with id = a menu opens that menu under the deepest of its own chain.
void eduiOpenSubMenuCb(EduiMenu *menu, EduiItem *item, uint32_t held);
void eduiMenuDestroyCb(EduiMenu *menu, EduiMenu *parent); // destroys the closed menu

// ---- Message boxes ----
void eduiMessageBox(EduiMenu *parent, const char *text, int ok);
void eduiMessageBox3(EduiMenu *parent, const char *line1, const char *line2, const char *line3,
                     int ok1, int ok2, int ok3);
void eduiMessageBoxClose(EduiMenu *menu, EduiMenu *parent);
EduiMenu *eduiGetMessageBox(); // the open message box, or null

// ---- Test menus ----
void eduiTestMenuCreate(void *font);
void eduiTestMenuUpdate(ZoPad *pad);
EduiMenu *eduiTestMenu(int i); // "Main Menu", "SubMenu0", "SubMenu1"
intptr_t eduiTestSelection();

// ---- Geometry of the current font (font coordinate mode 1 pushed) ----
int eduiLineHeight();              // L, rows
int eduiBaseline();                // B, 2D units
int eduiTextColumns(const char *); // width in columns

// ---- Drawing trace ----
// Every primitive the toolkit draws is also handed to the trace when one is
// set (the tests check menus through it).
enum EduiDrawKind {
    EDUI_DRAW_RECT,
    EDUI_DRAW_OUTLINE,
    EDUI_DRAW_GRADIENT,
    EDUI_DRAW_LINE,
    EDUI_DRAW_POLYGON,
    EDUI_DRAW_STRIP,
    EDUI_DRAW_SPRITE,
    EDUI_DRAW_TEXT,
};
struct EduiDrawOp {
    EduiDrawKind kind;
    int x, y, w, h; // 2D units; lines: x, y to w, h; text: the print point, w the alignment
    uint32_t colour;
    const uint8_t *colours; // gradients: 16 bytes
    const char *text;       // text only
};
typedef void (*EduiDrawTrace)(const EduiDrawOp &op);
EduiDrawTrace eduiSetDrawTrace(EduiDrawTrace trace); // the previous one

// ---- Number items (type 6), colour channels (13), texture regions (12) ----
struct EduiNumberItem : EduiItem {
    EduiCallback callback; // after every change; (null, item, 0) when set by a program
    float position;        // (value - min) / range
    float value;
    float min;
    float range; // the upper end is min + range
    int32_t changed;
    char *format; // appended to the label
    float step;
};
struct EduiChannelItem : EduiNumberItem {
    uint8_t red, green, blue; // the colour at the bar's right end
};
struct EduiVec2Item : EduiItem {
    float x[2], y[2]; // the two points, 0 to 1 across and down the texture
    EduiCallback callback;
    ZoMtl *material; // the texture shown; set by the caller
    int32_t selected;
    float zoom; // 1 to 16
};

EduiItem *eduiItemCreateFloat(void *id, const EduiColourSet *colours, int group,
                              EduiCallback callback, const char *label, float min, float range,
                              float value);
EduiItem *eduiItemCreateInt(void *id, const EduiColourSet *colours, int group,
                            EduiCallback callback, int min, int range, int value,
                            const char *label);
EduiItem *eduiItemCreateFloatPlain(void *id, const EduiColourSet *colours, int group,
                                   EduiCallback callback, const char *label, float min, float range,
                                   float value);
EduiItem *eduiItemCreateChannel(void *id, const EduiColourSet *colours, int group,
                                EduiCallback callback, uint8_t red, uint8_t green, uint8_t blue,
                                const char *label, float min, float range, float value);
void eduiItemSetFloat(EduiItem *item, float value);
void eduiItemSetFloatEx(EduiItem *item, float value, int mark, int notify);
void eduiItemSetFormat(EduiItem *item, const char *format);
void eduiItemSetStep(EduiItem *item, float step);
void eduiSetStepAcceleration(float a); // clamped to 0..1
void eduiNumberDestroy(EduiMenu *menu, EduiItem *item);
int eduiNumberInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiFloatDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
int eduiIntDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
int eduiFloatPlainDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
int eduiChannelInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiChannelDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
EduiItem *eduiItemCreateVec2(void *id, const EduiColourSet *colours, EduiCallback callback,
                             const char *label);
int eduiVec2Input(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiVec2Draw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);

// ---- Text entry (type 1) and the on-screen keyboard ----
constexpr uint32_t EDUI_TEXT_TWO_LINES = 1, EDUI_TEXT_COPY_PASTE = 2;
struct EduiTextItem : EduiItem {
    char text[256];
    int32_t column; // key cursor, 0..9
    int32_t row;    // 0..3, 0..5 with copy and paste
    int32_t cursor; // insertion point, 0..length
    int16_t keyboard;
    int16_t maxLength; // typing stops at this many characters
    EduiCallback callback;
    char *format; // shows the text; "\"%s\"" at creation
    uint32_t textFlags;
};
EduiItem *eduiItemCreateText(void *id, const EduiColourSet *colours, EduiCallback callback,
                             const char *label);
void eduiItemSetTextFormat(EduiItem *item, const char *format);
void eduiTextDestroy(EduiMenu *menu, EduiItem *item);
int eduiTextInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiTextDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
void eduiKeyboardOpen(EduiMenu *menu, EduiItem *item);
void eduiKeyboardAccept(EduiMenu *menu, EduiItem *item, uint32_t held);
const char *eduiKeyboardClipboard();

// ---- Colour pickers (10, 11) and gradients (7, 8, 9) ----
struct EduiColourItem : EduiItem {
    float huePosition, valuePosition; // 0..1 across and down the field
    float hue;                        // degrees
    float saturation, value;
    float red, green, blue;
    EduiCallback callback;
};
struct EduiGradientKey {
    EduiGradientKey *next, *prev; // sorted by position
    float position;               // 0..1
    uint32_t colour;
    float hue, saturation, value;
    uint32_t user;
};
typedef void (*EduiGradientNotify)(EduiMenu *menu, EduiItem *item, uint32_t held,
                                   EduiGradientKey *key, int type, EduiItem *gradient);
struct EduiGradientItem : EduiItem {
    EduiGradientKey *keys;
    EduiGradientKey *current;
    EduiCallback callback; // every frame while the item is current
    EduiGradientNotify onEdit, onAdd, onDelete, onCopy, onPaste;
    int32_t shown; // frames the draw shows the current key's position
};
EduiItem *eduiItemCreateColour(void *id, const EduiColourSet *colours, EduiCallback callback,
                               const char *label);
EduiItem *eduiItemCreateGreyPick(void *id, const EduiColourSet *colours, EduiCallback callback,
                                 const char *label);
void eduiColourSetHSV(EduiItem *item, float hue, float saturation, float value);
float *eduiColourSetRGB(EduiItem *item, float red, float green, float blue);
int eduiColourInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiColourDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
int eduiGreyPickInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiGreyPickDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
EduiItem *eduiItemCreateGradient(void *id, const EduiColourSet *colours, EduiCallback callback,
                                 const char *label);
EduiItem *eduiItemCreateGreyGradient(void *id, const EduiColourSet *colours, EduiCallback callback,
                                     const char *label);
EduiItem *eduiItemCreateGradientEx(void *id, const EduiColourSet *colours, EduiCallback callback,
                                   EduiGradientNotify onEdit, EduiGradientNotify onAdd,
                                   EduiGradientNotify onDelete, EduiGradientNotify onCopy,
                                   EduiGradientNotify onPaste, const char *label);
EduiGradientKey *eduiGradientInsertKey(EduiItem *item, float position, float hue, float saturation,
                                       float value);
EduiGradientKey *eduiGradientAddKey(EduiItem *item, float position, float red, float green,
                                    float blue);
void eduiGradientRemoveKey(EduiItem *item, EduiGradientKey *key);
void eduiGradientKeySetHSV(EduiGradientKey *key, float hue, float saturation, float value);
void eduiGradientKeySetRGB(EduiGradientKey *key, float red, float green, float blue);
// out[i]: position, hue, saturation, value, red, green, blue, packed colour, user.
int eduiGradientGetKeys(EduiItem *item, uint32_t (*out)[9], int max);
void eduiGradientDestroy(EduiMenu *menu, EduiItem *item);
int eduiGradientInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiGradientDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
void eduiGradPickOpen(EduiMenu *menu, EduiItem *gradient);
void eduiGradPickEdit(EduiMenu *menu, EduiItem *item, uint32_t held);
void eduiGradPickAdd(EduiMenu *menu, EduiItem *item, uint32_t held);
void eduiGradPickDel(EduiMenu *menu, EduiItem *item, uint32_t held);
void eduiGradPickCopy(EduiMenu *menu, EduiItem *item, uint32_t held);
void eduiGradPickPaste(EduiMenu *menu, EduiItem *item, uint32_t held);

// The colour set of the editor manager, which the keyboard and the gradient
// picker give their items.
const EduiColourSet *eduiManagerColours();
void eduiSetManagerColours(const EduiColourSet *colours);
// ---- File item (type 1, its own record) and the directory browser ----
typedef ZoDirEntry EduiDirEntry;
typedef int (*EduiFileSortFn)(const EduiDirEntry *a, const EduiDirEntry *b);
struct EduiFileItem : EduiItem {
    EduiCallback callback; // a file was chosen; (menu of the item, item, held)
    char *format;          // shows the name; "\"%s\"" at creation
    int16_t twoLines;      // label and name on two centred lines
    uint16_t reopen;       // list again next frame
    char name[64];         // the chosen file
    char root[256];        // device or root put before the path
    char path[256];        // below the root, "/"-separated; empty at the root
    char filter[8];        // only files whose name holds it (any case), when set
    EduiFileSortFn sort;   // null: the file system's order
};
EduiItem *eduiItemCreateFile(void *id, const EduiColourSet *colours, EduiCallback callback,
                             const char *label);
void eduiItemSetFileFormat(EduiItem *item, const char *format);
void eduiFileDestroy(EduiMenu *menu, EduiItem *item);
int eduiFileInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiFileDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
int eduiFileCompareName(const EduiDirEntry *a, const EduiDirEntry *b);
int eduiFileCompareNameReverse(const EduiDirEntry *a, const EduiDirEntry *b);
void eduiDirBrowserOpen(EduiMenu *menu, EduiItem *fileItem); // nothing without an entry table
void eduiDirEntrySelect(EduiMenu *browser, EduiItem *entry, uint32_t held);
void eduiDirBrowserCancel(EduiMenu *browser, EduiMenu *parent);
void eduiDirNoFiles(EduiMenu *browser, EduiItem *item, uint32_t held);
// The directory browser's entry capacity, 8 at start (0: no table). The
// table is made by the first eduiInit with a capacity above 0.
void eduiSetDirCapacity(int capacity);

// ---- Graph item (type 15) ----
struct ZoGraph;
struct EduiGraphItem : EduiItem {
    ZoGraph *graph;         // not owned; null shows "Invalid Graph Pointer"
    ZoGraph *onionSkins[8]; // not owned; null slots are empty
    EduiCallback callback;  // Triangle; (menu, item, 0)
    float cursorX, cursorY; // 0..1 in the graph's unit square
    int32_t width, height;  // the item's size in columns and rows
    float xStep, yStep;     // grid spacing in value units; 0 or less: no grid
    int32_t selected;       // the point within reach of the cursor at the last draw, or -1
    char captions[3][16];   // top right, bottom right, top left
};
EduiItem *eduiItemCreateGraph(void *id, const EduiColourSet *colours, EduiCallback callback,
                              ZoGraph *graph, int width, int height);
void eduiGraphAddOnionSkin(EduiItem *item, ZoGraph *graph);
void eduiGraphSetLabels(EduiItem *item, const char *caption1, const char *caption2,
                        const char *caption3);
void eduiGraphDrawCurve(ZoGraph *graph, int left, int top, int width, int height, uint32_t colour);
int eduiGraphInput(EduiMenu *menu, EduiItem *item, ZoPad *pad, float seconds);
int eduiGraphDraw(EduiMenu *menu, EduiItem *item, int x, int y, int w, int highlight);
