// The graph item: selection by the last draw, dragging within the
// neighbours, adding and removing points, axis scaling by pressure, the
// read-out and the onion-skin limit.
#include <string>

#include "edtools_fixture.h"
#include "fatal_trap.h"
#include "zograph.h"

namespace {

// Indexes into pad_.raw. Frame sets only the button bits, so a pressure written here lasts over
// later frames until it is overwritten or Release clears it.
constexpr int kL1 = ZOPAD_RAW_PRESSURE + 8, kR1 = ZOPAD_RAW_PRESSURE + 9,
              kL2 = ZOPAD_RAW_PRESSURE + 10, kR2 = ZOPAD_RAW_PRESSURE + 11;

// Calls the graph item's draw and input functions directly, with no menu. Draw picks the selected
// point from the cursor and Input acts on that selection, so a test that moves the cursor must
// draw before it relies on the selection.
class Graph : public edtest::Toolkit {
  protected:
    void SetUp() override {
        Toolkit::SetUp();
        graph_ = ZoGraph{};
        zographInit(&graph_);
        // With the two end points from zographInit these become points 1 and 2. They lie exactly
        // 1/32 either side of 0.5, values a float holds without rounding, so the tie in distance
        // is real.
        zographAddPoint(&graph_, 0.46875f, 0.5f);
        zographAddPoint(&graph_, 0.53125f, 0.5f);
        item_ = static_cast<EduiGraphItem *>(
            eduiItemCreateGraph(nullptr, &kColours, nullptr, &graph_, 200, 120));
        ASSERT_NE(item_, nullptr);
    }
    void TearDown() override {
        eduiItemDestroy(nullptr, item_);
        // The call names no graph: the curve is shared by the whole module and would otherwise
        // carry over into the next test.
        zographFreeCurve();
        Toolkit::TearDown();
    }
    int Draw() {
        edtest::Recording().clear();
        return eduiGraphDraw(nullptr, item_, 1, 1, 0, 1);
    }
    int Input(uint32_t held) { return eduiGraphInput(nullptr, item_, Frame(held), 1.0f / 60); }
    ZoGraph graph_;
    EduiGraphItem *item_ = nullptr;
};

TEST_F(Graph, CreationInitialisesAnEmptyGraph) {
    ZoGraph empty{};
    EduiItem *g = eduiItemCreateGraph(nullptr, &kColours, nullptr, &empty, 100, 100);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type, EDUI_GRAPH);
    EXPECT_EQ(empty.count, 2);
    EXPECT_FLOAT_EQ(empty.xRange, 10.0f);
    auto *gi = static_cast<EduiGraphItem *>(g);
    EXPECT_FLOAT_EQ(gi->cursorX, 0.5f);
    EXPECT_EQ(gi->selected, -1);
    eduiItemDestroy(nullptr, g);
}

TEST_F(Graph, TheFirstOfTwoEquallyNearPointsIsSelectedAndShown) {
    const int h = Draw(); // cursor at (0.5, 0.5): both inner points are 1/32 away
    EXPECT_EQ(item_->selected, 1);
    EXPECT_GT(h, 120);
    // The read-out is in range units: 0.46875 * 10 = 4.6875, shown as 4.69.
    EXPECT_NE(FindText("Point 1 = 4.69, 5.00"), nullptr);
    EXPECT_NE(FindText("Cursor pos = 5.00, 5.00"), nullptr);
    // Both inner points are now more than 0.36 away, too far to be selected.
    item_->cursorX = 0.9f;
    Draw();
    EXPECT_EQ(item_->selected, -1);
    for (const std::string &t : Texts())
        EXPECT_EQ(t.rfind("Point ", 0), std::string::npos) << t;
}

TEST_F(Graph, DraggingKeepsPointsBetweenNeighboursAndTheEndsOnTheirEdges) {
    Draw();
    Input(ZOPAD_CROSS); // jumps to point 1 and holds it
    EXPECT_FLOAT_EQ(item_->cursorX, 0.46875f);
    item_->cursorX = 0.0f;
    item_->cursorY = 0.8f;
    // Cross is still held and so is no new press: the point follows the cursor instead of the
    // cursor jumping to the point.
    EXPECT_EQ(Input(ZOPAD_CROSS), 1);
    EXPECT_NEAR(graph_.x[1], 0.01f, 1e-6f); // 0.01 right of the first point
    EXPECT_FLOAT_EQ(graph_.y[1], 0.8f);
    // Without this the next Cross would continue the old drag.
    Release();
    // The first point keeps x = 0 while its y follows.
    item_->selected = 0;
    Input(ZOPAD_CROSS); // press: the cursor jumps to the point first
    item_->cursorX = 0.3f;
    item_->cursorY = 0.2f;
    Input(ZOPAD_CROSS);
    EXPECT_FLOAT_EQ(graph_.x[0], 0.0f);
    EXPECT_FLOAT_EQ(graph_.y[0], 0.2f);
}

TEST_F(Graph, CircleAddsAtTheCursorSquareRemovesTheSelection) {
    item_->cursorX = 0.25f;
    item_->cursorY = 0.75f;
    EXPECT_EQ(Input(ZOPAD_CIRCLE), 1);
    Release();
    ASSERT_EQ(graph_.count, 5);
    EXPECT_FLOAT_EQ(graph_.x[1], 0.25f);
    // The cursor still sits on the new point, so this draw selects it for Square to remove.
    Draw();
    EXPECT_EQ(item_->selected, 1);
    EXPECT_EQ(Input(ZOPAD_SQUARE), 1);
    Release();
    EXPECT_EQ(graph_.count, 4);
    // Four points are left, so the first four adds reach the limit of eight and the fifth changes
    // nothing.
    for (float x : {0.1f, 0.2f, 0.3f, 0.6f, 0.7f}) {
        item_->cursorX = x;
        Input(ZOPAD_CIRCLE);
        Release();
        Input(0);
    }
    EXPECT_EQ(graph_.count, 8); // the ninth was refused
    EXPECT_EQ(zographCurveCount, 100);
}

TEST_F(Graph, PressureScalesTheAxes) {
    pad_.raw[kL2] = 55; // too light for the x axis
    EXPECT_EQ(Input(0), 0);
    EXPECT_FLOAT_EQ(graph_.xScale, 1.0f);
    pad_.raw[kL2] = 0;
    pad_.raw[kL1] = 55; // any pressure scales y
    EXPECT_EQ(Input(0), 1);
    EXPECT_LT(graph_.yScale, 1.0f);
    pad_.raw[kL1] = 0;
    pad_.raw[kR2] = 255;
    Input(0);
    EXPECT_NEAR(graph_.xScale, 1.02f, 1e-6f);
    // A pressure of 1 is enough for the reset, although 55 on L2 alone was too light to scale.
    pad_.raw[kL2] = 1; // both together reset
    Input(0);
    EXPECT_FLOAT_EQ(graph_.xScale, 1.0f);
    Draw();
    EXPECT_NE(FindText("Scaling X Axis"), nullptr);
    EXPECT_NE(FindText("1.000"), nullptr);
    Release();
    // Sixty frames of 1/60 make one second without pressure, after which the scaling message is
    // gone.
    for (int i = 0; i < 60; i++)
        Input(0);
    Draw();
    EXPECT_EQ(FindText("Scaling X Axis"), nullptr);
}

TEST_F(Graph, WithoutAGraphOnlyTheWarningAndNoBand) {
    item_->graph = nullptr;
    // Exactly the item's own height; with a graph, the read-out makes it taller.
    EXPECT_EQ(Draw(), 120);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Invalid Graph Pointer"});
}

TEST_F(Graph, ANinthOnionSkinIsRefused) {
    ZoGraph skins[9]{};
    for (ZoGraph &s : skins)
        zographInit(&s);
    zotest::ConsoleCapture out;
    for (ZoGraph &s : skins)
        eduiGraphAddOnionSkin(item_, &s);
    EXPECT_NE(out.text().find("Too many onionskin graphs!"), std::string::npos);
    // The last slot still holds the eighth skin, so the ninth did not replace it.
    EXPECT_EQ(item_->onionSkins[7], &skins[7]);
    eduiGraphSetLabels(item_, "Life", nullptr, "a caption far longer than fifteen");
    EXPECT_STREQ(item_->captions[0], "Life");
    // A caption keeps 15 characters, and the null before it is accepted.
    EXPECT_STREQ(item_->captions[2], "a caption far l");
}

} // namespace
