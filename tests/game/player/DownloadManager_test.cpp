// The download manager: the queue's rules, the seventh slot's chain of jobs,
// the weapon regions, the creature slots and the streamed creature area. The
// character system's loader is stood in for by one that takes 256 bytes of
// the given range and logs the range.
#include <gtest/gtest.h>

#include <vector>

#include "game/player/DownloadManager.h"
#include "game/creatures/creature.h"
#include "tests/game/game_state.h"
#include "game/framework/lev.h"
#include "zothread.h"

namespace {

using gametest::GameTest;

constexpr int GF_NO_TOY = 48;
constexpr uint32_t kLoadBytes = 256;

struct LoadCall {
    CHARDEF *def;
    uint32_t cursor, end;
};

struct World {
    CHARDEF chars[CHAR_IDS][4]{}; // weapon, face, spine, and a spare per id
    WeaponEntry weapons[CHAR_IDS][2]{};
    CHARDEF *faces[CHAR_IDS]{}, *spines[CHAR_IDS]{};
    std::vector<LoadCall> loads;
    std::vector<int> jobsRun; // kinds of the jobs of other managers
    int uses = 0;             // what a release answers
};
World *W = nullptr;

int FakeLoad(CHARDEF *def, uint32_t *cursor, uint32_t end) {
    W->loads.push_back({def, *cursor, end});
    *cursor += kLoadBytes;
    return 1;
}

class Download : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        bgThreadEnabled = 0;
        bgProcStart();
        bgThreadEnabled = 1;
        world_ = std::make_unique<World>();
        W = world_.get();
        for (int c = 0; c < CHAR_IDS; c++) {
            W->weapons[c][0].character = &W->chars[c][0];
            W->faces[c] = &W->chars[c][1];
            W->spines[c] = &W->chars[c][2];
        }
        DownloadHooks = {};
        DownloadHooks.weaponEntry = [](int c, int level) -> WeaponEntry * {
            return level >= 0 && level < 2 ? &W->weapons[c][level] : nullptr;
        };
        DownloadHooks.faceChar = [](int c) { return &W->faces[c]; };
        DownloadHooks.spineChar = [](int c) { return &W->spines[c]; };
        DownloadHooks.loadAssets = FakeLoad;
        DownloadHooks.releaseCharacter = [](CHARDEF *) { return W->uses; };
        for (int r = 0; r < 7; r++)
            GameSys.permWeaponMem[r] = 1024;
        GameSys.vorsekMem = 8192;
    }
    void TearDown() override {
        DownloadHooks = {};
        LevelWorld = nullptr;
        W = nullptr;
        GameTest::TearDown();
    }
    DownloadManager *Make() {
        return static_cast<DownloadManager *>(ThingsAdd(new DownloadManager(&top_, end_)));
    }
    // One frame: the manager's PreUpdate, then the frame end's background slice.
    void Frame(DownloadManager *m) {
        m->PreUpdate(nullptr, nullptr);
        bgProcRunSlice(300);
    }
    static int OtherJob(DownloadJob *job) {
        W->jobsRun.push_back(int(job->arg0));
        return 1;
    }
    static DownloadJob Other(int tag) {
        return {&Download::OtherJob, DLJOB_OTHER, uintptr_t(tag), 0};
    }

    std::unique_ptr<World> world_;
};

TEST_F(Download, ConstructionRunsTheInitialWeaponJobsAtOnce) {
    DownloadManager *m = Make();
    EXPECT_EQ(TheDownloadManager, m);
    EXPECT_EQ(m->synchronous, 0);
    EXPECT_EQ(m->pendingPriority, -1);
    ASSERT_EQ(W->loads.size(), 6u); // the six heroes; the seventh id is still none
    for (int k = 0; k < 6; k++) {
        const WeaponRecord &r = m->weapons.records[k];
        EXPECT_EQ(W->loads[k].def, &W->chars[k][0]);
        EXPECT_EQ(W->loads[k].cursor, r.start);
        EXPECT_EQ(W->loads[k].end, r.end);
        EXPECT_EQ(r.end - r.start, 1024u);
        EXPECT_EQ(r.used, int(kLoadBytes));
        EXPECT_EQ(r.loaded, &W->weapons[k][0]);
        EXPECT_EQ(r.countdown, 0);
    }
    EXPECT_EQ(m->toy.regionEnd - m->toy.regionStart, 8192u);
    EXPECT_EQ(m->toy.currentId, CHAR_NONE);
    EXPECT_EQ(m->toy.requestedId, 7);
}

TEST_F(Download, QueueKeepsTheFirstOfEqualPrioritiesAndTheHighest) {
    GenFlags[GF_NO_TOY] = 1; // the manager's own producers stay quiet
    DownloadManager *m = Make();
    struct Case {
        int priorities[3];
        int winner;
    } cases[] = {{{1, 1, -2}, 0}, {{1, 4, -2}, 1}, {{4, 1, 4}, 0}, {{0, 0, 2}, 2}};
    for (const Case &c : cases) {
        W->jobsRun.clear();
        for (int i = 0; i < 3; i++)
            if (c.priorities[i] >= -1)
                m->QueueRequest(c.priorities[i], Other(i));
        for (int f = 0; f < 4; f++)
            Frame(m);
        ASSERT_EQ(W->jobsRun.size(), 1u);
        EXPECT_EQ(W->jobsRun[0], c.winner);
        EXPECT_FALSE(m->IsBusy());
    }
}

TEST_F(Download, AJobAcceptedInOneFrameIsPostedInTheNextAndOffersMeanwhileAreDropped) {
    GenFlags[GF_NO_TOY] = 1;
    DownloadManager *m = Make();
    m->QueueRequest(1, Other(1));
    m->PreUpdate(nullptr, nullptr); // frame N: accepted
    EXPECT_EQ(m->postedJob.kind, DLJOB_OTHER);
    EXPECT_EQ(m->jobHandle, nullptr);
    EXPECT_TRUE(m->IsBusy());
    bgProcRunSlice(300);
    EXPECT_TRUE(W->jobsRun.empty());
    m->QueueRequest(5, Other(2));   // while the first waits: dropped
    m->PreUpdate(nullptr, nullptr); // frame N + 1: posted
    EXPECT_NE(m->jobHandle, nullptr);
    EXPECT_EQ(m->pendingPriority, -1);
    bgProcRunSlice(300);
    ASSERT_EQ(W->jobsRun.size(), 1u);
    EXPECT_EQ(W->jobsRun[0], 1);
    EXPECT_FALSE(m->IsBusy());
    for (int f = 0; f < 4; f++)
        Frame(m);
    EXPECT_EQ(W->jobsRun.size(), 1u); // the dropped job was not kept
}

TEST_F(Download, JobsRunAtOnceDuringLoad) {
    DownloadManager *m = Make();
    LevelRecord level{};
    level.areaCount = 1;
    level.charMemBytes = 4096;
    m->Load(&level, &top_, &end_);
    EXPECT_EQ(m->synchronous, 0);
    EXPECT_EQ(m->creatures.areaEnd - m->creatures.areaStart, 4096u);
    EXPECT_EQ(m->creatures.currentArea, -1);
    // Outside Load, the same offer waits for the queue.
    GenFlags[GF_NO_TOY] = 1;
    m->synchronous = 0;
    EXPECT_EQ(m->QueueRequest(0, Other(3)), 0);
    EXPECT_TRUE(W->jobsRun.empty());
    m->synchronous = 1;
    EXPECT_EQ(m->QueueRequest(0, Other(4)), 1);
    ASSERT_EQ(W->jobsRun.size(), 1u);
    EXPECT_EQ(W->jobsRun[0], 4);
    m->synchronous = 0;
}

TEST_F(Download, NoToyLeavesTheModelAloneButTheQueueRuns) {
    GenFlags[GF_NO_TOY] = 1;
    DownloadManager *m = Make();
    const size_t loads = W->loads.size();
    LevelRecord level{};
    level.areaCount = 1;
    m->Load(&level, &top_, &end_);
    EXPECT_EQ(m->creatures.areaStart, 0u); // Load did nothing
    m->QueueRequest(1, Other(9));
    for (int f = 0; f < 6; f++)
        Frame(m);
    EXPECT_EQ(m->toy.chain, TOYCHAIN_IDLE);
    EXPECT_EQ(m->toy.currentId, CHAR_NONE);
    EXPECT_EQ(W->loads.size(), loads);
    ASSERT_EQ(W->jobsRun.size(), 1u);
}

TEST_F(Download, NoVorsekMeansNoPlayerRegionAndNoChain) {
    GenFlags[GF_NoVorsek] = 1;
    GameSys.permWeaponMem[6] = 0;
    DownloadManager *m = Make();
    EXPECT_EQ(m->toy.regionStart, 0u);
    for (int f = 0; f < 10; f++)
        Frame(m);
    EXPECT_EQ(m->toy.chain, TOYCHAIN_IDLE);
    EXPECT_EQ(m->toy.currentId, CHAR_NONE);
    EXPECT_EQ(m->toy.pendingId, CHAR_NONE);
    EXPECT_EQ(W->loads.size(), 6u);
}

TEST_F(Download, TheSeventhSlotChainLoadsMaterialWeaponSpineAndFaceInOrder) {
    GameSys.permWeaponMem[6] = 0; // record 6 loads into the player region
    DownloadManager *m = Make();
    W->loads.clear();
    // The chain's first offer loses to an equal offer made before it; it
    // is offered again and the chain still runs through.
    m->QueueRequest(1, Other(5));
    std::vector<int> states{m->toy.chain};
    for (int f = 0; f < 40; f++) {
        Frame(m);
        if (states.back() != m->toy.chain)
            states.push_back(m->toy.chain);
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    ASSERT_EQ(W->jobsRun, std::vector<int>{5});
    EXPECT_EQ(m->toy.currentId, 7);
    EXPECT_EQ(m->toy.materialWanted, 0);
    ASSERT_EQ(W->loads.size(), 3u);
    EXPECT_EQ(W->loads[0].def, &W->chars[7][0]); // weapon, spine, face
    EXPECT_EQ(W->loads[1].def, &W->chars[7][2]);
    EXPECT_EQ(W->loads[2].def, &W->chars[7][1]);
    for (const LoadCall &l : W->loads)
        EXPECT_EQ(l.end, m->toy.regionEnd);
    // One after another in the player region, after what the material scene took.
    EXPECT_GE(W->loads[0].cursor, m->toy.regionStart);
    EXPECT_EQ(W->loads[1].cursor, W->loads[0].cursor + kLoadBytes);
    EXPECT_EQ(W->loads[2].cursor, W->loads[1].cursor + kLoadBytes);
    EXPECT_EQ(m->toy.used[7], int(m->toy.regionCursor - m->toy.regionStart));
    EXPECT_EQ(m->toy.regionCursor, W->loads[2].cursor + kLoadBytes);
    EXPECT_EQ(m->faces.entries[6].loaded, &W->faces[7]);
    EXPECT_EQ(m->spine.loaded, &W->spines[7]);
}

// A record without its own region loads into the player region, and that
// region's end bounds it, not the pool top at the time it was carved.
TEST_F(Download, AZeroSizeWeaponRecordIsBoundedByThePlayerRegion) {
    GameSys.permWeaponMem[2] = 0;
    DownloadManager *m = Make();
    const WeaponRecord &r = m->weapons.records[2];
    EXPECT_EQ(r.start, 0u);
    EXPECT_EQ(r.end, m->toy.regionEnd);
    ASSERT_EQ(W->loads.size(), 6u);
    EXPECT_EQ(W->loads[2].cursor, m->toy.regionStart);
    EXPECT_EQ(W->loads[2].end, m->toy.regionEnd);
    EXPECT_EQ(m->toy.regionCursor, m->toy.regionStart + kLoadBytes);
}

// A size that does not fit the pool (negative, or past its end) is reported
// and the record has no region of its own; the later regions follow the
// earlier ones as before.
TEST_F(Download, AWeaponRegionThatDoesNotFitThePoolIsLeftOut) {
    for (int32_t size : {-4096, int32_t(end_ - top_)}) {
        SCOPED_TRACE(size);
        ThingsClear();
        W->loads.clear();
        GameSys.permWeaponMem[2] = size;
        DownloadManager *m = nullptr;
        auto [traps, text] = gametest::Trapped([&] { m = Make(); });
        EXPECT_EQ(traps, 0);
        EXPECT_NE(text.find("PERMWEAPONMEM_PS2 region 2"), std::string::npos) << text;
        const WeaponRecord *r = m->weapons.records;
        EXPECT_EQ(r[2].start, 0u);
        EXPECT_EQ(r[2].end, m->toy.regionEnd);
        EXPECT_GE(r[3].start, r[1].end);
        EXPECT_EQ(r[3].end - r[3].start, 1024u);
        EXPECT_LE(r[6].end, end_);
    }
}

TEST_F(Download, WithoutAPlayerRegionAZeroSizeWeaponRecordLoadsNothing) {
    GameSys.vorsekMem = 0;
    GameSys.permWeaponMem[2] = 0;
    DownloadManager *m = Make();
    EXPECT_EQ(m->toy.regionStart, 0u);
    EXPECT_EQ(W->loads.size(), 5u);
    EXPECT_EQ(m->weapons.records[2].loaded, nullptr);
    EXPECT_EQ(m->weapons.records[2].countdown, 0);
}

TEST_F(Download, AWeaponLevelChangeSwapsTheWeaponAndAMissingEntryKeepsTheOld) {
    GameSys.vorsekMem = 0; // no seventh-slot chain in the way
    DownloadManager *m = Make();
    W->loads.clear();
    W->weapons[3][1].character = &W->chars[3][3];
    W->weapons[4][1].character = nullptr; // level 1 of hero 4 has no weapon
    Unlock.weaponUpgrade[3] = 1;
    Unlock.weaponUpgrade[4] = 1;
    m->weapons.settled = 0;
    for (int f = 0; f < 12; f++)
        Frame(m);
    const WeaponRecord &r3 = m->weapons.records[3], &r4 = m->weapons.records[4];
    ASSERT_EQ(W->loads.size(), 1u);
    EXPECT_EQ(W->loads[0].def, &W->chars[3][3]);
    EXPECT_EQ(W->loads[0].cursor, r3.start); // the region starts over
    EXPECT_EQ(r3.loaded, &W->weapons[3][1]);
    EXPECT_EQ(r3.countdown, 0);
    EXPECT_EQ(r4.loaded, &W->weapons[4][0]);
    EXPECT_EQ(m->weapons.settled, 1);
}

class DownloadCreaturesTest : public Download {
  protected:
    void SetUp() override {
        Download::SetUp();
        for (int i = 0; i < 8; i++) {
            defs_[i] = {};
            defs_[i].Name = names_[i];
            CreatureDefs.Add(&defs_[i]);
            defs_[i].CharDef = &cdefs_[i];
        }
        GameSys.permCharacterMem[0] = 2048;
        GameSys.permCharacterMem[1] = 0;
        GameSys.permCharacterMem[2] = 2048;
        GameSys.vorsekMem = 0; // no seventh-slot chain in the way
    }
    // c0 common; area 1 "Cave" holds c1 and c2; area 2 "Hill" holds c3.
    void FillLevel() {
        level_ = LevelRecord{};
        level_.charMemBytes = 4096;
        level_.areaNames[0] = "Common";
        level_.areaNames[1] = "Cave";
        level_.areaNames[2] = "Hill";
        level_.areaFirst[0] = 0;
        level_.areaFirst[1] = 1;
        level_.areaFirst[2] = 3;
        level_.areaFirst[3] = 4;
        level_.areaCount = 3;
        for (int i = 0; i < 4; i++)
            level_.creatures[i] = &defs_[i];
        level_.creatureCount = 4;
        LevelWorld = &level_;
    }
    CreatureDef defs_[8];
    CHARDEF cdefs_[8]{};
    const char *names_[8] = {"c0", "c1", "c2", "c3", "f0", "f1", "f2", "f3"};
    LevelRecord level_{};
};

TEST_F(DownloadCreaturesTest, LevelLoadLoadsCommonCreaturesAndFillsTheSlots) {
    // Family 0 picks f1 twice; family 2 picks f0 and f2.
    GameSys.remapDefs[0][0] = &defs_[4];
    GameSys.remapDefs[0][1] = &defs_[5];
    GameSys.remapDefs[2][0] = &defs_[6];
    GameSys.remapDefs[2][2] = &defs_[7];
    GameSys.remapLevels[0][0][0] = GameSys.remapLevels[0][0][1] = 1;
    GameSys.remapLevels[0][2][0] = 0;
    GameSys.remapLevels[0][2][1] = 2;
    GameSys.remapLevels[0][1][0] = 9; // out of range: no creature
    DownloadManager *m = Make();
    FillLevel();
    W->loads.clear();
    m->Load(&level_, &top_, &end_);
    const CreatureSlot *s = m->creatures.slots;
    EXPECT_EQ(s[0].loaded, &defs_[5]);
    EXPECT_EQ(s[1].loaded, &defs_[5]);
    EXPECT_EQ(s[2].loaded, nullptr);
    EXPECT_EQ(s[3].loaded, nullptr);
    EXPECT_EQ(s[4].loaded, &defs_[6]);
    EXPECT_EQ(s[5].loaded, &defs_[7]);
    EXPECT_EQ(defs_[5].LoadState, CREATURE_LOAD_FIXED);
    EXPECT_EQ(s[0].used, int(kLoadBytes));
    EXPECT_EQ(defs_[0].LoadState, CREATURE_LOAD_FIXED);
    EXPECT_EQ(defs_[0].ModelMemEnd - defs_[0].ModelMemStart, kLoadBytes);
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(defs_[i].LoadState, CREATURE_LOAD_NONE) << i;
    // A slot job for something that is no slot is refused.
    CreatureSlot foreign{};
    EXPECT_EQ(m->creatures.LoadSlot(&foreign), 0);
}

TEST_F(DownloadCreaturesTest, AreaCreaturesStreamOnePerIdleFrame) {
    DownloadManager *m = Make();
    FillLevel();
    m->Load(&level_, &top_, &end_);
    W->loads.clear();
    m->creatures.wantedArea = 1;
    int frames = 0;
    while (defs_[2].LoadState != CREATURE_LOAD_AREA && frames < 30) {
        const size_t before = W->loads.size();
        Frame(m);
        EXPECT_LE(W->loads.size(), before + 1);
        frames++;
    }
    EXPECT_EQ(m->creatures.currentArea, 1);
    EXPECT_EQ(defs_[1].LoadState, CREATURE_LOAD_AREA);
    EXPECT_EQ(defs_[2].LoadState, CREATURE_LOAD_AREA);
    EXPECT_EQ(defs_[3].LoadState, CREATURE_LOAD_NONE);
    ASSERT_EQ(W->loads.size(), 2u);
    EXPECT_EQ(W->loads[0].def, &cdefs_[1]);
    EXPECT_EQ(W->loads[1].def, &cdefs_[2]);
    EXPECT_EQ(defs_[1].ModelMemStart, m->creatures.areaStart);
    EXPECT_EQ(defs_[2].ModelMemStart, m->creatures.areaStart + kLoadBytes);
    EXPECT_GE(frames, 4); // each load waits for the queue to be idle
    // An area the level does not have is no area: nothing changes.
    m->creatures.wantedArea = 1;
    m->creatures.areaOverride = 40;
    Frame(m);
    EXPECT_EQ(m->creatures.currentArea, -1);
    EXPECT_EQ(m->creatures.areaCursor, m->creatures.areaStart);
}

TEST_F(DownloadCreaturesTest, LeavingWhileACreatureLivesKeepsTheAreaCurrent) {
    DownloadManager *m = Make();
    FillLevel();
    m->Load(&level_, &top_, &end_);
    m->creatures.wantedArea = 1;
    for (int f = 0; f < 30; f++)
        Frame(m);
    ASSERT_EQ(defs_[2].LoadState, CREATURE_LOAD_AREA);
    W->uses = 1; // an instance still uses the characters
    m->creatures.wantedArea = 2;
    for (int f = 0; f < 3; f++)
        Frame(m);
    EXPECT_EQ(m->creatures.currentArea, 1);
    EXPECT_EQ(defs_[1].LoadState, CREATURE_LOAD_AREA);
    EXPECT_EQ(defs_[3].LoadState, CREATURE_LOAD_NONE);
    // Once they are gone: released, the new area marked and its first offered, in one frame.
    W->uses = 0;
    W->loads.clear();
    m->PreUpdate(nullptr, nullptr);
    EXPECT_EQ(m->creatures.currentArea, 2);
    EXPECT_EQ(m->creatures.areaCursor, m->creatures.areaStart);
    EXPECT_EQ(defs_[1].LoadState, CREATURE_LOAD_NONE);
    EXPECT_EQ(defs_[3].LoadState, CREATURE_LOAD_WANTED);
    EXPECT_EQ(m->postedJob.kind, DLJOB_AREA_CREATURE);
    EXPECT_EQ(m->postedJob.arg0, uintptr_t(&defs_[3]));
    bgProcRunSlice(300);
    EXPECT_TRUE(W->loads.empty()); // posted in the next frame
    Frame(m);
    EXPECT_EQ(defs_[3].LoadState, CREATURE_LOAD_AREA);
}

} // namespace
