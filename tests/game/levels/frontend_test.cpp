// The front end: its rooms in the level scene, the map room's set windows,
// the unlock room's galleries and the demo's start level.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/spline.h"
#include "game/framework/unlock.h"
#include "game/levels/FrontEnd.h"
#include "game/levels/LevelManager.h"
#include "game/player/DownloadManager.h"
#include "game/player/FPSPlayer.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "tests/common/gui_fixture.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"
#include "zogscn.h"
#include "zospecial.h"
#include "game/framework/levcontrol.h"
#include "samplelevel.h"
#include "golden.h"
#include "platform/display/display.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zorndr.h"
#include "zomem.h"

namespace {
using gametest::Trapped;

// Squares and specials of a level scene made in memory.
struct TestScene {
    // The built scene points into these vectors. Add everything before Build and do not copy the
    // struct: growing a vector of strings can move short names stored inside the string objects,
    // leaving the scene with dead pointers.
    std::vector<std::vector<float>> points;
    std::vector<std::string> splineNames, specialNames;
    std::vector<ZoGScnSpline> splines;
    std::vector<ZoSpecialRec> specials;
    std::vector<std::array<float, 3>> specialAt;
    ZoGScn scene{};
    // Adds four corners at height 0, without repeating the first one to close the outline.
    // Square("UnlockRoom", 20, 0, 10) gives (20, 0), (30, 0), (30, 10) and (20, 10) in x and z.
    void Square(const char *name, float x0, float z0, float size) {
        splineNames.emplace_back(name);
        points.push_back({x0, 0, z0, x0 + size, 0, z0, x0 + size, 0, z0 + size, x0, 0, z0 + size});
    }
    void Special(const char *name, float x, float y, float z) {
        specialNames.emplace_back(name);
        specialAt.push_back({x, y, z});
    }
    ZoGScn *Build() {
        // Sized in full before any address is taken, so the pointers handed to the scene below
        // stay valid. A square has 12 floats, giving a count of 4 with a stride of 12 bytes.
        splines.assign(splineNames.size(), ZoGScnSpline{});
        for (size_t i = 0; i < splineNames.size(); i++)
            splines[i] = {int16_t(points[i].size() / 3), 12, splineNames[i].c_str(),
                          points[i].data()};
        specials.assign(specialNames.size(), ZoSpecialRec{});
        for (size_t i = 0; i < specialNames.size(); i++) {
            ZoSpecialRec &s = specials[i];
            // An identity matrix whose last row then takes the position, so a special is placed
            // without rotation or scaling.
            for (int k = 0; k < 4; k++)
                s.base[k][k] = 1;
            s.base[3][0] = specialAt[i][0];
            s.base[3][1] = specialAt[i][1];
            s.base[3][2] = specialAt[i][2];
            s.name = specialNames[i].c_str();
        }
        scene.splines = splines.data();
        scene.splineCount = int32_t(splines.size());
        scene.specials = specials.data();
        scene.specialCount = int32_t(specials.size());
        return &scene;
    }
};

constexpr const char *SetNames[8] = {"Intro",  "Hub",    "Volcano", "Water",
                                     "Desert", "Strong", "Jungle",  "Mountain"};

class FrontEndTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
        gui_ = zotest::MakeGui();
        // Window s belongs to set s + 2, because the first two sets have no window here. Window 1
        // is therefore "WaterLvlSel". With eight names, FRONTEND_SETS may be at most 6 or this
        // reads past the array.
        for (int s = 0; s < FRONTEND_SETS; s++)
            windows_[s] =
                zotest::AddGuiWindow(gui_, 0, (std::string(SetNames[s + 2]) + "LvlSel").c_str());
        detail_ = zotest::AddGuiWindow(gui_, 0, "UnlockBonusChar");
        info_ = zotest::AddGuiWindow(gui_, 0, "UnlockedBonusInfo");
        list_ = LevelList{};
        list_.setCount = 8;
        for (int s = 0; s < 8; s++)
            list_.sets[s] = {SetNames[s], s, s, 1};
        list_.count = 8;
        // Level 3 is named "Water3" for the demo test to find, and level 5, "Strong", is the one
        // that unlocks character 7. The value -1 means that a level unlocks nothing.
        for (int i = 0; i < 8; i++) {
            list_.names[i] = i == 3 ? "Water3" : SetNames[i];
            list_.unlockBonus[i] = i == 5 ? 7 : -1;
        }
        GameSys.levelList = &list_;
        Levels.list = &list_;
        // The rooms lie apart along x, at 0 to 10, 20 to 30 and 40 to 50, so a position is in one
        // room at most.
        scene_.Square("MapRoom", 0, 0, 10);
        scene_.Square("UnlockRoom", 20, 0, 10);
        scene_.Square("BossRoom", 40, 0, 10);
        // The only set model in the scene, so the lookups for the other sets must come back empty.
        scene_.Special("Water", 1, 0, 1);
        scene_.Special("AiCenter", 25, 2, 5);
        // Build comes after the last Square and Special, and before the front end, which looks up
        // its rooms and models in this scene.
        Level.record.scene = scene_.Build();
        LevelWorld = &Level.record;
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        Unlock.Reset();
        // The 16 spare bytes leave a full 4 MiB after the start is rounded up to a multiple of 16,
        // which skips at most 15 bytes.
        bigPool_.assign((4u << 20) + 16, 0);
        bigTop_ = (uint32_t(uintptr_t(bigPool_.data())) + 15) & ~15u;
        bigEnd_ = bigTop_ + (4u << 20);
        auto [traps, text] = Trapped([&] {
            player_ = new FPSPlayer(&top_, end_);
            levels_ = new LevelManager(&top_, end_);
        });
        ASSERT_EQ(traps, 0) << text;
        // The moves have to be in the level manager before the front end is built, since the
        // constructor matches them to its rooms by name.
        MakeMoves();
        auto [t2, text2] = Trapped([&] { front_ = new FrontEnd(nullptr, 0, &bigTop_, bigEnd_); });
        ASSERT_EQ(t2, 0) << text2;
        // Outside all three rooms, so the first frame enters none unless a test calls Enter.
        player_->character.terr.centre = VuVec{100, 0, 100, 1};
    }
    void TearDown() override {
        Trapped([&] {
            delete front_;
            // The moves are members of this fixture and were not allocated by the manager, so they
            // are detached before it is deleted.
            levels_->contextMoves = nullptr;
            levels_->contextMoveCount = 0;
            levels_->currentContextMove = nullptr;
            delete levels_;
            delete player_;
        });
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    // Three moves with Interest lines of 7, 3 and 2 points.
    void MakeMoves() {
        const char *names[3] = {"MapRoom", "UnlockRoom", "BossRoom"};
        const int counts[3] = {7, 3, 2};
        for (int i = 0; i < 3; i++) {
            moves_[i] = LevelContextMove{};
            moves_[i].name = names[i];
            // No point is chosen yet. Entering a room replaces -1 with that room's first choice,
            // while an index that is already set is kept.
            moves_[i].interestIndex = -1;
            interest_[i] = RuntimeSpline{};
            interest_[i].count = counts[i];
            interest_[i].points = interestPoints_[i];
            for (int k = 0; k < counts[i]; k++)
                interestPoints_[i][k] = VuVec{float(k), 0, 0, 1};
            moves_[i].interest = &interest_[i];
        }
        levels_->contextMoves = moves_;
        levels_->contextMoveCount = 3;
    }
    // Runs the front end's update alone. The player and level manager do not run, so a test has to
    // set contextMode, contextResult and the current move itself.
    void Frame(uint32_t buttons = 0) {
        GameControls c{};
        c.buttons = buttons;
        front_->Update(&c, nullptr);
    }
    // Only places the player and names the move; the room notices at the next Frame.
    void Enter(int move, float x, float z) {
        player_->character.terr.centre = VuVec{x, 0, z, 1};
        levels_->currentContextMove = &moves_[move];
    }
    // A window counts as open in any state other than 0.
    int OpenWindows() const {
        int n = 0;
        for (GUIWindow *w : windows_)
            n += w->m_state != 0;
        return n;
    }
    GUIMaker *gui_ = nullptr;
    GUIWindow *windows_[FRONTEND_SETS]{}, *detail_ = nullptr, *info_ = nullptr;
    LevelList list_{};
    TestScene scene_;
    CreatureDef playerDef_{};
    FPSPlayer *player_ = nullptr;
    LevelManager *levels_ = nullptr;
    FrontEnd *front_ = nullptr;
    LevelContextMove moves_[3]{};
    RuntimeSpline interest_[3]{};
    VuVec interestPoints_[3][8]{};
    std::vector<uint8_t> bigPool_;
    uint32_t bigTop_ = 0, bigEnd_ = 0;
};

TEST_F(FrontEndTest, FindsRoomsMovesWindowsAndModels) {
    EXPECT_EQ(TheFrontEnd, front_);
    EXPECT_EQ(front_->roomCount, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_NE(front_->rooms[i].area, nullptr) << i;
    EXPECT_EQ(front_->mapRoom.move, &moves_[0]);
    EXPECT_EQ(front_->unlockRoom.move, &moves_[1]);
    EXPECT_EQ(front_->bossRoom.move, &moves_[2]);
    EXPECT_EQ(front_->mapRoom.windows[1], windows_[1]);
    // Index 1 is Water, whose special the fixture added; index 0 is Volcano, which has none.
    EXPECT_TRUE(ZoSpecialExists(&front_->mapRoom.models[1]));
    EXPECT_FALSE(ZoSpecialExists(&front_->mapRoom.models[0]));
    EXPECT_EQ(front_->arenaCount, FRONTEND_ARENAS);
    const SceneArena &a = front_->arenas[0];
    EXPECT_EQ(a.limit - a.start, FRONTEND_ARENA_KB[0] * 1024);
    EXPECT_EQ(GameSys.levelWon, 1);
    // The character gallery's centre is its special; the Interest point it
    // turns the player to moves there.
    EXPECT_EQ(front_->unlockRoom.characters.matrix.m[3][0], 25.0f);
    // MakeMoves put this point at x 2, z 0, so 25 and 5 can only come from the AiCenter special.
    EXPECT_EQ(interestPoints_[1][2].x, 25.0f);
    EXPECT_EQ(interestPoints_[1][2].z, 5.0f);
}

TEST_F(FrontEndTest, MapRoomSelectsIndexThreeAndLeavingHidesTheSets) {
    Enter(0, 5, 5);
    Frame();
    EXPECT_EQ(front_->rooms[1].inside, 1);
    EXPECT_EQ(moves_[0].interestIndex, 3);
    // The order of the Interest points is not the order of the sets: point 3 selects set 4 and
    // point 4 selects set 1.
    EXPECT_EQ(front_->mapRoom.selectedSet, 4);
    EXPECT_NE(windows_[4]->m_state, 0);
    // Together with the line above this proves that only the selected set's window is open; after
    // the step to the right it shows that the old one was closed.
    EXPECT_EQ(OpenWindows(), 1);
    Frame(CONTROL_RIGHT);
    EXPECT_EQ(moves_[0].interestIndex, 4);
    EXPECT_EQ(front_->mapRoom.selectedSet, 1);
    EXPECT_NE(windows_[1]->m_state, 0);
    EXPECT_EQ(OpenWindows(), 1);
    // Leaving takes both a position outside the room and no current move, as the level manager
    // would report it.
    Enter(0, 100, 100);
    levels_->currentContextMove = nullptr;
    Frame();
    EXPECT_EQ(front_->rooms[1].inside, 0);
    EXPECT_EQ(moves_[0].interestIndex, -1);
    EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(FrontEndTest, InterestIndexWrapsBothWays) {
    Enter(0, 5, 5);
    // Set before the first frame, so entering keeps it and RIGHT steps from 6, not from the usual
    // 3. The line has seven points, so the step wraps to 0, which selects no set (-1).
    moves_[0].interestIndex = 6;
    Frame(CONTROL_RIGHT);
    EXPECT_EQ(moves_[0].interestIndex, 0);
    EXPECT_EQ(front_->mapRoom.selectedSet, -1);
    Frame(CONTROL_LEFT);
    EXPECT_EQ(moves_[0].interestIndex, 6);
}

TEST_F(FrontEndTest, LeavingNeedsTheMoveToHoldThePlayer) {
    Enter(0, 5, 5);
    Frame();
    // The player is not yet in mode 2, so the press must not ask for an exit.
    Frame(CONTROL_TRIANGLE);
    EXPECT_EQ(moves_[0].exitRequest, 0);
    // Mode 2 means that the move holds the player. The result starts at 1 so that the exit's
    // clearing of it can be seen.
    player_->contextMode = 2;
    player_->contextResult = 1;
    Frame(CONTROL_TRIANGLE);
    EXPECT_EQ(moves_[0].exitRequest, 1);
    EXPECT_EQ(player_->contextMode, 1);
    EXPECT_EQ(player_->contextResult, 0);
}

TEST_F(FrontEndTest, UnlockRoomCrossAtTheExitLeavesAndElsewhereZooms) {
    Enter(1, 25, 5);
    Frame();
    EXPECT_EQ(front_->unlockRoom.state, 1);
    // The room opens at point 2 of its three, which is the character gallery.
    EXPECT_EQ(moves_[1].interestIndex, 2);
    EXPECT_EQ(front_->unlockRoom.mode, 2);
    player_->contextMode = 2;
    // Point 0 is the way out: CROSS there requests the exit and sets the zoom level to -1.
    moves_[1].interestIndex = 0;
    Frame(CONTROL_CROSS);
    EXPECT_EQ(front_->unlockRoom.zoomLevel, -1);
    EXPECT_EQ(moves_[1].exitRequest, 1);
    // The exit just taken changed the mode and left its request set, so both are put back before
    // CROSS is tried at a gallery.
    player_->contextMode = 2;
    moves_[1].exitRequest = 0;
    moves_[1].interestIndex = 2;
    Frame(CONTROL_CROSS);
    EXPECT_EQ(front_->unlockRoom.zoomLevel, 1);
    EXPECT_EQ(moves_[1].exitRequest, 0);
    EXPECT_NE(info_->m_state, 0);
    EXPECT_EQ(front_->cameraOverride, 1);
}

TEST_F(FrontEndTest, GalleryTextsShowPartsAndLocks) {
    UnlockGrid &chars = front_->unlockRoom.characters;
    UnlockGrid &masks = front_->unlockRoom.masks;
    // Two of the five parts, hence "Locked 2/5". The cell is character 1 * 6 + 1 = 7, which the
    // fixture ties to level 5, so the second line names "Strong".
    Unlock.characters[1][1].parts[0] = 1;
    Unlock.characters[1][1].parts[3] = 1;
    chars.row = 1;
    chars.column = 1;
    chars.UpdateTexts();
    EXPECT_STREQ(chars.line1, "Locked 2/5");
    EXPECT_STREQ(chars.line2, "Strong"); // the level that unlocks character 7
    masks.UpdateTexts();
    // A mask shows no part count, and with no level tied to it the second line is a single space.
    EXPECT_STREQ(masks.line1, "Locked");
    EXPECT_STREQ(masks.line2, " ");
    // The last argument, 0, clears the locks, after which the first line gives the character's
    // name.
    Unlock.SetAllPartsAt(UNLOCK_GRID_CHARACTERS, 1, 1, 0);
    chars.UpdateTexts();
    EXPECT_STREQ(chars.line1, "Threnix Blue");
    Unlock.SetAllPartsAt(UNLOCK_GRID_MASKS, 0, 0, 0);
    masks.UpdateTexts();
    EXPECT_STREQ(masks.line1, "Unlocked");
}

TEST_F(FrontEndTest, CursorWrapsAndLockedCellsDoNotZoom) {
    UnlockGrid &chars = front_->unlockRoom.characters;
    // Passed by address: Update raises it when CROSS looks closer at an unlocked cell.
    int32_t zoom = 1;
    GameControls c{};
    struct Step {
        uint32_t buttons;
        int column, row;
    } steps[] = {
        {CONTROL_LEFT, 5, 0}, {CONTROL_RIGHT, 0, 0}, {CONTROL_UP, 0, 5}, {CONTROL_DOWN, 0, 0}};
    // Each step starts where the one before it ended, so the order matters. From cell 0, 0, LEFT
    // wraps to column 5 and RIGHT returns to 0; UP and DOWN do the same with the rows.
    for (const Step &s : steps) {
        c.buttons = s.buttons;
        chars.Update(1, &c, &zoom, &moves_[1]);
        EXPECT_EQ(chars.column, s.column) << s.buttons;
        EXPECT_EQ(chars.row, s.row) << s.buttons;
    }
    // The cell is still locked, so the zoom stays at 1.
    c.buttons = CONTROL_CROSS;
    chars.Update(1, &c, &zoom, &moves_[1]);
    EXPECT_EQ(zoom, 1);
    EXPECT_EQ(chars.cellScales[0], UNLOCKGRID_SELECTED_SCALE);
    // SQUARE with CIRCLE held unlocks the cell; then CROSS looks at it.
    c.buttons = CONTROL_CIRCLE_SQUARE;
    chars.Update(1, &c, &zoom, &moves_[1]);
    EXPECT_EQ(Unlock.characters[0][0].locked, 0);
    c.buttons = CONTROL_CROSS;
    chars.Update(1, &c, &zoom, &moves_[1]);
    EXPECT_EQ(zoom, 2);
    // The scale eases back once the cursor moves on.
    c.buttons = CONTROL_TRIANGLE;
    chars.Update(1, &c, &zoom, &moves_[1]);
    c.buttons = CONTROL_RIGHT;
    chars.Update(1, &c, &zoom, &moves_[1]);
    // One update after the cursor moved on, the old cell is already smaller, and the next update
    // must shrink it further; a scale that snapped back in one step would fail the second check.
    const float before = chars.cellScales[0];
    EXPECT_LT(before, UNLOCKGRID_SELECTED_SCALE);
    c.buttons = 0;
    chars.Update(1, &c, &zoom, &moves_[1]);
    EXPECT_LT(chars.cellScales[0], before);
}

TEST_F(FrontEndTest, BonusLinesFollowTheMode) {
    front_->unlockRoom.mode = 0;
    // Mode 0 has no gallery in view, so there is no line to return.
    EXPECT_EQ(front_->unlockRoom.GetBonusLine(0), nullptr);
    front_->unlockRoom.mode = 2;
    EXPECT_EQ(front_->unlockRoom.GetBonusLine(1), front_->unlockRoom.characters.line2);
    front_->unlockRoom.characters.row = 1;
    front_->unlockRoom.characters.column = 2;
    // Row 1, column 2 of six columns is character 1 * 6 + 2 = 8.
    EXPECT_EQ(front_->unlockRoom.GetCurrentBonus(), Unlock.Bonus(8));
}

TEST_F(FrontEndTest, DemoModePreselectsWaterThree) {
    GameSys.startLevelName = "Water1";
    // Without the demo flag the start level has to stay as it was set.
    front_->PostLoad(nullptr, nullptr, nullptr);
    EXPECT_STREQ(GameSys.startLevelName, "Water1");
    GenFlags[GF_Demo] = 1;
    front_->PostLoad(nullptr, nullptr, nullptr);
    EXPECT_STREQ(GameSys.startLevelName, "Water3");
    // The index of "Water3" in the fixture's level list.
    EXPECT_EQ(GameSys.targetLevel, 3);
}

TEST_F(FrontEndTest, FirstUpdateAppliesThePendingChanges) {
    // The sixth argument, 0, leaves the change in the queue, so the mask stays locked until the
    // first Update applies it.
    Unlock.SetPart(UNLOCK_GRID_MASKS, 0, 3, 0, 1, 0, nullptr);
    EXPECT_EQ(Unlock.masks[0][3].locked, 1);
    Frame();
    EXPECT_EQ(Unlock.masks[0][3].locked, 0);
    EXPECT_EQ(front_->pendingApplied, 1);
}

} // namespace

namespace {
// The sample disc's front-end scene with the map room's context move as its
// level configuration names it.
class SampleFrontEndTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        std::memset(GenFlags, 0, sizeof GenFlags);
        gui_ = zotest::MakeGui();
        water_ = zotest::AddGuiWindow(gui_, 0, "WaterLvlSel");
        list_ = LevelList{};
        list_.setCount = 9;
        for (int s = 0; s < 9; s++)
            list_.sets[s] = {Sets[s], 0, 0, 0};
        GameSys.levelList = &list_;
        sceneMemory_ = ConsoleMemory(1 << 20);
        // Rounded up to a multiple of 128 for the scene reader, while the end stays 1 MiB past the
        // unrounded start, so the rounding comes out of the scene's room.
        uint32_t sceneTop = (uint32_t(uintptr_t(sceneMemory_)) + 127) & ~127u;
        file_ = zotools::FrontEndLevelScene();
        scene_ = ZoGScnReadFromMem(&sceneTop, uint32_t(uintptr_t(sceneMemory_)) + (1 << 20),
                                   file_.data(), int32_t(file_.size()));
        ASSERT_NE(scene_, nullptr);
        move_ = ContextMove{};
        move_.name = "MapRoom";
        move_.bounds = "MapRoom";
        move_.point = "MapRoomPoint";
        move_.interest = "MapRoomInterest";
        move_.active = 1;
        Level.record.scene = scene_;
        // Here the level manager builds its own moves from this list and the scene's splines, so
        // unlike the fixture above nothing is assigned to it by hand or detached in TearDown.
        Level.record.controlLists.contextMoves = &move_;
        LevelWorld = &Level.record;
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        bigPool_ = ConsoleMemory((4u << 20) + 16);
        bigTop_ = (uint32_t(uintptr_t(bigPool_)) + 15) & ~15u;
        auto [traps, text] = Trapped([&] {
            player_ = new FPSPlayer(&top_, end_);
            levels_ = new LevelManager(&top_, end_);
            front_ = new FrontEnd(nullptr, 0, &bigTop_, bigTop_ + (4u << 20));
        });
        ASSERT_EQ(traps, 0) << text;
    }
    void TearDown() override {
        // These objects point into the scene, so they go first, then the scene, then the memory
        // that holds it.
        Trapped([&] {
            delete front_;
            delete levels_;
            delete player_;
        });
        // TearDown runs even when an assertion stops SetUp early, so the scene and both blocks may
        // still be null.
        if (scene_)
            ZoGScnDestroy(scene_);
        for (uint8_t *p : {sceneMemory_, bigPool_})
            if (p)
                ZO_FREE(p);
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    // Water is at index 6 here, so its window slot is 6 - 2 = 4, not 1 as in the fixture above.
    static constexpr const char *Sets[9] = {"Intro",  "Hub",   "Volcano",  "Desert",  "Stronghold",
                                            "Jungle", "Water", "Mountain", "FrontEnd"};
    GUIMaker *gui_ = nullptr;
    GUIWindow *water_ = nullptr;
    LevelList list_{};
    std::vector<uint8_t> file_;
    uint8_t *sceneMemory_ = nullptr, *bigPool_ = nullptr; // the frame's DMA reads both
    uint32_t bigTop_ = 0;
    ZoGScn *scene_ = nullptr;
    ContextMove move_{};
    CreatureDef playerDef_{};
    FPSPlayer *player_ = nullptr;
    LevelManager *levels_ = nullptr;
    FrontEnd *front_ = nullptr;
};

TEST_F(SampleFrontEndTest, WalkingIntoTheMapRoomLooksAtTheWaterZone) {
    for (int i = 0; i < 3; i++)
        EXPECT_NE(front_->rooms[i].area, nullptr) << front_->rooms[i].name;
    ASSERT_NE(front_->mapRoom.move, nullptr);
    EXPECT_EQ(front_->mapRoom.move->interest->count, FRONTEND_INTEREST_SETS);
    EXPECT_EQ(front_->mapRoom.windows[4], water_);
    GameControls c{};
    player_->character.terr.centre = VuVec{0, 1.7f, 0, 1}; // the start
    // Must run before the front end's update: it picks the current move from the player's
    // position, and the front end reads that choice.
    levels_->UpdateContextMoves();
    front_->Update(&c, nullptr);
    EXPECT_EQ(front_->rooms[1].inside, 0);
    EXPECT_EQ(water_->m_state, 0);
    player_->character.terr.centre =
        VuVec{0.6f, 1.7f, 5.0f, 1}; // where the walk stands at frame 100
    levels_->UpdateContextMoves();
    front_->Update(&c, nullptr);
    EXPECT_EQ(front_->rooms[1].inside, 1);
    EXPECT_EQ(levels_->currentContextMove, front_->mapRoom.move);
    EXPECT_EQ(front_->mapRoom.move->interestIndex, 3);
    // Set 4 plus the two sets without a window gives list entry 6.
    EXPECT_STREQ(list_.sets[2 + front_->mapRoom.selectedSet].name, "Water");
    EXPECT_NE(water_->m_state, 0);
}
} // namespace

namespace {
TEST_F(SampleFrontEndTest, TheMapRoomSceneGivesTheWaterSetItsFourLooks) {
    const std::vector<uint8_t> room = zotools::FrontEndMapRoomScene();
    std::filesystem::create_directories(zotest::HostRoot() + "/Levels/FrontEndTest");
    zotest::WriteHostFile("Levels/FrontEndTest/MapRoom.gsc", std::string(room.begin(), room.end()));
    Level.record.path = "Levels\\FrontEndTest";
    // The job is filled in by hand and LoadScene is called directly, so the load finishes within
    // this test and no download has to be waited for. The front end travels in it as an integer.
    DownloadJob job{FrontEndMapRoom::LoadScene, DLJOB_OTHER, uintptr_t(front_), 0};
    auto [traps, text] = Trapped([&] { EXPECT_EQ(FrontEndMapRoom::LoadScene(&job), 1); });
    EXPECT_EQ(traps, 0) << text;
    ASSERT_NE(front_->mapRoom.scene, nullptr);
    EXPECT_EQ(front_->arenas[0].start % 16, 0u); // the load 64-aligns its cursor
    for (int k = 0; k < FRONTEND_LOOKS; k++)
        EXPECT_NE(front_->mapRoom.materials[4][k], nullptr) << k; // set 6, Water
    // The scene has materials for Water alone, so another set's slots stay empty.
    EXPECT_EQ(front_->mapRoom.materials[0][0], nullptr);
    // Leaving the room lets its scene go.
    front_->mapRoom.Leave();
    EXPECT_EQ(front_->mapRoom.scene, nullptr);
}
} // namespace

namespace {
// The sample galleries: every cell and the locked look are found, each cell
// at its place on the grid about its centre, which is the level's special.
class SampleGalleryTest : public SampleFrontEndTest {
  protected:
    // Writes both gallery scenes to the host folder and runs the load job in place, leaving the
    // unlock room in state 3. Call it before reading any cell, because the grids have no scene
    // until then.
    void LoadGalleries() {
        std::filesystem::create_directories(zotest::HostRoot() + "/Levels/FrontEndTest");
        for (const auto &[name, bytes] :
             {std::pair{"UnlockAi", zotools::FrontEndUnlockCharactersScene()},
              std::pair{"UnlockMask", zotools::FrontEndUnlockMasksScene()}})
            zotest::WriteHostFile(std::string("Levels/FrontEndTest/") + name + ".gsc",
                                  std::string(bytes.begin(), bytes.end()));
        Level.record.path = "Levels\\FrontEndTest";
        DownloadJob job{FrontEndUnlockRoom::LoadGalleries, DLJOB_OTHER, uintptr_t(front_), 0};
        auto [traps, text] =
            Trapped([&] { EXPECT_EQ(FrontEndUnlockRoom::LoadGalleries(&job), 1); });
        EXPECT_EQ(traps, 0) << text;
        EXPECT_EQ(front_->unlockRoom.state, 3);
    }
};

TEST_F(SampleGalleryTest, TheGalleryScenesHoldEveryCellAtItsPlace) {
    LoadGalleries();
    const struct {
        UnlockGrid *grid;
        std::array<float, 3> centre;
    } galleries[] = {{&front_->unlockRoom.characters, zotools::kUnlockCharactersCentre},
                     {&front_->unlockRoom.masks, zotools::kUnlockMasksCentre}};
    for (const auto &g : galleries) {
        const UnlockGrid &grid = *g.grid;
        SCOPED_TRACE(grid.kind);
        ASSERT_NE(grid.scene, nullptr);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(grid.matrix.m[3][k], g.centre[size_t(k)]);
        // The shared look for locked cells has to be found as well as the cells themselves.
        EXPECT_NE(ZoSpecialGetMatrix(&grid.locked), nullptr);
        for (int row = 0; row < grid.rows; row++)
            for (int column = 0; column < grid.columns; column++) {
                // Cells are stored row by row, so the index is the row times the number of
                // columns, plus the column.
                const VuMtx *m = ZoSpecialGetMatrix(&grid.cells[row * grid.columns + column]);
                ASSERT_NE(m, nullptr) << row << " " << column;
                // Cells stand 1.25 apart about the centre. With six columns, column 0 lies at (0 -
                // 2.5) * 1.25 = -3.125 and column 5 at +3.125. Rows count downwards, so row 0 has
                // the greatest height.
                EXPECT_FLOAT_EQ(m->m[3][0],
                                g.centre[0] + 1.25f * (column - (grid.columns - 1) / 2.0f));
                EXPECT_FLOAT_EQ(m->m[3][1], g.centre[1] + 1.25f * ((grid.rows - 1) / 2.0f - row));
            }
    }
    // Leaving must release the scenes of both galleries, not just the one in view.
    front_->unlockRoom.Leave();
    EXPECT_EQ(front_->unlockRoom.characters.scene, nullptr);
    EXPECT_EQ(front_->unlockRoom.masks.scene, nullptr);
}
} // namespace

namespace {
// The character gallery as the front end draws it, after a frame's update
// of both galleries, from the camera the unlock room sets in front of it.
TEST_F(SampleGalleryTest, TheCharacterGalleryShowsItsCells) {
    LoadGalleries();
    int32_t zoom = 0;
    // With 0 as the first argument the grid takes no input, so the controls and the move may be
    // null. The update still has to run before the cells are drawn.
    front_->unlockRoom.characters.Update(0, nullptr, &zoom, nullptr);
    front_->unlockRoom.masks.Update(0, nullptr, &zoom, nullptr);
    const UnlockGrid &grid = front_->unlockRoom.characters;
    // A copy of the current camera, so that its lens settings are kept and only the matrix
    // changes.
    ZoCamera camera = *ZoCameraGetCurrent();
    camera.mtx = grid.matrix;
    // Steps away from the gallery's centre along the third axis of its matrix by the grid's
    // viewing distance.
    for (int i = 0; i < 3; i++)
        camera.mtx.m[3][i] += grid.matrix.m[2][i] * grid.distance;
    ZoCameraSet(&camera);
    uint64_t draw = 0;
    // Read before the frame is drawn and ended, so that it names the buffer this frame draws into;
    // FinishedPicture needs it to fetch the right picture.
    ZoVideoGetDrawFrameReg(&draw);
    ZoRndrBeginSceneTarget(-1);
    ZoRndrClear(0xB00, 0x80402010, 1.0f);
    front_->Render(0);
    ZoRndrEndScene();
    ZoRndrFrameEnd(-1, nullptr);
    const std::vector<uint32_t> px = FinishedPicture(draw);
    // The six hero colours of the cells at least, besides the clear colour.
    EXPECT_GE(std::set<uint32_t>(px.begin(), px.end()).size(), 7u);
    const std::vector<uint8_t> bmp = hw::EncodeBmp(w_, h_, px.data());
    EXPECT_GOLDEN("unlock_characters.bmp", std::string(bmp.begin(), bmp.end()));
}
} // namespace
