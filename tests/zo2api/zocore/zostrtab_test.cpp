#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "zoerror.h"
#include "zostrtab.h"

namespace {

// text (ASCII, or \x escapes below 256) as a UTF-16 little-endian file with its mark.
std::string Utf16(const std::string &text) {
    std::string out = "\xFF\xFE";
    for (char c : text)
        out += std::string{c, '\0'};
    return out;
}

using zotest::ReadHostFile;
using zotest::WriteHostFile;

std::string Narrow(const ZoWChar *text) {
    std::string s;
    for (; text && *text; text++)
        s += static_cast<char>(*text);
    return s;
}

class ZoStringTable : public ::testing::Test {
  protected:
    ZoStringTable() : pool_(ZOSTRTAB_FILE_REGION + 4096) {}
    void TearDown() override { ZoStringTableReset(); }
    // Loads the file through the CSV loader with the given language column.
    int LoadCSV(const std::string &text, const char *language) {
        WriteHostFile("strings.csv", Utf16(text));
        cursor_ = pool_.data() + 1;
        return ZoStringTableLoadCSV("strings.csv", &cursor_, End(), "LABEL", language);
    }
    char *End() { return pool_.data() + pool_.size(); }
    std::vector<char> pool_;
    char *cursor_ = nullptr;
    zotest::ConsoleCapture quiet_;
};

TEST_F(ZoStringTable, CsvColumnsByHeader) {
    const std::string header = "; the game's texts\nStrings of the game\nLABEL,ENGLISH,FRENCH\n";
    EXPECT_EQ(LoadCSV(header + "HELLO,Hello,Bonjour\r\nBYE,\"Good, bye\",\"Au \"\"revoir\"\"\"\n",
                      "FRENCH"),
              2);
    EXPECT_EQ(Narrow(ZoStringTableFind("hello")), "Bonjour");
    EXPECT_EQ(Narrow(ZoStringTableFind("BYE")), "Au \"revoir\"");
    EXPECT_EQ(ZoStringTableFind("nothing"), nullptr);
    EXPECT_EQ(ZoStringTableFind(nullptr), nullptr);
    // Entries at the cursor rounded up to 4, one per line (4 lines), strings behind them.
    const ZoWChar *text = ZoStringTableFind("HELLO");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text) % 2, 0u);
    EXPECT_GE(reinterpret_cast<const char *>(text), pool_.data() + 4 + 4 * 8);
    EXPECT_LT(reinterpret_cast<const char *>(text), cursor_);

    EXPECT_EQ(LoadCSV(header + "HELLO,,Bonjour\n", "FRENCH"), 0);
    EXPECT_EQ(ZoStringTableFind("HELLO"), nullptr);
    EXPECT_EQ(LoadCSV(header + "HELLO,,Bonjour\n", "ENGLISH"), 1);
    EXPECT_EQ(Narrow(ZoStringTableFind("HELLO")), "Bonjour");
    EXPECT_EQ(LoadCSV("no header here\nHELLO,Hello\n", "ENGLISH"), 0);
    EXPECT_GT(cursor_, pool_.data() + 1); // the entry array was still reserved

    WriteHostFile("strings.csv", Utf16(header + "HELLO,Hello,Bonjour\n"));
    cursor_ = pool_.data();
    EXPECT_EQ(ZoStringTableLoad("strings.csv", &cursor_, End()), 1);
    EXPECT_EQ(Narrow(ZoStringTableFind("HELLO")), "Hello");
}

TEST_F(ZoStringTable, PlainUnicodeTable) {
    WriteHostFile("strings.txt", Utf16("1 HELLO Hello\n2 BYE \"Good bye\"\n3 ONLY\n"));
    cursor_ = pool_.data();
    ZoStringTableVerbose = 0;
    EXPECT_EQ(ZoStringTableLoad("strings.txt", &cursor_, End()), 3);
    ZoStringTableVerbose = -1;
    EXPECT_EQ(Narrow(ZoStringTableFind("bye")), "Good bye");
    EXPECT_EQ(Narrow(ZoStringTableFind("ONLY")), "");
    ZoStringTableReset();
    EXPECT_EQ(ZoStringTableFind("bye"), nullptr);
    EXPECT_EQ(ZoStringTableLoad("missing.txt", &cursor_, End()), 0);
}

// Strings never reach the region holding the file.
TEST_F(ZoStringTable, StringsStopBeforeTheFile) {
    std::string text = "LABEL,ENGLISH\n";
    for (int i = 0; i < 40; i++)
        text += "L" + std::to_string(i) + ",\"some text for the row\"\n";
    WriteHostFile("strings.csv", Utf16(text));
    std::vector<char> small(ZOSTRTAB_FILE_REGION + 1024);
    char *region = small.data() + 1024; // end - 0x20000
    char *cursor = small.data();
    zotest::FatalTrap trap;
    const int count = ZoStringTableLoadCSV("strings.csv", &cursor, small.data() + small.size(),
                                           "LABEL", "ENGLISH");
    EXPECT_EQ(trap.count(), 1);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 40);
    EXPECT_LE(cursor, region);
    EXPECT_EQ(Narrow(ZoStringTableFind("L0")), "some text for the row");
    ZoErrorStatus = 0;
}

TEST_F(ZoStringTable, CharacterList) {
    LoadCSV("LABEL,ENGLISH\nA,\"AB A\"\nB,BA\nC,\"\xFF\"\n", "ENGLISH");
    std::vector<uint8_t> bits(ZOSTRTAB_CHARLIST_BITS, 0xFF);
    ZoStringTableSaveCharacterList("chars.txt", bits.data(), nullptr);
    EXPECT_EQ(bits[ZOSTRTAB_CHARLIST_BITS - 1], 0); // every byte cleared
    EXPECT_EQ(ReadHostFile("CHARS.TXT"), "\xFF\xFE" + std::string("\x20\0\x41\0\x42\0\xFF\0", 8) +
                                             Utf16(" [4 unique chars] ").substr(2));
    int option = 0;
    ZoStringTableSaveCharacterList("chars.txt", bits.data(), &option);
    EXPECT_EQ(ReadHostFile("CHARS.TXT").substr(2 + 8),
              Utf16(" [4 unique chars]  [no missing chars]").substr(2));
}

TEST_F(ZoStringTable, CharacterListReachesTheLastUnitAndItsLimit) {
    // Texts are 16-bit: build the file's units directly.
    auto units = [](std::u16string text) {
        std::string out = "\xFF\xFE";
        for (char16_t u : text)
            out += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        return out;
    };
    WriteHostFile("strings.csv", units(u"LABEL,ENGLISH\nA,\xFFFF\n"));
    cursor_ = pool_.data();
    ASSERT_EQ(ZoStringTableLoad("strings.csv", &cursor_, End()), 1);
    std::vector<uint8_t> bits(ZOSTRTAB_CHARLIST_BITS);
    ZoStringTableSaveCharacterList("chars.txt", bits.data(), nullptr);
    EXPECT_EQ(ReadHostFile("CHARS.TXT").substr(0, 4), "\xFF\xFE\xFF\xFF");

    std::u16string text = u"LABEL,ENGLISH\n";
    for (int row = 0; row < 3; row++) {
        text += u"R" + std::u16string(1, static_cast<char16_t>(u'0' + row)) + u",";
        for (int i = 0; i < 200; i++)
            text += static_cast<char16_t>(0x4E00 + row * 200 + i);
        text += u"\n";
    }
    WriteHostFile("strings.csv", units(text));
    cursor_ = pool_.data();
    ASSERT_EQ(ZoStringTableLoad("strings.csv", &cursor_, End()), 3);
    ZoStringTableSaveCharacterList("chars.txt", bits.data(), nullptr);
    const std::string written = ReadHostFile("CHARS.TXT");
    EXPECT_EQ(written.substr(2 + 2 * 512), Utf16(" [over 512 unique chars - too many!]").substr(2));
}

TEST(ZoStringReadLineW, LineRulesWithoutLeadingBlanks) {
    zotest::ConsoleCapture quiet;
    WriteHostFile("lines.txt",
                  Utf16("  HELLO \"a;b\" ; note\r\n; only a comment\n\n\tNEXT").substr(2));
    const ZoFileHandle file = ZoFileOpen("lines.txt", ZOFILE_MODE_READ);
    ASSERT_NE(file, 0);
    ZoWChar line[256];
    EXPECT_EQ(ZoStringReadLineW(line, file), 12);
    EXPECT_EQ(Narrow(line), "HELLO \"a;b\" ");
    EXPECT_EQ(ZoStringReadLineW(line, file), 4);
    EXPECT_EQ(Narrow(line), "NEXT");
    EXPECT_EQ(ZoStringReadLineW(line, file), 0);
    ZoFileClose(file);
}

TEST(ZoFileName, Helpers) {
    char out[64];
    struct Case {
        void (*fn)(char *, const char *, int);
        const char *in, *result;
    } getters[] = {
        {ZoFileNameGetBase, "a/b\\c.d", "c"}, {ZoFileNameGetBase, "a/file", "file"},
        {ZoFileNameGetBase, "a.b/c", "c"},    {ZoFileNameGetPath, "a/b\\c.d", "a/b"},
        {ZoFileNameGetPath, "file.txt", ""},  {ZoFileNameGetExt, "a/b\\c.txt", "txt"},
        {ZoFileNameGetExt, "dir.x/file", ""},
    };
    for (const Case &c : getters) {
        c.fn(out, c.in, sizeof out);
        EXPECT_STREQ(out, c.result) << c.in;
    }
    ZoFileNamePlatform(out, "menu.fnt", "fnt", sizeof out, "ps2");
    EXPECT_STREQ(out, "menu_ps2.fnt");
    ZoFileNamePlatform(out, "menu", "fnt", sizeof out, "ps2");
    EXPECT_STREQ(out, "menu_ps2.fnt");
    ZoFileNameSetExt(out, "data/level.txt", "bin", sizeof out);
    EXPECT_STREQ(out, "data/level.bin");
    ZoFileNameSetExt(out, "data/level", "bin", sizeof out);
    EXPECT_STREQ(out, "data/level.bin");
    ZoFileNameSetExt(out, "data/level.jpeg", "binary", sizeof out);
    EXPECT_STREQ(out, "data/level.bin");
}

TEST(ZoFileName, OverrunsReport) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    char small[8] = "xxxxxxx";
    char guard = 'g';
    ZoFileNamePlatform(small, "menu.fnt", "fnt", 8, "ps2");
    EXPECT_STREQ(small, "menu_ps");
    ZoFileNameGetBase(small, "a/longbasename.txt", 8);
    EXPECT_STREQ(small, "longbas");
    ZoFileNamePlatform(small, "m", "f", 8, nullptr);
    EXPECT_EQ(guard, 'g');
    EXPECT_EQ(trap.count(), 3);
    EXPECT_NE(out.text().find("String buff overrun."), std::string::npos);
    EXPECT_NE(out.text().find("String buffer overflow."), std::string::npos);
    EXPECT_NE(out.text().find("No platform string."), std::string::npos);
    ZoErrorStatus = 0;
}

} // namespace
