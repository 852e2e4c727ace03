// Windows drawn through the display stack: background colour or icon with
// the cross-fade, border, events and text lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_draw_fixture.h"

namespace {

using zotest::GuiDraw;
using zotest::GuiDrawnOf;
using zotest::GuiLog;

// The records are taken straight from bank 0's pools, with no script, so a test sets their fields
// directly before it draws. w is a root at (100, 50), 200 by 40, and its style is the one the
// tests change.
class GuiWindowDraw : public GuiDraw {
  protected:
    void SetUp() override {
        GuiDraw::SetUp();
        image = GUINew<GUIImage>(&m->Bank(0)->m_pools[GUIPOOL_IMAGE]);
        image->m_imageFlags |= GUIIMAGE_HASTEXTURE; // drawn with the rectangle material
        image->m_material = m->m_rectMaterial;
        for (GUIIcon *&i : icons) {
            i = GUINew<GUIIcon>(&m->Bank(0)->m_pools[GUIPOOL_ICON]);
            i->m_image = image;
            // 0x7f in each channel is the neutral tint: a channel is multiplied by its value over
            // 127.
            i->m_colour = 0x7f7f7f7f;
            i->m_coords[2] = i->m_coords[3] = 1;
        }
        style->m_backgroundColour = 0x80204060;
        style->m_fontColour = 0x80808080;
        w = Window(nullptr, 100, 50, 200, 40);
    }
    // State 1 is needed for the window to show. Just style 0 is filled in; a window drawn as
    // selected needs m_styles[1] as well.
    GUIWindow *Window(GUIWindow *parent, float x, float y, float width, float height) {
        GUIWindow *n = GUINew<GUIWindow>(&m->Bank(0)->m_pools[GUIPOOL_WINDOW]);
        n->m_pos[0] = x, n->m_pos[1] = y, n->m_size[0] = width, n->m_size[1] = height;
        n->m_alpha = 1;
        n->m_state = 1;
        n->m_styles[0] = style;
        if (parent) {
            n->m_parent = parent;
            parent->m_children.Append(n);
        }
        return n;
    }
    // Takes the first free one of three event slots; with none free the call does nothing. The log
    // action receives param, which is what GuiLog then shows.
    void Event(GUIWindow *on, int kind, int param) {
        if (!on->m_events)
            on->m_events = GUINew<GUIInteraction>(&m->Bank(0)->m_pools[GUIPOOL_INTERACTION]);
        for (int i = 0; i < 3; i++)
            if (!on->m_events->m_eventActions[i]) {
                on->m_events->m_eventActions[i] = m->FindAction("log");
                on->m_events->m_eventKinds[i] = kind;
                on->m_events->m_eventParams[i] = param;
                return;
            }
    }
    // The text is held by pointer, so the caller's buffer has to live until the last Draw.
    void AddText(GUIWindow *on, const ZoWChar *text, int align, int valign) {
        on->m_text = GUINew<GUIText>(&m->Bank(0)->m_pools[GUIPOOL_TEXT]);
        on->m_text->m_window = on;
        on->m_text->m_string = text;
        on->m_text->m_align = align;
        on->m_text->m_valign = valign;
    }
    // Clears the draw record first, so GuiDrawnOf shows the result of one Draw.
    void Draw() {
        zotest::GuiDrawLog().clear();
        w->Draw();
    }
    GUIImage *image = nullptr;
    GUIIcon *icons[2] = {};
    GUIWindow *w = nullptr;
};

TEST_F(GuiWindowDraw, APlainWindowFillsItsRectangleAtItsPosition) {
    Draw();
    const auto s = GuiDrawnOf("sprite");
    ASSERT_EQ(s.size(), 1u);
    // Sprite coordinates are in sixteenths of a pixel.
    EXPECT_EQ(s[0].ints, (std::vector<int>{100 * 16, 50 * 16, 200 * 16, 40 * 16}));
    EXPECT_EQ(s[0].colour, 0x80204060u);
    EXPECT_EQ(m->m_displayStack.count, 1); // pushed and popped
}

TEST_F(GuiWindowDraw, ABackgroundWithoutAlphaDrawsNeitherColourNorIcon) {
    ZoWChar text[8];
    ZoAscToWStr(text, "HI");
    style->m_backgroundColour = 0x00204060;
    style->m_borderColour = 0x80808080;
    w->m_icon = icons[0];
    Event(w, GUIEV_DRAW, 3);
    AddText(w, text, 0, 0);
    Draw();
    EXPECT_TRUE(GuiDrawnOf("sprite").empty());
    ASSERT_EQ(GuiDrawnOf("outline").size(), 1u);
    // One pixel out to the left and top, two wider and one taller than the window: 200 + 2 by 40 +
    // 1.
    EXPECT_EQ(GuiDrawnOf("outline")[0].ints,
              (std::vector<int>{99 * 16, 49 * 16, 202 * 16, 41 * 16})); // the border's rectangle
    EXPECT_EQ(GuiLog(), std::vector<int>{3});
    EXPECT_EQ(GuiDrawnOf("glyphs").size(), 1u);
}

TEST_F(GuiWindowDraw, ADrawOverrideReplacesTheWindowsOwnDrawingButNotItsChildren) {
    ZoWChar text[8];
    ZoAscToWStr(text, "HI");
    AddText(w, text, 0, 0);
    Event(w, GUIEV_DRAWOVERRIDE, 4);
    GUIWindow *child = Window(w, 10, 5, 20, 10);
    Draw();
    EXPECT_EQ(GuiLog(), std::vector<int>{4});
    EXPECT_TRUE(GuiDrawnOf("glyphs").empty());
    const auto s = GuiDrawnOf("sprite");
    ASSERT_EQ(s.size(), 1u); // the child's, placed under its parent
    // The child's position is relative to its parent: 100 + 10 and 50 + 5.
    EXPECT_EQ(s[0].ints, (std::vector<int>{110 * 16, 55 * 16, 20 * 16, 10 * 16}));
    child->m_state = 0;
    Draw();
    EXPECT_TRUE(GuiDrawnOf("sprite").empty());
}

TEST_F(GuiWindowDraw, ARotatedWindowHasNoBorder) {
    style->m_borderColour = 0x80808080;
    // At angle 15 the background goes out as a polygon, not a sprite, and the outline is skipped;
    // back at 0 the same style gives its border again.
    w->m_angle = 15;
    Draw();
    EXPECT_TRUE(GuiDrawnOf("outline").empty());
    EXPECT_EQ(GuiDrawnOf("polygon").size(), 1u);
    w->m_angle = 0;
    Draw();
    EXPECT_EQ(GuiDrawnOf("outline").size(), 1u);
}

TEST_F(GuiWindowDraw, ACrossFadeSharesTheBackgroundsAlpha) {
    w->m_prevIcon = icons[0];
    w->m_icon = icons[1];
    w->m_iconFade = 0.25f;
    Draw();
    auto s = GuiDrawnOf("sprite");
    ASSERT_EQ(s.size(), 2u);
    // The background's alpha is 0x80, or 128: the old icon gets 128 * 0.75 = 96 and the new one
    // 128 * 0.25 = 32.
    EXPECT_EQ(s[0].colour >> 24, 96u); // the old icon first
    EXPECT_EQ(s[1].colour >> 24, 32u);
    icons[1]->m_solid = 1;
    Draw();
    s = GuiDrawnOf("sprite");
    ASSERT_EQ(s.size(), 2u);
    // Under a solid new icon the old one keeps the full 128, while the new one still fades in at
    // 32.
    EXPECT_EQ(s[0].colour >> 24, 128u);
    EXPECT_EQ(s[1].colour >> 24, 32u);
}

TEST_F(GuiWindowDraw, AnIconWhoseTextureIsNotLoadedLeavesItsPlaceEmpty) {
    w->m_icon = icons[0];
    image->m_imageFlags = 0;
    Draw();
    EXPECT_TRUE(GuiDrawnOf("sprite").empty());
    image->m_imageFlags = GUIIMAGE_HASTEXTURE;
    icons[0]->m_colour = 0x7f7f7f3f; // red tinted by 63 / 127
    Draw();
    ASSERT_EQ(GuiDrawnOf("sprite").size(), 1u);
    // 96 * 63 / 127 is 47.6, cut to 47, which is 0x2F.
    EXPECT_EQ(GuiDrawnOf("sprite")[0].colour, 0x8020402Fu); // 0x60 * 63 / 127
}

TEST_F(GuiWindowDraw, ACentredTwoLineTextSpreadsAboutTheCentre) {
    ZoWChar one[8], two[16];
    ZoAscToWStr(one, "AB");
    // The text holds a backslash and an n, two characters, which the layout takes for a line
    // break.
    ZoAscToWStr(two, "AB\\nCD");
    AddText(w, one, 0, 1);
    Draw();
    ASSERT_EQ(GuiDrawnOf("glyphs").size(), 1u);
    // The place of a single centred line, about which the two lines must lie evenly.
    const float centre = GuiDrawnOf("glyphs")[0].uvs[1];
    w->m_text->m_string = two;
    Draw();
    auto g = GuiDrawnOf("glyphs");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].ints.size(), 2u);
    EXPECT_NE(g[0].uvs[1], g[1].uvs[1]);
    EXPECT_NEAR(g[0].uvs[1] + g[1].uvs[1], 2 * centre, 1e-5f); // +L/2 and -L/2
    EXPECT_EQ(two[2], '\\'); // laid out in a copy: the text is untouched
    w->m_text->m_valign = 0;
    Draw();
    g = GuiDrawnOf("glyphs");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].uvs[1], g[1].uvs[1]);
}

TEST_F(GuiWindowDraw, ASelectedTextTellsItsRootHowWideItWas) {
    ZoWChar text[8];
    ZoAscToWStr(text, "WIDE");
    GUIWindow *child = Window(w, 0, 0, 200, 20);
    AddText(child, text, 0, 0);
    Draw();
    EXPECT_EQ(w->GetSelectedTextWidth(), 0);
    child->m_interactState = 1;
    // A selected window draws with style 1, which Window() leaves empty. The width is then read
    // from the root, although the child holds the text.
    child->m_styles[1] = style;
    Draw();
    EXPECT_GT(w->GetSelectedTextWidth(), 0);
}

TEST_F(GuiWindowDraw, AHorizontalTickerRunsLeftAndReentersFromTheRight) {
    ZoWChar text[8];
    ZoAscToWStr(text, "TICK");
    AddText(w, text, 5, 0);
    // The window is 200 wide. After 200 draws the margin is -200, still inside the run; the next
    // draw passes it and sets +200.
    for (int i = 0; i < 200; i++)
        Draw();
    EXPECT_FLOAT_EQ(w->m_text->m_margin[0], -200);
    Draw();
    EXPECT_FLOAT_EQ(w->m_text->m_margin[0], 200); // past a full width: back at the right
}

} // namespace
