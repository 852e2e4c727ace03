// Help: the hint priority list with its counters, and the gold tooltips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "game/framework/lev.h"
#include "game/levels/Help.h"
#include "game/levels/levconstruct.h"
#include "game/player/FPSPlayer.h"
#include "game/player/GenWeapon.h"
#include "game/world/levelworld.h"
#include "tests/game/quiet_world.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "tests/common/gui_fixture.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "zopad.h"

namespace {
using gametest::Trapped;

// A shared stage for the Help tests: a GUI holding three tooltip windows, a player and a Help. A
// tooltip counts as open when its window's m_state is not zero. GenFlags and the hint counters are
// global, so they are zeroed both before and after a test to keep one test's hints out of the
// next.
class HelpTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
        std::memset(Unlock.hintCounters, 0, sizeof Unlock.hintCounters);
        GenFlags[GF_Hints] = 1;
        // The windows go in before Help is made, because Help looks them up by name when it is
        // constructed. A fixture that adds windows later has to call Setup again.
        gui_ = zotest::MakeGui();
        box_ = zotest::AddGuiWindow(gui_, 0, "Tooltip_GenHint1");
        gold_ = zotest::AddGuiWindow(gui_, 0, "Tooltip_Gold");
        button_ = zotest::AddGuiWindow(gui_, 0, "Tooltip_Gold_Button");
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        // A trap during construction is counted rather than ending the run, and its text becomes
        // the failure message of the assertion below.
        auto [traps, text] = Trapped([&] {
            player_ = new FPSPlayer(&top_, end_);
            help_ = new Help(nullptr, 0, &top_, end_);
        });
        ASSERT_EQ(traps, 0) << text;
        // Hint delays add up this step, so a wait of 2 s takes 20 checks. Changing it changes the
        // check counts that the delay tests expect.
        FrameTiming.dt = 0.1f;
    }
    void TearDown() override {
        // Tear-down also runs when the assertion in SetUp failed. The pointers may then still be
        // null, and deleting a null pointer does nothing.
        Trapped([&] {
            delete help_;
            delete player_;
        });
        std::memset(GenFlags, 0, sizeof GenFlags);
        std::memset(Unlock.hintCounters, 0, sizeof Unlock.hintCounters);
        GameFrameTest::TearDown();
    }
    GUIMaker *gui_ = nullptr;
    GUIWindow *box_ = nullptr, *gold_ = nullptr, *button_ = nullptr;
    CreatureDef playerDef_{};
    FPSPlayer *player_ = nullptr;
    Help *help_ = nullptr;
};

// A tooltip without a window in the GUI keeps a null entry in tips, as TIP_FIRE does here, so code
// that walks tips has to test the entries. The construction hero starts at 4, the value it holds
// until a stage is faced.
TEST_F(HelpTest, FindsItsWindows) {
    EXPECT_EQ(TheHelp, help_);
    EXPECT_EQ(help_->tips[TIP_GENHINT], box_);
    EXPECT_EQ(help_->tips[TIP_GOLD], gold_);
    EXPECT_EQ(help_->tips[TIP_FIRE], nullptr);
    EXPECT_EQ(help_->requiredConstructionHero, 4);
}

// The limit lies between 51, which leaves the hint armed, and 50, which shows it and moves its
// counter to HINT_DONE.
TEST_F(HelpTest, LowHealthShowsOnceBelow51) {
    Unlock.hintCounters[20] = HINT_ARMED;
    player_->health = 51;
    help_->CheckHints();
    EXPECT_EQ(box_->m_state, 0);
    EXPECT_EQ(Unlock.hintCounters[20], HINT_ARMED);
    player_->health = 50;
    help_->CheckHints();
    EXPECT_NE(box_->m_state, 0);
    ASSERT_NE(help_->currentHint, nullptr);
    EXPECT_STREQ(help_->currentHint, "HINT_LOWHEALTH");
    EXPECT_EQ(Unlock.hintCounters[20], HINT_DONE);
    // Closing the box and clearing currentHint removes what else could hold the hint back. Health
    // is still 50, so it is the done counter that keeps the box closed on the next check.
    box_->SetStateNow(0);
    help_->currentHint = nullptr;
    help_->CheckHints();
    EXPECT_EQ(box_->m_state, 0);
    EXPECT_EQ(help_->currentHint, nullptr);
}

// With the box open, counter 2 stays armed, whereas a check with the box closed would set it to
// HINT_RUNNING. The force flags are cleared all the same, so a request made while a hint is open
// is dropped and not kept for later.
TEST_F(HelpTest, OpenBoxChecksNothingButClearsForceFlags) {
    Unlock.hintCounters[2] = HINT_ARMED;
    box_->SetStateNow(1);
    help_->SetForceFlag(3);
    help_->SetForceFlag(16); // outside the flags: ignored
    help_->SetForceFlag(-1);
    help_->CheckHints();
    EXPECT_EQ(Unlock.hintCounters[2], HINT_ARMED);
    for (uint8_t f : help_->forceFlags)
        EXPECT_EQ(f, 0);
}

// The first check turns the armed counter into a running one, and the box opens once the delay has
// passed.
TEST_F(HelpTest, DelayedHintWaitsTwoSeconds) {
    Unlock.hintCounters[2] = HINT_ARMED; // HINT_OSTRUNE
    int checks = 0;
    // The cap of 100 ends the loop if the box never opens, and the count below then fails instead
    // of the test hanging.
    while (box_->m_state == 0 && checks < 100) {
        help_->CheckHints();
        checks++;
        // The check that opens the box is left out, since the hint has stopped waiting by then.
        if (box_->m_state == 0) {
            EXPECT_EQ(Unlock.hintCounters[2], HINT_RUNNING);
        }
    }
    EXPECT_EQ(checks, 20); // 2 s at 0.1 s a check
    EXPECT_STREQ(help_->currentHint, "HINT_OSTRUNE");
}

// An armed counter and a health of 10 would show the low health hint at once, so the cleared flag
// is the one thing that stops it.
TEST_F(HelpTest, NoHintsWithoutTheFlag) {
    GenFlags[GF_Hints] = 0;
    Unlock.hintCounters[20] = HINT_ARMED;
    player_->health = 10;
    help_->CheckHints();
    EXPECT_EQ(box_->m_state, 0);
}

// Three rounds are needed to see the order come back to the first window: gold, button, gold.
TEST_F(HelpTest, GoldTooltipsAlternate) {
    const char *opened[3];
    for (const char *&name : opened) {
        help_->ShowGoldTooltip();
        // This call must neither open the other window nor move the alternation on. If it did move
        // it, the order would flip twice a round and the second round would show Tooltip_Gold
        // again.
        help_->ShowGoldTooltip(); // one is open: nothing more
        name = gold_->m_state ? "Tooltip_Gold" : button_->m_state ? "Tooltip_Gold_Button" : "";
        EXPECT_FALSE(gold_->m_state && button_->m_state);
        // An open window blocks the next call, so both are closed by hand before the next round.
        gold_->SetStateNow(0);
        button_->SetStateNow(0);
    }
    EXPECT_STREQ(opened[0], "Tooltip_Gold");
    EXPECT_STREQ(opened[1], "Tooltip_Gold_Button");
    EXPECT_STREQ(opened[2], "Tooltip_Gold");
}

// The argument counts heroes from 1 while requiredHero counts from 0, so 3 marks hero 2. An
// argument of 0 stands for no hero and leaves the earlier mark in place.
TEST_F(HelpTest, RequiredHeroTooltipMarksABlockedHero) {
    player_->currentSlot = 0;
    // Any value above zero blocks the slot here, and a blocked hero is what gets marked.
    player_->slotUnavailable[2] = 4;
    help_->ShowRequiredHeroTooltip(3);
    EXPECT_EQ(help_->requiredHero, 2);
    help_->ShowRequiredHeroTooltip(0); // no hero 0
    EXPECT_EQ(help_->requiredHero, 2);
}

} // namespace

namespace {

class HelpTooltipTest : public HelpTest {};

// Both tooltips need GF_InitialHelp and an aim target, and they take their places from HUD windows
// 0 and 5. Without GF_DontCombineKeloFire the fire tooltip opens alone. In the fourth row a first
// counter of 100 keeps fire closed while 49 in the second still lets kelo open. In the last row
// nothing is aimed at, so even 99 opens nothing.
TEST_F(HelpTooltipTest, FireAndKeloTooltipsFollowTheirHudWindows) {
    GUIWindow *fire = zotest::AddGuiWindow(gui_, 0, "Tooltip_FIRE");
    GUIWindow *kelo = zotest::AddGuiWindow(gui_, 0, "Tooltip_KELO");
    GUIWindow *hud0 = zotest::AddGuiWindow(gui_, 0, "Hud0");
    GUIWindow *hud5 = zotest::AddGuiWindow(gui_, 0, "Hud5");
    // Help was made before these windows existed, so it has to look its tooltips up once more.
    help_->Setup(1, nullptr, 0);
    player_->moreWindows[0] = hud0;
    player_->moreWindows[5] = hud5;
    hud0->SetStateNow(1);
    hud5->SetStateNow(1);
    hud0->SetPosition(40, 50);
    hud5->SetPosition(300, 20);
    int target = 0;
    const struct {
        int initialHelp, apart, counter0, counter1;
        void *aim;
        int fireOpen, keloOpen;
    } cases[] = {
        {0, 1, 0, 0, &target, 0, 0},    {1, 0, 0, 0, &target, 1, 0},   {1, 1, 0, 0, &target, 1, 1},
        {1, 1, 100, 49, &target, 0, 1}, {1, 1, 99, 50, nullptr, 0, 0},
    };
    for (const auto &c : cases) {
        // Both start closed in each case, so an open window can come only from this case's Update.
        fire->SetStateNow(0);
        kelo->SetStateNow(0);
        GenFlags[GF_InitialHelp] = uint8_t(c.initialHelp);
        GenFlags[GF_DontCombineKeloFire] = uint8_t(c.apart);
        GameSys.levelCounters[0] = c.counter0;
        GameSys.levelCounters[1] = c.counter1;
        player_->aimTarget = c.aim;
        help_->Update(nullptr, nullptr);
        EXPECT_EQ(fire->m_state != 0, c.fireOpen != 0) << c.counter0 << " " << c.apart;
        EXPECT_EQ(kelo->m_state != 0, c.keloOpen != 0) << c.counter1 << " " << c.apart;
        if (c.fireOpen) {
            EXPECT_EQ(fire->m_pos[0], 40.0f);
            EXPECT_EQ(fire->m_pos[1], 50.0f);
        }
        if (c.keloOpen) {
            EXPECT_EQ(kelo->m_pos[0], 300.0f);
        }
    }
    // The player only borrowed the target and the windows. The target is a local of this test, so
    // the pointers are taken out before the player is deleted.
    player_->aimTarget = nullptr;
    player_->moreWindows[0] = player_->moreWindows[5] = nullptr;
}

} // namespace

namespace {

// A level with one construction of one stage, whose target the player faces.
class HelpStageTest : public HelpTest {
  protected:
    void SetUp() override {
        HelpTest::SetUp();
        for (const char *name :
             {"Tooltip_TessivAbility", "Tooltip_TessivAma", "Tooltip_TessivChange",
              "Tooltip_JumpAbility", "Tooltip_JumpAma", "Tooltip_JumpChange"})
            zotest::AddGuiWindow(gui_, 0, name);
        // The lookup made in the base set-up came too early for the six windows just added.
        help_->Setup(1, nullptr, 0);
        // Puzzle and stage point at each other and the level's list begins at the puzzle, so a
        // walk over that list reaches the stage whose target the player faces.
        puzzle_.firstStage = &stage_;
        stage_.puzzle = &puzzle_;
        Level.record.controlLists.puzzles = &puzzle_;
        LevelWorld = &Level.record;
        // The target takes its matrix from the stage's hotspot, which the identity puts at the
        // origin.
        ZoMtxIdentity(&StageRunOf(&stage_).hotspot);
        StageRunOf(&stage_).target.matrix = &StageRunOf(&stage_).hotspot;
        player_->currentSlot = HERO_RED;
    }
    void TearDown() override {
        // These pointers lead into members of this fixture, while Level and LevelWorld live on
        // after it. They are cleared before the base class deletes Help and the player.
        player_->nearbyObject = nullptr;
        Level.record.controlLists.puzzles = nullptr;
        LevelWorld = nullptr;
        HelpTest::TearDown();
    }
    // Puts the colour into one byte at STAGE_COLOUR_SHIFT and sets bit 0. The shift binds tighter
    // than the or, so bit 0 stays outside the colour. The whole word is assigned, so any other
    // stage flag has to be set after this call.
    void Colour(int colour) { stage_.flags = uint64_t(uint8_t(colour)) << STAGE_COLOUR_SHIFT | 1; }
    void Face() { player_->nearbyObject = &StageRunOf(&stage_).target; }
    // A window that is not in the GUI counts as not shown, so a misspelt name passes an
    // EXPECT_FALSE unnoticed.
    bool Shown(const char *name) const {
        GUIWindow *w = gui_->FindWindow(name, true);
        return w && w->m_state != 0;
    }
    void CloseTips() {
        for (GUIWindow *w : help_->tips)
            if (w)
                w->SetStateNow(0);
    }
    alignas(16) PuzzleStage stage_{};
    Puzzle puzzle_{};
};

// The construction hero is written when a stage's target is faced and otherwise keeps its last
// value. That is why it reads 4 at first, then the stage's colour, and still that colour once
// another object is near.
TEST_F(HelpStageTest, TheStageFacedGivesTheConstructionHero) {
    Colour(HERO_GREEN);
    help_->Update(nullptr, nullptr);
    EXPECT_EQ(help_->requiredConstructionHero, 4) << "no stage faced";
    Face();
    help_->Update(nullptr, nullptr);
    EXPECT_EQ(help_->requiredConstructionHero, HERO_GREEN);
    // Another object than a stage's target is no construction.
    Target other{};
    player_->nearbyObject = &other;
    CloseTips();
    help_->Update(nullptr, nullptr);
    EXPECT_EQ(help_->requiredConstructionHero, HERO_GREEN) << "kept";
    EXPECT_FALSE(Shown("Tooltip_TessivAma"));
}

// Each row runs two updates to show whether the tooltips alternate. They do so only when the stage
// needs another hero who is free: Ama first, then Change. A blocked hero gives Ama both times, and
// the right hero gives Ability both times. Colour 7 gives Ama without alternating, and Ability in
// gold mode.
TEST_F(HelpStageTest, ConstructionTooltipsFollowTheHero) {
    const struct {
        int colour, current, blocked, gold;
        const char *first, *second;
    } cases[] = {
        {HERO_GREEN, HERO_RED, 1, 0, "Tooltip_TessivAma", "Tooltip_TessivAma"},
        {HERO_GREEN, HERO_GREEN, 0, 0, "Tooltip_TessivAbility", "Tooltip_TessivAbility"},
        {HERO_GREEN, HERO_RED, 0, 0, "Tooltip_TessivAma", "Tooltip_TessivChange"},
        {7, HERO_RED, 0, 0, "Tooltip_TessivAma", "Tooltip_TessivAma"},
        {7, HERO_RED, 0, 1, "Tooltip_TessivAbility", "Tooltip_TessivAbility"},
    };
    Face();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        Colour(c.colour);
        player_->currentSlot = c.current;
        player_->slotUnavailable[HERO_GREEN] = float(c.blocked);
        player_->goldModeActive = c.gold;
        // The toggle outlives an update, so without this reset the row before would decide which
        // tooltip comes first.
        help_->constructionToggle = 0;
        CloseTips();
        help_->Update(nullptr, nullptr);
        EXPECT_TRUE(Shown(c.first)) << c.colour << " " << c.current;
        CloseTips();
        help_->Update(nullptr, nullptr);
        EXPECT_TRUE(Shown(c.second)) << c.colour << " " << c.current;
    }
    player_->slotUnavailable[HERO_GREEN] = 0;
    player_->goldModeActive = 0;
}

TEST_F(HelpStageTest, ABuiltStageNeedsNoButtonAndShowsNothing) {
    Colour(HERO_GREEN);
    // This has to follow Colour, which overwrites all the flags. The flag stops the tooltip, yet
    // the stage still sets the construction hero.
    stage_.flags |= STAGE_NO_BUTTON;
    Face();
    help_->Update(nullptr, nullptr);
    EXPECT_FALSE(Shown("Tooltip_TessivAma"));
    EXPECT_EQ(help_->requiredConstructionHero, HERO_GREEN);
}

// A hint already marked done does not come back by itself, but the button asks for it again. The
// update that sees the press leaves the box closed, and the next one, with the button up, opens
// it.
TEST_F(HelpStageTest, TheButtonAsksAgainForADoneConstructionHint) {
    Colour(HERO_RED);
    player_->currentSlot = HERO_BLUE;
    Face();
    ZoPad pad{};
    ZoPad *pads[2] = {&pad, nullptr};
    pad.pressed = ZOPAD_RIGHT;
    Unlock.hintCounters[12] = HINT_DONE; // HINT_REDTESSIVION
    help_->Update(nullptr, pads);
    EXPECT_EQ(box_->m_state, 0);
    pad.pressed = 0;
    help_->Update(nullptr, pads);
    EXPECT_NE(box_->m_state, 0);
    EXPECT_STREQ(help_->currentHint, "HINT_REDTESSIVION");
    // An upgraded hero's hint is not asked for again.
    box_->SetStateNow(0);
    // With the upgrade set, the same press and release must leave the box closed.
    Unlock.abilityUpgrade[HERO_RED] = 1;
    pad.pressed = ZOPAD_RIGHT;
    help_->Update(nullptr, pads);
    pad.pressed = 0;
    // The hint shown before is cleared, so it cannot be what holds this one back.
    help_->currentHint = nullptr;
    help_->Update(nullptr, pads);
    EXPECT_EQ(box_->m_state, 0);
    // HelpTest clears just the hint counters of Unlock, so the upgrade is taken back here.
    Unlock.abilityUpgrade[HERO_RED] = 0;
}

// The wait counts only in front of a green stage. The check at the white stage leaves the counter
// armed, so the green stage still needs the full 20 checks. Had the white one counted, 19 would
// do.
TEST_F(HelpStageTest, AGreenStageHintWaitsTwoSeconds) {
    Unlock.hintCounters[10] = HINT_ARMED; // HINT_GREENTESSIVION
    Colour(HERO_WHITE);
    Face();
    help_->CheckHints();
    EXPECT_EQ(Unlock.hintCounters[10], HINT_ARMED) << "another hero's stage re-arms it";
    Colour(HERO_GREEN);
    int checks = 0;
    while (box_->m_state == 0 && checks < 100) {
        help_->CheckHints();
        checks++;
    }
    EXPECT_EQ(checks, 20);
    EXPECT_STREQ(help_->currentHint, "HINT_GREENTESSIVION");
    EXPECT_EQ(Unlock.hintCounters[10], HINT_DONE);
}

TEST_F(HelpStageTest, JumpTooltipsAtAJumpTarget) {
    Target jump{};
    VuMtx at;
    ZoMtxIdentity(&at);
    // Row 3 of the matrix holds the position, so this 4 is what jumpTarget.x must show at the end.
    at.m[3][0] = 4.0f;
    jump.matrix = &at;
    jump.flags = 0x2 | 0x200 | 0x400 | 0x800 | 0x1000;
    // The target and its matrix are locals of this test. The fixture's tear-down clears
    // nearbyObject before it deletes the player.
    player_->nearbyObject = &jump;
    const struct {
        int current, blocked;
        const char *first, *second;
    } cases[] = {
        {HERO_RED, 1, "Tooltip_JumpAma", "Tooltip_JumpAma"},
        {HERO_GREEN, 0, "Tooltip_JumpAbility", "Tooltip_JumpAbility"},
        {HERO_RED, 0, "Tooltip_JumpAma", "Tooltip_JumpChange"},
    };
    // The choice follows the construction tooltips: a blocked hero gives Ama twice, the hero who
    // can jump gives Ability twice, and a free hero gives Ama and then Change. The toggle is reset
    // so that each row starts at the first of the pair.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        player_->currentSlot = c.current;
        player_->slotUnavailable[HERO_GREEN] = float(c.blocked);
        help_->jumpToggle = 0;
        CloseTips();
        help_->Update(nullptr, nullptr);
        EXPECT_TRUE(Shown(c.first));
        CloseTips();
        help_->Update(nullptr, nullptr);
        EXPECT_TRUE(Shown(c.second));
    }
    EXPECT_EQ(help_->jumpTarget.x, 4.0f);
    // The target is still near but has lost its four higher flags, and with 0x2 alone no jump
    // tooltip may open.
    jump.flags = 0x2;
    CloseTips();
    help_->Update(nullptr, nullptr);
    EXPECT_FALSE(Shown("Tooltip_JumpAma") || Shown("Tooltip_JumpChange"));
    player_->slotUnavailable[HERO_GREEN] = 0;
}

} // namespace

namespace {

// A level whose one element ray is the player's ability area.
class RayWorld : public gametest::QuietWorld {
  public:
    // The record is ignored and the test's own view is handed out, so a case chooses its ray by
    // editing view. Returning 1 reports that a ray was found.
    int GetElementRayView(const ElementRay *, ElementRayView *out) const override {
        *out = view;
        return 1;
    }
    ElementRayView view{};
};

// Bits of the player's terrain flags that say the ability is already in use, in which case its
// tooltip is not needed.
constexpr uint64_t kClimbing = 1ull << 34, kWaterWalk = 1ull << 35, kFireWalk = 1ull << 36;

class HelpAbilityTest : public HelpTest {
  protected:
    void SetUp() override {
        HelpTest::SetUp();
        for (const char *name :
             {"Tooltip_CHANGE", "Tooltip_AMA", "Tooltip_ABILITY", "Tooltip_ABILITY_ZOOM"})
            zotest::AddGuiWindow(gui_, 0, name);
        help_->Setup(1, nullptr, 0);
        savedWeapon_ = player_->weapons[HERO_WHITE];
        savedFlags_ = player_->Terr().flags;
        // A wall counts as recent while its timer is below 0.5, so 1.0 stands for no contact
        // lately and keeps the fire and water tooltips shut.
        for (float &t : player_->slideTimers)
            t = 1.0f;
        for (float &u : player_->slotUnavailable)
            u = 0;
        // The player faces +z, the direction that the climb wall cases set their ray along or
        // against.
        player_->Terr().orientRows[2] = VuVec{0, 0, 1, 0};
    }
    void TearDown() override {
        // The zoom test puts a local weapon into this slot, and that weapon is gone by now. The
        // old pointer has to be back before the base class deletes the player.
        player_->weapons[HERO_WHITE] = savedWeapon_;
        player_->Terr().flags = savedFlags_;
        player_->abilityArea = nullptr;
        player_->aimTarget = nullptr;
        for (float &t : player_->slideTimers)
            t = 1.0f;
        HelpTest::TearDown();
    }
    // Joins the names of the open tooltips with spaces, so one comparison shows both that the
    // right one is open and that the others are not. The text is static, and the pointer holds
    // until the next call.
    const char *OpenTips() const {
        static std::string text;
        text.clear();
        for (int i : {TIP_CHANGE, TIP_AMA, TIP_ABILITY, TIP_ABILITY_ZOOM})
            if (help_->IsOpen(i))
                text += std::string(text.empty() ? "" : " ") + HelpTooltipNames[i];
        return text.c_str();
    }
    void CloseTips() {
        for (GUIWindow *w : help_->tips)
            if (w)
                w->SetStateNow(0);
    }
    GenWeapon *savedWeapon_ = nullptr;
    uint64_t savedFlags_ = 0;
};

// One ability is offered at a time. Fire wins over water and over zoom: White with a fire timer of
// 0.1 gets Change, not Zoom. Change appears when another hero is needed and Ability when the
// current one fits, as Red and Black show at the same climb wall. No hero is blocked in any row,
// so requiredHero stays -1.
TEST_F(HelpAbilityTest, TheHeroWhoseAbilityHelpsHere) {
    GenWeapon scope(HERO_WHITE);
    scope.Magnify = 4.0f;
    RayWorld world;
    int rayRecord = 0;
    enum { kNoRay, kClimbAhead, kClimbBehind, kFireRay };
    const struct {
        const char *what;
        int slot, gold, scoped, ray;
        uint64_t flags;
        float fire, water;
        const char *tips;
        int required;
    } cases[] = {
        {"nothing", HERO_RED, 0, 0, kNoRay, 0, 1, 1, "", -1},
        {"zoom", HERO_WHITE, 0, 0, kNoRay, 0, 1, 1, "Tooltip_ABILITY_ZOOM", -1},
        {"zoom while scoped", HERO_WHITE, 0, 1, kNoRay, 0, 1, 1, "", -1},
        {"zoom in gold mode", HERO_WHITE, 1, 0, kNoRay, 0, 1, 1, "", -1},
        {"climb wall ahead", HERO_RED, 0, 0, kClimbAhead, 0, 1, 1, "Tooltip_CHANGE", -1},
        {"climb wall behind", HERO_RED, 0, 0, kClimbBehind, 0, 1, 1, "", -1},
        {"climbing already", HERO_BLACK, 0, 0, kClimbAhead, kClimbing, 1, 1, "", -1},
        {"another ray", HERO_RED, 0, 0, kFireRay, 0, 1, 1, "", -1},
        {"climb as Black", HERO_BLACK, 0, 0, kClimbAhead, 0, 1, 1, "Tooltip_ABILITY", -1},
        {"water wall", HERO_RED, 0, 0, kNoRay, 0, 1, 0.4f, "Tooltip_CHANGE", -1},
        {"water wall long ago", HERO_RED, 0, 0, kNoRay, 0, 1, 0.5f, "", -1},
        {"walking on water", HERO_BLUE, 0, 0, kNoRay, kWaterWalk, 1, 0, "", -1},
        {"fire over water", HERO_BLUE, 0, 0, kNoRay, 0, 0.1f, 0.1f, "Tooltip_CHANGE", -1},
        {"fire over zoom", HERO_WHITE, 0, 0, kNoRay, 0, 0.1f, 1, "Tooltip_CHANGE", -1},
        {"walking on fire", HERO_RED, 0, 0, kNoRay, kFireWalk, 0, 1, "", -1},
    };
    player_->weapons[HERO_WHITE] = &scope;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        player_->currentSlot = c.slot;
        player_->goldModeActive = c.gold;
        player_->scopeActive = c.scoped;
        player_->Terr().flags = c.flags;
        player_->slideTimers[1] = c.fire;
        player_->slideTimers[2] = c.water;
        // Only whether this pointer is null matters, because RayWorld never reads the record. An
        // int is enough to give it an address.
        player_->abilityArea = c.ray == kNoRay ? nullptr : &rayRecord;
        world.view.element = c.ray == kFireRay ? 1 : 6;
        // The player faces +z, so -1 puts the climb wall at his back, where no tooltip is due.
        world.view.direction = VuVec{0, 0, c.ray == kClimbBehind ? -1.0f : 1.0f, 0};
        CloseTips();
        help_->Update(nullptr, nullptr);
        EXPECT_STREQ(OpenTips(), c.tips);
        EXPECT_EQ(help_->requiredHero, c.required);
    }
    player_->goldModeActive = player_->scopeActive = 0;
}

// Fire calls for Red, but his slot is blocked. The tooltip is therefore Ama where a free Red would
// give Change, and he becomes the required hero.
TEST_F(HelpAbilityTest, ABlockedHeroIsTheOneRequired) {
    player_->currentSlot = HERO_GREEN;
    player_->slotUnavailable[HERO_RED] = 5.0f;
    player_->slideTimers[1] = 0;
    help_->Update(nullptr, nullptr);
    EXPECT_STREQ(OpenTips(), "Tooltip_AMA");
    EXPECT_EQ(help_->requiredHero, HERO_RED);
    player_->slotUnavailable[HERO_RED] = 0;
}

TEST_F(HelpAbilityTest, WaterWalkHintAfterAWaterWall) {
    Unlock.hintCounters[16] = HINT_ARMED; // HINT_WATERWALK
    const struct {
        uint64_t flags;
        float water;
        int shown;
    } cases[] = {{0, 1.0f, 0}, {kWaterWalk, 0.0f, 0}, {0, 0.49f, 1}};
    for (const auto &c : cases) {
        player_->Terr().flags = c.flags;
        player_->slideTimers[2] = c.water;
        help_->CheckHints();
        EXPECT_EQ(box_->m_state != 0, c.shown != 0) << c.water;
    }
    EXPECT_STREQ(help_->currentHint, "HINT_WATERWALK");
    EXPECT_EQ(Unlock.hintCounters[16], HINT_DONE);
    box_->SetStateNow(0);
    help_->currentHint = nullptr;
    help_->CheckHints();
    EXPECT_EQ(help_->currentHint, nullptr) << "once";
}

TEST_F(HelpAbilityTest, RedDestroyReadsTheAimedCreaturesKind) {
    Unlock.hintCounters[19] = HINT_ARMED; // HINT_REDDESTROY
    Unlock.hintCounters[16] = HINT_ARMED; // HINT_WATERWALK, checked after it
    CreatureDef def{};
    // With all these bits set the kind still reads 0, so it is not taken from Flags. A null
    // definition reads as 0 too.
    def.Flags = 0xffffffffu; // every bit the definition file sets
    EXPECT_EQ(CreatureDefKind(&def), 0);
    EXPECT_EQ(CreatureDefKind(nullptr), 0);
    auto *creature = new Creature{};
    creature->def = &def;
    Target aimed{};
    aimed.creatureLinks[0] = creature;
    player_->aimTarget = &aimed;
    // This makes the water walk hint due. It is checked after the destroy hint, so seeing it shows
    // that the list went on past the hint that did not apply.
    player_->slideTimers[2] = 0;
    help_->CheckHints();
    // No kind-1 creature: the next hint in the list shows, and the
    // destroy hint stays armed.
    EXPECT_STREQ(help_->currentHint, "HINT_WATERWALK");
    EXPECT_EQ(Unlock.hintCounters[19], HINT_ARMED);
    // The creature belongs to this test, so the player stops aiming at the target before the
    // creature is deleted.
    player_->aimTarget = nullptr;
    delete creature;
}

} // namespace
