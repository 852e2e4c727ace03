/*
 * Checks a capsule's fields, bounds, support points, ray cast, mass properties, copy and debug
 * drawing against values worked out by hand. The fixture owns both the shape and its matrix. The
 * shape works from the matrix passed to SetTransform, not from a copy, so the matrix has to
 * outlive it and can be written through it. Support and GJK answers refer to the bare axis and
 * leave the radius to the margin, whereas bounds and ray distances include the radius.
 */
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::ExpectVec;
using kovotest::Ray;

// Radius 0.5, length 4 (half length 2), its axis turned onto world x, at (1, 2, 3).
class Capsule : public kovotest::PoolTest {
  protected:
    // The capsule's axis is local y, so matrix row 1 = (1, 0, 0) lays it along world x. The axis
    // ends are (1 - 2, 2, 3) = (-1, 2, 3) and (1 + 2, 2, 3) = (3, 2, 3), which the tests below use
    // throughout.
    void SetUp() override {
        PoolTest::SetUp();
        c_ = new CapsuleGeom(0.5f, 4);
        m_ = kovotest::At(1, 2, 3);
        m_.m[0][0] = 0;
        m_.m[0][1] = -1; // X row
        m_.m[1][0] = 1;
        m_.m[1][1] = 0; // Y row: the axis along +x
        c_->SetTransform(&m_);
    }
    void TearDown() override {
        delete c_;
        PoolTest::TearDown();
    }
    CapsuleGeom *c_ = nullptr;
    VuMtx m_;
};

TEST_F(Capsule, FieldsBoundsAndMargin) {
    EXPECT_EQ(c_->GetType(), GEOM_CAPSULE);
    EXPECT_TRUE(c_->IsConvex());
    EXPECT_EQ(c_->halfLength, 2);
    EXPECT_EQ(c_->radiusSq, 0.25f);
    EXPECT_EQ(c_->GetMargin(), 0.5f);
    VuVec lo, hi;
    c_->GetAABB(&lo, &hi);
    // Along the axis the box reaches half length plus radius, 1 ± 2.5. Across it the reach is the
    // radius alone, 2 ± 0.5 and 3 ± 0.5.
    ExpectVec(lo, -1.5f, 1.5f, 2.5f);
    ExpectVec(hi, 3.5f, 2.5f, 3.5f);
    VuVec q;
    // x = 9 projects beyond the end of the axis and is clamped to the end at x = 3.
    c_->ClosestPointOnAxis(KovoVec(9, 0, 3), &q);
    ExpectVec(q, 3, 2, 3);
    // The surface is about 3.1 from the origin, yet the capsule gives no closest point. Callers
    // must handle GEOM_NO_POINT for this shape.
    EXPECT_EQ(c_->GetClosestPoint(KovoVec(0, 0, 0), &q, 10), GEOM_NO_POINT);
}

TEST_F(Capsule, SupportIsAnEndOfTheAxisAndTheFeatureTheWholeAxis) {
    ExpectVec(c_->GetSupport(KovoVec(1, 0, 0, 0)), 3, 2, 3);
    // The direction's y part has no effect, because both ends have the same y. The sign along x
    // decides.
    ExpectVec(c_->GetSupport(KovoVec(-1, 5, 0, 0)), -1, 2, 3);
    ExpectVec(c_->GetSupport(KovoVec(0, 1, 0, 0)), -1, 2, 3); // across the axis: P0
    SupportFeature f{};
    c_->GetSupportFeature(KovoVec(1, 0, 0, 0), &f);
    EXPECT_EQ(f.count, 2);
    EXPECT_EQ(f.margin, 0.5f);
    // The ends come in a fixed order, the -x end first, even though the direction points to +x.
    ExpectVec(f.vertices[0], -1, 2, 3);
    ExpectVec(f.vertices[1], 3, 2, 3);
}

TEST_F(Capsule, RayCases) {
    // Side: 10 - (2 + 0.5) = 7.5. Off centre by 0.3, the cap is met sqrt(0.25 - 0.09) = 0.4 beyond
    // the end at x = 3, so 10 - 3.4 = 6.6. The slanted ray sinks 0.8 per unit and reaches the side
    // after 7.5 / 0.8 = 9.375, at x = 2.625, still between the ends. A start inside the capsule
    // counts as no hit.
    const kovotest::RayCase cases[] = {
        {"side", {1, 10, 3, 1}, {0, -1, 0, 0}, 100, 1, 7.5f},
        {"cap", {10, 2, 3, 1}, {-1, 0, 0, 0}, 100, 1, 6.5f},
        {"cap off centre", {10, 2.3f, 3, 1}, {-1, 0, 0, 0}, 100, 1, 7 - 0.4f},
        {"slanted onto the side", {-3, 10, 3, 1}, {0.6f, -0.8f, 0, 0}, 100, 1, 7.5f / 0.8f},
        {"miss", {1, 10, 4, 1}, {0, -1, 0, 0}, 100, 0, 0},
        {"pointing away", {1, 10, 3, 1}, {0, 1, 0, 0}, 100, 0, 0},
        {"too short", {1, 10, 3, 1}, {0, -1, 0, 0}, 7, 0, 0},
        {"from inside", {2, 2, 3, 1}, {0, -1, 0, 0}, 100, 0, 0},
    };
    for (const kovotest::RayCase &k : cases) {
        KovoHit hit{};
        hit.normal = KovoVec(9, 9, 9);
        EXPECT_EQ(c_->RayCast(Ray(k.start, k.dir, k.max), hit, KOVORAY_POINT), k.hit) << k.name;
        if (k.hit) {
            EXPECT_NEAR(hit.distance, k.distance, 1e-4f) << k.name;
        }
        EXPECT_EQ(hit.normal.x, 9) << k.name; // the distance only
    }
}

TEST_F(Capsule, VolumeAndInertia) {
    CapsuleGeom unit(1, 2);
    // With half length equal to the radius nothing is left for the cylinder, so the volume is 4/3
    // pi r³ for r = 1.
    EXPECT_NEAR(unit.GetVolume(), 4.18877f, 1e-5f);
    // Half length equal to the radius: the mass properties of a ball.
    VuMtx m;
    unit.GetInertia(3, &m);
    EXPECT_NEAR(m.m[0][0], 0.4f * 3, 1e-4f);
    EXPECT_NEAR(m.m[2][2], 0.4f * 3, 1e-4f);
    EXPECT_FLOAT_EQ(m.m[1][1], 0.5f * 3);
    EXPECT_EQ(m.m[3][3], 0);
    EXPECT_EQ(m.m[0][1], 0);
    // A longer one: cylinder of length 2 (halfLength - r) between two caps.
    VuMtx n;
    c_->GetInertia(2, &n);
    const float pi = 3.14158f, r2 = 0.25f, lc = 3;
    // Cylinder and caps together hold pi r² (2 (h - r) + 4r / 3), which is pi r² (3h - r) · 2/3.
    // With h = 2 and r = 0.5 that is pi r² · 5.5 · 2/3, and the density is the mass over it.
    const float rho = 2 / (pi * r2 * (3 * 2 - 0.5f) * (2.0f / 3));
    // The mass splits by volume: mc for the cylinder of length lc, ms for the two caps taken as
    // one ball.
    const float mc = rho * pi * r2 * lc, ms = rho * 4.18877f * 0.5f * r2;
    EXPECT_NEAR(n.m[0][0], mc * lc * lc / 12 + mc * r2 / 4 + ms * r2 * 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(n.m[1][1], 2 * r2 * 0.5f);
    // Too short for its radius: no volume to share the mass by, no NaN.
    CapsuleGeom stub(1, 0.5f);
    // Half length 0.25 and radius 1 make 3h - r = -0.25, so the volume comes out negative.
    EXPECT_LE(stub.GetVolume(), 0);
    stub.GetInertia(1, &n);
    EXPECT_FALSE(std::isnan(n.m[0][0]));
}

TEST_F(Capsule, CloneAndGjk) {
    Geom *g = c_->Clone();
    ASSERT_NE(g, nullptr);
    CapsuleGeom *copy = static_cast<CapsuleGeom *>(g);
    EXPECT_EQ(copy->GetTransform(), nullptr);
    EXPECT_EQ(copy->radius, 0.5f);
    EXPECT_EQ(copy->halfLength, 2);
    VuVec lo = {7, 7, 7, 7}, hi = lo;
    copy->GetAABB(&lo, &hi); // nothing to place it by
    EXPECT_EQ(lo.x, 7);
    delete copy;
    // A point 3 above the axis: the core 3 away, the surface 2.5.
    VuVec v = KovoVec(0, 1, 0, 0);
    // The result is the squared distance to the axis, 3² = 9. The margin of 0.5 is not taken off.
    EXPECT_FLOAT_EQ(GjkPointDistance(*c_, KovoVec(2, 5, 3), v), 9);
}

TEST_F(Capsule, DebugDrawSquaresTheTransformAndDrawsTheCapsule) {
    kovotest::DrawRecorder rec;
    // Drawing writes to the caller's matrix: the spoilt w column is put back to 0, 0, 0, 1 in
    // place, so the change shows in m_ itself.
    m_.m[2][3] = 4;
    c_->DebugDraw();
    EXPECT_EQ(m_.m[2][3], 0);
    EXPECT_EQ(m_.m[3][3], 1);
    ASSERT_EQ(rec.items().size(), 8u * 4 * 2 + 4);
    float top = -1e9f;
    for (const kovotest::Drawn &d : rec.items()) {
        EXPECT_EQ(d.colour, 0xFFFF0000u);
        ASSERT_TRUE(d.hasMatrix);
        EXPECT_EQ(d.matrix.m[1][0], 1);
        top = std::fmax(top, std::fmax(d.a.y, d.b.y));
    }
    EXPECT_FLOAT_EQ(top, 2.5f); // half length and radius along the axis
}

} // namespace
