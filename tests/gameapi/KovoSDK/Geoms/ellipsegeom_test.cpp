/*
 * Checks an upright ellipsoid given by a radius and a vertical scale: construction, ray and sphere
 * casts, bounds, support points and debug drawing. The vertical radius is the radius times the
 * scale, and the position alone places the shape, since its rotation is ignored. Ray distances are
 * multiples of the direction vector, which need not have unit length. A sphere cast widens the
 * shape for the length of the call, so the tests also make sure that it comes back unchanged.
 */
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::ExpectVec;
using kovotest::Ray;

// An ellipsoid of radius 1 and vertical radius 2 at (0, 1, 0).
class Ellipse : public kovotest::PoolTest {
  protected:
    // Centre y = 1 and vertical radius 1 · 2 put the bottom at y = -1 and the top at y = 3, which
    // the expected values below rely on.
    void SetUp() override {
        PoolTest::SetUp();
        e_ = new EllipseGeom(1, 2);
        m_ = kovotest::At(0, 1, 0);
        e_->SetTransform(&m_);
    }
    void TearDown() override {
        delete e_;
        PoolTest::TearDown();
    }
    EllipseGeom *e_ = nullptr;
    VuMtx m_;
};

TEST_F(Ellipse, ConstructorsAndSetter) {
    EllipseGeom d;
    EXPECT_EQ(d.GetType(), GEOM_ELLIPSE);
    EXPECT_EQ(d.radius, 1);
    EXPECT_EQ(d.radiusSq, 1);
    EXPECT_EQ(d.verticalScale, 2);
    EXPECT_TRUE(d.IsConvex());
    // The second argument is a factor and not a length: radius 3 with scale 0.5 is 1.5 high from
    // the centre.
    EllipseGeom e(3, 0.5f);
    EXPECT_EQ(e.GetType(), GEOM_ELLIPSE);
    EXPECT_EQ(e.GetTransform(), nullptr);
    EXPECT_EQ(e.GetSurface(), nullptr);
    EXPECT_EQ(e.radiusSq, 9);
    e.reserved = 5;
    e.Set(2, 1.5f);
    EXPECT_EQ(e.reserved, 0u);
    EXPECT_EQ(e.radius, 2);
    EXPECT_EQ(e.radiusSq, 4);
    EXPECT_EQ(e.verticalScale, 1.5f);
    // The centre is a pointer to the translation row of the caller's matrix, so it follows later
    // changes and is valid as long as the matrix.
    EXPECT_EQ(e_->GetCentre(), reinterpret_cast<const VuVec *>(m_.m[3]));
}

TEST_F(Ellipse, RayCases) {
    // Down from above: 11 - 3 = 8, and with a direction of length 2 the parameter halves to 4.
    // Upwards from -9 to the bottom at -1 it is 8 / 0.5 = 16. From the centre the answer is the
    // entry point, which lies 2 behind the start, hence -2, unless KOVORAY_REJECT_INSIDE turns
    // such starts away. Callers that do not set it must expect negative distances.
    struct Case {
        const char *name;
        VuVec start, direction;
        uint32_t options;
        float max;
        int hit;
        float distance;
    } const cases[] = {
        {"horizontal at the centre", {-5, 1, 0, 1}, {1, 0, 0, 0}, KOVORAY_POINT, 100, 1, 4},
        {"down from above", {0, 11, 0, 1}, {0, -1, 0, 0}, KOVORAY_POINT, 100, 1, 8},
        // Not of unit length and vertical: t is still the parameter along it.
        {"scaled down", {0, 11, 0, 1}, {0, -2, 0, 0}, KOVORAY_POINT, 100, 1, 4},
        {"scaled up from below", {0, -9, 0, 1}, {0, 0.5f, 0, 0}, KOVORAY_POINT, 100, 1, 16},
        {"horizontal above the top", {-5, 3.5f, 0, 1}, {1, 0, 0, 0}, KOVORAY_POINT, 100, 0, 0},
        {"inside", {0, 1, 0, 1}, {0, 1, 0, 0}, KOVORAY_POINT, 100, 1, -2},
        {"inside rejected", {0, 1, 0, 1}, {0, 1, 0, 0}, KOVORAY_REJECT_INSIDE, 100, 0, 0},
        {"behind", {0, 4, 0, 1}, {0, 1, 0, 0}, KOVORAY_POINT, 100, 0, 0},
        {"beyond max", {-5, 1, 0, 1}, {1, 0, 0, 0}, KOVORAY_POINT, 3.5f, 0, 0},
        {"no direction", {-5, 1, 0, 1}, {0, 0, 0, 0}, KOVORAY_POINT, 100, 0, 0},
    };
    for (const Case &c : cases) {
        KovoHit hit{};
        EXPECT_EQ(e_->RayCast(Ray(c.start, c.direction, c.max), hit, c.options), c.hit) << c.name;
        if (c.hit) {
            EXPECT_FLOAT_EQ(hit.distance, c.distance) << c.name;
        }
    }
}

TEST_F(Ellipse, ObliqueScaledRayMeetsTheSurface) {
    // From the side and above along a direction of length 3.
    const VuVec s = KovoVec(-4, 5, 1), d = KovoVec(2.4f, -1.8f, -0.6f, 0) * (3.0f / 3.06594f);
    KovoHit hit{};
    ASSERT_EQ(e_->RayCast(Ray(s, d), hit, KOVORAY_POINT), 1);
    const VuVec p = hit.point - KovoVec(0, 1, 0);
    // Dividing y by the vertical scale turns the ellipsoid into the unit sphere, so a point on the
    // surface gives 1.
    EXPECT_NEAR(p.x * p.x + p.z * p.z + (p.y / 2) * (p.y / 2), 1.0f, 1e-5f);
    const VuVec at = s + d * hit.distance;
    ExpectVec(hit.point, at.x, at.y, at.z);
    ExpectVec(hit.normal, p.x, p.y, p.z); // from the centre, not normalised
    EXPECT_EQ(hit.normal.w, 0);
}

TEST_F(Ellipse, PointAndNormalOnlyWithTheOption) {
    KovoHit hit{};
    // The marker value shows that without KOVORAY_POINT the ray cast leaves the point as it was.
    hit.point = {5, 5, 5, 5};
    ASSERT_EQ(e_->RayCast(Ray({-5, 1, 0, 1}, {1, 0, 0, 0}), hit, 0), 1);
    EXPECT_EQ(hit.point.x, 5);
    ASSERT_EQ(e_->RayCast(Ray({-5, 1, 0, 1}, {1, 0, 0, 0}), hit, KOVORAY_POINT), 1);
    ExpectVec(hit.point, -1, 1, 0);
    ExpectVec(hit.normal, -1, 0, 0);
}

TEST_F(Ellipse, SphereCastGrowsTheRadiusAndRestoresItExactly) {
    for (float r : {0.1f, 0.3f, 1.7f}) {
        e_->Set(r, 2);
        // The bytes are compared because adding 0.7 and taking it off again can round to a
        // different float. The old radius and its square both have to come back exactly, or
        // repeated casts would make the shape drift.
        const float before = e_->radius, beforeSq = e_->radiusSq;
        KovoHit hit{};
        e_->SphereCast(Ray({-5, 1, 0, 1}, {1, 0, 0, 0}, 100, 0.7f), hit, 0);
        EXPECT_EQ(std::memcmp(&before, &e_->radius, sizeof before), 0) << r;
        EXPECT_EQ(std::memcmp(&beforeSq, &e_->radiusSq, sizeof beforeSq), 0) << r;
    }
    e_->Set(1, 2);
    KovoHit hit{};
    ASSERT_EQ(e_->SphereCast(Ray({-5, 1, 0, 1}, {1, 0, 0, 0}, 100, 0.5f), hit, 0), 1);
    // The radius grows to 1 + 0.5, so the sweep stops at x = -1.5 after 3.5. Unlike the ray cast,
    // this one fills point and normal with options 0.
    EXPECT_FLOAT_EQ(hit.distance, 3.5f);
    ExpectVec(hit.point, -1.5f, 1, 0); // the sweeping sphere's centre
    ExpectVec(hit.normal, -1.5f, 0, 0);
    // The vertical radius grows to (r + rho) x s.
    ASSERT_EQ(e_->SphereCast(Ray({0, 11, 0, 1}, {0, -1, 0, 0}, 100, 0.5f), hit, 0), 1);
    // (1 + 0.5) · 2 = 3 above the centre puts the grown top at y = 4, and 11 - 4 = 7.
    EXPECT_FLOAT_EQ(hit.distance, 7);
    EXPECT_EQ(e_->SphereCast(Ray({-5, 1, 0, 1}, {-1, 0, 0, 0}, 100, 0.5f), hit, 0), 0);
}

TEST_F(Ellipse, EllipsoidsPassThroughAndTheBaseAnswersStand) {
    KovoHit hit{};
    KovoRay r = Ray({-5, 1, 0, 1}, {1, 0, 0, 0}, 100, 0.5f);
    r.heightScale = 2;
    EXPECT_EQ(e_->EllipseCast(r, hit, KOVORAY_POINT), 0);
    EXPECT_EQ(e_->EllipseCastEx(r, hit, KOVORAY_POINT), 0);
    EXPECT_EQ(e_->Clone(), nullptr);
    // This is the base class's fixed answer and not worked out from the radii. A compound weighs
    // its children by this value.
    EXPECT_EQ(e_->GetVolume(), 1.0f);
    EXPECT_EQ(e_->GetMargin(), 0.0f);
    VuVec q;
    EXPECT_EQ(e_->GetClosestPoint(KovoVec(0, 0, 0), &q, 0), GEOM_NO_POINT);
}

TEST_F(Ellipse, BoundsIgnoreTheRotation) {
    m_.m[0][0] = 0, m_.m[0][1] = 1, m_.m[1][0] = -1, m_.m[1][1] = 0; // a quarter turn about z
    VuVec lo, hi;
    e_->GetAABB(&lo, &hi);
    // The turn would lay the long axis along x, yet the box stays 1 wide and reaches 2 up and down
    // from y = 1.
    ExpectVec(lo, -1, -1, -1);
    ExpectVec(hi, 1, 3, 1);
    EllipseGeom bare(1, 2);
    VuVec keep = {3, 3, 3, 3};
    lo = hi = keep;
    bare.GetAABB(&lo, &hi);
    EXPECT_EQ(lo.x, 3);
    EXPECT_EQ(hi.w, 3);
    bare.UpdateBounds(); // neither collider nor transform: nothing
}

TEST_F(Ellipse, SupportIsThePointOfTheScaledSphere) {
    // The direction is brought to unit length, multiplied by the radius, and y then by the
    // vertical scale. (0, 1, 1) becomes (0, 0.707, 0.707) and then (0, 1.414, 0.707), to which the
    // centre is added.
    struct Case {
        VuVec d;
        float x, y, z;
    } const cases[] = {
        {{0, 3, 0, 0}, 0, 3, 0},
        {{-2, 0, 0, 0}, -1, 1, 0},
        {{0, 0, 0, 0}, 0, 1, 0}, // no direction: the centre
        {{0, 1, 1, 0}, 0, 1 + 2 * 0.70710678f, 0.70710678f},
    };
    for (const Case &c : cases) {
        const VuVec p = e_->GetSupport(c.d);
        ExpectVec(p, c.x, c.y, c.z);
        EXPECT_EQ(p.w, 1);
    }
    SupportFeature f{};
    // The feature is the witness already in the struct, whatever the direction, so the caller has
    // to fill it in first. The old margin of 4 is overwritten with 0.
    f.witness = KovoVec(7, 8, 9);
    f.margin = 4;
    e_->GetSupportFeature(KovoVec(1, 0, 0, 0), &f);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.margin, 0);
    ExpectVec(f.vertices[0], 7, 8, 9);
}

TEST_F(Ellipse, DebugDrawIsTheEllipsoidAtTheCentre) {
    kovotest::DrawRecorder rec;
    ZoTrigInit();
    e_->DebugDraw();
    ASSERT_EQ(rec.items().size(), 256u);
    for (const kovotest::Drawn &d : rec.items()) {
        EXPECT_EQ(d.colour, 0xFFFF0000u);
        const VuVec p = d.a - KovoVec(0, 1, 0);
        EXPECT_NEAR(p.x * p.x + p.z * p.z + (p.y / 2) * (p.y / 2), 1.0f, 1e-4f);
    }
    // Without a transform nothing is drawn, so the count stays at 256.
    EllipseGeom bare(1, 2);
    bare.DebugDraw();
    EXPECT_EQ(rec.items().size(), 256u);
}

} // namespace
