#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "zoerror.h"
#include "zofpar.h"

namespace {

enum class Enc { Byte, Utf8Mark, Utf8MarkSwapped, Utf16LE, Utf16BE };

// text (ASCII) as the bytes of a file in the given encoding.
std::string Encode(const std::string &text, Enc enc) {
    std::string out;
    switch (enc) {
    case Enc::Byte:
        return text;
    case Enc::Utf8Mark:
        return "\xEF\xBB\xBF" + text;
    case Enc::Utf8MarkSwapped:
        return "\xBB\xEF\xBF" + text;
    case Enc::Utf16LE:
        out = "\xFF\xFE";
        for (char c : text)
            out += std::string{c, '\0'};
        return out;
    case Enc::Utf16BE:
        out = "\xFE\xFF";
        for (char c : text)
            out += std::string{'\0', c};
        return out;
    }
    return out;
}

using zotest::WriteHostFile;

// The parser's current word as 8-bit text.
std::string Word(const ZoFPar *p) {
    if (!p->wide)
        return p->word;
    std::string s;
    for (const ZoWChar *u = p->wordW; *u; u++)
        s += static_cast<char>(*u);
    return s;
}

std::vector<std::string> Words(ZoFPar *p) {
    std::vector<std::string> words;
    while (ZoFParGetWord(p) > 0)
        words.push_back(Word(p));
    return words;
}

// Every logical line's words.
std::vector<std::vector<std::string>> ReadAll(ZoFPar *p) {
    std::vector<std::vector<std::string>> lines;
    while (ZoFParGetLine(p) > 0)
        lines.push_back(Words(p));
    return lines;
}

using Lines = std::vector<std::vector<std::string>>;

class ZoFParTest : public ::testing::Test {
  protected:
    // Parsers a test left open are destroyed, so their files are closed too.
    void TearDown() override {
        for (ZoFPar *p : opened_)
            if (p->buffer)
                ZoFParDestroy(p);
        ZoFParInit();
    }
    // A parser on a host file holding bytes.
    ZoFPar *Open(const std::string &bytes, const char *name = "parse.txt") {
        WriteHostFile(name, bytes);
        ZoFPar *p = ZoFParCreate(name);
        EXPECT_NE(p, nullptr);
        if (p)
            opened_.push_back(p);
        return p;
    }
    std::vector<ZoFPar *> opened_;
    zotest::ConsoleCapture quiet_; // the file layer's open and close messages
};

struct Layout {
    Enc enc;
    const char *eol;
};

class ZoFParEncoding : public ZoFParTest, public ::testing::WithParamInterface<Layout> {};

// Two blanks and a comment; an empty line; SIZE 12, 0x1F and a comment;
// NAME "big rock" without a final line end.
TEST_P(ZoFParEncoding, FourLineExampleGivesTwoLines) {
    const std::string eol = GetParam().eol;
    ZoFPar *p = Open(
        Encode("  ; a comment" + eol + eol + "SIZE 12, 0x1F ; size" + eol + "NAME \"big rock\"",
               GetParam().enc));
    ASSERT_NE(ZoFParGetLine(p), 0);
    EXPECT_EQ(p->lineNumber, 2);
    EXPECT_EQ(Words(p), (std::vector<std::string>{"SIZE", "12", "0x1F"}));
    ASSERT_NE(ZoFParGetLine(p), 0);
    EXPECT_EQ(Words(p), (std::vector<std::string>{"NAME", "big rock"}));
    EXPECT_EQ(ZoFParGetLine(p), 0);
    ZoFParDestroy(p);

    p = Open(Encode("  ; a comment" + eol + eol + "SIZE 12, 0x1F ; size" + eol, GetParam().enc));
    ZoFParGetLine(p);
    ZoFParGetWord(p);
    EXPECT_EQ(ZoFParGetInt(p), 12);
    EXPECT_EQ(ZoFParGetInt(p), 31);
    ZoFParDestroy(p);
}

INSTANTIATE_TEST_SUITE_P(Files, ZoFParEncoding,
                         ::testing::Values(Layout{Enc::Byte, "\n"}, Layout{Enc::Byte, "\r\n"},
                                           Layout{Enc::Utf8Mark, "\n"},
                                           Layout{Enc::Utf8MarkSwapped, "\r\n"},
                                           Layout{Enc::Utf16LE, "\n"}, Layout{Enc::Utf16LE, "\r\n"},
                                           Layout{Enc::Utf16BE, "\n"},
                                           Layout{Enc::Utf16BE, "\r\n"}));

TEST_F(ZoFParTest, MarksSelectTheMode) {
    struct Case {
        Enc enc;
        int wide, utf8;
    } cases[] = {{Enc::Byte, 0, 0},
                 {Enc::Utf8Mark, 0, 1},
                 {Enc::Utf8MarkSwapped, 0, 2},
                 {Enc::Utf16LE, 1, 0},
                 {Enc::Utf16BE, 2, 0}};
    for (const Case &c : cases) {
        ZoFPar *p = Open(Encode("AB", c.enc));
        EXPECT_EQ(p->wide, c.wide);
        EXPECT_EQ(p->utf8Mark, c.utf8);
        ZoFParGetLine(p);
        EXPECT_EQ(Words(p), std::vector<std::string>{"AB"});
        ZoFParDestroy(p);
    }
    // EF BB without BF is text from the first byte.
    ZoFPar *p = Open("\xEF\xBBX");
    EXPECT_EQ(ZoFParGetLine(p), 3);
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, LoneCarriageReturnSwallowsTheNextByte) {
    for (Enc enc : {Enc::Byte, Enc::Utf16LE}) {
        ZoFPar *p = Open(Encode("AB\rCD\nEF\r\nGH", enc));
        EXPECT_EQ(ReadAll(p), (Lines{{"AB"}, {"D"}, {"EF"}, {"GH"}}));
        ZoFParDestroy(p);
    }
}

TEST_F(ZoFParTest, BlankLinesKeepTheirBlanksInFront) {
    ZoFPar *p = Open("  \n\tX ; c\n");
    EXPECT_EQ(ZoFParGetLine(p), 5);
    EXPECT_EQ(std::string(p->line), "  \tX ");
    EXPECT_EQ(p->lineNumber, 1);
    ZoFParDestroy(p);
    p = Open("A \"; not a comment\" ; one\nB");
    ZoFParGetLine(p);
    EXPECT_EQ(Words(p), (std::vector<std::string>{"A", "; not a comment"}));
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, Numbers) {
    for (Enc enc : {Enc::Byte, Enc::Utf16LE}) {
        ZoFPar *p = Open(Encode("$FF 0xff 0XfF -12 12abc", enc));
        ZoFParGetLine(p);
        for (int expected : {255, 255, 255, -12, 12})
            EXPECT_EQ(ZoFParGetInt(p), expected);
        EXPECT_EQ(ZoFParGetInt(p), 0); // end of the line
        ZoFParDestroy(p);
    }
    ZoFPar *p = Open("\"1+2==3\" 2*3 \"(1+2)*3\" 1.5 -0.25");
    ZoFParGetLine(p);
    EXPECT_EQ(ZoFParEvalInt(p), 1);
    EXPECT_EQ(ZoFParEvalInt(p), 6);
    EXPECT_FLOAT_EQ(ZoFParEvalFloat(p), 9.0f);
    EXPECT_FLOAT_EQ(ZoFParGetFloat(p), 1.5f);
    EXPECT_FLOAT_EQ(ZoFParGetFloat(p), -0.25f);
    EXPECT_FLOAT_EQ(ZoFParGetFloat(p), 0.0f);
    EXPECT_EQ(ZoFParEvalInt(p), 0);
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, FloatOrUngetLeavesANonNumber) {
    ZoFPar *p = Open("2.5 red");
    ZoFParGetLine(p);
    float value = -1.0f;
    ZoFParGetFloatOrUnget(p, &value);
    EXPECT_FLOAT_EQ(value, 2.5f);
    ZoFParGetFloatOrUnget(p, &value);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(Words(p), std::vector<std::string>{"red"});
    value = 7.0f;
    ZoFParGetFloatOrUnget(p, &value); // end of the line: unchanged
    EXPECT_FLOAT_EQ(value, 7.0f);
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, WordsEightBit) {
    ZoFPar *p = Open("a,,b \"\" c ab\"c d\"e\t\"x,y\"");
    ZoFParGetLine(p);
    struct Step {
        int length;
        const char *word;
    } steps[] = {{1, "a"}, {1, "b"}, {0, ""}, {1, "c"}, {6, "abc de"}, {3, "x,y"}, {0, ""}};
    for (const Step &s : steps) {
        EXPECT_EQ(ZoFParGetWord(p), s.length) << s.word;
        EXPECT_EQ(Word(p), s.word);
    }
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, WordsUtf16DoubledQuotesAndEmptyQuotes) {
    ZoFPar *p = Open(Encode("\"say \"\"hi\"\"\" \"\" x", Enc::Utf16LE));
    ZoFParGetLine(p);
    EXPECT_EQ(Words(p), (std::vector<std::string>{"say \"hi\"", "x"}));
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, TokensAndSeparators) {
    for (Enc enc : {Enc::Byte, Enc::Utf16BE}) {
        ZoFPar *p = Open(Encode("a=b:c \"d=e:f\"", enc));
        p->tokens = "=";
        p->separators = ":";
        ZoFParGetLine(p);
        EXPECT_EQ(Words(p), (std::vector<std::string>{"a", "=", "b", "c", "d=e:f"}));
        ZoFParDestroy(p);
    }
}

std::vector<std::string> calls;
void OnTexture(ZoFPar *) {
    calls.push_back("texture");
}
void OnSize(ZoFPar *p) {
    calls.push_back("size " + std::to_string(ZoFParGetInt(p)));
}
void OnHidden(ZoFPar *) {
    calls.push_back("hidden");
}
void OnUnknown(ZoFPar *p) {
    calls.push_back("unknown " + Word(p));
}
void OnArg(ZoFPar *, void *arg) {
    calls.push_back("arg " + std::to_string(*static_cast<int *>(arg)));
}

TEST_F(ZoFParTest, CommandTablesDispatchTheTopTable) {
    const ZoFParCommand outer[] = {
        {"texture", OnTexture}, {nullptr, nullptr}, {"hidden", OnHidden}};
    const ZoFParCommand inner[] = {{"SIZE", OnSize}, {nullptr, nullptr}};
    const ZoFParCommandArg withArg[] = {{"take", OnArg}, {nullptr, nullptr}};
    ZoFPar *p = Open("TEXTURE\nsize 4\nTEXTURE\nhidden\n;x\ntexture\ntake\n");
    calls.clear();
    const ZoFParHandler old = ZoFParSetUnknownWordHandler(OnUnknown);
    EXPECT_EQ(ZoFParPushCommands(p, outer), 0);
    std::vector<int> results;
    auto step = [&] {
        ZoFParGetLine(p);
        ZoFParGetWord(p);
        results.push_back(ZoFParInterpretWord(p));
    };
    step(); // TEXTURE: outer
    EXPECT_EQ(ZoFParPushCommands(p, inner), 1);
    step(); // size 4: inner
    step(); // TEXTURE: inner only
    EXPECT_EQ(ZoFParPopCommands(p), 0);
    step(); // hidden: after the null keyword
    EXPECT_EQ(ZoFParPopCommands(p), -1);
    EXPECT_EQ(ZoFParPopCommands(p), -2); // empty stays empty
    step();                              // texture: no table
    EXPECT_EQ(ZoFParPushCommandsAlt(p, withArg), 0);
    ZoFParGetLine(p);
    ZoFParGetWord(p);
    int arg = 9;
    results.push_back(ZoFParInterpretWordArg(p, &arg));
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(calls, (std::vector<std::string>{"texture", "size 4", "unknown TEXTURE",
                                               "unknown hidden", "unknown texture", "arg 9"}));
    EXPECT_EQ(ZoFParSetUnknownWordHandler(old), OnUnknown);
    p->word[0] = ';';
    p->word[1] = 0;
    EXPECT_EQ(ZoFParInterpretWord(p), 0); // a comment word is nothing
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, StackHoldsEightTables) {
    const ZoFParCommand table[] = {{nullptr, nullptr}};
    ZoFPar *p = Open("x");
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(ZoFParPushCommands(p, table), i);
    EXPECT_EQ(ZoFParPushCommands(p, table), -1);
    EXPECT_EQ(p->depth, 7);
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, AtMostThreeParsers) {
    EXPECT_EQ(ZoFParCreate("missing.txt"), nullptr);
    ZoFPar *open[3];
    for (ZoFPar *&p : open)
        p = Open("x");
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoFParCreate("parse.txt"), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Too many File Parsers open at once - maximum = 3"),
              std::string::npos);
    ZoErrorStatus = 0;
    ZoFParDestroy(open[1]);
    EXPECT_EQ(Open("x"), open[1]); // the freed record is taken again
}

TEST_F(ZoFParTest, LongInputStaysInItsBuffers) {
    const std::string longWord(700, 'w');
    for (Enc enc : {Enc::Byte, Enc::Utf16LE}) {
        const int max = enc == Enc::Byte ? 511 : 255;
        ZoFPar *p = Open(Encode(longWord + "\n\"" + std::string(600, 'q') + "\" tail\n" +
                                    std::string(100, '7') + "\nNEXT",
                                enc));
        EXPECT_EQ(ZoFParGetLine(p), max);
        EXPECT_EQ(ZoFParGetWord(p), max);
        EXPECT_EQ(Word(p), std::string(max, 'w'));
        EXPECT_EQ(ZoFParGetLine(p), max);
        EXPECT_EQ(ZoFParGetWord(p), max - 1); // the closing quote was cut with the line
        EXPECT_EQ(ZoFParGetLine(p), 100);
        ZoFParGetInt(p); // a 100-digit number: cut to the keyword buffer
        ZoFParGetLine(p);
        EXPECT_EQ(Words(p), std::vector<std::string>{"NEXT"});
        ZoFParDestroy(p);
    }
}

TEST_F(ZoFParTest, ReadsAcrossBufferRefills) {
    for (Enc enc : {Enc::Byte, Enc::Utf16BE}) {
        std::string text;
        for (int i = 0; i < 1500; i++)
            text += "LINE " + std::to_string(i) + "\n";
        ZoFPar *p = Open(Encode(text, enc));
        int count = 0;
        int last = -1;
        while (ZoFParGetLine(p) > 0) {
            ZoFParGetWord(p);
            last = ZoFParGetInt(p);
            EXPECT_EQ(last, count);
            count++;
        }
        EXPECT_EQ(count, 1500);
        ZoFParDestroy(p);
    }
}

// A zero byte reads as the end: it ends the line it is in, and a read that
// meets it first returns 0.
TEST_F(ZoFParTest, ZeroByteEndsTheFile) {
    ZoFPar *p = Open(std::string("A\0B\n\0C\n", 7));
    EXPECT_EQ(ReadAll(p), (Lines{{"A"}, {"B"}}));
    ZoFParDestroy(p);
}

TEST_F(ZoFParTest, SuspendAndResumeMidLine) {
    for (Enc enc : {Enc::Byte, Enc::Utf8Mark, Enc::Utf16BE}) {
        ZoFPar *p = Open(Encode("ONE two\nTHREE\n", enc));
        ZoFParGetLine(p);
        ZoFParGetWord(p);
        ZoFParSuspend(p);
        EXPECT_EQ(p->file, 0);
        ZoFParResume(p);
        EXPECT_NE(p->file, 0);
        EXPECT_EQ(ReadAll(p), (Lines{{"THREE"}}));
        ZoFParDestroy(p);
    }
}

TEST_F(ZoFParTest, SuspendNeedsAName) {
    WriteHostFile("parse.txt", "x");
    const ZoFileHandle file = ZoFileOpen("parse.txt", ZOFILE_MODE_READ);
    ZoFPar *p = ZoFParCreateFromHandle(file);
    ASSERT_NE(p, nullptr);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoFParSuspend(p);
    ZoFParResume(p);
    EXPECT_EQ(trap.count(), 2);
    EXPECT_NE(out.text().find("Cannot resume a fileparser that was not created with ZoFParCreate - "
                              "therefore, cannot suspend it"),
              std::string::npos);
    ZoErrorStatus = 0;
    ZoFParRelease(p);
    EXPECT_GE(ZoFileSeek(file, 0, ZOFILE_SEEK_SET), 0); // released: the file stays open
    ZoFileClose(file);
}

TEST_F(ZoFParTest, MemoryParser) {
    const char text[] = "A 1\nB 2\n";
    ZoFPar *p = ZoFParCreateFromMemory("mem", text, sizeof text - 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->name), "mem");
    ZoFParGetLine(p);
    ZoFParSuspend(p); // left as it is
    ZoFParResume(p);
    EXPECT_EQ(ReadAll(p), (Lines{{"B", "2"}}));
    ZoFParDestroy(p);
    EXPECT_EQ(ZoFParCreateFromMemory("mem", nullptr, 4), nullptr);
    EXPECT_EQ(ZoFParCreateFromMemory("mem", text, 0), nullptr);
}

TEST_F(ZoFParTest, PositionsAndRawReads) {
    std::string text;
    for (int i = 0; i < 1000; i++)
        text += "W" + std::to_string(i) + "\n";
    ZoFPar *p = Open(text);
    ZoFParGetLine(p);
    ZoFParState mark;
    ZoFParGetPos(p, &mark);
    while (ZoFParGetLine(p) > 0) {
    } // past the buffer that held the mark
    ZoFParSetPos(p, &mark);
    ZoFParGetLine(p);
    ZoFParGetWord(p);
    ZoFParUngetWord(p);
    EXPECT_EQ(Words(p), std::vector<std::string>{"W1"});
    EXPECT_EQ(ZoFParGetChar(p), 'W');
    EXPECT_EQ(ZoFParGetWChar(p), '2' | '\n' << 8);
    ZoFParDestroy(p);
}

} // namespace

namespace {

// Arbitrary bytes in every mode: every read stays within the record.
TEST_F(ZoFParTest, ArbitraryBytesStayBounded) {
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    const char *marks[] = {"", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"};
    for (int round = 0; round < 40; round++) {
        std::string bytes = marks[round % 4];
        const int size = static_cast<int>(next() % 9000);
        for (int i = 0; i < size; i++) {
            const uint32_t r = next() % 16;
            bytes += r < 4 ? "\"; ,\n\r\t"[r] : r < 6 ? 'x' : static_cast<char>(next());
        }
        ZoFPar *p = Open(bytes);
        p->tokens = round % 3 ? "=" : nullptr;
        for (int line = 0; line < 20000 && ZoFParGetLine(p) > 0; line++) {
            EXPECT_LT(p->linePos, ZOFPAR_LINE_SIZE);
            while (ZoFParGetWord(p) > 0 ||
                   !(p->wide ? p->lineW[p->linePos] == 0 : p->line[p->linePos] == 0))
                ZoFParInterpretWord(p);
            ZoFParUngetWord(p);
            ZoFParGetInt(p);
        }
        ZoFParDestroy(p);
    }
}

} // namespace

namespace {

// A failed read inside the file is read again, not taken for its end; one
// that never succeeds stops the program naming the file.
TEST_F(ZoFParTest, AFailedReadIsReadAgainAndAFailingOneIsFatal) {
    std::string text;
    Lines expected;
    for (int i = 0; i < 1500; i++) {
        text += "W" + std::to_string(i) + "\n";
        expected.push_back({"W" + std::to_string(i)});
    }
    hw::ReadFaults &faults = hw::Current()->hostfs.Faults();
    for (Enc enc : {Enc::Byte, Enc::Utf8Mark}) {
        for (int times : {1, 3}) {
            ZoFPar *p = Open(Encode(text, enc));
            ASSERT_NE(p, nullptr);
            faults.Aim({"parse.txt", 5000, 0, times, hw::ReadFaultKind::kFail});
            EXPECT_EQ(ReadAll(p), expected) << times;
            EXPECT_EQ(faults.Hits(), times);
            faults.Clear();
            ZoFParDestroy(p);
        }
    }
    ZoFPar *p = Open(text);
    ASSERT_NE(p, nullptr);
    faults.Aim({"parse.txt", 5000, 0, hw::ReadFault::kForEver, hw::ReadFaultKind::kFail});
    zotest::FatalTrap trap;
    const Lines lines = ReadAll(p);
    EXPECT_EQ(trap.count(), 1) << quiet_.text();
    EXPECT_LT(lines.size(), expected.size());
    EXPECT_NE(quiet_.text().find("ZoFPar - unable to read parse.txt"), std::string::npos);
    faults.Clear();
}

} // namespace
