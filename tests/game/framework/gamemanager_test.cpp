/*
 * Drives the GameManager and the Unlock state over a small level list kept inside the fixture,
 * checking which levels open when one ends or is completed. SetUp links the list into GameSys and
 * then builds the manager. Tests of the first kind end a level through Unload and read
 * GameMgr.available by list index, while those of the second kind work on Unlock by level id. The
 * last test walks the status page one step at a time over the same queued unlocks. GameSys,
 * GameMgr, Unlock and LoadingStatus are globals, so the tests depend on the fixture to set them up
 * afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/game_state.h"

namespace {
using gametest::GameTest;

// Ten sets: the zone sets 3-8 hold three levels each, the others one; set 1
// is the intro, set 9 the final one.
class GameManagerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        list_ = {};
        int next = 0;
        // Indices run on from set to set: sets 0 to 2 take 0, 1 and 2, set 3 takes 3 to 5, set 8
        // takes 18 to 20, and set 9 takes 21, which makes 22 levels.
        for (int k = 0; k < setCount_; k++) {
            int n = k >= 3 && k <= 8 ? 3 : 1;
            list_.sets[k] = {"set", next, k == 1 ? 1 : (k >= 3 && k <= 8 ? k : 0), n};
            for (int i = 0; i < n; i++, next++) {
                list_.setIndex[next] = k;
                list_.indexInSet[next] = i;
            }
        }
        list_.count = next;
        list_.setCount = setCount_;
        GameSys.levelList = &list_;
        manager_ = new GameManager();
    }
    // The manager goes first, while GameSys still points at the list; the pointer is then cleared
    // because list_ dies with the fixture.
    void TearDown() override {
        gametest::Trapped([&] { delete manager_; });
        GameSys.levelList = nullptr;
        GameTest::TearDown();
    }
    // The result is in ascending index order, so an expected list must be sorted the same way.
    std::vector<int> Opened() {
        std::vector<int> v;
        for (int i = 0; i < list_.count; i++)
            if (GameMgr.available[i])
                v.push_back(i);
        return v;
    }
    // Level 2 has id 5 and opens itself; levels 3 and 4 (ids 6, 7) wait for id 5.
    void OpenedByFive() {
        // The whole table is cleared, so no id outside levels 2 to 4 can match; Reset comes last,
        // once the new ids are in place.
        for (int i = 0; i < LEVELLIST_MAX; i++)
            list_.completeId[i] = 0;
        list_.completeId[2] = 5;
        list_.completeId[3] = 6;
        list_.unlockBy[3] = 5;
        list_.completeId[4] = 7;
        list_.unlockBy[4] = 5;
        Unlock.Reset();
    }
    void End(int level) {
        list_.current = level;
        manager_->Unload(nullptr, 1);
    }
    int setCount_ = 10;
    LevelList list_{};
    GameManager *manager_ = nullptr;
};

// Ending index 3 opens 4, its next, and the first levels of sets 4 to 8: 6, 9, 12, 15 and 18. The
// ended level itself is not in the list.
TEST_F(GameManagerTest, TheFirstLevelOfZoneThreeOpensFiveSetsAndItsNext) {
    int first3 = GameManagerFindLevel(3, 0);
    End(first3);
    std::vector<int> expected = {first3 + 1};
    for (int s : {4, 5, 6, 7, 8})
        expected.push_back(GameManagerFindLevel(s, 0));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Opened(), expected);
}

TEST_F(GameManagerTest, TheLastLevelOfASetOpensNothingMore) {
    End(GameManagerFindLevel(5, 2));
    EXPECT_EQ(Opened(), std::vector<int>{});
}

TEST_F(GameManagerTest, TheIntroOpensSetThreeAndTheFinalWaitsForEveryZone) {
    End(GameManagerFindLevel(1, 0));
    EXPECT_EQ(Opened(), std::vector<int>{GameManagerFindLevel(3, 0)});
    // The last levels of sets 3 to 7 are opened by hand. Ending index 19 then brings in index 20,
    // the last of set 8, so the final at 21 can open in the same call.
    for (int k = 3; k <= 7; k++)
        GameMgr.available[GameManagerFindLevel(k, 2)] = 1;
    End(GameManagerFindLevel(8, 1));
    EXPECT_EQ(GameMgr.available[GameManagerFindLevel(9, 0)], 1);
}

TEST_F(GameManagerTest, ConstructionPutsTheUnlockStateInTheNewGameState) {
    EXPECT_EQ(TheGameManager, manager_);
    EXPECT_EQ(Unlock.characters[5][5].partCount, 5);
    EXPECT_EQ(Unlock.masks[9][9].locked, 1);
    EXPECT_EQ(Unlock.hintCounters[23], 1000);
    EXPECT_EQ(Unlock.unlocked[0], 1);
    EXPECT_EQ(Unlock.newLevelCount, 0);
}

TEST_F(GameManagerTest, CompletingALevelOpensThoseItUnlocks) {
    OpenedByFive();
    EXPECT_EQ(Unlock.unlocked[5], 1);
    EXPECT_EQ(Unlock.unlocked[6], 0);
    EXPECT_EQ(Unlock.newLevelCount, 0);
    // With 0 as its last argument the completion is only queued: completed[5] stays 0 until
    // ApplyPendingAfterLoad runs.
    Unlock.SetLevelComplete(5, 1, 0);
    EXPECT_EQ(Unlock.completed[5], 0);
    Unlock.ApplyPendingAfterLoad();
    EXPECT_EQ(Unlock.completedCount, 1);
    EXPECT_EQ(Unlock.unlocked[6], 1);
    EXPECT_EQ(Unlock.unlocked[7], 1);
    // newLevels holds list positions, 3 and 4, whereas unlocked is indexed by the ids 6 and 7.
    EXPECT_EQ(std::vector<int>(Unlock.newLevels, Unlock.newLevels + Unlock.newLevelCount),
              (std::vector<int>{3, 4}));
    Unlock.SetLevelComplete(99, 1, 1); // outside the id table: refused
    EXPECT_EQ(Unlock.completedCount, 1);
}
} // namespace

namespace {
// The status page plays masks, then characters, then the level, then the
// opened levels last first.
TEST_F(GameManagerTest, TheStatusStepsPlayOutTheUnlocks) {
    OpenedByFive();
    // The character part is queued before the mask part, yet the mask plays first, so the order
    // comes from the step and not from the queue.
    Unlock.SetPart(1, 0, 0, 0, 1, 0, nullptr);
    Unlock.SetPart(0, 1, 2, 0, 1, 0, nullptr);
    Unlock.SetLevelComplete(5, 1, 0);
    Unlock.NextQueued(-1);
    int step = 0;
    EXPECT_FLOAT_EQ(LoadingUnlockStep(&step), 0.5f); // the mask: a part that was missing
    EXPECT_EQ(LoadingStatus.lastMask, 12);
    EXPECT_EQ(Unlock.masks[1][2].locked, 0);
    EXPECT_EQ(step, 0);
    // A call that finds nothing left of its kind shows nothing and moves the step on, which is why
    // masks and characters take two calls for one part each.
    LoadingUnlockStep(&step);
    EXPECT_EQ(step, 1);
    EXPECT_FLOAT_EQ(LoadingUnlockStep(&step), 0.5f);
    EXPECT_EQ(Unlock.characters[0][0].parts[0], 1);
    LoadingUnlockStep(&step);
    EXPECT_EQ(step, 2);
    LoadingUnlockStep(&step);
    EXPECT_EQ(Unlock.completed[5], 1);
    EXPECT_EQ(step, 3);
    std::vector<int> shown;
    // Two levels were opened but three calls are made: the third has none left, so lastLevel stays
    // at 3.
    for (int i = 0; i < 3; i++) {
        LoadingUnlockStep(&step);
        shown.push_back(LoadingStatus.lastLevel);
    }
    EXPECT_EQ(shown, (std::vector<int>{4, 3, 3}));
}
} // namespace
