/*
 * Checks the buffered HTML log by reading back the host file it writes. The fixture opens that
 * file and hands it to the log; the tests print text, headings and a bar, then compare the file
 * with the exact bytes expected. Printed text collects in one pending buffer, so what a test finds
 * in the file depends on whether the threshold, a flush or a close has moved it there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fatal_trap.h"
#include "zohtml.h"

namespace {

// The log's file on the host ("host0:" names are stored upper-cased).
std::string HostText(const char *name) {
    return zotest::ReadHostFile(name);
}

class ZoHtmlLog : public ::testing::Test {
  protected:
    void SetUp() override {
        zotest::ConsoleCapture quiet; // the file layer's open message
        file_ = ZoFileOpen("log.htm", ZOFILE_MODE_WRITE);
        ASSERT_NE(file_, 0);
        ZoHtmlLogSetFile(file_);
    }
    void TearDown() override {
        zotest::ConsoleCapture quiet;
        // The log goes first: closing it writes the pending text, which needs the file still open.
        // Tests that close the log themselves make this a second close.
        ZoHtmlLogClose();
        ZoFileClose(file_);
    }
    static std::string Written() { return HostText("LOG.HTM"); }
    ZoFileHandle file_ = 0;
};

TEST_F(ZoHtmlLog, WritesAWellFormedPage) {
    ZoHtmlLogPrintf("<body bgcolor=#C0C0C0>");
    ZoHtmlLogHeading1("Display Scene : %s (sort: %d)", "rock", 3);
    ZoHtmlLogHeading2("two");
    ZoHtmlLogHeading3("three");
    ZoHtmlLogRedBar();
    ZoHtmlLogClose();
    EXPECT_EQ(Written(), "<body bgcolor=#C0C0C0>"
                         "<table width=100% bgcolor=#CFCFE5><tr><td><font face=arial size=+3> "
                         "Display Scene : rock (sort: 3)</font></table>\n"
                         "<table width=100% bgcolor=#DFDFE5><tr><td><font face=arial size=+2> "
                         "two</font></table>\n"
                         "<table width=100% bgcolor=#FFDFE5><tr><td><font face=arial size=+0> "
                         "three</font></table>\n"
                         "<table   width=100% height=20 bgcolor=#FF0000><tr><td><font face=arial "
                         "size=+2></font></table>");
}

// Three blocks of 1024 stay pending; the next byte makes 3073, and the whole buffer goes out, not
// just the excess.
TEST_F(ZoHtmlLog, WritesOutOnlyPastTheThreshold) {
    const std::string block(1024, 'a');
    for (int i = 0; i < 3; i++)
        ZoHtmlLogPrintf("%s", block.c_str());
    EXPECT_EQ(Written().size(), 0u); // exactly 3072 pending
    ZoHtmlLogPrintf("b");
    EXPECT_EQ(Written(), block + block + block + "b");
}

TEST_F(ZoHtmlLog, FlushAndUnknownFormat) {
    const char *none = nullptr;
    const char *empty = "";
    // Through a pointer: the compiler's format check would refuse these formats.
    void (*const print)(const char *, ...) = ZoHtmlLogPrintf;
    print(none);
    print(empty);
    // With 0 the 14 pending characters stay below the threshold and are kept; 1 writes them
    // regardless.
    ZoHtmlLogFlush(0);
    EXPECT_EQ(Written(), "");
    ZoHtmlLogFlush(1);
    EXPECT_EQ(Written(), "unknownunknown");
}

TEST_F(ZoHtmlLog, CloseEmptiesTheBufferAndForgetsTheFile) {
    ZoHtmlLogPrintf("kept");
    ZoHtmlLogClose();
    EXPECT_EQ(Written(), "kept");
    ZoHtmlLogPrintf("lost");
    ZoHtmlLogFlush(1);
    EXPECT_EQ(Written(), "kept");
}

// A name longer than the buffer is cut; the heading still closes.
TEST_F(ZoHtmlLog, LongHeadingTextIsTruncated) {
    ZoHtmlLogPrintf("%s", std::string(3000, 'p').c_str());
    const std::string name(5000, 'n');
    ZoHtmlLogHeading1("Display Scene : %s (sort: %d)", name.c_str(), 1);
    ZoHtmlLogClose();
    const std::string text = Written();
    // 4095 is a 4096-byte buffer less its terminator. 3000 characters were pending, so the heading
    // gets 1095, the last 16 being its closing tags and newline.
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.substr(text.size() - 16), "</font></table>\n");
    EXPECT_EQ(text.substr(0, 3000), std::string(3000, 'p'));
}

} // namespace
