// Creature attacks: triggering a slot, the attack marks' timing, the aim
// ramp, the screen rules and the aimed attack functions.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/creatures/creature_combat.h"

namespace {

using gametest::Trapped;

// A shot takes several steps. A bit in attackTriggers names a slot; UpdateAttackRequests marks the
// slot or starts its animation; UpdateAttackEdges turns the mark into a fire edge; FireAttackSlots
// turns the edge into a shot, which shots_ records. Tests that are about aiming set fireEdge
// themselves and skip the first steps.
class CreatureAttackTest : public gametest::CreatureCombatFixture {};

float Length(const VuVec &v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST_F(CreatureAttackTest, ASlotWithoutAnAnimationFiresInTheNextFrame) {
    Creature *c = At(0, 0, 0);
    // Trigger bits are numbered by slot, so 1 << 2 stands for slot 2.
    c->attackTriggers = 1 << 2;
    Creature::UpdateAttackRequests(c);
    EXPECT_EQ(c->attackTriggers, 0);
    EXPECT_EQ(c->attackState[2].flags & 1u, 1u);
    Creature::FireAttackSlots(c); // no edge yet
    EXPECT_TRUE(shots_->shots.empty());
    Creature::UpdateAttackEdges(c); // the frame's drawing
    Creature::FireAttackSlots(c);
    ASSERT_EQ(shots_->shots.size(), 1u);
    EXPECT_EQ(shots_->shots[0].owner, &c->owner);
    EXPECT_EQ(c->attackState[2].shots, 1);
    EXPECT_EQ(c->shotsFired, 1);
    EXPECT_TRUE(c->flags & (1u << 5)); // a noise
    // No new request was made, so this call yields no edge, and the shot isn't repeated.
    Creature::UpdateAttackEdges(c);
    Creature::FireAttackSlots(c); // one edge, one shot
    EXPECT_EQ(shots_->shots.size(), 1u);
}

TEST_F(CreatureAttackTest, TriggersStartTheSlotsAnimationOrSetAndNeedAWeaponManager) {
    def_.AttackSlots[0].Anim = 7;
    def_.AttackSlots[1].AnimSet = 2;
    Creature *c = At(0, 0, 0);
    // Triggers slots 0 and 1 together. Slot 0 requests its animation by group id; slot 1 switches
    // the animation set and keeps the old one in prevAnimSet. Slot 0 isn't marked for firing,
    // because its shot is left to the marks in the animation.
    c->attackTriggers = 0x3;
    Creature::UpdateAttackRequests(c);
    ASSERT_EQ(c->animRequests.count, 1);
    EXPECT_EQ(c->animRequests.requests[0].kind, 1);
    EXPECT_EQ(c->animRequests.requests[0].anim, 7);
    EXPECT_EQ(c->animSet, 2);
    EXPECT_EQ(c->prevAnimSet, 0);
    EXPECT_EQ(c->attackState[0].flags, 0u);
    delete shots_;
    // The pointer is cleared after the delete so that a later delete of it has no effect.
    shots_ = nullptr;
    c->attackTriggers = 1 << 3;
    Creature::UpdateAttackRequests(c); // dropped without a weapon manager
    EXPECT_EQ(c->attackTriggers, 0);
    EXPECT_EQ(c->attackState[3].flags, 0u);
}

TEST_F(CreatureAttackTest, ALoopingAnimationFiresEachListedTimeOncePerLoop) {
    Creature *c = At(0, 0, 0);
    CHARINST inst{};
    inst.cur.group = 4;
    inst.next.group = -1;
    c->charInst = &inst;
    float times[] = {0.5f, 1.0f, -1.0f};
    const CreatureAttackPoi poi{1, times};
    VuMtx mark = ZoMtxIdentityConst;
    c->drawMtx = ZoMtxIdentityConst;
    int fired = 0;
    const float frames[] = {0.2f, 0.6f, 0.8f, 1.1f, 1.3f, 0.1f, 0.6f, 1.2f};
    const int want[] = {0, 1, 1, 2, 2, 2, 3, 4};
    for (int i = 0; i < 8; i++) {
        inst.cur.time = frames[i];
        Creature::PoiAttack(c, &mark, &poi, 4);
        if (c->attackState[1].flags & 1u) {
            fired++;
            c->attackState[1].flags &= ~1u; // the frame's edge takes it
        }
        EXPECT_EQ(fired, want[i]) << frames[i];
    }
    EXPECT_FLOAT_EQ(c->healthBarTime, 1.0f);
    // Group 9 is neither the current group 4 nor the next one, so the call can't take a time from
    // the instance and traps.
    auto [traps, text] = Trapped([&] { Creature::PoiAttack(c, &mark, &poi, 9); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Incorrect state/entry for POI attack"), std::string::npos);
    c->charInst = nullptr;
}

TEST_F(CreatureAttackTest, AMidPointMarkFiresFromBetweenItsTwoPoints) {
    Creature *c = At(0, 0, 0);
    CHARINST inst{};
    inst.cur.group = 2;
    inst.cur.time = 1.0f;
    c->charInst = &inst;
    c->drawMtx = ZoMtxIdentityConst;
    // Marks are given relative to the creature. Raising its drawing matrix by 10 shows that the
    // stored point is in the world, as its y becomes 10.
    c->drawMtx.m[3][1] = 10.0f;
    float times[] = {0.5f, -1.0f};
    const CreatureAttackPoi poi{0, times};
    VuMtx a = ZoMtxIdentityConst, b = ZoMtxIdentityConst;
    a.m[3][0] = 2.0f;
    b.m[3][0] = 4.0f;
    Creature::PoiAttackMidPoint(c, &a, &poi, 2);
    // The first of the two marks stores its point and sets bit 1 to say that a second is awaited.
    // The second replaces that bit with the firing bit and stores the middle, (2 + 4) / 2 = 3.
    EXPECT_EQ(c->attackState[0].flags, 2u);
    Creature::PoiAttackMidPoint(c, &b, &poi, 2);
    EXPECT_EQ(c->attackState[0].flags, 1u);
    EXPECT_FLOAT_EQ(c->attackState[0].firePos.x, 3.0f);
    EXPECT_FLOAT_EQ(c->attackState[0].firePos.y, 10.0f);
    c->charInst = nullptr;
}

// The time in view, measured against AimTime, moves the delay from its minimum to its maximum. At
// 0 of 4 seconds it's still 0.25, at 4 of 4 it's 2.0. An AimTime of 0 stays at 0.25 however long
// the opponent has been in view.
TEST_F(CreatureAttackTest, AimTimeZeroKeepsTheStartValues) {
    gametest::TestHero hero;
    hero.past = VuVec{0, 0, -10, 1};
    const int bullet = DefineBullet(0.0f, 50.0f); // instant: no lead
    struct Case {
        float aimTime, inView, delay;
        bool straight;
    } cases[] = {{0.0f, 100.0f, 0.25f, true}, {4.0f, 0.0f, 0.25f, true}, {4.0f, 4.0f, 2.0f, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.aimTime);
        mgr_->Reset();
        shots_->shots.clear();
        CreatureAttackDef &a = def_.AttackSlots[0];
        a.Bullet = bullet;
        a.AimRand = 0;
        a.Spread = 16384;
        a.AimDelayMin = 0.25f;
        a.AimDelayMax = 2.0f;
        a.AimTime = k.aimTime;
        Creature *c = At(0, 0, 0);
        c->opponent = &hero.record;
        c->timeInView = k.inView;
        c->attackState[0].fireEdge = 1;
        Creature::FireAttackSlots(c);
        ASSERT_EQ(shots_->shots.size(), 1u);
        EXPECT_FLOAT_EQ(hero.askedDelay, k.delay);
        const VuVec &d = shots_->shots[0].dir;
        EXPECT_NEAR(Length(d), 1.0f, 1e-4f);
        // In the last case the spread of a quarter turn applies, so the direction varies and its
        // length alone can be checked.
        if (k.straight) { // no spread at all
            EXPECT_NEAR(d.z, -1.0f, 1e-5f);
        }
    }
}

TEST_F(CreatureAttackTest, OnScreenRulesHoldOrDisarmShotsFromBehind) {
    gametest::TestHero hero;
    hero.record.terr.centre = VuVec{0, 0, -10, 1};
    // A shot from behind the player is held back if toShoot is set. Otherwise it's fired but
    // marked harmless, unless notToDamage lifts that. A shot from the front is fired at full
    // effect in both cases that have one.
    struct Case {
        bool toShoot, notToDamage, facing;
        size_t shots;
        int harmless;
    } cases[] = {
        {true, false, false, 0, 0}, {true, false, true, 1, 0},  {false, false, false, 1, 1},
        {false, true, false, 1, 0}, {false, false, true, 1, 0},
    };
    for (const Case &k : cases) {
        mgr_->Reset();
        shots_->shots.clear();
        GenFlags[GF_AiOnScreenToShoot] = k.toShoot;
        GenFlags[GF_NotAiOnScreenToDamage] = k.notToDamage;
        // Its Z row points back at the creature when it faces it.
        hero.record.terr.orient = ZoMtxIdentityConst;
        if (!k.facing)
            hero.record.terr.orient.m[2][2] = -1.0f;
        // Set after the matrix, since assigning the identity has just wiped this row.
        hero.record.terr.centre = VuVec{0, 0, -10, 1}; // the matrix's row 3
        Creature *c = At(0, 0, 0);
        c->opponent = &hero.record;
        c->attackState[0].fireEdge = 1;
        Creature::FireAttackSlots(c);
        ASSERT_EQ(shots_->shots.size(), k.shots) << k.toShoot << k.notToDamage << k.facing;
        if (k.shots) {
            EXPECT_EQ(shots_->shots[0].context, k.harmless)
                << k.toShoot << k.notToDamage << k.facing;
        }
        // The noise is made even in the case where the shot was held back.
        EXPECT_TRUE(c->flags & (1u << 5));
    }
}

TEST_F(CreatureAttackTest, AimingLeadsTheOpponentAndFacesForwardOnItsOwnPoint) {
    Creature *c = At(0, 0, 0), *o = At(10, 0, 0);
    const int bullet = DefineBullet(10.0f, 100.0f);
    VuVec out;
    const VuVec from{0, 0, 0, 1};
    Creature::AimDirection(c, &from, bullet, &out, 0.0f); // no opponent
    EXPECT_FLOAT_EQ(out.z, -1.0f);
    c->opponent = o;
    o->smoothVel = VuVec{0, 0, 10, 0};
    // The target is 10 away and the bullet flies at 10, so it needs one second. In that time the
    // target moves 10 along z, and the aim goes to (10, 0, 10), which has equal x and z parts of
    // about 0.707.
    Creature::AimDirection(c, &from, bullet, &out, 0.0f); // one second of flight
    EXPECT_NEAR(out.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(out.z, std::sqrt(0.5f), 1e-5f);
    o->smoothVel = VuVec{0, 0, 0, 0};
    const VuVec at{10, 0, 0, 1};
    // Fired from the opponent's own position there's no direction to normalise, so the creature's
    // forward direction, -z, is used.
    Creature::AimDirection(c, &at, bullet, &out, 0.0f);
    EXPECT_FLOAT_EQ(out.z, -1.0f);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
}

// The angles fit the arc cosine of distance / 15, where 15 is three quarters of the range 20.
// Distance 0 gives 90 degrees, 7.5 gives 60 and 15 gives 0. Past 15, as with 16, or with a range
// of 0, the angle falls back to 45.
TEST_F(CreatureAttackTest, AGrenadeGoesUpAtNoDistanceAndAt45BeyondItsReach) {
    struct Case {
        float x, range, degrees;
    } cases[] = {{0.0f, 20.0f, 90.0f},
                 {16.0f, 20.0f, 45.0f},
                 {15.0f, 20.0f, 0.0f},
                 {7.5f, 20.0f, 60.0f},
                 {5.0f, 0.0f, 45.0f}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.x);
        mgr_->Reset();
        shots_->shots.clear();
        // Starts the bullet table again, so each case defines its bullet in the same entry and the
        // table doesn't fill up.
        BulletDefs.count = 0;
        const int bullet = DefineBullet(10.0f, k.range);
        Creature *c = At(0, 0, 0), *o = At(k.x, 0, 0);
        c->opponent = o;
        CreatureAttackState &s = c->attackState[0];
        s.firePos = VuVec{0, 0, 0, 1};
        c->GrenadeAttack(&s, bullet, 0, 0, 0.0f);
        ASSERT_EQ(shots_->shots.size(), 1u);
        const VuVec &d = shots_->shots[0].dir;
        const float up = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
        EXPECT_NEAR(up, k.degrees, 0.05f);
        // A grenade thrown straight up has no sideways part to check.
        if (k.x > 0.0f && k.degrees < 90.0f) {
            EXPECT_GT(d.x, 0.0f); // towards the target
        }
        EXPECT_EQ(c->shotsFired, 1);
    }
    auto [traps, text] = Trapped([&] {
        Creature *c = At(0, 0, 0);
        c->GrenadeAttack(&c->attackState[0], -1, 0, 0, 0.0f);
    });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("GrenadeAttack called for bullet"), std::string::npos);
}

TEST_F(CreatureAttackTest, AMortarFliesTheBallisticArcAndSkipsATargetOnItsMuzzle) {
    const int bullet = DefineBullet(10.0f, 100.0f, -9.8f);
    Creature *c = At(0, 0, 0), *o = At(20, 0, 0);
    c->opponent = o;
    CreatureAttackState &s = c->attackState[0];
    s.firePos = VuVec{0, 0, 0, 1};
    // Over 20 units at 10 the flight takes 2 seconds. To land at the starting height the upward
    // speed must be 9.8 x 2 / 2 = 9.8.
    c->DravoMortarAttack(&s, bullet, 0, 0, 0.0f);
    ASSERT_EQ(shots_->shots.size(), 1u);
    const gametest::FiredShot &f = shots_->shots[0];
    // Two seconds of flight: up at 9.8, across at 10.
    EXPECT_NEAR(f.dir.x * f.speed, 10.0f, 1e-3f);
    EXPECT_NEAR(f.dir.y * f.speed, 9.8f, 1e-3f);
    o->terr.centre = VuVec{0, 0, 0, 1};
    // With no distance there's no flight time to divide by, so the attack returns before it fires
    // or counts a shot.
    c->DravoMortarAttack(&s, bullet, 0, 0, 0.0f);
    EXPECT_EQ(shots_->shots.size(), 1u);
    EXPECT_EQ(c->shotsFired, 1);
}

TEST_F(CreatureAttackTest, FireAndSourceMarksPlaceTheirSlot) {
    Creature *c = At(0, 0, 0);
    c->drawMtx = ZoMtxIdentityConst;
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][2] = 3.0f;
    // A fire position mark also sends the slot's shot index back to 0, which a value of 2 makes
    // visible.
    c->attackState[5].shotIndex = 2;
    Creature::PoiFirePos(c, &m, 5);
    Creature::PoiAttackSource(c, &m, 6);
    // MAXATTACKSLOTS is one past the last slot, the smallest number that is too large.
    Creature::PoiFirePos(c, &m, MAXATTACKSLOTS); // outside the slots: nothing
    EXPECT_FLOAT_EQ(c->attackState[5].firePos.z, 3.0f);
    EXPECT_EQ(c->attackState[5].shotIndex, 0);
    EXPECT_FLOAT_EQ(c->attackState[6].sourcePos.z, 3.0f);
}

} // namespace
