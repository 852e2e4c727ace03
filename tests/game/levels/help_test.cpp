// Help: the hint priority list with its counters, and the gold tooltips.
#include <gtest/gtest.h>

#include <cstring>

#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "game/levels/Help.h"
#include "game/player/FPSPlayer.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "tests/common/gui_fixture.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"

namespace {
using gametest::Trapped;

class HelpTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
        std::memset(Unlock.hintCounters, 0, sizeof Unlock.hintCounters);
        GenFlags[GF_Hints] = 1;
        gui_ = zotest::MakeGui();
        box_ = zotest::AddGuiWindow(gui_, 0, "Tooltip_GenHint1");
        gold_ = zotest::AddGuiWindow(gui_, 0, "Tooltip_Gold");
        button_ = zotest::AddGuiWindow(gui_, 0, "Tooltip_Gold_Button");
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] {
            player_ = new FPSPlayer(&top_, end_);
            help_ = new Help(nullptr, 0, &top_, end_);
        });
        ASSERT_EQ(traps, 0) << text;
        FrameTiming.dt = 0.1f;
    }
    void TearDown() override {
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

TEST_F(HelpTest, FindsItsWindows) {
    EXPECT_EQ(TheHelp, help_);
    EXPECT_EQ(help_->tips[TIP_GENHINT], box_);
    EXPECT_EQ(help_->tips[TIP_GOLD], gold_);
    EXPECT_EQ(help_->tips[TIP_FIRE], nullptr);
    EXPECT_EQ(help_->requiredConstructionHero, 4);
}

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
    box_->SetStateNow(0);
    help_->currentHint = nullptr;
    help_->CheckHints();
    EXPECT_EQ(box_->m_state, 0);
    EXPECT_EQ(help_->currentHint, nullptr);
}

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

TEST_F(HelpTest, DelayedHintWaitsTwoSeconds) {
    Unlock.hintCounters[2] = HINT_ARMED; // HINT_OSTRUNE
    int checks = 0;
    while (box_->m_state == 0 && checks < 100) {
        help_->CheckHints();
        checks++;
        if (box_->m_state == 0) {
            EXPECT_EQ(Unlock.hintCounters[2], HINT_RUNNING);
        }
    }
    EXPECT_EQ(checks, 20); // 2 s at 0.1 s a check
    EXPECT_STREQ(help_->currentHint, "HINT_OSTRUNE");
}

TEST_F(HelpTest, NoHintsWithoutTheFlag) {
    GenFlags[GF_Hints] = 0;
    Unlock.hintCounters[20] = HINT_ARMED;
    player_->health = 10;
    help_->CheckHints();
    EXPECT_EQ(box_->m_state, 0);
}

TEST_F(HelpTest, GoldTooltipsAlternate) {
    const char *opened[3];
    for (const char *&name : opened) {
        help_->ShowGoldTooltip();
        help_->ShowGoldTooltip(); // one is open: nothing more
        name = gold_->m_state ? "Tooltip_Gold" : button_->m_state ? "Tooltip_Gold_Button" : "";
        EXPECT_FALSE(gold_->m_state && button_->m_state);
        gold_->SetStateNow(0);
        button_->SetStateNow(0);
    }
    EXPECT_STREQ(opened[0], "Tooltip_Gold");
    EXPECT_STREQ(opened[1], "Tooltip_Gold_Button");
    EXPECT_STREQ(opened[2], "Tooltip_Gold");
}

TEST_F(HelpTest, RequiredHeroTooltipMarksABlockedHero) {
    player_->currentSlot = 0;
    player_->slotUnavailable[2] = 4;
    help_->ShowRequiredHeroTooltip(3);
    EXPECT_EQ(help_->requiredHero, 2);
    help_->ShowRequiredHeroTooltip(0); // no hero 0
    EXPECT_EQ(help_->requiredHero, 2);
}

} // namespace

namespace {

class HelpTooltipTest : public HelpTest {};

TEST_F(HelpTooltipTest, FireAndKeloTooltipsFollowTheirHudWindows) {
    GUIWindow *fire = zotest::AddGuiWindow(gui_, 0, "Tooltip_FIRE");
    GUIWindow *kelo = zotest::AddGuiWindow(gui_, 0, "Tooltip_KELO");
    GUIWindow *hud0 = zotest::AddGuiWindow(gui_, 0, "Hud0");
    GUIWindow *hud5 = zotest::AddGuiWindow(gui_, 0, "Hud5");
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
    player_->aimTarget = nullptr;
    player_->moreWindows[0] = player_->moreWindows[5] = nullptr;
}

} // namespace
