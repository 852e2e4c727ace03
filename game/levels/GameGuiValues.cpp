// The game's interface values: counters that pop when they change, status
// and cheat-page lines, hint lines and zone level lists, read by the
// scripts' Text, Icon, Style, Angle and Dynamic queries. Built texts go to
// the interface's ring of 32-character slots; what is longer is cut there.
#include <cstdio>
#include <cstring>

#include "FrontEnd.h"
#include "GameGuiFuncs.h"
#include "Help.h"
#include "Hub.h"
#include "LevelManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "game/player/FPSPlayer.h"
#include "game/world/TargetManager.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "loadingstatus.h"
#include "zostrtab.h"
#include "zotrig.h"

namespace {

// So 31 characters of text fit.
constexpr int kSlotChars = 32; // wide characters of a slot, the terminator among them
// Texts are cut twice: snprintf stops at 63 characters here, then Widen keeps the first 31.
constexpr int kBuild = 64;     // the 8-bit build buffer
constexpr int kHintLine = 128;
constexpr int kMaxHelpLines = 7;
constexpr int kHintRows = 5;

// The zones' level sets, by the window names that stand for them.
const char *const kZoneNames[6] = {"Volcano",  "Water",  "Stronghold",
                                   "Mountain", "Jungle", "Desert"};

// Each getter answers through one intptr_t, whether the value is a pointer, an integer or a float.
// Nothing in it tells which, so the getter's kind has to match the query the script uses it for.
template <class T> void Answer(intptr_t *out, T *p) {
    *out = reinterpret_cast<intptr_t>(p);
}
void AnswerInt(intptr_t *out, int v) {
    *out = v;
}
void AnswerFloat(intptr_t *out, float v) {
    // The float's bits are copied, not its value converted: a plain assignment would turn 1.5 into
    // 1. Only the float's own bytes are written, so the reader must take a float from the same
    // address.
    std::memcpy(out, &v, sizeof v);
}

// 8-bit text widened into the next slot, cut to the slot; null text is empty.
ZoWChar *Widen(const char *text) {
    // Callers check g_guiMaker first; there is no test here. The slot belongs to the ring, so the
    // text lasts only until the ring comes round to it again.
    ZoWChar *slot = g_guiMaker->ScratchText();
    int n = 0;
    // The cast through uint8_t stops a byte from 0x80 up being sign-extended where char is signed:
    // 0xE9 becomes 233, not a negative number.
    if (text)
        for (; text[n] && n < kSlotChars - 1; n++)
            slot[n] = ZoWChar(uint8_t(text[n]));
    slot[n] = 0;
    return slot;
}

// A wide text copied into the next slot, cut to the slot.
ZoWChar *CopyWide(const ZoWChar *text) {
    // Unlike Widen, this needs a text that is not null; DialogText tests for that before calling.
    ZoWChar *slot = g_guiMaker->ScratchText();
    int n = 0;
    for (; text[n] && n < kSlotChars - 1; n++)
        slot[n] = text[n];
    slot[n] = 0;
    return slot;
}

// A %s argument that may be null.
const char *Str(const char *s) {
    return s ? s : "";
}

int Row(const GUIWindow *w) {
    return w ? w->GetSiblingIndex() : 0;
}

// The level set a zone name stands for (2 to 7), or -1.
int ZoneSet(const char *name) {
    if (!name)
        return -1;
    // Case does not matter. The place in the table plus 2 is the set: "Water" at 1 gives set 3,
    // "Desert" at 5 gives set 7.
    for (int i = 0; i < 6; i++)
        if (ZoStrICmp(name, kZoneNames[i]) == 0)
            return i + 2;
    return -1;
}
// Null covers three cases at once: no level list, a name that is no zone, and a zone whose set the
// list does not have.
const LevelSet *Zone(const char *name) {
    const LevelList *list = Levels.list;
    const int s = ZoneSet(name);
    return list && s >= 0 && s < list->setCount ? &list->sets[s] : nullptr;
}

int GenFlagRows() {
    int n = 0;
    while (GenFlagNames[n].name)
        n++;
    return n;
}

// The level left last (the game system's last-level index), or -1.
int LastLevel() {
    const LevelList *list = Levels.list;
    const int i = LevelQuit.returnLevel;
    return list && i >= 0 && i < list->count && i < LEVELLIST_MAX ? i : -1;
}
// The -1 has two sources, no known last level and a last level that unlocks nobody; callers can't
// tell them apart.
int LastLevelUnlock() {
    const int i = LastLevel();
    return i >= 0 ? Levels.list->unlockBonus[i] : -1;
}

// Text sizes are in script units: a style keeps them times its font's
// scale, as the script reader stores a style's Font sizes.
float FontScale(const GUIStyle *style, int d) {
    // A style without a font counts as scale 1. With a font scale of 2, a script size of 14 is
    // held as 28.
    return style->m_font ? style->m_font->m_scale[d] : 1.0f;
}

// The style's text size moves towards the targets, as integers.
void EaseTextSize(GUIStyle *style, const int32_t *target) {
    if (!style)
        return;
    for (int d = 0; d < 2; d++) {
        // The goal is cut to a whole number because the style's size is one: 14 at scale 1.25 is
        // 17.5, which a whole size could never equal, so the goal becomes 17 and the test below
        // can end the easing.
        const float goal = float(int32_t(float(target[d]) * FontScale(style, d)));
        if (float(style->m_fontSize[d]) == goal)
            continue;
        float v = float(style->m_fontSize[d]);
        SeekFloat(&v, goal, FrameTiming.seek[SEEK_0_1]);
        style->m_fontSize[d] = int32_t(v);
    }
}
// Sets the size at once, without easing. The counters use it to pop to a larger size, and
// EaseTextSize brings them back over later calls.
void SetTextSize(GUIStyle *style, int w, int h) {
    if (style) {
        style->m_fontSize[0] = int32_t(float(w) * FontScale(style, 0));
        style->m_fontSize[1] = int32_t(float(h) * FontScale(style, 1));
    }
}
GUIStyle *FirstStyle(const GUIWindow *w) {
    return w ? w->m_styles[0] : nullptr;
}

GUIIcon *MaskIcon(int hero) {
    static const char *const kMasks[6] = {"Red_Mask",   "Blue_Mask",  "Green_Mask",
                                          "White_Mask", "Brown_Mask", "Black_Mask"};
    // A hero outside 0 to 5 gets the red mask, so the lookup always has a name.
    return g_guiMaker->FindIcon(kMasks[hero >= 0 && hero < 6 ? hero : 0]);
}

void GetTimeStamp(GUIWindow *, intptr_t *out, int32_t) {
    AnswerInt(out, 0);
}

void GetArenaCreatureName(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    // The row is a place in the team, and the answer is the creature that member has.
    // GetArenaAvailableCreatureName asks the hub with the same kind of row, but for its list of
    // creatures to choose from.
    Answer(out, TheHub ? TheHub->GetArenaMemberCreatureName(Row(w)) : nullptr);
}

void GetArenaAvailableCreatureName(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    Answer(out, TheHub ? TheHub->GetArenaCreatureName(Row(w)) : nullptr);
}

void GetNumArenaCreatures(GUIWindow *, intptr_t *out, int32_t) {
    // One more than the world's count: eight creatures give 9, and without a world the answer is
    // 1.
    AnswerInt(out, (LevelWorld ? LevelWorld->creatureCount : 0) + 1);
}

void HubArenaGetTeamName(GUIWindow *, intptr_t *out, int32_t) {
    if (g_guiMaker)
        Answer(out, TheHub ? TheHub->GetArenaTeamName() : nullptr);
}

void AnimAngle(GUIWindow *, intptr_t *out, int32_t) {
    // Without the level manager nothing is written, so the caller's value stands. Many getters
    // here treat a missing object this way.
    if (TheLevelManager)
        AnswerFloat(out, TheLevelManager->hudValues[1]);
}

void AnimAngle2(GUIWindow *, intptr_t *out, int32_t) {
    if (TheLevelManager)
        AnswerFloat(out, TheLevelManager->hudValues[2]);
}

void RadarAngle(GUIWindow *, intptr_t *out, int32_t) {
    if (!TheLevelManager || !thePlayer)
        return;
    const VuVec &d = thePlayer->Forward();
    // The factor is 360 / 65536, turning an angle with 65536 steps to the turn into degrees: 16384
    // becomes 90, and 270 with the half turn added.
    AnswerFloat(out, float(ZoAtan2Angle(d.x, -d.z)) * 0.005493164f + 180.0f);
}

// The player's health segments stand for its health bars.
void GetNumHealthBars(GUIWindow *, intptr_t *out, int32_t) {
    AnswerInt(out, thePlayer ? thePlayer->healthSegments : 0);
}

void GetRequiredAmaIcon(GUIWindow *, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    // Without help data the answer is the invisible icon, not null.
    Answer(out, TheHelp ? MaskIcon(TheHelp->requiredHero) : g_guiMaker->m_invisIcon);
}

void GetRequiredTessivIcon(GUIWindow *, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    if (!TheHelp) {
        Answer(out, g_guiMaker->m_invisIcon);
        return;
    }
    const int hero = TheHelp->requiredConstructionHero;
    // Hero 7 must be caught before MaskIcon, which would take it as out of range and show the red
    // mask.
    Answer(out, hero == 7 ? g_guiMaker->FindIcon("CharIconGOLD") : MaskIcon(hero));
}

// Tests the same hero 7 as GetRequiredTessivIcon, so the button and the icon beside it change
// together. A special hero added to one needs adding to the other.
void GetRequiredTessivChangeIcon(GUIWindow *, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    if (!TheHelp)
        Answer(out, g_guiMaker->m_invisIcon);
    else
        Answer(out,
               g_guiMaker->FindIcon(TheHelp->requiredConstructionHero == 7 ? "ButtonSquare"
                                                                           : "ButtonTriangle"));
}

// The counters' common start: with the debug flag the particle keys in use
// are answered instead (false); else the style eases towards its size, which
// goes back to the resting 14 x 12.
bool CounterStart(GUIWindow *w, intptr_t *out, ZoWChar *slot, int32_t target[2], GUIStyle **style) {
    // On this path the answer has already been written, so a caller that gets false must return at
    // once and leave the shown counts alone. The style is not set either.
    if (GenFlags[GF_ShowNumPartKeys]) {
        GameGuiNumberText(slot, DebrisKeysInUse());
        Answer(out, slot);
        return false;
    }
    *style = FirstStyle(w);
    // A paused game freezes the size where it is.
    if (!GameSys.IsPaused())
        EaseTextSize(*style, target);
    // Reset only after the easing, so a different target put in the state from elsewhere holds for
    // one call and then falls back.
    target[0] = 14;
    target[1] = 12;
    return true;
}

void GetKeloCount(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    ZoWChar *slot = g_guiMaker->ScratchText();
    GameGuiState &g = GameGui;
    GUIStyle *style = nullptr;
    if (!CounterStart(w, out, slot, g.keloTarget, &style))
        return;
    // The player's count is cut to a whole number, so a gain shows only once it reaches the next
    // one.
    const int count = thePlayer ? int(thePlayer->keloCount) : 0;
    // A gain doubles the resting size, and CounterStart shrinks it again on later calls. From 10
    // to 12 the direction is 1 on this call and 0 on the next, if the count then stays at 12.
    if (count > g.keloShown) {
        g.keloShown = count;
        SetTextSize(style, 28, 24);
        g.keloDirection = 1;
    } else if (count < g.keloShown) {
        g.keloShown = count;
        // A loss goes straight to the resting size, cutting short any pop still under way.
        SetTextSize(style, 14, 12);
        g.keloDirection = -1;
    } else {
        g.keloDirection = 0;
    }
    GameGuiNumberText(slot, g.keloShown);
    Answer(out, slot);
}

void GetVorticesKeloRem(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    // The window is the only link back to its bar, so the bars are searched for the one that holds
    // it. No bar, or a negative value, shows as 0.
    const HealthBarSlot *bar = nullptr;
    if (TheTargetManager)
        for (const HealthBarSlot &b : TheTargetManager->bars)
            if (b.window == w) {
                bar = &b;
                break;
            }
    const int value = bar && bar->value >= 0 ? int(bar->value) : 0;
    // This window's number uses its second style, sized at once to the kelo counter's targets with
    // no easing.
    if (bar && bar->target && !GameSys.IsPaused() && w)
        SetTextSize(w->m_styles[1], GameGui.keloTarget[0], GameGui.keloTarget[1]);
    ZoWChar *slot = g_guiMaker->ScratchText();
    GameGuiNumberText(slot, value);
    Answer(out, slot);
}

// A fall counts down 5 a call, so a loss is seen as it drains.
void GetPelzoCount(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker || !thePlayer)
        return;
    ZoWChar *slot = g_guiMaker->ScratchText();
    GameGuiState &g = GameGui;
    GUIStyle *style = nullptr;
    if (!CounterStart(w, out, slot, g.pelzoTarget, &style))
        return;
    const int count = thePlayer->pelzoCount;
    if (count > g.pelzoShown) {
        g.pelzoShown = count;
        SetTextSize(style, 28, 24);
    } else if (count < g.pelzoShown) {
        // The last step stops at the real count: from 100 to 88 the calls show 95, 90 and then 88,
        // since 85 would be too low. The size is set again on each step, so the number stays large
        // until the drain ends.
        g.pelzoShown = g.pelzoShown - 5 > count ? g.pelzoShown - 5 : count;
        SetTextSize(style, 28, 24);
    }
    GameGuiNumberText(slot, g.pelzoShown);
    Answer(out, slot);
}

void CannisterText(intptr_t *out, int kind, int total) {
    int set = 0;
    // Any nonzero entry counts as collected. The total is also the loop's bound, so it must not
    // exceed the entries kept for that kind. Without a level manager the text is "0/5" or "0/4".
    if (TheLevelManager)
        for (int i = 0; i < total; i++)
            set += TheLevelManager->collected[kind][i] != 0;
    char text[kBuild];
    std::snprintf(text, sizeof text, "%i/%i", set, total);
    Answer(out, Widen(text));
}

void GetCannisterTextSilv(GUIWindow *, intptr_t *out, int32_t) {
    if (g_guiMaker)
        CannisterText(out, 0, 5);
}

void GetCannisterTextGold(GUIWindow *, intptr_t *out, int32_t) {
    if (g_guiMaker)
        CannisterText(out, 1, 4);
}

void GetNumGenFlags(GUIWindow *, intptr_t *out, int32_t) {
    AnswerInt(out, GameSys.genFlagCount);
}

void GetGenFlagText(GUIWindow *w, intptr_t *out, int32_t) {
    const int row = Row(w);
    // For a row past either bound nothing is answered.
    if (!g_guiMaker || row < 0 || row >= GameSys.genFlagCount || row >= GenFlagRows())
        return;
    const NameTableRow &flag = GenFlagNames[row];
    // An id outside the flag array still gets its line, with the value shown as 0.
    const int value = flag.id >= 0 && flag.id < INITGENFLAGS_BUFFMAX ? GenFlags[flag.id] : 0;
    char text[kBuild];
    std::snprintf(text, sizeof text, "%s %d", Str(flag.name), value);
    Answer(out, Widen(text));
}

void GetGodModeText(GUIWindow *, intptr_t *out, int32_t) {
    if (g_guiMaker)
        Answer(out, Widen(GenFlags[GF_NoPlayerDeath] ? "GOD MODE...ON" : "GOD MODE...OFF"));
}

void GetNumCheckpoints(GUIWindow *, intptr_t *out, int32_t) {
    if (TheLevelManager)
        AnswerInt(out, TheLevelManager->checkpointCount);
}

void GetJumpCheckpointText(GUIWindow *w, intptr_t *out, int32_t) {
    const LevelManager *lm = TheLevelManager;
    const int row = Row(w);
    if (!g_guiMaker || !lm || row < 0 || row >= lm->checkpointCount || !lm->checkpoints)
        return;
    const RuntimeSpline *area = lm->checkpoints[row].area;
    // A checkpoint without an area gets an empty line, because Widen takes null.
    Answer(out, Widen(area ? area->name : nullptr));
}

void GetNumZoneLevels(GUIWindow *w, intptr_t *out, int32_t) {
    if (!TheLevelManager || !w)
        return;
    // Here the list window itself carries the zone's name; GetZoneLevelText is asked by the rows
    // inside it, and so looks at the parent's name.
    if (const LevelSet *set = Zone(w->m_name))
        AnswerInt(out, set->levelCount);
}

void GetZoneLevelText(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker || !TheLevelManager || !w || !w->m_parent)
        return;
    const LevelSet *set = Zone(w->m_parent->m_name);
    const int row = Row(w);
    if (!set || row < 0 || row >= set->levelCount)
        return;
    const LevelList *list = Levels.list;
    // The same sum FrntEndLevelSelected uses, so the row's label and the level it starts agree.
    // Both limits are checked because names and ids are read from the list's arrays below.
    const int level = set->first + row;
    if (level < 0 || level >= list->count || level >= LEVELLIST_MAX)
        return;
    const int id = list->completeId[level];
    // A level whose id lies outside the unlock table counts as locked.
    const bool open = id >= 0 && id < UNLOCK_LEVEL_IDS && Unlock.unlocked[id];
    char text[kBuild];
    std::snprintf(text, sizeof text, open ? "%s" : "%s Locked", Str(list->names[level]));
    Answer(out, Widen(text));
}

// These two write nothing, so the caller's value stays. They still need their rows in the table
// for scripts that name them.
void GetLoadingText(GUIWindow *, intptr_t *, int32_t) {}
void GetLastFile(GUIWindow *, intptr_t *, int32_t) {}

void GetStatusComplete(GUIWindow *, intptr_t *out, int32_t) {
    if (g_guiMaker)
        Answer(out,
               ZoStringTableFind(GameSys.levelComplete ? "Status_Completed" : "Status_Failed"));
}

void GetStatusLevel(GUIWindow *, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    const int last = LastLevel();
    const char *name = last >= 0 ? Levels.list->names[last] : nullptr;
    // The name is a key into the string table. With no last level, an empty name or no entry, the
    // line falls back to "Not Known". A text that is found is answered straight from the table, so
    // the slot's cut does not apply.
    const ZoWChar *text = name && name[0] ? ZoStringTableFind(name) : nullptr;
    Answer(out, text ? text : Widen("Not Known"));
}

// Nothing records the masks found on a level yet: every row is past the count.
void GetStatusMaskUnlock(GUIWindow *, intptr_t *out, int32_t) {
    if (g_guiMaker)
        Answer(out, Widen("Missing"));
}

// Row 0 heads the list: parts are counted from row 1.
void GetStatusCharacterUnlock(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    const int c = LastLevelUnlock();
    if (c == -1) {
        Answer(out, Widen("No character on this level"));
        return;
    }
    const int k = Row(w) - 1;
    // The character number splits into a grid place with six to a row: 15 gives row 2, column 3.
    const LockRecord *r = Unlock.GetRecord(UNLOCK_GRID_CHARACTERS, c / 6, c % 6);
    if (k < 0 || k >= 5 || !r)
        return;
    char text[kBuild];
    // A part already found shows its own index and a missing one shows XXXX: on list row 3, k is
    // 2, and the line reads "2" once parts[2] is set.
    if (r->parts[k])
        std::snprintf(text, sizeof text, "%d", k);
    else
        std::snprintf(text, sizeof text, "XXXX");
    Answer(out, Widen(text));
}

void GetStatusUnlockedCharacter(GUIWindow *, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    char text[kBuild];
    // Str covers a lookup that gives null, which must not reach %s.
    std::snprintf(text, sizeof text, "Unlocked %s",
                  Str(NameTableGetName(UnlockBonusNames, LastLevelUnlock())));
    Answer(out, Widen(text));
}

void GetStatusUnlockedMask(GUIWindow *, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    char text[kBuild];
    std::snprintf(text, sizeof text, "Unlocked Mask %d", LoadingStatus.lastMask);
    Answer(out, Widen(text));
}

void GetStatusUnlockedLevel(GUIWindow *, intptr_t *out, int32_t) {
    if (!g_guiMaker)
        return;
    const LevelList *list = Levels.list;
    const int i = LoadingStatus.lastLevel;
    // With no valid level the name is empty, and the line ends after "Unlocked Level".
    const char *name = list && i >= 0 && i < list->count && i < LEVELLIST_MAX ? list->names[i] : "";
    char text[kBuild];
    std::snprintf(text, sizeof text, "Unlocked Level %s", Str(name));
    Answer(out, Widen(text));
}

// Never null, so callers can put it straight into a key. Without a hint the key is just the line's
// number.
const char *HintName() {
    return TheHelp ? Str(TheHelp->currentHint) : "";
}

void GetHint_Current(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker || !w)
        return;
    GameGuiState &g = GameGui;
    // Reading time is three seconds a line plus one: four lines give 13 seconds. The line count is
    // the one GetNumHelpLines stored, so that getter has to run first for the time to fit the
    // hint. With no lines it is 1, so the division below is never by zero.
    const float T = 3.0f * float(g.helpLines) + 1.0f;
    const float open = w->m_timeoutTimer;
    float R = open / T;
    if (R > 1.0f)
        R = 1.0f;
    // With 13 seconds of reading time, a box open for 15 leaves 2. This is stored before the row
    // test, so rows without text keep it up to date as well.
    g.helpLeftOver = open - T > 0 ? open - T : 0;
    const int row = Row(w);
    if (row >= kHintRows)
        return;
    char key[kBuild];
    std::snprintf(key, sizeof key, "%s%i", HintName(), row + 1);
    // One space, then zeros. A line with no text is therefore a blank rather than an empty string.
    char line[kHintLine] = {' '};
    if (const ZoWChar *text = ZoStringTableFind(key)) {
        // Cut in wide form first, since ZoWStrToAsc takes no size for the narrow buffer.
        ZoWChar cut[kHintLine];
        int n = 0;
        for (; text[n] && n < kHintLine - 1; n++)
            cut[n] = text[n];
        cut[n] = 0;
        char narrow[kHintLine];
        ZoWStrToAsc(narrow, cut);
        // The terminator is not copied; the zeros already in the line end the text, which is at
        // most 127 characters. An empty text copies nothing and leaves the space.
        std::memcpy(line, narrow, std::strlen(narrow));
    }
    Answer(out, Widen(line));
    GUIWindow *grand = w->m_parent ? w->m_parent->m_parent : nullptr;
    // The timeout goes on the window two levels up, around the whole list. It is 0 while the
    // reading time runs and 0.5 once it is over.
    if (grand)
        grand->m_timeout = R >= 1.0f ? 0.5f : 0.0f;
}

void GetNumHelpLines(GUIWindow *, intptr_t *out, int32_t) {
    int n = 0;
    for (; n < kMaxHelpLines; n++) {
        char key[kBuild];
        std::snprintf(key, sizeof key, "%s%i", HintName(), n + 1);
        if (!ZoStringTableFind(key))
            break;
    }
    GameGui.helpLines = n;
    AnswerInt(out, n);
}

// Answers a cut copy in a slot, not the record's own pointer. A null text is answered as null, so
// it differs from an empty one.
void DialogText(intptr_t *out, const ZoWChar *text) {
    if (g_guiMaker)
        Answer(out, text ? CopyWide(text) : nullptr);
}
void GetDialogText(GUIWindow *, intptr_t *out, int32_t) {
    DialogText(out, GameGui.dialog.text[0]);
}
void GetDialogText2(GUIWindow *, intptr_t *out, int32_t) {
    DialogText(out, GameGui.dialog.text[1]);
}
void GetDialogText3(GUIWindow *, intptr_t *out, int32_t) {
    DialogText(out, GameGui.dialog.text[2]);
}
void GetDialogText4(GUIWindow *, intptr_t *out, int32_t) {
    DialogText(out, GameGui.dialog.text[3]);
}
void GetDialogButton(GUIWindow *, intptr_t *out, int32_t) {
    const GameDialog &d = GameGui.dialog;
    // The label is shown only while the first text is set, whatever label the record still holds.
    DialogText(out, d.text[0] ? d.button : nullptr);
}

void GetAmaStyle(GUIWindow *, intptr_t *out, int32_t) {
    if (!g_guiMaker || !thePlayer)
        return;
    const int hero = thePlayer->currentSlot;
    // A slot outside 0 to 5 takes the first tint. The tints are null until CacheHudIcons has run.
    Answer(out, GameGui.tints[hero >= 0 && hero < 6 ? hero : 0]);
}

// Neither gallery shown: an empty line.
void BonusLine(intptr_t *out, int line) {
    if (g_guiMaker && TheFrontEnd)
        Answer(out, Widen(TheFrontEnd->unlockRoom.GetBonusLine(line)));
}
void GetNameOrUnlocked(GUIWindow *, intptr_t *out, int32_t) {
    BonusLine(out, 0);
}
void GetLevelToUnlock(GUIWindow *, intptr_t *out, int32_t) {
    BonusLine(out, 1);
}

void GetDescOfBonus(GUIWindow *w, intptr_t *out, int32_t) {
    if (!g_guiMaker || !TheFrontEnd)
        return;
    const UnlockBonusRecord *bonus = TheFrontEnd->unlockRoom.GetCurrentBonus();
    char key[kBuild];
    // The precision limits how much of text1 is read, so a field filled to its end without a
    // terminator is not overrun. Row 0 gives the key ending in 1; with no bonus the key is the
    // number alone.
    std::snprintf(key, sizeof key, "%.*s%i", UNLOCKBONUS_TEXT, bonus ? bonus->text1 : "",
                  Row(w) + 1);
    Answer(out, ZoStringTableFind(key));
}

struct QueryRow {
    const char *name;
    GUIQueryFn getter;
};

const QueryRow kQueries[] = {
    {"GetTimeStamp", GetTimeStamp},
    {"GetArenaCreatureName", GetArenaCreatureName},
    {"GetArenaAvailableCreatureName", GetArenaAvailableCreatureName},
    {"GetNumArenaCreatures", GetNumArenaCreatures},
    {"HubArenaGetTeamName", HubArenaGetTeamName},
    {"AnimAngle", AnimAngle},
    {"AnimAngle2", AnimAngle2},
    {"RadarAngle", RadarAngle},
    {"GetNumHealthBars", GetNumHealthBars},
    {"GetRequiredAmaIcon", GetRequiredAmaIcon},
    {"GetRequiredTessivIcon", GetRequiredTessivIcon},
    {"GetRequiredTessivChangeIcon", GetRequiredTessivChangeIcon},
    {"GetKeloCount", GetKeloCount},
    {"GetVorticesKeloRem", GetVorticesKeloRem},
    {"GetPelzoCount", GetPelzoCount},
    {"GetCannisterTextSilv", GetCannisterTextSilv},
    {"GetCannisterTextGold", GetCannisterTextGold},
    {"GetNumGenFlags", GetNumGenFlags},
    {"GetGenFlagText", GetGenFlagText},
    {"GetGodModeText", GetGodModeText},
    {"GetNumCheckpoints", GetNumCheckpoints},
    {"GetJumpCheckpointText", GetJumpCheckpointText},
    {"GetNumZoneLevels", GetNumZoneLevels},
    {"GetZoneLevelText", GetZoneLevelText},
    {"GetLoadingText", GetLoadingText},
    {"GetLastFile", GetLastFile},
    {"GetStatusComplete", GetStatusComplete},
    {"GetStatusLevel", GetStatusLevel},
    {"GetStatusMaskUnlock", GetStatusMaskUnlock},
    {"GetStatusCharacterUnlock", GetStatusCharacterUnlock},
    {"GetStatusUnlockedCharacter", GetStatusUnlockedCharacter},
    {"GetStatusUnlockedMask", GetStatusUnlockedMask},
    {"GetStatusUnlockedLevel", GetStatusUnlockedLevel},
    {"GetHint_Current", GetHint_Current},
    {"GetNumHelpLines", GetNumHelpLines},
    {"GetDialogText", GetDialogText},
    {"GetDialogText2", GetDialogText2},
    {"GetDialogText3", GetDialogText3},
    {"GetDialogText4", GetDialogText4},
    {"GetDialogButton", GetDialogButton},
    {"GetAmaStyle", GetAmaStyle},
    {"GetNameOrUnlocked", GetNameOrUnlocked},
    {"GetLevelToUnlock", GetLevelToUnlock},
    {"GetDescOfBonus", GetDescOfBonus},
};
// Keeps GAMEGUI_QUERIES in step with the table, as the matching assert does for the actions.
static_assert(sizeof kQueries / sizeof kQueries[0] == GAMEGUI_QUERIES);

// Opens the dialog's window; the open flag only when it was found.
void OpenDialog(int kind, const char *window) {
    // The kind is recorded even when the window is not found. Callers fill the texts before
    // calling, so getters that run as the window opens already see the new ones.
    GameGui.dialog.kind = kind;
    if (g_guiMaker && g_guiMaker->SetWindowState(window, 1))
        GameGui.dialog.open = 1;
}

// The key's text; the key kept in a key buffer.
const ZoWChar *KeyText(const char *key, int buffer) {
    // Only the stored copy is cut, to 63 characters; the lookup below uses the whole key. A null
    // key leaves an empty copy and gives no text.
    std::snprintf(GameGui.dialog.key[buffer], sizeof GameGui.dialog.key[buffer], "%s", Str(key));
    return key ? ZoStringTableFind(key) : nullptr;
}

} // namespace

// The buffer needs room for seven wide characters: a sign, five digits and the terminator.
void GameGuiNumberText(ZoWChar *out, int value) {
    int n = 0;
    // The magnitude in unsigned arithmetic: the most negative int has no positive.
    unsigned m = value < 0 ? 0u - unsigned(value) : unsigned(value);
    if (value < 0)
        out[n++] = '-';
    // Keeps the text to five digits: 123456 is written as 99999 and -123456 as -99999.
    if (m > 99999)
        m = 99999;
    char digits[8];
    int d = 0;
    // Digits come out lowest first, so 305 is stored as 5, 0, 3 and then copied backwards. The
    // test comes last so that 0 still yields one digit.
    do {
        digits[d++] = char('0' + m % 10);
        m /= 10;
    } while (m);
    while (d)
        out[n++] = ZoWChar(digits[--d]);
    out[n] = 0;
}

void RegisterGameGuiQueries(GUIMaker *gui) {
    if (!gui)
        return;
    for (const QueryRow &q : kQueries)
        gui->AddQuery(&gui->m_queries, q.name, q.getter);
    // The labels are looked up once, here, so the string table must be loaded before this runs.
    // The Ok dialogs reuse them as their button text.
    GameGui.continueText = ZoStringTableFind("CONTINUE");
    GameGui.quitText = ZoStringTableFind("QUIT");
    GameGui.pausedText = ZoStringTableFind("PAUSED");
}

void ShowDialogDiscreet(const char *key) {
    GameGui.dialog.text[0] = KeyText(key, 0);
    OpenDialog(1, "DialogDiscreet");
}

void ShowDialogMsg(const char *key) {
    // This dialog's text goes in the fourth place, which GetDialogText4 reads, and not in the
    // first as for the other single-text dialogs.
    GameGui.dialog.text[3] = KeyText(key, 0);
    OpenDialog(2, "DialogMsg");
}

void ShowDialogOkText(const ZoWChar *text) {
    GameDialog &d = GameGui.dialog;
    // Only the pointer is kept, so the caller's text has to stay valid for as long as the dialog
    // may be read.
    d.text[0] = text;
    char narrow[64] = {};
    if (text) {
        ZoWChar cut[64];
        int n = 0;
        for (; text[n] && n < 63; n++)
            cut[n] = text[n];
        cut[n] = 0;
        ZoWStrToAsc(narrow, cut);
    }
    // There is no key here, so the text itself, in 8-bit form and cut to 63 characters, takes its
    // place. Both buffers are 64 bytes, and the zero fill means the whole block can be copied.
    std::memcpy(d.key[0], narrow, sizeof d.key[0]);
    d.button = GameGui.continueText;
    OpenDialog(3, "DialogOk");
}

void ShowDialogOk(const char *key) {
    GameGui.dialog.text[0] = KeyText(key, 0);
    GameGui.dialog.button = GameGui.continueText;
    // Kinds 3, 4 and 8 share the "DialogOk" window; the kind is what tells them apart.
    OpenDialog(4, "DialogOk");
}

void ShowDialogOk2(const char *key1, const char *key2) {
    GameGui.dialog.text[0] = KeyText(key1, 0);
    // The second key goes to the second buffer, so both keys stay in the record.
    GameGui.dialog.text[1] = KeyText(key2, 1);
    GameGui.dialog.button = GameGui.continueText;
    OpenDialog(5, "DialogOk2");
}

void ShowDialogOk2Text(const ZoWChar *text1, const ZoWChar *text2) {
    // As in ShowDialogOkText, the pointers are kept and not the texts. The key buffers are left
    // untouched.
    GameGui.dialog.text[0] = text1;
    GameGui.dialog.text[1] = text2;
    GameGui.dialog.button = GameGui.continueText;
    OpenDialog(6, "DialogOk2");
}

void ShowDialogOk4Text(const ZoWChar *t1, const ZoWChar *t2, const ZoWChar *t3, const ZoWChar *t4) {
    GameDialog &d = GameGui.dialog;
    d.text[0] = t1;
    d.text[1] = t2;
    d.text[2] = t3;
    // The fourth text shares its place with ShowDialogMsg's, so each of the two replaces what the
    // other left there.
    d.text[3] = t4;
    d.button = GameGui.continueText;
    OpenDialog(7, "DialogOk4");
}

void ShowDialogOkButton(const char *key, const char *buttonKey) {
    GameGui.dialog.text[0] = KeyText(key, 0);
    // The label comes from the string table instead of the usual continue text; with a null key
    // there is none.
    GameGui.dialog.button = KeyText(buttonKey, 0);
    OpenDialog(8, "DialogOk");
}

void ShowDialogYesNo(const char *key) {
    GameGui.dialog.text[0] = KeyText(key, 0);
    OpenDialog(9, "DialogYesNo");
}
