/*
 * Checks a sphere collider of radius 2 at (10, 0, 0) with rays along +x, so that most expected
 * values can be read off the x axis. Rays meet the sphere as it is, while sphere casts meet it
 * with its radius enlarged by that of the sweep and must leave the stored radius untouched. The
 * remaining tests cover bounds, support points, cloning and debug drawing, including a sphere that
 * has no transform.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/draw_recorder.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace {

using kovotest::Ray;

// A sphere of radius 2 at (10, 0, 0).
class Sphere : public kovotest::PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        // The sphere is allocated after the pool is set up and deleted before it is torn down.
        s_ = new SphereGeom(2);
        m_ = kovotest::At(10, 0, 0);
        s_->SetTransform(&m_);
    }
    void TearDown() override {
        delete s_;
        PoolTest::TearDown();
    }
    SphereGeom *s_ = nullptr;
    VuMtx m_;
};

TEST_F(Sphere, RayCases) {
    // A ray that starts inside reports the entry point behind it, 8 - 10 = -2, unless
    // KOVORAY_REJECT_INSIDE is set. A sphere lying wholly behind the start is a miss, and a
    // tangent ray counts as a hit.
    struct Case {
        const char *name;
        VuVec start;
        uint32_t options;
        float max;
        int hit;
        float distance;
    } const cases[] = {
        {"front", {0, 0, 0, 1}, KOVORAY_POINT, 100, 1, 8},
        {"grazing", {0, 2, 0, 1}, KOVORAY_POINT, 100, 1, 10},
        {"miss", {0, 2.5f, 0, 1}, KOVORAY_POINT, 100, 0, 0},
        {"inside", {10, 0, 0, 1}, KOVORAY_POINT, 100, 1, -2},
        {"inside rejected", {10, 0, 0, 1}, KOVORAY_REJECT_INSIDE, 100, 0, 0},
        {"behind", {13, 0, 0, 1}, KOVORAY_POINT, 100, 0, 0},
        {"beyond max", {0, 0, 0, 1}, KOVORAY_POINT, 7.5f, 0, 0},
    };
    for (const Case &c : cases) {
        KovoHit hit{};
        EXPECT_EQ(s_->RayCast(Ray(c.start, {1, 0, 0, 0}, c.max), hit, c.options), c.hit) << c.name;
        if (c.hit) {
            EXPECT_EQ(hit.distance, c.distance) << c.name;
        }
    }
}

TEST_F(Sphere, PointAndNormalOnlyWithTheOption) {
    KovoHit hit{};
    // Marker values show that without KOVORAY_POINT the cast leaves point and normal as they were.
    hit.point = {5, 5, 5, 5};
    hit.normal = {6, 6, 6, 6};
    ASSERT_EQ(s_->RayCast(Ray({0, 0, 0, 1}, {1, 0, 0, 0}), hit, 0), 1);
    EXPECT_EQ(hit.point.x, 5);
    EXPECT_EQ(hit.normal.x, 6);
    ASSERT_EQ(s_->RayCast(Ray({0, 0, 0, 1}, {1, 0, 0, 0}), hit, KOVORAY_POINT), 1);
    EXPECT_EQ(hit.point.x, 8);
    EXPECT_EQ(hit.normal.x, -2); // length r, not normalised
}

TEST_F(Sphere, SphereCastRestoresTheRadiusExactly) {
    // Radii whose grown square, taken back, would not give the same bits.
    for (float r : {0.1f, 0.3f, 1.7f, 2.0f}) {
        s_->SetRadius(r);
        // The bits of both fields are saved because the radius and its square must each come back
        // exactly, not merely close after rounding.
        const float before = s_->radius, beforeSq = s_->radiusSq;
        KovoHit hit{};
        s_->SphereCast(Ray({0, 0, 0, 1}, {1, 0, 0, 0}, 100, 0.7f), hit, 0);
        EXPECT_EQ(std::memcmp(&before, &s_->radius, sizeof before), 0) << r;
        EXPECT_EQ(std::memcmp(&beforeSq, &s_->radiusSq, sizeof beforeSq), 0) << r;
    }
    s_->SetRadius(2);
    KovoHit hit{};
    // The grown radius is 2 + 1 = 3, so the ray enters at x = 7. The point is the centre of the
    // moving sphere at contact, and it is written here although no option is set.
    ASSERT_EQ(s_->SphereCast(Ray({0, 0, 0, 1}, {1, 0, 0, 0}, 100, 1), hit, 0), 1);
    EXPECT_EQ(hit.distance, 7);
    EXPECT_EQ(hit.point.x, 7);
    EXPECT_EQ(hit.normal.x, -3); // length r + rho
    // Overlapping at the start: down to minus the sweep radius.
    ASSERT_EQ(s_->SphereCast(Ray({7.5f, 0, 0, 1}, {1, 0, 0, 0}, 100, 1), hit, 0), 1);
    EXPECT_EQ(hit.distance, -0.5f);
    // From 8.5 the entry lies 1.5 behind the start, more than the sweep radius of 1, so the cast
    // reports nothing.
    EXPECT_EQ(s_->SphereCast(Ray({8.5f, 0, 0, 1}, {1, 0, 0, 0}, 100, 1), hit, 0), 0);
    EXPECT_EQ(s_->SphereCast(Ray({0, 0, 0, 1}, {1, 0, 0, 0}, 6.5f, 1), hit, 0), 0);
    EXPECT_EQ(s_->EllipseCast(Ray({0, 0, 0, 1}, {1, 0, 0, 0}, 100, 1), hit, 0), 1);
}

TEST_F(Sphere, BaseAnswersBoundsAndSupport) {
    EXPECT_EQ(s_->GetVolume(), 1.0f);
    EXPECT_EQ(s_->GetMargin(), 2.0f);
    VuVec q;
    EXPECT_EQ(s_->GetClosestPoint(KovoVec(0, 0, 0), &q, 0), GEOM_NO_POINT);
    VuVec lo, hi;
    s_->GetAABB(&lo, &hi);
    EXPECT_EQ(lo.x, 8);
    EXPECT_EQ(hi.y, 2);
    // The x of the support point stays at the centre; the radius is given separately as the
    // margin.
    VuVec s = s_->GetSupport(KovoVec(0, 1, 0, 0));
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.w, 1);
    SupportFeature f{};
    s_->GetSupportFeature(KovoVec(0, 2, 0, 0), &f);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.margin, 2);
    // The point is centre plus direction times radius, 0 + 2 * 2 = 4, so callers who want a
    // surface point must pass a unit direction.
    EXPECT_EQ(f.vertices[0].y, 4); // the direction as passed
    SphereGeom bare(1);
    VuVec keep = {3, 3, 3, 3};
    lo = hi = keep;
    bare.GetAABB(&lo, &hi); // no transform: nothing written
    EXPECT_EQ(lo.x, 3);
    EXPECT_EQ(bare.GetTransform(), nullptr);
    // The copy keeps the radius but has no owner, and the caller must delete it.
    Geom *c = s_->Clone();
    EXPECT_EQ(static_cast<SphereGeom *>(c)->radiusSq, 4);
    EXPECT_EQ(c->GetOwner(), nullptr);
    delete c;
}

TEST_F(Sphere, DebugDrawSquaresTheTransformAndScalesTheSphere) {
    kovotest::DrawRecorder rec;
    // Drawing resets the last column of the caller's own matrix through the pointer the sphere
    // holds, so m_ itself changes.
    m_.m[1][3] = 4;
    m_.m[3][3] = 9;
    s_->DebugDraw();
    EXPECT_EQ(m_.m[1][3], 0);
    EXPECT_EQ(m_.m[3][3], 1);
    ASSERT_EQ(rec.items().size(), 1u);
    const kovotest::Drawn &d = rec.items()[0];
    EXPECT_EQ(d.kind, kovotest::Drawn::kSphere);
    EXPECT_EQ(d.colour, 0xFFFF0000u);
    EXPECT_EQ(d.segments, 12);
    // The radius scales the axis rows of the drawn matrix, while the translation row stays
    // unscaled.
    EXPECT_EQ(d.matrix.m[0][0], 2);
    EXPECT_EQ(d.matrix.m[1][1], 2);
    EXPECT_EQ(d.matrix.m[1][3], 0);
    kovotest::ExpectVec(KovoRow(d.matrix, 3), 10, 0, 0);
    SphereGeom bare(1);
    // Without a transform nothing is drawn, so the count stays at one.
    bare.DebugDraw();
    EXPECT_EQ(rec.items().size(), 1u);
}

} // namespace
