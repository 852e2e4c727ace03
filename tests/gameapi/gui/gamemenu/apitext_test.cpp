// The menu text printers over the default font in the menus' coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_fixture.h"
#include "qfntfile.h"
#include "zotex.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

struct Printed {
    std::string text;
    float x, y;
    uint32_t colour;
};
// The print hook is a plain function with no context argument, so its record has to live outside
// the fixture. Tests clear it before the calls they examine.
std::vector<Printed> printed;
void Hook(const char *text, float x, float y, uint32_t colour) {
    printed.push_back({text, x, y, colour});
}

// Records what the printers hand to the hook. The framework reset turns the printing off, so the
// default font, apitextBegin and the hook have to be set after it. TearDown resets again before
// the base fixture takes its fonts down.
class Text : public zotest::Fonts {
  protected:
    void SetUp() override {
        Fonts::SetUp();
        fwtest::ResetFramework();
        apitextSetDefaultFont(ZoQFntDefault);
        apitextBegin();
        apitextSetPrintHook(Hook);
        printed.clear();
    }
    void TearDown() override {
        fwtest::ResetFramework();
        Fonts::TearDown();
    }
    // Measures at the same 0.5 scale the tests print with. The text goes through apitextToGlyphs
    // first, so colour codes add no width.
    static float Wide(const char *text) {
        ZoQFntSetScale(nullptr, 0.5f, 0.5f);
        uint16_t glyphs[512];
        apitextToGlyphs(text, glyphs, 512);
        return ZoQFntStrWidthW(nullptr, glyphs);
    }
    static int Lines(const char *text, int align, float wrap, int maxLines = 8) {
        return apitextPrint(text, align, 255, 255, 255, maxLines, nullptr, 1, 128, 0, 0, 1, 0.5f,
                            0.5f, 0.5f, wrap);
    }
};

const char *kWords = "one two three four five six seven eight nine ten eleven twelve";

TEST_F(Text, CentredTextsBalanceTheirLines) {
    float w = Wide(kWords);
    EXPECT_EQ(Lines(kWords, 0, w * 2), 1);
    // Two even lines take w / 2 each, which is 0.75 of a wrap width of w / 1.5 and so under the
    // 0.9 that the next case exceeds.
    EXPECT_EQ(Lines(kWords, 0, w / 1.5f), 2);
    EXPECT_EQ(Lines(kWords, 0, w / 1.9f), 3);    // 1.9 / 2 is more than 0.9
    EXPECT_EQ(Lines(kWords, 0, w / 1.9f, 2), 2); // cut to the given lines
    printed.clear();
    apitextPrint(kWords, 0, 255, 255, 255, 8, nullptr, 0, 128, 0, 0, 1, 0.5f, 0.5f, 0.5f, w / 1.5f);
    ASSERT_EQ(printed.size(), 2u);
    // The break swallows exactly one space; putting it back must give the whole text, with no word
    // lost or doubled.
    EXPECT_EQ(printed[0].text + " " + printed[1].text, kWords);
    EXPECT_NEAR(Wide(printed[0].text.c_str()), Wide(printed[1].text.c_str()), w * 0.15f);
    EXPECT_GT(printed[0].y, printed[1].y); // the second line below
}

TEST_F(Text, ForcedBreaksAndTheNinthLine) {
    printed.clear();
    // The marker is a backslash followed by the letter n, two characters in the text, not a
    // newline character. The wrap width of 10 is far more than the text needs, so the break comes
    // from the marker alone.
    apitextPrint("ab\\ncd", 0, 255, 255, 255, 8, nullptr, 0, 128, 0, 0, 1, 0.5f, 0.5f, 0.5f, 10);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].text, "ab");
    EXPECT_EQ(printed[1].text, "cd");
    // More breaks than the line buffers hold: the rest shares the last.
    std::string many;
    // Twelve letters with a break after each, then z, make 13 pieces. The pieces a to h get a line
    // each, and the ninth line collects the other five, joined by spaces.
    for (int i = 0; i < 12; i++)
        many += std::string(1, char('a' + i)) + "\\n";
    many += "z";
    // Nine lines come back although Lines passes a limit of eight, so that limit does not hold
    // back forced breaks.
    EXPECT_EQ(Lines(many.c_str(), 0, 10), 9);
    printed.clear();
    apitextPrint(many.c_str(), 0, 255, 255, 255, 0, nullptr, 0, 128, 0, 0, 1, 0.5f, 0.5f, 0.5f, 10);
    ASSERT_EQ(printed.size(), 9u);
    EXPECT_EQ(printed[8].text, "i j k l z");
}

TEST_F(Text, LeftTextsFillGreedilyAndAreSqueezed) {
    float w = Wide(kWords);
    ApiTextBox box{};
    // The text is 2.5 times as wide as the wrap width, so two lines cannot hold it without
    // squeezing.
    int lines = apitextPrint(kWords, 2, 255, 255, 255, 8, &box, 1, 128, -0.5f, 0.2f, 1, 0.5f, 0.5f,
                             0.5f, w / 2.5f);
    EXPECT_GE(lines, 3);
    EXPECT_LE(box.width, w / 2.5f + 1e-4f);
    EXPECT_GT(box.height, 0.0f);
    // One line only: squeezed to the wrap width.
    apitextPrint(kWords, 2, 255, 255, 255, 1, &box, 1, 128, 0, 0, 1, 0.5f, 0.5f, 0.5f, w / 2);
    EXPECT_NEAR(box.width, w / 2, 1e-4f);
}

TEST_F(Text, ColourCodesAndTheirPlaces) {
    uint16_t plain[64], coded[64];
    apitextToGlyphs("red rest", plain, 64);
    // Neither the opening ~1 nor the closing ~~ yields a glyph, which leaves the 8 of "red rest".
    // The comparison covers 9 entries so that the terminator is checked too.
    EXPECT_EQ(apitextToGlyphs("~1red~~ rest", coded, 64), 8);
    EXPECT_EQ(std::vector<uint16_t>(plain, plain + 9), std::vector<uint16_t>(coded, coded + 9));
    printed.clear();
    apitextPrintLine("left", 2, 255, 0, 0, 128, -0.5f, 0, 1, 0.5f, 0.5f);
    // Alignment 8 takes x as the right edge, so the text starts its own width before 0.5, while
    // alignment 2 above starts at x itself.
    apitextPrintLine("right", 8, 255, 0, 0, 128, 0.5f, 0, 1, 0.5f, 0.5f);
    apitextPrintLine("far", 0, 255, 0, 0, 128, 2.5f, 0, 1, 0.5f, 0.5f); // outside: nothing
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_FLOAT_EQ(printed[0].x, -0.5f);
    EXPECT_NEAR(printed[1].x, 0.5f - Wide("right"), 1e-5f);
    // Alpha 128 goes to the top byte as 0x80 and red to the lowest as 0xFF.
    EXPECT_EQ(printed[0].colour, 0x800000FFu);
    fwtest::ResetFramework();
    printed.clear();
    apitextPrintLine("off", 0, 255, 0, 0, 128, 0, 0, 1, 0.5f, 0.5f);
    EXPECT_TRUE(printed.empty());
    // With the printer off the result is -1, which callers can tell from a line count.
    EXPECT_EQ(apitextPrint("off", 0, 1, 1, 1, 1, nullptr, 0, 128, 0, 0, 1, 1, 1, 1, 1), -1);
}

TEST_F(Text, AMissingGlyphPrintsAWhiteSquare) {
    zotools::QFntSource src;
    std::string error;
    // The sheet holds A, the question mark and 9633, which is 0x25A1, the white square. The
    // question mark is there to prove that it is not the one chosen as the substitute.
    ASSERT_TRUE(zotools::QFntParseSheet("sheet 64 32 height 18 baseline 13 space 4\n"
                                        "A # # # # # # # . .\n"
                                        "? # # # # # # # . .\n"
                                        "#9633 # # # # # # # . .\n",
                                        &src, &error))
        << error;
    std::vector<uint8_t> image = zotools::QFntImage(src);
    uint8_t *at = buffer_ + 64 * 1024;
    std::memcpy(at, image.data(), image.size());
    const void *tex;
    int texSize;
    ZoQFnt *f = ZoQFntImageOpen(at, int(image.size()), &tex, &texSize);
    ASSERT_NE(f, nullptr);
    apitextSetFont(f);
    uint16_t glyphs[8];
    // The euro sign takes three bytes in UTF-8 but counts as one character, so two glyphs come
    // back for four bytes.
    ASSERT_EQ(apitextToGlyphs("A\xE2\x82\xAC", glyphs, 8), 2); // a euro sign it lacks
    EXPECT_EQ(glyphs[1], ZoQFntGetGlyph(f, 0x25A1));
    EXPECT_NE(glyphs[1], ZoQFntGetGlyph(f, '?'));
    apitextSetFont(nullptr);
}

TEST_F(Text, LoadingAndFreeingTheFont) {
    zotools::QFntSource src;
    std::string error;
    ASSERT_TRUE(zotools::QFntParseSheet("sheet 64 32 height 18 baseline 13 space 4\n"
                                        "A # # # # # # # . .\n",
                                        &src, &error));
    const std::vector<uint8_t> rec = zotools::QFntRecord(66, 66, 18, 13, 4, src.glyphs, src.map);
    const std::vector<uint8_t> tex = zotools::QFntTexture(src);
    // The glyph record and the texture are separate files with the same base name; the loader is
    // given that name without an extension.
    zotest::WriteHostFile("menu.qfn", std::string(rec.begin(), rec.end()));
    zotest::WriteHostFile("menu.pnt", std::string(tex.begin(), tex.end()));
    uint8_t *top = buffer_ + 64 * 1024;
    ZoQFnt *f = apitextLoadFont("host0:menu", 0, &top, buffer_ + kFontBytes, 24);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(apitextFont(), f);
    printed.clear();
    apitextPrintLine("A", 0, 255, 255, 255, 128, 0, 0, 1, 0.5f, 0.5f);
    EXPECT_EQ(printed.size(), 1u);
    apitextFreeFonts();
    // Freeing leaves no current font at all. The default font set in SetUp does not step in, so
    // the next line prints nothing.
    EXPECT_EQ(apitextFont(), nullptr);
    printed.clear();
    apitextPrintLine("A", 0, 255, 255, 255, 128, 0, 0, 1, 0.5f, 0.5f);
    EXPECT_TRUE(printed.empty());
}

TEST_F(Text, PrintfStaysWithinItsBuffer) {
    std::string big(5000, 'x');
    printed.clear();
    apitextPrintf("%s%d", big.c_str(), 7);
    ASSERT_EQ(printed.size(), 1u);
    // 5001 characters are cut to 511, and the shortened text is still printed in one call.
    EXPECT_EQ(printed[0].text.size(), 511u);
}

} // namespace
