/*
 * Feeds short GUI scripts to the parser and checks the objects, console messages and action log
 * that come out. Load returns the top-level windows of a script; nested ones are reached through
 * their parents or by name. Script files are written to the host folder first when a case needs
 * includes, a condensed form or a string table. The cases cover which file is opened, how words
 * become numbers, names or pointers, and how blocks nest, get skipped or hit their limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_test.h"
#include "zostrtab.h"

namespace {

using zotest::GuiLog;
using zotest::GuiTest;

// Counts overlapping matches too, because the search resumes one character after the last match:
// "aa" occurs twice in "aaa".
size_t Count(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

TEST_F(GuiTest, ModeZeroReadsTheCondensedFormAndTheOthersTheSource) {
    // The two forms carry different window names, so the name read shows which file was opened.
    // The condensed form is found by adding a c to the script's name.
    zotest::WriteHostFile("both.guic", "Begin window\n Name condensed\nEnd\n");
    for (int mode : {0, 1, 2}) {
        m->m_guiMode = mode;
        std::vector<GUIWindow *> w = Load("Begin window\n Name source\nEnd\n", 0, "both.gui");
        ASSERT_EQ(w.size(), 1u) << mode;
        EXPECT_STREQ(w[0]->m_name, mode == 0 ? "condensed" : "source") << mode;
    }
}

TEST_F(GuiTest, AMissingScriptIsWarnedOfOncePerNameTried) {
    for (int mode : {0, 1, 2}) {
        m->m_guiMode = mode;
        zotest::ConsoleCapture capture;
        EXPECT_EQ(m->ParseScript("host0:none.gui"), 0);
        const std::string &t = capture.text();
        // Mode 0 tries the condensed name and then falls back to the source, which gives two
        // warnings in that order. The other modes try the source alone.
        EXPECT_EQ(Count(t, "WARNING: Failed to open"), mode == 0 ? 2u : 1u) << mode;
        if (mode == 0) {
            EXPECT_LT(t.find("Failed to open host0:none.guic for parsing"),
                      t.find("Failed to open host0:none.gui for parsing"));
        }
    }
}

// The skipped block holds a second Begin but there is just one End before the next window.
// Skipping therefore stops at the first End and does not count nested blocks; if it did, it would
// run on into the PS2 window.
TEST_F(GuiTest, AnotherPlatformsBlockIsSkippedToItsEnd) {
    std::vector<GUIWindow *> w = Load("Begin window PLAT_E\n Name skipped\n Begin window\n"
                                      " Size 1 2 End\n"
                                      "Begin window PS2\n Name kept\nEnd\n"
                                      "Begin window\n Name plain\nEnd\n");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_STREQ(w[0]->m_name, "kept");
    EXPECT_STREQ(w[1]->m_name, "plain");
}

TEST_F(GuiTest, DefinesOfValueZeroAreAbsentAndDefinesReadDefines) {
    std::vector<GUIWindow *> w = Load("Define ZERO 0\nDefine TEN 10\nDefine B TEN\n"
                                      "Begin window\n Position ZERO B\n Size LATER 3\nEnd\n"
                                      "Define LATER 7\n");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]->m_xKeys[0], 0);
    // B was defined as TEN, and TEN was looked up in turn to give 10.
    EXPECT_EQ(w[0]->m_yKeys[0], 10);
    // LATER is defined after its use, so it is unknown at this point and reads as 0, just as ZERO
    // does.
    EXPECT_EQ(w[0]->m_wKeys[0], 0);
    EXPECT_EQ(m->m_defineNames, nullptr); // gone with the parse
}

TEST_F(GuiTest, DefineNamesAndOpenBlocksHaveTheirLimits) {
    struct Case {
        std::string script, message;
    } cases[] = {
        {"Define FIFTEEN_CHARS_ 1\nDefine SIXTEEN_CHARS_XX 1\n", "GUI define name too long!"},
        {std::string(), "CStack::Push - Stack overflow!"}};
    // None of the 17 blocks is closed, so they pile up on the parser's stack until it overflows.
    for (int i = 0; i < 17; i++)
        cases[1].script += "Begin window\n";
    for (const Case &c : cases) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture capture;
        Load(c.script);
        // One stop in a script with two defines means that the shorter name passed and the one of
        // sixteen characters did not.
        EXPECT_EQ(trap.count(), 1) << c.message;
        EXPECT_EQ(Count(capture.text(), c.message), 1u) << c.message;
    }
}

TEST_F(GuiTest, OnCreateRunsAtTheEndOfItsBlock) {
    Load("Begin window\n OnCreate log int 1\n Begin window\n  OnCreate log int 2\n End\n"
         " OnActivate log int 9\nEnd\n"
         "Begin window\n OnCreate log int 3\nEnd\n");
    // The inner block ends first, so 2 comes before 1 although the outer OnCreate is written above
    // it. The 9 is absent because no window was activated.
    EXPECT_EQ(GuiLog(), (std::vector<int>{2, 1, 3}));
}

TEST_F(GuiTest, NumbersBeyondTheIntRangeStopAtItsLimits) {
    Load("Begin style\n Name s\n Font nofont 4294967296 -4294967296 300 99999999999 5000000000 "
         "-5000000000\nEnd\n");
    const GUIStyle *s = m->FindStyle("s");
    ASSERT_NE(s, nullptr);
    // The first number fills the lowest byte. 4294967296 stops at INT32_MAX, whose low byte is
    // 255, while wrapping round would have given 0. Its negative stops at INT32_MIN with low byte
    // 0, and 300 keeps 44, or 0x2C.
    EXPECT_EQ(s->m_fontColour, 0xFF2C00FFu); // 255, 0, 300 & 255, 255
    EXPECT_EQ(s->m_fontSize[0], INT32_MAX);
    EXPECT_EQ(s->m_fontSize[1], INT32_MIN);
}

TEST_F(GuiTest, PositionsStylesSlidersAndActionWordsFollowTheirDefaults) {
    std::vector<GUIWindow *> w =
        Load("Begin style\n Name a\nEnd\nBegin style\n Name b\nEnd\nBegin style\n Name c\nEnd\n"
             "Begin button\n Name one\n Position 10 20 30\n Style a b c\n Slider 0 200 1\n"
             " Action log 0\n Action log 3\n Action log one\nEnd\n"
             "Begin button\n Name two\n Slider 50 200 1\n Style a b\nEnd\n"
             "Begin button\n Name three\n Slider 10 100 1\nEnd\n");
    ASSERT_EQ(w.size(), 3u);
    const GUIWindow *one = w[0];
    // Three numbers make one full x, y pair and a second x. The third x repeats the 30, and the
    // missing y values repeat the 20.
    EXPECT_EQ(std::vector<float>(one->m_xKeys, one->m_xKeys + 3), (std::vector<float>{10, 30, 30}));
    EXPECT_EQ(std::vector<float>(one->m_yKeys, one->m_yKeys + 3), (std::vector<float>{20, 20, 20}));
    GUIStyle *a = m->FindStyle("a"), *b = m->FindStyle("b"), *c = m->FindStyle("c");
    // A window has four style slots, and the last style named fills the ones left over.
    EXPECT_EQ(std::vector<GUIStyle *>(one->m_styles, one->m_styles + 4),
              (std::vector<GUIStyle *>{a, b, c, c}));
    EXPECT_EQ(std::vector<GUIStyle *>(w[1]->m_styles, w[1]->m_styles + 4),
              (std::vector<GUIStyle *>{a, b, b, b}));
    // The three starting values fit one rule: 100 above the low end if that is within the range,
    // else the low end. That gives 0 + 100 = 100 and 50 + 100 = 150, while 10 + 100 = 110 passes
    // the limit of 100 and leaves 10.
    EXPECT_EQ(one->m_button->m_sliderValue, 100);
    EXPECT_EQ(w[1]->m_button->m_sliderValue, 150);
    EXPECT_EQ(w[2]->m_button->m_sliderValue, 10);
    // A parameter word of 0 is kept as text, while 3 becomes a number. The word one matches a
    // window's name and becomes that window's pointer, here the very window being read.
    EXPECT_STREQ(reinterpret_cast<const char *>(one->m_button->m_params[0]), "0");
    EXPECT_EQ(one->m_button->m_params[1], 3);
    EXPECT_EQ(one->m_button->m_params[2], reinterpret_cast<intptr_t>(one));
}

TEST_F(GuiTest, ABlockThatMakesNothingChangesNothing) {
    // Neither a frame nor a font inside a window creates anything, yet their lines must still be
    // read up to the matching End. The ZOrder after them shows that the parser has returned to the
    // outer window.
    std::vector<GUIWindow *> w = Load("Begin window\n Name outer\n Size 5 6\n"
                                      " Begin frame\n  Name lost\n  Size 1 1\n"
                                      "  Begin window\n   Name deeper\n  End\n End\n"
                                      " Begin font\n  Name alsolost\n  File x\n End\n"
                                      " ZOrder 0.25\n"
                                      " Begin window\n  Name inner\n End\n"
                                      "End\n"
                                      "Begin window\n Name next\nEnd\n");
    ASSERT_EQ(w.size(), 2u);
    GUIWindow *outer = m->FindWindow("outer", true);
    ASSERT_NE(outer, nullptr);
    EXPECT_STREQ(outer->m_name, "outer");
    // Still 5, so the Size inside the lost frame was not applied to the window around it.
    EXPECT_EQ(outer->m_size[0], 5);
    EXPECT_EQ(outer->m_zOrder, 0.25f);
    ASSERT_EQ(outer->m_children.m_list.count, 1);
    EXPECT_STREQ(outer->m_children.First()->m_name, "inner");
    EXPECT_EQ(m->FindWindowDeep("deeper"), nullptr);
    EXPECT_EQ(m->FindFont("alsolost"), nullptr);
    EXPECT_EQ(m->Bank(0)->m_fonts.m_list.count, 0);
}

TEST_F(GuiTest, IncludesReadFromTheIncludePathAndLongNamesAreRefused) {
    zotest::WriteHostFile("part.GUI", "Define WIDE 40\nBegin window\n Name included\nEnd\n");
    // Starts with a bare Size line, which applies to the window open at the Include. WIDE comes
    // from the other included file, so defines carry over from one include to the next.
    zotest::WriteHostFile("kids.GUI", "Size WIDE 2\nBegin window\n Name kid\nEnd\n");
    const std::string longName(90, 'x');
    zotest::ConsoleCapture capture;
    std::vector<GUIWindow *> w = Load("Path host0:\nInclude part\n"
                                      "Begin window\n Name top\n Include kids\n"
                                      " Include " +
                                      longName + "\nEnd\n");
    // The included window and top are at the top level; kid is a child of top and is not counted.
    // The overlong include is refused without ending the parse.
    ASSERT_EQ(w.size(), 2u) << capture.text();
    GUIWindow *top = m->FindWindow("top", true);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->m_wKeys[0], 40);
    EXPECT_NE(top->FindChild("kid"), nullptr);
    EXPECT_NE(m->FindWindow("included", true), nullptr);
    EXPECT_NE(capture.text().find("GUI include name too long"), std::string::npos);
}

TEST_F(GuiTest, PakFilesAndBanksAreChecked) {
    struct Case {
        int bank, paks;
        const char *message;
    } cases[] = {{0, 41, "Too many pakfiles"},
                 {-1, 1, "Negative bank index!"},
                 {2, 1, "Invalid bank index!"}};
    for (const Case &c : cases) {
        // Drops the files added by the pass before, so each case starts from empty banks.
        m->ClearAll();
        zotest::FatalTrap trap;
        zotest::ConsoleCapture capture;
        for (int i = 0; i < c.paks; i++)
            m->AddPakFile(c.bank, "p.pak", 0);
        // One stop in 41 calls means that 40 files fit in a bank.
        EXPECT_EQ(trap.count(), 1) << c.message;
        EXPECT_NE(capture.text().find(c.message), std::string::npos);
    }
    // The last pass aims at bank 2, and its refused file must not land in bank 0.
    EXPECT_EQ(m->Bank(0)->m_numPaks, 0);
}

TEST_F(GuiTest, AnUpperCaseCsvExtensionReadsAsCsv) {
    zotest::WriteHostFile("strings.CSV", "LABEL,ENGLISH\nHELLO,Hi\nVK_LETTERS,AB@\n");
    std::vector<GUIWindow *> w = Load("Language english host0:strings.CSV ENGLISH\n"
                                      "Begin text\n Text HELLO\nEnd\n");
    ASSERT_EQ(w.size(), 1u);
    ASSERT_NE(w[0]->m_text, nullptr);
    ASSERT_NE(w[0]->m_text->m_string, nullptr);
    std::string text;
    // The string holds wide characters; these are plain letters, so cutting each to a char loses
    // nothing.
    for (const ZoWChar *c = w[0]->m_text->m_string; *c; c++)
        text += char(*c);
    EXPECT_EQ(text, "Hi");
    // The VK_LETTERS entry AB@ makes three keys, one for each character.
    EXPECT_EQ(GuiMaker.numKeys, 3);
}

} // namespace
