/*
 * Builds splines from short point lists and checks lookup, building, evaluation, parameter queries
 * and edge pairs against known numbers. A build test wraps a scene or editor spline in a SplineRef
 * and passes that to SplineBuild or SplineBuildPair. Both take their memory at cursor_ and move it
 * on, so several results can be used side by side in one test. A parameter counts segments: 1.25
 * is a quarter of the way along the second one.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "gameapi/edlevel/edspline.h"
#include "tests/game/game_state.h"
#include "game/framework/spline.h"
#include "zogscn.h"

namespace {

using gametest::GameTest;

// A scene spline over points given as x, y, z triples.
struct SceneSpline {
    // rec.points points into this vector's buffer, and Ref hands out the address of rec, so the
    // object must outlive its references and keep its points unchanged.
    std::vector<float> xyz;
    ZoGScnSpline rec{};
    SceneSpline(const char *name, std::vector<float> points) : xyz(std::move(points)) {
        rec.count = static_cast<int16_t>(xyz.size() / 3);
        rec.stride = 12;
        rec.name = name;
        rec.points = xyz.data();
    }
    SplineRef Ref() const { return {rec.name, &rec, SPLINE_SCENE}; }
};

class SplineTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        cursor_ = reinterpret_cast<uint8_t *>(top_);
    }
    RuntimeSpline *Build(const SceneSpline &s, int closed = 0, float height = 0) {
        SplineRef ref = s.Ref();
        return SplineBuild(&ref, 0, closed, 0, &cursor_, height);
    }
    // Editor splines named as given, with their knots.
    void Editors(std::vector<EdSpline> splines) {
        // The editor takes a raw pointer, so the list is kept in the fixture; a second call
        // replaces the first list.
        editors_ = std::move(splines);
        TheSplineEditor.splines = editors_.data();
        TheSplineEditor.numSplines = static_cast<int>(editors_.size());
    }
    static VuVec V(float x, float y, float z) { return {x, y, z, 1}; }

    uint8_t *cursor_ = nullptr;
    std::vector<EdSpline> editors_;
};

EdKnot K(const VuVec &p) {
    EdKnot k{};
    k.pos = p;
    return k;
}

EdSpline EditorSpline(const char *name, EdKnot *knots, int count) {
    EdSpline e{};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    // The knots are not copied, so the caller's array has to outlive the spline.
    e.knots = knots;
    e.numKnots = count;
    return e;
}

TEST_F(SplineTest, FindPrefersTheSceneSplineAndFallsBackToTheEditorInAnyCase) {
    SceneSpline path("Path01", {0, 0, 0, 1, 0, 0});
    ZoGScn scene{};
    scene.splineCount = 1;
    scene.splines = &path.rec;
    EdKnot knots[2] = {K(V(5, 0, 0)), K(V(6, 0, 0))};
    Editors({EditorSpline("path01", knots, 2), EditorSpline("Gate", knots, 2)});

    SplineRef ref{};
    EXPECT_EQ(SplineFind(&scene, "PATH01", &ref), &path.rec);
    EXPECT_EQ(ref.kind, SPLINE_SCENE);
    EXPECT_EQ(SplineFind(nullptr, "GATE", &ref), &editors_[1]);
    EXPECT_EQ(ref.kind, SPLINE_EDITOR);
    EXPECT_STREQ(SplineRefGetSpline(&ref), "Gate");
    ref.kind = 7;
    EXPECT_EQ(SplineFind(&scene, "none", &ref), nullptr);
    EXPECT_EQ(ref.record, nullptr);
    EXPECT_EQ(ref.kind, 7); // name and kind left as they were
    EXPECT_STREQ(SplineKindName(ref.kind), "Unknown");

    SplineRef all[4];
    // The name is matched by its beginning, in any case, so "path" takes Path01 and path01 but not
    // Gate. Scene splines come first, and the last argument limits how many are returned.
    EXPECT_EQ(SplineFindAll(&scene, "path", all, 1), 1);
    EXPECT_EQ(all[0].kind, SPLINE_SCENE);
    EXPECT_EQ(SplineFindAll(&scene, "path", all, 4), 2);
    EXPECT_EQ(all[1].kind, SPLINE_EDITOR);
    EXPECT_EQ(SplineFindAll(&scene, "path", all, 0), 0);
}

TEST_F(SplineTest, PointsOutsideTheRailAndShortSplinesAreRefused) {
    SceneSpline line("L", {1, 2, 3, 4, 5, 6});
    SplineRef ref = line.Ref();
    VuVec p;
    SplineRefGetPoint(&ref, 0, 1, &p);
    EXPECT_EQ(p.z, 6);
    EXPECT_EQ(p.w, 0); // scene points carry w = 0
    // An index outside the two points gives x = 0 and w = 1, where a real scene point has w = 0.
    for (int i : {-1, 2}) {
        SplineRefGetPoint(&ref, 0, i, &p);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.w, 1);
    }
    SceneSpline one("One", {1, 1, 1});
    SplineRef oneRef = one.Ref();
    EXPECT_EQ(SplineBuild(&oneRef, 0, 1, 0, &cursor_, 0), nullptr);
    EXPECT_EQ(SplineBuildPair(&oneRef, nullptr, &cursor_), nullptr);
    SplineRef none = {nullptr, nullptr, SPLINE_SCENE};
    EXPECT_EQ(SplineRefGetCount(&none, 0), 0);
    EXPECT_EQ(SplineBuild(&none, 0, 0, 0, &cursor_, 0), nullptr);

    // Edge points the editor's pool does not hold are no points at all.
    EdKnot knots[2] = {K(V(0, 0, 0)), K(V(1, 0, 0))};
    EdSpline e = EditorSpline("E", knots, 2);
    // Two points from index 3 would end at 5 in a pool of 4, so none count; from index 2 they end
    // at 4 and both do. The two knots do not help the pair, which needs edge points.
    e.firstPnt = 3;
    e.numPnts = 2;
    EdPnt pool[4] = {};
    TheSplineEditor.points = pool;
    TheSplineEditor.numPnts = 4;
    SplineRef eref = {e.name, &e, SPLINE_EDITOR};
    EXPECT_EQ(SplineRefGetCount(&eref, 1), 0);
    EXPECT_EQ(SplineBuildPair(&eref, nullptr, &cursor_), nullptr);
    e.firstPnt = 2;
    EXPECT_EQ(SplineRefGetCount(&eref, 1), 2);
}

TEST_F(SplineTest, StartFrameFacesAlongTheSplineAndSortsByName) {
    SceneSpline start("Start", {2, 0, 3, 2, 0, 13});
    SplineRef ref = start.Ref();
    VuMtx m;
    // The spline runs along +Z, which makes the rotation the identity. The last row is the first
    // point, with w set to 1.
    SplineRefGetStartFrame(&ref, nullptr, &m);
    EXPECT_FLOAT_EQ(m.m[0][0], 1); // X
    EXPECT_FLOAT_EQ(m.m[1][1], 1); // Y
    EXPECT_FLOAT_EQ(m.m[2][2], 1); // Z
    EXPECT_FLOAT_EQ(m.m[3][0], 2);
    EXPECT_FLOAT_EQ(m.m[3][2], 3);
    EXPECT_FLOAT_EQ(m.m[3][3], 1);

    SceneSpline b("b", {}), A("A", {}), a("a", {});
    SplineRef refs[3] = {b.Ref(), A.Ref(), a.Ref()};
    SplineRefSortByName(refs, 3);
    EXPECT_STREQ(refs[0].name, "A");
    EXPECT_STREQ(refs[1].name, "a");
    EXPECT_STREQ(refs[2].name, "b");
}

TEST_F(SplineTest, BuildClosesOrDropsTheRepeatedPoint) {
    SceneSpline two("Two", {0, 0, 0, 10, 0, 0});
    EXPECT_EQ(Build(two, 1)->count, 3);
    EXPECT_EQ(Build(two, 0)->count, 2);
    // The last point lies about 0.07 from the first and is taken as its repeat: the open spline
    // drops it and has 3 points, the closed one has 4, not 5.
    SceneSpline loop("Loop", {0, 0, 0, 10, 0, 0, 10, 0, 10, 0.05f, 0, 0.05f});
    EXPECT_EQ(Build(loop, 0)->count, 3);
    RuntimeSpline *closed = Build(loop, 1);
    EXPECT_EQ(closed->count, 4);
    EXPECT_EQ(closed->flags, RUNTIME_SPLINE_CLOSED);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(closed) % 16, 0u);
    // Four points have three segments, so three squared lengths must lie inside the claimed
    // memory, or the next build could write over them.
    EXPECT_LE(reinterpret_cast<uint8_t *>(closed->lengthsSq + 3), cursor_);
}

TEST_F(SplineTest, PointInsideIsAStrictBoxAndEvenOddTest) {
    SceneSpline square("Sq", {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1});
    RuntimeSpline *flat = Build(square, 1, 0);
    EXPECT_EQ(flat->count, 5);
    // Height 0 means no limit in y, so only x and z decide.
    EXPECT_EQ(flat->bbMin.y, -FLT_MAX);
    for (float y : {-1000.0f, 0.0f, 1e6f}) {
        VuVec in = V(0.5f, y, 0.5f), out = V(1.5f, y, 0.5f);
        EXPECT_EQ(SplinePointInside(flat, &in), 1);
        EXPECT_EQ(SplinePointInside(flat, &out), 0);
    }
    VuVec onEdge = V(1.0f, 0, 0.5f);
    EXPECT_EQ(SplinePointInside(flat, &onEdge), 0);
    // With height 5 the box ends at y = 5, and that bound itself is outside.
    RuntimeSpline *tall = Build(square, 1, 5);
    VuVec below = V(0.5f, 4.9f, 0.5f), at = V(0.5f, 5.0f, 0.5f);
    EXPECT_EQ(SplinePointInside(tall, &below), 1);
    EXPECT_EQ(SplinePointInside(tall, &at), 0);
    EXPECT_EQ(SplinePointInside(nullptr, &below), 0);
}

TEST_F(SplineTest, EvaluationIsStraightAtTheEndsAndCatmullRomBetween) {
    SceneSpline three("Three", {0, 0, 0, 10, 0, 0, 10, 0, 10});
    RuntimeSpline *s = Build(three);
    VuVec p;
    SplineGetPosAtParam(s, &p, 0, 2.0f);
    EXPECT_NEAR(p.z, 10, 1e-3);
    SplineGetPosAtParam(s, &p, 0, -3);
    EXPECT_EQ(p.x, 0);
    // SplineGetPosAtParam stops at the ends, but SplineEvalPoints runs on: -0.5 on a first segment
    // 10 long gives x = -5.
    SplineEvalPoints(&p, s->points, 2, 0, -0.5f);
    EXPECT_FLOAT_EQ(p.x, -5);
    SplineEvalPoints(&p, s->points, 2, 0, 1.5f);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.z, 5);
    SceneSpline four("Four", {0, 0, 0, 10, 0, 0, 10, 0, 10, 20, 0, 10});
    RuntimeSpline *f = Build(four);
    SplineEvalPoints(&p, f->points, 3, 0, 1.0f);
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.z, 0);
    // From (10, 0, 0) to (10, 0, 10) a quarter of the way is z = 2.5 on the straight line. The
    // curve also weighs the neighbours at z = 0 and 10: 0.5 * (2.5 + 1.875 - 0.3125) = 2.03125. A
    // 1 as fourth argument selects the straight form.
    SplineEvalPoints(&p, f->points, 3, 0, 1.25f);
    EXPECT_FLOAT_EQ(p.z, 2.03125f); // curved
    SplineEvalPoints(&p, f->points, 3, 1, 1.25f);
    EXPECT_FLOAT_EQ(p.z, 2.5f); // straight
}

TEST_F(SplineTest, ParameterQueries) {
    SceneSpline three("Three", {0, 0, 0, 10, 0, 0, 10, 0, 20});
    RuntimeSpline *s = Build(three);
    VuVec beyond = V(10, 0, 30), before = V(-5, 0, 0);
    EXPECT_FLOAT_EQ(SplineGetParam(s, &beyond), 2);
    EXPECT_FLOAT_EQ(SplineGetParam(s, &before), 0);
    VuVec far = V(0, 0, 150), bend = V(12, 0, -2);
    EXPECT_EQ(SplineGetParamXZ(s, &far), PARAM_NONE);
    // The point lies past the end of the first segment and before the start of the second, so the
    // corner between them is the answer.
    EXPECT_EQ(SplineGetParamXZ(s, &bend), 1.0f);

    EXPECT_EQ(SplineAdvanceParam(s, 0.5f, 0), 0.5f);
    // The segments are 10 and 20 long. An advance of 15 uses up the first and leaves 5 of 20,
    // hence 1.25. Beyond an end each unit of length adds a whole 1: 100 leaves 70 after both
    // segments, so 2 + 70 = 72. Going back 25 from 1.5 uses 10 and 10 and ends at -5.
    EXPECT_FLOAT_EQ(SplineAdvanceParam(s, 0, 15), 1.25f);
    EXPECT_FLOAT_EQ(SplineAdvanceParam(s, 0, 100), 72);
    EXPECT_FLOAT_EQ(SplineAdvanceParam(s, 2, -15), 1.25f);
    EXPECT_FLOAT_EQ(SplineAdvanceParam(s, 1.5f, -25), -5);

    std::vector<float> xyz;
    for (int i = 0; i < 10; i++)
        xyz.insert(xyz.end(), {10.0f * i, 0, 0});
    SceneSpline ten("Ten", xyz);
    RuntimeSpline *t = Build(ten);
    VuVec between = V(35, 0, 0), behind = V(-1, 0, 0);
    EXPECT_EQ(SplineTrackSegment(t, &between, 0), 3);
    // A start of -5 gives the same segment as 0, while a point before the first segment gives -1.
    EXPECT_EQ(SplineTrackSegment(t, &between, -5), 3);
    EXPECT_EQ(SplineTrackSegment(t, &behind, 0), -1);
    EXPECT_EQ(SplineTrackSegment(nullptr, &behind, 0), -1);
}

TEST_F(SplineTest, ParamXZCoversSplinesOfAnyLength) {
    std::vector<float> xyz;
    for (int i = 0; i < 60; i++)
        xyz.insert(xyz.end(), {10.0f * i, 0, 0});
    SceneSpline longOne("Long", xyz);
    RuntimeSpline *s = Build(longOne);
    VuVec pos = V(555, 0, 3);
    // 555 is halfway along the segment that starts at 550, and the 3 to the side does not change
    // that. The query has to reach segment 55 of 59.
    EXPECT_FLOAT_EQ(SplineGetParamXZ(s, &pos), 55.5f);
}

TEST_F(SplineTest, AParameterQueryOnASplineWithoutSegmentsIsFatal) {
    SceneSpline two("Two", {0, 0, 0, 1, 0, 0});
    SplineRef ref = two.Ref();
    // The 1 in fourth place builds the spline without segments, so the query has nothing to
    // measure against.
    RuntimeSpline *s = SplineBuild(&ref, 0, 0, 1, &cursor_, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->segments, nullptr);
    VuVec p = V(0, 0, 0);
    auto [traps, text] = gametest::Trapped([&] { SplineGetParam(s, &p); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("No point closest to a spline - huh?"), std::string::npos);
}

struct EdgeCase {
    float thirdZ;
    uint8_t byte0, byte1;
};
class EdgeCorners : public SplineTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeCorners, ZigZagCornerBits) {
    const EdgeCase &c = GetParam();
    // The first segment runs along +X with its normal along +Z. A third point at z = 10 turns
    // towards the normal and sets no bits; at z = -10 it turns away, and the two bytes become 12
    // and 3.
    SceneSpline zig("Zig", {0, 0, 0, 10, 0, 0, 10, 0, c.thirdZ});
    SplineRef ref = zig.Ref();
    EdgeSpline *e = SplineBuildPair(&ref, nullptr, &cursor_);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->singleRail);
    EXPECT_FLOAT_EQ(e->normals[0].z, 1);
    EXPECT_FLOAT_EQ(e->normals[0].w, 1);
    EXPECT_EQ(e->corners[0], c.byte0);
    EXPECT_EQ(e->corners[1], c.byte1);
}
INSTANTIATE_TEST_SUITE_P(Turns, EdgeCorners,
                         testing::Values(EdgeCase{10, 0, 0}, EdgeCase{-10, 4 | 8, 1 | 2}));

TEST_F(SplineTest, EdgeBoxesRailsAndMismatchedCounts) {
    SceneSpline a("A", {0, 0, 0, 10, 0, 0});
    SplineRef ref = a.Ref();
    EdgeSpline *e = SplineBuildPair(&ref, nullptr, &cursor_);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->normals[0].z, 1);
    // The checked sides lie 1 beyond the rail in x and z and 2 above it in y.
    EXPECT_EQ(e->bbMin.x, -1);
    EXPECT_EQ(e->bbMax.x, 11);
    EXPECT_EQ(e->bbMax.y, 2);
    EXPECT_EQ(e->bbMax.z, 1);
    EXPECT_EQ(e->corners[0], 0);

    SceneSpline above("B", {0, 3, 0, 10, 3, 0});
    SplineRef bref = above.Ref();
    EdgeSpline *two = SplineBuildPair(&ref, &bref, &cursor_);
    ASSERT_NE(two, nullptr);
    EXPECT_FALSE(two->singleRail);
    EXPECT_FLOAT_EQ(two->normals[0].z, 1);

    // Fifteen floats are five points and twelve are four, and rails of unequal count are refused.
    // An empty reference as second rail counts as none, so the five build alone, and their
    // coinciding points are all kept.
    SceneSpline five("F", std::vector<float>(15, 0.0f)), four("G", std::vector<float>(12, 0.0f));
    SplineRef fref = five.Ref(), gref = four.Ref();
    EXPECT_EQ(SplineBuildPair(&fref, &gref, &cursor_), nullptr);
    SplineRef empty = {nullptr, nullptr, SPLINE_SCENE};
    EdgeSpline *single = SplineBuildPair(&fref, &empty, &cursor_);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->count, 5);
}

} // namespace
