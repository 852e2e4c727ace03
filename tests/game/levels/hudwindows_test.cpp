// The head-up display's drawing actions drawn into recorded calls: the gold
// bar's halves, the hero selection, the heat needle and the radar's blobs.
#include <gtest/gtest.h>

#include <cstring>

#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/levels/HudDraw.h"
#include "game/levels/RadarManager.h"
#include "game/player/FPSPlayer.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "tests/common/gui_fixture.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "tests/gameapi/gui/guimaker/gui_record.h"

namespace {
using gametest::Trapped;
using zotest::GuiDrawnOf;

// The drawing actions are handed a window but no player, so the tests steer them by changing
// player_ and then read the recorded calls.
class HudWindowsTest : public gametest::GameFrameTest {
  protected:
    // Screen and virtual size are both 640 by 224, so window units carry over unscaled and a
    // recorded sprite size is simply units times 16: the 100 wide window gives 1600.
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
        gui_ = zotest::MakeGui();
        gui_->m_screenDisplay.width = 640;
        gui_->m_screenDisplay.height = 224;
        gui_->SetVirtualSize(640, 224);
        gui_->m_displayStack.Empty();
        gui_->m_displayStack.Push(gui_->m_virtualDisplay);
        zotest::GuiRecordDrawing();
        // AddIcon gives this image to each icon it makes, so it has to exist before the first
        // AddIcon call below.
        image_ = GUINew<GUIImage>(&gui_->Bank(0)->m_pools[GUIPOOL_IMAGE]);
        image_->m_material = gui_->m_rectMaterial;
        window_ = zotest::AddGuiWindow(gui_, 0, "hud", 100, 20);
        window_->m_icon = AddIcon("bar");
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] { player_ = new FPSPlayer(&top_, end_); });
        ASSERT_EQ(traps, 0) << text;
    }
    // The player and radar were built with the base fixture's top_ and end_, so they are deleted
    // before its TearDown runs. In tests that make no radar, radar_ is null and its delete does
    // nothing.
    void TearDown() override {
        Trapped([&] {
            delete radar_;
            delete player_;
        });
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    // The name is how a drawing action picks an icon from the bank. The last two coordinates are
    // set to 1 so that a recorded uv reads directly as the fraction of the image drawn.
    GUIIcon *AddIcon(const char *name) {
        GUIIcon *i = GUINew<GUIIcon>(&gui_->Bank(0)->m_pools[GUIPOOL_ICON]);
        i->SetName(name);
        i->m_image = image_;
        i->m_colour = 0x80808080;
        i->m_coords[2] = i->m_coords[3] = 1;
        gui_->Bank(0)->m_icons.Append(i);
        return i;
    }
    GUIMaker *gui_ = nullptr;
    GUIImage *image_ = nullptr;
    GUIWindow *window_ = nullptr;
    CreatureDef playerDef_{};
    FPSPlayer *player_ = nullptr;
    RadarManager *radar_ = nullptr;
};

// Each half stands for 450 of the 900. At 675 the first half is full, and the second holds 225 of
// 450, so it draws 50 of the 100 units and stops at u 0.5.
TEST_F(HudWindowsTest, GoldBarHalves) {
    player_->keloCount = 675; // of 900
    struct Case {
        int half;
        float width, u;
    } cases[] = {{0, 100, 1.0f}, {1, 50, 0.5f}};
    for (const Case &c : cases) {
        // The log keeps growing across draws, so without clearing it the second row would find two
        // sprites.
        zotest::GuiDrawLog().clear();
        DrawGoldModeBar(window_, c.half, nullptr);
        const auto s = GuiDrawnOf("sprite");
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].ints[2], int(c.width * 16)) << c.half;
        EXPECT_FLOAT_EQ(s[0].uvs[2], c.u);
        EXPECT_EQ(s[0].colour >> 24, 0x80u);
    }
}

// From slot 5, argument 3 wraps round to slot 1, which is Blue: marking slotUnavailable[1] further
// down changes the colour of this same icon.
TEST_F(HudWindowsTest, CharacterSelectWrapsPastBlack) {
    GUIIcon *blue = AddIcon("CharIconBlue");
    GUIImage *own = GUINew<GUIImage>(&gui_->Bank(0)->m_pools[GUIPOOL_IMAGE]);
    // Blue gets a material of its own because the other icons share one, and the material is what
    // shows which icon was drawn. It is static so that the image's pointer to it stays valid after
    // the test body ends.
    static ZoMtl mark{};
    own->m_material = &mark;
    blue->m_image = own;
    AddIcon("CharIconRed");
    player_->currentSlot = 5; // Black
    DrawCharacterSelect(window_, 3, nullptr);
    const auto r = GuiDrawnOf("rect");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].mtl, &mark);
    EXPECT_EQ(r[0].colour, 0x60FFFFFFu);
    // An unavailable slot is still drawn, with the same alpha 0x60 but its colour channels lowered
    // from 0xFF to 0x40.
    player_->slotUnavailable[1] = 2;
    zotest::GuiDrawLog().clear();
    DrawCharacterSelect(window_, 3, nullptr);
    EXPECT_EQ(GuiDrawnOf("rect").at(0).colour, 0x60404040u);
}

// The gauge is given no colour of its own: it takes its icon's.
TEST_F(HudWindowsTest, HealthGaugeEmptiesFromTheTopInItsIconColour) {
    // The three colour bytes all differ, so a swapped channel or a default grey would fail the
    // comparison.
    window_->m_icon->m_colour = 0x40102030;
    player_->character.maxHealth = 100;
    // 25 of 100 leaves a height of 5 units, recorded as 80. The image's top edge moves down to v
    // 0.75, which keeps the lowest quarter.
    player_->health = 25;
    DrawVorticesCount(window_, 0, nullptr);
    const auto s = GuiDrawnOf("sprite");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].colour & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(s[0].ints[3], int(20 * 0.25f * 16)); // a quarter of the height
    EXPECT_FLOAT_EQ(s[0].uvs[1], 0.75f);
}

TEST_F(HudWindowsTest, NothingWithoutThePlayerOrIcon) {
    window_->m_icon = nullptr;
    DrawGoldModeBar(window_, 0, nullptr);
    DrawTempNeedle(window_, 0, nullptr);
    // Here the window itself is null, where the two calls above have a window without an icon.
    DrawHealthIcon(nullptr, 1, nullptr);
    EXPECT_TRUE(zotest::GuiDrawLog().empty());
}

// With maxHealth at 100, health equals the 0 to 100 reading the heart thresholds use. The first
// draw only stores 60 as the previous reading; the second then falls past 50 to 45, giving half a
// heart and a pulse of 0.5.
TEST_F(HudWindowsTest, HeartDrawsHalfAfterADrop) {
    player_->character.maxHealth = 100;
    player_->health = 60;
    DrawHealthIcon(window_, 3, nullptr);
    EXPECT_EQ(HudDraw.heartPrevious[2], 60.0f);
    player_->health = 45;
    zotest::GuiDrawLog().clear();
    DrawHealthIcon(window_, 3, nullptr);
    const auto s = GuiDrawnOf("sprite");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FLOAT_EQ(s[0].uvs[2], 0.5f); // half a heart
    // The pulse of 0.5 was drawn and then fell by 2 dt.
    EXPECT_NEAR(HudDraw.heartPulse[2], 0.5f - 2 * FrameTiming.dt, 1e-6);
}

TEST_F(HudWindowsTest, RadarDrawsBlobsAndThePlayerMarker) {
    AddIcon("radar_blob_enemy");
    AddIcon("radar_blob_filled");
    auto [traps, text] = Trapped([&] { radar_ = new RadarManager(&top_, end_); });
    ASSERT_EQ(traps, 0) << text;
    radar_->PostLoad(nullptr, nullptr, nullptr);
    // With the player at the origin, the blob at x 60 is 60 away, 35 beyond the rim. Its alpha is
    // 0.533 of 128, cut to 68.
    player_->character.terr.centre = VuVec{0, 0, 0, 1};
    RadarBlob *far = radar_->AddBlob(VuVec{60, 0, 0, 1}, 0);
    ASSERT_NE(far, nullptr);
    far->kind = RADARBLOB_CREATURE;
    window_->m_size[0] = window_->m_size[1] = 64;
    DrawRadar(window_, 0, nullptr);
    const auto s = GuiDrawnOf("sprite");
    // Order matters here: the marker is recorded last, so it is drawn over the blobs.
    ASSERT_EQ(s.size(), 2u);
    // The creature on the rim at about 0.53 of full alpha, then the marker.
    EXPECT_EQ(s[0].colour >> 24, uint32_t((1 - 35.0f / 75.0f) * 128));
    EXPECT_EQ(s[0].colour & 0xFFFFFF, 0x000080u);
    EXPECT_EQ(s[1].colour, HUD_WHITE);
    EXPECT_EQ(s[1].ints[2], 8 * 16);
}

} // namespace
