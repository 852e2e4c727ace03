// The game's interface actions: level start, quit and restart, the pause
// and cheat pages, the hub's arena menus and the head-up display's drawing.
// Each handler does nothing without the interface, or without the player,
// hub, target manager or download manager it works on.
#include "GameGuiFuncs.h"

#include <cstring>

#include "HudDraw.h"
#include "Hub.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "game/player/DownloadManager.h"
#include "game/player/FPSPlayer.h"
#include "game/world/TargetManager.h"
#include "gameapi/gui/gamemenu/apimenu.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "zopadbuttons.h"

// The one instance shared by the actions here and the value getters. Pointers into it, such as the
// cheat level's name, are kept by other systems, so it must live for the whole run.
GameGuiState GameGui;

// The order must match HudIconId, since CacheHudIcons pairs the two by index: "CharIconRed" is
// entry 10, "red_mask" 16, "frame_end" 22. A name left out would shift those after it and leave a
// null at the end.
const char *const HudIconNames[HUDICON_COUNT] = {
    "EnemyHealthBar_green", "EnemyHealthBar_red", "EnemyHealthSur",
    "radar_blob_enemy",     "radar_blob_mask",    "radar_blob_filled",
    "radar_blob_hollow",    "radar_blob_arrow",   "pelzo_sphere_gold",
    "heart_gold",           "CharIconRed",        "CharIconBlue",
    "CharIconGreen",        "CharIconWhite",      "CharIconBrown",
    "CharIconBlack",        "red_mask",           "blue_mask",
    "green_mask",           "white_mask",         "brown_mask",
    "black_mask",           "frame_end",          "frame_middle"};
// Same colour order as the hero icons, because GetAmaStyle picks a tint by the player's current
// slot.
const char *const HudTintNames[6] = {"TINTRED1",   "TINTBLUE1",  "TINTGREEN1",
                                     "TINTWHITE1", "TINTBROWN1", "TINTBLACK1"};

// Assigning a default state also nulls the cached icons, tints and button labels. CacheHudIcons
// and RegisterGameGuiQueries have to run again before those can be used.
void GameGuiReset() {
    GameGui = GameGuiState{};
}

void CacheHudIcons() {
    GUIMaker *gui = g_guiMaker;
    if (!gui)
        return;
    for (int i = 0; i < HUDICON_COUNT; i++)
        GameGui.icons[i] = gui->FindIcon(HudIconNames[i]);
    for (int i = 0; i < 6; i++)
        GameGui.tints[i] = gui->FindStyle(HudTintNames[i]);
}

namespace {

constexpr int kLoadMenu = 1012;

// Acts on the root, so a button deep inside a page closes the whole page and not just itself.
void CloseRoot(GUIWindow *w) {
    if (GUIWindow *root = GUIMaker::GetRootWindow(w))
        root->SetState(0);
}

// List handlers take the window's place among its siblings as the index of the entry it stands
// for. A null window counts as row 0.
int Row(const GUIWindow *w) {
    return w ? w->GetSiblingIndex() : 0;
}

// Rows of the game-flag table; a row past them names no flag.
int GenFlagRows() {
    int n = 0;
    // The table carries no count of its own; a null name ends it, so that last row has to stay.
    while (GenFlagNames[n].name)
        n++;
    return n;
}

void ResumeGame(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker)
        return;
    GameSys.RequestPause(0);
    CloseRoot(w);
}

void StartButtonOnly(GUIWindow *, intptr_t, GUIAction *) {
    if (g_guiMaker)
        g_guiMaker->SetAcceptMask(ZOPAD_START);
}

void StartLevel(GUIWindow *, intptr_t, GUIAction *) {
    // Only raises the flag; no target level is chosen here, unlike in StartCheatLevel.
    if (g_guiMaker)
        GameSys.quit = 1;
}

// Only a level that unlocks character 0 goes back without the status page;
// a level without UNLOCK has -1, which counts as not 0.
void QuitLevel(GUIWindow *, intptr_t, GUIAction *) {
    if (!g_guiMaker)
        return;
    const LevelList *list = Levels.list;
    // Without a level list this is -1, which fails the range test below: the status flag stays as
    // it was and the level is still quit.
    const int current = list ? list->current : -1;
    if (current >= 0 && current < LEVELLIST_MAX && list->unlockBonus[current] != 0)
        GenFlags[GF_TestStatusLoad] = 1;
    ::QuitLevel();
}

void RestartLevel(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker)
        return;
    GameSys.softReset = 1;
    GameSys.RequestPause(0);
    CloseRoot(w);
}

void ResetToCheckPoint(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker)
        return;
    // A missing player skips only the restart; the pause is still lifted and the page closed. The
    // -1 stands where JumpToCheckpoint passes a row, so no listed checkpoint is named.
    if (thePlayer)
        thePlayer->RestartAtCheckpoint(-1);
    GameSys.RequestPause(0);
    CloseRoot(w);
}

// The button's wide text becomes an 8-bit name, cut to the buffer.
void StartCheatLevel(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker || !w || !w->m_text || !w->m_text->m_string)
        return;
    // GameSys.startLevelName keeps this pointer after the handler returns, so the name has to sit
    // in GameGui; a local buffer would be gone by then.
    char *name = GameGui.cheatLevel;
    constexpr int kMax = int(sizeof GameGui.cheatLevel) - 1;
    // ZoWStrToAsc is given no size, so the wide text is cut first: 63 characters and a terminator
    // fit the 64-byte name.
    ZoWChar cut[kMax + 1];
    int n = 0;
    for (const ZoWChar *s = w->m_text->m_string; s[n] && n < kMax; n++)
        cut[n] = s[n];
    cut[n] = 0;
    ZoWStrToAsc(name, cut);
    GameSys.startLevelName = name;
    // In demo mode the name is already stored, but the handler ends here with the attract state
    // set, choosing no target level and raising no quit.
    if (GenFlags[GF_Demo]) {
        GenFlags[GF_ATTRACT_STATE] = 2;
        return;
    }
    // The target is stored before quit is raised, so whoever sees the flag finds the level already
    // chosen.
    GameSys.targetLevel = LevelListFind(name);
    GameSys.quit = 1;
}

void CallSystemOptions(GUIWindow *, intptr_t, GUIAction *) {}

void CallLoadProfile(GUIWindow *, intptr_t, GUIAction *) {
    if (g_guiMaker)
        apimenuOpen(kLoadMenu, 0);
}

// Serves two names in the action table. The target manager's bars refer to windows by pointer, so
// it is told to forget this one before the interface takes it over.
void TargetHealthDeathSentence(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker || !TheTargetManager || !w)
        return;
    TheTargetManager->ForgetWindow(w);
    g_guiMaker->AddOpenWindow(w);
}

void ToggleGenFlag(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker)
        return;
    const int row = Row(w);
    // The row must lie within both the game's flag count and the table itself, as the two are
    // separate numbers. GetGenFlagText makes the same test, so a line that shows a flag is one
    // that can be toggled.
    if (row < 0 || row >= GameSys.genFlagCount || row >= GenFlagRows())
        return;
    // The row is only the place in the name table; the flag's index in GenFlags is the id stored
    // there, and it is checked against that array on its own.
    const int id = GenFlagNames[row].id;
    if (id >= 0 && id < INITGENFLAGS_BUFFMAX)
        GenFlags[id] = GenFlags[id] ? 0 : 1;
}

void ToggleGodMode(GUIWindow *, intptr_t, GUIAction *) {
    if (g_guiMaker)
        GenFlags[GF_NoPlayerDeath] = GenFlags[GF_NoPlayerDeath] ? 0 : 1;
}

void GiveAllAma(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker)
        return;
    // Set, not toggled: choosing it again changes nothing.
    GenFlags[GF_AllAma] = 1;
    GameSys.RequestPause(0);
    CloseRoot(w);
}

void JumpToCheckpoint(GUIWindow *w, intptr_t, GUIAction *) {
    // The row is the checkpoint's index, the same one GetJumpCheckpointText uses for its label.
    // Pause and page are left as they are.
    if (g_guiMaker && thePlayer)
        thePlayer->RestartAtCheckpoint(Row(w));
}

// The zones are level sets 2 to 7; the list's parent window names one.
void FrntEndLevelSelected(GUIWindow *w, intptr_t, GUIAction *) {
    const LevelList *list = Levels.list;
    if (!g_guiMaker || !thePlayer || !TheDownloadManager || !w || !w->m_parent ||
        !w->m_parent->m_name || !list)
        return;
    for (int s = 2; s <= 7 && s < list->setCount; s++) {
        const LevelSet &set = list->sets[s];
        if (!set.name || ZoStrICmp(set.name, w->m_parent->m_name) != 0)
            continue;
        TheDownloadManager->toy.StartVortexJump();
        // A row counts from the start of its zone: with a set whose first level is 12, row 3 gives
        // level 15.
        thePlayer->vortexLevel = set.first + Row(w);
    }
}

void HubLevelSelected(GUIWindow *w, intptr_t, GUIAction *) {
    if (g_guiMaker && TheHub)
        TheHub->LevelSelected(Row(w));
}

void HubArenaSelectedTeam(GUIWindow *w, intptr_t, GUIAction *) {
    if (g_guiMaker && TheHub)
        TheHub->SetArenaTeam(Row(w));
}

void HubArenaEntered(GUIWindow *, intptr_t, GUIAction *) {
    if (g_guiMaker && TheHub)
        TheHub->EnterArena();
}

void HubArenaSelectedTeamMember(GUIWindow *w, intptr_t, GUIAction *) {
    if (g_guiMaker && TheHub)
        TheHub->SetArenaTeamMember(Row(w));
}

void HubArenaSelectedCreature(GUIWindow *w, intptr_t, GUIAction *) {
    if (g_guiMaker && TheHub)
        TheHub->SetArenaMemberCreature(Row(w));
}

void LeaveArena(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker || !TheHub)
        return;
    TheHub->LeaveArena();
    GameSys.RequestPause(0);
    CloseRoot(w);
}

void HighlightCurrentAma(GUIWindow *w, intptr_t, GUIAction *) {
    // Puts the list's selection on the slot the player is using now.
    if (g_guiMaker && thePlayer && w && w->m_list)
        w->m_list->SelectIndex(thePlayer->currentSlot);
}

void StashPauseTextLength(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker)
        return;
    if (const GUIWindow *root = GUIMaker::GetRootWindow(w))
        HudDraw.pauseText = root->GetSelectedTextWidth();
}

// A saw-tooth: down by the frame time while above 0, then back to 1.
void FlashWindow(GUIWindow *w, intptr_t, GUIAction *) {
    if (!g_guiMaker || !w)
        return;
    // One timer serves all windows with this action, so each call moves it on, whichever window
    // made the call. At 60 calls a second it takes about a second to run from 1 down to 0.
    float &t = GameGui.flashTimer;
    if (t > 0)
        t -= FrameTiming.dt;
    else
        t = 1.0f;
    w->m_alpha = t;
}

struct ActionRow {
    const char *name;
    GUIActionFn handler;
};

const ActionRow kActions[] = {
    {"ResumeGame", ResumeGame},
    {"StartButtonOnly", StartButtonOnly},
    {"StartLevel", StartLevel},
    {"QuitLevel", QuitLevel},
    {"RestartLevel", RestartLevel},
    {"ResetToCheckPoint", ResetToCheckPoint},
    {"StartCheatLevel", StartCheatLevel},
    {"CallSystemOptions", CallSystemOptions},
    {"CallLoadProfile", CallLoadProfile},
    {"TargetHealthDeathSentence", TargetHealthDeathSentence},
    {"VorticesDeathSentence", TargetHealthDeathSentence},
    {"ToggleGenFlag", ToggleGenFlag},
    {"ToggleGodMode", ToggleGodMode},
    {"GiveAllAma", GiveAllAma},
    {"JumpToCheckpoint", JumpToCheckpoint},
    {"FrntEndLevelSelected", FrntEndLevelSelected},
    {"HubLevelSelected", HubLevelSelected},
    {"HubArenaSelectedTeam", HubArenaSelectedTeam},
    {"HubArenaEntered", HubArenaEntered},
    {"HubArenaSelectedTeamMember", HubArenaSelectedTeamMember},
    {"HubArenaSelectedCreature", HubArenaSelectedCreature},
    {"LeaveArena", LeaveArena},
    {"HighlightCurrentAma", HighlightCurrentAma},
    {"DrawHealthIcon", DrawHealthIcon},
    {"DrawMaskIcons", DrawMaskIcons},
    {"DrawMaskBar", DrawMaskBar},
    {"DrawHealthBar", DrawHealthBar},
    {"TintDeathDraw", TintDeathDraw},
    {"DrawRadar", DrawRadar},
    {"DrawVorticesCount", DrawVorticesCount},
    {"DrawPelzoSphere", DrawPelzoSphere},
    {"DrawJumpReticle", DrawJumpReticle},
    {"DrawHitZone", DrawHitZone},
    {"DrawTempIcon", DrawTempIcon},
    {"DrawTempNeedle", DrawTempNeedle},
    {"DrawCharacterSelect", DrawCharacterSelect},
    {"DrawCurSelImage", DrawCurSelImage},
    {"GetTextureNow", GetTextureNow},
    {"GetTextureNow1", GetTextureNow1},
    {"CycleElect", CycleElect},
    {"LaserMenu", LaserMenu},
    {"DrawGoldModeBar", DrawGoldModeBar},
    {"StashPauseTextLength", StashPauseTextLength},
    {"FlashWindow", FlashWindow},
    {"PulseFlameHands", PulseFlameHands},
};
// A row added or removed needs GAMEGUI_ACTIONS changed with it, or the build stops here.
static_assert(sizeof kActions / sizeof kActions[0] == GAMEGUI_ACTIONS);

} // namespace

void RegisterGameGuiActions(GUIMaker *gui) {
    if (!gui)
        return;
    // The names are string literals, so they stay valid for the whole run even if the registry
    // keeps only the pointers.
    for (const ActionRow &a : kActions)
        gui->AddAction(&gui->m_actions, a.name, a.handler);
}
