#include <gtest/gtest.h>

#include <cfloat>

#include "gameapi/KovoSDK/Engine/ConstraintRow.h"
#include "gameapi/KovoSDK/Engine/BallJoint.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

// The solver over hand-made rows on one unit mass that the step would move.
class Solver : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        zotest::ConsoleCapture quiet;
        world_ = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
        world_->SetTimeStep(0.5f);
        world_->SetIterations(4);
        world_->rows = rows_;
        mass_ = new RigidMass(1.0f, 1.0f);
        mass_->GetWorldInvInertia(&tensor_);
        mass_->worldInverseInertia = &tensor_;
    }
    void Axis(ConstraintRow *r, const VuVec &n, float lo, float hi) {
        ConstraintRowSetAxis(r, n, KovoVec(0, 0, 0, 0), KovoVec(0, 0, 0, 0));
        r->LowerLimit() = lo;
        r->UpperLimit() = hi;
        r->massA = mass_;
        r->massB = nullptr;
        r->normalRow = nullptr;
        r->bias = r->force = 0;
    }
    KovoScene *world_ = nullptr;
    RigidMass *mass_ = nullptr;
    VuMtx tensor_;
    ConstraintRow rows_[4] = {};
};

TEST_F(Solver, FrictionUnderAZeroNormalForceAddsNothing) {
    // Separating along the normal (y), sliding along x.
    mass_->velocity = KovoVec(3, 1, 0, 0);
    Axis(&rows_[0], KovoVec(0, 1, 0, 0), 0, FLT_MAX);
    Axis(&rows_[1], KovoVec(1, 0, 0, 0), -FLT_MAX, FLT_MAX);
    rows_[1].Friction() = 0.5f;
    rows_[1].normalRow = &rows_[0];
    world_->rowCount = 2;
    world_->SolveRows();
    EXPECT_EQ(rows_[0].force, 0);
    EXPECT_EQ(rows_[1].force, 0);
    EXPECT_EQ(rows_[1].LowerLimit(), 0);
    EXPECT_EQ(rows_[1].UpperLimit(), 0);
    EXPECT_EQ(mass_->force.x, 0);
    EXPECT_EQ(mass_->force.y, 0);
}

TEST_F(Solver, CrossedLimitsSettleOnTheLowerOne) {
    Axis(&rows_[0], KovoVec(1, 0, 0, 0), 5, 2);
    world_->rowCount = 1;
    world_->SolveRows();
    EXPECT_EQ(rows_[0].force, 5);
    EXPECT_EQ(mass_->force.x, 5); // the acceleration the force gave the mass
}

TEST_F(Solver, RowDrivesTheVelocityToTheBiasAndWarmStarts) {
    // Unit mass along x: one iteration reaches the target exactly.
    mass_->velocity = KovoVec(-1, 0, 0, 0);
    Axis(&rows_[0], KovoVec(1, 0, 0, 0), -FLT_MAX, FLT_MAX);
    rows_[0].bias = 1;  // J v after the step = bias / timeStep = 2
    rows_[0].force = 4; // warm start, applied during set-up
    world_->rowCount = 1;
    world_->SolveRows();
    EXPECT_EQ(rows_[0].InvEffectiveMass(), 1);
    EXPECT_EQ(rows_[0].rhs, 6); // (1 / 0.5 - (-1)) / 0.5
    EXPECT_EQ(rows_[0].force, 6);
    EXPECT_EQ(mass_->force.x, 6);
    // An immovable side (no tensor) leaves the row's mass null and d 0.
    mass_->worldInverseInertia = nullptr;
    Axis(&rows_[0], KovoVec(1, 0, 0, 0), -FLT_MAX, FLT_MAX);
    world_->SolveRows();
    EXPECT_EQ(rows_[0].massA, nullptr);
    EXPECT_EQ(rows_[0].InvEffectiveMass(), 1);
}

} // namespace
