// Creature kinds: the kind attacks' edge cases and the move animations.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/creatures/creature_combat.h"

namespace {

class CreatureKindsTest : public gametest::CreatureCombatFixture {};

TEST_F(CreatureKindsTest, ARayWithoutItsSlotFiresNothing) {
    Creature *c = At(0, 0, 0);
    CreatureAttackState shot{};
    shot.firePos = VuVec{1, 2, 3, 1};
    c->OstruneRayAttack(&shot, 0, 0, 0, 0.0f);
    EXPECT_TRUE(shots_->shots.empty());
    // With the slot that the fire mark placed there: along source to fire.
    c->attackState[3].firePos = shot.firePos;
    c->attackState[3].sourcePos = VuVec{1, 2, 1, 1};
    c->OstruneRayAttack(&shot, 0, 0, 0, 0.0f);
    ASSERT_EQ(shots_->shots.size(), 1u);
    EXPECT_FLOAT_EQ(shots_->shots[0].dir.z, 1.0f);
    EXPECT_EQ(c->shotsFired, 1);
}

TEST_F(CreatureKindsTest, ASpinnerFiresForwardWithoutAnAimOfItsOwn) {
    const int flying = DefineBullet(10.0f, 50.0f, -9.8f), still = DefineBullet(0.0f, 50.0f);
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
    EXPECT_NEAR(d.y / -d.z, std::sqrt(0.5f), 0.03f);
    EXPECT_EQ(shots_->shots[0].context, 1);
    c->attackState[1].firePos = VuVec{0, 1, 0, 1};
    c->MordeshSlamAttack(&c->attackState[1], 0, 0, 0, 0.0f);
    ASSERT_EQ(shots_->shots.size(), 2u);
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
    c->WexmarDunMoveAnim();
    EXPECT_EQ(CreatureMove.moveAnimKind, CANIM_WALK);
    c->YastrelMoveAnim();
    EXPECT_EQ(CreatureMove.moveAnimKind, CANIM_IDLE);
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
