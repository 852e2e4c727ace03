#include <gtest/gtest.h>

#include <string>

#include "fatal_trap.h"
#include "zoerror.h"
#include "zostring.h"

namespace {

std::basic_string<ZoWChar> W(std::initializer_list<ZoWChar> units) {
    return {units};
}

TEST(ZoString, CaseRulesFoldLatin1) {
    struct Case {
        int in, upper, lower;
    } cases[] = {{'a', 'A', 'a'}, {'Z', 'Z', 'z'}, {'0', '0', '0'}, {255, 223, 255},
                 {247, 215, 247}, {215, 215, 247}, {192, 192, 224}, {223, 223, 255},
                 {224, 192, 224}, {191, 191, 191}, {-1, 223, 255}};
    for (const Case &c : cases) {
        EXPECT_EQ(ZoToUpper(c.in), c.upper) << c.in;
        EXPECT_EQ(ZoToLower(c.in), c.lower) << c.in;
    }
}

TEST(ZoString, Compare) {
    struct Case {
        const char *a, *b;
        int cmp, icmp;
    } cases[] = {
        {"ABC", "abc", -1, 0},  {"abc", "abd", -1, -1},
        {nullptr, "x", -1, -1}, {nullptr, nullptr, -1, -1},
        {"x", nullptr, 1, 1},   {"ab", "abc", -1, -1},
        {"", "", 0, 0},         {"\xE9t\xE9", "\xC9T\xC9", 1, 0},
        {"\x80", "A", -1, -1}, // bytes 128-255 sort before ASCII
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZoStrCmp(c.a, c.b), c.cmp) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
        EXPECT_EQ(ZoStrICmp(c.a, c.b), c.icmp)
            << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
    }
}

TEST(ZoString, CountedCompare) {
    struct Case {
        const char *a, *b;
        int n, ncmp, nicmp;
    } cases[] = {
        {"tex", "texture", -1, 0, 0},  {"texture", "tex", -2, 0, 0}, {"tex", "texture", 4, -1, -1},
        {"TEX", "texture", -1, -1, 0}, {"abc", "xyz", 0, 0, 0},      {"", "abc", -1, -1, -1},
        {"abx", "aby", 2, 0, 0},       {"b", "a", -1, 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZoStrNCmp(c.a, c.b, c.n), c.ncmp) << c.a << " " << c.b << " " << c.n;
        EXPECT_EQ(ZoStrNICmp(c.a, c.b, c.n), c.nicmp) << c.a << " " << c.b << " " << c.n;
    }
}

TEST(ZoString, CountedEqualityReturnsARunningCount) {
    const int first = ZoStrCmpCounted("a", "a");
    EXPECT_GT(first, 0);
    EXPECT_EQ(ZoStrCmpCounted("b", "b"), first + 1);
    EXPECT_EQ(ZoStrCmpCounted("a", "b"), -1);
}

TEST(ZoString, CopyAndAppend) {
    char buf[16] = "junk";
    EXPECT_EQ(ZoStrCpy(buf, "hello"), 5);
    ZoStrCat(buf, nullptr);
    ZoStrCat(buf, "!");
    EXPECT_STREQ(buf, "hello!");
    EXPECT_EQ(ZoStrCpy(buf, nullptr), 0);
    EXPECT_STREQ(buf, "");

    struct Case {
        const char *src;
        int size, copied;
        const char *result;
    } cases[] = {
        {"abcdef", 4, 3, "abc"}, {"ab", 8, 2, "ab"}, {"ab", 1, 0, ""}, {nullptr, 8, 0, ""}};
    for (const Case &c : cases) {
        char dst[8] = "zzzzzzz";
        EXPECT_EQ(ZoStrNCpy(dst, c.src, c.size), c.copied);
        EXPECT_STREQ(dst, c.result);
    }
    char guard[2] = {'q', 0};
    EXPECT_EQ(ZoStrNCpy(guard, "abc", 0), 0);
    EXPECT_EQ(guard[0], 'q'); // no room for even the terminator

    char up[8], low[8];
    ZoStrCpyUpper(up, "a\xE9z1");
    ZoStrCpyLower(low, "A\xC9Z1");
    EXPECT_STREQ(up, "A\xC9Z1");
    EXPECT_STREQ(low, "a\xE9z1");
    ZoStrLwr(up);
    EXPECT_STREQ(up, "a\xE9z1");
}

TEST(ZoString, Search) {
    const char *s = "a/b/c";
    EXPECT_EQ(ZoStrChr(s, '/'), s + 1);
    EXPECT_EQ(ZoStrChr(s, 0), nullptr);
    EXPECT_EQ(ZoStrRChr(s, '/'), s + 3);
    EXPECT_EQ(ZoStrRChr(s, 0), s + 5);
    EXPECT_EQ(ZoStrRChr(s, 'x'), nullptr);
    const char *e = "";
    EXPECT_EQ(ZoStrRChr(e, 0), e);

    const char *t = "Level01.DAT";
    EXPECT_EQ(ZoStrStr(t, "01"), t + 5);
    EXPECT_EQ(ZoStrStr(t, ".dat"), nullptr);
    EXPECT_EQ(ZoStrStr(t, ""), t);
    EXPECT_EQ(ZoStrStr("", ""), nullptr);
    EXPECT_EQ(ZoStrIStr(t, ".dat"), t + 7);
    EXPECT_EQ(ZoStrIStr(t, "levelx"), nullptr);
    EXPECT_EQ(ZoStrIStr("", ""), nullptr);
}

TEST(ZoString, Numbers) {
    EXPECT_EQ(ZoAToI("-42x"), -42);
    EXPECT_EQ(ZoAToI(" 7"), 0);
    EXPECT_EQ(ZoAToI("+7"), 0);
    EXPECT_EQ(ZoAToI("-"), 0);

    struct FloatCase {
        const char *s;
        float value;
    } floats[] = {{"-1.25", -1.25f}, {".5", 0.5f}, {"3e2", 3.0f}, {"12", 12.0f}, {"", 0.0f}};
    for (const FloatCase &c : floats)
        EXPECT_FLOAT_EQ(ZoAToF(c.s), c.value) << c.s;

    char buf[40];
    EXPECT_STREQ(ZoIToA(-305, buf, 10), "-305");
    EXPECT_STREQ(ZoIToA(0, buf, 10), "0");
    EXPECT_STREQ(ZoIToA(5, buf, 2), "101");
    EXPECT_STREQ(ZoIToA(-2147483647 - 1, buf, 10), "-2147483648");
    ZoWChar wbuf[12];
    ZoIToW(-17, wbuf, 8);
    EXPECT_EQ(std::basic_string<ZoWChar>(wbuf), W({'-', '2', '1'}));

    EXPECT_EQ(ZoIsIdentChar('_'), 1);
    EXPECT_EQ(ZoIsIdentChar('9'), 1);
    EXPECT_EQ(ZoIsIdentChar('-'), 0);
    EXPECT_EQ(ZoIsIdentChar(0xE9), 0);
}

TEST(ZoString, HexStrings) {
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoHexStringToI("1aF"), 431u);
    EXPECT_EQ(ZoHexStringToI("FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(ZoHexStringToI(""), 0u);
    EXPECT_EQ(out.text().find("Invalid"), std::string::npos);
    EXPECT_EQ(ZoHexStringToI("0x10"), 0u);
    EXPECT_NE(out.text().find("ZoDebugMsg - zostring.cpp("), std::string::npos) << out.text();
    EXPECT_NE(out.text().find(") : ZoHexStringToI: Invalid character\n"), std::string::npos);
}

TEST(ZoString, MatchWildcard) {
    struct Case {
        const char *pattern, *string;
        int result;
        const char *middle; // expected when the match succeeds
    } cases[] = {
        {"ab*yz", "abcxyz", 0, "cx"}, {"abc", "ABCDEF", 0, ""},   {"ab*yz", "abz", 1, nullptr},
        {"ab*", "abc", 0, "c"},       {"*", "", 0, ""},           {"*.DAT", "x.dat", 0, "x"},
        {"ab*yz", "abyz", 0, ""},     {"b", "a", 1, nullptr},     {"a", "b", -1, nullptr},
        {"abc", "ab", 1, nullptr},    {"a*x*", "ayx*", 0, "y"},   {"a*b*", "axb", -1, nullptr},
        {nullptr, "a", -1, nullptr},  {"a", nullptr, 1, nullptr}, {"a*z", "abcy", 1, nullptr},
    };
    for (const Case &c : cases) {
        char middle[16] = "unset";
        EXPECT_EQ(ZoStrMatchWildcard(c.pattern, c.string, middle), c.result)
            << (c.pattern ? c.pattern : "null") << " " << (c.string ? c.string : "null");
        if (c.middle) {
            EXPECT_STREQ(middle, c.middle) << c.pattern;
        }
        EXPECT_EQ(ZoStrMatchWildcard(c.pattern, c.string, nullptr), c.result);
    }
}

TEST(ZoString, ExpandWildcard) {
    char dst[32] = "junk";
    EXPECT_EQ(ZoStrExpandWildcard(dst, "lev*.dat", "01"), 10);
    EXPECT_STREQ(dst, "lev01.dat");
    EXPECT_EQ(ZoStrExpandWildcard(dst, "*-*", "ab"), 6);
    EXPECT_STREQ(dst, "ab-ab");
    EXPECT_EQ(ZoStrExpandWildcard(dst, "a*b", nullptr), 3);
    EXPECT_STREQ(dst, "ab");
    EXPECT_EQ(ZoStrExpandWildcard(dst, nullptr, "x"), 0);
    EXPECT_STREQ(dst, "");
}

TEST(ZoString, Lookup) {
    const char *end = nullptr;
    EXPECT_EQ(ZoStrLookup("Blue", "red", 1, "BLUE", 2, "blue", 3, end, -7), 2);
    EXPECT_EQ(ZoStrLookup("green", "red", 1, "blue", 2, end, -7), -7);
    EXPECT_EQ(ZoStrLookup(nullptr, "red", 1, end, 9), 9);
}

TEST(ZoWString, CopyLengthAndAppend) {
    ZoWChar buf[16] = {'x', 'x', 0};
    const ZoWChar hi[] = {'h', 0x3042, 0};
    EXPECT_EQ(ZoWStrCpy(buf, hi), 3);
    EXPECT_EQ(ZoWStrLen(buf), 2);
    ZoWStrCat(buf, nullptr);
    ZoWStrCat(buf, hi);
    EXPECT_EQ(std::basic_string<ZoWChar>(buf), W({'h', 0x3042, 'h', 0x3042}));
    EXPECT_EQ(ZoWStrCpy(buf, nullptr), 0);
    EXPECT_EQ(buf[0], 0);
}

TEST(ZoWString, WidenAndNarrow) {
    ZoWChar w[8] = {'x', 0};
    ZoAscToWStr(w, "a\xE9\xFF");
    EXPECT_EQ(std::basic_string<ZoWChar>(w), W({'a', 0xE9, 0xFF}));
    ZoAscToWStr(w, nullptr);
    EXPECT_EQ(w[0], 0);
    ZoAscToWStr(nullptr, "a"); // left alone

    const ZoWChar in[] = {'A', 0xE9, 0x2013, 0x2018, 0x2019, 0x2026, 0x2122, 0x3042, 0x20AC, 0};
    char out[16];
    ZoWStrToAsc(out, in);
    EXPECT_STREQ(out, "A\xE9\x96\x91\x92\x85\x99??");
    ZoWStrToAsc(out, nullptr);
    EXPECT_STREQ(out, "");
    ZoWStrToAsc(nullptr, in);
}

TEST(ZoWString, Utf8RoundTrip) {
    const ZoWChar in[] = {'A', 0x00E9, 0x07FF, 0x20AC, 0xFFFF, 0};
    char utf8[16];
    ZoWStrToUTF8(utf8, in);
    EXPECT_EQ(std::string(utf8), "A\xC3\xA9\xDF\xBF\xE2\x82\xAC\xEF\xBF\xBF");

    std::basic_string<ZoWChar> back;
    for (const char *p = utf8; *p;) {
        ZoWChar u;
        p = ZoUTF8Decode(&u, p);
        back.push_back(u);
    }
    EXPECT_EQ(back, std::basic_string<ZoWChar>(in));

    char keep[4] = "k";
    ZoWStrToUTF8(keep, nullptr);
    EXPECT_STREQ(keep, "k");
    const ZoWChar empty[] = {0};
    ZoWStrToUTF8(keep, empty);
    EXPECT_STREQ(keep, "");
}

TEST(ZoWString, Utf8DecodeNeverStepsOverTheTerminator) {
    ZoWChar u = 0;
    const char *cut = "\xE2\x82";
    EXPECT_EQ(ZoUTF8Decode(&u, cut), cut + 2);
    EXPECT_EQ(u, '?');
}

TEST(ZoWString, Utf8LeadByteOutOfRangeIsFatal) {
    for (const char *bad : {"\xF0\x9F\x98\x80", "\x80", "\xBF"}) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        ZoWChar u = 0;
        EXPECT_EQ(ZoUTF8Decode(&u, bad), bad + 1);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(out.text().find(") : UTF8 character out of unicode range\n"), std::string::npos)
            << out.text();
        EXPECT_NE(out.text().find("ZoError - zostring.cpp("), std::string::npos);
        ZoErrorStatus = 0;
    }
}

TEST(ZoString, EmptyHookDoesNothing) {
    ZoStringEmptyHook();
}

} // namespace
