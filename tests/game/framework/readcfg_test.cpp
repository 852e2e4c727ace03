/*
 * Checks the data pool's limits, alignment and mark, then reads small host files in plain and
 * condensed form and looks at the records they fill. The plain reader follows INCLUDE and passes
 * over an included file it cannot open. The condensed one reads its text into a buffer of
 * CFG_CONDENSED_SIZE bytes near the end of its memory, traps on INCLUDE and must keep its strings
 * below that buffer. Tests of the condensed form hand in a copy of top_, so the fixture's own
 * value stays as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/game/cfg_fixture.h"
#include "tests/game/game_state.h"
#include "game/framework/readcfg.h"

namespace {

using gametest::GameTest;
using gametest::Trapped;

TEST_F(GameTest, DataPoolCopiesUpToItsLastByte) {
    std::string fill(DATAPOOL_SIZE - 2, 'x'); // with its zero: used becomes 76799
    char *copy = DataPoolStrDup(fill.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(DataPoolGetUsed(), DATAPOOL_SIZE - 1);
    EXPECT_EQ(std::string(copy), fill);
    gametest::ResetGameState();
    // With its zero the string is now exactly DATAPOOL_SIZE bytes and is refused: use must stay
    // below the size. The refused call takes nothing, and the reset above lets the last check show
    // that as 0.
    fill += 'x';
    auto [traps, text] = Trapped([&] { EXPECT_EQ(DataPoolStrDup(fill.c_str()), nullptr); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("DataPool overflow"), std::string::npos);
    EXPECT_EQ(DataPoolGetUsed(), 0);
}

// The program's own state starts unmarked: a first mark taken at 0 would let
// the first level's strings overwrite the names the once-only read kept.
TEST_F(GameTest, DataPoolStartsUnmarked) {
    auto fresh = std::make_unique<ConfigState>();
    EXPECT_EQ(fresh->used, 0);
    EXPECT_EQ(fresh->mark, -1);
}

TEST_F(GameTest, DataPoolAlignsBlocksAndReturnsToItsMark) {
    char *a = DataPoolStrDup("abc"); // 4 bytes
    uint8_t *b = static_cast<uint8_t *>(DataPoolAlloc(8, 16));
    // The 4 bytes of abc are padded to 16, and 16 plus 8 makes 24 used.
    EXPECT_EQ(b - reinterpret_cast<uint8_t *>(a), 16);
    EXPECT_EQ(DataPoolGetUsed(), 24);
    DataPoolMark(); // the first call marks
    DataPoolAlloc(100, 4);
    DataPoolMark(); // later calls return to the mark
    EXPECT_EQ(DataPoolGetUsed(), 24);
    // Going back a second time shows that a return leaves the mark where it was.
    DataPoolAlloc(50, 1);
    DataPoolMark();
    EXPECT_EQ(DataPoolGetUsed(), 24);
    // From 24, a block of DATAPOOL_SIZE - 24 would bring use to the full size and is refused; one
    // byte less fits.
    auto [traps, text] = Trapped([] { EXPECT_EQ(DataPoolAlloc(DATAPOOL_SIZE - 24, 1), nullptr); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(DataPoolAlloc(DATAPOOL_SIZE - 25, 1), nullptr);
}

} // namespace

namespace {

using gametest::CfgTest;

TEST_F(CfgTest, IncludedFilesBuildTheLevelListAndAMissingOneIsSkipped) {
    // The status word may stand before or after the path, as the Desert1 line shows.
    zotest::WriteHostFile("levels.cfg", "LEVELSAVAIL default\n"
                                        "LEVELSET Water\n"
                                        "LEVEL Water1 Levels\\Water1\\Water1.cfg GraphicsWIP\n"
                                        "LEVEL Water2 Levels\\Water2\\Water2.cfg Completed\n"
                                        "LEVELSET Desert\n"
                                        "LEVEL Desert1 Demo Levels\\Desert1\\Desert1.cfg\n"
                                        "ENDLEVELSAVAIL\n");
    zotest::WriteHostFile("more.cfg",
                          "LEVELSAVAIL Default\nLEVELSET Water\n"
                          "LEVEL Water0 Levels\\Water0\\Water0.cfg BlockOutWIP\nENDLEVELSAVAIL\n");
    auto [traps, text] = Read("main.cfg", "INCLUDE host0:levels.cfg\n"
                                          "INCLUDE host0:nothere.cfg\n"
                                          "INCLUDE host0:more.cfg\n");
    EXPECT_EQ(traps, 0);
    // The sets are assigned after all files are read, as a later file can still add to an earlier
    // set: Water0 goes in at index 0, and Desert's first level moves from 2 to 3. "default" and
    // "Default" name the same list.
    LevelList *l = LevelListAssignSets();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->count, 4);
    EXPECT_EQ(l->setCount, 2);
    EXPECT_STREQ(l->setName, "default");
    const char *names[] = {"Water0", "Water1", "Water2", "Desert1"};
    const int status[] = {LEVEL_BLOCKEDOUTWIP, LEVEL_GRAPHICSWIP, LEVEL_COMPLETED, LEVEL_DEMO};
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(l->names[i], names[i]);
        EXPECT_EQ(LevelListGetStatus(i), status[i]) << i;
        EXPECT_EQ(l->indexInSet[i], i < 3 ? i : 0);
        EXPECT_EQ(l->setIndex[i], i < 3 ? 0 : 1);
        EXPECT_EQ(l->levelZone[i], i < 3 ? 4 : 5);
    }
    EXPECT_EQ(l->sets[1].first, 3);
    EXPECT_EQ(l->sets[0].levelCount, 3);
    EXPECT_STREQ(l->cfgPath[3], "Levels\\Desert1\\Desert1.cfg");
    EXPECT_NE(text.find("Insert level Water0 to 0"), std::string::npos);
}

TEST_F(CfgTest, ThePlainReaderReportsAMissingFileByItsResult) {
    EXPECT_EQ(ReadConfig(&top_, end_, "host0:nothere.cfg"), 0);
}

// The condensed file's name is the given one with "c" after it.
int ReadCondensed(PoolRecord *top, uint32_t end, const std::string &body) {
    zotest::WriteHostFile("big.cfgc", body);
    return ReadConfigCondensed(top, end, "host0:big.cfg");
}

TEST_F(CfgTest, TheCondensedFormRefusesInclude) {
    PoolRecord top = top_;
    auto [traps, text] = Trapped([&] { ReadCondensed(&top, end_, "INCLUDE host0:other.cfg\n"); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("INCLUDE not allowed in condensed file"), std::string::npos);
    EXPECT_EQ(Config.condensed, 0);
}

TEST_F(CfgTest, ACondensedFileOfTheBufferSizeIsReadAndALongerOneIsNot) {
    const std::string head = "GLOBAL\nVORSEKMEM_PS2 1234\nENDGLOBAL\n";
    std::string body = head;
    // Comment lines pad the file to the exact size. With 50 bytes left the last one is 49
    // semicolons and a newline; with one left it is the newline alone.
    while (body.size() < CFG_CONDENSED_SIZE)
        body +=
            std::string(std::min<size_t>(100, CFG_CONDENSED_SIZE - body.size() - 1), ';') + "\n";
    ASSERT_EQ(body.size(), size_t(CFG_CONDENSED_SIZE));
    PoolRecord top = top_;
    auto [traps, text] = Trapped([&] { EXPECT_EQ(ReadCondensed(&top, end_, body), 1); });
    EXPECT_EQ(traps, 0) << text;
    EXPECT_EQ(GameSys.vorsekMem, 1234);
    // Strings stay below the buffer: the pool of the read ended at its start.
    EXPECT_EQ(Config.pool.end, (end_ - (CFG_CONDENSED_SIZE - 15)) & ~15u);
    // Cleared, so that a value from the good read cannot pass for one from the two bad files, one
    // a byte too long and one empty.
    GameSys.vorsekMem = 0;
    for (const std::string &bad : {body + ";", std::string()}) {
        auto [badTraps, badText] = Trapped([&] { ReadCondensed(&top, end_, bad); });
        EXPECT_EQ(badTraps, 1);
        EXPECT_NE(badText.find("Failed to read host0:big.cfgc"), std::string::npos);
        EXPECT_EQ(GameSys.vorsekMem, 0);
    }
}

TEST_F(CfgTest, AStringThatWouldReachTheCondensedBufferIsOutOfMemory) {
    // A pool just big enough for the buffer and a few bytes below it.
    PoolRecord top = end_ - CFG_CONDENSED_SIZE - 16;
    auto [traps, text] = Trapped([&] {
        ReadCondensed(&top, end_,
                      "LEVEL " + std::string(100, 'n') + "\nRADAR " + std::string(200, 'r') + "\n");
    });
    EXPECT_GE(traps, 1);
    EXPECT_NE(text.find("OutOfMem"), std::string::npos);
    // A string that does not fit must not push the caller's top into the buffer.
    EXPECT_LE(top, Config.pool.end);
}

TEST_F(CfgTest, TheLexicalRules) {
    auto [traps, text] =
        Read("lex.cfg", "; a comment line\r\n"
                        "   \t \r\n"
                        "level \"My Level, One\" ; the name holds a blank and a comment\r\n"
                        "PELZOS $1F\n"
                        "skies 0,0x7\n"
                        "FOGCOLOUR 0X10 300 2\n"
                        "GUISCRIPT \"gui ; script\"\n"
                        "NOSUCHWORD 1 2 3\n"
                        "ENDLEVEL\n");
    EXPECT_EQ(traps, 0);
    EXPECT_STREQ(Rec().name, "My Level, One");
    EXPECT_EQ(Rec().pelzos, 0x1F);
    // A comma parts words as a blank does, so 0,0x7 is two numbers, and the second is the sky
    // dome.
    EXPECT_EQ(Rec().skyDome, 7);
    // The first number is the lowest byte: 0x10, then 44 as 0x2C, then 2.
    EXPECT_EQ(Rec().fogColour, 0x00022C10u)
        << std::hex << Rec().fogColour; // 300 mod 256; no alpha: 0
    EXPECT_STREQ(Rec().guiScript, "gui ; script");
    EXPECT_NE(text.find("Reading host0:lex.cfg line"), std::string::npos);
}

TEST_F(CfgTest, ALevelKeywordInsideGlobalIsIgnored) {
    auto [traps, text] = Read("g.cfg", "GLOBAL\nLEVEL Inside\nVORSEKMEM_PS2 5\nENDGLOBAL\n");
    EXPECT_EQ(traps, 0);
    // The LEVEL line is passed over: no level is begun, and the reader goes on with the next line
    // of GLOBAL.
    EXPECT_EQ(Rec().name, nullptr);
    EXPECT_EQ(Level.levelRead, 0);
    EXPECT_EQ(GameSys.vorsekMem, 5);
}

} // namespace
