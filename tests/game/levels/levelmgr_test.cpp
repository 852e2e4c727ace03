/*
 * Checks the level manager by building small levels by hand and asking it for results. A test
 * fills a LevelRecord with splines, puzzles or display instances, points the global LevelWorld at
 * it, and only then builds the manager, whose constructor already reads the record. Memory comes
 * from the fixture's range between top_ and end_, which the constructor and PostLoad carve from
 * the front. Calls that may report or trap run inside Trapped, which hands back the trap count and
 * the printed text. Because LevelWorld, GameSys, Unlock and the renderer state are globals, tests
 * put back what they changed or start from a reset. The unlock queue and the alternating GUI
 * windows are tested here too, without a manager.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "tests/game/game_frame.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/player/FPSPlayer.h"
#include "tests/game/creature_fixture.h"
#include "game/creatures/creaturedata.h"
#include "game/creatures/gameaihooks.h"
#include "gameapi/ai/aisys/aisys.h"
#include "game/framework/levcontrol.h"
#include "game/levels/levelmgr_local.h"
#include "game/framework/spline.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomemblk.h"
#include "zomtl.h"
#include "zo2api/zo3d/ps2/zorndr_local.h"

namespace {
using gametest::GameFrameTest;
using gametest::Trapped;

// Holds the one manager under test and shields the globals it writes to. The renderer's halo and
// shadow block is saved and restored, and the general flags are zeroed both before and after, so a
// flag set by one test cannot reach the next.
class LevelManagerTest : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        savedHg_ = zorndr::rndr.hgobj;
        std::memset(GenFlags, 0, sizeof GenFlags);
    }
    void TearDown() override {
        // Deleting null does nothing, so a test that builds no manager also ends cleanly. The
        // manager goes before the base TearDown, while the base fixture's set-up still stands.
        Trapped([&] { delete manager_; });
        zorndr::rndr.hgobj = savedHg_;
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    // Builds the manager and keeps its printed text for tests that look at it. Call it once per
    // test: a second call would overwrite manager_, and TearDown deletes only the last one.
    LevelManager *Make() {
        auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        text_ = text;
        EXPECT_EQ(traps, 0) << text;
        return manager_;
    }
    // The player, with the creature definition it takes its record from.
    FPSPlayer *MakePlayer() {
        // The definition is a fixture member, so it outlives the player built from it. The caller
        // owns the player and must delete it.
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        FPSPlayer *player = nullptr;
        auto [traps, text] = Trapped([&] { player = new FPSPlayer(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
        return player;
    }
    LevelManager *manager_ = nullptr;
    CreatureDef playerDef_{};
    std::string text_;
    zorndr::HGobjState savedHg_;
};

TEST_F(LevelManagerTest, ItIsTypeTwelveAndCarvesItsNodePool) {
    // Read before Make, because the constructor moves top_ forward through the pointer it is
    // given.
    uint32_t before = top_;
    LevelManager *m = Make();
    EXPECT_EQ(m->thingType, QF_LEVELMANAGER);
    EXPECT_EQ(QF_LEVELMANAGER, 12);
    EXPECT_EQ(TheLevelManager, m);
    EXPECT_NE(text_.find("BLKINIT : allocated 1k"), std::string::npos) << text_;
    // A lower bound, since the constructor may carve more than the node pool from the same range.
    EXPECT_GE(top_, before + ZoMemBlkSize(16, 64, 15));
    ASSERT_NE(LevelMgr.objectivePool, nullptr);
}

TEST_F(LevelManagerTest, APoolTooSmallIsFatal) {
    // The range ends 64 bytes after top_, which cannot hold the node pool, so the constructor must
    // trap once and name the reason.
    auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, top_ + 64); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("BLKINIT : buffer to small to create memory pool"), std::string::npos)
        << text;
}

TEST_F(LevelManagerTest, ShadowsReachTheRendererEveryFrame) {
    LevelManager *m = Make();
    for (int frame = 0; frame < 2; frame++) {
        // Cleared before each of the two frames, so the second pass shows that Update writes the
        // values again and not just the first time.
        zorndr::rndr.hgobj.shadowColour = 0;
        zorndr::rndr.hgobj.shadowsEnabled = 0;
        m->Update(nullptr, nullptr);
        const auto &hg = zorndr::rndr.hgobj;
        EXPECT_EQ(hg.shadowDir[0], -2.0f);
        EXPECT_EQ(hg.shadowDir[1], -6.25f);
        EXPECT_EQ(hg.shadowDir[2], -5.0f);
        EXPECT_EQ(hg.shadowColour, 0x2E000000u); // alpha 0x17 stored doubled: not a VIF code
        EXPECT_EQ(hg.shadowDist1, 25.0f);
        EXPECT_EQ(hg.shadowDist2, 40.0f);
        EXPECT_EQ(hg.shadowsEnabled, 1);
    }
    // The flag is read during Update: shadows were on in the frame before and are off after the
    // next one.
    GameSys.SetGenFlag("NoShadows", 1);
    m->Update(nullptr, nullptr);
    EXPECT_EQ(zorndr::rndr.hgobj.shadowsEnabled, 0);
}

TEST_F(LevelManagerTest, EqualObjectiveNumbersKeepTheirOrder) {
    LevelManager *m = Make();
    // Only the addresses of the items matter here; subtracting the array start from a node's item
    // gives back its index.
    Shootable items[6]{};
    const int16_t numbers[] = {3, 1, 2, 1, 3, 0};
    for (int i = 0; i < 6; i++)
        m->AddObjective(&items[i], OBJECTIVE_SHOOTABLE, numbers[i]);
    // The list is sorted on request, not while objectives are added.
    Trapped([&] { m->SortObjectives(); });
    std::vector<int> order;
    for (ObjectiveNode *n = m->Objectives().head; n; n = n->next)
        order.push_back(int(static_cast<Shootable *>(n->item) - items));
    // Number 0 is item 5, the two 1s are items 1 and 3, 2 is item 2, and the two 3s are items 0
    // and 4. Within a pair the item added first stays first.
    EXPECT_EQ(order, (std::vector<int>{5, 1, 3, 2, 0, 4}));
    EXPECT_EQ(m->Objectives().count, 6);
    EXPECT_EQ(m->Objectives().tail->item, &items[4]);
    EXPECT_EQ(m->GetCurrentObjective()->item, &items[5]);
    // Item 4 is the tail, so advancing past it leaves no current objective. Setting null
    // afterwards does not mean none: it goes back to the head of the list.
    m->AdvanceObjective(&items[4]);
    EXPECT_EQ(m->GetCurrentObjective(), nullptr);
    m->SetCurrentObjective(nullptr);
    EXPECT_EQ(m->GetCurrentObjective(), m->Objectives().head);
}

TEST_F(LevelManagerTest, TheSixtyFifthObjectiveIsRefused) {
    LevelManager *m = Make();
    // Left without a value because only its address is stored. The same address is added again and
    // again, so duplicates are accepted and only the size of the pool stops the adding.
    int item;
    auto [traps, text] = Trapped([&] {
        for (int i = 0; i < LEVELMGR_OBJECTIVES + 1; i++)
            m->AddObjective(&item, OBJECTIVE_CONSTRUCTION, 1);
    });
    EXPECT_EQ(m->Objectives().count, LEVELMGR_OBJECTIVES);
    EXPECT_NE(text.find("objective list full"), std::string::npos);
    // Clearing must hand the nodes back to the pool, not just empty the list; the check finds all
    // 64 there again.
    m->ClearObjectives();
    EXPECT_EQ(ZoMemBlkCheck(LevelMgr.objectivePool), LEVELMGR_OBJECTIVES);
}

TEST_F(LevelManagerTest, TheStepBackNeverCrossesASpline) {
    LevelManager *m = Make();
    // Progress indices run through the splines end to end: a holds 0 to 4 and b holds 5 to 8, nine
    // in total.
    RuntimeSpline a{}, b{};
    a.count = 5;
    b.count = 4;
    RuntimeSpline *splines[] = {&a, &b};
    m->progressSplines = splines;
    m->progressCount = 2;
    m->progressTotal = 9;
    struct Case {
        int index, n, expected;
    };
    // A step back stops at the first point of the spline it started on. 6 - 3 would be 3, which
    // lies on a, so the answer is 5; 3 - 5 stops at 0. An index of -1 is passed through, and 50 is
    // first brought down to the last index, 8, before 1 is taken off.
    for (Case c : {Case{6, 3, 5}, Case{8, 2, 6}, Case{4, 3, 1}, Case{3, 5, 0}, Case{-1, 3, -1},
                   Case{50, 1, 7}})
        EXPECT_EQ(m->StepBackProgress(c.index, c.n), c.expected) << c.index << " - " << c.n;
    m->progressCount = 0;
    // With no splines there is nothing to clamp to, and the index comes back as it was.
    EXPECT_EQ(m->StepBackProgress(6, 3), 6);
    // The table is a local array and the manager lives until TearDown, so the pointer must not
    // stay behind.
    m->progressSplines = nullptr;
}

// Only the level named exactly "water1" hides its twelve flower specials.
TEST_F(LevelManagerTest, OnlyLowerCaseWater1HidesTheFlowers) {
    // The thirteenth name looks like the others but is not one of the hidden twelve; it shows that
    // whole names are matched, not a shared beginning.
    static const char *const kFlowers[] = {
        "Shoot2Tessiv_flowerHead1_2",  "Shoot2Tessiv_flowerHead2_2",  "Shoot2Tessiv_flowerHead3_2",
        "Shoot2Tessiv_flowerStalk1_3", "Shoot2Tessiv_flowerStalk2_2", "Shoot2Tessiv_flowerStalk3_2",
        "Shoot2Tessiv_flowerHead1_1",  "Shoot2Tessiv_flowerHead2_1",  "Shoot2Tessiv_flowerHead3_1",
        "Shoot2Tessiv_flowerStalk1_2", "Shoot2Tessiv_flowerStalk2_1", "Shoot2Tessiv_flowerStalk3_1",
        "Shoot2Tessiv_flowerHead4_1"};
    ZoGScn scene{};
    ZoDisplayScene display{};
    ZoDisplayInstance instances[13]{};
    display.instances = instances;
    display.instanceCount = 13;
    scene.displayScene = &display;
    LevelRecord level{};
    level.scene = &scene;
    LevelWorld = &level;
    LevelManager *m = Make();
    for (const char *name : {"Water1", "water1"}) {
        for (int i = 0; i < 13; i++)
            instances[i] = {};
        // Flags are set afresh for each level name, so the result of one pass does not carry into
        // the next. A hidden special ends with flags 0.
        for (int i = 0; i < 13; i++) {
            instances[i].name = kFlowers[i];
            instances[i].flags = 0x202;
            instances[i].object = -1;
        }
        // The name is given after the manager was built, so it is Reset that has to compare it and
        // hide the specials.
        level.name = name;
        m->Reset();
        bool hide = std::strcmp(name, "water1") == 0;
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(instances[i].flags, hide ? 0u : 0x202u) << name << " " << kFlowers[i];
        EXPECT_EQ(instances[12].flags, 0x202u) << name;
    }
    // The record is a local of the test and the manager is deleted later, in TearDown, so the
    // global must let go of it here.
    LevelWorld = nullptr;
}

TEST_F(LevelManagerTest, CheckpointsSortByCharactersNotNumbers) {
    // Four corners as packed x, y, z floats, hence a stride of 12 bytes. The three splines share
    // them, so each area has its centre at x 2, z 2.
    std::vector<float> square = {0, 0, 0, 4, 0, 0, 4, 0, 4, 0, 0, 4};
    ZoGScnSpline recs[3]{};
    const char *names[3] = {"Checkpoint9", "Other", "Checkpoint10"};
    for (int i = 0; i < 3; i++) {
        recs[i].count = 4;
        recs[i].stride = 12;
        recs[i].name = names[i];
        recs[i].points = square.data();
    }
    ZoGScn scene{};
    scene.splines = recs;
    scene.splineCount = 3;
    LevelRecord level{};
    level.scene = &scene;
    level.startCount = 1;
    // Values of the first start entry, expected again in the first checkpoint after sorting: start
    // character 2 and allowed mask 5.
    level.startFirstHero[0] = 2;
    level.startHeroMask[0] = 5;
    LevelWorld = &level;
    // Differs from the spline's name only in the case of its first letter.
    GameSys.startPosName = "checkpoint9";
    LevelManager *m = Make();
    ASSERT_EQ(m->checkpointCount, 2);
    ASSERT_NE(m->checkpoints[0].area, nullptr);
    // The names part at their eleventh character, where '1' comes before '9', so 10 sorts ahead of
    // 9. The spline called Other is not counted.
    EXPECT_STREQ(m->checkpoints[0].area->name, "Checkpoint10");
    EXPECT_STREQ(m->checkpoints[1].area->name, "Checkpoint9");
    // No StartPos special or spline: the centre of the area's box.
    EXPECT_FLOAT_EQ(m->checkpoints[1].startFrame.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(m->checkpoints[1].startFrame.m[3][2], 2.0f);
    EXPECT_FLOAT_EQ(level.startMatrix.m[3][0], 2.0f);
    EXPECT_EQ(m->checkpoints[0].startCharacter, 2);
    EXPECT_EQ(m->checkpoints[0].allowedCharacters, 5u);
    // An index outside the table, here -1 or 7 with two checkpoints, yields the level's own start
    // data seen as a CheckpointRecord from startMatrix on. The two layouts must agree wherever
    // fields are read through that pointer.
    EXPECT_EQ(m->GetCheckpoint(-1), reinterpret_cast<CheckpointRecord *>(&level.startMatrix));
    EXPECT_EQ(m->GetCheckpoint(7), reinterpret_cast<CheckpointRecord *>(&level.startMatrix));
    EXPECT_EQ(GetCheckpointStartCharacter(-1), 2);
    GameSys.startPosName = nullptr;
    LevelWorld = nullptr;
}

TEST_F(LevelManagerTest, TheLevelCompleteFlagCompletesOnceUnlessACutSceneRuns) {
    LevelManager *m = Make();
    VuVec here = {0, 0, 0, 1};
    GameSys.SetGenFlag("LevelComplete", 1);
    // Nothing hands this object to the level manager; constructing it is enough for the completion
    // check to see its state.
    CutSceneManager *cut = new CutSceneManager();
    cut->state = 3;
    // The refusal must not use up the completion: the flag is still set, so the next call, with
    // the cut-scene state at 0, succeeds, and only the one after it returns 0.
    EXPECT_EQ(m->CheckLevelComplete(here), 0);
    cut->state = 0;
    EXPECT_EQ(m->CheckLevelComplete(here), 1);
    EXPECT_EQ(m->CheckLevelComplete(here), 0);
    Trapped([&] { delete cut; });
}

TEST_F(LevelManagerTest, TheLevelPathEndsInOneSeparator) {
    LevelRecord level{};
    LevelWorld = &level;
    // A slash is added only when the path ends in neither kind of separator; existing ones are
    // kept as written, and an empty path becomes a lone slash. The function is static and reads
    // LevelWorld, so no manager is needed.
    for (auto [path, expected] :
         {std::pair{"Levels\\Water1", "Levels\\Water1/"},
          std::pair{"Levels/Water1/", "Levels/Water1/"},
          std::pair{"Levels\\Water1\\", "Levels\\Water1\\"}, std::pair{"", "/"}}) {
        level.path = path;
        EXPECT_STREQ(LevelManager::GetLevelPath(), expected) << path;
    }
    LevelWorld = nullptr;
}

TEST_F(LevelManagerTest, TheHaloFadesInWhileRequestedAndOutAfter) {
    LevelManager *m = Make();
    for (int i = 0; i < 20; i++) {
        // Update uses the request up, so whoever wants the halo must ask again before each frame.
        // Twenty requested frames are enough to reach the ceiling of 1.0.
        m->haloRequest = 1;
        m->Update(nullptr, nullptr);
    }
    EXPECT_EQ(m->haloAlpha, 1.0f);
    EXPECT_EQ(m->haloRequest, 0);
    // One frame without a request takes off 0.08.
    m->Update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(m->haloAlpha, 0.92f);
}

using UnlockStateTest = gametest::GameTest;

// The unlock state is a single global, so these tests begin with Reset. SetPart's sixth argument
// chooses between queueing the change, 0, and applying it at once, 1. A queued change returns 0
// and leaves the record alone.
TEST_F(UnlockStateTest, AChangeQueuedWhileTwentyWaitIsAppliedAtOnce) {
    Unlock.Reset();
    // Fills rows 0 and 1 of grid 0, ten columns each, which takes all twenty queue places and
    // leaves row 2 free for the change that follows.
    for (int i = 0; i < UNLOCK_QUEUE_MAX; i++)
        EXPECT_EQ(Unlock.SetPart(0, i / 10, i % 10, 0, 1, 0, nullptr), 0);
    EXPECT_EQ(Unlock.queueCount, 20);
    EXPECT_EQ(Unlock.masks[2][5].parts[0], 0);
    UnlockResult out{};
    // With the queue full the change is applied directly instead of being lost, although queueing
    // was asked for. The result names the record as row 2 times 10 columns plus 5, so 25.
    EXPECT_EQ(Unlock.SetPart(0, 2, 5, 0, 1, 0, &out), 1);
    EXPECT_EQ(Unlock.queueCount, 20);
    EXPECT_EQ(out.grid, 0);
    EXPECT_EQ(out.index, 25);
    EXPECT_EQ(Unlock.masks[2][5].locked, 0);
}

TEST_F(UnlockStateTest, TheLastPartOfACharacterReportsOnce) {
    Unlock.Reset();
    // Starts at -1 so that the grid and index checked below can only have come from SetPart.
    UnlockResult out{-1, -1};
    // A record of grid 1 has five parts. The first four return 0, the fifth completes it and
    // returns 1, and setting the fifth again returns 0, so completion is reported a single time.
    for (int p = 0; p < 4; p++)
        EXPECT_EQ(Unlock.SetPart(1, 2, 3, p, 1, 1, &out), 0);
    EXPECT_EQ(Unlock.SetPart(1, 2, 3, 4, 1, 1, &out), 1);
    EXPECT_EQ(out.grid, 1);
    EXPECT_EQ(out.index, 2 * 6 + 3);
    EXPECT_EQ(Unlock.SetPart(1, 2, 3, 4, 1, 1, &out), 0);
    // Indices outside the tables are refused.
    EXPECT_EQ(Unlock.SetPart(1, 6, 0, 0, 1, 1, &out), 0);
    // Here the part number is out of range, where the line above has a bad row. The grids are 0
    // and 1, so asking for a record of grid 2 gives null.
    EXPECT_EQ(Unlock.SetPart(0, 0, 0, 5, 1, 1, &out), 0);
    EXPECT_EQ(Unlock.GetRecord(2, 0, 0), nullptr);
}

TEST_F(UnlockStateTest, NextQueuedSkipsOtherGridsAndContinues) {
    Unlock.Reset();
    // The queue now holds grid 1, 0, 1, 0 at places 0 to 3.
    Unlock.SetPart(1, 0, 0, 0, 1, 0, nullptr);
    Unlock.SetPart(0, 0, 1, 0, 1, 0, nullptr);
    Unlock.SetPart(1, 0, 1, 0, 1, 0, nullptr);
    Unlock.SetPart(0, 0, 2, 0, 1, 0, nullptr);
    // Each call goes on from where the last one for this grid stopped: places 1 and 3, then null
    // at the end. Reading does not remove entries, so grid 1 still finds place 0 afterwards.
    EXPECT_EQ(Unlock.NextQueued(0), &Unlock.queue[1]);
    EXPECT_EQ(Unlock.NextQueued(0), &Unlock.queue[3]);
    EXPECT_EQ(Unlock.NextQueued(0), nullptr);
    EXPECT_EQ(Unlock.NextQueued(1), &Unlock.queue[0]);
    // No entry has grid -1, so the answer is null, and grid 0 then starts over at place 1.
    EXPECT_EQ(Unlock.NextQueued(-1), nullptr);
    EXPECT_EQ(Unlock.NextQueued(0), &Unlock.queue[1]);
    // Applies the entries of both grids and empties the queue. The mask is unlocked by its single
    // part, while the character has only the first of its five.
    Unlock.ApplyPending();
    EXPECT_EQ(Unlock.queueCount, 0);
    EXPECT_EQ(Unlock.masks[0][2].locked, 0);
    EXPECT_EQ(Unlock.characters[0][1].parts[0], 1);
}
} // namespace

namespace {
// Closed squares and open lines of a test scene, in scene splines.
struct SceneSplines {
    std::vector<std::vector<float>> points;
    std::vector<std::string> names;
    std::vector<ZoGScnSpline> recs;
    ZoGScn scene{};
    void Add(const char *name, std::vector<float> p) {
        names.emplace_back(name);
        points.push_back(std::move(p));
    }
    // Corners run once round the square at height 0. With x0 10, z0 0 and size 4 it covers x 10 to
    // 14 and z 0 to 4.
    void Square(const char *name, float x0, float z0, float size) {
        Add(name, {x0, 0, z0, x0 + size, 0, z0, x0 + size, 0, z0 + size, x0, 0, z0 + size});
    }
    // The records point into names and points, so call this after the last Add: growing either
    // vector may move what the records refer to. The object must also outlive the level that uses
    // its scene.
    ZoGScn *Build() {
        recs.assign(names.size(), ZoGScnSpline{});
        // The point count is the number of floats divided by three, with 12 bytes from one point
        // to the next.
        for (size_t i = 0; i < names.size(); i++)
            recs[i] = {int16_t(points[i].size() / 3), 12, names[i].c_str(), points[i].data()};
        scene.splines = recs.data();
        scene.splineCount = int32_t(recs.size());
        return &scene;
    }
};

VuVec At(float x, float z) {
    return {x, 0, z, 1};
}
} // namespace

// The set-up and PostLoad build each feature from the names it looks for.
TEST_F(LevelManagerTest, TheSetUpBuildsEveryFeatureFromItsNames) {
    // The squares stand 10 apart with sides of 4, so a probe point lies in one area at most. Each
    // name begins with the word the set-up searches for, and the rest of it carries the details.
    SceneSplines s;
    s.Square("Checkpoint01", 0, 0, 4);
    s.Add("LevelProgress1", {0, 0, 0, 10, 0, 0, 20, 0, 0});
    s.Square("NoRespawnA", 30, 0, 4);
    s.Square("cutsceneIntro", 40, 0, 4);
    s.Square("ExitAbilityCLIMBwall", 50, 0, 4);
    s.Square("ActionDamPuzzleBridge", 60, 0, 4);
    s.Square("NoRadar1", 70, 0, 4);
    s.Square("Cave", 80, 0, 4);
    LevelRecord level{};
    level.scene = s.Build();
    // Of these three names only Cave has a spline in the scene, so a single creature area results,
    // and it keeps the name's index, 1.
    level.areaNames[0] = "Common";
    level.areaNames[1] = "Cave";
    level.areaNames[2] = "End";
    level.areaCount = 3;
    Puzzle bridge{};
    // The action area ActionDamPuzzleBridge is tied to this puzzle by the end of its name, while
    // the Dam part makes it a damaging one.
    bridge.name = "Bridge";
    level.controlLists.puzzles = &bridge;
    LevelWorld = &level;
    LevelManager *m = Make();
    // PostLoad takes the end of the range by pointer, so it gets a copy and end_ stays as it was
    // for the fixture.
    uint32_t end = end_;
    auto [traps, text] = Trapped([&] { m->PostLoad(&level, &top_, &end); });
    EXPECT_EQ(traps, 0) << text;
    EXPECT_EQ(m->checkpointCount, 1);
    EXPECT_EQ(m->progressCount, 1);
    EXPECT_EQ(m->progressTotal, 3);
    EXPECT_EQ(m->InNoRespawnArea(At(32, 2)), 1);
    // x 22 lies in the gap before the square that starts at 30.
    EXPECT_EQ(m->InNoRespawnArea(At(22, 2)), 0);
    ASSERT_EQ(m->cutSceneAreaCount, 1);
    // The stored name is what follows the cutscene prefix; marking it as played below matches it
    // without regard to case.
    EXPECT_STREQ(m->cutSceneNames[0], "Intro");
    ASSERT_EQ(m->creatureAreaCount, 1);
    EXPECT_EQ(m->creatureAreas[0].index, 1);
    ASSERT_NE(m->creatureAreas[0].area, nullptr);
    // The kind word counts in any case; another kind never does.
    EXPECT_EQ(m->InExitAbilityArea(At(52, 2), ELEMENT_CLIMB), ELEMENT_CLIMB);
    EXPECT_EQ(m->InExitAbilityArea(At(52, 2), 3), 0);
    ASSERT_EQ(m->actionAreaCount, 1);
    EXPECT_EQ(m->actionAreas[0].damage, 1);
    EXPECT_EQ(m->actionAreas[0].construction, &bridge);
    EXPECT_EQ(m->noRadarCount, 1);
    // A played cut-scene area plays again after a reset.
    m->MarkCutScenePlayed("INTRO");
    EXPECT_EQ(m->cutScenePlayed[0], 1);
    m->Reset();
    EXPECT_EQ(m->cutScenePlayed[0], 0);
    EXPECT_EQ(m->UpdateCutSceneAreas(At(42, 2)), 1);
    LevelWorld = nullptr;
}

// Three checkpoint squares along x, covering 0 to 4, 10 to 14 and 20 to 24, with a player who is
// placed by hand. The level record is a member here, so it lives on through TearDown.
class CheckpointCrossingTest : public LevelManagerTest {
  protected:
    void SetUp() override {
        LevelManagerTest::SetUp();
        for (int i = 0; i < 3; i++) {
            const std::string name = "Checkpoint0" + std::to_string(i + 1);
            s_.Square(name.c_str(), 10.0f * i, 0, 4);
        }
        level_.scene = s_.Build();
        LevelWorld = &level_;
        gui_ = zotest::MakeGui();
        // The window whose state the crossing test expects to see switched on.
        window_ = zotest::AddGuiWindow(gui_, 0, "CheckPoint");
        player_ = MakePlayer();
        m_ = Make();
    }
    void TearDown() override {
        // The player is deleted before the base TearDown deletes the manager.
        Trapped([&] { delete player_; });
        LevelWorld = nullptr;
        LevelManagerTest::TearDown();
    }
    // Holds the player at one x and runs only the checkpoint update, so the number of frames
    // equals the number of area tests.
    void StandFrames(float x, int frames) {
        player_->Terr().centre = At(x, 2);
        for (int i = 0; i < frames; i++)
            m_->UpdateCheckpoints();
    }
    SceneSplines s_;
    LevelRecord level_{};
    GUIMaker *gui_ = nullptr;
    GUIWindow *window_ = nullptr;
    FPSPlayer *player_ = nullptr;
    LevelManager *m_ = nullptr;
};

// One area is tested per frame: with three checkpoints an entry shows within
// three frames, and the current checkpoint only moves forward.
TEST_F(CheckpointCrossingTest, AnEntryIsNoticedWithinOneRoundAndOnlyAdvances) {
    EXPECT_EQ(m_->GetCurrentCheckpoint(), -1);
    // x 12 is inside the second square. Three frames give each area its turn, whichever one comes
    // first.
    StandFrames(12, 3);
    EXPECT_EQ(m_->GetCurrentCheckpoint(), 1);
    EXPECT_EQ(m_->checkpointHere, &m_->checkpoints[1]);
    EXPECT_EQ(window_->m_state, 1);
    // Back in the first square: the area the player stands in follows him to 0, but the current
    // checkpoint stays at 1.
    StandFrames(2, 3);
    EXPECT_EQ(m_->checkpointArea, 0);
    EXPECT_EQ(m_->GetCurrentCheckpoint(), 1);
    // x 6 lies between two squares. Leaving shows after a single frame, whereas an entry can take
    // a whole round.
    StandFrames(6, 1);
    EXPECT_EQ(m_->checkpointHere, nullptr);
    EXPECT_EQ(m_->checkpointArea, -1);
}

TEST_F(CheckpointCrossingTest, ARespawningPlayerEntersNone) {
    // A running respawn timer blocks the entry even though the player stands in the third square.
    // Once it is 0 the same spot counts, and the checkpoint goes from -1 straight to 2.
    player_->respawnTimer = 1.0f;
    StandFrames(22, 3);
    EXPECT_EQ(m_->GetCurrentCheckpoint(), -1);
    player_->respawnTimer = 0;
    StandFrames(22, 3);
    EXPECT_EQ(m_->GetCurrentCheckpoint(), 2);
}

// A restart resets the constructions tagged with its checkpoint or a later
// one; without a current checkpoint every tagged one.
TEST_F(CheckpointCrossingTest, ARestartResetsTheConstructionsOfItsStretch) {
    PuzzleStage stages[3]{};
    Puzzle puzzles[3]{};
    // The tags stand for checkpoint indices 1 and 0, compared without regard to case; the third
    // puzzle has none and must be left alone.
    const char *tags[3] = {"checkpoint02", "Checkpoint01", nullptr};
    for (int i = 0; i < 3; i++) {
        stages[i].flags = 3;
        puzzles[i].firstStage = &stages[i];
        puzzles[i].resetToCheckpoint = tags[i];
        puzzles[i].next = i < 2 ? &puzzles[i + 1] : nullptr;
    }
    level_.controlLists.puzzles = puzzles;
    auto restart = [&](int current) {
        for (Puzzle &p : puzzles)
            p.minStage = 9;
        m_->currentCheckpoint = current;
        // The argument is -1 in both runs; what differs between them is currentCheckpoint, so that
        // is what decides the stretch.
        m_->ResetObjectsForCheckpoint(-1);
        return std::vector<int>{puzzles[0].minStage, puzzles[1].minStage, puzzles[2].minStage};
    };
    // With checkpoint 1 current, the puzzle tagged with index 1 is reset and the one with index 0,
    // already behind the player, is kept.
    EXPECT_EQ(restart(1), (std::vector<int>{3, 9, 9}));
    EXPECT_EQ(restart(-1), (std::vector<int>{3, 3, 9}));
    // The puzzles are locals while level_ lasts until after TearDown, so the list is unhooked
    // first.
    level_.controlLists.puzzles = nullptr;
}

// The progress search moves onto the next spline only when that spline finds
// a point; an exclusion area keeps the index.
TEST_F(LevelManagerTest, ProgressMovesOnOnlyWhenTheNextSplineFindsAPoint) {
    SceneSplines s;
    // The first spline holds indices 0 to 2 at x 0, 10 and 20, the second holds 3 to 5 at x 30, 40
    // and 50. The exclusion square covers x 43 to 47.
    s.Add("LevelProgress1", {0, 0, 0, 10, 0, 0, 20, 0, 0});
    s.Add("LevelProgress2", {30, 0, 0, 40, 0, 0, 50, 0, 0});
    s.Square("ExcludeLevelProgressA", 43, -2, 4);
    LevelRecord level{};
    level.scene = s.Build();
    LevelWorld = &level;
    LevelManager *m = Make();
    ASSERT_EQ(m->progressCount, 2);
    struct Case {
        float x;
        int last, expected;
    };
    // x 15 lies past the point at 10, giving 1. x 25 is beyond the first spline but before the
    // second, so the index stops at 2; x 35 finds a point on the second and gives 3. x 45 is in
    // the exclusion square, so the last index comes back, 3 or 1, whatever the position says.
    for (Case c : {Case{5, 0, 0}, Case{15, 0, 1}, Case{25, 1, 2}, Case{35, 2, 3}, Case{-5, -1, -1},
                   Case{45, 3, 3}, Case{45, 1, 1}})
        EXPECT_EQ(m->UpdateLevelProgress(At(c.x, 0), c.last), c.expected)
            << c.x << " from " << c.last;
    LevelWorld = nullptr;
}

TEST(GUIWindowAlternateTest, TheWindowsTakeTurns) {
    struct Case {
        int aOn, bOn, toggle;
        int aAfter, bAfter, toggleAfter;
    };
    // If either window is already on, nothing changes, not even an odd toggle such as 2. If both
    // are off, a toggle of 0 opens the first window and becomes 1, and any of the other values
    // tried, 1, 2 and -1, opens the second and becomes 0.
    for (Case c : {Case{0, 0, 0, 1, 0, 1}, Case{0, 1, 0, 0, 1, 0}, Case{0, 0, 1, 0, 1, 0},
                   Case{1, 0, 1, 1, 0, 1}, Case{0, 0, 2, 0, 1, 0}, Case{0, 0, -1, 0, 1, 0},
                   Case{1, 0, 2, 1, 0, 2}}) {
        GUIWindow a, b;
        a.m_state = int16_t(c.aOn);
        b.m_state = int16_t(c.bOn);
        int32_t toggle = c.toggle;
        GUIWindowAlternate(&a, &b, &toggle);
        EXPECT_EQ(a.m_state, c.aAfter);
        EXPECT_EQ(b.m_state, c.bAfter);
        EXPECT_EQ(toggle, c.toggleAfter);
    }
    int32_t toggle = 0;
    GUIWindow b;
    // With no first window the second one opens, even though a toggle of 0 would make it the first
    // one's turn.
    GUIWindowAlternate(nullptr, &b, &toggle);
    EXPECT_EQ(b.m_state, 1);
}

// Without DAY_NIGHT durations the cycle holds state 0: group 0 in full, tint
// layer 0 at weight 1.0; a forced state holds its groups.
TEST_F(LevelManagerTest, WithoutDurationsTheDayHoldsAndAForcedStateHolds) {
    LevelRecord level{};
    // Its last value, 0.5, is what the burn-out intensity should show, because layer 0 at weight
    // 1.0 passes it on undiminished.
    TintColour base{"Base", 0x80FF0000u, 2, 0.5f};
    level.tintSplines[0].splineName = "Base";
    level.tintSplines[0].colours[0] = &base;
    LevelWorld = &level;
    FPSPlayer *player = MakePlayer();
    LevelManager *m = Make();
    // Several frames are run to show that the state is held, not merely right at the start.
    for (int frame = 0; frame < 3; frame++) {
        m->UpdateTintZones(&m->fades);
        m->UpdateDayNight(&m->fades);
        m->DrawLightFades(&m->fades);
    }
    EXPECT_EQ(m->fades.state, 0);
    EXPECT_EQ(m->fades.groupWeight[0], 1.0f);
    EXPECT_EQ(level.tintSplines[0].run[0], 1.0f);
    EXPECT_FLOAT_EQ(GameSys.burnoutIntensity, 0.5f);
    // State 2 gives its whole weight to group 1, and group 0 must drop to zero in the same step.
    GameSys.forcedDayNight = 2;
    m->UpdateDayNight(&m->fades);
    m->DrawLightFades(&m->fades);
    EXPECT_EQ(m->fades.state, 2);
    EXPECT_EQ(m->fades.groupWeight[1], 1.0f);
    EXPECT_EQ(m->fades.groupWeight[0], 0.0f);
    Trapped([&] { delete player; });
    LevelWorld = nullptr;
}

// The four tint materials made at set-up go back to the material pool at unload.
TEST_F(LevelManagerTest, UnloadReleasesTheTintMaterials) {
    LevelManager *m = Make();
    Trapped([&] { m->SetupLightFades(&m->fades, &top_, end_); });
    // Unload clears the manager's table, so the pointers are copied first; the in-use flag is then
    // read through the copies to see that the materials went back.
    ZoMtl *made[LIGHTFADE_LAYERS];
    for (int k = 0; k < LIGHTFADE_LAYERS; k++) {
        made[k] = m->fades.tintMtl[k];
        ASSERT_NE(made[k], nullptr);
        EXPECT_NE(made[k]->flags & ZOMTL_F_IN_USE, 0u);
    }
    Trapped([&] { m->Unload(nullptr, 0); });
    for (int k = 0; k < LIGHTFADE_LAYERS; k++) {
        EXPECT_EQ(m->fades.tintMtl[k], nullptr);
        EXPECT_EQ(made[k]->flags & ZOMTL_F_IN_USE, 0u);
    }
}

// The reflection of a point in a box's floor; a point on a face is outside.
TEST_F(LevelManagerTest, APointOnAReflectionBoxFaceIsOutside) {
    LevelManager *m = Make();
    VuVec lo = {0, 1, 0, 1}, hi = {4, 5, 4, 1};
    m->reflectionMin = &lo;
    m->reflectionMax = &hi;
    m->reflectionBoxCount = 1;
    VuVec out{};
    EXPECT_EQ(m->MirrorPointInReflectionBox({2, 3, 2, 1}, &out), 1);
    // Mirrored in the floor at y 1, a point at height 3 lands at 2 * 1 - 3 = -1.
    EXPECT_EQ(out.y, -1.0f);
    // x 4 equals the box's upper bound, and the bounds themselves do not count as inside.
    EXPECT_EQ(m->MirrorPointInReflectionBox({4, 3, 2, 1}, &out), 0);
    // The corners are locals, so the box is withdrawn before the manager outlives them.
    m->reflectionBoxCount = 0;
}

// Records sort by room, stably, those in no room first; a scratch buffer too
// small for the lists is reported, not overrun.
TEST_F(LevelManagerTest, SortByRoomIsStableAndKeepsToItsScratch) {
    GameSys.roomCount = 3;
    int32_t records[5] = {10, 11, 12, 13, 14};
    int16_t keys[5] = {1, -1, 1, 0, -1};
    // One entry more than there are rooms: the first is for records in no room, then one each for
    // rooms 0, 1 and 2.
    uint16_t ends[4] = {};
    std::vector<uint8_t> scratch(16 * 1024);
    const uint32_t scratchEnd = uint32_t(uintptr_t(scratch.data() + scratch.size()));
    // Key -1 gathers 11 and 14, room 0 has 13, and room 1 has 10 and 12. Each end is the running
    // total, 2, 3 and 5, and the empty room 2 repeats 5. The keys are reordered along with the
    // records.
    SortByRoom(records, 4, keys, 5, ends, scratch.data(), scratchEnd);
    EXPECT_EQ(std::vector<int32_t>(records, records + 5),
              (std::vector<int32_t>{11, 14, 13, 10, 12}));
    EXPECT_EQ(std::vector<int16_t>(keys, keys + 5), (std::vector<int16_t>{-1, -1, 0, 1, 1}));
    EXPECT_EQ(std::vector<uint16_t>(ends, ends + 4), (std::vector<uint16_t>{2, 3, 5, 5}));
    // Taking 15000 off the end leaves 16384 - 15000 = 1384 bytes, too few for the lists, so the
    // call must trap once.
    auto [traps, text] =
        Trapped([&] { SortByRoom(records, 4, keys, 5, ends, scratch.data(), scratchEnd - 15000); });
    EXPECT_EQ(traps, 1);
    EXPECT_EQ(records[0], 11);
    GameSys.roomCount = 0;
}

// A corridor move is entered round-robin and, with no targets left in its
// area, switches off after one second until a reset; a move whose Centre
// spline is missing starts disabled.
TEST_F(LevelManagerTest, AContextMoveWithoutTargetsEndsAfterOneSecond) {
    SceneSplines s;
    s.Square("MoveBounds", 0, 0, 10);
    // The front line is at z 8 and the back line at z 2, so a player at z 5 stands between them
    // and inside the bounds.
    s.Add("MoveFront", {0, 0, 8, 10, 0, 8});
    s.Add("MoveBack", {0, 0, 2, 10, 0, 2});
    LevelRecord level{};
    level.scene = s.Build();
    ContextMove centre{}, corridor{};
    centre.name = "NoCentre";
    centre.bounds = "MoveBounds";
    centre.centre = "Missing";
    // Active in the data, yet it starts disabled, because its centre spline is not in the scene.
    // It still takes a place in the table and a turn in the round.
    centre.active = 1;
    centre.next = &corridor;
    corridor.name = "Corridor";
    corridor.bounds = "MoveBounds";
    corridor.front = "MoveFront";
    corridor.back = "MoveBack";
    corridor.active = 1;
    level.controlLists.contextMoves = &centre;
    LevelWorld = &level;
    FPSPlayer *player = MakePlayer();
    player->Terr().centre = At(5, 5);
    LevelManager *m = Make();
    ASSERT_EQ(m->contextMoveCount, 2);
    EXPECT_EQ(m->contextMoves[0].kind, CONTEXT_CENTRE);
    EXPECT_EQ(m->contextMoves[0].enabled, 0);
    // Looked up without regard to case.
    LevelContextMove *move = m->FindContextMove("corridor");
    ASSERT_EQ(move, &m->contextMoves[1]);
    EXPECT_EQ(move->kind, CONTEXT_CORRIDOR);
    // At a quarter of a second per frame, one second is four frames.
    FrameTiming.dt = 0.25f;
    m->UpdateContextMoves();
    EXPECT_EQ(m->currentContextMove, nullptr); // the disabled move was this frame's test
    m->UpdateContextMoves();
    EXPECT_EQ(m->currentContextMove, move);
    // The frame that entered the move counts as well: with these three, four frames of 0.25 make
    // the full second and the move is switched off.
    for (int frame = 0; frame < 3; frame++)
        m->UpdateContextMoves();
    EXPECT_EQ(move->enabled, 0);
    // The disabled move is dropped as the current one by the following update.
    m->UpdateContextMoves();
    EXPECT_EQ(m->currentContextMove, nullptr);
    m->Reset();
    EXPECT_EQ(move->enabled, 1);
    Trapped([&] { delete player; });
    LevelWorld = nullptr;
}

// A restart tells the AI scripts by the checkpoint's spline name; none for -1.
TEST_F(CheckpointCrossingTest, TheRestartMessageIsNamedAfterTheCheckpoint) {
    std::vector<uint8_t> memory(8192);
    uint8_t *cursor = memory.data();
    AIMessageBoard *board = AISysCreateMessageBoard(&cursor, memory.data() + memory.size(), 16);
    ASSERT_NE(board, nullptr);
    GameAISetMessageBoard(board);
    // Sends nothing; only the second call, for index 1, may leave a message on the board. The
    // board has to be set before either of them.
    m_->SendCheckpointMessage(-1);
    m_->SendCheckpointMessage(1);
    EXPECT_EQ(AISysGetMessage(board, "checkpoint02", nullptr), 1.0f);
    EXPECT_EQ(AISysGetMessage(board, "Checkpoint01", nullptr), 0.0f);
    // The board lives in this test's local buffer, so the game must drop it before the buffer
    // goes.
    GameAISetMessageBoard(nullptr);
}

// A face-on special turns about the vertical to face the player's camera; a
// pulse keeps its matrix.
TEST_F(LevelManagerTest, AFaceOnSpecialTurnsToTheCamera) {
    ZoGScn scene{};
    ZoDisplayScene display{};
    alignas(16) ZoDisplayInstance instances[2]{};
    const char *names[2] = {"FaceOnA", "FaceOnPulseB"};
    for (int i = 0; i < 2; i++) {
        ZoDisplayInstance &d = instances[i];
        d.name = names[i];
        d.object = -1;
        // Identity matrices with the position in the last row, at 10, 5, 0. Base and drawn start
        // out equal, so a change in drawn comes from the update.
        for (int k = 0; k < 4; k++)
            d.base[k][k] = d.drawn[k][k] = 1.0f;
        d.base[3][0] = d.drawn[3][0] = 10.0f;
        d.base[3][1] = d.drawn[3][1] = 5.0f;
    }
    display.instances = instances;
    display.instanceCount = 2;
    scene.displayScene = &display;
    LevelRecord level{};
    level.scene = &scene;
    LevelWorld = &level;
    FPSPlayer *player = MakePlayer();
    // An identity matrix puts the camera at the origin, 10 away along x and 5 below the special.
    // The height difference must not tilt it.
    player->cameraMatrix = ZoMtxIdentityConst;
    LevelManager *m = Make();
    ASSERT_EQ(m->glintCount, 2);
    m->UpdateGlints();
    const float(&a)[4][4] = instances[0].drawn;
    EXPECT_FLOAT_EQ(a[2][0], 1.0f); // facing along +x, away from the camera
    EXPECT_FLOAT_EQ(a[1][1], 1.0f);
    // With up along y and forward along +x, the remaining axis is their cross product, which
    // points along -z.
    EXPECT_FLOAT_EQ(a[0][2], -1.0f);
    EXPECT_FLOAT_EQ(a[3][0], 10.0f);
    // The pulse special is counted among the glints, but its rotation is still the identity.
    EXPECT_FLOAT_EQ(instances[1].drawn[0][0], 1.0f);
    EXPECT_FLOAT_EQ(instances[1].drawn[2][2], 1.0f);
    Trapped([&] { delete player; });
    LevelWorld = nullptr;
}

// A damaging action area takes 10 from a player standing in it, once per
// hurt cool-down; one whose construction is built takes nothing.
TEST_F(LevelManagerTest, ADamagingActionAreaHurtsThePlayerInsideIt) {
    SceneSplines s;
    s.Square("ActionDam1", 0, 0, 4);
    s.Square("ActionDamPuzzleBridge", 10, 0, 4);
    LevelRecord level{};
    level.scene = s.Build();
    Puzzle bridge{}; // no stages: built
    bridge.name = "Bridge";
    level.controlLists.puzzles = &bridge;
    LevelWorld = &level;
    FPSPlayer *player = MakePlayer();
    LevelManager *m = Make();
    uint32_t end = end_;
    Trapped([&] { m->PostLoad(&level, &top_, &end); });
    ASSERT_EQ(m->actionAreaCount, 2);
    const float full = player->health;
    // A cool-down still running would swallow the first hit, so it is cleared.
    player->hurtCoolDown = 0;
    // The built bridge's area comes first, so that full health here shows it does no harm; the
    // plain damaging area follows.
    player->character.terr.centre = At(12, 2);
    m->UpdateActionAreas();
    EXPECT_EQ(player->health, full);
    player->character.terr.centre = At(2, 2);
    m->UpdateActionAreas();
    EXPECT_EQ(player->health, full - 10.0f);
    m->UpdateActionAreas(); // still cooling down
    EXPECT_EQ(player->health, full - 10.0f);
    Trapped([&] { delete player; });
    LevelWorld = nullptr;
}

// The level manager's pre-update blends the ambient areas at the player's
// position: inside an exclusive area it is heard alone, outside it not.
TEST_F(LevelManagerTest, ThePlayerInsideAnAmbientAreaHearsItAndOutsideNot) {
    SceneSplines s;
    // The inner square covers 10 to 14 and the outer one 6 to 18 on both axes. Between them lies
    // the band where the sound fades.
    s.Square("AMB_Cave_IN", 10, 10, 4);
    s.Square("AMB_Cave_OUT", 6, 6, 12);
    // This test works on the global level record, not on a local one, so the two ambient areas and
    // the scene it replaces are saved and put back at the end.
    LevelRecord &level = Level.record;
    const AmbientArea saved[2] = {level.ambientAreas[0], level.ambientAreas[1]};
    ZoGScn *const savedScene = level.scene;
    level.scene = s.Build();
    // The first area has no splines of its own and takes whatever share the cave leaves over.
    level.ambientAreas[0].name = "Global";
    level.ambientAreas[1].name = "Cave";
    level.ambientAreas[1].type = 0;
    LevelWorld = &level;
    FPSPlayer *player = MakePlayer();
    LevelManager *m = Make();
    uint32_t end = end_;
    auto [traps, text] = Trapped([&] { m->PostLoad(&level, &top_, &end); });
    EXPECT_EQ(traps, 0) << text;
    const AmbientArea &global = level.ambientAreas[0], &cave = level.ambientAreas[1];
    ASSERT_NE(cave.inSpline, nullptr);
    ASSERT_NE(cave.outSpline, nullptr);
    player->Terr().centre = {12, 40, 12, 1}; // its height does not count
    m->PreUpdate(nullptr, nullptr);
    EXPECT_TRUE(cave.flags & AMBAREA_INSIDE);
    EXPECT_EQ(cave.blend, 1.0f);
    EXPECT_FALSE(global.flags & AMBAREA_INSIDE);
    EXPECT_EQ(global.blend, 0.0f);
    player->Terr().centre = At(30, 30);
    m->PreUpdate(nullptr, nullptr);
    EXPECT_FALSE(cave.flags & AMBAREA_INSIDE);
    EXPECT_EQ(cave.blend, 0.0f);
    EXPECT_TRUE(global.flags & AMBAREA_INSIDE);
    EXPECT_EQ(global.blend, 1.0f);
    // In the band the two are mixed.
    player->Terr().centre = At(8, 12);
    // x 8 is between the outer edge at 6 and the inner one at 10. Only a blend strictly between 0
    // and 1 is asked for, with the two adding up to 1, so the shape of the fade is left open.
    m->PreUpdate(nullptr, nullptr);
    EXPECT_TRUE(cave.flags & AMBAREA_INSIDE);
    EXPECT_GT(cave.blend, 0.0f);
    EXPECT_LT(cave.blend, 1.0f);
    EXPECT_FLOAT_EQ(global.blend, 1.0f - cave.blend);
    Trapped([&] { delete player; });
    // The splines found by PostLoad belong to a local scene, and the global record must not keep
    // pointing at them.
    level.ambientAreas[0] = saved[0];
    level.ambientAreas[1] = saved[1];
    level.scene = savedScene;
    LevelWorld = nullptr;
}
