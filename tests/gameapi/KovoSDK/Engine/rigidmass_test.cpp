/*
 * Checks a rigid body's mass, inertia and motion arithmetic against values worked out by hand.
 * Tests build a RigidMass, write its public fields directly, make a call or two and read the
 * fields back. Impulses change the velocities at once, while forces gather in accumulators until a
 * step call turns them into velocity and clears them. Spin has the opposite sign to the usual r x
 * F throughout, so expected angular values must be derived with the operands swapped.
 */
#include <gtest/gtest.h>

#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Has;
using kovotest::Trapped;

using Mass = kovotest::PoolTest;

// Leaves w out of the comparison, so tests may give vectors a w of 0 or 1 freely. The tolerance is
// absolute, not relative.
void ExpectVec(const VuVec &v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// A default mass has an inverse of 0 as well, so it behaves as immovable rather than dividing by
// zero. The flag is tested through a mask, which lets other flags be set too.
TEST_F(Mass, DefaultStateIsAtRestWithIdentityOrientation) {
    RigidMass m;
    EXPECT_EQ(m.mass, 0.0f);
    EXPECT_EQ(m.inverseMass, 0.0f);
    EXPECT_EQ(m.orientation.w, 1.0f);
    EXPECT_EQ(m.position.w, 1.0f);
    EXPECT_EQ(m.flags & RIGIDMASS_ANGULAR_DAMPING, RIGIDMASS_ANGULAR_DAMPING);
    EXPECT_EQ(m.worldInverseInertia, nullptr);
}

// The array holds the expected diagonal of the inverse inertia in x, y, z order.
struct InertiaCase {
    const char *name;
    RigidMass mass;
    float inv[3];
};

// A solid sphere has 2/5 m r^2 = 0.4 x 2 x 1 = 0.8, inverse 1.25. For a box given by half extents
// it is m/3 times the sum of the other two squared: x gives 4 x (1 + 2.25) = 13, y 4 x (0.25 +
// 2.25) = 10 and z 4 x (0.25 + 1) = 5. A mass of 0 must give inverses of 0, not infinity.
TEST_F(Mass, SphereAndBoxInertia) {
    const InertiaCase cases[] = {
        {"sphere 2, r 1", RigidMass(2.0f, 1.0f), {1.25f, 1.25f, 1.25f}},
        {"box 12, (0.5, 1, 1.5)",
         RigidMass(VuVec{0.5f, 1, 1.5f, 0}, 12.0f),
         {1 / 13.f, 0.1f, 0.2f}},
        {"sphere 0", RigidMass(0.0f, 1.0f), {0, 0, 0}},
    };
    for (const InertiaCase &c : cases) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(c.mass.inverseInertia[i], c.inv[i], 1e-6f) << c.name << " axis " << i;
            EXPECT_EQ(c.mass.inverseInertiaProducts[i], 0.0f) << c.name;
        }
    }
}

TEST_F(Mass, ImpulseSignFollowsTheEngineConvention) {
    RigidMass m(2.0f, 1.0f);
    // With unit inverse inertia the spin equals the angular impulse, which leaves only its sign to
    // check. The lever is (1, 0, 0), and impulse x lever = (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    m.SetInverseInertia(1, 1, 1);
    m.position = {3, 4, 5, 1};
    VuVec p = {4, 4, 5, 1};
    m.ApplyImpulse({0, 0, 1, 0}, p);
    ExpectVec(m.velocity, 0, 0, 0.5f);
    ExpectVec(m.angularVelocity, 0, 1, 0);
    // The spin adds (1, 0, 0) x (0, 1, 0) = (0, 0, 1) at p.
    ExpectVec(m.GetPointVelocity(p), 0, 0, 1.5f);
}

TEST_F(Mass, AZeroMassTakesOnlySpinFromAnImpulse) {
    RigidMass m(2.0f, 1.0f);
    // Only the linear inverse is cleared: the inverse inertia of 1.25 from the constructor stays,
    // so the same impulse still turns the body.
    m.SetMass(0);
    EXPECT_EQ(m.inverseMass, 0.0f);
    m.ApplyImpulse({0, 0, 1, 0}, {1, 0, 0, 1});
    ExpectVec(m.velocity, 0, 0, 0);
    ExpectVec(m.angularVelocity, 0, 1.25f, 0);
}

TEST_F(Mass, WorldInertiaTurnsWithTheOrientation) {
    RigidMass m(VuVec{0.5f, 1, 1.5f, 0}, 12.0f);
    // Sine and cosine of 45 degrees, the half angle a quaternion needs for a 90 degree turn.
    const float s = 0.70710678f;
    m.orientation = {0, s, 0, s}; // a quarter turn about y swaps x and z
    VuMtx w;
    m.GetWorldInvInertia(&w);
    EXPECT_NEAR(w.m[0][0], 0.2f, 1e-5f);
    EXPECT_NEAR(w.m[1][1], 0.1f, 1e-5f);
    EXPECT_NEAR(w.m[2][2], 1 / 13.f, 1e-5f);
    EXPECT_NEAR(w.m[0][2], 0.0f, 1e-5f);
    EXPECT_EQ(w.m[3][3], 1.0f);
}

// Rows of the matrix are the axes and row 3 is the translation. With an offset of 1 along local y,
// the mass centre lies at the translation plus row 1, and GetTransform must take that offset off
// again.
TEST_F(Mass, TransformRoundTripKeepsTheCentreOffset) {
    RigidMass m(1.0f, 1.0f);
    m.SetCentreOffset({0, 1, 0, 0});
    VuMtx t;
    ZoMtxRotationX(&t, 0x3000);
    t.m[3][0] = 5;
    t.m[3][1] = 6;
    t.m[3][2] = 7;
    m.SetFromTransform(t);
    ExpectVec(m.position, 5 + t.m[1][0], 6 + t.m[1][1], 7 + t.m[1][2]);
    VuMtx back;
    m.GetTransform(&back);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.m[r][c], t.m[r][c], 1e-5f) << r << "," << c;
    // A half turn takes the branch without a positive trace.
    VuMtx h;
    ZoMtxRotationY(&h, 0x8000);
    m.SetFromTransform(h);
    m.GetTransform(&back);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.m[r][c], h.m[r][c], 1e-5f) << r << "," << c;
}

// The x-y term makes the tensor non-diagonal: the upper block (4, 1; 1, 5) has determinant 19, so
// its inverse has -1/19 off the diagonal. Reading the tensor back inverts a second time, hence the
// wider tolerance.
TEST_F(Mass, InertiaTensorRoundTrip) {
    VuMtx t = ZoMtxIdentityConst;
    t.m[0][0] = 4;
    t.m[1][1] = 5;
    t.m[2][2] = 6;
    t.m[0][1] = t.m[1][0] = 1;
    RigidMass m(t, 3.0f);
    EXPECT_EQ(m.mass, 3.0f);
    EXPECT_NE(m.inverseInertiaProducts[0], 0.0f);
    VuMtx back;
    m.GetInertiaTensor(&back);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.m[r][c], t.m[r][c], 1e-4f);
}

TEST_F(Mass, ScaleInertiaNeedsADiagonalTensor) {
    RigidMass m(VuVec{0.5f, 1, 1.5f, 0}, 12.0f);
    // Scaling the inertia divides its inverse: 1/13 becomes 1/26 on x. A scale of 0 yields an
    // inverse of 0 instead of a division by zero.
    m.ScaleInertia({2, 0, 1, 0});
    EXPECT_NEAR(m.inverseInertia[0], 1 / 26.f, 1e-6f);
    EXPECT_EQ(m.inverseInertia[1], 0.0f); // that axis no longer turns
    // One non-zero product is enough to make the call trap, and it must then leave the diagonal as
    // it was.
    m.inverseInertiaProducts[2] = 0.5f;
    kovotest::Report r = Trapped([&] { m.ScaleInertia({2, 2, 2, 0}); });
    EXPECT_EQ(r.traps, 1);
    EXPECT_TRUE(Has(r.text, "Inertia Tensor Is not Diagonal"));
    EXPECT_NEAR(m.inverseInertia[0], 1 / 26.f, 1e-6f);
}

// Integrate adds force x dt without the inverse mass, so the field acts as an acceleration here: 2
// x 0.5 = 1 although the mass is 2. The position moves by the new velocity, giving y 1 x 0.5 =
// 0.5.
TEST_F(Mass, IntegrationMovesAndClearsTheAccumulators) {
    RigidMass m(2.0f, 1.0f);
    m.velocity = {1, 0, 0, 1};
    m.force = {0, 2, 0, 1};
    m.angularVelocity = {0, 1, 0, 1};
    m.Integrate(0.5f);
    ExpectVec(m.velocity, 1, 1, 0);
    ExpectVec(m.position, 0.5f, 0.5f, 0);
    ExpectVec(m.force, 0, 0, 0);
    const ZoQuat &q = m.orientation;
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    EXPECT_LT(q.y, 0.0f); // q - dt/2 (w (x) q): the engine's sense of turning
}

// Unlike Integrate, ApplyForces uses the inverse mass: 2 x 0.5 x 0.5 = 0.5. The torque gives 2 x
// 1.25 x 0.5 = 1.25, then the angular damping that is on by default takes 1 percent; the linear
// velocity is not damped.
TEST_F(Mass, ForcesBecomeVelocityWithDamping) {
    RigidMass m(2.0f, 1.0f);
    m.AddForceAtPoint({0, 0, 2, 0}, {1, 0, 0, 1});
    ExpectVec(m.torque, 0, 2, 0);
    m.ApplyForces(0.5f);
    ExpectVec(m.velocity, 0, 0, 0.5f);
    ExpectVec(m.angularVelocity, 0, 1.25f * 0.99f, 0);
    ExpectVec(m.torque, 0, 0, 0);
}

TEST_F(Mass, VelocityFromAMove) {
    RigidMass m(1.0f, 1.0f);
    VuMtx a = kovotest::At(0, 0, 0), b = kovotest::At(1, 2, 3);
    // The last argument is a rate, the inverse of the step time, so a move of (1, 2, 3) gives (30,
    // 60, 90).
    m.SetVelocityFromTransforms(a, b, 30);
    ExpectVec(m.velocity, 30, 60, 90);
    ExpectVec(m.angularVelocity, 0, 0, 0);
    ZoMtxRotationY(&b, 0x100);
    m.SetVelocityFromTransforms(a, b, 30);
    VuVec xb = {b.m[0][0], b.m[0][1], b.m[0][2], 0};
    // The expected spin is the turned x axis crossed with the old one, (1, 0, 0), times the rate.
    ExpectVec(m.angularVelocity, (xb.y * 0 - xb.z * 0) * 30, (xb.z * 1 - xb.x * 0) * 30,
              (xb.x * 0 - xb.y * 1) * 30);
}

TEST_F(Mass, CloneCopiesTheProperties) {
    RigidMass m(VuVec{0.5f, 1, 1.5f, 0}, 12.0f);
    m.SetCentreOffset({1, 2, 3, 0});
    m.velocity = {5, 5, 5, 1};
    // Mass, inertia and centre offset are carried over but motion is not, so a clone starts at
    // rest. The caller owns it.
    RigidMass *c = m.Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mass, 12.0f);
    EXPECT_EQ(c->inverseMass, 1 / 12.0f);
    ExpectVec(c->centreOffset, 1, 2, 3);
    ExpectVec(c->velocity, 0, 0, 0);
    EXPECT_EQ(c->inverseInertia[2], m.inverseInertia[2]);
    delete c;
}

TEST_F(Mass, CollisionImpulseOnlyForApproachingContacts) {
    RigidMass m(1.0f, 1.0f);
    // A contact counts as approaching when the third vector has a positive component along the
    // normal. Here it is -1, so no impulse is applied.
    m.ApplyCollisionImpulse({0, 0, 0, 1}, {0, 1, 0, 0}, {0, -1, 0, 0}, 0, 0);
    ExpectVec(m.velocity, 0, 0, 0);
    m.ApplyCollisionImpulse({0, 0, 0, 1}, {0, 1, 0, 0}, {0, 2, 0, 0}, 0, 0.5f);
    ExpectVec(m.velocity, 0, 3, 0); // j = 1.5 x 2 / 1 at the centre
}

} // namespace
