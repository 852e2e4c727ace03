// The creature record: the pool, creation, spawning, placement, the
// animation-request list and the named values.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "game/creatures/creature.h"
#include "gameapi/charsys/charbase.h"
#include "tests/game/creature_fixture.h"
#include "zomemblk.h"

namespace {

using gametest::Trapped;

// The definition stays a member because CreatureDefs.Add stores its address, so a created record's
// def points at def_ itself. A test may therefore change def_ after SetUp and later calls will
// read the new values. It is the one definition this fixture adds, which gives it index 0, the
// default that Make passes to Create.
class CreatureTest : public gametest::CreaturePoolFixture {
  protected:
    void SetUp() override {
        CreaturePoolFixture::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so its result has to be
        // checked here before the definition is registered on a half-built fixture.
        if (HasFatalFailure())
            return;
        def_ = CreatureDef{};
        def_.Name = "Skarel";
        def_.Health = 80;
        def_.Shield = 5;
        def_.Radius = 0.5f;
        def_.PushPriority = 2;
        def_.DieWaitMin = 2.0f;
        def_.DieWaitMax = 3.0f;
        def_.ChargeAttack.Range = 7.5f;
        def_.ShortRange = 11.0f;
        def_.JumpFlags = 7;
        CreatureDefs.Add(&def_);
    }
    // Takes a block from the pool and creates a creature in it, expecting no trap on the way. The
    // expectations aren't fatal, so a refused allocation is recorded and the code still goes on.
    // The last argument of Create is 0 for an ordinary creature; the player's record passes 1.
    Creature *Make(int defId = 0) {
        Creature *c = CreaturePoolAlloc();
        EXPECT_NE(c, nullptr);
        auto [traps, text] = Trapped([&] { Creature::Create(c, defId, 0); });
        EXPECT_EQ(traps, 0) << text;
        return c;
    }
    CreatureDef def_{};
};

// The pool hands out one block whose index equals PLAYERID. Create refuses that block with a
// message instead of a trap and leaves inUse at 0, because the id belongs to the player's own
// record, which doesn't come from the pool.
TEST_F(CreatureTest, ThePoolHoldsSixtyFourBlocksAndTheLastIsRefused) {
    std::vector<Creature *> blocks;
    for (int i = 0; i < CREATURE_POOL_BLOCKS; i++) {
        Creature *c = CreaturePoolAlloc();
        ASSERT_NE(c, nullptr) << i;
        blocks.push_back(c);
    }
    EXPECT_EQ(CreaturePoolAlloc(), nullptr);
    Creature *last = nullptr;
    // Searched by index, so the test makes no assumption about the order in which the pool hands
    // out its blocks.
    for (Creature *c : blocks)
        if (CreaturePoolIndex(c) == PLAYERID)
            last = c;
    ASSERT_NE(last, nullptr);
    auto [traps, text] = Trapped([&] { Creature::Create(last, 0, 0); });
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("Creature id >= PLAYERID"), std::string::npos);
    EXPECT_EQ(last->inUse, 0);
    // With every block returned, the check of the pool has to count the full number again.
    for (Creature *c : blocks)
        CreaturePoolFree(c);
    EXPECT_EQ(ZoMemBlkCheck(Creatures.pool), CREATURE_POOL_BLOCKS);
    // A record on the stack lies outside the pool's memory, so it has no index and gives -1.
    Creature outside{};
    EXPECT_EQ(CreaturePoolIndex(&outside), -1);
}

TEST_F(CreatureTest, CreationNeedsAValidDefinition) {
    Creature *c = CreaturePoolAlloc();
    // A definition id of -1 is turned down and leaves the record without a definition or the inUse
    // mark.
    Creature::Create(c, -1, 0);
    EXPECT_EQ(c->inUse, 0);
    EXPECT_EQ(c->def, nullptr);
    // With one definition registered, 5 is past the end. This is reported as text, without a trap,
    // and the block stays unused.
    auto [traps, text] = Trapped([&] { Creature::Create(c, 5, 0); });
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("Character type 5 not valid"), std::string::npos);
    EXPECT_EQ(c->inUse, 0);
}

TEST_F(CreatureTest, CreationFillsTheRecordFromItsDefinition) {
    Creature *c = Make();
    EXPECT_EQ(c->inUse, 1);
    EXPECT_EQ(c->id, CreaturePoolIndex(c));
    EXPECT_EQ(c->def, &def_);
    EXPECT_EQ(c->health, 80);
    EXPECT_EQ(c->maxHealth, 80);
    EXPECT_EQ(c->shield, 5);
    EXPECT_FLOAT_EQ(c->gravity, -19.6f);
    EXPECT_FLOAT_EQ(c->hoverHeight, 4.0f);
    EXPECT_EQ(c->aiBody.owner, c);
    EXPECT_EQ(c->aiBody.ai, &c->ai);
    EXPECT_EQ(c->ai.body, &c->aiBody);
    // The uid is the pool index moved up by 128, so the creature in block 3 has uid 131.
    EXPECT_EQ(c->aiBody.uid, c->id + 2 * 64);
    EXPECT_FLOAT_EQ(c->aiBody.radius, 0.5f);
    EXPECT_EQ(c->aiBody.flags, CREATURE_AI_CREATED | CREATURE_AI_ACTIVE);
    EXPECT_EQ(c->ai.placed_index, 255);
    // The 7 is the JumpFlags value that SetUp put into the definition.
    EXPECT_EQ(c->ai.cnx_types, 7u);
    EXPECT_EQ(c->terr.owner, c);
    EXPECT_TRUE(c->terr.flags & TERRCHAR_PUSH_OTHERS);
    EXPECT_EQ(c->terr.upSeekRate, FrameTiming.seek[SEEK_0_05]);
    // Both sides are cast to a plain pointer, so the test compares addresses whatever type the
    // owner field is declared with.
    EXPECT_EQ(static_cast<const void *>(c->owner.owner), static_cast<const void *>(c));
    EXPECT_EQ(c->owner.team, 1);
    EXPECT_EQ(c->owner.matrix, &c->terr.orient);
    EXPECT_EQ(c->owner.flags, 0x1u | 0x2 | 0x8 | 0x100);
    EXPECT_EQ(c->flags,
              CREATURE_TARGETABLE | CREATURE_PUSHABLE | (1u << 19) | (1u << 20) | (1u << 21));
    EXPECT_EQ(c->deathAnim, -1);
}

TEST_F(CreatureTest, ThePlayersRecordAndAnAbilityTarget) {
    def_.Flags = CDEF_ABILITYTARGET | CDEF_NOSHOCKWAVEIMPULSE;
    Creature player{};
    // The player's record is a local, not a pool block. The last argument of 1 gives it PLAYERID,
    // the id that Create refuses for a pool block, and team 2 where an ordinary creature gets team
    // 1.
    Creature::Create(&player, 0, 1);
    EXPECT_EQ(player.id, PLAYERID);
    EXPECT_EQ(player.isPlayer, 1);
    EXPECT_EQ(player.inUse, 1);
    EXPECT_EQ(player.owner.team, 2);
    EXPECT_EQ(player.owner.flags, 0x2u | 0x100 | 0x200 | 0x80 | 0x2000);
    EXPECT_TRUE(player.flags & CREATURE_NO_SHOCKWAVE_IMPULSE);
}

TEST_F(CreatureTest, InitialisationStartsALife) {
    Creature *c = Make();
    // A changed health shows that Init refills it from the definition: 3 goes back to 80.
    c->health = 3;
    const ZoVec at{1, 2, 3};
    Creature::Init(c, &at, 16384, "guard", nullptr, 0, nullptr, 0, 4);
    EXPECT_EQ(c->health, 80);
    EXPECT_EQ(c->setIndex, 4);
    EXPECT_EQ(c->yaw, 16384);
    EXPECT_EQ(c->ai.spawn_count, 1);
    EXPECT_TRUE(c->aiBody.flags & AIBODY_HAS_HOME);
    EXPECT_FLOAT_EQ(c->aiBody.view_distance, def_.ViewRange);
    // The wait is drawn from DieWaitMin up to but not including DieWaitMax, here 2 to 3 seconds,
    // so a range is checked instead of a value.
    EXPECT_GE(c->dieWait, 2.0f);
    EXPECT_LT(c->dieWait, 3.0f);
    // The centre isn't the spawn position itself: the record's local offset is added to it.
    EXPECT_FLOAT_EQ(c->terr.centre.y, 2.0f + c->terr.localOffset.y);
    // Angles count 65536 to the full turn, so a yaw of 16384 is 90 degrees.
    EXPECT_FLOAT_EQ(c->terr.orient.m[0][2], -1.0f); // turned a quarter
    for (const CreatureAttackState &s : c->attackState)
        EXPECT_EQ(s.lastTime, FLT_MAX);
    EXPECT_EQ(Creatures.defCounts[0], 1);
    // Creation had left a hover height of 4, which Init replaces.
    EXPECT_FLOAT_EQ(c->hoverHeight, 0.0f);
}

// The spawn count decides the place. The first spawn uses the placement's position; a later one
// uses the respawn locator if the record has one. In both, the creature's rank and slot in its
// group shift it by the placement's spacing.
TEST_F(CreatureTest, ARespawnComesBackAtTheLocatorTurnedByItsYaw) {
    AIPlacedCreature placed{};
    std::strcpy(placed.script, "guard");
    placed.pos = ZoVec{10, 0, 20};
    placed.yaw = 0;
    placed.spacing_x = 2.0f;
    placed.spacing_z = 3.0f;
    placed.creature_set = 2;
    placed.option_bits = 1;
    placed.view_distance = 33.0f;
    AILocator locator{};
    locator.pos = ZoVec{100, 0, 0};
    locator.yaw = 16384;
    AILevelData level{};
    level.num_creatures = 1;
    level.creatures = &placed;
    Creature *c = Make();
    c->ai.placed_index = 0;
    c->ai.group_rank = 1; // x -2 at the first slot's rank 1
    c->ai.group_slot = 1; // z -3
    c->ai.respawn_locator = &locator;
    Creature::RespawnAtPlacement(c, &level); // first spawn: at the placement
    // Rank 1 moves x by one spacing of 2, from 10 to 8, and slot 1 moves z by one spacing of 3,
    // from 20 to 17.
    EXPECT_FLOAT_EQ(c->aiBody.position.x, 8.0f);
    EXPECT_FLOAT_EQ(c->aiBody.position.z, 17.0f);
    EXPECT_EQ(c->setIndex, 2);
    EXPECT_FLOAT_EQ(c->aiBody.view_distance, 33.0f);
    EXPECT_TRUE(c->ai.move_flags & (1ull << 7));
    EXPECT_TRUE(c->ai.move_flags & (1ull << 17));
    EXPECT_TRUE(c->aiBody.flags & CREATURE_AI_SPAWNED_PLACED);
    Creature::RespawnAtPlacement(c, &level); // then at the locator
    // The expected offset goes through the same rotation function, so the test doesn't fix the
    // direction in which a yaw turns.
    ZoVec turned;
    const ZoVec offset{-2, 0, -3};
    ZoVecRotateY(&turned, &offset, 16384);
    EXPECT_FLOAT_EQ(c->aiBody.position.x, 100.0f + turned.x);
    EXPECT_FLOAT_EQ(c->aiBody.position.z, turned.z);
    EXPECT_EQ(c->aiBody.yaw, 16384);
    EXPECT_EQ(c->ai.spawn_count, 2);
    // The level holds one placement, so index 1 is out of range. The call then does nothing, which
    // the unchanged spawn count shows.
    c->ai.placed_index = 1; // outside the level's placements
    Creature::RespawnAtPlacement(c, &level);
    EXPECT_EQ(c->ai.spawn_count, 2);
}

TEST_F(CreatureTest, PlacingTakesTheRotatedOffsetAndAnIdentityRotation) {
    Creature *c = Make();
    VuMtx locator{};
    ZoMtxRotationZ(&locator, 16384); // the local up becomes sideways
    locator.m[3][0] = 5.0f;
    locator.m[3][1] = 6.0f;
    locator.m[3][2] = 7.0f;
    Creature::PlaceAt(c, &locator);
    ZoVec expect;
    const ZoVec local{c->terr.localOffset.x, c->terr.localOffset.y, c->terr.localOffset.z};
    ZoVecMtxTransform(&expect, &local, &locator);
    EXPECT_FLOAT_EQ(c->placeMtx.m[3][0], expect.x);
    EXPECT_FLOAT_EQ(c->placeMtx.m[3][1], expect.y);
    // Without a turned locator the offset would leave x at 5, and a placement that merely copied
    // the locator's position would pass for x. This line makes sure that the rotation matters.
    EXPECT_NE(expect.x, 5.0f);
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(c->placeMtx.m[r][k], r == k ? 1.0f : 0.0f);
    EXPECT_TRUE(c->flags & CREATURE_PLACED);
    EXPECT_EQ(c->terr.onGround, 1);
    // PlaceAt stores the placement matrix; SnapToPlacement then moves the body's centre to that
    // matrix's position.
    Creature::SnapToPlacement(c);
    EXPECT_FLOAT_EQ(c->terr.centre.z, expect.z);
}

// The list is sorted by priority, highest in front, and the oldest comes first among equals. The
// arguments after the list are kind, set, animation, mode, priority and lifetime, and the expiry
// is the play time plus the lifetime.
TEST_F(CreatureTest, AnimationRequestsKeepPriorityOrder) {
    AnimRequestList list{};
    GameSys.playTime = 10.0f;
    AnimRequestListAdd(&list, 0, 0, CANIM_WALK, 0, 1, 1.0f);
    AnimRequestListAdd(&list, 0, 0, CANIM_RUN, 0, 1, 1.0f);
    EXPECT_EQ(list.requests[0].anim, CANIM_WALK); // equal: the older in front
    AnimRequestListAdd(&list, 1, 0, 42, 3, 2, 1.0f);
    EXPECT_EQ(list.requests[0].anim, 42);
    GameSys.playTime = 20.0f;
    AnimRequestListAdd(&list, 0, 2, CANIM_RUN, 5, 1, 4.0f); // equal priority: unchanged
    // The order is now 42, walk, run, so the run request is at index 2. It still expires at 10 + 1
    // = 11, since a repeat of equal priority doesn't renew it.
    EXPECT_FLOAT_EQ(list.requests[2].expiry, 11.0f);
    EXPECT_EQ(list.requests[2].mode, 0);
    // The same animation with priority 9 above 1 replaces the old entry and moves to the front, so
    // the count stays 3. Its new expiry is 20 + 4 = 24.
    AnimRequestListAdd(&list, 0, 2, CANIM_RUN, 5, 9, 4.0f); // higher: replaced, set kept
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.requests[0].anim, CANIM_RUN);
    EXPECT_EQ(list.requests[0].set, 0);
    EXPECT_EQ(list.requests[0].mode, 5);
    EXPECT_FLOAT_EQ(list.requests[0].expiry, 24.0f);
    // Each filler needs its own animation number: a repeat of equal priority adds no entry, the
    // count would stand still and the loop wouldn't end.
    for (int i = 0; list.count < ANIMREQUEST_MAX; i++)
        AnimRequestListAdd(&list, 1, 0, 100 + i, 0, 0, 1.0f);
    // Even priority 99 doesn't push out an entry of a full list.
    AnimRequestListAdd(&list, 1, 0, 500, 0, 99, 1.0f); // full: dropped
    EXPECT_EQ(list.requests[0].anim, CANIM_RUN);
}

TEST_F(CreatureTest, RequestsTakeTheKindsDefaultPriorityAndExpire) {
    Creature *c = Make();
    GameSys.playTime = 1.0f;
    // A priority of -1 asks for the default of the animation kind. Death has 4 and so passes the
    // walk that was requested earlier.
    Creature::RequestAnimKind(c, 1, CANIM_WALK, 0, -1, 0.5f);
    Creature::RequestAnimId(c, 7, CANIM_DEATH, 0, -1, 2.0f);
    ASSERT_EQ(c->animRequests.count, 2);
    EXPECT_EQ(c->animRequests.requests[0].anim, 7);
    EXPECT_EQ(c->animRequests.requests[0].priority, 4);
    // The walk expires at 1.0 + 0.5 = 1.5, and a request is dropped as soon as the time reaches
    // its expiry. The death request lasts until 3.0 and stays.
    GameSys.playTime = 1.5f;
    AnimRequestListApply(c);
    EXPECT_EQ(c->animRequests.count, 1);
    Creature::RequestAnimByName(c, "walk", "walk", 1.0f, -1.0f); // no character: nothing
    EXPECT_EQ(c->animRequests.count, 1);
}

TEST_F(CreatureTest, TheFrontRequestStartsItsGroupAndGoesOnceItPlays) {
    static const char strings[] = "!\0idle\0shoot\0";
    // The first number of each group is where its name starts in the string block: "idle" at 2,
    // after the one-letter string and its terminator, and "shoot" at 7.
    CHARANIMGROUP groups[2] = {{2, 0, 0}, {7, 0, 0}};
    CHARDEF chars{};
    chars.strings = const_cast<char *>(strings);
    chars.groups = groups;
    chars.groupCount = 2;
    CHARINST inst{};
    inst.def = &chars;
    inst.cur.group = inst.next.group = -1;
    Creature *c = Make();
    c->charInst = &inst;
    // Maps the walk kind in set 1 to group 0, which the request by kind needs further down.
    def_.Anims[1][CANIM_WALK] = 0;
    GameSys.playTime = 1.0f;
    Creature::RequestAnimId(c, 1, CANIM_DEATH, CHARSETANIM_DIRECT, 3, 2.0f);
    Creature::RequestAnimKind(c, 1, CANIM_WALK, CHARSETANIM_DIRECT, 1, 2.0f);
    // One call starts the front request at most. The request with priority 3 goes first and the
    // walk waits for the next call.
    AnimRequestListApply(c);
    EXPECT_EQ(inst.cur.group, 1) << "a group id as it stands";
    ASSERT_EQ(c->animRequests.count, 1) << "started, so taken off";
    AnimRequestListApply(c);
    EXPECT_EQ(inst.cur.group, 0) << "a kind through the definition's set";
    EXPECT_EQ(c->animRequests.count, 0);
    Creature::RequestAnimId(c, 5, CANIM_DEATH, 0, 3, 0.5f); // no such group
    AnimRequestListApply(c);
    EXPECT_EQ(inst.cur.group, 0);
    EXPECT_EQ(c->animRequests.count, 1) << "kept until it expires";
    GameSys.playTime = 1.5f;
    AnimRequestListApply(c);
    EXPECT_EQ(c->animRequests.count, 0);
    // The instance is a local that ends before the fixture is torn down, so the record must not
    // keep its address.
    c->charInst = nullptr;
}

TEST_F(CreatureTest, NamedValues) {
    Creature *c = Make();
    float v = -1;
    EXPECT_TRUE(Creature::GetNamedValue(c, "shortrange", &v));
    EXPECT_FLOAT_EQ(v, 11.0f);
    EXPECT_TRUE(Creature::GetNamedValue(c, "LongAttackRange", &v));
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_TRUE(Creature::GetNamedValue(c, "ShortAttackRange", &v));
    EXPECT_FLOAT_EQ(v, 0.0f);
    // The jump range is read from ChargeAttack.Range, not from a field with a matching name.
    EXPECT_TRUE(Creature::GetNamedValue(c, "JumpAttackRange", &v));
    EXPECT_FLOAT_EQ(v, 7.5f);
    // "Health" is a fraction of the maximum, 20 / 80 = 0.25, while "HealthVal" gives the number
    // itself. A maximum of 0 gives 0 and isn't divided by.
    c->health = 20;
    EXPECT_TRUE(Creature::GetNamedValue(c, "Health", &v));
    EXPECT_FLOAT_EQ(v, 0.25f);
    c->maxHealth = 0;
    EXPECT_TRUE(Creature::GetNamedValue(c, "Health", &v));
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_TRUE(Creature::GetNamedValue(c, "HealthVal", &v));
    EXPECT_FLOAT_EQ(v, 20.0f);
    EXPECT_FALSE(Creature::GetNamedValue(c, "Speed", &v));
}

TEST_F(CreatureTest, RemovingACreatureClearsReferencesToIt) {
    Creature *a = Make();
    Creature *b = Make();
    a->link.next = b;
    b->lastAttacker = a;
    b->killer = a;
    a->lastAttacker = b;
    // Both references to a sit in b and are cleared. What a itself refers to is left alone.
    EXPECT_EQ(CreatureListRemoveDependancies(a, 2, a), 1);
    EXPECT_EQ(b->lastAttacker, nullptr);
    EXPECT_EQ(b->killer, nullptr);
    EXPECT_EQ(a->lastAttacker, b);
    const int free = Creatures.pool->blkfree;
    // The second argument decides whether the block goes back to the pool: with 1 the free count
    // grows by one, with 0 it stays as it was.
    Creature::Destroy(b, 1);
    EXPECT_EQ(Creatures.pool->blkfree, free + 1);
    Creature::Destroy(a, 0);
    EXPECT_EQ(Creatures.pool->blkfree, free + 1);
}

} // namespace
