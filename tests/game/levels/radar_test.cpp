// The radar manager: which things become blobs, the 128-blob pool, the
// objective's light-shaft target and the hero the objective needs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/creatures/creaturedata.h"
#include "game/framework/gamesys.h"
#include "game/framework/levcontrol.h"
#include "game/levels/LevelManager.h"
#include "game/levels/RadarManager.h"
#include "game/levels/levshootable.h"
#include "game/player/DownloadManager.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PickupManager.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/game_frame.h"

namespace {
using gametest::Trapped;

// Fixture with a player and a loaded radar. The level manager stays null until a test calls
// MakeLevelManager, and deleting it as null in TearDown does nothing.
class RadarTest : public gametest::GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        // GenFlags is global, so it is cleared on both sides of a test; otherwise a see-all flag
        // set in one test would change which blobs appear in the next.
        std::memset(GenFlags, 0, sizeof GenFlags);
        gametest::AddCreatureDef(playerDef_, "player", 100, 1.2f);
        auto [traps, text] = Trapped([&] {
            player_ = new FPSPlayer(&top_, end_);
            radar_ = new RadarManager(&top_, end_);
        });
        ASSERT_EQ(traps, 0) << text;
        // Blob distances are measured from this spot, and MakeShootable repeats its 10 and 20 as
        // literals, so the two must change together.
        player_->character.terr.centre = VuVec{10, 0, 20, 1};
        radar_->PostLoad(nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        Trapped([&] {
            delete radar_;
            delete levels_;
            delete player_;
        });
        std::memset(GenFlags, 0, sizeof GenFlags);
        GameFrameTest::TearDown();
    }
    void MakeLevelManager() {
        auto [traps, text] = Trapped([&] { levels_ = new LevelManager(&top_, end_); });
        ASSERT_EQ(traps, 0) << text;
    }
    // Needs MakeLevelManager first, since levels_ is used unchecked. The kind must match what item
    // really points to. The closing Update lets the radar take up the new objective before the
    // test adds blobs.
    void SetObjective(void *item, int16_t kind) {
        levels_->AddObjective(item, kind, 0);
        levels_->SetCurrentObjective(nullptr);
        radar_->Update(nullptr, nullptr);
    }
    // A shootable instance standing dx, dz from the player.
    ShootableInstance *MakeShootable(float dx, float dz) {
        // There is one shared instance, so each call overwrites the one returned before.
        std::memset(static_cast<void *>(&shootable_), 0, sizeof shootable_);
        ZoMtxIdentity(&shootable_.placement);
        // Row 3 of the matrix holds the translation: dx 500 gives x 510.
        shootable_.placement.m[3][0] = 10 + dx;
        shootable_.placement.m[3][2] = 20 + dz;
        // The record is only zeroed words; its address is what matters, because tests pass
        // &record_ as the objective and the radar matches the instance to it.
        shootable_.record = reinterpret_cast<Shootable *>(&record_);
        return &shootable_;
    }
    CreatureDef playerDef_{};
    FPSPlayer *player_ = nullptr;
    RadarManager *radar_ = nullptr;
    LevelManager *levels_ = nullptr;
    ShootableInstance shootable_{};
    uint32_t record_[16]{};
};

TEST_F(RadarTest, PoolHolds128BlobsAndRefusesTheNext) {
    const VuVec at{12, 0, 20, 1};
    for (int i = 0; i < RADAR_BLOBS; i++)
        ASSERT_NE(radar_->AddBlob(at, 0), nullptr) << i;
    // Kept to show that a refused add leaves the list as it was: same count, same tail, nothing
    // linked after it.
    RadarBlob *tail = radar_->blobs.tail;
    EXPECT_EQ(radar_->AddBlob(at, 0), nullptr);
    EXPECT_EQ(radar_->blobs.count, RADAR_BLOBS);
    EXPECT_EQ(radar_->blobs.tail, tail);
    EXPECT_EQ(tail->next, nullptr);
    radar_->ClearBlobs();
    EXPECT_EQ(radar_->blobs.count, 0);
    EXPECT_NE(radar_->AddBlob(at, 0), nullptr); // the blocks came back
}

TEST_F(RadarTest, SeeAllAddsShootablesWithinAHundredUnits) {
    struct Case {
        bool seeAll;
        float dx;
        // The limit is strict: 99 is in and 100 is out. Without the flag even 10 is refused.
        bool added;
    } cases[] = {{true, 99, true}, {true, 100, false}, {false, 10, false}};
    for (const Case &c : cases) {
        GenFlags[GF_SeeAllRadar] = c.seeAll ? 1 : 0;
        radar_->Update(nullptr, nullptr);
        // Empties the list after Update, so the count below reflects the single add that follows.
        radar_->ClearBlobs();
        radar_->AddShootableBlob(MakeShootable(c.dx, 0));
        ASSERT_EQ(radar_->blobs.count, c.added ? 1 : 0) << c.dx;
        if (c.added) {
            EXPECT_EQ(radar_->blobs.head->kind, RADARBLOB_SHOOTABLE);
            // dist2 is the squared distance, 99 * 99 = 9801 for the first case.
            EXPECT_FLOAT_EQ(radar_->blobs.head->dist2, c.dx * c.dx);
        }
    }
}

TEST_F(RadarTest, PickupOverheadHasDistanceZero) {
    PickupRecord mask{};
    // The offset from PICKUP_MASK is the hero index, here 1, which selects slotUnavailable[1] and
    // comes back as the blob's param.
    mask.kind = PICKUP_MASK + 1;
    // Same x and z as the player but 30 higher. Height is ignored; if it counted, dist2 would be
    // 900.
    mask.position = VuVec{10, 30, 20, 1};
    radar_->AddPickupBlob(&mask); // Blue usable: not shown
    EXPECT_EQ(radar_->blobs.count, 0);
    player_->slotUnavailable[1] = 5;
    radar_->AddPickupBlob(&mask);
    ASSERT_EQ(radar_->blobs.count, 1);
    const RadarBlob *b = radar_->blobs.head;
    EXPECT_EQ(b->dist2, 0.0f);
    EXPECT_EQ(b->offset.y, 0.0f);
    EXPECT_EQ(b->kind, RADARBLOB_PICKUP);
    EXPECT_EQ(b->param, 1);
    EXPECT_EQ(b->objective, 0);
}

TEST_F(RadarTest, ObjectiveIsShownAtAnyDistanceAndAimsTheLightShaft) {
    MakeLevelManager();
    SetObjective(&record_, OBJECTIVE_SHOOTABLE);
    // Far beyond the 100-unit limit and with see-all off, so only being the objective lets it in.
    // The shaft target is the world position: 10 + 500 = 510 and 20 - 300 = -280.
    radar_->AddShootableBlob(MakeShootable(500, -300));
    ASSERT_EQ(radar_->blobs.count, 1);
    EXPECT_EQ(radar_->blobs.head->objective, 1);
    EXPECT_EQ(levels_->shaftTarget.x, 510.0f);
    EXPECT_EQ(levels_->shaftTarget.z, -280.0f);
}

TEST_F(RadarTest, NotReadyRefusesEverythingAndSetsNoShaft) {
    MakeLevelManager();
    SetObjective(&record_, OBJECTIVE_SHOOTABLE);
    // The objective is set while the radar is still loaded, so the refusal below comes from Unload
    // and not from a missing objective.
    radar_->Unload(nullptr, 0);
    radar_->AddShootableBlob(MakeShootable(1, 1));
    EXPECT_EQ(radar_->blobs.count, 0);
    EXPECT_EQ(levels_->shaftTargetSet, 0);
}

TEST_F(RadarTest, RequiredHeroFollowsTheObjectiveWhileTheHeroIsBlocked) {
    MakeLevelManager();
    ElementRay ray{};
    ray.element = ELEMENT_WATER;
    // A water ray needs hero 1, and a nonzero slot means that hero is blocked. Once the slot is 0,
    // the next Update puts requiredHero back to -1, meaning none.
    player_->slotUnavailable[1] = 3;
    SetObjective(&ray, OBJECTIVE_ELEMENTRAY);
    EXPECT_EQ(radar_->requiredHero, 1);
    player_->slotUnavailable[1] = 0;
    radar_->Update(nullptr, nullptr);
    EXPECT_EQ(radar_->requiredHero, -1);
}

TEST_F(RadarTest, ConstructionOfNoHeroColourNeedsNoBlockingTest) {
    MakeLevelManager();
    Puzzle gold{};
    // The colour is read from bit 32 upwards. The cast must come before the shift, as shifting a
    // 32-bit int by 32 is undefined. No slot is blocked here, yet 7 is still reported.
    gold.flags = uint64_t(7) << 32;
    SetObjective(&gold, OBJECTIVE_CONSTRUCTION);
    EXPECT_EQ(radar_->requiredHero, 7);
}

TEST_F(RadarTest, AbilityTargetCreaturesNeverAppear) {
    CreatureDef def{};
    Creature c{};
    c.def = &def;
    c.terr.centre = VuVec{15, 0, 20, 1};
    // A null creature is ignored, so the count of 1 comes from the second call alone.
    radar_->AddCreatureBlob(nullptr);
    radar_->AddCreatureBlob(&c);
    ASSERT_EQ(radar_->blobs.count, 1);
    EXPECT_EQ(radar_->blobs.head->kind, RADARBLOB_CREATURE);
    def.Flags |= CDEF_ABILITYTARGET;
    // The list is not cleared first, so an unchanged count of 1 means this add was refused.
    radar_->AddCreatureBlob(&c);
    EXPECT_EQ(radar_->blobs.count, 1);
}

TEST_F(RadarTest, TileRequestForNoMapIsDropped) {
    DownloadJob job{&RadarManager::ReceiveTile, DLJOB_OTHER, 500500, 0};
    EXPECT_EQ(RadarManager::ReceiveTile(&job), 0);
}

TEST_F(RadarTest, UnloadDropsAWaitingTileRequest) {
    DownloadManager *d = nullptr;
    auto [traps, text] = Trapped([&] { d = new DownloadManager(&top_, end_); });
    ASSERT_EQ(traps, 0) << text;
    // Keeps the request waiting in pendingJob, where it can be inspected. A pendingPriority of -1
    // means nothing is waiting.
    d->synchronous = 0;
    d->pendingPriority = -1;
    RadarManager::RequestTile(500500, &radar_->map.tiles[0][1]);
    EXPECT_EQ(d->pendingPriority, 1);
    EXPECT_EQ(d->pendingJob.function, &RadarManager::ReceiveTile);
    EXPECT_EQ(d->pendingJob.kind, DLJOB_OTHER);
    EXPECT_EQ(d->pendingJob.arg0, 500500u);
    // The requested tile slot lives inside the radar's own map, so the waiting job is dropped when
    // the radar unloads.
    radar_->Unload(nullptr, 0);
    EXPECT_EQ(d->pendingPriority, -1);
    EXPECT_EQ(d->pendingJob.function, nullptr);
    Trapped([&] { delete d; });
}

TEST_F(RadarTest, PickupsMarkTheirMasksThroughTheRadar) {
    ASSERT_NE(Pickups.hooks.radarMark, nullptr);
    PickupRecord mask{};
    // Hero index 0, so slot 0 is the one that must be blocked for the mask to show.
    mask.kind = PICKUP_MASK;
    player_->slotUnavailable[0] = 1;
    Pickups.hooks.radarMark(&mask);
    EXPECT_EQ(radar_->blobs.count, 1);
}

} // namespace
