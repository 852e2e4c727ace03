// The game's editor start-up and its own editors. "Game Changes" keeps a
// stack of menus: opening a sub-menu pushes the one shown, Triangle on a
// sub-menu destroys it and shows its parent again, and closing all
// destroys the whole stack and ends the editor.
#include "editors.h"

#include <cstdio>
#include <cstring>

#include "edshootable.h"
#include "game/creatures/gameaieditor.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/DebugSettings.h"
#include "game/framework/charattrib.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/screenshot.h"
#include "game/framework/startup.h"
#include "game/framework/support.h"
#include "game/framework/things.h"
#include "game/framework/unlock.h"
#include "game/levels/LevelManager.h"
#include "game/player/FPSPlayer.h"
#include "game/world/levelworld.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/gamelib/audio_edit.h"
#include "gameapi/effects/objects/parted.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra.h"
#include "gameapi/gamelib/ptledit.h"
#include "gameapi/gui/guimaker/guiedit.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/rtl/rtl.h"
#include "gameapi/vfx/vfx_ed.h"
#include "zomtl.h"
#include "zoqfnt.h"
#include "zospecial.h"

// Builds the game's debug menus and registers them, beside the library editors that the debug
// flags let in, with the editor manager. GameEditorsInit chooses what to register; after that the
// descriptors' update and draw functions do the work, and an update that returns 1 reports that
// its editor has finished. The menus live in the single record st. A menu row carries its argument
// in the item's id, as a number or an address, and the callbacks read it back to change GameSys,
// Unlock, CharAttribs or the player directly. GameEditorsReset destroys the menus and clears st.
ZoQFnt *GameDebugFont;
int DebugBackFaceCulling;

namespace {

constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr int kStackDepth = 5; // the current menu and up to four parents
constexpr int kMaxSpecials = 30;

void *FontWord() {
    return GameDebugFont;
}

// Packs a small number into the pointer-sized id of an item; IdOf turns it back. Going through
// intptr_t widens the value with its sign, so the round trip gives the same number.
template <typename T> void *Word(T v) {
    return reinterpret_cast<void *>(intptr_t(v));
}
intptr_t IdOf(const EduiItem *item) {
    return reinterpret_cast<intptr_t>(item->id);
}

// State of the menus in this folder. The entries of stack below depth are live menus, with the
// root at 0 and the one shown at depth - 1; the entries from depth up are null.
struct EditorsState {
    // Game Changes.
    EduiMenu *stack[kStackDepth];
    int depth;
    // Set by CloseAll and cleared by GameChangesUpdate once it has reported the end. While it is
    // set, no new root menu is built.
    int closeAll;
    // Filled by OpenCheckpoints. The rows of that menu hold indexes into this array, so it has to
    // outlive the function that fills it.
    ZoHSpecial specials[kMaxSpecials];
    // Timings.
    EduiMenu *timings;
    // Debug Menu.
    EduiMenu *debugMenu;
    ZoMtl *debugMaterials[2];
    int debugClose;
};
EditorsState st;

EduiMenu *Top() {
    return st.depth ? st.stack[st.depth - 1] : nullptr;
}

// Serves as the close callback of sub-menus and as the step of CloseAll. It destroys the top of
// the stack whatever menu it is passed, and the entry is taken off the stack before the menu is
// destroyed, so Top() no longer returns it.
void Pop(EduiMenu *, EduiMenu *) {
    if (st.depth <= 0)
        return;
    EduiMenu *m = st.stack[--st.depth];
    st.stack[st.depth] = nullptr;
    eduiMenuDestroy(m);
}

// Works from the top of the stack down to the root, then leaves closeAll set so that
// GameChangesUpdate returns 1. It may be called with an empty stack.
void CloseAll() {
    while (st.depth > 0)
        Pop(nullptr, nullptr);
    st.closeAll = 1;
}

void CloseAllCb(EduiMenu *, EduiMenu *) {
    CloseAll();
}

// A sub-menu above the one shown; Triangle pops it.
EduiMenu *Push(const char *title, int w = 180, int h = 320) {
    // A full stack refuses the new menu and returns null, which is why the callers test the result
    // before adding rows. The menu already shown stays in place.
    if (st.depth >= kStackDepth)
        return nullptr;
    EduiMenu *parent = Top();
    // Steps each sub-menu 10 to the right and 10 down from its parent. With the root at 70, 70,
    // the second menu stands at 80, 80 and the fifth at 110, 110.
    const int x = parent ? parent->x + 10 : 70, y = parent ? parent->y + 10 : 70;
    EduiMenu *m = eduiMenuCreate(x, y, w, h, FontWord(), Pop, title);
    if (m)
        st.stack[st.depth++] = m;
    return m;
}

// Adds a row that runs cb when chosen, with id as its argument. Rows that just show text pass a
// null cb. The result is null when the item could not be made.
EduiItem *Command(EduiMenu *m, const char *label, EduiCallback cb, void *id = nullptr,
                  int selected = 0) {
    EduiItem *item = eduiItemCreateCommand(id, &kColours, selected, 0, cb, label);
    return item ? eduiMenuAddItem(m, item) : nullptr;
}

// Adds an on/off row. The item's selected bit is its state, and the callbacks used with it flip
// that bit themselves before storing the new value.
EduiItem *Toggle(EduiMenu *m, const char *label, EduiCallback cb, void *id, int on) {
    EduiItem *item = eduiItemCreateToggle(id, &kColours, on, 0, cb, label);
    return item ? eduiMenuAddItem(m, item) : nullptr;
}

// ---- Reset ----

void ResetLevel(EduiMenu *, EduiItem *, uint32_t) {
    GameSys.softReset = 1;
    CloseAll();
}

// Looks the player up in the thing registry at each call. The cast relies on the thing registered
// as QF_FPSPLAYER being an FPSPlayer.
FPSPlayer *Player() {
    return static_cast<FPSPlayer *>(ThingsFind(QF_FPSPLAYER));
}

// Moves the player to the matrix of the chosen special object and leaves the menus open, so
// several places can be tried in turn. Without a player or a matrix nothing happens.
void PlaceAtSpecial(EduiMenu *, EduiItem *item, uint32_t) {
    FPSPlayer *p = Player();
    const VuMtx *m = ZoSpecialGetMatrix(&st.specials[IdOf(item)]);
    if (p && m)
        p->PlaceAt(m);
}

void RestartAt(EduiMenu *, EduiItem *item, uint32_t) {
    if (FPSPlayer *p = Player())
        p->RestartAtCheckpoint(int(IdOf(item)));
    CloseAll();
}

void OpenCheckpoints(EduiMenu *, EduiItem *, uint32_t) {
    EduiMenu *m = Push("Reset to checkpoint");
    if (!m)
        return;
    int n = 0;
    if (LevelWorld && LevelWorld->scene) {
        // Both searches share one array. The second starts where the first stopped and gets the
        // room that is left: if "start" finds 12, "section" writes from entry 12 and may add 18
        // more, never passing kMaxSpecials.
        for (const char *part : {"start", "section"})
            n += ZoSpecialFindMulti(LevelWorld->scene, st.specials + n, part, kMaxSpecials - n, 0);
    }
    for (int i = 0; i < n; i++) {
        const char *name = ZoSpecialGetName(&st.specials[i]);
        Command(m, name ? name : "", PlaceAtSpecial, Word(i));
    }
    // Checkpoints of the level manager follow the special objects in the same menu. They use
    // another callback, so their numbers count from 0 again without clashing with the special
    // indexes.
    if (LevelManager *lm = TheLevelManager)
        for (int i = 0; i < lm->checkpointCount; i++) {
            char label[32];
            std::snprintf(label, sizeof label, "Checkpoint %d", i);
            Command(m, label, RestartAt, Word(i));
        }
}

void OpenReset(EduiMenu *, EduiItem *, uint32_t) {
    EduiMenu *m = Push("Reset");
    if (!m)
        return;
    Command(m, "Level", ResetLevel);
    Command(m, "to checkpoint...", OpenCheckpoints);
}

// ---- Change Level ----

void ChangeLevel(EduiMenu *, EduiItem *item, uint32_t) {
    CloseAll();
    RequestLevelChange(int(IdOf(item)));
}

void OpenLevels(EduiMenu *, EduiItem *item, uint32_t) {
    const LevelList *l = GameSys.levelList;
    EduiMenu *m = Push("Select Level");
    if (!m || !l)
        return;
    const int set = int(IdOf(item));
    // The row's number is the level's index in the whole list, not its place in the set. With set
    // indexes 0, 0, 1, 1, choosing set 1 lists levels 2 and 3, and those numbers go to
    // RequestLevelChange.
    for (int i = 0; i < l->count; i++)
        if (l->setIndex[i] == set)
            Command(m, l->names[i], ChangeLevel, Word(i), i == l->current);
}

void OpenChangeLevel(EduiMenu *, EduiItem *, uint32_t) {
    // The game's own GUI is shut down before the menu is pushed, so this happens even when Push
    // fails.
    if (GUIMaker *gui = GuiMaker.maker)
        gui->DeactivateAllExceptNow(nullptr);
    const LevelList *l = GameSys.levelList;
    EduiMenu *m = Push("Select Level Set");
    if (!m || !l)
        return;
    // A current level outside the list gives -1, which equals no set number, so no row is marked
    // as current. The range test also keeps setIndex from being read out of bounds.
    const int currentSet = l->current >= 0 && l->current < l->count ? l->setIndex[l->current] : -1;
    for (int s = 0; s < l->setCount; s++)
        Command(m, l->sets[s].name ? l->sets[s].name : "", OpenLevels, Word(s), s == currentSet);
}

// ---- Game Flags ----

void FlipFlag(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    const int id = int(IdOf(item));
    // The row's tick changes even when there is no flag table or the number lies outside it; the
    // range test just keeps the write inside the table.
    if (GameSys.genFlags && id >= 0 && id < GameSys.genFlagCount)
        GameSys.genFlags[id] = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

// The id is the address of an int32_t, and four bytes are written through it. A switch of another
// width must not be given this callback.
void FlipSwitch(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    *static_cast<int32_t *>(item->id) = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

void OpenGameFlags(EduiMenu *, EduiItem *, uint32_t) {
    EduiMenu *m = Push("Game Flags");
    if (!m)
        return;
    // The name table ends at a row with a null name. A flag whose number is past the end of the
    // loaded table is shown as off.
    for (const NameTableRow *r = GenFlagNames; r->name; r++) {
        const int on = GameSys.genFlags && r->id < GameSys.genFlagCount && GameSys.genFlags[r->id];
        Toggle(m, r->name, FlipFlag, Word(r->id), on);
    }
    GameSystem &g = GameSys;
    struct Row {
        const char *label;
        int32_t *value;
    } rows[] = {
        {"Build Info", &g.buildInfoFrames},
        {"Instant Weapon Switch", &g.instantWeaponSwitch},
        {"ViewTargetCollision On", &g.targetCollision},
        {"Weapon0 Off", &g.weapon0Off},
        {"Weapon1 Off", &g.weapon1Off},
        {"Display FPS", &g.displayFps},
        {"Debug Face", &g.debugFaceLoad},
        {"Debug Weapon", &g.debugWeaponLoad},
        {"Debug Character", &g.debugCharacterLoad},
    };
    for (const Row &r : rows)
        Toggle(m, r.label, FlipSwitch, r.value, *r.value != 0);
}

// ---- Profile ----

void SetDifficulty(EduiMenu *, EduiItem *item, uint32_t) {
    GameSys.difficultyLevel = int(static_cast<EduiNumberItem *>(item)->value);
}

void OpenDifficulty(EduiMenu *, EduiItem *, uint32_t) {
    char title[64];
    // The title is made once, when the menu opens, so it keeps showing the level from that moment
    // while the row below it changes GameSys.difficultyLevel.
    std::snprintf(title, sizeof title, "Effect next load (Real %d)", GameSys.difficultyLevel);
    EduiMenu *m = Push(title);
    if (!m)
        return;
    if (EduiItem *item = eduiItemCreateInt(nullptr, &kColours, 0, SetDifficulty, 0, 31,
                                           GameSys.difficultyLevel, "Override Diff Level"))
        eduiMenuAddItem(m, item);
}

void OpenPickupUnlocks(EduiMenu *, EduiItem *, uint32_t) {
    const LevelList *l = GameSys.levelList;
    // Shows -1 when there is no level list or the current level is outside it.
    const int id = l && l->current >= 0 && l->current < l->count ? l->unlockBonus[l->current] : -1;
    char title[32];
    std::snprintf(title, sizeof title, "UnlockId %d", id);
    EduiMenu *m = Push(title);
    if (!m)
        return;
    // No pickup is active while the pickup manager keeps none.
    Command(m, "Just to stop crash.", nullptr);
}

void FlipCompletion(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    Unlock.SetLevelComplete(int(IdOf(item)), (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0, 1);
}

void OpenCompletionSet(EduiMenu *, EduiItem *item, uint32_t) {
    const LevelList *l = GameSys.levelList;
    EduiMenu *m = Push("Toggle Level Completion");
    if (!m || !l)
        return;
    const int set = int(IdOf(item));
    for (int i = 0; i < l->count; i++) {
        const int id = l->completeId[i];
        // Leaves out levels of other sets and those whose completion number is not between 1 and
        // UNLOCK_LEVEL_IDS - 1. The same test keeps the read of Unlock.completed below inside its
        // array.
        if (l->setIndex[i] != set || id <= 0 || id >= UNLOCK_LEVEL_IDS)
            continue;
        char label[96];
        std::snprintf(label, sizeof label, "(%d) %s", id, l->names[i] ? l->names[i] : "");
        Toggle(m, label, FlipCompletion, Word(id), Unlock.completed[id] != 0);
    }
    // A menu whose first item is null got no row from the loop, so a line of text without a
    // callback is added in its place.
    if (!m->first)
        Command(m, "No completable levels", nullptr);
}

void OpenLevelCompletion(EduiMenu *, EduiItem *, uint32_t) {
    const LevelList *l = GameSys.levelList;
    EduiMenu *m = Push("Level Completion");
    if (!m || !l)
        return;
    const int currentSet = l->current >= 0 && l->current < l->count ? l->setIndex[l->current] : -1;
    for (int s = 0; s < l->setCount; s++)
        Command(m, l->sets[s].name ? l->sets[s].name : "", OpenCompletionSet, Word(s),
                s == currentSet);
}

void OpenProfile(EduiMenu *, EduiItem *, uint32_t) {
    EduiMenu *m = Push("Profile");
    if (!m)
        return;
    Command(m, "Level Completion", OpenLevelCompletion);
    Command(m, "Pickup Unlocks", OpenPickupUnlocks);
    Command(m, "ChangeDifficulty", OpenDifficulty);
}

// ---- Video Post ----

void SetFloat(EduiMenu *, EduiItem *item, uint32_t) {
    *static_cast<float *>(item->id) = static_cast<EduiNumberItem *>(item)->value;
}

void SetDayNight(EduiMenu *, EduiItem *item, uint32_t) {
    // The cast drops the fraction toward zero: 3.7 becomes 3, and -0.5 becomes 0, so the result is
    // -1 just when the slider stands at -1.
    GameSys.forcedDayNight = int(static_cast<EduiNumberItem *>(item)->value);
}

// Adds a slider that writes straight into *value. The library takes the lowest value and a span
// instead of two ends, hence max - min: a range of 2 to 10 is passed as 2 and 8. The float must
// outlive the menu, because its address is the item's id.
EduiItem *Float(EduiMenu *m, const char *label, float *value, float min, float max) {
    EduiItem *item =
        eduiItemCreateFloat(value, &kColours, 0, SetFloat, label, min, max - min, *value);
    return item ? eduiMenuAddItem(m, item) : nullptr;
}

void OpenBurnout(EduiMenu *, EduiItem *, uint32_t) {
    EduiMenu *m = Push("Burnout Effect");
    if (!m)
        return;
    Toggle(m, "Burnout On/Off", FlipSwitch, &GameSys.burnoutOn, GameSys.burnoutOn != 0);
    Float(m, "Burnout threshold", &GameSys.burnoutThreshold, 0.0f, 2.0f);
    Float(m, "Burnout intensity", &GameSys.burnoutIntensity, 0.0f, 1.0f);
}

void FogColourPicked(EduiMenu *, EduiItem *item, uint32_t) {
    const auto *c = static_cast<EduiColourItem *>(item);
    // The picker works in fractions of 1 and the stored colour in bytes, and the cast drops the
    // fraction: 0.5 gives 127.5 and is stored as 127. The fourth byte is left as it was.
    GameSys.fogColour[0] = uint8_t(c->red * 255.0f);
    GameSys.fogColour[1] = uint8_t(c->green * 255.0f);
    GameSys.fogColour[2] = uint8_t(c->blue * 255.0f);
}

void OpenFog(EduiMenu *, EduiItem *, uint32_t) {
    const uint8_t *c = GameSys.fogColour;
    char title[48];
    std::snprintf(title, sizeof title, "Fog - %d,%d,%d,%d", c[0], c[1], c[2], c[3]);
    EduiMenu *m = Push(title);
    if (!m)
        return;
    Float(m, "Fog Alpha", &GameSys.fogAlpha, 0.0f, 2.0f);
    if (EduiItem *item = eduiItemCreateColour(nullptr, &kColours, FogColourPicked, "Fog Colour")) {
        // Starts the picker from the stored bytes, so that opening it shows the present colour.
        // This is the reverse of the scaling in FogColourPicked.
        eduiColourSetRGB(item, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
        eduiMenuAddItem(m, item);
    }
    Float(m, "Fog Near", &GameSys.fogNear, 0.0f, 1000.0f);
    Float(m, "Fog Far", &GameSys.fogFar, 0.1f, 1000.0f);
}

void OpenVideoPost(EduiMenu *, EduiItem *, uint32_t) {
    EduiMenu *m = Push("Video Post FX");
    if (!m)
        return;
    Command(m, "Burnout Effect", OpenBurnout);
    Command(m, "Fog", OpenFog);
    // The row is offered just while a level manager exists; the value it edits is kept in GameSys.
    if (TheLevelManager) {
        if (EduiItem *item =
                eduiItemCreateFloat(nullptr, &kColours, 0, SetDayNight, "Force Day/NightState",
                                    -1.0f, 9.0f, float(GameSys.forcedDayNight)))
            eduiMenuAddItem(m, item);
    }
}

// ---- Mem Watch ----

float Megabytes(uint32_t bytes) {
    return float(bytes) / (1024.0f * 1024.0f);
}
// Takes a signed 64-bit count so that a difference below zero keeps its sign: -2048 bytes is shown
// as -2.0k.
float Kilobytes(int64_t bytes) {
    return float(bytes) / 1024.0f;
}

void ShowRecord(EduiMenu *, EduiItem *item, uint32_t) {
    const MemWatchRecord &r = GameSys.memWatch[IdOf(item)];
    char title[48];
    std::snprintf(title, sizeof title, "Mem for %s", r.label);
    EduiMenu *m = Push(title);
    if (!m)
        return;
    char line[64];
    std::snprintf(line, sizeof line, "Used %1.1fk", double(Kilobytes(r.used)));
    Command(m, line, nullptr);
    std::snprintf(line, sizeof line, "Used %d bytes", r.used);
    Command(m, line, nullptr);
    std::snprintf(line, sizeof line, "Start 0X%X", r.start);
    Command(m, line, nullptr);
    std::snprintf(line, sizeof line, "Stop 0X%X", r.end);
    Command(m, line, nullptr);
}

void OpenMemWatch(EduiMenu *, EduiItem *, uint32_t) {
    const GameSystem &g = GameSys;
    const uint32_t size = BigBufferEnd - BigBufferStart, top = BigBufferTop;
    // The sizes are unsigned, so a top beyond the end would wrap to a huge number; it is shown as
    // 0 free instead.
    const uint32_t freeBytes = BigBufferEnd > top ? BigBufferEnd - top : 0;
    int64_t covered = 0;
    for (int i = 0; i < g.memWatchCount; i++)
        covered += g.memWatch[i].used;
    // What is in use but in no record. With a pool of 32 MB, 10 MB free and records adding up to
    // 20 MB, 2 MB is unaccounted for. The sum is signed because records that overlap can make it
    // negative.
    const int64_t unaccounted = int64_t(size) - int64_t(freeBytes) - covered;
    char title[96];
    std::snprintf(title, sizeof title, "Size %1.2fM Free %1.2fM Unnac %1.1fM",
                  double(Megabytes(size)), double(Megabytes(freeBytes)),
                  double(float(unaccounted) / (1024.0f * 1024.0f)));
    EduiMenu *m = Push(title);
    if (!m)
        return;
    uint32_t prevEnd = 0;
    for (int i = 0; i < g.memWatchCount; i++) {
        const MemWatchRecord &r = g.memWatch[i];
        // A record that used nothing gets no row, but its end still counts as the point from which
        // the next gap is measured.
        if (r.used <= 0) {
            prevEnd = r.end;
            continue;
        }
        char line[96];
        // A plus marks the records below memWatchSaved and a minus the later ones.
        int n = std::snprintf(line, sizeof line, "%c %s [%1.1fk]", i < g.memWatchSaved ? '+' : '-',
                              r.label, double(Kilobytes(r.used)));
        // Adds the gap between this record and the one before it: an end of 0x1000 followed by a
        // start of 0x1800 gives 2.0k. The first record has nothing before it. snprintf returns the
        // length it wanted, so n may exceed the buffer when a label is long, and line + n would
        // then point outside it.
        if (i > 0 && r.start != prevEnd && n > 0 && n < int(sizeof line))
            std::snprintf(line + n, sizeof line - size_t(n), "    Unac{%1.1fk}",
                          double(Kilobytes(int64_t(r.start) - int64_t(prevEnd))));
        Command(m, line, ShowRecord, Word(i));
        prevEnd = r.end;
    }
    if (g.memWatchCount > 0 && top != prevEnd) {
        char line[96];
        std::snprintf(line, sizeof line, "Free [%1.1fk]    Unac{%1.1fk}",
                      double(Kilobytes(freeBytes)),
                      double(Kilobytes(int64_t(top) - int64_t(prevEnd))));
        Command(m, line, nullptr);
    }
}

// ---- Cutscene Preview ----

void OpenCutsceneList(EduiMenu *, EduiItem *item, uint32_t) {
    // The title comes from the chosen row, which lets one callback serve both "Cinematic" and
    // "Incidental".
    EduiMenu *m = Push(item->label);
    if (!m)
        return;
    // The cut-scene manager keeps no list of its cut-scenes yet.
    Command(m, "None", nullptr);
}

void OpenCutscenes(EduiMenu *menu, EduiItem *, uint32_t) {
    // Shows a message over the present menu and leaves the stack alone, since without a manager
    // there is nothing to list.
    if (!TheCutSceneManager) {
        eduiMessageBox(menu, "CutSceneManager Not Active", 0);
        return;
    }
    EduiMenu *m = Push("Cutscene Preview");
    if (!m)
        return;
    Command(m, "Cinematic", OpenCutsceneList);
    Command(m, "Incidental", OpenCutsceneList);
}

// ---- Weapon Config ----

void SetShots(EduiMenu *, EduiItem *item, uint32_t) {
    static_cast<CharAttribWeapon *>(item->id)->ShotsPerRound =
        int(static_cast<EduiNumberItem *>(item)->value);
}

// The rows hold the addresses of the weapon's own fields, so a change reaches the shared character
// attributes at once. SetShots gets the whole weapon instead, because its number has to be
// converted to an int.
void OpenWeapon(EduiMenu *, EduiItem *item, uint32_t) {
    auto *w = static_cast<CharAttribWeapon *>(item->id);
    EduiMenu *m = Push(item->label);
    if (!m)
        return;
    Float(m, "Heat", &w->Heat, 0.0f, 1.0f);
    Float(m, "Cool", &w->Cool, 0.0f, 20.0f);
    Float(m, "Delay", &w->FireDelay, 0.0f, 5.0f);
    Float(m, "Spread", &w->Spread, 0.0f, 0.5f);
    Float(m, "Magnify", &w->Magnify, 0.0f, 20.0f);
    if (EduiItem *shots = eduiItemCreateInt(w, &kColours, 0, SetShots, 0, 10, w->ShotsPerRound,
                                            "Shots Per Round"))
        eduiMenuAddItem(m, shots);
}

void OpenWeaponConfig(EduiMenu *, EduiItem *, uint32_t) {
    EduiMenu *m = Push("Weapon Config");
    if (!m)
        return;
    // The reference matters: the rows keep addresses inside the record, and a copy would be gone
    // by the time one is chosen.
    for (CharAttrib &a : CharAttribs.attribs) {
        if (!a.Name)
            continue;
        for (int k = 0; k < CHARATTRIB_WEAPONS; k++) {
            if (!a.Weapons[k].BulletName)
                continue;
            // The number shown is the weapon's slot, and empty slots are skipped. A character with
            // weapons in slots 0 and 2 gets rows ending in 0 and 2.
            char label[96];
            std::snprintf(label, sizeof label, "%s %d", a.Name, k);
            Command(m, label, OpenWeapon, &a.Weapons[k]);
        }
    }
}

void NotAvailable(EduiMenu *menu, EduiItem *, uint32_t) {
    eduiMessageBox(menu, "Not available", 0);
}

// Makes the bottom menu of the stack. It closes through CloseAllCb and not through Pop, so closing
// it ends the editor. The debug setting is read here, so a change to it shows up the next time the
// root is built.
void BuildRoot() {
    EduiMenu *m = eduiMenuCreate(70, 70, 180, 320, FontWord(), CloseAllCb, "Game Changes");
    if (!m)
        return;
    st.stack[0] = m;
    st.depth = 1;
    Command(m, "Reset", OpenReset);
    Command(m, "Change Level", OpenChangeLevel);
    if (DebugSettings.debug) {
        Command(m, "Game Flags", OpenGameFlags);
        Command(m, "Profile", OpenProfile);
        Command(m, "Video Post", OpenVideoPost);
        Command(m, "Water Override", NotAvailable);
    }
    Command(m, "Mem Watch", OpenMemWatch);
    if (DebugSettings.debug) {
        Command(m, "Control", NotAvailable);
        Command(m, "Weapon Config", OpenWeaponConfig);
        Command(m, "Cutscene Preview", OpenCutscenes);
    }
}

int GameChangesUpdate(ZoPad *pad, float seconds) {
    // The root is built on the first update after the editor is opened, so no enter function is
    // needed.
    if (!Top() && !st.closeAll)
        BuildRoot();
    if (EduiMenu *m = Top())
        eduiMenuUpdate(m, pad, seconds);
    // The stack is asked again here because a callback run inside the update may have destroyed
    // the menu that was just updated.
    if (st.closeAll || !Top()) {
        if (st.closeAll)
            CloseAll();
        // Has to come after CloseAll, which sets the flag again. Left set, it would end the editor
        // at its next opening before a root was built.
        st.closeAll = 0;
        return 1;
    }
    return 0;
}

void GameChangesDraw(int, int) {
    if (EduiMenu *m = Top())
        eduiMenuDraw(m);
}

// ---- Timings ----

void PickTiming(EduiMenu *menu, EduiItem *item, uint32_t) {
    const int k = int(IdOf(item));
    Screenshots.timeBarMode = k;
    // The rows are numbered 0 for "Off", 1 for "System" and i + 2 for thing slot i. Taking 2 away
    // gives the slot back, so row 5 times slot 3, while the first two rows give -2 and -1, which
    // match no slot.
    ThingRegistry.timedSlot = k - 2;
    eduiMenuDestroy(menu);
    // Clearing the pointer tells TimingsUpdate, which called into the menu, that the menu is gone
    // and the editor has finished.
    st.timings = nullptr;
}

void TimingsEnter() {
    Screenshots.timeBarMode = 0;
    // A menu left from an earlier visit is destroyed and rebuilt, so that its rows match the
    // things registered now.
    if (st.timings)
        eduiMenuDestroy(st.timings);
    st.timings = eduiMenuCreate(30, 30, 180, 250, FontWord(), nullptr, "Timings");
    if (!st.timings)
        return;
    Command(st.timings, "Off", PickTiming, Word(0));
    Command(st.timings, "System", PickTiming, Word(1));
    // An empty slot still gets a row, with an empty label, and the rows keep the numbers that
    // PickTiming expects.
    for (int i = 0; i < ThingRegistry.count; i++) {
        const Thing *t = ThingRegistry.slots[i];
        const char *name = t ? ThingTypeName(t->thingType) : nullptr;
        Command(st.timings, name ? name : "", PickTiming, Word(i + 2));
    }
}

void TimingsInit() {}

int TimingsUpdate(ZoPad *pad, float seconds) {
    if (!st.timings)
        return 1;
    eduiMenuUpdate(st.timings, pad, seconds);
    // The pointer is read a second time since PickTiming may have cleared it during the update.
    return st.timings ? 0 : 1;
}

void TimingsDraw(int, int) {
    if (st.timings)
        eduiMenuDraw(st.timings);
}

// ---- Debug Menu ----

void FlipCulling(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    DebugBackFaceCulling = DebugBackFaceCulling ? 0 : 1;
}

// Just notes the request. The menu itself is kept for the next visit, and DebugMenuUpdate turns
// the flag into its return value.
void DebugMenuClosed(EduiMenu *, EduiMenu *) {
    st.debugClose = 1;
}

// Makes two half-grey opaque materials and the menu. It is called from the update while there is
// no menu, so nothing is made until the editor is used.
void DebugMenuFirstUse() {
    for (ZoMtl *&mtl : st.debugMaterials) {
        mtl = ZoMtlCreate(1);
        if (!mtl)
            continue;
        mtl->colour[0] = mtl->colour[1] = mtl->colour[2] = 0.5f;
        mtl->alpha = 1.0f;
        ZoMtlUpdate(mtl);
    }
    st.debugMenu = eduiMenuCreate(70, 70, 180, 250, FontWord(), DebugMenuClosed, "Debug Menu");
    if (st.debugMenu)
        Toggle(st.debugMenu, "Back Face Culling", FlipCulling, nullptr, DebugBackFaceCulling);
}

void DebugMenuInit() {}
void DebugMenuExit() {}
void DebugMenuEnter() {
    // Drops a close request left from before, which would otherwise end the editor on its first
    // update.
    st.debugClose = 0;
}
void DebugMenuLeave() {}

int DebugMenuUpdate(ZoPad *pad, float seconds) {
    if (!st.debugMenu)
        DebugMenuFirstUse();
    if (st.debugMenu)
        eduiMenuUpdate(st.debugMenu, pad, seconds);
    if (st.debugClose) {
        st.debugClose = 0;
        return 1;
    }
    return 0;
}

void DebugMenuDraw(int, int) {
    if (st.debugMenu)
        eduiMenuDraw(st.debugMenu);
}

// ---- Debug On/Off ----

int DebugToggleUpdate(ZoPad *, float) {
    return TimeBarToggle();
}

// Fills in a descriptor for the editor manager; a null function means the editor has none for that
// step. Fields not given here, such as the list links, start at zero.
EditorDescriptor Descriptor(const char *name, const char *id, void (*init)(), void (*exit)(),
                            void (*enter)(), void (*leave)(), int (*update)(ZoPad *, float),
                            void (*draw)(int, int)) {
    EditorDescriptor d{};
    d.name = name;
    // Copies four characters without a terminator, so an id has to be at least four characters
    // long and must not be read as a C string.
    std::memcpy(d.id, id, 4);
    d.init = init;
    d.exit = exit;
    d.enter = enter;
    d.leave = leave;
    d.update = update;
    d.draw = draw;
    return d;
}

// The level editor (its registry, editors, subsystems and, when editing,
// its reserve and spline memory) and the Shootable class, from the game's
// pool below the mark of the once-only set-up: they live for the run.
void LevelEditorObjectsInit(int editMode) {
    TheSplineEditor.SetLimits(128, 64, 1024);
    // BigBufferTop is passed by its own address, so what EdLevelInit does to it lasts. The end is
    // passed as a copy, and BigBufferEnd keeps its value.
    uintptr_t end = BigBufferEnd;
    EdLevelInit(&TheEdLevel, &BigBufferTop, &end, editMode);
    RegisterShootableClass();
}

} // namespace

EditorDescriptor TimingsEditor = Descriptor("Timings", "time", TimingsInit, nullptr, TimingsEnter,
                                            nullptr, TimingsUpdate, TimingsDraw);
EditorDescriptor GameChangesEditor = Descriptor("Game Changes", "gchn", nullptr, nullptr, nullptr,
                                                nullptr, GameChangesUpdate, GameChangesDraw);
EditorDescriptor DebugMenuEditor =
    Descriptor("Debug Menu", "GUI0", DebugMenuInit, DebugMenuExit, DebugMenuEnter, DebugMenuLeave,
               DebugMenuUpdate, DebugMenuDraw);
EditorDescriptor DebugToggleEditor = Descriptor("Debug On/Off", "dbgt", nullptr, nullptr, nullptr,
                                                nullptr, DebugToggleUpdate, nullptr);

namespace {

// The light editor edits the level manager's set and saves it where the
// level loads it from.
RtlLightSet *LevelLightSet() {
    return TheLevelManager ? TheLevelManager->GetLightSet() : nullptr;
}
// Builds the path and scene name into one static buffer, which the next call overwrites. A path of
// "levels/a" and a scene "b" give "levels/a/b.rtl"; a missing part is left empty.
const char *LevelLightFile() {
    static char name[256];
    const char *path = LevelWorld && LevelWorld->path ? LevelWorld->path : "";
    const char *scene = LevelWorld && LevelWorld->sceneName ? LevelWorld->sceneName : "";
    std::snprintf(name, sizeof name, "%s/%s.rtl", path, scene);
    return name;
}

} // namespace

void GameEditorsInit() {
    const uint8_t *flags = GameSys.genFlags;
    // A flag counts as off when the table is absent or too short to hold it, so the tests below
    // need no checks of their own.
    auto flag = [flags](int id) { return flags && id < GameSys.genFlagCount && flags[id]; };
    if (DebugSettings.debug && flag(GF_CreEdit))
        GameAIEditorRegister(GameDebugFont);
    if (DebugSettings.debug && (flag(GF_Editors) || flag(GF_RtlEdit))) {
        // Eight undo steps of the whole light table, for the run.
        alignas(16) static uint8_t undo[8 * (RTL_LIGHTS * sizeof(RtlLight) + 24) + 16];
        uint32_t top = uint32_t(uintptr_t(undo));
        rtlSetUndoBuffer(&top, top + sizeof undo, 8);
        rtlEditorSetLevel(LevelLightSet, LevelLightFile);
        edmanRegister(rtlEditorDescriptor());
    }
    if (DebugSettings.debug && flag(GF_Grass)) {
        edgraSetEditorPool(&BigBufferTop, BigBufferEnd);
        edmanRegister(edgraEditorDescriptor(GameDebugFont));
    }
    if (DebugSettings.debug && flag(GF_Editors)) {
        // Of the editors this flag lets in, these exist; "Texture Viewer" has no
        // behaviour to register.
        edSetEditMode(1);
        edmanRegister(SfxEd_Descriptor());
        edmanRegister(PartEdDescriptor());
        edmanRegister(ptleditDescriptor(GameDebugFont));
        edmanRegister(edguiDescriptor());
        edmanRegister(&DebugToggleEditor);
        edmanRegister(VFXEd_Descriptor());
        edmanRegister(&DebugMenuEditor);
    } else if (DebugSettings.debug && flag(GF_FxEdit)) {
        edmanRegister(PartEdDescriptor());
        edmanRegister(ptleditDescriptor(GameDebugFont));
        edmanRegister(VFXEd_Descriptor());
    }
    // Kept as a value because it decides two things: whether the level editor is registered, and
    // the edit mode given to LevelEditorObjectsInit. That call is made in either case, since the
    // level editor's objects are set up without editing too.
    const int levelEdit = DebugSettings.debug && (flag(GF_LevEdit) || flag(GF_Editors));
    if (levelEdit)
        edmanRegister(&LevelEditorDescriptor);
    LevelEditorObjectsInit(levelEdit);
    // These two are registered whatever the debug setting; BuildRoot hides the debug rows of the
    // second one by itself.
    edmanRegister(&TimingsEditor);
    edmanRegister(&GameChangesEditor);
    edmanOpenEx(GameDebugFont, nullptr, 0x80000000, 0x80ff0000, 0x80808080, 0x80404040, 48, 32, 180,
                368);
    eduiSetStepAcceleration(10);
    eduiSetDirCapacity(0);
    EditorActive = 0;
}

void GameEditorsReset() {
    for (int i = 0; i < st.depth; i++)
        eduiMenuDestroy(st.stack[i]);
    eduiMenuDestroy(st.timings);
    eduiMenuDestroy(st.debugMenu);
    // Done after the menus are destroyed, since it forgets the pointers to them. It also puts
    // depth and the close flags back to zero, so the next update builds its menu anew.
    st = EditorsState{};
    DebugBackFaceCulling = 0;
    EdShootableReset();
    // The descriptors are globals and keep their list links after a run. Clearing them stops a
    // later registration from starting with links into the old list.
    for (EditorDescriptor *d :
         {&TimingsEditor, &GameChangesEditor, &DebugMenuEditor, &DebugToggleEditor})
        d->next = d->prev = nullptr;
}

// The top of the Game Changes stack, or null while that editor has no menu open.
EduiMenu *GameChangesCurrentMenu() {
    return Top();
}
EduiMenu *TimingsMenu() {
    return st.timings;
}
EduiMenu *DebugMenuMenu() {
    return st.debugMenu;
}
