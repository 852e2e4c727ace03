#pragma once
// The GUI editor: an in-game editor over the live interface. It opens and
// closes the screens of the loaded databanks, picks a window under an
// on-screen cursor and moves, resizes, turns, renames and restyles it in
// memory; nothing is written back to the scripts.
#include <cstdint>

#include "gameapi/edtools/edman.h"

struct EduiMenu;
struct EduiItem;
struct ZoMtl;
struct ZoPad;

enum GUIEditMode : int {
    GUIEDIT_NONE,
    GUIEDIT_MOVE,
    GUIEDIT_RESIZE,
    GUIEDIT_ROTATE,
    GUIEDIT_PIVOT,
};

EditorDescriptor edguiPickerRow(); // "GUI Editor", id "GUI0", unlinked

// The editor's state, kept from one use to the next.
struct GUIEditState {
    EditorDescriptor descriptor = edguiPickerRow(); // the editor's row in the editor picker
    EduiMenu *mainMenu;                             // "GUI Editor", made at set-up
    EduiMenu *openMenu;     // the menu that takes the pad; null while windows are edited
    EduiMenu *subMenu;      // the latest "Show GUI screens" or view-options menu
    EduiMenu *databankMenu; // the latest "Select databank" menu
    int32_t mainClosed;     // set by the main menu's close, handled by the next update
    float cursor[2];        // virtual interface units
    int32_t mode;           // GUIEditMode, from the buttons held
    int32_t moved;          // the selection moved since Move began
    int32_t pickIndex;      // which window under the cursor (0 the topmost)
    int32_t screenBank;     // the databank "Show GUI screens" lists
    ZoMtl *lineMaterial;    // all of the editor's 2D drawing
    int32_t lineCommitted;  // the material is committed at the first drawing
    int32_t markerSeed;     // the cursor marker's random colour
};
extern GUIEditState GuiEdit;
void GUIEditReset(); // menus freed, the start state

EditorDescriptor *edguiDescriptor(); // "GUI Editor", id "GUI0"

// The descriptor's callbacks.
void edguiInit();
void edguiExit();
void edguiEnter();
void edguiLeave();
int edguiUpdate(ZoPad *pad, float seconds); // 1: leave the editor
void edguiDraw(int a, int b);

// Menu builders and item callbacks.
void edguiSelectDatabankMenu(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiShowScreensMenu(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiToggleScreen(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiViewOptions1(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiViewOptions2(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiPropertiesMenu(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiPickStyleMenu(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiSetStyle(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiAlphaMenu(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiRename(EduiMenu *menu, EduiItem *item, uint32_t held);
void edguiCloseMenu(EduiMenu *menu, EduiMenu *parent);           // closes and destroys it
void edguiClosePropertiesMenu(EduiMenu *menu, EduiMenu *parent); // and no menu is open after

// A root window's label in "Show GUI screens": its name and the kilobytes of
// the texture files its icons use. Out is always terminated.
void edguiScreenLabel(const struct GUIWindow *root, char *out, int size);
