// The creature manager: the live list and its limit, removal and the
// visibility cursor, counted-active creatures and the glass materials.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/GameAI.h"
#include "game/framework/things.h"
#include "gameapi/ai/aisys/aisys.h"
#include "game/creatures/creature.h"
#include "tests/game/creature_fixture.h"
#include "zomemblk.h"

namespace {

using gametest::Trapped;

using CreatureMgrTest = gametest::CreatureMgrFixture;

// Exercises the creature manager's bookkeeping on creatures that need no level. New spawns into
// the manager's live list; the tests then remove, count or look up creatures and check that the
// list, the visibility matrix, the cursor and the creatures' pointers to each other still agree.
// Glass materials and message triggers are fixed tables whose entries are lent out and become free
// again. Made-up addresses stand in for materials and areas, as only their identity matters there.
TEST_F(CreatureMgrTest, AtMostSixtyThreeCreaturesLive) {
    std::vector<Creature *> made;
    std::string text;
    int traps = 0;
    std::tie(traps, text) = Trapped([&] {
        // Every block of the pool is tried. The creature that would reach the player's id is
        // refused with a message and a null result, not a trap.
        for (int i = 0; i < CREATURE_POOL_BLOCKS; i++)
            if (Creature *c = New())
                made.push_back(c);
    });
    EXPECT_EQ(traps, 0);
    EXPECT_EQ(made.size(), 63u);
    EXPECT_NE(text.find("Creature id >= PLAYERID"), std::string::npos);
    EXPECT_EQ(mgr_->creatures.count, 63);
    EXPECT_EQ(New(), nullptr); // the pool is spent
    EXPECT_EQ(CreatureManager::FindByIndex(mgr_, PLAYERID), nullptr);
    EXPECT_EQ(CreatureManager::FindByIndex(mgr_, made[5]->id), made[5]);
    // Spawn order is list order.
    Creature *c = mgr_->creatures.head;
    for (Creature *m : made) {
        ASSERT_EQ(c, m);
        c = c->link.next;
    }
    mgr_->Reset();
    EXPECT_EQ(mgr_->creatures.count, 0);
    // All blocks are free again, including any taken for the refused creature.
    EXPECT_EQ(ZoMemBlkCheck(Creatures.pool), CREATURE_POOL_BLOCKS);
}

TEST_F(CreatureMgrTest, RemovingTheCursorCreatureAdvancesTheCursor) {
    Creature *a = New(), *b = New(), *c = New();
    ASSERT_TRUE(a && b && c);
    a->opponent = b;
    a->ai.opponent = &b->aiBody;
    a->lastAttacker = b;
    // All bits are set beforehand, so the checks can tell that b's bit was cleared and no other.
    a->awareMask = ~0ull;
    mgr_->seesMatrix[a->id] = ~0ull;
    mgr_->seesMatrix[b->id] = ~0ull;
    mgr_->visCursor = b;
    // b must not be read after its removal, so its id is kept for the masks.
    const int bid = b->id;
    CreatureManager::RemoveCreature(mgr_, b);
    EXPECT_EQ(mgr_->visCursor, c);
    EXPECT_EQ(mgr_->visOther, nullptr);
    EXPECT_EQ(a->opponent, nullptr);
    EXPECT_EQ(a->ai.opponent, nullptr);
    EXPECT_EQ(a->lastAttacker, nullptr);
    EXPECT_EQ(a->awareMask & (1ull << bid), 0u);
    EXPECT_EQ(mgr_->seesMatrix[a->id] & (1ull << bid), 0u);
    // b's own row is emptied as well as its bit in the other rows; the next creature given this id
    // must not inherit what b saw.
    EXPECT_EQ(mgr_->seesMatrix[bid], 0u);
    EXPECT_EQ(a->awareMask | (1ull << bid), ~0ull);
    EXPECT_EQ(a->link.next, c);
    EXPECT_EQ(c->link.prev, a);
    // The last one: the next pass starts again from the head.
    mgr_->visCursor = c;
    CreatureManager::RemoveCreature(mgr_, c);
    EXPECT_EQ(mgr_->visCursor, nullptr);
    EXPECT_EQ(mgr_->creatures.tail, a);
    mgr_->UpdatePlayerVisibility(); // no player: nothing to pair, no fault
    EXPECT_EQ(mgr_->creatures.count, 1);
}

TEST_F(CreatureMgrTest, CountedActiveFollowsTheFlag) {
    Creature *a = New(), *b = New();
    CreatureManager::SetCountedActive(mgr_, a, 1);
    // A repeated call must not count the creature twice, or the removal below would leave the
    // total too high.
    CreatureManager::SetCountedActive(mgr_, a, 1); // no change
    CreatureManager::SetCountedActive(mgr_, b, 1);
    EXPECT_EQ(CreatureManager::GetActiveCount(mgr_, a), 2);
    // Removal takes a counted creature out of the total without a separate call to clear its flag.
    CreatureManager::RemoveCreature(mgr_, b);
    EXPECT_EQ(CreatureManager::GetActiveCount(mgr_, a), 1);
    EXPECT_EQ(CreatureManager::GetActiveCount(mgr_, nullptr), 0);
}

TEST_F(CreatureMgrTest, GlassMaterialsAreLentOnce) {
    EXPECT_EQ(CreatureManager::TakeGlassMaterial(mgr_), nullptr); // none made yet
    EXPECT_EQ(mgr_->glassMaterials[0].inUse, 0);
    std::vector<ZoMtl *> taken;
    // The addresses are 16 apart, so entry 3 is 0x1000 + 48 = 0x1030.
    for (int i = 0; i < CREATUREMGR_GLASS; i++)
        mgr_->glassMaterials[i].material = reinterpret_cast<ZoMtl *>(0x1000 + 16 * i);
    for (int i = 0; i < CREATUREMGR_GLASS; i++)
        taken.push_back(CreatureManager::TakeGlassMaterial(mgr_));
    EXPECT_EQ(taken[3], reinterpret_cast<ZoMtl *>(0x1030));
    EXPECT_EQ(CreatureManager::TakeGlassMaterial(mgr_), nullptr);
    // This is the only free entry, so the next take has to give it back.
    CreatureManager::ReturnGlassMaterial(mgr_, taken[7]);
    EXPECT_EQ(CreatureManager::TakeGlassMaterial(mgr_), taken[7]);
}

TEST_F(CreatureMgrTest, MessageTriggersAreFreeUntilGivenAreas) {
    CreatureMsgTrigger *t = CreatureManager::FreeMsgTrigger(mgr_);
    ASSERT_EQ(t, &mgr_->msgTriggers[0]);
    // One area is enough to make an entry taken: here A alone, below B alone for the rest.
    t->AreaA = reinterpret_cast<AIArea *>(0x10);
    EXPECT_EQ(CreatureManager::FreeMsgTrigger(mgr_), &mgr_->msgTriggers[1]);
    for (CreatureMsgTrigger &m : mgr_->msgTriggers)
        m.AreaB = reinterpret_cast<AIArea *>(0x10);
    EXPECT_EQ(CreatureManager::FreeMsgTrigger(mgr_), nullptr);
    mgr_->Reset();
    EXPECT_EQ(CreatureManager::FreeMsgTrigger(mgr_), &mgr_->msgTriggers[0]);
}

TEST_F(CreatureMgrTest, ALiveCreatureIsFoundByItsNameInAnyCase) {
    Creature *a = New();
    Creature *b = New();
    ASSERT_TRUE(a && b);
    a->aiBody.name = "aiLock_1";
    b->aiBody.name = "aiLock_2";
    EXPECT_EQ(CreatureManager::FindCreatureByName(mgr_, "AILOCK_2"), b);
    EXPECT_EQ(CreatureManager::FindCreatureByName(mgr_, "aiLock_1"), a);
    EXPECT_EQ(CreatureManager::FindCreatureByName(mgr_, "aiLock_3"), nullptr);
    EXPECT_EQ(CreatureManager::FindCreatureByName(mgr_, nullptr), nullptr);
    EXPECT_EQ(CreatureManager::FindCreatureByName(nullptr, "aiLock_1"), nullptr);
    a->aiBody.name = b->aiBody.name = nullptr;
}

TEST_F(CreatureMgrTest, APlacedCreatureIsFoundByItsPlacementsExactName) {
    AIPlacedCreature placed[2]{};
    std::memcpy(placed[0].name, "Guard", 6);
    // A comparison of this name must stop at the field's 16 characters, since no zero ends it.
    std::memcpy(placed[1].name, "Sentry_SixteenXY", 16); // fills the field, no terminator
    AILevelData level{};
    level.num_creatures = 2;
    level.creatures = placed;
    GameAI *g = nullptr;
    {
        zotest::ConsoleCapture quiet;
        g = static_cast<GameAI *>(ThingsAdd(new GameAI()));
    }
    ASSERT_EQ(TheGameAI, g);
    // loose never gets a placed_index. It comes first in the list, so finding guard shows that an
    // unplaced creature does not pass for placement 0.
    Creature *loose = New(), *guard = New(), *sentry = New(), *second = New();
    ASSERT_TRUE(loose && guard && sentry && second);
    EXPECT_EQ(CreatureManager::FindByPlacementName(mgr_, "Guard"), nullptr); // no level data yet
    g->levelData = &level;
    loose->aiBody.name = "Guard"; // a body's own name is not its placement's
    guard->ai.placed_index = 0;
    sentry->ai.placed_index = 1;
    second->ai.placed_index = 0;
    const struct {
        const char *name;
        Creature *found;
    } cases[] = {{"Guard", guard},
                 {"guard", nullptr},
                 {"Sentry_SixteenXY", sentry},
                 {"Sentry_Sixteen", nullptr},
                 {"", nullptr}};
    // The match is exact: other case, a shorter prefix and the empty name all find nothing.
    for (const auto &k : cases)
        EXPECT_EQ(CreatureManager::FindByPlacementName(mgr_, k.name), k.found) << k.name;
    EXPECT_EQ(CreatureManager::FindByPlacementName(mgr_, nullptr), nullptr);
    EXPECT_EQ(CreatureManager::FindByPlacementName(nullptr, "Guard"), nullptr);
    CreatureManager::RemoveCreature(mgr_, guard);
    // Two creatures share placement 0. The earlier one in the list was found, and once it is gone
    // the later one answers.
    EXPECT_EQ(CreatureManager::FindByPlacementName(mgr_, "Guard"), second);
    loose->aiBody.name = nullptr;
    // The level data is a local of this test, so the AI lets go of it before ThingsClear disposes
    // of the things.
    g->levelData = nullptr;
    ThingsClear();
}

} // namespace
