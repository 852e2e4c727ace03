// The menu stack, its input with key repeat and the fade-in, over menus of
// the test's own.
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "zopadbuttons.h"
#include "zotrig.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

int updates;
void FiveItems(ApiMenuEntry *e) {
    for (int i = 0; i < 5; i++)
        apimenuItem(e, "item", 128);
}
// Row 0 can hold columns once WideOpen has raised columnMax, and row 1 is the cancel row.
void TwoRows(ApiMenuEntry *e) {
    apimenuItem(e, "slots", 128);
    apimenuCancel(e);
}
void WideOpen(ApiMenuEntry *e) {
    e->columnMax = 3;
}
void Count(ApiMenuEntry *) {
    updates++;
}

// The last value is 1 for menu 3 alone, the menu whose rows wrap around.
const ApiMenuDef kMenus[] = {
    {1, nullptr, FiveItems, Count, nullptr, -1, -1, 0},
    {2, WideOpen, TwoRows, Count, nullptr, -1, -1, 0},
    {3, nullptr, FiveItems, Count, nullptr, -1, -1, 1},
};

class Menus : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        fwtest::ResetFramework();
        apitextSetDefaultFont(ZoQFntDefault);
        ZoTrigInit();
        apimenuInit(kMenus, 3, 0, nullptr, 1, 0);
        apimenuReset(); // reset under test: the menu stack emptied
        updates = 0;
    }
    void TearDown() override {
        fwtest::ResetFramework();
        Fonts::TearDown();
    }
    // The default step of 1/16 second is exact in a float, so the repeat times add up without
    // rounding.
    static int Frame(int held, int pressed, float dt = 0.0625f) {
        return apimenuUpdate(held, pressed, 0, 0, 0, 0, ZOPAD_CROSS, ZOPAD_TRIANGLE, dt);
    }
};

TEST_F(Menus, HeldDirectionsRepeat) {
    ApiMenuEntry *e = apimenuOpen(1, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(apimenuDepth(), 1);
    EXPECT_EQ(e->rowMax, 4);
    Frame(0, 0);
    std::vector<int> rows;
    Frame(ZOPAD_DOWN, ZOPAD_DOWN);
    rows.push_back(e->row);
    // Counting the press frame, the row moves again after 8 frames (0.5 s), then after 10 (0.625,
    // the first past 0.6) and 12 (0.75, the first past 0.7).
    for (int i = 0; i < 11; i++) {
        Frame(ZOPAD_DOWN, 0);
        rows.push_back(e->row);
    }
    // The press, then 0.5 s (eight frames of 1/16 s), then every 0.1 s.
    EXPECT_EQ(rows, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4}));
    // Opposite directions held together cancel out, so the row stays at 4.
    Frame(ZOPAD_UP | ZOPAD_DOWN, ZOPAD_UP | ZOPAD_DOWN);
    for (int i = 0; i < 10; i++)
        Frame(ZOPAD_UP | ZOPAD_DOWN, 0);
    EXPECT_EQ(e->row, 4);
}

TEST_F(Menus, WrapAndTheClosingRow) {
    ApiMenuEntry *e = apimenuOpen(3, 0);
    Frame(0, 0);
    // UP from row 0 lands on row 4, the last of five.
    Frame(ZOPAD_UP, ZOPAD_UP);
    EXPECT_EQ(e->row, 4);
    apimenuClose();
    EXPECT_EQ(apimenuDepth(), 0);
    e = apimenuOpen(2, 0);
    EXPECT_EQ(e->rowMax, 1);
    Frame(0, 0);
    Frame(ZOPAD_RIGHT, ZOPAD_RIGHT);
    Frame(0, 0);
    EXPECT_EQ(e->column, 1);
    Frame(ZOPAD_DOWN, ZOPAD_DOWN);
    Frame(0, 0);
    ASSERT_EQ(e->row, 1);
    // Neither RIGHT nor LEFT counts on this row, so column 1, chosen on the row above, is kept.
    Frame(ZOPAD_RIGHT, ZOPAD_RIGHT);
    Frame(0, 0);
    Frame(ZOPAD_LEFT, ZOPAD_LEFT);
    EXPECT_EQ(e->column, 1); // "Cancel" holds no columns
}

TEST_F(Menus, AcceptInTheFirstUpdateIsIgnored) {
    // The second argument is the starting row.
    ApiMenuEntry *e = apimenuOpen(1, 2);
    EXPECT_EQ(e->row, 2);
    Frame(ZOPAD_CROSS, ZOPAD_CROSS);
    EXPECT_EQ(e->in.accept, 0);
    Frame(ZOPAD_CROSS, ZOPAD_CROSS);
    EXPECT_EQ(e->in.accept, 1);
    EXPECT_EQ(updates, 2);
    // An unknown id gives null and also blanks the top entry. The next update then returns 0 and
    // calls no menu function, so the counter stays at 2.
    EXPECT_EQ(apimenuOpen(4242, 0), nullptr);
    EXPECT_EQ(apimenuTop(), nullptr); // the top entry is left empty
    EXPECT_EQ(Frame(0, 0), 0);
    EXPECT_EQ(updates, 2);
}

TEST_F(Menus, FadeInOverHalfASecond) {
    apimenuOpen(1, 0);
    std::vector<int> alpha;
    for (int i = 0; i < 5; i++) {
        Frame(0, 0, 0.125f);
        alpha.push_back(apimenuAlpha());
    }
    // After 0.125 of 0.5 seconds the fade is a quarter done, and the sine of 22.5 degrees times
    // 128, cut to an integer, is 48. The curve reaches 128 in the fourth frame and stays there.
    EXPECT_EQ(alpha.front(), int(128 * 0.38268343f));
    EXPECT_EQ(alpha[3], 128);
    EXPECT_EQ(alpha[4], 128);
    for (size_t i = 1; i < alpha.size(); i++)
        EXPECT_GE(alpha[i], alpha[i - 1]);
    // A newly opened menu starts its fade again from 0.
    apimenuOpen(2, 0);
    EXPECT_EQ(apimenuAlpha(), 0);
}

TEST_F(Menus, TheStackKeepsNineMenus) {
    for (int i = 0; i < 12; i++)
        apimenuOpen(1, 0);
    // Twelve opens leave a depth of nine, and three pops more than there are entries leave it at 0
    // and not below.
    EXPECT_EQ(apimenuDepth(), 9);
    for (int i = 0; i < 12; i++)
        apimenuPop();
    EXPECT_EQ(apimenuDepth(), 0);
}

} // namespace
