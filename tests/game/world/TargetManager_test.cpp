// The target manager: the lists' flip, the out-of-targets limit, the casts,
// splash damage, the touch, selection and aim assist, and the area count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/world/TargetManager.h"
#include "gui_fixture.h"
#include "tests/game/game_state.h"
#include "game/framework/spline.h"

namespace {

using gametest::GameTest;

// A target at a position, owning its matrix, with a hit sphere.
struct TestTarget {
    // The target points at this object's own matrix, so the object must not be copied or moved
    // afterwards, or the pointer would still lead to the old place. The target is zeroed first,
    // which leaves unset links null, and radiusSq is kept in step with radius.
    explicit TestTarget(float x, float y, float z, float radius = 1.0f, uint32_t flags = 0) {
        m = ZoMtxIdentityConst;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        t = {};
        t.radius = radius;
        t.radiusSq = radius * radius;
        t.verticalScale = 1.0f;
        t.flags = flags;
        t.matrix = &m;
        t.damage = &TestTarget::OnDamage;
    }
    // The callback is a plain function without an object, so it records each hit in a static list.
    // It keeps the target, amount and part and lowers no health, so one target can be hit again.
    static void OnDamage(Target *target, int amount, void *, int part, void *, int, const VuVec *) {
        hits.push_back({target, amount, part});
    }
    struct Hit {
        Target *target;
        int amount, part;
    };
    static std::vector<Hit> hits;
    VuMtx m;
    Target t;
};
std::vector<TestTarget::Hit> TestTarget::hits;

// Puts a fresh manager on the test's pool. Tests announce targets with AddTarget, call Flip and
// then query, because queries read the list of the last flip and not the one being filled.
class Targets : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        TestTarget::hits.clear();
        // With this flag off the splash tests depend on distance alone.
        GenFlags[GF_RayCastSplashDamage] = 0;
        mgr = static_cast<TargetManager *>(ThingsAdd(new TargetManager(&top_, end_)));
    }
    void TearDown() override {
        TestTarget::hits.clear();
        GameTest::TearDown();
    }
    // Makes the announced targets the queried ones and starts an empty list for the next frame. A
    // second Flip with no announcements in between therefore leaves nothing to find.
    void Flip() { mgr->Update(nullptr, nullptr); }
    TargetManager *mgr = nullptr;
};

TEST_F(Targets, AnnouncedTargetsAreQueryableAfterTheFlipOnly) {
    TestTarget a(0, 0, 5), b(0, 0, 6);
    mgr->AddTarget(&a.t);
    EXPECT_EQ(mgr->IsTargetListed(&a.t), nullptr); // not before the flip
    Flip();
    EXPECT_EQ(mgr->IsTargetListed(&a.t), &a.t);
    mgr->AddTarget(&b.t); // announced after this frame's flip
    EXPECT_EQ(mgr->IsTargetListed(&b.t), nullptr);
    Flip();
    EXPECT_EQ(mgr->IsTargetListed(&a.t), nullptr); // not announced again: gone
    EXPECT_EQ(mgr->IsTargetListed(&b.t), &b.t);
    mgr->Reset();
    EXPECT_EQ(mgr->QueryCount(), 0);
}

TEST_F(Targets, The129thAnnouncementIsDroppedWithAWarning) {
    std::vector<TestTarget> many;
    // Room is reserved for the full number because growth would move the objects and leave their
    // matrix pointers behind.
    many.reserve(TARGET_LIST_MAX + 1);
    for (int i = 0; i <= TARGET_LIST_MAX; i++)
        many.emplace_back(float(i), 0.0f, 0.0f);
    auto [traps, text] = gametest::Trapped([&] {
        for (int i = 0; i < TARGET_LIST_MAX; i++)
            mgr->AddTarget(&many[i].t);
    });
    EXPECT_EQ(text.find("Out of targets"), std::string::npos);
    auto [traps2, text2] = gametest::Trapped([&] { mgr->AddTarget(&many.back().t); });
    // Running out is a warning in the text, not a trap: the last target is dropped and the game
    // goes on.
    EXPECT_EQ(traps + traps2, 0);
    EXPECT_NE(text2.find("WARNING: Out of targets"), std::string::npos) << text2;
    Flip();
    EXPECT_EQ(mgr->QueryCount(), TARGET_LIST_MAX);
    EXPECT_EQ(mgr->IsTargetListed(&many.back().t), nullptr);
}

TEST_F(Targets, SplashDamageFallsOffLinearlyBetweenTheRadii) {
    // Full damage to 2, none at 10; only distances in [1, 8) are hit.
    struct Case {
        float distance;
        // The damage is 100 * (10 - distance) / (10 - 2), at most 100. At 6 that is 50, and at 7.9
        // it is 26.25, cut to 26. At 8 it would be 25, but the upper limit is exclusive.
        int damage; // -1: not hit
    } cases[] = {{0.5f, -1}, {1.0f, 100}, {2.0f, 100}, {6.0f, 50}, {7.9f, 26}, {8.0f, -1}};
    for (const Case &c : cases) {
        TestTarget t(c.distance, 0, 0);
        // The target of the previous pass no longer exists, so the lists that point to it are
        // emptied before anything is queried.
        mgr->Reset();
        mgr->AddTarget(&t.t);
        Flip();
        TestTarget::hits.clear();
        mgr->SplashDamage({0, 0, 0, 1}, nullptr, nullptr, 2.0f, 10.0f, 1.0f, 8.0f, 100.0f);
        if (c.damage < 0) {
            EXPECT_TRUE(TestTarget::hits.empty()) << c.distance;
        } else {
            ASSERT_EQ(TestTarget::hits.size(), 1u) << c.distance;
            EXPECT_EQ(TestTarget::hits[0].amount, c.damage) << c.distance;
            // Splash damage strikes the target as a whole, so it names no part.
            EXPECT_EQ(TestTarget::hits[0].part, -1);
        }
    }
}

TEST_F(Targets, SplashLeavesOutTheInstigatorAndSecondOwnedTargets) {
    TestTarget a(3, 0, 0), b(0, 3, 0), c(0, 0, 3);
    const TargetNamed named{"n"};
    b.t.secondOwner = &named;
    for (TestTarget *t : {&a, &b, &c})
        mgr->AddTarget(&t->t);
    Flip();
    // The three targets are equally far away, within the full-damage radius, so distance can't
    // explain who is spared. The instigator a and the second-owned b are passed over.
    mgr->SplashDamage({0, 0, 0, 1}, nullptr, &a.t, 5.0f, 10.0f, 0.0f, 10.0f, 10.0f);
    ASSERT_EQ(TestTarget::hits.size(), 1u);
    EXPECT_EQ(TestTarget::hits[0].target, &c.t);
}

TEST_F(Targets, ARayStartingInsideAnEllipsoidHasLengthZero) {
    TestTarget inside(0, 0, 0, 2.0f), later(0, 0, 5);
    mgr->AddTarget(&inside.t);
    mgr->AddTarget(&later.t);
    Flip();
    float length = 100.0f;
    const VuVec dir{0, 0, 1, 0};
    // length is the longest distance allowed on the way in and the distance of the hit on the way
    // out. The start is 0.5 from the centre of a sphere of radius 2, so the hit is at 0.
    EXPECT_EQ(mgr->RayCastTargets({0, 0.5f, 0, 1}, dir, &length, nullptr, nullptr), &inside.t);
    EXPECT_EQ(length, 0.0f);
}

TEST_F(Targets, RayHitsAreDistancesAlongTheRay) {
    // A sphere, a vertically stretched ellipsoid and an oriented box.
    TestTarget sphere(0, 0, 10), tall(0, 0, 0), box(0, 0, 0);
    tall.t.verticalScale = 2.0f;
    const VuVec half{1, 1, 1, 0};
    box.t.box = &half;
    struct Case {
        TestTarget *target;
        VuVec start, dir;
        float expected;
    } cases[] = {
        {&sphere, {0, 0, 0, 1}, {0, 0, 1, 0}, 9.0f},
        {&tall, {0, 10, 0, 1}, {0, -1, 0, 0}, 8.0f}, // top of the ellipsoid at y = 2
        {&box, {-5, 0.5f, 0, 1}, {1, 0, 0, 0}, 4.0f},
    };
    for (const Case &c : cases) {
        mgr->Reset();
        mgr->AddTarget(&c.target->t);
        Flip();
        float length = 50.0f;
        EXPECT_EQ(mgr->RayCastTargets(c.start, c.dir, &length, nullptr, nullptr), &c.target->t);
        EXPECT_NEAR(length, c.expected, 1e-4f);
    }
    // A ray beside the box misses it.
    mgr->Reset();
    mgr->AddTarget(&box.t);
    Flip();
    float length = 50.0f;
    EXPECT_EQ(mgr->RayCastTargets({-5, 3, 0, 1}, {1, 0, 0, 0}, &length, nullptr, nullptr), nullptr);
    // A miss leaves the caller's length as it was.
    EXPECT_EQ(length, 50.0f);
}

TEST_F(Targets, RayCastChoosesTheSubTargetNearestTheRay) {
    TestTarget t(0, 0, 10, 3.0f);
    // Each row is a centre and a radius. The rows pass the ray at distances 2, 0.2 and 5, so index
    // 1 wins although it isn't first.
    const float subs[3][4] = {{2, 0, 10, 0.5f}, {0, 0.2f, 10, 1.0f}, {0, 5, 10, 1.0f}};
    t.t.subTargets = subs;
    t.t.subTargetCount = 3;
    mgr->AddTarget(&t.t);
    Flip();
    float length = 50.0f;
    // A value that can't be an index here, so the check shows that the cast wrote its answer.
    int sub = 99;
    EXPECT_EQ(mgr->RayCastTargets({0, 0, 0, 1}, {0, 0, 1, 0}, &length, nullptr, &sub), &t.t);
    EXPECT_EQ(sub, 1);
}

TEST_F(Targets, ASphereCastFromInsideATargetReturnsItAtOnce) {
    TestTarget inside(0, 0, 0, 2.0f), far(0, 0, 20);
    mgr->AddTarget(&inside.t);
    mgr->AddTarget(&far.t);
    Flip();
    float length = 50.0f;
    EXPECT_EQ(mgr->SphereCastTargets({0, 0, 1, 1}, {0, 0, 1, 0}, &length, nullptr, 0.5f),
              &inside.t);
    // Unlike the ray cast, a sphere cast that starts inside a target returns it without touching
    // length.
    EXPECT_EQ(length, 50.0f);
    float length2 = 50.0f;
    EXPECT_EQ(mgr->SphereCastTargets({0, 0, 1, 1}, {0, 0, 1, 0}, &length2, &inside.t, 0.5f),
              &far.t);
    // With the first target left out, the cast from z = 1 finds the one at 20. The result is 19,
    // the distance to its centre: neither its radius of 1 nor the cast's 0.5 is taken off.
    EXPECT_NEAR(length2, 19.0f, 1e-4f);
}

TEST_F(Targets, TouchKillsTheFirstTouchableTarget) {
    TestTarget plain(0, 0, 0), touchable(0, 0, 0, 1.0f, TARGET_TOUCH_KILLS);
    touchable.t.touchWord = 77;
    const ZoVec lo{5, 5, 5}, hi{6, 6, 6};
    TestTarget away(0, 0, 0, 1.0f, TARGET_TOUCH_KILLS);
    // The bounds from 5 to 6 lie outside the touch box although the target's matrix is at the
    // origin, so where bounds are given they decide the touch.
    away.t.boundsMin = &lo;
    away.t.boundsMax = &hi;
    // The two targets that must be passed over are announced first, so the touch has to reject
    // both before it reaches the right one.
    for (TestTarget *t : {&plain, &away, &touchable})
        mgr->AddTarget(&t->t);
    Flip();
    const VuVec half{1, 1, 1, 0};
    // The return value is the touchWord of the target that was hit.
    EXPECT_EQ(mgr->TouchTargets(ZoMtxIdentityConst, half), 77);
    ASSERT_EQ(TestTarget::hits.size(), 1u);
    EXPECT_EQ(TestTarget::hits[0].target, &touchable.t);
    EXPECT_EQ(TestTarget::hits[0].amount, 1000);
}

// The view looks along +z from the origin; the reference sits there too.
TEST_F(Targets, SelectionFiltersByModeAndPrefersPriorityTargets) {
    const uint32_t seen = TARGET_AIMABLE | TARGET_NO_LINE_OF_SIGHT;
    TestTarget unselectable(0, 0, 10, 1.0f, seen);
    mgr->AddTarget(&unselectable.t);
    Flip();
    const VuMtx &id = ZoMtxIdentityConst;
    // The meaning of the result depends on the mode: 0 and 3 return the target's address as an
    // integer, while 1 and 4 return a number of targets. Mode 0 rejects a target without
    // TARGET_SELECTABLE; mode 3 accepts it.
    EXPECT_EQ(mgr->SelectTarget(id, id, 0, nullptr, 0.6f, 150.0f), 0);
    EXPECT_EQ(mgr->SelectTarget(id, id, 3, nullptr, 0.6f, 150.0f),
              reinterpret_cast<intptr_t>(&unselectable.t));
    EXPECT_EQ(mgr->SelectTarget(id, id, 1, nullptr, 0.6f, 150.0f), 1);

    TestTarget nearer(0, 0, 10, 1.0f, seen | TARGET_SELECTABLE);
    TestTarget priority(2, 0, 10, 1.0f, seen | TARGET_SELECTABLE | TARGET_PRIORITY);
    TestTarget behind(0, 0, -10, 1.0f, seen | TARGET_SELECTABLE | TARGET_PRIORITY);
    // Its sideways offset over its forward distance is 9 / 10 = 0.9, above the limit of 0.6, so
    // its priority doesn't help it. The priority target at 2 / 10 = 0.2 is inside.
    TestTarget wide(9, 0, 10, 1.0f, seen | TARGET_SELECTABLE | TARGET_PRIORITY);
    for (TestTarget *t : {&nearer, &priority, &behind, &wide})
        mgr->AddTarget(&t->t);
    Flip();
    EXPECT_EQ(mgr->SelectTarget(id, id, 0, nullptr, 0.6f, 150.0f),
              reinterpret_cast<intptr_t>(&priority.t));
    // The two left are nearer and priority. The target of the first half wasn't announced again
    // and is no longer listed.
    EXPECT_EQ(mgr->SelectTarget(id, id, 4, nullptr, 0.6f, 150.0f), 2);
}

TEST_F(Targets, AimAssistOnTheAimLineHasFullStrengthAndNoPitchChange) {
    TestTarget t(0, 0, 10, 1.0f, TARGET_AIMABLE | TARGET_NO_LINE_OF_SIGHT);
    mgr->AddTarget(&t.t);
    Flip();
    float strength = -1.0f;
    const VuMtx &id = ZoMtxIdentityConst;
    // On the aim line the result is 0x10000 and not 0, since 0 is the answer when there is nothing
    // to aim at.
    EXPECT_EQ(mgr->SelectTarget(id, id, 2, &strength, 0.6f, 150.0f), 0x10000);
    EXPECT_EQ(strength, 1.0f);

    // Off to the side the weight falls below a half: twice the weight.
    TestTarget side(4.5f, 0, 10, 1.0f, TARGET_AIMABLE | TARGET_NO_LINE_OF_SIGHT);
    mgr->AddTarget(&side.t);
    Flip();
    EXPECT_NE(mgr->SelectTarget(id, id, 2, &strength, 0.6f, 150.0f), 0);
    // The offset is 4.5 / 10 = 0.45, which gives a weight of 1 - 0.45 / 0.6 = 0.25 and so a
    // strength of 0.5.
    EXPECT_NEAR(strength, 2.0f * (1.0f - 0.45f / 0.6f), 1e-5f);

    // Nothing in view: no strength and no result.
    Flip();
    EXPECT_EQ(mgr->SelectTarget(id, id, 2, &strength, 0.6f, 150.0f), 0);
    // The strength is written on failure too, so the value of the previous call doesn't linger.
    EXPECT_EQ(strength, 0.0f);
}

TEST_F(Targets, AreaCountsOnlyFlaggedTargetsWhenAsked) {
    // The outline is closed by repeating its first point, so a square takes five points and count
    // is 5.
    alignas(16) VuVec square[5] = {
        {0, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 10, 1}, {0, 0, 10, 1}, {0, 0, 0, 1}};
    RuntimeSpline area{};
    area.bbMin = {0, -100, 0, 1};
    area.bbMax = {10, 100, 10, 1};
    area.count = 5;
    area.flags = RUNTIME_SPLINE_CLOSED;
    area.points = square;
    TestTarget in(5, 0, 5), flagged(4, 0, 4, 1.0f, TARGET_AREA_COUNTED), out(20, 0, 5);
    for (TestTarget *t : {&in, &flagged, &out})
        mgr->AddTarget(&t->t);
    // The count reads the flipped list like the other queries, so announced targets don't show
    // yet.
    EXPECT_EQ(TargetManager::CountTargetsInArea(&area, 0), 0); // before the flip
    Flip();
    EXPECT_EQ(TargetManager::CountTargetsInArea(&area, 0), 2);
    // With the second argument 0, both targets inside the square count; with 1, just the one that
    // carries TARGET_AREA_COUNTED.
    EXPECT_EQ(TargetManager::CountTargetsInArea(&area, 1), 1);
}

TEST_F(Targets, AimMatrixLooksAtThePoint) {
    VuMtx out;
    const VuVec point{0, 0, -5, 1};
    TargetManager::AimMatrix(&out, &point, ZoMtxIdentityConst);
    // Row 2 is the forward direction. A point straight behind asks for a half turn about the y
    // axis: forward and side change sign while up stays.
    EXPECT_NEAR(out.m[2][2], -1.0f, 1e-6f);
    EXPECT_NEAR(out.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(out.m[0][0], -1.0f, 1e-6f);
    // Without a target the given matrix is passed through, here the identity.
    TargetManager::AimMatrixAtTarget(&out, nullptr, ZoMtxIdentityConst);
    EXPECT_EQ(out.m[2][2], 1.0f);
    TestTarget t(0, 0, 10);
    t.t.maxAimRange = 50.0f;
    EXPECT_EQ(TargetManager::AimRatio(&t.t, ZoMtxIdentityConst), 0.0f);
    // A null target gets a ratio far above the 0.6 used as a limit in the selection tests, while
    // one straight ahead gets 0.
    EXPECT_EQ(TargetManager::AimRatio(nullptr, ZoMtxIdentityConst), 1000.0f);
}

} // namespace

namespace {

// Adds a screen to the target tests, with a 40 by 8 window named TargetHealthBar that the manager
// clones for each bar.
class HealthBars : public Targets {
  protected:
    void SetUp() override {
        Targets::SetUp();
        gui = zotest::MakeGui();
        zotest::AddGuiWindow(gui, 0, "TargetHealthBar", 40, 8);
    }
    GUIMaker *gui = nullptr;
};

TEST_F(HealthBars, ABarIsClonedOnceAndRenewedInPlace) {
    TestTarget t(0, 0, 5);
    const int windows = zotest::GuiWindowsInUse(gui);
    mgr->ShowHealthBar(&t.t, 0, nullptr, 1.0f, 0.5f);
    ASSERT_NE(mgr->bars[0].window, nullptr);
    EXPECT_EQ(zotest::GuiWindowsInUse(gui), windows + 1);
    EXPECT_EQ(mgr->bars[0].window->m_state, 1);
    EXPECT_EQ(mgr->bars[0].value, 0.5f);
    // No view yet: the middle of the screen less half the window.
    EXPECT_EQ(mgr->bars[0].position.x, 300.0f);
    EXPECT_EQ(mgr->bars[0].position.y, 236.0f);
    // Lowered by hand so the renewal shows. The next call brings it back to 1, not to the 0.5 that
    // it passes as its fourth argument.
    mgr->bars[0].displayTime = 0.25f;
    mgr->ShowHealthBar(&t.t, 0, nullptr, 0.5f, 0.25f);
    EXPECT_EQ(zotest::GuiWindowsInUse(gui), windows + 1);
    EXPECT_EQ(mgr->bars[0].value, 0.25f);
    EXPECT_EQ(mgr->bars[0].displayTime, 1.0f);
    EXPECT_EQ(mgr->bars[1].window, nullptr);
    // The target goes away: its slot is cleared.
    EXPECT_TRUE(mgr->RemoveDependancies(1, &t.t));
    EXPECT_EQ(mgr->bars[0].window, nullptr);
    EXPECT_EQ(mgr->bars[0].target, nullptr);
}

TEST_F(HealthBars, ClosedWindowsFreeTheirSlotsAndTenSlotsAreAll) {
    std::vector<TestTarget> ts;
    // Reserved up front for the same reason as above: the bars keep pointers to these targets, so
    // they must not move.
    ts.reserve(11);
    for (int i = 0; i < 11; i++)
        ts.emplace_back(float(i), 0.0f, 5.0f);
    for (TestTarget &t : ts)
        mgr->ShowHealthBar(&t.t, 0, nullptr, 0, 1.0f);
    for (const HealthBarSlot &s : mgr->bars)
        EXPECT_NE(s.window, nullptr);
    // Closing a window doesn't free its slot at once; the next Update notices the closed state and
    // clears it. The eleventh target, refused before, then gets slot 3.
    mgr->bars[3].window->SetState(0);
    Flip();
    EXPECT_EQ(mgr->bars[3].window, nullptr);
    mgr->ShowHealthBar(&ts[10].t, 0, nullptr, 0, 1.0f);
    EXPECT_EQ(mgr->bars[3].target, &ts[10].t);
    // Clears the slot directly, without waiting for an Update.
    mgr->ForgetWindow(mgr->bars[5].window);
    EXPECT_EQ(mgr->bars[5].window, nullptr);
}

TEST(TargetScreen, PointsBehindTheViewerGoFarOff) {
    float x = 0, y = 0;
    // With no position given, the result is the middle of the screen. A point behind the viewer
    // gets 1000 on both axes, beyond the screen's edges, so nothing drawn there is seen.
    TargetManager::WorldToScreen(nullptr, &ZoMtxIdentityConst, &x, &y);
    EXPECT_EQ(x, 320.0f);
    EXPECT_EQ(y, 240.0f);
    const VuVec behind{0, 0, -5, 1};
    TargetManager::WorldToScreen(&behind, &ZoMtxIdentityConst, &x, &y);
    EXPECT_EQ(x, 1000.0f);
    EXPECT_EQ(y, 1000.0f);
}

} // namespace

namespace {

// along is the expected length after the call: the distance along the ray for a hit, or the
// starting 10 for a miss.
struct NearCase {
    const char *name;
    VuVec at;
    bool found;
    float along;
};

TEST_F(Targets, NearestToRayByThePlaceAgainstTheSegment) {
    // The search radius of 1.5 is measured to the target's centre: 1.6 misses although the
    // target's own radius is 1. The ends aren't widened, so 11 fails on a ray of 10. A target
    // around the start is found at 0, not at its 0.5 along the ray.
    const NearCase cases[] = {
        {"on the line", {6, 0, 0, 1}, true, 6},
        {"off the line within the radius", {6, 1.4f, 0, 1}, true, 6},
        {"off the line beyond it", {6, 0, 1.6f, 1}, false, 10},
        {"behind the start", {-3, 0, 0, 1}, false, 10},
        {"past the end", {11, 0, 0, 1}, false, 10},
        {"around the start", {0.5f, 0.5f, 0, 1}, true, 0},
    };
    for (const NearCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestTarget p(c.at.x, c.at.y, c.at.z);
        mgr->AddTarget(&p.t);
        Flip();
        float length = 10;
        Target *t = mgr->NearestToRay({0, 0, 0, 1}, {1, 0, 0, 0}, &length, nullptr, 1.5f);
        EXPECT_EQ(t, c.found ? &p.t : nullptr);
        EXPECT_FLOAT_EQ(length, c.along);
        Flip(); // gone from the next list
    }
}

TEST_F(Targets, NearestToRayTakesTheNearerOfTwoUnlessItIsLeftOut) {
    TestTarget far(8, 1, 0), nearer(4, -1, 0);
    // The farther target is announced first, so the right answer can't come from the order of the
    // list.
    mgr->AddTarget(&far.t);
    mgr->AddTarget(&nearer.t);
    Flip();
    float length = 10;
    EXPECT_EQ(mgr->NearestToRay({0, 0, 0, 1}, {1, 0, 0, 0}, &length, nullptr, 1.5f), &nearer.t);
    EXPECT_FLOAT_EQ(length, 4);
    // length was lowered to 4 by the call above. Left there, it would shut out the target at 8.
    length = 10;
    EXPECT_EQ(mgr->NearestToRay({0, 0, 0, 1}, {1, 0, 0, 0}, &length, &nearer.t, 1.5f), &far.t);
    EXPECT_FLOAT_EQ(length, 8);
}

} // namespace
