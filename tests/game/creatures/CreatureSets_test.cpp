// Creature sets and placements: the respawns a placement grants, the set
// queries and conditions, and the bookkeeping when a placed creature dies,
// is suspended or its set ends.
#include <gtest/gtest.h>

#include <cstring>

#include "game/creatures/CreatureSets.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/creatures/creature_combat.h"

using namespace gametest;

namespace {

// The grant climbs from the minimum to the maximum with the difficulty and loses any fraction: 0
// to 9 gives 1 at difficulty 1 and 9 at difficulty 9, while 2 to 4 still gives 2 at difficulty 1.
// Equal bounds give that number, and a maximum of -1 comes back as -1, not as a count.
TEST(CreaturePlacements, RespawnsGrantedAtADifficulty) {
    struct Case {
        int min, max, difficulty, granted;
    };
    const Case cases[] = {{0, 9, 1, 1}, {0, -1, 1, -1}, {3, 3, 1, 3}, {0, 9, 9, 9}, {2, 4, 1, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(CreaturePlacementRespawns(c.min, c.max, c.difficulty), c.granted)
            << c.min << " " << c.max << " " << c.difficulty;
}

// One level with one placement, at difficulty 1 and play time 10. With 0 to 9 respawns that grants
// exactly one, and a wait of the maximum 5 seconds falls due at 15, the numbers the death tests
// check.
class CreatureSetsTest : public CreatureMgrFixture {
  protected:
    void SetUp() override {
        CreatureMgrFixture::SetUp();
        placed[0] = AIPlacedCreature{};
        std::strcpy(placed[0].name, "Guard");
        std::strcpy(placed[0].script, "default");
        placed[0].type_id = 0;
        placed[0].min_respawns = 0;
        placed[0].max_respawns = 9;
        placed[0].min_respawn_time = 2.0f;
        placed[0].max_respawn_time = 5.0f;
        level.num_creatures = 1;
        // The level points at the array itself, so a test may still change placed[0], such as its
        // creature_set, after SetUp.
        level.creatures = placed;
        GameSys.difficultyLevel = 1;
        GameSys.playTime = 10.0f;
        mgr_->ResetPlacements(&level);
    }
    // A live creature of placement 0 with the spawns it has had.
    Creature *Placed(int spawnCount, int set = 0) {
        Creature *c = New();
        EXPECT_NE(c, nullptr);
        // Creature and placement must name each other: the index leads from the creature to its
        // placement, the pointer set below leads back.
        c->ai.placed_index = 0;
        c->ai.spawn_count = spawnCount;
        c->setIndex = set;
        mgr_->placements[0].Creature = c;
        return c;
    }
    AIPlacedCreature placed[2];
    AILevelData level{};
};

TEST_F(CreatureSetsTest, QueriesOutsideTheSetNumbersAnswerNothing) {
    // The table answers for set numbers from 1 up, so 0 (the set of a creature without one), 33
    // and -1 all fall outside it.
    for (int set : {0, 33, -1}) {
        EXPECT_EQ(CreatureSetAlive(mgr_, set), 0);
        EXPECT_EQ(CreatureSetMaySpawn(mgr_, set), 0);
        EXPECT_EQ(CreatureSetRange(mgr_, set), 0.0f);
    }
    // An untouched set has range -1, which tells it apart from the 0 of a number outside the
    // table.
    EXPECT_EQ(CreatureSetRange(mgr_, 1), -1.0f);
    EXPECT_EQ(CreatureSetMaySpawn(mgr_, 1), 1);
    CreatureSet &s = mgr_->sets[2];
    // Two respawns are left (3 - 1), so only 2 of the 5 waiting count, and with the 1 alive that
    // makes 3.
    s.Alive = 1, s.Waiting = 5, s.MaxRespawn = 3, s.Respawned = 1;
    EXPECT_EQ(CreatureSetTotalAlive(mgr_, 2), 3) << "the waiting ones capped by the respawns left";
    s.Respawned = 3;
    EXPECT_EQ(CreatureSetMaySpawn(mgr_, 2), 0);
}

TEST_F(CreatureSetsTest, ConditionsReadAreasMessagesAndSets) {
    AIArea area{};
    CreatureSetCondition c{};
    c.Area = &area;
    c.Value = 1;
    EXPECT_FALSE(CreatureSetConditionHolds(mgr_, &c));
    // The occupants are a 64-bit mask with one bit for each body index, hence the 1ull.
    area.occupants = 1ull << PLAYERID;
    EXPECT_TRUE(CreatureSetConditionHolds(mgr_, &c));
    c = CreatureSetCondition{};
    c.SetNumber = 4;
    c.Value = CREATURESET_WAITING;
    EXPECT_TRUE(CreatureSetConditionHolds(mgr_, &c));
    c.SetNumber = 40; // outside the table: the value alone
    c.Value = 0;
    EXPECT_FALSE(CreatureSetConditionHolds(mgr_, &c));
    char text[40];
    c.SetNumber = 4;
    EXPECT_STREQ(CreatureSetConditionText(&c, text), "4");
    c.SetNumber = 0;
    EXPECT_STREQ(CreatureSetConditionText(&c, text), "none");
}

// No spawns used of the one granted, so the placement stays open and its next time is 10 + 5.
TEST_F(CreatureSetsTest, ADeathWithinTheGrantedRespawnsWaitsTheMaximumTime) {
    Creature *c = Placed(0);
    c->flags |= CREATURE_DEATH_REQUESTED;
    mgr_->UpdateSets(&level);
    const CreaturePlacementState &p = mgr_->placements[0];
    EXPECT_EQ(mgr_->creatures.count, 0);
    EXPECT_EQ(p.Creature, nullptr);
    EXPECT_EQ(p.Flags & PLACEMENT_FINISHED, 0u);
    EXPECT_FLOAT_EQ(p.NextTime, 15.0f) << "difficulty 1: the maximum respawn time";
}

// The one granted respawn is already used up, so the death closes the placement and no next time
// is set. Placed writes the count on the creature alone; the placement must end up with it too.
TEST_F(CreatureSetsTest, OneRespawnIsGrantedThenThePlacementIsFinished) {
    Creature *c = Placed(1);
    c->flags |= CREATURE_DEATH_REQUESTED;
    mgr_->UpdateSets(&level);
    EXPECT_NE(mgr_->placements[0].Flags & PLACEMENT_FINISHED, 0u);
    EXPECT_EQ(mgr_->placements[0].SpawnCount, 1);
    EXPECT_EQ(mgr_->placements[0].NextTime, 0.0f);
}

TEST_F(CreatureSetsTest, AKilledCreatureWaitsDropsAndIsReleasedForItsRespawn) {
    gametest::DropRecorder drops;
    // Equal bounds leave nothing to chance, so the drop must hold exactly 2.
    def_.KeloPickupsMin = def_.KeloPickupsMax = 2;
    Creature *c = Placed(0);
    c->aiBody.flags |= CREATURE_AI_SPAWNED_PLACED;
    // Three frames of 0.1 use up the wait: the first two updates keep the body, the third drops
    // the pickups and frees it.
    c->dieWait = 0.3f;
    FrameTiming.dt = 0.1f;
    c->owner.damage(&c->owner, 50, nullptr, -1, nullptr, 0x40000, nullptr); // the player's shot
    ASSERT_NE(c->aiBody.dead, 0);
    for (int frame = 0; frame < 2; frame++) {
        mgr_->UpdateSets(&level);
        EXPECT_EQ(mgr_->creatures.count, 1) << frame; // the death's wait
    }
    EXPECT_TRUE(drops.drops.empty());
    mgr_->UpdateSets(&level);
    EXPECT_EQ(mgr_->creatures.count, 0);
    ASSERT_EQ(drops.drops.size(), 1u);
    EXPECT_EQ(drops.drops[0].small, 2);
    const CreaturePlacementState &p = mgr_->placements[0];
    EXPECT_EQ(p.Flags & PLACEMENT_FINISHED, 0u); // one respawn of 0 to 9 at difficulty 1
    EXPECT_FLOAT_EQ(p.NextTime, 15.0f);
}

// Set 3 has nothing that activates it, so a creature with health left is taken away. The suspended
// flag must stay clear, since this is a removal and not a pause.
TEST_F(CreatureSetsTest, AnEndedSetRemovesItsCreaturesAsDone) {
    placed[0].creature_set = 3;
    Creature *c = Placed(0, 3);
    c->health = 4;
    mgr_->UpdateSets(&level); // the set is still waiting: not active
    EXPECT_EQ(mgr_->creatures.count, 0);
    EXPECT_EQ(mgr_->placements[0].Flags & PLACEMENT_SUSPENDED, 0u) << "removed, not suspended";
}

TEST_F(CreatureSetsTest, AnActiveSetKeepsItsCreatures) {
    placed[0].creature_set = 3;
    CreatureSet &s = mgr_->sets[3];
    // With neither an area nor a set number the value alone decides, so the same update activates
    // the set and then keeps its creature.
    s.Activate.Value = 1; // holds at once
    s.Flags |= CREATURESET_RESPAWN_WHEN_EMPTIED;
    Placed(0, 3);
    mgr_->UpdateSets(&level);
    EXPECT_EQ(CreatureSetState(&s), CREATURESET_ACTIVE);
    EXPECT_EQ(mgr_->creatures.count, 1);
    EXPECT_EQ(CreatureSetListed(mgr_, 3), 1);
    EXPECT_EQ(s.Placements, 1);
    EXPECT_EQ(mgr_->keptCount, 1);
}

TEST_F(CreatureSetsTest, APlacementIndexOutsideTheLevelIsNoPlacement) {
    Creature *c = Placed(0);
    // The creature must be freed without touching placement 0, whose flags stay 0. Its pointer is
    // cleared first so that nothing there refers to the freed creature.
    c->ai.placed_index = 7; // the level has one placement
    mgr_->placements[0].Creature = nullptr;
    c->flags |= CREATURE_DEATH_REQUESTED;
    mgr_->UpdateSets(&level);
    EXPECT_EQ(mgr_->creatures.count, 0);
    EXPECT_EQ(mgr_->placements[0].Flags, 0u);
}

} // namespace
