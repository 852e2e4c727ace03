#pragma once
// The game's interface glue: the named actions and value getters that the
// interface scripts bind by word, the head-up display's icon cache and the
// dialog record. Both tables are registered once, before the first script
// is parsed, since a script binds a name when it reads it.
#include <cstdint>

#include "zostring.h"

class GUIMaker;
struct GUIWindow;
class GUIIcon;
class GUIStyle;

constexpr int GAMEGUI_ACTIONS = 45, GAMEGUI_QUERIES = 44;

// The icons CacheHudIcons keeps, in this order.
enum HudIconId : int {
    HUDICON_ENEMYBAR_GREEN,
    HUDICON_ENEMYBAR_RED,
    HUDICON_ENEMYBAR_SURROUND,
    HUDICON_BLOB_ENEMY,
    HUDICON_BLOB_MASK,
    HUDICON_BLOB_FILLED,
    HUDICON_BLOB_HOLLOW,
    HUDICON_BLOB_ARROW,
    HUDICON_PELZO_GOLD,
    HUDICON_HEART_GOLD,
    HUDICON_CHAR_RED,                        // six hero icons, Red to Black
    HUDICON_MASK_RED = HUDICON_CHAR_RED + 6, // six mask icons
    HUDICON_FRAME_END = HUDICON_MASK_RED + 6,
    HUDICON_FRAME_MIDDLE,
    HUDICON_COUNT
};
extern const char *const HudIconNames[HUDICON_COUNT];
extern const char *const HudTintNames[6]; // one style per hero colour

// A text the dialog operations fill; the dialog getters read it.
struct GameDialog {
    int32_t kind = -1;
    int32_t open = 0; // a dialog window opened; cleared before every level load
    const ZoWChar *text[4] = {};
    const ZoWChar *button = nullptr;
    char key[2][64] = {};
};

// The module's state, kept for the whole run; the game's reset puts it back.
struct GameGuiState {
    GUIIcon *icons[HUDICON_COUNT] = {};
    GUIStyle *tints[6] = {};
    float flashTimer = 1.0f;
    char cheatLevel[64] = {}; // StartCheatLevel's level name
    // Counters: shown value, text-size targets, direction of the last change.
    int32_t keloShown = 0, keloTarget[2] = {14, 12}, keloDirection = 0;
    int32_t pelzoShown = 0, pelzoTarget[2] = {14, 12};
    const ZoWChar *continueText = nullptr, *quitText = nullptr, *pausedText = nullptr;
    GameDialog dialog{};
    int32_t helpLines = 0;
    float helpLeftOver = 0; // seconds the hint box stayed past its reading time
};
extern GameGuiState GameGui;
void GameGuiReset();

void RegisterGameGuiActions(GUIMaker *gui);
void RegisterGameGuiQueries(GUIMaker *gui);
void CacheHudIcons(); // after the global interface script has loaded

// An integer as wide decimal: a leading '-', the magnitude capped at 99999.
void GameGuiNumberText(ZoWChar *out, int value);

// The dialogs: each fills the record and opens its window.
void ShowDialogDiscreet(const char *key);
void ShowDialogMsg(const char *key);
void ShowDialogOkText(const ZoWChar *text);
void ShowDialogOk(const char *key);
void ShowDialogOk2(const char *key1, const char *key2);
void ShowDialogOk2Text(const ZoWChar *text1, const ZoWChar *text2);
void ShowDialogOk4Text(const ZoWChar *t1, const ZoWChar *t2, const ZoWChar *t3, const ZoWChar *t4);
void ShowDialogOkButton(const char *key, const char *buttonKey);
void ShowDialogYesNo(const char *key);
