// The help thing: hints from a priority list with per-save counters, and
// tooltips opened beside what they explain.
#include "Help.h"

#include <cstring>
#include <strings.h>

#include "LevelManager.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "game/creatures/gameaihooks.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "game/player/FPSPlayer.h"
#include "game/player/GenWeapon.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "game/world/TargetManager.h"
#include "game/world/levelworld.h"
#include "levconstruct.h"
#include "levelmgr_local.h"
#include "zogscn.h"
#include "zopad.h"
#include "zospline.h"

// Each update first considers the general hints, then the tooltips for areas, abilities, the
// head-up windows, jumps and constructions. A hint's progress sits in Unlock.hintCounters and its
// running delay in HelpRun.timers, so neither belongs to the Help object. The object registers
// itself in TheHelp and, when built, takes its hint areas from the level pool; a reset keeps those
// areas and looks the windows up again. Force flags link one update to the next: the construction
// tooltips set them at the end of an update, and the hint check reads and clears them at the start
// of the following one.
Help *TheHelp;
HelpState HelpRun;

// The order must match HelpTooltip, because Setup stores the window found under name i in tips[i].
// The three construction names and the three jump names must also stay adjacent, since PlaceAt
// receives each group as a run of three pointers.
const char *const HelpTooltipNames[TIP_COUNT] = {
    "Tooltip_CHANGE",       "Tooltip_AMA",          "Tooltip_FIRE",          "Tooltip_KELO",
    "Tooltip_ABILITY",      "Tooltip_ABILITY_ZOOM", "Tooltip_TessivAbility", "Tooltip_TessivAma",
    "Tooltip_TessivChange", "Tooltip_JumpAbility",  "Tooltip_JumpAma",       "Tooltip_JumpChange",
    "Tooltip_Gold",         "Tooltip_Gold_Button",  "Tooltip_GenHint1"};

namespace {

// Each value indexes both Unlock.hintCounters and HelpRun.timers, so it must stay below
// HELP_COUNTERS (24). The counters are kept per save, so renumbering an entry would give it the
// stored progress of another hint.
enum HintCounter : int {
    HC_COLLECTKELO = 1,
    HC_OSTRUNE = 2,
    HC_BROWNA = 3,
    HC_BROWNB = 4,
    HC_WHITEMASK = 5,
    HC_CHANGEAMA = 7,
    HC_CANGOHERO = 8,
    HC_GONEHERO = 9,
    HC_GREEN = 10,
    HC_WHITE = 11,
    HC_RED = 12,
    HC_BLUE = 13,
    HC_VORSEK = 14,
    HC_GOLD = 15,
    HC_WATERWALK = 16,
    HC_OSTRUNEALIVE = 18,
    HC_REDDESTROY = 19,
    HC_LOWHEALTH = 20,
    HC_LOSTMASK = 21,
};

constexpr int HERO_GOLD = 7; // a construction colour past the six heroes

// The player's terrain-character ability flags: climbing (Black), walking
// on water (Blue) and on fire (Red).
constexpr uint64_t kClimbing = 1ull << 34, kWaterWalk = 1ull << 35, kFireWalk = 1ull << 36;
// The player's contact-time record: seconds since its move last met a wall
// that the Red (kind 1) or the Blue (kind 2) hero walks through.
constexpr int kFireContact = 1, kWaterContact = 2;
constexpr float kContactRecent = 0.5f;
constexpr int kClimbElement = 6; // an element ray's climbing wall
// A creature kind that the Red hero's fire destroys.
constexpr int kRedDestroyKind = 1;

// A positive dot product means the angle between the vectors is under 90 degrees. Their lengths
// don't matter, but perpendicular vectors or a zero vector give false.
bool Along(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z > 0;
}

bool RecentContact(const FPSPlayer *p, int kind) {
    return p->slideTimers[kind] < kContactRecent;
}

// The kind of the creature behind the aimed-at object; -1 for no creature.
int AimedCreatureKind(const FPSPlayer *p) {
    const Target *t = static_cast<const Target *>(p->aimTarget);
    const Creature *c = t ? t->creatureLinks[0] : nullptr;
    // A target linked to the player's own character counts as no creature, so it cannot set off
    // HINT_REDDESTROY.
    if (!c || c == &p->character)
        return -1;
    return CreatureDefKind(c->def);
}

int AreaKind(const char *name) {
    // Skips the four letters of "hint", the name Setup searches for, and compares the rest without
    // regard to case: "hintSniper" leaves "Sniper", index 2, so kind 3. The whole rest must match,
    // so "hintSniper2" gives -1, as does a null or shorter name.
    const char *rest = name && std::strlen(name) >= 4 ? name + 4 : "";
    static const char *const kKinds[3] = {"Shoot", "Target", "Sniper"};
    for (int i = 0; i < 3; i++)
        if (!strcasecmp(rest, kKinds[i]))
            return i + 1;
    return -1;
}

// A level whose list entry unlocks character 0 has no hints; no entry is -1.
int LevelUnlockCharacter() {
    const LevelList *list = Levels.list;
    // Without a usable list entry the result is -1, not 0, so CheckHints still gives hints.
    if (!list || list->current < 0 || list->current >= LEVELLIST_MAX)
        return -1;
    return list->unlockBonus[list->current];
}

// The context object: the action target the player faces.
const Target *ContextObject() {
    return thePlayer ? static_cast<const Target *>(thePlayer->nearbyObject) : nullptr;
}

constexpr uint32_t kJumpMark = 0x400; // a jump ray's target

// The stage whose own target is the player's context object: the
// construction the player stands at. Null for any other object.
PuzzleStage *ContextStage() {
    const Target *object = ContextObject();
    if (!object || !LevelWorld)
        return nullptr;
    // Walks the stages of every puzzle until one matches and compares addresses only. The result
    // is not cached, and one update may repeat the walk several times.
    for (Puzzle *c = LevelWorld->controlLists.puzzles; c; c = c->next)
        for (PuzzleStage *s = c->firstStage; s; s = s->next)
            if (&StageRunOf(s).target == object)
                return s;
    return nullptr;
}

// Places the windows at a world position as the player's camera sees it.
void PlaceAt(GUIWindow *const *windows, int count, const VuVec &position) {
    float x, y;
    TargetManager::WorldToScreen(&position, thePlayer ? &thePlayer->cameraMatrix : nullptr, &x, &y);
    // All the windows get the same screen point, so whichever of the group opens is already in
    // place.
    for (int i = 0; i < count; i++)
        windows[i]->SetPosition(x, y);
}

} // namespace

// Zeroing the state also makes TIP_GOLD the first of the two gold tooltips again and lets the
// True_Hero window open once more.
void HelpReset() {
    HelpRun = {};
}

Help::Help(LevelRecord *, int, PoolRecord *poolTop, uint32_t poolEnd) : Thing(QF_HELP) {
    TheHelp = this;
    Setup(0, poolTop, poolEnd);
}

Help::~Help() {
    // A newer Help may have registered itself by now. Clearing the pointer only when it still
    // names this object keeps the newer one reachable.
    if (TheHelp == this)
        TheHelp = nullptr;
}

// With keep set, the areas and the pool are left alone and poolTop may be null; otherwise the area
// list is rebuilt from the scene. Both ways restart the area search and look up the tooltip
// windows again.
void Help::Setup(int keep, PoolRecord *poolTop, uint32_t poolEnd) {
    if (!keep) {
        areaCount = 0;
        ZoGScn *scene = LevelScene();
        ZoSplineRec *found[HELP_AREAS];
        const int n = scene && poolTop ? ZoSplineFindMulti(scene, "hint", found, HELP_AREAS) : 0;
        if (n > 0) {
            // The cursor is passed by reference to each build, and its final position becomes the
            // new pool top, so later users of the pool start after the areas.
            uint8_t *cursor = LevelCursor(poolTop);
            for (int i = 0; i < n && i < HELP_AREAS; i++) {
                const SplineRef ref{found[i]->name, found[i], SPLINE_SCENE};
                RuntimeSpline *s = SplineBuild(&ref, 0, 1, 0, &cursor, 0.0f);
                if (!s)
                    continue;
                // The count grows only for a spline that was built, so the list has no gaps: if
                // the second of three fails, areaCount is 2 and both entries are valid.
                areas[areaCount++] = {s, AreaKind(found[i]->name)};
            }
            if (uint32_t(uintptr_t(cursor)) > poolEnd)
                ZO_ERROR("Help: hint areas overran the level pool");
            *poolTop = uint32_t(uintptr_t(cursor));
        }
        // A reset doesn't come through here, so heroChangeRequest and lostMask survive it.
        heroChangeRequest = -1;
        bossIntro = nullptr;
        lostMask = 0;
    }
    scanIndex = 0;
    // Must be cleared together with areaIndex: Update searches for an area while areaIndex is
    // negative but picks its tooltips by current.
    current = nullptr;
    areaIndex = -1;
    requiredHero = -1;
    requiredConstructionHero = 4;
    // An entry is null when there is no GUI maker or no such window, so code that uses tips must
    // test it first.
    for (int i = 0; i < TIP_COUNT; i++)
        tips[i] = g_guiMaker ? g_guiMaker->FindWindow(HelpTooltipNames[i], true) : nullptr;
}

void Help::Reset() {
    Setup(1, nullptr, 0);
    // Setup with keep set doesn't touch this pointer. Dropping it makes CheckHints look the
    // message up on the board again.
    bossIntro = nullptr;
}

// State 0 means closed, and a missing window counts as closed too.
bool Help::IsOpen(int tip) const {
    return tips[tip] && tips[tip]->m_state != 0;
}

void Help::Open(int tip) {
    GUIWindow *w = tips[tip];
    // Callers may ask on every update: a window in any state but 0 is left alone, so it isn't
    // started again. This class never closes a tooltip; once the window is back at 0 the next
    // request opens it.
    if (w && w->m_state == 0)
        w->SetState(1);
}

void Help::SetForceFlag(int index) {
    if (index >= 0 && index < HELP_FORCE_FLAGS)
        forceFlags[index] = 1;
}

void Help::ShowGoldTooltip() {
    // While either gold tooltip is open the call ends before the alternation flips, so repeated
    // calls don't use up a turn.
    if (!tips[TIP_GOLD] || IsOpen(TIP_GOLD) || IsOpen(TIP_GOLD_BUTTON))
        return;
    // Without the button tooltip the gold one opens every time.
    if (HelpRun.goldAlternate && tips[TIP_GOLD_BUTTON])
        Open(TIP_GOLD_BUTTON);
    else
        Open(TIP_GOLD);
    HelpRun.goldAlternate ^= 1;
}

void Help::ShowRequiredHeroTooltip(int heroNumber) {
    // The argument counts from 1, the slots from 0. For hero 3 (slot 2), available but not in use,
    // TIP_CHANGE opens; with GF_AutoSelectAma set, TIP_ABILITY and TIP_AMA open instead and
    // requiredHero becomes 2. If slot 2 is already in use, only TIP_ABILITY opens. The first two
    // slots get no ability tooltip.
    const int i = heroNumber - 1;
    if (!thePlayer || i < 0 || i >= 6)
        return;
    if (thePlayer->slotUnavailable[i] == 0) {
        if (thePlayer->currentSlot != i && !GenFlags[GF_AutoSelectAma]) {
            Open(TIP_CHANGE);
        } else {
            if (i >= 2)
                Open(TIP_ABILITY);
            if (thePlayer->currentSlot != i) {
                requiredHero = int16_t(i);
                Open(TIP_AMA);
            }
        }
    } else {
        requiredHero = int16_t(i);
        Open(TIP_AMA);
    }
}

// Takes a slot counted from 0, unlike ShowRequiredHeroTooltip, and opens both tooltips whether or
// not the slot is available.
void Help::ShowChangeHeroTooltip(int hero) {
    if (!thePlayer || hero == thePlayer->currentSlot)
        return;
    requiredHero = int16_t(hero);
    Open(TIP_CHANGE);
    Open(TIP_AMA);
}

int Help::CurrentConstructionHero() const {
    const PuzzleStage *s = ContextStage();
    return s ? StageColour(s) : -1;
}

// The first call on an armed counter starts a two-second delay (1000 becomes 999), and later calls
// count it down. Time passes only on calls, so the delay stands still while a caller's other
// conditions fail. Done (0) and shown (2000) counters give false. The counter stays at 999 when
// the delay ends; CheckHints must store the new value.
bool Help::Delayed(int counter) {
    int32_t &c = Unlock.hintCounters[counter];
    if (c == HINT_ARMED) {
        HelpRun.timers[counter] = 2.0f;
        c = HINT_RUNNING;
    }
    return c == HINT_RUNNING && TimerCountDown(&HelpRun.timers[counter]);
}

bool Help::ConstructionHint(int counter, int hero, int force) {
    int32_t &c = Unlock.hintCounters[counter];
    if (c == 0 && !force)
        return false;
    if (CurrentConstructionHero() != hero) {
        // Leaving the construction throws away a started delay: with 0.5 seconds left the counter
        // goes from 999 back to 1000, and the next visit waits the full two seconds. A done
        // counter gets this far only with force, which also skips the wait.
        c = HINT_ARMED;
        return false;
    }
    return force || Delayed(counter);
}

void Help::CheckHints() {
    // The lookup is repeated on each check until the message is found, then the pointer is kept
    // until a reset. It runs before the conditions below, so even a cinematic doesn't hold it up.
    if (!bossIntro)
        if (AIMessageBoard *board = GameAIMessageBoard())
            bossIntro = AISysFindMessage(board, "BossIntroPlayed", nullptr);
    if (!tips[TIP_GENHINT] || (TheCutSceneManager && TheCutSceneManager->currentCinematic) ||
        !thePlayer || !GenFlags[GF_Hints] || LevelUnlockCharacter() == 0)
        return;
    int32_t *c = Unlock.hintCounters;
    const char *fired = nullptr;
    int firedCounter = -1, after = HINT_DONE;
    // Only records the choice. The counter is written and the box opened once, after the whole
    // chain, and value decides whether the hint is finished (0), shown for this visit (HINT_SHOWN)
    // or kept as it was.
    auto fire = [&](const char *key, int counter, int value) {
        fired = key;
        firedCounter = counter;
        after = value;
    };
    const FPSPlayer *p = thePlayer;
    const int hero = p->currentSlot;
    const int built = CurrentConstructionHero();
    // While the box is open no condition is evaluated, so the delays stand still and no counter is
    // re-armed.
    if (!IsOpen(TIP_GENHINT)) {
        const float boss = bossIntro ? bossIntro->value : 0;
        // The order of this chain is the priority, and its conditions have side effects: Delayed
        // starts and counts timers, and the construction tests re-arm counters. A delay still
        // running gives false and lets later hints be tried, but a hint that fires keeps the later
        // ones from advancing on that check.
        if (c[HC_OSTRUNE] && Delayed(HC_OSTRUNE))
            fire("HINT_OSTRUNE", HC_OSTRUNE, 0);
        else if (c[HC_OSTRUNEALIVE] && (boss != 0 || c[HC_OSTRUNEALIVE] != HINT_ARMED) &&
                 Delayed(HC_OSTRUNEALIVE))
            fire("HINT_OSTRUNEALIVE", HC_OSTRUNEALIVE, 0);
        else if (c[HC_COLLECTKELO] && p->keloCount != 0)
            fire("HINT_COLLECTKELO", HC_COLLECTKELO, 0);
        else if (c[HC_LOWHEALTH] && p->health < 51)
            fire("HINT_LOWHEALTH", HC_LOWHEALTH, 0);
        else if (c[HC_LOSTMASK] && lostMask)
            fire("HINT_LOSTMASK", HC_LOSTMASK, 0);
        else if (c[HC_CHANGEAMA] && heroChangeRequest != -1 && Delayed(HC_CHANGEAMA))
            fire("HINT_CHANGEAMA", HC_CHANGEAMA, 0);
        else if (c[HC_WHITEMASK] && hero == HERO_WHITE)
            fire("HINT_WHITEMASK", HC_WHITEMASK, 0);
        else if (p->flashKind == 1 && c[HC_CANGOHERO] &&
                 (HelpRun.timers[HC_CANGOHERO] <= 0 ||
                  TimerCountDown(&HelpRun.timers[HC_CANGOHERO]))) {
            // The counter keeps its value, so this hint repeats. A timer at 0 fires at once; after
            // that it comes back after 20 seconds, counted only on checks that reach this
            // condition.
            fire("HINT_CANGOHERO", HC_CANGOHERO, c[HC_CANGOHERO]);
            HelpRun.timers[HC_CANGOHERO] = 20.0f;
        } else if (c[HC_GONEHERO] && p->goldModeActive)
            fire("HINT_GONEHERO", HC_GONEHERO, 0);
        else {
            // Two hints share the Brown construction: one for a player using another hero, one for
            // a player already using Brown. After firing, the counter rests at HINT_SHOWN, and
            // leaving or switching to or from Brown arms it again. So these hints return on a
            // later visit, while the other construction hints end at 0.
            auto brown = [&](int counter, bool asBrown) {
                if (!c[counter])
                    return false;
                if (built != HERO_BROWN || (hero == HERO_BROWN) != asBrown) {
                    c[counter] = HINT_ARMED;
                    return false;
                }
                return c[counter] != HINT_SHOWN && Delayed(counter);
            };
            // The Vorsek constructions carry hero values of 8 and more: the
            // flag of that value forces the hint.
            const int vorsekForce = built >= 8 && built < HELP_FORCE_FLAGS ? forceFlags[built] : 0;
            // During gold mode the hint is held back without re-arming, so a started delay keeps
            // its remaining time.
            auto gold = [&]() {
                if (!c[HC_GOLD])
                    return false;
                if (built != HERO_GOLD) {
                    c[HC_GOLD] = HINT_ARMED;
                    return false;
                }
                return !p->goldModeActive && Delayed(HC_GOLD);
            };
            // All hero values of 8 and more share this one counter. A set force flag implies such
            // a construction, so it skips both the done test and the delay.
            auto vorsek = [&]() {
                if (!c[HC_VORSEK] && !vorsekForce)
                    return false;
                if (built < 8) {
                    c[HC_VORSEK] = HINT_ARMED;
                    return false;
                }
                return vorsekForce || Delayed(HC_VORSEK);
            };
            if (brown(HC_BROWNA, false))
                fire("HINT_BROWNTESSIVIONA", HC_BROWNA, HINT_SHOWN);
            else if (brown(HC_BROWNB, true))
                fire("HINT_BROWNTESSIVIONB", HC_BROWNB, HINT_SHOWN);
            else if (ConstructionHint(HC_GREEN, HERO_GREEN, forceFlags[HERO_GREEN]))
                fire("HINT_GREENTESSIVION", HC_GREEN, 0);
            else if (ConstructionHint(HC_WHITE, HERO_WHITE, forceFlags[HERO_WHITE]))
                fire("HINT_WHITETESSIVION", HC_WHITE, 0);
            else if (ConstructionHint(HC_RED, HERO_RED, forceFlags[HERO_RED]))
                fire("HINT_REDTESSIVION", HC_RED, 0);
            // Kept armed: it comes back each time the box has closed while
            // such a creature is still aimed at.
            else if (c[HC_REDDESTROY] && AimedCreatureKind(p) == kRedDestroyKind)
                fire("HINT_REDDESTROY", HC_REDDESTROY, c[HC_REDDESTROY]);
            else if (ConstructionHint(HC_BLUE, HERO_BLUE, forceFlags[HERO_BLUE]))
                fire("HINT_BLUETESSIVION", HC_BLUE, 0);
            else if (gold())
                fire("HINT_GOLDTESSIVION", HC_GOLD, 0);
            else if (c[HC_WATERWALK] && !(p->Terr().flags & kWaterWalk) &&
                     RecentContact(p, kWaterContact))
                fire("HINT_WATERWALK", HC_WATERWALK, 0);
            else if (vorsek())
                fire("HINT_VORSEKTESSIVION", HC_VORSEK, 0);
        }
        if (fired) {
            // The key is stored before the box opens, so it is in place when the window changes
            // state.
            currentHint = fired;
            c[firedCounter] = after;
            Open(TIP_GENHINT);
        } else if (!HelpRun.trueHeroShown && p->keloCount >= 10000 && g_guiMaker) {
            // Opens once until HelpReset clears the mark, and only on a check where no hint fired,
            // so the two don't open together.
            g_guiMaker->SetWindowState("True_Hero", 1);
            HelpRun.trueHeroShown = 1;
        }
    }
    // Requests last for one check, whether or not a hint used them, so one made while the box is
    // open is dropped. An early return above leaves them for the next check.
    std::memset(forceFlags, 0, sizeof forceFlags);
}

void Help::Update(GameControls *, ZoPad **pads) {
    // Runs before the tooltips, so a force flag set by the pad at the end of this update takes
    // effect on the next one.
    CheckHints();
    // Cleared on each update, so a hero asked for by a tooltip call lasts only until the next
    // update unless it is set again.
    requiredHero = -1;
    if (!thePlayer)
        return;
    const VuVec &pos = thePlayer->Position();
    // While the player is in an area only that area is tested. Otherwise one area is tested per
    // update in turn: with 3 areas the order is 0, 1, 2, 0, and with 16 an entry may be noticed 16
    // updates late. Overlapping areas don't replace each other until the player leaves the one
    // held.
    if (areaIndex >= 0) {
        if (!SplinePointInside(areas[areaIndex].area, &pos)) {
            areaIndex = -1;
            current = nullptr;
        }
    } else if (areaCount > 0) {
        if (scanIndex >= areaCount)
            scanIndex = 0;
        if (SplinePointInside(areas[scanIndex].area, &pos)) {
            areaIndex = scanIndex;
            current = &areas[scanIndex];
        }
        scanIndex = scanIndex + 1 < areaCount ? scanIndex + 1 : 0;
    }
    // Areas of kind 2 or -1 open nothing here, though they still hold the player and so stop the
    // search for others.
    if (current && current->kind == 1 && thePlayer->aimTarget) {
        Open(TIP_FIRE);
    } else if (current && current->kind == 3 && thePlayer->currentSlot != HERO_WHITE &&
               !thePlayer->lockTarget && thePlayer->aimTarget) {
        requiredHero = HERO_WHITE;
        Open(TIP_CHANGE);
        Open(TIP_AMA);
    }
    const int abilityHero = AbilityHero();
    if (abilityHero == 4)
        Open(TIP_ABILITY_ZOOM);
    else if (abilityHero)
        ShowRequiredHeroTooltip(abilityHero);
    UpdateFireKeloTooltips();
    // This flag also skips the pad request for a construction hint, which is read in the last call
    // below.
    if (GenFlags[GF_NoAbilityRetHint])
        return;
    int hero = HERO_BROWN;
    if (ContextStage()) {
        hero = CurrentConstructionHero();
        // Written only at a construction, so it keeps the value of the last one after the player
        // walks away.
        requiredConstructionHero = int16_t(hero);
    }
    UpdateJumpTooltips();
    const ZoPad *pad = pads ? pads[0] : nullptr;
    UpdateConstructionTooltips(hero, pad ? pad->pressed : 0);
}

// The hero number whose ability the player needs here, 0 none; a later rule
// overrides an earlier one. 4 stands for the White hero's zoom.
int Help::AbilityHero() const {
    const FPSPlayer *p = thePlayer;
    const uint64_t flags = p->Terr().flags;
    const int slot = p->currentSlot;
    // The slot is checked before indexing; one out of range gives no weapon and so no zoom hint.
    const GenWeapon *weapon = slot >= 0 && slot < PLAYER_SLOTS ? p->weapons[slot] : nullptr;
    int h = 0;
    if (slot == HERO_WHITE && !p->goldModeActive && !p->scopeActive && weapon &&
        weapon->Magnify > 1.0f)
        h = 4;
    ElementRayView ray{};
    // The view is read only after GetElementRayView succeeds. The climbing hint also needs the
    // player to face the ray's way, within 90 degrees.
    if (p->abilityArea && TheLevelWorld &&
        TheLevelWorld->GetElementRayView(static_cast<const ElementRay *>(p->abilityArea), &ray) &&
        ray.element == kClimbElement && !(flags & kClimbing) && Along(ray.direction, p->Forward()))
        h = HERO_BLACK + 1;
    // The added 1 turns a hero value into the number counted from 1 that ShowRequiredHeroTooltip
    // takes. With recent contact of both kinds and neither ability, the Red test below wins.
    if (!(flags & kWaterWalk) && RecentContact(p, kWaterContact))
        h = HERO_BLUE + 1;
    if (!(flags & kFireWalk) && RecentContact(p, kFireContact))
        h = HERO_RED + 1;
    return h;
}

void Help::UpdateJumpTooltips() {
    if (!tips[TIP_JUMP_ABILITY] || !tips[TIP_JUMP_AMA] || !tips[TIP_JUMP_CHANGE])
        return;
    const Target *object = ContextObject();
    const bool jump = object && (object->flags & kJumpMark);
    if (jump)
        if (const VuVec *at = TargetGetPosition(object))
            jumpTarget = *at;
    // Runs even without a jump target, using the last stored position, so a tooltip still open
    // stays at its place in the world as the camera moves.
    PlaceAt(&tips[TIP_JUMP_ABILITY], 3, jumpTarget);
    if (!jump)
        return;
    const FPSPlayer *p = thePlayer;
    if (p->slotUnavailable[HERO_GREEN] != 0) {
        Open(TIP_JUMP_AMA);
    } else if (p->currentSlot == HERO_GREEN) {
        // Using Green already leads to the ability tooltip. Otherwise the two branches below take
        // turns: with the toggle at 0 TIP_JUMP_AMA opens and sets it to 1, then TIP_JUMP_CHANGE
        // opens once the first has closed and sets it back.
        Open(TIP_JUMP_ABILITY);
    } else if (jumpToggle && !IsOpen(TIP_JUMP_AMA)) {
        Open(TIP_JUMP_CHANGE);
        jumpToggle = 0;
    } else if (!jumpToggle && !IsOpen(TIP_JUMP_CHANGE)) {
        Open(TIP_JUMP_AMA);
        jumpToggle = 1;
    }
}

// hero: the construction's hero value (Brown without a construction).
void Help::UpdateConstructionTooltips(int hero, uint32_t pressed) {
    if (!tips[TIP_TESSIV_ABILITY] || !tips[TIP_TESSIV_AMA] || !tips[TIP_TESSIV_CHANGE])
        return;
    PuzzleStage *stage = ContextStage();
    if (!stage || !StageNeedsButton(stage))
        return;
    // A stage was found, so the context object is not null here. If it has no position, the last
    // one stays in use.
    if (const VuVec *at = TargetGetPosition(ContextObject()))
        constructionTarget = *at;
    PlaceAt(&tips[TIP_TESSIV_ABILITY], 3, constructionTarget);
    const FPSPlayer *p = thePlayer;
    // Hero values outside the six heroes and gold have no hero to use.
    const bool heroic = hero >= 0 && hero < 6;
    // Testing heroic first keeps the index within the six slots. A value such as 9 is never
    // available, so it leads to TIP_TESSIV_AMA.
    bool available = heroic && p->slotUnavailable[hero] == 0;
    bool inUse = heroic && p->currentSlot == hero;
    if (hero == HERO_GOLD) {
        // Gold has no slot: it counts as available when gold mode is on or flashKind is 1, and as
        // in use only when the mode is on.
        available = p->goldModeActive || p->flashKind == 1;
        inUse = p->goldModeActive != 0;
    }
    if (!available) {
        Open(TIP_TESSIV_AMA);
    } else if (inUse) {
        Open(TIP_TESSIV_ABILITY);
    } else if (constructionToggle && !IsOpen(TIP_TESSIV_AMA)) {
        Open(TIP_TESSIV_CHANGE);
        constructionToggle = 0;
    } else if (!constructionToggle && !IsOpen(TIP_TESSIV_CHANGE)) {
        Open(TIP_TESSIV_AMA);
        constructionToggle = 1;
    }
    // Right on the pad asks again for a construction hint already done;
    // the upgraded heroes' hints stay done.
    const bool upgraded = heroic && Unlock.abilityUpgrade[hero] != 0;
    // The flag makes the next hint check skip the delay and show a hint whose counter is already
    // 0. Brown is left out, as its two hints read no force flag.
    if (hero != HERO_BROWN && !upgraded && (pressed & ZOPAD_RIGHT))
        SetForceFlag(hero);
}

// The first steps' tooltips follow the head-up windows they explain, while
// the game system's help counters are low.
void Help::UpdateFireKeloTooltips() {
    if (!GenFlags[GF_InitialHelp])
        return;
    const FPSPlayer *p = thePlayer;
    auto follow = [&](int tip, int counter, int limit, int window, bool needTarget) {
        const GUIWindow *hud = p->moreWindows[window];
        // The limit itself is excluded: with a limit of 100, a count of 99 still shows the tooltip
        // and 100 ends it. The head-up window must also exist and be open, since the tooltip
        // copies its position on each update.
        if (GameSys.levelCounters[counter] >= limit || !hud || hud->m_state == 0)
            return;
        if (needTarget && !p->aimTarget)
            return;
        Open(tip);
        if (tips[tip])
            tips[tip]->SetPosition(hud->m_pos[0], hud->m_pos[1]);
    };
    // The player has no combined-fire switch, so the fire tooltip always
    // follows window 0; the Kelo one only while the two are kept apart.
    follow(TIP_FIRE, 0, 100, 0, true);
    if (GenFlags[GF_DontCombineKeloFire])
        follow(TIP_KELO, 1, 50, 5, false);
}

void Help::Render(uint32_t) {
    if (!HelpRun.debugDraw)
        return;
    // The area holding the player is drawn in a different colour from the rest, which shows
    // whether the search has found it.
    for (int i = 0; i < areaCount; i++)
        SplineDebugDraw(areas[i].area, 0xffff00, i == areaIndex ? 0xffff : 0xff00ff, 0, 0, 0);
}
