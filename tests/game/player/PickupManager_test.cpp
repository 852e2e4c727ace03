// The pickup manager in the sample level (its "Kelo" splines), and the
// player's side of pickups: health and mask loss, heroes, awards, Gold mode
// and launches.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <vector>

#include "game/cutscene/CutSceneManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "game/levels/RadarManager.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PickupManager.h"
#include "game/player/pickup_local.h"
#include "game/services/EffectsManager.h"
#include "game/player/player_local.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "zomtl.h"
#include "tests/common/fatal_trap.h"
#include "tests/common/gui_fixture.h"
#include "tests/game/game_state.h"
#include "tests/game/quiet_world.h"
#include "tests/game/player_fixture.h"
#include "samplelevel.h"
#include "game/world/levelworld.h"

namespace {

// Runs the player and the pickup manager together in the sample level. Subclasses change what is
// added around the manager by overriding AddThings.
class PickupTest : public gametest::SamplePlayerFixture {
  protected:
    void AddThings() override {
        // The pickup manager's Update needs the radar, so it is present unless a subclass clears
        // the switch before calling this.
        if (withRadar_)
            ThingsAdd(new RadarManager(&top_, end_));
        pickups_ = static_cast<PickupManager *>(ThingsAdd(new PickupManager(&top_, end_)));
    }
    void Frame(uint32_t buttons = 0) {
        GameControls c{};
        c.buttons = buttons;
        // Nothing else here advances the play time, so each frame adds its own step. The player
        // updates before the pickups, which then measure against its new position.
        GameSys.playTime += FrameTiming.dt;
        player_->Update(&c, nullptr);
        pickups_->Update(&c, nullptr);
    }
    // Returns the first record of the kind, or null when there is none. The pointer goes straight
    // into the manager's array, so tests can move a pickup or mark it collected through it.
    PickupRecord *Find(int kind) {
        for (int i = 0; i < pickups_->recordCount; i++)
            if (pickups_->records[i].kind == kind)
                return &pickups_->records[i];
        return nullptr;
    }
    int ActiveEffects() const {
        int n = 0;
        for (const CollectEffect &e : pickups_->effects)
            n += e.active != 0;
        return n;
    }
    bool withRadar_ = true;
    PickupManager *pickups_ = nullptr;
};

struct NameCase {
    const char *name;
    int kind, cls, bonus;
};

// A name yields a kind, a class and a bonus number, with -1 for a missing kind or number.
// "KeloBonusCanister07" gives 19, 2 and 7, while the trailing letter in "9x" costs that name its
// number. "KeloMask" has no kind of its own but still reports class 1.
TEST(PickupNames, SelectTheKind) {
    const NameCase cases[] = {
        {"KeloType3", 3, 0, -1},           {"KeloType7", -1, 0, -1},
        {"KeloTypeX", -1, 0, -1},          {"KeloHealth", PICKUP_HEALTH, 0, -1},
        {"KeloPelzoGold", 25, 0, -1},      {"KeloCanister", PICKUP_CANISTER, 2, -1},
        {"KeloBonusCanister07", 19, 2, 7}, {"KeloCanisterBonus9x", 19, 2, -1},
        {"KeloMaskBlue", 101, 1, -1},      {"KeloMask", -1, 1, -1},
        {"KeloMaskNext", 106, 1, -1},      {"Kelo", PICKUP_PELZO_SILVER, 0, -1},
    };
    for (const NameCase &k : cases) {
        SCOPED_TRACE(k.name);
        // No case expects a bonus of 0, so a call that forgot to write -1 would be noticed.
        int cls = 0, bonus = 0;
        EXPECT_EQ(PickupKindFromName(k.name, &cls, &bonus), k.kind);
        EXPECT_EQ(cls, k.cls);
        EXPECT_EQ(bonus, k.bonus);
    }
}

// For masks the index is the kind less 100, so 106 gives 6. 107 is one past the last mask, and 6
// is a kind that has no award; both are refused.
TEST(PickupNames, AwardsCoverOnlyKnownKinds) {
    int c = 0, i = 0;
    EXPECT_TRUE(PickupKindToAward(22, &c, &i));
    EXPECT_EQ(c, AWARD_KELO);
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(PickupKindToAward(106, &c, &i));
    EXPECT_EQ(i, 6);
    EXPECT_FALSE(PickupKindToAward(6, &c, &i));
    EXPECT_FALSE(PickupKindToAward(107, &c, &i));
}

TEST_F(PickupTest, PlacesTheSampleLevelsPickups) {
    ASSERT_EQ(pickups_->recordCount, 6);
    ASSERT_NE(Find(PICKUP_KELO2), nullptr); // "PelzoGold" with the new Kelo
    // Plain canisters number from 100 by their point on the spline, whereas a bonus canister takes
    // the number in its name.
    EXPECT_EQ(Find(PICKUP_CANISTER)->canister, 100);
    EXPECT_EQ(Find(PICKUP_BONUS_CANISTER)->canister, 7);
    EXPECT_EQ(Find(PICKUP_BONUS_CANISTER)->cls, 2);
    EXPECT_EQ(Find(PICKUP_MASK)->cls, 1);
    ASSERT_NE(Find(PICKUP_MASK + 6), nullptr); // "KeloMaskNext": the level's own mask
    EXPECT_EQ(pickups_->maskCount, 2);
    // Just the bonus canister enters this list; the plain one is left out.
    EXPECT_EQ(Pickups.levelBonusCount, 1);
    EXPECT_EQ(Pickups.levelBonus[0], 7);
}

// With the effects manager and its things scene the pickups have their models.
class PickupDrawTest : public PickupTest {
  protected:
    // The things scene and the effects manager go in ahead of the pickup manager, which takes its
    // models and materials from them.
    void AddThings() override {
        gametest::UseThingsScene();
        ThingsAdd(new CutSceneManager());
        ThingsAdd(new EffectsManager());
        PickupTest::AddThings();
    }
};

TEST_F(PickupDrawTest, ThePlacedPickupsTakeTheThingsScenesModelsAndTierMaterials) {
    ASSERT_NE(theEffectsManager, nullptr);
    const PickupRecord *canister = Find(PICKUP_CANISTER);
    ASSERT_NE(canister, nullptr);
    EXPECT_STREQ(ZoSpecialGetName(canister->model), "Canister_Chrome");
    EXPECT_STREQ(ZoSpecialGetName(Find(PICKUP_BONUS_CANISTER)->model), "Canister_Blue");
    const PickupRecord *kelo = Find(PICKUP_KELO2);
    ASSERT_NE(kelo->model, nullptr);
    // The model points into the effects manager's array, so the difference is its index there. The
    // exact shape is left open: any index from 0 to PICKUP_SMALL_LAST will do.
    const ptrdiff_t shape = kelo->model - theEffectsManager->thingSpecials;
    EXPECT_TRUE(shape >= 0 && shape <= PICKUP_SMALL_LAST) << shape;
    EXPECT_EQ(kelo->overrideMtl, theEffectsManager->palette[4]); // "Gold", tier 2
    EXPECT_EQ(Find(PICKUP_MASK)->model, nullptr);                // drawn as the hero's mask
    // Kinds the scene has no special for have no model.
    EXPECT_EQ(PickupKindSpecial(PICKUP_KELO1), nullptr);
    // -1 and EFFECTS_THING_SPECIALS lie just outside the two ends of the array, so neither may be
    // used as an index.
    EXPECT_EQ(PickupKindSpecial(-1), nullptr);
    EXPECT_EQ(PickupKindSpecial(EFFECTS_THING_SPECIALS), nullptr);
    EXPECT_EQ(PickupTierMaterial(3), nullptr);
    EXPECT_EQ(PickupTierMaterial(0), theEffectsManager->palette[3]);
}

TEST_F(PickupDrawTest, ACollectedPieceFliesWithItsModel) {
    PickupRecord *kelo = Find(PICKUP_KELO2);
    ASSERT_NE(kelo, nullptr);
    // With no other effect running, the collected piece takes slot 0 and carries the record's
    // model and override material along.
    pickups_->CollectStatic(kelo);
    ASSERT_EQ(ActiveEffects(), 1);
    EXPECT_EQ(pickups_->effects[0].model, kelo->model);
    EXPECT_EQ(pickups_->effects[0].overrideMtl, kelo->overrideMtl);
    EXPECT_EQ(pickups_->effects[0].category, AWARD_KELO);
    pickups_->effects[0].active = 0;
}

// The radius itself is outside: a Kelo at 5.0 stays and one at 4.9 is taken, and for a canister
// the same holds at 2.0 and 1.9.
TEST_F(PickupTest, CollectsWithinTheClassRadius) {
    struct Case {
        int kind;
        float distance;
        int collected;
    };
    for (const Case &k : {Case{PICKUP_KELO2, 5.0f, 0}, Case{PICKUP_KELO2, 4.9f, 1},
                          Case{PICKUP_CANISTER, 2.0f, 0}, Case{PICKUP_CANISTER, 1.9f, 1}}) {
        SCOPED_TRACE(k.distance);
        pickups_->Reset();
        // Every record is lifted far away first, so that the one moved back is the only one that
        // could be collected.
        for (int i = 0; i < pickups_->recordCount; i++)
            pickups_->records[i].position.y = 1000.0f; // out of reach
        PickupRecord *r = Find(k.kind);
        const VuVec &p = player_->Position();
        // The offset is along x alone, which makes the distance to the player exactly the case's
        // number.
        r->position = VuVec{p.x + k.distance, p.y, p.z, 1};
        pickups_->Update(nullptr, nullptr);
        EXPECT_EQ(r->collected, k.collected);
    }
}

TEST_F(PickupTest, CanisterNumbersStayInTheirTables) {
    PickupRecord r{};
    // 100 + 28 = 128 would not fit a signed byte, so the number needs the wider type.
    r.canister = int16_t(PICKUP_PLAIN_FIRST + 28); // the 29th point of a plain spline
    EXPECT_EQ(r.canister, 128);
    PickupMarkCanister(7); // a bonus number below the words: warned, nothing written
    for (uint32_t w : Pickups.bonusWords)
        EXPECT_EQ(w, 0u);
    // Plain and bonus numbers go to separate tables, each counted from its own first number: 128
    // is plain word 28, and 81 is bonus word 0.
    PickupMarkCanister(128);
    EXPECT_EQ(Pickups.plainWords[28], 1u);
    PickupMarkCanister(81);
    EXPECT_EQ(Pickups.bonusWords[0], 1u);
}

// The hook's lambda captures nothing, so the position it reports has to come from a global.
int gUnlockPosition = -1;
// A position of 8 becomes row 1, column 2 of the character grid, which fits six columns to a row.
// The bonus canister ignores the position and uses its own number, 7, as the column of the mask
// grid.
TEST_F(PickupTest, QueuesTheCollectedCanistersUnlocks) {
    Pickups.hooks.unlockPosition = [] { return gUnlockPosition; };
    for (int position : {8, -1}) {
        SCOPED_TRACE(position);
        gUnlockPosition = position;
        // Entries pile up in this global queue, so each pass empties it before counting.
        Unlock.queueCount = 0;
        Find(PICKUP_CANISTER)->collected = 1;
        Find(PICKUP_BONUS_CANISTER)->collected = 1;
        pickups_->QueueCanisterUnlocks();
        // Records keep their spline order: the plain canister comes first.
        if (position < 0) {
            // With no position left for the plain canister, the walk ends there, and the bonus
            // canister behind it is not queued either.
            EXPECT_EQ(Unlock.queueCount, 0);
            continue;
        }
        ASSERT_EQ(Unlock.queueCount, 2);
        const UnlockQueueEntry &plain = Unlock.queue[0], &bonus = Unlock.queue[1];
        EXPECT_EQ(plain.grid, UNLOCK_GRID_CHARACTERS);
        EXPECT_EQ(plain.row, 1);
        EXPECT_EQ(plain.column, 2);
        EXPECT_EQ(plain.part, 0);
        EXPECT_EQ(bonus.grid, UNLOCK_GRID_MASKS);
        EXPECT_EQ(bonus.row, 0);
        EXPECT_EQ(bonus.column, 7);
        EXPECT_EQ(bonus.value, 1);
    }
    Unlock.queueCount = 0;
}

// A level whose exit the hero has reached wherever it stands.
class ExitWorld : public gametest::QuietWorld {
  public:
    // Ignores the position, so a test decides the moment of arrival by setting reached.
    int IsExitReached(const VuVec &) override { return reached; }
    int reached = 0;
};

TEST_F(PickupTest, TheLevelExitQueuesTheCanistersUnlocksOnce) {
    Pickups.hooks.unlockPosition = [] { return gUnlockPosition; };
    ExitWorld world;
    // The two cases at -1 differ in the plain canister alone. When it was collected it comes
    // first, finds no position and ends the queueing, so nothing is queued; when it was not, the
    // bonus canister is reached and queued.
    struct Case {
        int position;
        bool plain, bonus;
        int queued;
    } cases[] = {
        {8, true, true, 2}, {-1, true, true, 0}, {-1, false, true, 1}, {8, false, false, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.position);
        gUnlockPosition = k.position;
        Unlock.queueCount = 0;
        // The timer left from the previous pass would block this one's exit.
        player_->levelExitTimer = 0.0f;
        Find(PICKUP_CANISTER)->collected = k.plain;
        Find(PICKUP_BONUS_CANISTER)->collected = k.bonus;
        world.reached = 0;
        // The first call runs with the exit out of reach, to show that collected canisters alone
        // queue nothing.
        player_->UpdateLevelExit();
        EXPECT_EQ(Unlock.queueCount, 0); // not there yet
        world.reached = 1;
        player_->UpdateLevelExit();
        EXPECT_FLOAT_EQ(player_->levelExitTimer, 5.0f);
        ASSERT_EQ(Unlock.queueCount, k.queued);
        if (k.queued == 1) {
            EXPECT_EQ(Unlock.queue[0].grid, UNLOCK_GRID_MASKS);
            EXPECT_EQ(Unlock.queue[0].row, 0);
            EXPECT_EQ(Unlock.queue[0].column, 7);
        }
        player_->UpdateLevelExit(); // the timer holds it to one exit
        EXPECT_EQ(Unlock.queueCount, k.queued);
    }
    Unlock.queueCount = 0;
}

// The exit writes the current level into the game state, and raises the status load flag only if
// that level has an unlock other than -1.
TEST_F(PickupTest, TheLevelExitRecordsTheLevelAndRaisesTheStatusLoadForAnUnlock) {
    ExitWorld world;
    world.reached = 1;
    static LevelList list;
    // The level list is global, so the real one is put aside here and put back at the end for the
    // tests that follow.
    LevelList *const held = Levels.list;
    for (int unlock : {8, -1}) {
        SCOPED_TRACE(unlock);
        list = LevelList{};
        list.current = 2;
        // The bonus is looked up by the current level, so it has to sit at index 2 to match the
        // line above.
        list.unlockBonus[2] = unlock;
        Levels.list = &list;
        // Cleared on each pass, or the values set by the first would satisfy the checks of the
        // second.
        GameSys.levelComplete = GameSys.completedLevel = 0;
        GenFlags[GF_TestStatusLoad] = 0;
        player_->levelExitTimer = 0.0f;
        player_->UpdateLevelExit();
        EXPECT_EQ(GameSys.levelComplete, 1);
        EXPECT_EQ(GameSys.completedLevel, 2);
        EXPECT_EQ(GenFlags[GF_TestStatusLoad], unlock != -1 ? 1 : 0);
    }
    Levels.list = held;
    GenFlags[GF_TestStatusLoad] = 0;
    GameSys.levelComplete = GameSys.completedLevel = 0;
    Unlock.queueCount = 0;
}

// The glass materials are made once and shared through Pickups. Destroying a manager must leave
// them alone, since the next one hands out the same pointers.
TEST_F(PickupTest, GlassMaterialsOutliveEachManager) {
    // Room for all the materials, with 64 bytes to spare for alignment. It is static because
    // Pickups goes on pointing into it after the test.
    alignas(16) static uint8_t buffer[PICKUP_GLASS * sizeof(ZoMtl) + 64];
    // Pool addresses are held in 32 bits, so the buffer has to lie at an address that fits.
    PoolRecord top = uint32_t(uintptr_t(buffer));
    PickupOnceInit(&top, uint32_t(uintptr_t(buffer + sizeof buffer)));
    ASSERT_NE(Pickups.glass[PICKUP_GLASS - 1], nullptr);
    const uint32_t flags = Pickups.glass[0]->flags;
    delete new PickupManager(&top_, end_); // one level's manager
    auto *next = new PickupManager(&top_, end_);
    EXPECT_EQ(Pickups.glass[0]->flags, flags); // still made, not released
    // Each material is handed out once and in order; after the last, the answer is null.
    for (int i = 0; i < PICKUP_GLASS; i++)
        EXPECT_EQ(next->GetGlassMaterial(), Pickups.glass[i]);
    EXPECT_EQ(next->GetGlassMaterial(), nullptr);
    delete next;
    // The managers made here took over the global pointer, so the fixture's own is put back.
    thePickupManager = pickups_;
}

class PickupNoRadarTest : public PickupTest {
  protected:
    void AddThings() override {
        // Has to be cleared before the base class runs, because that is where it is read.
        withRadar_ = false;
        PickupTest::AddThings();
    }
};

TEST_F(PickupNoRadarTest, UpdateStopsWithoutTheRadar) {
    // Counts the fatal report so that the test can go on past it and look at the state.
    zotest::FatalTrap trap;
    const float bob = pickups_->bobTime;
    pickups_->Update(nullptr, nullptr);
    EXPECT_EQ(trap.count(), 1);
    // An unchanged bob time shows that Update returned before it advanced anything.
    EXPECT_EQ(pickups_->bobTime, bob);
}

struct DropCase {
    int small, kelo1, kelo2, kelo3;
};

// The first 15 small pieces stay single and the rest is counted into larger ones. For 45, the 30
// left over make one of 25 and one of 5; for 50, the 35 left over make one of 25 and two of 5.
TEST_F(PickupTest, DropsRecountSmallPieces) {
    for (const DropCase &k :
         {DropCase{19, 15, 4, 0}, DropCase{45, 15, 1, 1}, DropCase{50, 15, 2, 1}}) {
        SCOPED_TRACE(k.small);
        PickupDrop d{};
        d.small = k.small;
        d.awardMode = -1;
        pickups_->SpawnDrop(&d);
        // The small pieces have been moved into the other counts, so leaving them here would drop
        // them twice.
        EXPECT_EQ(d.small, 0);
        EXPECT_EQ(d.kelo[0], k.kelo1);
        EXPECT_EQ(d.kelo[1], k.kelo2);
        EXPECT_EQ(d.kelo[2], k.kelo3);
    }
}

// No piece is lost when the nodes run out: of 100, 75 become nodes and the other 25 fly off as
// collect effects.
TEST_F(PickupTest, ABurstOfAHundredMakes75Nodes) {
    VuMtx at;
    ZoMtxIdentity(&at);
    at.m[3][1] = 3;
    pickups_->SpawnPickups(&at, 100, nullptr, -1, PICKUP_KELO1, 0.0f, 1, 2, 1, 2, 5.0f);
    EXPECT_EQ(pickups_->nodeCount, 75);
    EXPECT_EQ(ActiveEffects(), 25);
    // A burst's direction could go wrong by a division by zero, so each node's velocity is checked
    // for being finite.
    for (DynamicPickupNode *n = pickups_->head; n; n = n->next)
        ASSERT_TRUE(std::isfinite(n->velocity.x) && std::isfinite(n->velocity.z));
    pickups_->Reset();
    EXPECT_EQ(pickups_->nodeCount, 0);
}

TEST_F(PickupTest, AnAutoPickupAreaAwardsAtOnce) {
    // Makes every place an automatic pickup area, so nothing may land as a node.
    Pickups.hooks.inAutoPickupArea = [](const VuVec &) { return 1; };
    VuMtx at;
    ZoMtxIdentity(&at);
    const float kelo = player_->keloCount;
    pickups_->SpawnPickups(&at, 40, nullptr, 0, PICKUP_KELO1, 1.0f, 1, 2, 1, 2, 5.0f);
    EXPECT_EQ(pickups_->nodeCount, 0);
    // Of the 40 pieces, 32 fill the effect slots. The other 8 have no slot to fly in and are added
    // to the count directly, one each.
    EXPECT_EQ(ActiveEffects(), 32);
    EXPECT_EQ(player_->keloCount, kelo + 8); // no slot left: counted at once
}

// What counts as a floor depends on how far the normal points up: 0.6 is enough to rest on, 0.5 is
// still a wall that pushes the piece away.
TEST(PickupBounces, FloorsRestWallsPush) {
    struct Case {
        float normalY;
        int atRest;
        float vx;
    };
    for (const Case &k : {Case{0.5f, 0, 0.1f}, Case{0.6f, 1, -1.0f}}) {
        SCOPED_TRACE(k.normalY);
        DynamicPickupNode n{};
        n.bounce = 3;
        n.velocity = VuVec{-1, -2, 0, 0};
        // Completes the normal to unit length; for 0.6 this gives 0.8.
        const float nx = std::sqrt(1 - k.normalY * k.normalY);
        PickupBounce(&n, VuVec{nx, k.normalY, 0, 0});
        EXPECT_EQ(n.atRest, uint64_t(k.atRest));
        if (k.atRest) {
            EXPECT_FLOAT_EQ(n.velocity.y, 0); // the world up axis, restitution 0
            EXPECT_FLOAT_EQ(n.velocity.x, k.vx);
        } else {
            // The wall takes out the speed into it and adds a push of 0.1 along the normal. With
            // nx about 0.866, vn is about -1.866, so x goes from -1 to roughly -1 + 1.616 + 0.087
            // = 0.70.
            const float vn = -1 * nx + -2 * k.normalY;
            EXPECT_NEAR(n.velocity.x, -1 - vn * nx + 0.1f * nx, 1e-5f);
        }
    }
}

TEST_F(PickupTest, AMaskPieceNeverExpires) {
    VuMtx at;
    ZoMtxIdentity(&at);
    // Out of the player's reach, so that the piece cannot leave the list by being collected.
    at.m[3][1] = 50; // far above the player
    pickups_->CreateDynamicPickup(PICKUP_MASK + 2, &at, VuVec{0, 0, 0, 0}, 1, -1, 0.5f);
    // Sixty updates are about two seconds at 30 frames a second, well past the lifetime of 0.5.
    // The lifetime must not even count down.
    ASSERT_EQ(pickups_->nodeCount, 1);
    for (int i = 0; i < 60; i++)
        pickups_->Update(nullptr, nullptr);
    ASSERT_EQ(pickups_->nodeCount, 1);
    EXPECT_FLOAT_EQ(pickups_->head->lifetime, 0.5f);
    EXPECT_GE(pickups_->head->tumble, 4u);
}

TEST_F(PickupTest, CollectEffectsStartAndArrive) {
    VuMtx at;
    ZoMtxIdentity(&at);
    at.m[3][2] = 0.1f; // right in front of the camera
    pickups_->StartCollectEffect(0, &at, VuVec{0, 0, 0, 0}, nullptr, nullptr, AWARD_HEALTH, -1);
    EXPECT_FLOAT_EQ(pickups_->effects[0].scale, 1.0f);
    // On its HUD point: the smallest shrink rate and no NaN on the way.
    const VuVec hud = Pickups.hudPoints[AWARD_PELZO];
    // The screen position comes from dividing by the depth. At depth 2, doubling x and y puts the
    // piece exactly on its HUD point, so there is no distance left to fly.
    at.m[3][0] = hud.x * 2;
    at.m[3][1] = hud.y * 2;
    at.m[3][2] = 2;
    pickups_->StartCollectEffect(1, &at, VuVec{0, 0, 0, 0}, nullptr, nullptr, AWARD_PELZO, 0);
    // The rate is held above zero even for a flight of no length.
    EXPECT_FLOAT_EQ(pickups_->effects[1].shrinkRate, 0.00001f);
    const int pelzo = player_->pelzoCount;
    // One update is enough to arrive: the slot is freed and the award of one Pelzo is counted at
    // that moment, not at the start.
    pickups_->UpdateCollectEffect(1);
    EXPECT_EQ(pickups_->effects[1].active, 0);
    EXPECT_EQ(player_->pelzoCount, pelzo + 1);
    pickups_->effects[0].active = 0;
}

TEST_F(PickupTest, AMaskFacingAwayTurnsInPlaceUntilItFaces) {
    // The hero is made unavailable first, so that the award at the end can be seen as this value
    // going to zero.
    player_->slotUnavailable[HERO_GREEN] = 1.0f;
    const VuVec hud = Pickups.hudPoints[AWARD_MASK];
    VuMtx at;
    ZoMtxIdentity(&at);
    // Negating both the x and z axes is a half turn about y, which keeps the matrix a rotation and
    // not a mirror image.
    at.m[2][2] = -1; // facing away from the face
    at.m[0][0] = -1;
    // Already on its HUD point, so the turn is all that is left to do.
    at.m[3][0] = hud.x * 2;
    at.m[3][1] = hud.y * 2;
    at.m[3][2] = 2;
    pickups_->StartCollectEffect(0, &at, VuVec{0, 0, 0, 0}, nullptr, nullptr, AWARD_MASK, 2);
    pickups_->UpdateCollectEffect(0);
    // Having arrived, the mask is locked to its place but stays active, and the award waits until
    // it faces the camera.
    EXPECT_EQ(pickups_->effects[0].locked, 1);
    EXPECT_EQ(pickups_->effects[0].active, 1);
    int frames = 0;
    // The limit of 300 turns a mask that never comes round into a failed check, not an endless
    // loop.
    while (pickups_->effects[0].active && frames < 300) {
        pickups_->UpdateCollectEffect(0);
        frames++;
        ASSERT_TRUE(std::isfinite(pickups_->effects[0].matrix.m[3][0]));
    }
    EXPECT_EQ(pickups_->effects[0].active, 0);
    EXPECT_EQ(player_->slotUnavailable[HERO_GREEN], 0); // awarded
}

// The same mask must not be awarded twice, so a second collection is refused while its effect is
// still in flight.
TEST_F(PickupTest, AFlyingMaskIsNotCollectedAgain) {
    PickupRecord *mask = Find(PICKUP_MASK);
    pickups_->CollectStatic(mask);
    EXPECT_EQ(ActiveEffects(), 1);
    // Switched back on by hand, because the first collection took the record out of play.
    mask->active = 1;
    pickups_->CollectStatic(mask);
    EXPECT_EQ(ActiveEffects(), 1);
    EXPECT_EQ(mask->active, 1); // refused: still there
}

TEST_F(PickupTest, BodyPiecesTakeSixteenSlotsAndGoByOwner) {
    ZoHSpecial model{};
    const VuVec half{0.1f, 0.1f, 0.1f, 0};
    VuMtx at;
    ZoMtxIdentity(&at);
    at.m[3][1] = 3;
    // The descriptor refers to the model, the extents and the matrix by pointer, so all three are
    // kept alive for every spawn below.
    BodyPieceDesc d{};
    d.lifetime = 10;
    d.model = &model;
    d.halfExtents = &half;
    d.matrix = &at;
    for (int i = 0; i < 17; i++) {
        // Eight pieces go to owner 1 and nine to owner 2, one more than the sixteen slots can
        // take.
        d.key[0] = i < 8 ? 1 : 2;
        pickups_->SpawnBodyPiece(&d);
    }
    // A lifetime of 0 marks a free slot. Passing 0 as the owner counts the pieces of every owner.
    auto count = [&](uint32_t owner) {
        int n = 0;
        for (const BodyPiece &p : pickups_->pieces)
            n += p.lifetime != 0 && (owner == 0 || p.key[0] == owner);
        return n;
    };
    EXPECT_EQ(count(0), 16);
    const uint32_t key[2] = {1, 0};
    pickups_->RemoveBodyPieces(key);
    EXPECT_EQ(count(1), 0);
    // Eight, not nine: the seventeenth piece did not push out one of owner 1's.
    EXPECT_EQ(count(2), 8);
    d.key[0] = 5; // the player's own go with its reset
    // The second half of the key is the player's address, which is how the player's reset finds
    // its own pieces.
    d.key[1] = uint32_t(uintptr_t(player_));
    pickups_->SpawnBodyPiece(&d);
    EXPECT_EQ(count(5), 1);
    player_->ResetPlayer(2);
    EXPECT_EQ(count(5), 0);
    pickups_->Reset();
    EXPECT_EQ(count(0), 0);
}

// A level of further "Kelo" splines, made with and without the old Kelo.
class PickupSplinesTest : public PickupTest, public testing::WithParamInterface<int> {
  protected:
    std::vector<uint8_t> SceneFile() const override {
        std::vector<std::array<float, 3>> row;
        // Thirty points take the plain canister numbers past the 28th.
        for (int i = 0; i < 30; i++)
            row.push_back({float(i), 1, 40});
        zotools::SampleSplines extra = {
            {"KeloMask", {{0, 1, 50}}}, {"KeloExtra", {{2, 1, 50}}}, {"KeloCanisterLong", row}};
        // With the sample level's number 7, these four make five bonus canisters, one more than
        // the level's list holds.
        for (const char *n : {"KeloBonusCanister81", "KeloBonusCanister82", "KeloBonusCanister83",
                              "KeloBonusCanister84"})
            extra.push_back({n, {{4, 1, 50}}});
        return zotools::SampleLevelSceneWith(extra);
    }
    void AddThings() override {
        // Kinds are settled while the manager is being added, so the switch is needed just for
        // that call. It is cleared straight after, as it is global and would reach other tests.
        GenFlags[GF_OldKeloMode] = uint8_t(GetParam());
        PickupTest::AddThings();
        GenFlags[GF_OldKeloMode] = 0;
    }
    // Finds the record for one point of a named spline, counting from 0. The countdown runs only
    // on a matching name, because && skips it otherwise.
    const PickupRecord *Named(const char *name, int point = 0) const {
        for (int i = 0; i < pickups_->recordCount; i++)
            if (!std::strcmp(pickups_->records[i].name, name) && point-- == 0)
                return &pickups_->records[i];
        return nullptr;
    }
};

TEST_P(PickupSplinesTest, KindsFollowTheOldKeloSwitch) {
    const int old = GetParam();
    // With the old Kelo a bare "KeloMask" may become any of several kinds, so that branch only
    // checks the upper limit.
    const int mask = Named("KeloMask")->kind;
    if (old)
        EXPECT_LE(mask, 5);
    else
        EXPECT_EQ(mask, PICKUP_KELO1);
    EXPECT_EQ(Named("KeloExtra")->kind, old ? PICKUP_PELZO_SILVER : PICKUP_KELO1);
    EXPECT_EQ(Named("KeloPelzoGold")->kind, old ? PICKUP_PELZO_GOLD : PICKUP_KELO2);
    // Plain canisters number on past the 28th point; a fifth bonus canister
    // is placed but not listed.
    EXPECT_EQ(Named("KeloCanisterLong", 29)->canister, 129);
    EXPECT_EQ(Named("KeloBonusCanister84")->canister, 84);
    EXPECT_EQ(Pickups.levelBonusCount, 4);
    // The list keeps placement order: 7, 81, 82, 83.
    EXPECT_EQ(Pickups.levelBonus[3], 83);
}
INSTANTIATE_TEST_SUITE_P(OldKelo, PickupSplinesTest, testing::Values(0, 1));

// The player's health and masks.
TEST_F(PickupTest, HitsWaitOutTheCoolDown) {
    // A running cool-down would swallow the first hit. That hit then starts one, which is why 80
    // is ignored right after 90 has been taken.
    player_->hurtCoolDown = 0;
    player_->SetHealth(90, 0);
    player_->SetHealth(80, 0);
    EXPECT_EQ(player_->health, 90);
    player_->SetHealth(0, 1);
    EXPECT_EQ(player_->loseMaskRequest, 0);
    GenFlags[GF_NoPlayerDeath] = 1;
    // Cleared again so that the hit gets through to the flag. Without deaths, a value below zero
    // refills health to 100 and requests no mask loss.
    player_->hurtCoolDown = 0;
    player_->SetHealth(-5, 0);
    EXPECT_EQ(player_->health, 100);
    EXPECT_EQ(player_->loseMaskRequest, 0);
    GenFlags[GF_NoPlayerDeath] = 0;
}

TEST_F(PickupTest, AHitTurnsACopyOfTheHitZone) {
    // The zone window has to exist before the hit, since it is the template the hit copies.
    GUIMaker *gui = zotest::MakeGui();
    GUIWindow *zone = zotest::AddGuiWindow(gui, 0, "hit_zone");
    ASSERT_NE(zone, nullptr);
    player_->view = player_->Transform(); // facing +Z
    // The hit direction lies along +X while the view faces +Z, which comes out as an angle of 270
    // degrees.
    player_->character.hitDir = VuVec{3, 0, 0, 0};
    player_->hurtCoolDown = 0;
    player_->SetHealth(50, 0);
    EXPECT_NEAR(player_->hitAngle, 270.0f, 0.1f);
    EXPECT_NEAR(player_->hitOffset, 320.0f, 0.5f); // the left edge
    EXPECT_EQ(zone->m_state, 0);                   // the template stays closed
}

TEST_F(PickupTest, NoDamageDuringTheRespawnTimer) {
    player_->respawnTimer = 3.0f;
    // Thirty frames are about one second of the three, so each of these hits falls inside the
    // timer.
    for (int i = 0; i < 30; i++) {
        Frame();
        player_->SetHealth(10, 0);
    }
    EXPECT_EQ(player_->health, 100);
}

struct LossCase {
    float kelo;
    int pelzo;
    int another;
    int dropSmall, singles, tens, hundreds;
};

// Losing a mask with another hero still free drops nothing. Without one, 100 Pelzo lose 25,
// dropped as 15 singles and one ten.
TEST_F(PickupTest, MaskLossDropsPartOfTheCounts) {
    for (const LossCase &k : {LossCase{3, 0, 1, 0, 0, 0, 0}, LossCase{0, 100, 0, 0, 15, 1, 0}}) {
        SCOPED_TRACE(k.pelzo);
        player_->keloCount = k.kelo;
        player_->pelzoCount = k.pelzo;
        // Slot 0 is left as it is. In the other slots, 0 means available and any other value means
        // lost.
        for (int s = 1; s < PLAYER_SLOTS; s++)
            player_->slotUnavailable[s] = k.another ? 0.0f : 1.0f;
        // The loss of the previous pass leaves this running, and the next one must start from
        // zero.
        player_->maskLossTimer = 0;
        player_->LoseMask();
        EXPECT_EQ(player_->lastDrop.small, k.dropSmall);
        // Pelzo and Kelo pieces are added up, so the check holds whichever of the two the loss was
        // dropped as.
        EXPECT_EQ(player_->lastDrop.pelzo[0] + player_->lastDrop.kelo[0], k.singles);
        EXPECT_EQ(player_->lastDrop.pelzo[1] + player_->lastDrop.kelo[1], k.tens);
        EXPECT_EQ(player_->lastDrop.pelzo[2] + player_->lastDrop.kelo[2], k.hundreds);
    }
}

// Some value is kept back as singles to give the drop enough pieces: 16 stays 16 singles, and 126
// becomes 16 singles, one ten and one hundred.
TEST_F(PickupTest, DroppedPelzoSplitsIntoSinglesTensAndHundreds) {
    struct Case {
        int pelzo, singles, tens, hundreds;
    };
    for (const Case &k : {Case{15, 15, 0, 0}, Case{16, 16, 0, 0}, Case{126, 16, 1, 1}}) {
        SCOPED_TRACE(k.pelzo);
        player_->DropLostItems(0, k.pelzo);
        // The drop's record as asked, before the new Kelo recount.
        EXPECT_EQ(player_->lastDrop.pelzo[0], k.singles);
        EXPECT_EQ(player_->lastDrop.pelzo[1], k.tens);
        EXPECT_EQ(player_->lastDrop.pelzo[2], k.hundreds);
    }
}

TEST_F(PickupTest, ClockDeathBringsALostHeroBack) {
    GenFlags[GF_ClockDeath] = 1;
    player_->slotUnavailable[HERO_BLUE] = 20.0f;
    // The slot holds the seconds left. Twenty seconds at 30 frames each, plus two frames for
    // rounding.
    for (int i = 0; i < 20 * 30 + 2; i++)
        Frame();
    EXPECT_EQ(player_->slotUnavailable[HERO_BLUE], 0);
    GenFlags[GF_ClockDeath] = 0;
}

TEST_F(PickupTest, LosingTheLastHeroRestartsAtTheCheckpoint) {
    for (int i = 0; i < 10; i++)
        Frame();
    // Every hero but slot 0 is lost, so the next death has nobody to switch to.
    for (int s = 1; s < PLAYER_SLOTS; s++)
        player_->slotUnavailable[s] = 1.0f;
    // Either timer would block the deadly hit.
    player_->hurtCoolDown = player_->respawnTimer = 0;
    player_->SetHealth(0, 0);
    Frame();
    EXPECT_EQ(player_->dead, 1);
    EXPECT_GT(player_->maskLossTimer, 0);
    // Waits up to six seconds for the restart and stops as soon as the timer has run out, so a
    // restart that never comes fails the check below.
    for (int i = 0; i < 6 * 30 && player_->maskLossTimer != 0; i++)
        Frame();
    // The checkpoint's heroes come back with the restart.
    EXPECT_EQ(player_->maskLossTimer, 0);
    EXPECT_EQ(player_->slotUnavailable[HERO_BLUE], 0);
    EXPECT_EQ(player_->health, 100);
}

// Switching walks the mask order, not the slot numbers: from 2, next is 5, and previous wraps
// round to 0 past the empty -1 entries.
TEST_F(PickupTest, NextAndPreviousFollowTheMaskOrder) {
    for (int s = 0; s < PLAYER_SLOTS; s++)
        player_->slotUnavailable[s] = (s == 0 || s == 2 || s == 5) ? 0.0f : 1.0f;
    const int order[PLAYER_SLOTS] = {2, 5, 0, -1, -1, -1, -1};
    std::memcpy(player_->maskOrder, order, sizeof order);
    player_->currentSlot = 2;
    GameControls c{};
    c.buttons = CONTROL_NEXT_HERO;
    player_->SwitchHeroByButtons(&c);
    EXPECT_EQ(player_->currentSlot, 5);
    // Written again because the first switch may have changed the order.
    std::memcpy(player_->maskOrder, order, sizeof order);
    player_->currentSlot = 2;
    c.buttons = CONTROL_PREV_HERO;
    player_->SwitchHeroByButtons(&c);
    EXPECT_EQ(player_->currentSlot, 0);
    // A hero alone in the order stays selected.
    const int alone[PLAYER_SLOTS] = {2, -1, -1, -1, -1, -1, -1};
    std::memcpy(player_->maskOrder, alone, sizeof alone);
    c.buttons = CONTROL_NEXT_HERO;
    player_->SwitchHeroByButtons(&c);
    EXPECT_EQ(player_->currentSlot, 2);
}

// The second argument is the tier: a Kelo of tier 2 adds 25, and a Pelzo of tier 1 adds 10. The
// Kelo total rises with the count.
TEST_F(PickupTest, AwardsCountAsTheirTable) {
    player_->Collect(AWARD_KELO, 2);
    EXPECT_EQ(player_->keloCount, 25);
    EXPECT_EQ(player_->keloTotal, 25);
    player_->Collect(AWARD_PELZO, 1);
    EXPECT_EQ(player_->pelzoCount, 10);
    player_->Collect(AWARD_KELO, 3); // outside the tiers: nothing
    EXPECT_EQ(player_->keloCount, 25);
    const int order[PLAYER_SLOTS] = {0, 1, 2, 3, 4, 5, 6};
    std::memcpy(player_->maskOrder, order, sizeof order);
    player_->slotCharacters[HERO_SEVENTH] = 6;
    player_->slotUnavailable[HERO_SEVENTH] = 1.0f;
    player_->Collect(AWARD_MASK, HERO_SEVENTH);
    EXPECT_EQ(player_->slotUnavailable[HERO_SEVENTH], 1.0f);
    EXPECT_EQ(player_->currentSlot, 0);
}

// The drain follows the count but has a lower limit. The cases fit a fifteenth of the count per
// second: 1800 gives 120 and 900 gives 60, while 500 would give about 33 and is held at 60.
TEST_F(PickupTest, GoldModeDrainsByTheCount) {
    struct Case {
        float kelo, perSecond;
    };
    for (const Case &k : {Case{1800, 120}, Case{900, 60}, Case{500, 60}}) {
        SCOPED_TRACE(k.kelo);
        player_->goldModeActive = 1;
        player_->keloCount = k.kelo;
        player_->UpdateGoldMode(nullptr);
        EXPECT_NEAR(k.kelo - player_->keloCount, k.perSecond * FrameTiming.dt, 1e-2f);
        // Each update sets the cool-down to a full second again, so hits are ignored for as long
        // as the mode runs.
        EXPECT_EQ(player_->hurtCoolDown, 1.0f);
    }
    player_->goldModeActive = 0;
    player_->keloCount = 900;
    GameControls c{};
    c.buttons = CONTROL_GOLD;
    player_->UpdateGoldMode(&c);
    EXPECT_EQ(player_->goldModeActive, 1);
    // The count at the start is stored when the button switches the mode on.
    EXPECT_EQ(player_->goldModeStartCount, 900);
}

// Entering the area as the wrong hero does nothing. With automatic selection the flag is set at
// once, but the change of hero waits for the next SwitchHeroByButtons, which needs no button
// pressed.
TEST_F(PickupTest, AbilityAreasWaitForTheirHero) {
    player_->currentSlot = HERO_BLUE;
    player_->EnterAbilityArea(1);
    EXPECT_FALSE(player_->Terr().flags & PLAYER_TERR_RED);
    GenFlags[GF_AutoSelectAma] = 1;
    player_->EnterAbilityArea(1);
    EXPECT_TRUE(player_->Terr().flags & PLAYER_TERR_RED);
    GenFlags[GF_AutoSelectAma] = 0;
    GameControls c{};
    player_->SwitchHeroByButtons(&c);
    EXPECT_EQ(player_->currentSlot, HERO_RED);
}

TEST_F(PickupTest, UnreachableLaunchesAreRefused) {
    const VuVec p = player_->Position();
    struct Case {
        VuVec point, direction;
        int launches;
    };
    // Direction (0, 1, 1) rises one unit for each unit forward. At 5 units forward its line is 5
    // high, so a point 20 up cannot be hit, while one a unit below the start can.
    const Case cases[] = {
        {{p.x, p.y + 20, p.z + 5, 1}, {0, 1, 1, 0}, 0}, // above the launch line
        {{p.x, p.y, p.z + 5, 1}, {0, 1, 0, 0}, 0},      // a vertical direction
        {{p.x, p.y - 1, p.z, 1}, {0, 1, 1, 0}, 0},      // no horizontal distance
        {{p.x, p.y - 1, p.z + 5, 1}, {0, 1, 1, 0}, 1},
    };
    for (const Case &k : cases) {
        player_->launchRequest = 1;
        player_->launchInProgress = 0;
        player_->launchVelocity = VuVec{0, 0, 0, 0};
        const LaunchTarget t{k.point, k.direction, 0, nullptr};
        player_->UpdateLaunch(&t);
        // The request is used up whether or not the launch happens, so a refused one is not tried
        // again on the next frame.
        EXPECT_EQ(player_->launchRequest, 0);
        EXPECT_EQ(player_->launchInProgress, k.launches);
        // The refused cases would divide by zero or take the root of a negative number, so a
        // finite velocity shows that they were turned away in time.
        EXPECT_TRUE(std::isfinite(player_->launchVelocity.x) &&
                    std::isfinite(player_->launchVelocity.y) &&
                    std::isfinite(player_->launchVelocity.z));
    }
    player_->launchInProgress = 0;
}

} // namespace
