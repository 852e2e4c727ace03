/*
 * Builds a level manager over the fixture's pool and checks the state it leaves behind: the
 * renderer's shadow settings, the ordered objective list, spline progress, hidden scenery,
 * checkpoints, level completion and the halo. The unlock tables and their queue of waiting changes
 * are tested here too, without a manager. Nearly all of this state is global, so the fixture
 * clears the flags and restores the renderer, and the unlock tests reset their tables at both
 * ends. A test that needs a level points LevelWorld at a record on its own stack and must clear it
 * before returning.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game_state.h"
#include "CutSceneManager.h"
#include "spline.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomemblk.h"
#include "zo2api/zo3d/ps2/zorndr_local.h"

namespace {
using gametest::GameTest;
using gametest::Trapped;

class LevelManagerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        // Update writes into the renderer's global state, so a copy is taken here and put back in
        // TearDown; otherwise one test's shadows would carry into the next.
        savedHg_ = zorndr::rndr.hgobj;
        std::memset(GenFlags, 0, sizeof GenFlags);
    }
    void TearDown() override {
        // A test that never calls Make leaves manager_ null, and deleting null does nothing.
        Trapped([&] { delete manager_; });
        zorndr::rndr.hgobj = savedHg_;
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameTest::TearDown();
    }
    // Passes top_ by address so that the constructor can move it past what it carves. Call it once
    // per test: a second call would overwrite manager_, and TearDown deletes only the last one.
    // The captured text stays in text_ for tests that look for a message.
    LevelManager *Make() {
        auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        text_ = text;
        EXPECT_EQ(traps, 0) << text;
        return manager_;
    }
    LevelManager *manager_ = nullptr;
    std::string text_;
    zorndr::HGobjState savedHg_;
};

TEST_F(LevelManagerTest, ItIsTypeTwelveAndCarvesItsNodePool) {
    uint32_t before = top_;
    LevelManager *m = Make();
    EXPECT_EQ(m->thingType, QF_LEVELMANAGER);
    EXPECT_EQ(QF_LEVELMANAGER, 12);
    EXPECT_EQ(TheLevelManager, m);
    EXPECT_NE(text_.find("BLKINIT : allocated 1k"), std::string::npos) << text_;
    // A lower bound only, so the constructor may carve more than the node pool without failing the
    // test.
    EXPECT_GE(top_, before + ZoMemBlkSize(16, 64, 15));
    ASSERT_NE(LevelMgr.objectivePool, nullptr);
}

TEST_F(LevelManagerTest, APoolTooSmallIsFatal) {
    // The end lies just 64 bytes past the top, too little for the node pool.
    auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, top_ + 64); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("BLKINIT : buffer to small to create memory pool"), std::string::npos)
        << text;
}

TEST_F(LevelManagerTest, ShadowsReachTheRendererEveryFrame) {
    LevelManager *m = Make();
    // The fields are zeroed before each round, so the second round passes only if Update writes
    // them again instead of once.
    for (int frame = 0; frame < 2; frame++) {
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
    // The same manager must now write 0 over the 1 it left, which shows that the flag is read at
    // each update and not just at construction.
    GameSys.SetGenFlag("NoShadows", 1);
    m->Update(nullptr, nullptr);
    EXPECT_EQ(zorndr::rndr.hgobj.shadowsEnabled, 0);
}

TEST_F(LevelManagerTest, EqualObjectiveNumbersKeepTheirOrder) {
    LevelManager *m = Make();
    int items[6];
    const int16_t numbers[] = {3, 1, 2, 1, 3, 0};
    for (int i = 0; i < 6; i++)
        m->AddObjective(&items[i], OBJECTIVE_SHOOTABLE, numbers[i]);
    Trapped([&] { m->SortObjectives(); });
    std::vector<int> order;
    // Subtracting the array's base from each item pointer gives back the index at which that item
    // was added.
    for (ObjectiveNode *n = m->Objectives().head; n; n = n->next)
        order.push_back(int(static_cast<int *>(n->item) - items));
    // Sorting 3, 1, 2, 1, 3, 0 gives item 5 first, then items 1 and 3 (both number 1), item 2,
    // then items 0 and 4 (both number 3). An unstable sort could swap either pair.
    EXPECT_EQ(order, (std::vector<int>{5, 1, 3, 2, 0, 4}));
    EXPECT_EQ(m->Objectives().count, 6);
    EXPECT_EQ(m->Objectives().tail->item, &items[4]);
    EXPECT_EQ(m->GetCurrentObjective()->item, &items[5]);
    // Advancing past the tail leaves no current objective; setting null afterwards selects the
    // head again.
    m->AdvanceObjective(&items[4]);
    EXPECT_EQ(m->GetCurrentObjective(), nullptr);
    m->SetCurrentObjective(nullptr);
    EXPECT_EQ(m->GetCurrentObjective(), m->Objectives().head);
}

TEST_F(LevelManagerTest, TheSixtyFifthObjectiveIsRefused) {
    LevelManager *m = Make();
    int item;
    auto [traps, text] = Trapped([&] {
        // Every call adds the same item and number, so duplicates are accepted and only the
        // capacity stops the last one.
        for (int i = 0; i < LEVELMGR_OBJECTIVES + 1; i++)
            m->AddObjective(&item, OBJECTIVE_CONSTRUCTION, 1);
    });
    EXPECT_EQ(m->Objectives().count, LEVELMGR_OBJECTIVES);
    EXPECT_NE(text.find("objective list full"), std::string::npos);
    // The nodes must go back to the pool, which then reports its full capacity.
    m->ClearObjectives();
    EXPECT_EQ(ZoMemBlkCheck(LevelMgr.objectivePool), LEVELMGR_OBJECTIVES);
}

TEST_F(LevelManagerTest, TheStepBackNeverCrossesASpline) {
    LevelManager *m = Make();
    RuntimeSpline a{}, b{};
    a.count = 5;
    b.count = 4;
    RuntimeSpline *splines[] = {&a, &b};
    m->progressSplines = splines;
    m->progressCount = 2;
    // Must equal the sum of the spline counts, 5 + 4: the first spline covers indices 0 to 4 and
    // the second 5 to 8.
    m->progressTotal = 9;
    struct Case {
        int index, n, expected;
    };
    // 6 - 3 would be 3, in the first spline, so it stops at 5. 3 - 5 stops at 0, a negative index
    // comes back unchanged, and 50 is first brought down to the last index, 8, giving 7.
    for (Case c : {Case{6, 3, 5}, Case{8, 2, 6}, Case{4, 3, 1}, Case{3, 5, 0}, Case{-1, 3, -1},
                   Case{50, 1, 7}})
        EXPECT_EQ(m->StepBackProgress(c.index, c.n), c.expected) << c.index << " - " << c.n;
    m->progressCount = 0;
    EXPECT_EQ(m->StepBackProgress(6, 3), 6);
    // The array lives on this test's stack, and the manager is deleted later in TearDown, so it
    // must not keep the pointer.
    m->progressSplines = nullptr;
}

// Only the level named exactly "water1" hides its twelve flower specials.
TEST_F(LevelManagerTest, OnlyLowerCaseWater1HidesTheFlowers) {
    // The thirteenth name fits the pattern but is not to be hidden, so a match by prefix would
    // fail the last check.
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
        for (int i = 0; i < 13; i++) {
            instances[i].name = kFlowers[i];
            // A nonzero start value tells the two outcomes apart: hiding writes 0, and 0x202 means
            // the instance was left alone.
            instances[i].flags = 0x202;
            instances[i].object = -1;
        }
        level.name = name;
        m->Reset();
        bool hide = std::strcmp(name, "water1") == 0;
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(instances[i].flags, hide ? 0u : 0x202u) << name << " " << kFlowers[i];
        EXPECT_EQ(instances[12].flags, 0x202u) << name;
    }
    LevelWorld = nullptr;
}

TEST_F(LevelManagerTest, CheckpointsSortByCharactersNotNumbers) {
    // Four corners of three floats, hence a stride of 12 bytes. The box runs from 0 to 4 in x and
    // z, so its centre is at 2.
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
    level.startFirstHero[0] = 2;
    level.startHeroMask[0] = 5;
    LevelWorld = &level;
    // Differs from the spline's name in case and must still match it; the start matrix then takes
    // that checkpoint's frame.
    GameSys.startPosName = "checkpoint9";
    LevelManager *m = Make();
    // "Other" is left out. The character '1' sorts before '9', so Checkpoint10 comes first.
    ASSERT_EQ(m->checkpointCount, 2);
    ASSERT_NE(m->checkpoints[0].area, nullptr);
    EXPECT_STREQ(m->checkpoints[0].area->name, "Checkpoint10");
    EXPECT_STREQ(m->checkpoints[1].area->name, "Checkpoint9");
    // No StartPos special or spline: the centre of the area's box.
    EXPECT_FLOAT_EQ(m->checkpoints[1].startFrame.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(m->checkpoints[1].startFrame.m[3][2], 2.0f);
    EXPECT_FLOAT_EQ(level.startMatrix.m[3][0], 2.0f);
    EXPECT_EQ(m->checkpoints[0].startCharacter, 2);
    EXPECT_EQ(m->checkpoints[0].allowedCharacters, 5u);
    // An index outside the table, on either side, yields the level's own start matrix viewed as a
    // checkpoint record.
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
    CutSceneManager *cut = new CutSceneManager();
    // While the countdown runs, the call must refuse without using up the completion, since the
    // next call still has to return 1.
    cut->cinematicCountdown = 3;
    EXPECT_EQ(m->CheckLevelComplete(here), 0);
    cut->cinematicCountdown = 0;
    EXPECT_EQ(m->CheckLevelComplete(here), 1);
    EXPECT_EQ(m->CheckLevelComplete(here), 0);
    Trapped([&] { delete cut; });
}

TEST_F(LevelManagerTest, TheLevelPathEndsInOneSeparator) {
    LevelRecord level{};
    LevelWorld = &level;
    // Either kind of trailing slash is kept as it is; a path without one gets a forward slash,
    // even when empty.
    for (auto [path, expected] : {std::pair{"Levels\\Water1", "Levels\\Water1/"},
                                  std::pair{"Levels/Water1/", "Levels/Water1/"},
                                  std::pair{"Levels\\Water1\\", "Levels\\Water1\\"},
                                  std::pair{"", "/"}}) {
        level.path = path;
        EXPECT_STREQ(LevelManager::GetLevelPath(), expected) << path;
    }
    LevelWorld = nullptr;
}

TEST_F(LevelManagerTest, TheHaloFadesInWhileRequestedAndOutAfter) {
    LevelManager *m = Make();
    for (int i = 0; i < 20; i++) {
        // Update clears the request, so it has to be raised again before each call for the halo to
        // keep rising.
        m->haloRequest = 1;
        m->Update(nullptr, nullptr);
    }
    EXPECT_EQ(m->haloAlpha, 1.0f);
    EXPECT_EQ(m->haloRequest, 0);
    m->Update(nullptr, nullptr);
    // One update without a request takes off 0.08.
    EXPECT_FLOAT_EQ(m->haloAlpha, 0.92f);
}

TEST(UnlockStateTest, AChangeQueuedWhileTwentyWaitIsAppliedAtOnce) {
    UnlockReset();
    Unlock.Reset();
    // The sixth argument, 0, asks for queueing, so each call returns 0 and the tables stay
    // untouched. The indices run over rows 0 and 1, ten columns each, leaving [2][5] unused.
    for (int i = 0; i < UNLOCK_QUEUE_MAX; i++)
        EXPECT_EQ(Unlock.SetPart(0, i / 10, i % 10, 0, 1, 0, nullptr), 0);
    EXPECT_EQ(Unlock.queueCount, 20);
    EXPECT_EQ(Unlock.masks[2][5].parts[0], 0);
    UnlockResult out{};
    EXPECT_EQ(Unlock.SetPart(0, 2, 5, 0, 1, 0, &out), 1);
    EXPECT_EQ(Unlock.queueCount, 20);
    EXPECT_EQ(out.grid, 0);
    // Masks have ten columns: 2 * 10 + 5 = 25.
    EXPECT_EQ(out.index, 25);
    EXPECT_EQ(Unlock.masks[2][5].locked, 0);
    UnlockReset();
}

TEST(UnlockStateTest, TheLastPartOfACharacterReportsOnce) {
    UnlockReset();
    Unlock.Reset();
    UnlockResult out{-1, -1};
    // The sixth argument, 1, applies each part at once. A character has five parts, so the first
    // four return 0 and the fifth returns 1; setting the fifth again returns 0.
    for (int p = 0; p < 4; p++)
        EXPECT_EQ(Unlock.SetPart(1, 2, 3, p, 1, 1, &out), 0);
    EXPECT_EQ(Unlock.SetPart(1, 2, 3, 4, 1, 1, &out), 1);
    EXPECT_EQ(out.grid, 1);
    EXPECT_EQ(out.index, 2 * 6 + 3);
    EXPECT_EQ(Unlock.SetPart(1, 2, 3, 4, 1, 1, &out), 0);
    // Indices outside the tables are refused.
    EXPECT_EQ(Unlock.SetPart(1, 6, 0, 0, 1, 1, &out), 0);
    EXPECT_EQ(Unlock.SetPart(0, 0, 0, 5, 1, 1, &out), 0);
    EXPECT_EQ(Unlock.GetRecord(2, 0, 0), nullptr);
    UnlockReset();
}

TEST(UnlockStateTest, NextQueuedSkipsOtherGridsAndContinues) {
    UnlockReset();
    Unlock.Reset();
    Unlock.SetPart(1, 0, 0, 0, 1, 0, nullptr);
    Unlock.SetPart(0, 0, 1, 0, 1, 0, nullptr);
    Unlock.SetPart(1, 0, 1, 0, 1, 0, nullptr);
    Unlock.SetPart(0, 0, 2, 0, 1, 0, nullptr);
    // Entries 1 and 3 belong to grid 0 and entries 0 and 2 to grid 1. Each call goes on from the
    // last match, and once null has been returned the search starts over.
    EXPECT_EQ(Unlock.NextQueued(0), &Unlock.queue[1]);
    EXPECT_EQ(Unlock.NextQueued(0), &Unlock.queue[3]);
    EXPECT_EQ(Unlock.NextQueued(0), nullptr);
    EXPECT_EQ(Unlock.NextQueued(1), &Unlock.queue[0]);
    EXPECT_EQ(Unlock.NextQueued(-1), nullptr);
    EXPECT_EQ(Unlock.NextQueued(0), &Unlock.queue[1]);
    Unlock.ApplyPending();
    EXPECT_EQ(Unlock.queueCount, 0);
    // One part is enough to unlock a mask, whereas for a character it only marks that part.
    EXPECT_EQ(Unlock.masks[0][2].locked, 0);
    EXPECT_EQ(Unlock.characters[0][1].parts[0], 1);
    UnlockReset();
}
} // namespace
