/*
 * Feeds word lists to the command line parser and checks the global settings they leave in
 * Startup, GameSys, GenFlags and DebugSettings. Trapped runs a call and returns the number of
 * traps with the console text, so a refused word shows up as a count and a message. The words of a
 * host run take a longer way: ReadHostWords checks and stores them, GameRunWords picks the list to
 * parse, ParseCommandLine applies it, and ApplyHostStartLevel comes last so that its level wins
 * over the fixed one. File tests write their input to the host folder and read it back through
 * host0: paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/framework/DebugSettings.h"
#include "game_state.h"
#include "gameapi/gui/guimaker/guimakerfont.h"
#include "game/main.h"
#include "zomem.h"

namespace {

using gametest::GameTest;
using gametest::Trapped;

// Parses the words after a program name; the traps and the console text.
std::pair<int, std::string> Parse(std::vector<const char *> words) {
    // The parser treats the first word as the program's name and does not look it up, so the tests
    // have to supply one.
    words.insert(words.begin(), "myexe");
    return Trapped([&] { ParseCommandLine(static_cast<int>(words.size()), words.data()); });
}

TEST_F(GameTest, TheFixedWordsSetUpTheDemoDisc) {
    EXPECT_EQ(Trapped([] { ParseCommandLine(GAME_ARGC, GameArgv); }).first, 0);
    EXPECT_EQ(Startup.deviceMode, 2);
    EXPECT_STREQ(Startup.archiveName, "tarnevox.dat");
    EXPECT_EQ(GameSys.condensedConfig, 1);
    EXPECT_EQ(Startup.musicOff, 0);
    EXPECT_EQ(GenFlags[GF_Music], 1);
    EXPECT_EQ(Startup.language, 1);
    EXPECT_EQ(GameSys.languageChosen, 1);
    for (int flag : {GF_FMV, GF_Demo, GF_NoVorsek, GF_NoStatus, GF_Hints})
        EXPECT_EQ(GenFlags[flag], 1) << flag;
    EXPECT_STREQ(GameSys.startLevelName, "Water1");
    EXPECT_STREQ(GameSys.startPosName, "StartPos");
    EXPECT_EQ(GameSys.instantWeaponSwitch, 1);
    // 25690112 bytes, which is 24.5 times 1048576.
    EXPECT_EQ(Startup.bigBufferSize, 0x1880000);
}

TEST_F(GameTest, AnUnknownWordStops) {
    auto [traps, text] = Parse({"NOSOUND", "NoSuchOption"});
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Invalid command NoSuchOption"), std::string::npos);
    // The words are applied one by one as they are read, so the one before the unknown word has
    // already taken effect.
    EXPECT_EQ(Startup.soundOff, 1);
}

// A case lists the value of all six settings, not just the one its words change, so a word that
// touches another setting fails too. FrontEnd_Hub is the start level when no word gives one.
struct OptionCase {
    std::vector<const char *> words;
    const char *startLevel;
    int debugMode, debugLevel, debugDraw, soundOff, musicOff;
};
class Options : public GameTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(Options, MatchAsTheTableSays) {
    const OptionCase &c = GetParam();
    EXPECT_EQ(Parse(c.words).first, 0);
    EXPECT_STREQ(GameSys.startLevelName, c.startLevel);
    EXPECT_EQ(DebugSettings.debug, c.debugMode);
    EXPECT_EQ(DebugSettings.page, c.debugLevel);
    EXPECT_EQ(DebugSettings.draw, c.debugDraw);
    EXPECT_EQ(Startup.soundOff, c.soundOff);
    EXPECT_EQ(Startup.musicOff, c.musicOff);
}
// Case does not matter in a match: "level" and "dbugdraw" find the same rows as their capital
// forms. DBUG@3 takes the number as its page, while DEBUG@3 switches debugging on and leaves the
// page at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Options,
    testing::Values(
        OptionCase{{"LEVEL", "Hub"}, "Hub", 0, 0, 0, 0, 0},
        OptionCase{{"level", "Hub"}, "Hub", 0, 0, 0, 0, 0},
        // an argument is never compared with the rows
        OptionCase{{"Level", "DBUGDRAW"}, "DBUGDRAW", 0, 0, 0, 0, 0},
        OptionCase{{"DBUG@3"}, "FrontEnd_Hub", 1, 3, 0, 0, 0},
        OptionCase{{"DEBUG@3"}, "FrontEnd_Hub", 1, 0, 0, 0, 0},
        OptionCase{{"dbugdraw"}, "FrontEnd_Hub", 1, 0, 1, 0, 0},
        // several rows in one pass, and a word of an earlier row next pass
        OptionCase{{"NOSOUND", "NOMUSIC", "DBUGDRAW", "NOSOUND"}, "FrontEnd_Hub", 1, 0, 1, 1, 1},
        OptionCase{{"NOMUSIC", "NOSOUND", "Level", "X"}, "X", 0, 0, 0, 1, 1},
        // a prefix row against a whole word
        OptionCase{{"STEP@anything"}, "FrontEnd_Hub", 1, 0, 0, 0, 0}));

TEST_F(GameTest, WholeRowsNeedTheWholeWordAndPrefixRowsTheStart) {
    EXPECT_EQ(Parse({"SetFlag_demo", "Recording", "PADRECORD@pads.rec"}).first, 0);
    EXPECT_EQ(GenFlags[GF_Demo], 1);
    EXPECT_EQ(GameSys.recordMode, 1);
    // PADRECORD@ sets mode 1 and PADPLAY@ mode 2; the text behind the @ becomes the file name in
    // both.
    EXPECT_EQ(Startup.padRecordMode, 1);
    EXPECT_STREQ(Startup.padRecordFile, "pads.rec");
    EXPECT_EQ(Parse({"NOSOUNDS"}).first, 1); // NOSOUND is whole: a flag name is looked for
}

TEST_F(GameTest, TheFontNameGoesToTheFontMaker) {
    std::string name(300, 'f');
    // The later of the two names stays, cut to GUIMAKER_FONTNAME_MAX characters.
    EXPECT_EQ(Parse({"MKFONT", "menu", "MKFONT", name.c_str()}).first, 0);
    EXPECT_EQ(std::string(GUIMakerGetFontName()), name.substr(0, GUIMAKER_FONTNAME_MAX));
    // The name is kept by the font maker, so it is emptied again here.
    GUIMakerSetFontName("");
}

TEST_F(GameTest, BigBufferAndPathsFromArguments) {
    EXPECT_EQ(Parse({"BIGBUFFER", "12.5", "PATH", "host0:data", "AIFILE", "ai.scp"}).first, 0);
    // The argument is in megabytes and may have a fraction: 12.5 gives 13107200 bytes.
    EXPECT_EQ(Startup.bigBufferSize, static_cast<int>(12.5 * 1048576));
    EXPECT_STREQ(DataRoot, "host0:data");
    EXPECT_STREQ(GameSys.aiFileName, "ai.scp");
    std::string longName(300, 'a');
    auto [traps, text] = Parse({"AIFILE", longName.c_str(), "PATH", longName.c_str()});
    // A name that is too long is cut and reported but does not stop the program. The cut leaves
    // the last byte of each buffer for the terminator.
    EXPECT_EQ(traps, 0);
    EXPECT_EQ(std::string(GameSys.aiFileName), longName.substr(0, sizeof GameSys.aiFileName - 1));
    EXPECT_EQ(std::string(DataRoot), longName.substr(0, DIR_MAX - 1));
    EXPECT_NE(text.find("too long"), std::string::npos);
}

// Every option with an argument, given as the last word.
TEST_F(GameTest, AnArgumentOptionAtTheEndIsMissingItsArgument) {
    for (const char *option :
         {"CMDFILE", "MinFComp", "MaxFComp", "CFG", "Level", "LevelSAVAIL", "PATH", "START", "AVI",
          "DFS", "MKFONT", "BIGBUFFER", "DiffLevel", "AIFILE"}) {
        // The word in front shows that the check looks at the end of the list and does not depend
        // on the option being the first word.
        auto [traps, text] = Parse({"NOSOUND", option});
        EXPECT_EQ(traps, 1) << option;
        EXPECT_NE(text.find("missing arg"), std::string::npos) << option;
    }
}

TEST_F(GameTest, ACommandFileReplacesTheRemainingWords) {
    zotest::WriteHostFile("cmds.txt", "NOSOUND ; comment\nLevel \"Ice Cave\"\n");
    // The unknown word behind the file name raises no trap because the file's words take the place
    // of all that follows.
    auto [traps, text] = Parse({"CMDFILE", "host0:cmds.txt", "NOMUSIC", "NoSuchWord"});
    EXPECT_EQ(traps, 0);
    // The comment after the semicolon is dropped, and the quotes keep "Ice Cave" together as one
    // word.
    EXPECT_NE(text.find("Commands NOSOUND Level Ice Cave"), std::string::npos);
    EXPECT_EQ(Startup.soundOff, 1);
    EXPECT_EQ(Startup.musicOff, 0); // dropped with the rest
    EXPECT_STREQ(GameSys.startLevelName, "Ice Cave");

    auto [traps2, text2] = Parse({"CMDFILE", "host0:none.txt"});
    EXPECT_EQ(traps2, 1);
    EXPECT_NE(text2.find("CmdFile host0:none.txt not found"), std::string::npos);
}

TEST_F(GameTest, ACommandFileGivesAtMostSixtyFourWords) {
    std::string words;
    // 70 words, more than CMDFILE_MAX_WORDS, so the reader has to stop by its own count and not at
    // the end of the file.
    for (int i = 0; i < 70; i++)
        words += "NOSOUND\n";
    zotest::WriteHostFile("many.txt", words);
    char **table;
    int count;
    ReadCommandFile("host0:many.txt", &table, &count);
    EXPECT_EQ(count, CMDFILE_MAX_WORDS);
    ReadCommandFile("host0:many.txt", &table, &count); // the table is never reset
    EXPECT_EQ(count, CMDFILE_MAX_WORDS);
}

TEST_F(GameTest, ACommandFileStopsWhenItsTextPoolIsFull) {
    std::string word(200, 'w');
    zotest::WriteHostFile("long.txt", word + "\n" + word + "\n" + word + "\n" + word + "\n" + word +
                                          "\n" + word + "\n");
    char **table;
    int count;
    auto [traps, text] = Trapped([&] { ReadCommandFile("host0:long.txt", &table, &count); });
    EXPECT_EQ(traps, 0);
    EXPECT_EQ(count, 5); // 5 x 201 bytes fit in 1024, the sixth does not
    EXPECT_NE(text.find("no room for the word"), std::string::npos);
    // The word that does not fit leaves the earlier ones whole: five take 1005 bytes, and the last
    // of them can still be read in full.
    EXPECT_EQ(std::string(table[4]), word);
}

TEST_F(GameTest, ACommandFileCannotNameAnother) {
    // The file names itself and would be read without end if this were allowed. Only CMDFILE and
    // its argument are skipped: the argument raises no trap as an unknown word, and NOMUSIC behind
    // it still counts.
    zotest::WriteHostFile("self.txt", "NOSOUND CMDFILE host0:self.txt NOMUSIC\n");
    auto [traps, text] = Parse({"CMDFILE", "host0:self.txt"});
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("inside a command file"), std::string::npos);
    EXPECT_EQ(Startup.soundOff, 1);
    EXPECT_EQ(Startup.musicOff, 1);
}

TEST_F(GameTest, TheTokenListReachesTheEngineExactly) {
    ParseCommandLine(GAME_ARGC, GameArgv);
    Startup.bootstrapped = 1;
    uint32_t colours[15] = {};
    uint32_t tokens[GAME_HARDWARE_TOKENS_MAX];
    // Returns the number of words written. The expected list is compared over exactly that many,
    // so a missing or an extra word fails as well as a wrong one.
    int n = GameHardwareTokens(tokens, GAME_HARDWARE_TOKENS_MAX, &top_, end_, colours);
    const uint32_t archive = Address(Startup.archiveName);
    const uint32_t pad0 = Address(&GamePadRecords[0]), pad1 = Address(&GamePadRecords[1]);
    // words 26 and 28 to 30 are the addresses of the engine's output words
    std::vector<uint32_t> expected = {Address(&top_),
                                      end_,
                                      0,
                                      4,
                                      2,
                                      22,
                                      archive,
                                      6,
                                      1,
                                      29,
                                      0,
                                      23,
                                      archive,
                                      8,
                                      0x100000,
                                      18,
                                      5,
                                      31,
                                      512,
                                      224,
                                      24,
                                      1538,
                                      20,
                                      0,
                                      0,
                                      21,
                                      1,
                                      5,
                                      tokens[28],
                                      9,
                                      tokens[30],
                                      tokens[31],
                                      10,
                                      0,
                                      300,
                                      0,
                                      0,
                                      34,
                                      4,
                                      11,
                                      5,
                                      8191,
                                      14,
                                      pad0,
                                      15,
                                      pad1,
                                      38,
                                      0x10000,
                                      39,
                                      204800,
                                      12,
                                      0,
                                      0};
    EXPECT_EQ(std::vector<uint32_t>(tokens, tokens + n), expected);
    // This word is the address of a variable that in turn holds the address of the colours, hence
    // the double pointer.
    EXPECT_EQ(*reinterpret_cast<const uint32_t **>(tokens[31]), colours);

    // With both settings changed, three words of the same list differ: 5 becomes 4, 224 becomes
    // 256 and 10 becomes 26.
    Startup.pal = 1;
    Startup.soundOff = 1;
    n = GameHardwareTokens(tokens, GAME_HARDWARE_TOKENS_MAX, &top_, end_, colours);
    EXPECT_EQ(tokens[16], 4u);
    EXPECT_EQ(tokens[19], 256u);
    EXPECT_EQ(tokens[32], 26u);
}

// Only values 3 and 4 are checked, against minimums of 300 and 1800. 0xFFFF is also raised to
// 1800, so it does not count as a large number. Values above the minimums, 400 and 2000, stay as
// they are.
TEST_F(GameTest, LauncherLimitsHaveTheirMinimums) {
    LauncherParams p = {{0, 0, 0, 200, 0xFFFF}};
    RaiseLauncherLimits(&p);
    EXPECT_EQ(p.values[3], 300);
    EXPECT_EQ(p.values[4], 1800);
    p = {{0, 0, 0, 400, 2000}};
    RaiseLauncherLimits(&p);
    EXPECT_EQ(p.values[3], 400);
    EXPECT_EQ(p.values[4], 2000);
}

TEST_F(GameTest, TheBigBufferFallsBackToFourMegabytes) {
    // Close to 2 GB, more than can be had here, which forces the fallback. The buffer is then
    // 0x400000 bytes, and its top equals its start because nothing has been taken from it yet.
    Startup.bigBufferSize = 0x7FFF0000;
    auto [traps, text] = Trapped([] { AllocBigBuffer(); });
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("Failed to alloc big buffer of 2147418112 bytes"), std::string::npos);
    EXPECT_EQ(GameSys.emergency, 1);
    EXPECT_EQ(BigBufferEnd - BigBufferStart, 0x400000u);
    EXPECT_EQ(BigBufferTop, BigBufferStart);
    ZO_FREE(reinterpret_cast<void *>(BigBufferStart));
    // All three are cleared with the free, so that no later test finds the address of a freed
    // buffer.
    BigBufferStart = BigBufferEnd = BigBufferTop = 0;
}

// The console's own words never reach the option table; a host run's
// words among them set its frame limit, its start level and its recording,
// and the fixed words still make it a demo.
struct HostCase {
    std::vector<const char *> words;
    int frameLimit;
    const char *startLevel;
    const char *recording = nullptr; // null: the game's own
    bool taken = true;               // false: the words are refused, none taken
};
class HostWords : public GameTest, public testing::WithParamInterface<HostCase> {};

TEST_P(HostWords, OnlyTheStartLevelReplacesTheFixedWords) {
    const HostCase &c = GetParam();
    std::vector<const char *> words = c.words;
    words.insert(words.begin(), "tarnevox");
    int status = -1;
    EXPECT_EQ(ReadHostWords(static_cast<int>(words.size()), words.data(), &status), c.taken);
    EXPECT_EQ(status, c.taken ? 0 : 2);
    EXPECT_EQ(Trapped([] { ParseCommandLine(GAME_ARGC, GameArgv); }).first, 0);
    // Has to follow the parse: the fixed words set the level to Water1 and would overwrite the
    // host's choice if they came second.
    ApplyHostStartLevel();
    EXPECT_EQ(GameLoopRun.frameLimit, c.frameLimit);
    EXPECT_STREQ(GameSys.startLevelName, c.startLevel);
    // Two null pointers compare equal here, which is how a case without a recording passes.
    EXPECT_STREQ(GameSys.recordingName, c.recording);
    for (int flag : {GF_Demo, GF_FMV, GF_NoStatus, GF_Hints})
        EXPECT_EQ(GenFlags[flag], 1) << flag;
}

// A debug run: the game's words without demo mode, with debug mode, the
// editors' flags and, with "pad=NAME", the replay of that pad recording.
TEST_F(GameTest, TheDebugHostWordStartsTheEditorsOutOfDemoMode) {
    const char *plain[] = {"tarnevox", "0", "0", "1", "300", "1800", "pad=host0:EDIT.PAD"};
    int status = -1;
    EXPECT_TRUE(ReadHostWords(7, plain, &status));
    int count = 0;
    // Without the debug word the pad recording does not change the list: the very array of fixed
    // words comes back.
    EXPECT_EQ(GameRunWords(&count), GameArgv);
    EXPECT_EQ(count, GAME_ARGC);
    const char *debug[] = {"tarnevox", "debug", "pad=host0:EDIT.PAD", "level=Water1"};
    EXPECT_TRUE(ReadHostWords(4, debug, &status));
    const char *const *words = GameRunWords(&count);
    ASSERT_GT(count, 1);
    // The count includes a closing null, so the last real word is at count - 2. The parser is
    // given the same count and accepts the null without a trap.
    EXPECT_EQ(words[count - 1], nullptr);
    EXPECT_STREQ(words[count - 2], "PADPLAY@host0:EDIT.PAD");
    EXPECT_EQ(Trapped([&] { ParseCommandLine(count, words); }).first, 0);
    ApplyHostStartLevel();
    EXPECT_EQ(DebugSettings.debug, 1);
    EXPECT_EQ(Startup.deviceMode, 2);
    EXPECT_EQ(Startup.padRecordMode, 2);
    EXPECT_STREQ(Startup.padRecordFile, "host0:EDIT.PAD");
    EXPECT_STREQ(GameSys.startLevelName, "Water1");
    EXPECT_EQ(GenFlags[GF_Demo], 0);
    for (int flag : {GF_Editors, GF_CreEdit, GF_LevEdit, GF_RtlEdit, GF_Grass, GF_FMV})
        EXPECT_EQ(GenFlags[flag], 1) << flag;
}

// "--help" lists the host's words and variables and ends the program with
// status 0; a word the host does not take is refused in one line.
TEST_F(GameTest, TheHostSaysWhatItTakes) {
    const char *help[] = {"tarnevox", "0", "0", "1", "300", "1800", "frames=5", "--help"};
    int status = -1;
    bool go = true;
    const std::string text = Trapped([&] { go = ReadHostWords(8, help, &status); }).second;
    EXPECT_FALSE(go);
    EXPECT_EQ(status, 0);
    // Searching backwards from position 0 can match only at the start of the text, so this checks
    // that the usage line comes first.
    EXPECT_EQ(text.rfind("usage: tarnevox [LANGUAGE ASPECT MODE IDLE PLAYTIME] [WORD...]\n", 0), 0u)
        << text;
    for (const char *w : {"level=NAME", "frames=N", "rec=NAME", "debug", "pad=NAME", "--help",
                          "TARNEVOX_FRAMES=N", "ZO_GS_THREADS=N", "ZO_SOUND_WAV=FILE",
                          "ZO_DEBUG_TERMINAL=1", "ZO_WINDOW=1", "ZO_CARD_ROOT=DIR"})
        EXPECT_NE(text.find("  " + std::string(w) + " "), std::string::npos) << w;
    // Asking for help takes none of the other words, not even the valid frames=5 in front of it.
    EXPECT_EQ(GameLoopRun.frameLimit, 0);

    const char *bad[] = {"tarnevox", "0", "0", "1", "300", "1800", "level=Hub", "levle=Hub"};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadHostWords(8, bad, &status));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarnevox: the word \"levle=Hub\" is not a word tarnevox takes (tarnevox --help "
              "lists them)\n");
    EXPECT_EQ(status, 2);
    // level=Hub was valid and came first, yet it is not kept: one bad word refuses the whole line.
    EXPECT_EQ(GameLoopRun.startLevel, nullptr);
}

// The start level is looked for in every level list of the configuration,
// plain (through its includes) or condensed; a level none names is refused
// in one line with the names they give.
TEST_F(GameTest, AStartLevelNoLevelListNamesIsRefused) {
    // Two lists with traps for the reader: NotAList stands between them and so belongs to neither,
    // and water1 repeats Water1 in other case. The refusals therefore name Water1 once, then Hub.
    const std::string lists = "LEVELSAVAIL default\nLEVELSET Water\n"
                              "LEVEL Water1 Levels\\Water1\\Water1.cfg GraphicsWIP\n"
                              "ENDLEVELSAVAIL\nLEVEL NotAList\n"
                              "LEVELSAVAIL other\nLEVEL Hub Levels\\Hub\\Hub.cfg\n"
                              "LEVEL water1 Levels\\Water1\\Water1.cfg\nENDLEVELSAVAIL\n";
    zotest::WriteHostFile("lists.cfg", "GLOBAL\nINCLUDE host0:more.cfg\n");
    zotest::WriteHostFile("more.cfg", lists);
    zotest::WriteHostFile("lists.cfgc", lists);
    struct Case {
        const char *level;
        int condensed;
        const char *refusal; // null: known
    };
    const Case cases[] = {
        {"Water1", 0, nullptr},
        {"hub", 1, nullptr},
        {nullptr, 0, nullptr},
        {"NotAList", 0,
         "tarnevox: level=NotAList: no such level on the disc (its levels: Water1, "
         "Hub)\n"},
        {"Nope", 1, "tarnevox: level=Nope: no such level on the disc (its levels: Water1, Hub)\n"},
    };
    for (const Case &c : cases) {
        GameSys.configFileName = "host0:lists.cfg";
        // Chooses the file: with 1 a "c" is added to the name and lists.cfgc is read, with 0
        // lists.cfg and the file it includes.
        GameSys.condensedConfig = c.condensed;
        GameLoopRun.startLevel = c.level;
        testing::internal::CaptureStderr();
        bool known = false;
        Trapped([&] { known = HostStartLevelKnown(); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.refusal ? c.refusal : "")
            << (c.level ? c.level : "none");
        EXPECT_EQ(known, c.refusal == nullptr) << (c.level ? c.level : "none");
    }
    // The last case left condensedConfig at 1, which is why the message names missing.cfgc.
    GameSys.configFileName = "host0:missing.cfg";
    GameLoopRun.startLevel = "Water1";
    testing::internal::CaptureStderr();
    Trapped([] { EXPECT_FALSE(HostStartLevelKnown()); });
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "tarnevox: level=Water1: the disc's configuration host0:missing.cfgc cannot be read\n");
    for (const char *f : {"lists.cfg", "more.cfg", "lists.cfgc"})
        std::filesystem::remove(zotest::HostRoot() + "/" + f);
}

// "root=host0:" leaves the disc word out, in a debug run and a player's run
// alike, so the data are read and written on the host device.
TEST_F(GameTest, TheHostRootWordKeepsTheDataOnTheHostDevice) {
    for (bool debug : {false, true}) {
        // Both passes run in one test, so the words and settings of the first have to be cleared
        // before the second.
        gametest::ResetGameState();
        const char *host[] = {"tarnevox", "root=host0:", debug ? "debug" : "level=Water1"};
        int status = -1;
        EXPECT_TRUE(ReadHostWords(3, host, &status));
        EXPECT_EQ(status, 0);
        int count = 0;
        const char *const *words = GameRunWords(&count);
        ASSERT_GT(count, 1) << debug;
        EXPECT_EQ(words[count - 1], nullptr);
        // Stops before the closing null, which is not a word to compare.
        for (int i = 0; i + 1 < count; i++)
            EXPECT_STRNE(words[i], "cdrom") << debug;
        EXPECT_EQ(Trapped([&] { ParseCommandLine(count, words); }).first, 0);
        EXPECT_EQ(Startup.deviceMode, 0) << debug;
        EXPECT_EQ(DebugSettings.debug, debug ? 1 : 0);
        EXPECT_STREQ(Startup.archiveName, "tarnevox.dat");
    }
}

// A frame count too large for an int is held at 2147483647. An empty value, a count that is no
// number and a sixth leading number are each refused, and the limit then stays 0 and the level
// Water1. No words at all are accepted and leave the same values.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostWords,
    testing::Values(
        HostCase{{"0", "0", "1", "300", "1800", "level=FrontEnd_Hub", "frames=389"},
                 389,
                 "FrontEnd_Hub"},
        HostCase{{"0", "0", "1", "300", "1800", "frames=300"}, 300, "Water1"},
        HostCase{{"0", "0", "1", "300", "1800", "level=Hub", "rec=Hub.Rec", "frames=120"},
                 120,
                 "Hub",
                 "Hub.Rec"},
        HostCase{{"frames=99999999999"}, 2147483647, "Water1"},
        HostCase{{"rec="}, 0, "Water1", nullptr, false},
        HostCase{{"level=", "Level", "FrontEnd_Hub"}, 0, "Water1", nullptr, false},
        HostCase{{"level=Hub", "frames=x"}, 0, "Water1", nullptr, false},
        HostCase{{"0", "0", "1", "300", "1800", "300", "frames=5"}, 0, "Water1", nullptr, false},
        HostCase{{}, 0, "Water1"}));

} // namespace
