// Creature kinds: the kind attacks' edge cases and the move animations.
#include <gtest/gtest.h>

#include <cmath>

#include "game/creatures/GameAI.h"
#include "game/framework/spline.h"
#include "game/world/levelworld.h"
#include "tests/game/quiet_world.h"
#include "tests/game/creatures/creature_combat.h"

namespace {

// Runs the attack and animation routines of single creature kinds, then one kind's movement, and
// checks the shots, positions and flags they leave. The first fixture places creatures with At,
// calls an attack directly and reads the recorded shot from shots_; animation routines are read
// back through the shared CreatureMove record. The second fixture fixes the frame time, so
// repeated YastrelMove calls can be followed by hand. Shots and creatures pile up across calls, so
// the tests that loop over cases empty them before each one.
class CreatureKindsTest : public gametest::CreatureCombatFixture {};

TEST_F(CreatureKindsTest, ARayWithoutItsSlotFiresNothing) {
    Creature *c = At(0, 0, 0);
    CreatureAttackState shot{};
    shot.firePos = VuVec{1, 2, 3, 1};
    c->OstruneRayAttack(&shot, 0, 0, 0, 0.0f);
    // The shot passed in has a fire position, but slot 3 of the creature's own attackState is
    // still unset, and it is that slot the ray needs.
    EXPECT_TRUE(shots_->shots.empty());
    // With the slot that the fire mark placed there: along source to fire.
    c->attackState[3].firePos = shot.firePos;
    // Fire minus source is (1,2,3) - (1,2,1) = (0,0,2), which normalises to a z of 1.
    c->attackState[3].sourcePos = VuVec{1, 2, 1, 1};
    c->OstruneRayAttack(&shot, 0, 0, 0, 0.0f);
    ASSERT_EQ(shots_->shots.size(), 1u);
    EXPECT_FLOAT_EQ(shots_->shots[0].dir.z, 1.0f);
    EXPECT_EQ(c->shotsFired, 1);
}

TEST_F(CreatureKindsTest, ASpinnerFiresForwardWithoutAnAimOfItsOwn) {
    const int flying = DefineBullet(10.0f, 50.0f, -9.8f), still = DefineBullet(0.0f, 50.0f);
    // An opponent at the same spot, or straight above or below, gives no horizontal direction to
    // aim along, and the still bullet has no speed to reach a target with. Those four cases fall
    // back to forward, which is -z; the last one must really aim towards +x.
    struct Case {
        float ox, oy, oz;
        int bullet;
        bool forward;
    } cases[] = {{0, 0, 0, flying, true},
                 {0, 5, 0, flying, true},
                 {0, -5, 0, flying, true},
                 {10, 0, 0, still, true},
                 {10, 0, 0, flying, false}};
    for (const Case &k : cases) {
        // Without the reset and the clear, shots[0] would still be the first case's shot.
        mgr_->Reset();
        shots_->shots.clear();
        Creature *c = At(0, 0, 0), *o = At(k.ox, k.oy, k.oz);
        c->opponent = o;
        c->BrenmothSpinnerAttack(&c->attackState[0], k.bullet, 0, 0, 0.0f);
        ASSERT_EQ(shots_->shots.size(), 1u);
        const VuVec &d = shots_->shots[0].dir;
        EXPECT_FALSE(std::isnan(d.x) || std::isnan(d.y) || std::isnan(d.z));
        if (k.forward) {
            EXPECT_FLOAT_EQ(d.z, -1.0f) << k.ox << " " << k.oy;
        } else {
            EXPECT_GT(d.x, 0.5f);
        }
    }
}

TEST_F(CreatureKindsTest, ForwardShotsTakeTheOpponentsHeightAndTheSlamFallsFromAbove) {
    Creature *c = At(0, 0, 0), *o = At(0, 10, -10);
    c->opponent = o;
    c->GerruxDunRapidAttack(&c->attackState[0], 0, 0, 1, 0.0f);
    ASSERT_EQ(shots_->shots.size(), 1u);
    const VuVec &d = shots_->shots[0].dir;
    // The opponent is 10 up and 10 ahead, so the height share of the full direction is 10 /
    // sqrt(200) = 0.707. That share is set against a forward part of 1, so the expected ratio is
    // 0.707 and not the 1 that a straight aim would give.
    EXPECT_NEAR(d.y / -d.z, std::sqrt(0.5f), 0.03f);
    EXPECT_EQ(shots_->shots[0].context, 1);
    c->attackState[1].firePos = VuVec{0, 1, 0, 1};
    c->MordeshSlamAttack(&c->attackState[1], 0, 0, 0, 0.0f);
    ASSERT_EQ(shots_->shots.size(), 2u);
    // The fire position is at height 1 and the slam starts 5 above it.
    EXPECT_FLOAT_EQ(shots_->shots[1].from.y, 6.0f);
    EXPECT_FLOAT_EQ(shots_->shots[1].dir.y, -1.0f);
    EXPECT_EQ(c->shotsFired, 1); // the slam is not counted
}

TEST_F(CreatureKindsTest, MoveAnimationsFollowSpeedAndMode) {
    Creature *c = At(0, 0, 0);
    struct Case {
        float speed;
        int mode, kind;
    } cases[] = {{0.05f, 1, CANIM_IDLE},
                 {0.06f, 1, CANIM_WALK},
                 {0.5f, 2, CANIM_RUN},
                 {0.5f, 0, CANIM_IDLE},
                 {0.0f, 2, CANIM_IDLE}};
    for (const Case &k : cases) {
        c->moveSpeed = k.speed;
        c->moveMode = k.mode;
        c->SkarelDunMoveAnim();
        EXPECT_EQ(CreatureMove.moveAnimKind, k.kind) << k.speed << " " << k.mode;
    }
    // The loop's last case left speed 0 and mode 2, yet this kind still walks.
    c->WexmarDunMoveAnim();
    EXPECT_EQ(CreatureMove.moveAnimKind, CANIM_WALK);
    c->YastrelMoveAnim();
    EXPECT_EQ(CreatureMove.moveAnimKind, CANIM_IDLE);
    // Bit 1 of moveFlags makes the animation follow moveDir; without it the same creature was idle
    // just above.
    c->moveFlags |= 1ull << 1;
    c->moveDir = VuVec{1, 0, 0, 0};
    c->YastrelMoveAnim();
    EXPECT_EQ(CreatureMove.moveAnimKind, CANIM_STRAFE_LEFT);
    c->terr.velocity = VuVec{0, 0, 0, 0};
    c->moveSpeed = 0.0f;
    c->ThrenixMoveAnim();
    EXPECT_EQ(CreatureMove.moveAnimKind, -1);
}

} // namespace

namespace {

class YastrelMoveTest : public gametest::CreatureCombatFixture {
  protected:
    void SetUp() override {
        CreatureCombatFixture::SetUp();
        // An eighth of a second is exact in binary, so the summed positions below come out without
        // rounding drift.
        FrameTiming.dt = 0.125f;
    }
    Creature *OnSpline(float x, float y, float z) {
        Creature *c = At(x, y, z);
        if (c)
            c->terr.flags |= 1ull << 33;
        return c;
    }
};

// A level that answers whether a boss vortex can be broken.
class VortexLevel : public gametest::QuietWorld {
  public:
    int BossVortexBreakable() override { return breakable; }
    int breakable = 0;
};

TEST_F(YastrelMoveTest, OnItsSplineItFliesItsGoalsTimeThenStopsAndFalls) {
    Creature *c = OnSpline(0, 5, 0);
    c->gravity = -10.0f;
    c->terr.velocity = VuVec{0, 5, 0, 0};
    c->ai.goal_target_pos = ZoVec{1.0f, 0.0f, 1.5f}; // half a second of flight
    for (int f = 0; f < 4; f++)
        c->YastrelMove();
    // Velocity changes before position: 5 falls by 1.25 a frame through 3.75, 2.5 and 1.25 to 0,
    // and the height goes 5.46875, 5.78125, 5.9375, 5.9375. Four frames of 0.125 use up the half
    // second exactly.
    EXPECT_FLOAT_EQ(c->terr.velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(c->terr.centre.y, 5.9375f);
    EXPECT_FLOAT_EQ(c->terr.centre.x, 0.0f);
    EXPECT_FLOAT_EQ(c->gravity, -10.0f);
    // The time is up: it stops where it is, and falls from now on.
    c->terr.velocity = VuVec{1, 2, 3, 0};
    c->ai.goal_target_pos = ZoVec{0, 0, 0}; // zero values keep the flight's own
    c->YastrelMove();
    EXPECT_FLOAT_EQ(c->gravity, -19.6f);
    EXPECT_FLOAT_EQ(c->terr.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(c->terr.velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(c->terr.centre.y, 5.9375f);
    // Held, it stays and its time starts again; let go, it flies on.
    c->ai.goal_target_pos = ZoVec{0, 1, 0};
    c->YastrelMove();
    EXPECT_FLOAT_EQ(c->terr.centre.y, 5.9375f);
    c->ai.goal_target_pos = ZoVec{0, 0, 0};
    c->YastrelMove();
    // The first frame after the hold already has the new gravity: speed -2.45, and so a drop of
    // 0.30625.
    EXPECT_FLOAT_EQ(c->terr.velocity.y, -19.6f * 0.125f);
    EXPECT_FLOAT_EQ(c->terr.centre.y, 5.9375f - 19.6f * 0.125f * 0.125f);
}

TEST_F(YastrelMoveTest, ItFacesAwayFromTheCentreSpline) {
    Creature *c = OnSpline(5, 2, 0);
    c->YastrelMove(); // no centre spline: the fixed direction
    EXPECT_FLOAT_EQ(c->terr.orientRows[2].z, 1.0f);
    EXPECT_FLOAT_EQ(c->terr.orientRows[0].x, 1.0f);
    EXPECT_FLOAT_EQ(c->terr.orientRows[1].y, 1.0f);
    GameAI g;
    VuVec points[2] = {{0, 0, 0, 1}, {0, 10, 0, 1}};
    VuVec segments[1] = {{0, 10, 0, 0}};
    RuntimeSpline hub{};
    hub.name = "spathYastrelCentre";
    hub.points = points;
    hub.segments = segments;
    hub.count = 2;
    RuntimeSpline *list[1] = {&hub};
    g.splines = list;
    g.numSplines = 1;
    ASSERT_EQ(TheGameAI, &g);
    c->YastrelMove();
    const VuVec &z = c->terr.orientRows[2], &x = c->terr.orientRows[0];
    // The creature stands at x = 5 beside a vertical spline at x = 0, so away is +x. Row 0 is then
    // row 1 cross row 2: (0,1,0) x (1,0,0) = (0,0,-1).
    EXPECT_NEAR(z.x, 1.0f, 1e-5f);
    EXPECT_NEAR(z.y, 0.0f, 1e-5f);
    EXPECT_NEAR(x.z, -1.0f, 1e-5f);
    EXPECT_NEAR(c->terr.orientRows[1].y, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c->terr.centre.x, 5.0f);
    // Locals die in reverse order, so list and hub go before g; g must not still point at them
    // when it is destroyed.
    g.splines = nullptr;
    g.numSplines = 0;
}

TEST_F(YastrelMoveTest, PickupsDropOnDamageWhileNoVortexCanBreak) {
    VortexLevel level;
    for (int breakable : {0, 1}) {
        for (bool onSpline : {false, true}) {
            mgr_->Reset();
            level.breakable = breakable;
            Creature *c = onSpline ? OnSpline(0, 0, 0) : At(0, 0, 0);
            // The opposite of what the level's answer gives.
            if (breakable)
                c->flags |= CREATURE_DROPS_ON_DAMAGE;
            else
                c->flags &= ~CREATURE_DROPS_ON_DAMAGE;
            c->YastrelMove();
            // The flag must be the reverse of the level's answer both on and off the spline, so it
            // is refreshed before the two ways of moving part.
            EXPECT_EQ((c->flags & CREATURE_DROPS_ON_DAMAGE) != 0, breakable == 0)
                << breakable << onSpline;
        }
    }
}

} // namespace
