// The target nearest along a segment among those within a radius of it.
#include <gtest/gtest.h>

#include "TargetManager.h"
#include "game_state.h"

namespace {

// A target of radius 1 at a point. t.matrix points at this object's own m, so a Placed must stay
// where it was built: a copy would still point at the first one's matrix.
struct Placed {
    Placed(float x, float y, float z) {
        m = ZoMtxIdentityConst;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        t = {};
        t.radius = 1.0f;
        t.radiusSq = 1.0f;
        t.verticalScale = 1.0f;
        t.matrix = &m;
    }
    VuMtx m;
    Target t;
};

struct NearCase {
    const char *name;
    VuVec at;
    bool found;
    float along;
};

class Nearest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        mgr = static_cast<TargetManager *>(ThingsAdd(new TargetManager(&top_, end_)));
    }
    TargetManager *mgr = nullptr;
};

// The radius is 1.5, so 1.4 off the line is found and 1.6 is not. A miss leaves length at the 10
// passed in. A target around the start reports 0, not the 0.5 of its centre.
TEST_F(Nearest, OneTargetByItsPlaceAgainstTheSegment) {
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
        Placed p(c.at.x, c.at.y, c.at.z);
        mgr->AddTarget(&p.t);
        // An added target is searched only from the next Update on.
        mgr->Update(nullptr, nullptr);
        float length = 10;
        Target *t = mgr->NearestToRay({0, 0, 0, 1}, {1, 0, 0, 0}, &length, nullptr, 1.5f);
        EXPECT_EQ(t, c.found ? &p.t : nullptr);
        EXPECT_FLOAT_EQ(length, c.along);
        mgr->Update(nullptr, nullptr); // gone from the next list
    }
}

TEST_F(Nearest, TheNearerOfTwoUnlessItIsLeftOut) {
    Placed far(8, 1, 0), nearer(4, -1, 0);
    mgr->AddTarget(&far.t);
    mgr->AddTarget(&nearer.t);
    mgr->Update(nullptr, nullptr);
    float length = 10;
    EXPECT_EQ(mgr->NearestToRay({0, 0, 0, 1}, {1, 0, 0, 0}, &length, nullptr, 1.5f), &nearer.t);
    EXPECT_FLOAT_EQ(length, 4);
    // The length is both the search limit and the result. Left at 4, it would put the target at 8
    // out of reach.
    length = 10;
    EXPECT_EQ(mgr->NearestToRay({0, 0, 0, 1}, {1, 0, 0, 0}, &length, &nearer.t, 1.5f), &far.t);
    EXPECT_FLOAT_EQ(length, 8);
}

} // namespace
