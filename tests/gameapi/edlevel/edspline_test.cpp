/*
 * Drives the one shared SplineEditor, TheSplineEditor, through its calls, its menu and its pad
 * input, and checks what lands in its knots and generated points. Knots are the edited data.
 * Points are derived from them by GenerateSpline or GenerateAll and sit in one array shared by the
 * splines, each owning the run that starts at firstPnt. TheSplineSelection and TheEdLevel.cursor
 * are global state that the tests set and read beside the editor. The loading tests write from the
 * shared editor and read back into a second, local one.
 */
#include <cstring>

#include "edlevel_fixture.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/edtools/edui.h"
#include "zofile.h"
#include "zopadbuttons.h"
#include "zomemfile.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

class Splines : public edtest::EdLevelTest {
  protected:
    // The limits go in before Init: 8 splines, 8 knots per spline, 64 points in the shared array.
    // Several tests count on exactly these numbers being reached.
    void SetUp() override {
        EdLevelTest::SetUp();
        TheEdLevel.settings.snapTerrain = 0;
        ed_.SetLimits(8, 8, 64);
        ed_.Init(&top_, &end_, 1);
    }
    // A spline through the knots on the x axis, stepped.
    int Line(std::initializer_list<float> xs, float step) {
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot return from a function that
        // gives back an int.
        EXPECT_TRUE(ed_.CreateSpline());
        const int s = ed_.numSplines - 1;
        int i = 0;
        for (float x : xs)
            ed_.AddPoint(s, i++, VuVec{x, 0, 0, 1});
        // The step is set after the knots are in, so a test that looks at points has to generate
        // them after calling Line.
        ed_.splines[s].step = step;
        return s;
    }
    // Reads generated points, not knots, and goes through firstPnt because a spline's run can move
    // whenever another one is regenerated or deleted.
    std::vector<float> Xs(int s) {
        std::vector<float> v;
        const EdSpline &sp = ed_.splines[s];
        for (int i = 0; i < sp.numPnts; i++)
            v.push_back(ed_.points[sp.firstPnt + i].pos.x);
        return v;
    }
    SplineEditor &ed_ = TheSplineEditor;
};

// A size mismatch returns from this helper before the loop can index past the shorter vector; the
// calling test still runs on.
void ExpectNear(const std::vector<float> &got, const std::vector<float> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], want[i], 0.02f) << i;
}

TEST_F(Splines, ANewSplineIsNamedByItsPlaceAndSelected) {
    Line({}, 0);
    Line({}, 0);
    EXPECT_STREQ(ed_.splines[1].name, "Spline1");
    EXPECT_EQ(ed_.splines[1].height, 0.5f);
    EXPECT_EQ(TheSplineSelection.spline, 1);
    // Creating a spline selects it as a whole: the spline index is set while the knot stays at -1,
    // meaning none.
    EXPECT_EQ(TheSplineSelection.knot, -1);
    EXPECT_EQ(ed_.GetName(), std::string("Splines"));
}

TEST_F(Splines, StepSpacingCarriesOverKnots) {
    const int a = Line({0, 2.5f}, 1.0f);
    ed_.GenerateSpline(a);
    // The half unit left after x = 2 is shorter than a step and gives no point, so the end knot at
    // 2.5 is not among the points.
    ExpectNear(Xs(a), {0, 1, 2});
    const int b = Line({0, 2.5f, 5}, 1.0f);
    ed_.GenerateSpline(b);
    ExpectNear(Xs(b), {0, 1, 2, 3, 4}); // 0.5 carried into the second segment; its end is 5.0
    EXPECT_EQ(ed_.points[ed_.splines[b].firstPnt].pos.w, 1.0f);
}

// The uneven gaps of 3 and 5 would show up any even spacing: with step 0 the points are the knots
// themselves.
TEST_F(Splines, StepZeroGivesOnePointPerKnot) {
    const int s = Line({1, 4, 9}, 0);
    ed_.GenerateSpline(s);
    ExpectNear(Xs(s), {1, 4, 9});
}

TEST_F(Splines, RegeneratingAnEarlierSplineMovesItsPointsToTheEnd) {
    const int a = Line({1, 2}, 0), b = Line({5, 6, 7}, 0);
    ed_.GenerateAll();
    // Points are laid out in spline order: a takes 0 and 1, b takes 2 to 4.
    EXPECT_EQ(ed_.splines[b].firstPnt, 2);
    ed_.splines[a].step = 0;
    // Index 2 equals a's knot count, so this appends. Spline a now needs three points and no
    // longer fits its old run of two.
    ed_.AddPoint(a, 2, VuVec{3, 0, 0, 1});
    ed_.GenerateSpline(a);
    // The old run of a is taken out, b slides down from 2 to 0, and a is written again behind b's
    // three points at 3. Both firstPnt values change although only a was regenerated.
    EXPECT_EQ(ed_.splines[b].firstPnt, 0);
    EXPECT_EQ(ed_.splines[a].firstPnt, 3);
    ExpectNear(Xs(a), {1, 2, 3});
    ExpectNear(Xs(b), {5, 6, 7});
    EXPECT_EQ(ed_.numPnts, 6);
}

TEST_F(Splines, HandlesFollowTheNeighboursAndAOneKnotSplineHasNone) {
    const int s = Line({2}, 0);
    // With no neighbour to point at, both handles rest on the knot itself.
    EXPECT_EQ(ed_.splines[s].knots[0].in.x, 2);
    EXPECT_EQ(ed_.splines[s].knots[0].out.x, 2);
    ed_.AddPoint(s, 1, VuVec{12, 0, 0, 1});
    // Adding the second knot also updates the first one's handles. On the gap from 2 to 12 they
    // reach one unit towards each other: 2 + 1 = 3 and 12 - 1 = 11.
    EXPECT_FLOAT_EQ(ed_.splines[s].knots[0].out.x, 3);
    EXPECT_FLOAT_EQ(ed_.splines[s].knots[1].in.x, 11);
}

TEST_F(Splines, CircleTwiceAtIndexZeroPutsTheSecondKnotFirst) {
    const int s = Line({}, 0);
    ed_.AddPoint(s, 0, VuVec{1, 0, 0, 1});
    // Inserting at an occupied index pushes the knot there up by one instead of replacing it.
    ed_.AddPoint(s, 0, VuVec{2, 0, 0, 1});
    EXPECT_EQ(ed_.splines[s].knots[0].pos.x, 2);
    EXPECT_EQ(ed_.splines[s].knots[1].pos.x, 1);
}

TEST_F(Splines, ReversingTwiceGivesTheKnotsBack) {
    const int s = Line({0, 1, 5}, 0);
    EdKnot before[3];
    // A byte copy, so the comparison at the end covers handles and the other knot fields as well
    // as positions.
    memcpy(before, ed_.splines[s].knots, sizeof before);
    ed_.ReverseSpline(s);
    EXPECT_EQ(ed_.splines[s].knots[0].pos.x, 5);
    // Reversing must swap each knot's handles along with the order: what led out of the last knot
    // now leads into the first.
    EXPECT_EQ(ed_.splines[s].knots[0].in.x, before[2].out.x);
    ed_.ReverseSpline(s);
    EXPECT_EQ(memcmp(before, ed_.splines[s].knots, sizeof before), 0);
}

TEST_F(Splines, DeleteDropsThePointsAndClearsTheSelection) {
    const int a = Line({1, 2}, 0);
    Line({5, 6, 7}, 0);
    ed_.GenerateAll();
    // Remembered before the delete, since the slot of a is taken over by the spline behind it.
    EdKnot *freed = ed_.splines[a].knots;
    TheSplineSelection = {a, 1, 0};
    ed_.DeleteCurrentSpline();
    EXPECT_EQ(ed_.numSplines, 1);
    EXPECT_EQ(ed_.numPnts, 3);
    EXPECT_EQ(ed_.splines[0].firstPnt, 0);
    EXPECT_EQ(ed_.points[0].pos.x, 5);
    // The removed spline's knot array moves to the vacated slot with a count of zero. Otherwise
    // slots 0 and 1 could end up pointing at the same knots.
    EXPECT_EQ(ed_.splines[1].knots, freed);
    EXPECT_EQ(ed_.splines[1].numKnots, 0);
    EXPECT_EQ(TheSplineSelection.spline, -1);
    EXPECT_EQ(TheSplineSelection.knot, -1);
    EXPECT_EQ(TheSplineSelection.vector, -1);
}

TEST_F(Splines, LimitsAreReportedAndNothingIsMade) {
    // Eight knots fill the spline, so one more insertion at 0 would push the last knot out of its
    // array.
    const int s = Line({0, 1, 2, 3, 4, 5, 6, 7}, 0);
    auto rep = edtest::Trapped([&] { ed_.AddPoint(s, 0, VuVec{}); });
    EXPECT_NE(rep.text.find("AddPoint - MaxKnots reached"), std::string::npos);
    EXPECT_EQ(ed_.splines[s].numKnots, 8);
    // Starts at 1 because Line has already made the first of the eight splines.
    for (int i = 1; i < 8; i++)
        ed_.CreateSpline();
    rep = edtest::Trapped([&] { EXPECT_FALSE(ed_.CreateSpline()); });
    EXPECT_NE(rep.text.find("CreateSpline - MaxSplines reached"), std::string::npos);
    EXPECT_EQ(ed_.numSplines, 8);
}

TEST_F(Splines, TheSplinesBlockLoadsBackAndVersionOneGetsHalfAUnitHigh) {
    const int s = Line({0, 2.5f}, 1.0f);
    ed_.splines[s].height = 3;
    ed_.splines[s].knots[1].data = 42;
    ed_.GenerateAll();
    // Version 3 carries the height of 3 through; a version 1 stream has to come back with the
    // default 0.5 instead.
    for (int version : {3, 1}) {
        edtest::Writer w(version);
        ed_.Serialise(&w.out);
        SplineEditor back;
        back.SetLimits(8, 8, 64);
        // Init works on a copy of the mark, so top_ stays put and both passes start from the same
        // place.
        uintptr_t top = top_;
        back.Init(&top, &end_, 1);
        edtest::Reader r(w.bytes(), &pool_, version);
        back.Serialise(&r.in);
        ASSERT_EQ(back.numSplines, 1);
        EXPECT_STREQ(back.splines[0].name, "Spline0");
        EXPECT_EQ(back.splines[0].numKnots, 2);
        EXPECT_EQ(back.splines[0].knots[1].data, 42);
        EXPECT_EQ(back.splines[0].height, version >= 2 ? 3.0f : 0.5f);
        // Length 2.5 with step 1 gives points at 0, 1 and 2, hence three points with the last at x
        // = 2.
        EXPECT_EQ(back.numPnts, 3);
        EXPECT_NEAR(back.points[2].pos.x, 2, 0.02f);
    }
}

TEST_F(Splines, CountsAboveTheLimitsAreClampedAndTheRestPassedOver) {
    for (int i = 0; i < 3; i++)
        Line({0, 1, 2, 3, 4, 5}, 0);
    ed_.GenerateAll();
    edtest::Writer w;
    ed_.Serialise(&w.out);
    w.out.BeginBlock("After");
    int32_t mark = 77;
    w.out.Serialise(&mark, 4, 1);
    w.out.EndBlock();
    SplineEditor small;
    // Smaller in each respect than what was written: 3 splines of 6 knots with 18 points meet room
    // for 2, 4 and 6.
    small.SetLimits(2, 4, 6);
    uintptr_t top = top_;
    small.Init(&top, &end_, 1);
    edtest::Reader r(w.bytes(), &pool_);
    auto rep = edtest::Trapped([&] { small.Serialise(&r.in); });
    // Too much data is cut down here without a fatal trap, unlike ReadBlock with too many knots.
    EXPECT_EQ(rep.traps, 0);
    EXPECT_EQ(small.numSplines, 2);
    EXPECT_EQ(small.splines[1].numKnots, 4);
    EXPECT_EQ(small.splines[1].knots[3].pos.x, 3);
    EXPECT_LE(small.numPnts, 6);
    // Clamping the total alone is not enough: each spline's run must also end within it, since
    // firstPnt and numPnts are used to index the array.
    for (int i = 0; i < 2; i++)
        EXPECT_LE(small.splines[i].firstPnt + small.splines[i].numPnts, small.numPnts);
    ASSERT_TRUE(r.in.BeginBlock("After")); // the reader stands past the whole block
    r.in.Serialise(&mark, 4, 1);
    EXPECT_EQ(mark, 77);
}

TEST_F(Splines, ANegativePointCountRegeneratesThePoints) {
    Line({1, 2}, 0);
    ed_.GenerateAll();
    // The bad count is planted only for the write and put back at once, so the shared editor is
    // consistent again.
    ed_.numPnts = -5;
    edtest::Writer w;
    ed_.Serialise(&w.out);
    ed_.numPnts = 2;
    SplineEditor back;
    uintptr_t top = top_;
    back.Init(&top, &end_, 1);
    edtest::Reader r(w.bytes(), &pool_);
    auto rep = edtest::Trapped([&] { back.Serialise(&r.in); });
    EXPECT_NE(rep.text.find("Corrupted spline data found, regenerating points!"),
              std::string::npos);
    // The points are rebuilt from the loaded knots: two knots with step 0 give two points.
    EXPECT_EQ(back.numPnts, 2);
    EXPECT_EQ(back.points[1].pos.x, 2);
}

TEST_F(Splines, TheOlderBlocksLoadBackAndTooManyKnotsAreFatal) {
    Line({0, 1, 2}, 0);
    ed_.GenerateAll();
    std::vector<uint8_t> image(1 << 14);
    ZoFileHandle f = ZoMemFileOpen(image.data(), int(image.size()), 1);
    ed_.WriteBlock(f);
    // The position is taken before closing, as the length that the reads below must use up
    // exactly.
    const int size = ZoFilePos(f);
    ZoMemFileClose(f);
    SplineEditor back;
    back.SetLimits(8, 8, 64);
    uintptr_t top = top_;
    back.Init(&top, &end_, 1);
    uint8_t *at = image.data();
    // One WriteBlock is read by two ReadBlock calls, each moving the pointer on past what it has
    // read.
    EXPECT_EQ(back.ReadBlock(&at), 1);
    EXPECT_EQ(back.ReadBlock(&at), 1);
    EXPECT_EQ(at - image.data(), size);
    ASSERT_EQ(back.numSplines, 1);
    EXPECT_EQ(back.splines[0].numKnots, 3);
    EXPECT_EQ(back.splines[0].knots[2].pos.x, 2);
    EXPECT_EQ(back.numPnts, 3);

    SplineEditor few;
    // Room for two knots against the three in the image.
    few.SetLimits(8, 2, 64);
    top = top_;
    few.Init(&top, &end_, 1);
    at = image.data();
    auto rep = edtest::Trapped([&] { few.ReadBlock(&at); });
    EXPECT_EQ(rep.traps, 1);
    EXPECT_NE(rep.text.find("SplineEditor::Read : numKnots > maxKnots spline has been truncated"),
              std::string::npos);
}

TEST_F(Splines, TheMenuSelectsASplineAndDeleteLeavesNothingSelected) {
    Line({4, 5}, 0);
    Line({9, 10}, 0);
    TheSplineSelection = {};
    EduiMenu *root = eduiMenuCreate(160, 50, 300, 250, nullptr, nullptr, "Level Editor");
    ed_.AddMenuItems(root);
    // A single item means that first and last are the same.
    EXPECT_EQ(root->first, root->last); // nothing current: only "Splines.."
    auto *splines = static_cast<EduiCommandItem *>(root->first);
    // Callbacks are called by hand, as choosing the item would; this one opens the spline list as
    // root's child.
    splines->callback(root, splines, 0);
    EduiMenu *list = root->child;
    ASSERT_TRUE(list);
    auto *first = static_cast<EduiCommandItem *>(list->first);
    EXPECT_STREQ(first->label, "Spline0");
    first->callback(list, first, 0);
    EXPECT_EQ(TheSplineSelection.spline, 0);
    // Choosing a spline also moves the cursor to its first knot, at x = 4.
    EXPECT_EQ(TheEdLevel.cursor.x, 4);
    eduiMenuClose(list);
    eduiMenuDestroy(list);
    // The items depend on the selection at the time they are added, so root is emptied and filled
    // again before Delete can be looked for.
    eduiMenuClear(root);
    ed_.AddMenuItems(root);
    EduiItem *del = root->first;
    while (del && strcmp(del->label, "Delete"))
        del = del->next;
    ASSERT_TRUE(del);
    static_cast<EduiCommandItem *>(del)->callback(root, del, 0);
    EXPECT_EQ(ed_.numSplines, 1);
    EXPECT_EQ(TheSplineSelection.spline, -1);
    eduiMenuDestroy(root);
    fwtest::ResetFramework();
}

TEST_F(Splines, PickingIgnoresHeightAndTheCursorRadius) {
    Line({0, 10}, 0);
    // The knot is raised 50 units above the cursor, yet must still be picked, because only x and z
    // count.
    ed_.splines[0].knots[1].pos.y = 50;
    EXPECT_TRUE(ed_.PickKnot(VuVec{10, 0, 0, 1}));
    EXPECT_EQ(TheSplineSelection.knot, 1);
    EXPECT_EQ(TheSplineSelection.vector, 0);
    // Halfway between the knots nothing is hit, and a miss clears the earlier selection.
    EXPECT_FALSE(ed_.PickKnot(VuVec{5, 0, 0, 1}));
    EXPECT_EQ(TheSplineSelection.spline, -1);
}

TEST_F(Splines, ThePadAddsDragsAndRemovesKnots) {
    // Plays one frame of input. The cursor is placed first because Update acts at its position.
    auto frame = [&](const VuVec &at, uint32_t pressed, uint32_t held, uint32_t released) {
        TheEdLevel.cursor = at;
        EdInput in;
        in.pressed = pressed;
        in.held = held;
        in.released = released;
        ed_.Update(&in);
    };
    // With no spline yet, the first press creates one as well as its knot; the second press adds
    // to that same spline.
    frame(VuVec{1, 0, 0, 1}, ZOPAD_CIRCLE, 0, 0);
    frame(VuVec{2, 0, 0, 1}, ZOPAD_CIRCLE, 0, ZOPAD_CIRCLE);
    ASSERT_EQ(ed_.numSplines, 1);
    EXPECT_EQ(ed_.splines[0].knots[0].pos.x, 2); // both at index 0
    EXPECT_EQ(ed_.splines[0].numPnts, 2);        // regenerated on release
    // Picks the knot at x = 1, which the second insertion pushed to index 1. Vector 0 is the knot
    // itself, not one of its handles.
    frame(VuVec{1, 0, 0, 1}, ZOPAD_CROSS, ZOPAD_CROSS, 0);
    EXPECT_EQ(TheSplineSelection.knot, 1);
    EXPECT_EQ(TheSplineSelection.vector, 0);
    frame(VuVec{1.5f, 0, 3, 1}, 0, ZOPAD_CROSS, 0); // dragged with its handles
    EXPECT_EQ(ed_.splines[0].knots[1].pos.z, 3);
    EXPECT_EQ(ed_.splines[0].knots[1].out.z, 3);
    frame(VuVec{0, 0, 0, 1}, ZOPAD_TRIANGLE, 0, 0);
    EXPECT_EQ(ed_.splines[0].numKnots, 1);
    // The one knot left has index 0, so it is selected by hand; removing it takes the spline and
    // its points away too.
    TheSplineSelection = {0, 0, 0};
    frame(VuVec{0, 0, 0, 1}, ZOPAD_TRIANGLE, 0, 0);
    EXPECT_EQ(ed_.numSplines, 0);
    EXPECT_EQ(ed_.numPnts, 0);
    EXPECT_EQ(TheSplineSelection.spline, -1);
}

} // namespace
