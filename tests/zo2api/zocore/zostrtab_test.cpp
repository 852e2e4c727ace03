#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

void WriteHost(const char *name, const std::string &bytes) {
    std::filesystem::create_directories(zotest::HostRoot());
    std::ofstream(zotest::HostRoot() + "/" + name, std::ios::binary) << bytes;
}

std::string Narrow(const ZoWChar *text) {
    std::string s;
    for (; text && *text; text++)
        s += static_cast<char>(*text);
    return s;
}

TEST(ZoStringReadLineW, LineRulesWithoutLeadingBlanks) {
    zotest::ConsoleCapture quiet;
    WriteHost("lines.txt", Utf16("  HELLO \"a;b\" ; note\r\n; only a comment\n\n\tNEXT").substr(2));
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
