// The interface's 2D drawing: what reaches the engine's primitives and the
// font under the top transform of the display stack.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui_draw_fixture.h"

namespace {

using zotest::GuiDraw;
using zotest::GuiDrawnOf;

TEST_F(GuiDraw, TheTransformsAlphaScalesTheColours) {
    Push(0, 0, 0.5f, 1, 0);
    m->DrawRect(0x80102030, m->m_rectMaterial, 0, 0, 4, 4, 0, 0, 0);
    m->DrawSprite(0x80102030, m->m_rectMaterial, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 0);
    ASSERT_EQ(GuiDrawnOf("rect").size(), 1u);
    // Only the alpha byte is scaled: 0x80 times 0.5 is 0x40, and the other three bytes pass
    // through.
    EXPECT_EQ(GuiDrawnOf("rect")[0].colour, 0x40102030u);
    EXPECT_EQ(GuiDrawnOf("sprite")[0].colour, 0x40102030u);
    // Push copies the top transform and overwrites its alpha, so this is 0 outright. At zero none
    // of the three calls reaches the primitives.
    Push(0, 0, 0, 1, 0);
    zotest::GuiDrawLog().clear();
    m->DrawRect(0x80102030, m->m_rectMaterial, 0, 0, 4, 4, 0, 0, 0);
    m->DrawRectOutline(0x80102030, m->m_rectMaterial, 0, 0, 4, 4);
    m->DrawSprite(0x80102030, m->m_rectMaterial, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 0);
    EXPECT_TRUE(zotest::GuiDrawLog().empty());
}

TEST_F(GuiDraw, ScaleMultipliesTheSizeNotThePosition) {
    Push(100, 0, 1, 2, 0);
    m->DrawRect(0x80808080, m->m_rectMaterial, 10, 10, 5, 5, 0, 0, 0);
    ASSERT_EQ(GuiDrawnOf("rect").size(), 1u);
    // The transform's x is added as it is, 100 + 10 = 110, while the size is doubled, 5 * 2 = 10.
    // The primitives take sixteenths of a pixel, hence the factor of 16.
    EXPECT_EQ(GuiDrawnOf("rect")[0].ints, (std::vector<int>{110 * 16, 10 * 16, 10 * 16, 10 * 16}));
}

TEST_F(GuiDraw, ASpriteAddsTheTransformsAngleARectangleDoesNot) {
    Push(0, 0, 1, 1, 10);
    m->DrawSprite(0x80808080, m->m_rectMaterial, 100, 100, 40, 20, 0, 0, 1, 1, 20, 5, 5);
    m->DrawRect(0x80808080, m->m_rectMaterial, 100, 100, 40, 20, 20, 5, 5);
    const auto polys = GuiDrawnOf("polygon");
    ASSERT_EQ(polys.size(), 2u);
    // The sprite turns by its own 20 degrees plus the transform's 10, the rectangle by its own 20
    // only.
    const float turns[2] = {30, 20};
    // Corners run top left, bottom left, top right, bottom right. The pivot of 5, 5 is relative to
    // the corner at 100, 100, so both shapes turn about 105, 105.
    const float cx[4] = {100, 100, 140, 140}, cy[4] = {100, 120, 100, 120};
    for (int k = 0; k < 2; k++) {
        const float a = turns[k] * 3.14159265f / 180;
        for (int i = 0; i < 4; i++) {
            const float dx = cx[i] - 105, dy = cy[i] - 105;
            // The tolerance of 3 is in sixteenths of a pixel, under a fifth of a pixel.
            EXPECT_NEAR(polys[size_t(k)].ints[size_t(2 * i)],
                        (105 + dx * std::cos(a) - dy * std::sin(a)) * 16, 3)
                << k << " " << i;
            EXPECT_NEAR(polys[size_t(k)].ints[size_t(2 * i + 1)],
                        (105 + dx * std::sin(a) + dy * std::cos(a)) * 16, 3)
                << k << " " << i;
        }
    }
    EXPECT_EQ(polys[0].uvs, (std::vector<float>{0, 0, 0, 1, 1, 0, 1, 1}));
    EXPECT_TRUE(polys[1].uvs.empty());
}

TEST_F(GuiDraw, EditModeOutlinesAnInvisibleRectangleButNotASprite) {
    m->m_flags |= GUIF_EDITMODE;
    // The colour has zero alpha, which would normally draw nothing; edit mode swaps in a grey
    // outline with its own colour and material.
    m->DrawRect(0x00808080, m->m_rectMaterial, 0, 0, 4, 4, 0, 0, 0);
    m->DrawSprite(0x00808080, m->m_rectMaterial, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 0);
    ASSERT_EQ(zotest::GuiDrawLog().size(), 1u);
    EXPECT_EQ(zotest::GuiDrawLog()[0].kind, "outline");
    EXPECT_EQ(zotest::GuiDrawLog()[0].colour, 0x80404040u);
    EXPECT_EQ(zotest::GuiDrawLog()[0].mtl, m->m_outlineMaterial);
}

TEST_F(GuiDraw, AWideTextIsSqueezedIntoItsBox) {
    // A box width of 0 means no limit, so this is the unsqueezed width.
    const auto natural = Text(0, 0);
    ASSERT_GT(natural.first, 20);
    EXPECT_FLOAT_EQ(Text(0, natural.first + 50).first, natural.first); // roomy: kept
    // A squeezed text fills 95% of its box: a natural width of 100 in a box of 50 would come out
    // at 47.5.
    EXPECT_NEAR(Text(0, natural.first / 2).first, 0.95f * natural.first / 2, 0.5f);
}

TEST_F(GuiDraw, AlignmentsOtherThanLeftAndRightCentre) {
    const float left = Text(0, 0).second, width = Text(0, 0).first;
    // Glyph positions run from -1 to 1 across the 640 pixels, so x = 320 becomes 0.
    EXPECT_FLOAT_EQ(left, 2.0f * 320 / 640 - 1);
    // The width is in pixels and the glyph range spans 2, so a full width is 2 * width / 640.
    // Right alignment moves back by all of it, centring by half, and the unlisted value 7 centres
    // as well.
    EXPECT_NEAR(Text(1, 0).second, left - 2 * width / 640, 1e-4f);
    EXPECT_NEAR(Text(2, 0).second, left - width / 640, 1e-4f);
    EXPECT_FLOAT_EQ(Text(7, 0).second, Text(2, 0).second);
}

TEST_F(GuiDraw, TextUnderAScaleIsNotDrawn) {
    Push(0, 0, 1, 1.5f, 0);
    // Text returns NAN as the position when no glyphs were recorded.
    EXPECT_TRUE(std::isnan(Text(0, 0).second));
    m->m_displayStack.Pop();
    EXPECT_FALSE(std::isnan(Text(0, 0).second));
}

TEST_F(GuiDraw, AnOutlinedTextDrawsFiveTimes) {
    style->m_outline = 2;
    style->m_outlineColour = 0x80000010;
    Text(0, 0);
    const auto g = GuiDrawnOf("glyphs");
    // Four copies in the outline colour come first and the text itself last, so that it lies on
    // top.
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[0].colour, 0x80000010u);
    EXPECT_EQ(g[4].colour, 0x80808080u);
    // The first copy is 2 pixels to the right, which is 2 * 2 / 640 in glyph coordinates.
    EXPECT_FLOAT_EQ(g[0].uvs[0] - g[4].uvs[0], 4.0f / 640);
}

TEST_F(GuiDraw, AnEmptyStackStops) {
    m->m_displayStack.Empty();
    // The trap counts the fatal stop and lets the test carry on, so it can check that nothing was
    // drawn afterwards.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture capture;
    m->DrawRect(0x80808080, m->m_rectMaterial, 0, 0, 4, 4, 0, 0, 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(capture.text().find("CStack::top - Stack is empty!"), std::string::npos);
    EXPECT_TRUE(zotest::GuiDrawLog().empty());
}

TEST_F(GuiDraw, TheGridAndTheSafeFrame) {
    m->m_flags |= 2u << GUIF_GRIDSHIFT;
    m->DrawGrid();
    const auto lines = GuiDrawnOf("line");
    ASSERT_EQ(lines.size(), 4u);
    // A grid value of 2 puts a vertical line at 640 / 2 = 320, running the full 224 pixels down.
    EXPECT_EQ(lines[2].ints, (std::vector<int>{320 * 16, 0, 320 * 16, 224 * 16}));
    m->DrawSafeFrame();
    // In pixels this is 48, 16.5 with a size of 544 by 190; the side margins are equal, as 48 +
    // 544 + 48 = 640.
    EXPECT_EQ(GuiDrawnOf("outline")[0].ints, (std::vector<int>{768, 264, 8704, 3040}));
}

TEST_F(GuiDraw, TheBackdropIsDrawnFirstWhenItsFlagIsSet) {
    m->m_backdropColour = 0x80102030;
    m->Draw();
    // Setting a colour is not enough; without the flag nothing is drawn.
    EXPECT_TRUE(zotest::GuiDrawLog().empty());
    m->m_flags |= GUIF_BACKDROP;
    m->Draw();
    const auto s = GuiDrawnOf("sprite");
    ASSERT_EQ(s.size(), 1u);
    // The backdrop is 480 high whatever the virtual screen, which is only 224 here.
    EXPECT_EQ(s[0].ints, (std::vector<int>{0, 0, 640 * 16, 480 * 16}));
    EXPECT_EQ(s[0].colour, 0x80102030u);
    EXPECT_EQ(s[0].mtl, m->m_outlineMaterial);
}

} // namespace
