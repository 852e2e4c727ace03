/*
 * Loads small levels from host files through LoadLevelWorld and checks the record it fills:
 * scenes, shapes, materials and start position. Further tests drive GameSys frame by frame to
 * check level changes, movies, the demo limits and the soak test's log. The LevelLoad fixture
 * writes the files, reads the level list and hands it to GameSys, and the tests then pick levels
 * by their index in it. Level, GameSys and the pad records are global, so settings such as the
 * start position's name must be made before the call that uses them.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/game/game_frame.h"
#include "game/levels/LevelManager.h"
#include "game/framework/lev.h"
#include "game/main.h"
#include "zopad.h"
#include "samplelevel.h"
#include "zogobj.h"
#include "game/framework/spline.h"
#include "zogscn.h"
#include "zodlist.h"
#include "zocamera.h"

namespace {

using gametest::GameFrameTest;

// Built from the range and not from a pointer, so zero bytes inside a scene do not cut it short.
std::string Bytes(const std::vector<uint8_t> &v) {
    return std::string(v.begin(), v.end());
}

// A host file in a folder of its own.
void WriteFile(const std::string &path, const std::string &bytes) {
    // The folders must exist before the file can be written. Folders that are already there are no
    // error.
    std::filesystem::create_directories(
        std::filesystem::path(zotest::HostRoot() + "/" + path).parent_path());
    zotest::WriteHostFile(path, bytes);
}

// A level list of two levels over the sample level's scene and sky dome,
// the second without a sky dome.
class LevelLoad : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        // The scene is Fix's own. The FMV lines stand after ENDLEVEL and are what
        // PrepareLevelMovies picks up for this level.
        WriteFile("Levels/Bare/Bare.cfg", "LEVEL Bare\nPATH Levels\\Fix\nSCENE Fix\nENDLEVEL\n"
                                          "FMV OUTRO movies/last\nFMV INTRO movies/first NOSKIP\n"
                                          "FMV SOMETHING movies/other\nFMV OUTRO_WON movies/won\n");
        // The order gives the indices used throughout: 0 is Fix, 1 Bare, 2 Lost and 3
        // FrontEnd_Hub, which shares Fix's configuration.
        zotest::WriteHostFile("Main.cfg", "LEVELSAVAIL default\n"
                                          "LEVELSET Test\n"
                                          "LEVEL Fix Levels\\Fix\\Fix.cfg GraphicsWIP\n"
                                          "LEVEL Bare Levels\\Bare\\Bare.cfg GraphicsWIP\n"
                                          "LEVEL Lost Levels\\Lost\\Lost.cfg GraphicsWIP\n"
                                          "LEVEL FrontEnd_Hub Levels\\Fix\\Fix.cfg GraphicsWIP\n"
                                          "ENDLEVELSAVAIL\n");
        WriteFile("Levels/Fix/Fix.cfg", "LEVEL Fix\nPATH Levels\\Fix\nSCENE Fix\n"
                                        "SKIES 0 0\nSTARTPOS 3 4 5\nENDLEVEL\n");
        // Its scene file is never written, which makes index 2 the level that cannot load.
        WriteFile("Levels/Lost/Lost.cfg", "LEVEL Lost\nPATH Levels\\Lost\nSCENE Lost\nENDLEVEL\n");
        WriteFile("Levels/Fix/Fix.gsc", Bytes(zotools::SampleLevelScene()));
        WriteFile("Levels/skydomes/Sky0.gsc", Bytes(zotools::SampleSkyScene()));
        GameSys.levelsAvailName = "default";
        // The list has to be read before LevelListAssignSets can finish it, and the tests reach it
        // through GameSys.levelList.
        ASSERT_EQ(ReadConfig(&top_, end_, "host0:Main.cfg"), 1);
        GameSys.levelList = LevelListAssignSets();
        ASSERT_NE(GameSys.levelList, nullptr);
    }
    // Destroys what the last load left in the global record. A test that destroys scenes itself
    // must null the pointers, or they would be destroyed twice.
    void TearDown() override {
        if (Level.record.scene)
            ZoGScnDestroy(Level.record.scene);
        if (Level.record.skyScene)
            ZoGScnDestroy(Level.record.skyScene);
        GameFrameTest::TearDown();
    }
    LevelRecord *Load(int index) { return LoadLevelWorld(index, &top_, end_); }
};

TEST_F(LevelLoad, LoadsTheSceneTheSkyDomeAndTheSortTable) {
    // Set before the load, because the start matrix is worked out during it.
    GameSys.startPosName = zotools::kSampleLevelStart;
    LevelRecord *level = Load(0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(GameSys.levelList->current, 0);
    ASSERT_NE(level->scene, nullptr);
    ASSERT_NE(level->skyScene, nullptr);
    // The ground's, the sky dome's, the grass tuft's and the sun glow's materials.
    EXPECT_EQ(level->mtlSortCount, 4);
    EXPECT_EQ(level->mtlSortTable[0], 0);
    EXPECT_EQ(level->lightSetCount, LEVEL_LIGHTSETS);
    // What is loaded next from the pool starts on a 16-byte boundary.
    EXPECT_EQ(top_ % 16, 0u);
    // The start special wins over the spline of the same name.
    EXPECT_EQ(level->startMatrix.m[3][0], 0);
    EXPECT_EQ(level->startMatrix.m[3][1], 1);
    EXPECT_EQ(level->startMatrix.m[3][2], -5);
    SplineRef ref{};
    EXPECT_NE(SplineFind(level->scene, "wall01", &ref), nullptr);
    EXPECT_EQ(ref.kind, SPLINE_SCENE);
}

// The sample writer's shapes are the display scene's instances: found by
// name, placed, bounded by their boxes and drawn by nothing but the game.
TEST_F(LevelLoad, TheSceneWritersShapesAreItsSpecials) {
    // Replaces the scene SetUp wrote, so it has to come before Load.
    WriteFile("Levels/Fix/Fix.gsc",
              Bytes(zotools::SampleLevelSceneWith(
                  {}, {{"CrateA", {7, 0.5f, 2.5f}, {0.5f, 0.5f, 0.5f}},
                       {"StageB", {2, 1, -3}, {1, 1, 0.25f}, 0x40, 0x80, 0xC0}})));
    LevelRecord *level = Load(0);
    ASSERT_NE(level, nullptr);
    ZoHSpecial h;
    // The name is found without regard to case, and the special still reports it as the scene
    // spells it.
    ASSERT_TRUE(ZoSpecialFind(level->scene, &h, "stageb", 0));
    EXPECT_STREQ(ZoSpecialGetName(&h), "StageB");
    const float *at = ZoSpecialGetPos(&h);
    EXPECT_EQ(at[0], 2);
    EXPECT_EQ(at[2], -3);
    float lo[3], hi[3];
    ZoSpecialGetBoundingBox(&h, lo, hi);
    // The box is relative to the shape's position. StageB stands at x = 2 with a half width of 1,
    // and its lower bound is -1, not 1.
    EXPECT_EQ(lo[0], -1);
    EXPECT_EQ(hi[2], 0.25f);
    EXPECT_EQ(ZoSpecialGetGeomCount(&h), 1);
    EXPECT_EQ(ZoSpecialGetVisible(&h), 0); // the scene leaves it to the game
    ZoHSpecial all[4];
    // The search matches inside names and ignores case: neither name begins with "a", but CrateA
    // and StageB both contain one. The 4 is the room in the array.
    EXPECT_EQ(ZoSpecialFindMulti(level->scene, all, "a", 4, 0), 2);
    // Each instance names its box object, which the object and wind fields
    // draw: an own material or the ground's.
    const ZoGobj *stage = ZoSpecialGetObject(&h);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->max[2], 0.25f);
    EXPECT_EQ(stage->geom->mtl, level->scene->materials[0]);
}

// The ground's block is shown by the clip pass from the scene objects'
// bounds, so it draws in frames where no shape is drawn.
TEST_F(LevelLoad, TheGroundsBlockIsShownWithoutAShapeDrawn) {
    LevelRecord *level = Load(0);
    ASSERT_NE(level, nullptr);
    ZoDisplayScene *d = level->scene->displayScene;
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->objectBounds, nullptr);
    // One box for the ground and one for each sample shape.
    EXPECT_EQ(d->boundsCount, 1 + int32_t(zotools::SampleLevelShapes().size()));
    EXPECT_EQ(d->objectBounds[0], -20.0f); // the ground's box
    EXPECT_EQ(d->objectBounds[6], 20.0f);
    // The ground's bit is cleared first, so a bit found set afterwards was set by the clip pass
    // and not left over from loading. Entries of the array may be null.
    for (uint8_t *bits : d->blockBits)
        if (bits)
            bits[0] = 0;
    ZoDisplaySceneClipPass(d, nullptr);
    int shown = 0;
    for (const uint8_t *bits : d->blockBits)
        shown += bits && (bits[0] & 1);
    // A single bit array receives the result, so the count is 1 however many arrays the scene has.
    EXPECT_EQ(shown, 1);
}

// A shape the game moves and shows (a construction's piece at the end of
// its cut-scene) draws through its block's stream where it stands now.
TEST_F(LevelLoad, AMovedShapeDrawsThroughItsBlocksStream) {
    LevelRecord *level = Load(0);
    ASSERT_NE(level, nullptr);
    ZoDisplayScene *d = level->scene->displayScene;
    ASSERT_NE(d, nullptr);
    ZoHSpecial h;
    ASSERT_TRUE(ZoSpecialFind(level->scene, &h, "ConBase", 0));
    ZoDisplayBlock *b = d->blocks[0];
    ASSERT_NE(b->stream[0], nullptr);
    ASSERT_NE(b->stream[1], nullptr);
    // The stream has two tags for each shape in the block, so three shared shapes would need 6.
    // Shapes with a block of their own are left out.
    int32_t shared = 0; // the shapes drawn through block 0
    for (const zotools::SampleShape &shape : zotools::SampleLevelShapes())
        shared += !shape.ownBlock;
    EXPECT_EQ(b->streamSize, 2 * shared);
    // An identity camera stands at the origin looking along +z, so the 6 set below puts the shape
    // in front of it.
    ZoMtxIdentity(&ZoCameraGetCurrent()->mtx);
    VuMtx at;
    ZoMtxIdentity(&at);
    at.m[3][2] = 6; // ahead of the camera, far from where the scene put it
    ZoSpecialSetMatrix(&h, &at);
    // The scene leaves its shapes hidden. Showing this one alone makes the tags written below its
    // own.
    ZoSpecialSetVisible(&h, 1);
    const ZoDmaTag *first = b->writePos;
    // The block has two streams, and writing starts at the beginning of the one that buffer
    // selects.
    ASSERT_EQ(first, b->stream[b->buffer]);
    ZoDisplaySceneRender(d);
    // One visible shape takes two tags. The second calls the geometry, at the same address as the
    // display item behind the instance's first level of detail, so the moved shape reuses the
    // scene's data.
    ASSERT_EQ(b->writePos, first + 2);
    EXPECT_EQ(first[1].mark, ZODL_GEOMCALL);
    EXPECT_EQ(first[1].addr, d->items[h.instance->lods[0].items[0]].addr);
}

TEST_F(LevelLoad, AShapeWithAMaterialOfItsOwnKeepsTheGroundsApart) {
    zotools::SampleShape tuft{"Tuft", {-4, 0, -4}, {0.02f, 0.15f, 0.02f}};
    tuft.ownMaterial = true;
    WriteFile("Levels/Fix/Fix.gsc", Bytes(zotools::SampleLevelSceneWith({}, {tuft})));
    LevelRecord *level = Load(0);
    ASSERT_NE(level, nullptr);
    ZoHSpecial h;
    ASSERT_TRUE(ZoSpecialFind(level->scene, &h, "Tuft", 0));
    const ZoGobj *o = ZoSpecialGetObject(&h);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->geom, nullptr);
    // A material of its own is added behind the ground's: the tuft has number 1 and the ground
    // keeps number 0.
    EXPECT_EQ(o->geom->mtl, level->scene->materials[1]);
    EXPECT_NE(o->geom->mtl, level->scene->materials[0]);
}

TEST_F(LevelLoad, StartsAtTheSplineElseAtTheStartPosition) {
    GameSys.startPosName = "Path01"; // a spline and no special
    LevelRecord *level = Load(0);
    ASSERT_NE(level, nullptr);
    EXPECT_FLOAT_EQ(level->startMatrix.m[3][0], -5);
    EXPECT_FLOAT_EQ(level->startMatrix.m[3][2], -5);
    EXPECT_FLOAT_EQ(level->startMatrix.m[2][0], 1); // facing along the path, +x
    // The second load fills the same record, so the first pair of scenes is given back before its
    // pointers are replaced.
    ZoGScnDestroy(level->skyScene);
    ZoGScnDestroy(level->scene);
    level->scene = level->skyScene = nullptr;

    GameSys.startPosName = "Nowhere";
    level = Load(0);
    ASSERT_NE(level, nullptr);
    // With neither a special nor a spline of that name, the position comes from STARTPOS 3 4 5 and
    // the matrix has no rotation.
    EXPECT_EQ(level->startMatrix.m[0][0], 1);
    EXPECT_EQ(level->startMatrix.m[3][0], 3);
    EXPECT_EQ(level->startMatrix.m[3][1], 4);
    EXPECT_EQ(level->startMatrix.m[3][2], 5);
}

TEST_F(LevelLoad, ALevelWithoutSkyDomeHasNoSkyScene) {
    LevelRecord *level = Load(1);
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->scene, nullptr);
    EXPECT_EQ(level->skyScene, nullptr);
}

TEST_F(LevelLoad, ASlotOutOfRangeLoadsNothing) {
    // The list holds four levels, so 4 is the first index past its end.
    for (int index : {-1, 4, 50}) {
        auto [traps, text] = gametest::Trapped([&] { EXPECT_EQ(Load(index), nullptr); });
        // An index off the list is reported but does not stop the program, unlike a scene that is
        // missing.
        EXPECT_EQ(traps, 0);
        EXPECT_NE(text.find("Level slot out of range " + std::to_string(index)), std::string::npos);
    }
}

// A target the list does not hold (a demo level the disc lacks) plays the
// level being left again, with a warning; a target on the list stays.
TEST_F(LevelLoad, ATargetOffTheListPlaysTheLevelLeftAgain) {
    // The level being left is FrontEnd_Hub, so each bad target must turn into 3.
    GameSys.levelList->current = 3;
    for (int target : {-1, 4, 50}) {
        GameSys.targetLevel = target;
        auto [traps, text] = gametest::Trapped([] { KeepTargetLevelOnTheList(); });
        EXPECT_EQ(traps, 0);
        EXPECT_NE(text.find("No level in slot " + std::to_string(target) +
                            " of the level list: FrontEnd_Hub is played again"),
                  std::string::npos)
            << text;
        EXPECT_EQ(GameSys.targetLevel, 3);
    }
    // Index 1 is on the list, so it passes through unchanged.
    GameSys.targetLevel = 1;
    KeepTargetLevelOnTheList();
    EXPECT_EQ(GameSys.targetLevel, 1);
}

TEST_F(LevelLoad, AMissingSceneIsFatal) {
    auto [traps, text] = gametest::Trapped([&] { EXPECT_EQ(Load(2), nullptr); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Unable to load Levels\\Lost\\Lost.gsc"), std::string::npos);
}

TEST_F(LevelLoad, LevelChangesAreRefusedWhileOneCountsDown) {
    // The log line names the level being left as well as the new one, so current has to be valid
    // here.
    GameSys.levelList->current = 0;
    // These two are refused for their targets, before any countdown runs, and so do not block the
    // request that follows.
    EXPECT_EQ(RequestLevelChange(-1), 0);
    EXPECT_EQ(RequestLevelChangeByName("nosuch"), 0);
    // "bare" finds Bare, as names are compared without regard to case.
    auto [traps, text] = gametest::Trapped([] { EXPECT_EQ(RequestLevelChangeByName("bare"), 1); });
    EXPECT_NE(text.find("Level Change Fix --> Bare"), std::string::npos);
    EXPECT_EQ(GameSys.targetLevel, 1);
    EXPECT_EQ(RequestLevelChange(0), 0);
    EXPECT_EQ(GameSys.targetLevel, 1);
    // The countdown starts at 10. Quit is still 0 ahead of the tenth update and becomes 1 in it.
    for (int frame = 1; frame <= 10; frame++) {
        EXPECT_EQ(GameSys.quit, 0) << frame;
        GameSys.UpdateTimers();
    }
    EXPECT_EQ(GameSys.quit, 1);
    // The request stays refused after the countdown has run out and quit is set.
    EXPECT_EQ(RequestLevelChange(0), 0);
}

TEST_F(LevelLoad, MoviesFillTheFirstFreeSlotsOnlyWithTheFlagFMV) {
    GameSys.targetLevel = 1;
    // Stands for a name left over from before, which must be cleared even while the flag is off.
    GameSys.movies[0].name[0] = 'x';
    PrepareLevelMovies();
    for (const MovieSlot &m : GameSys.movies) {
        EXPECT_EQ(m.name[0], 0);
        EXPECT_EQ(m.skippable, 1);
    }
    GameSys.genFlags[GF_FMV] = 1;
    // The slots fill in the order of the FMV lines, not by kind: OUTRO comes first in the file and
    // takes slot 0 with kind 1, and INTRO takes slot 1 with kind 0. NOSKIP turns skippable off for
    // its own movie alone.
    PrepareLevelMovies();
    EXPECT_STREQ(GameSys.movies[0].name, "movies/last");
    EXPECT_EQ(GameSys.movies[0].kind, 1);
    EXPECT_STREQ(GameSys.movies[1].name, "movies/first");
    EXPECT_EQ(GameSys.movies[1].kind, 0);
    EXPECT_EQ(GameSys.movies[1].skippable, 0);
    EXPECT_STREQ(GameSys.movies[2].name, "movies/other"); // an unknown kind gives 0
    EXPECT_EQ(GameSys.movies[2].kind, 0);
    EXPECT_EQ(GameSys.movies[2].skippable, 1);
    // The list has four levels, so 9 brings the out-of-range message.
    GameSys.targetLevel = 9;
    auto [traps, text] = gametest::Trapped([] { PrepareLevelMovies(); });
    EXPECT_NE(text.find("Level slot out of range 9"), std::string::npos);
}

// The two idle and play times, the buttons held, and the timeout flags expected after one update.
struct LimitCase {
    float gameplay, inactivity;
    uint32_t held;
    int gameplayFlag, inactivityFlag;
    // Debug mode out of demo mode, where Select with Start opens the editors.
    int debug = 0, demo = 0;
};
class DemoLimits : public LevelLoad, public testing::WithParamInterface<LimitCase> {};

TEST_P(DemoLimits, QuitTheLevelForTheHub) {
    const LimitCase &c = GetParam();
    // The last two values are the limits: 300 for inactivity and 1800 for play. A play time of
    // 1801 sets the gameplay flag, an inactivity of 301 sets the other, and 10 sets neither.
    LauncherParams params{{0, 0, 0, 300, 1800}};
    Launcher = &params;
    ZoPad pad{};
    pad.buttons = c.held;
    GamePadRecords[0] = &pad;
    // The player leaves index 1 for the hub at index 3, and 1 is what returnLevel must remember.
    GameSys.levelList->current = 1;
    GameSys.demoGameplayTime = c.gameplay;
    GameSys.inactivityTime = c.inactivity;
    DebugSettings.debug = c.debug;
    GameSys.genFlags[GF_Demo] = uint8_t(c.demo);
    gametest::Trapped([] { GameSys.UpdateTimers(); });
    // The pad and the parameters live on this function's stack, so the globals must let go of them
    // before it returns.
    GamePadRecords[0] = nullptr;
    Launcher = nullptr;
    EXPECT_EQ(GameSys.genFlags[GF_PLAYABLE_GAMEPLAY_TIMEOUT], c.gameplayFlag);
    EXPECT_EQ(GameSys.genFlags[GF_PLAYABLE_INACTIVITY_TIMEOUT], c.inactivityFlag);
    const bool editors = c.debug && !c.demo;
    // Either timeout is enough to quit, and so is 0x900 held in full: 0x800 alone does nothing.
    // Debug mode outside demo mode gives that combination to the editors, yet a play time of 1801
    // still quits there.
    const bool quits = c.gameplayFlag || c.inactivityFlag || (c.held == 0x900 && !editors);
    // The update that starts the change leaves the countdown at its full 10. Without a change, the
    // target and the return level stay -1.
    EXPECT_EQ(GameSys.levelChangeCountdown, quits ? 10 : 0);
    EXPECT_EQ(GameSys.targetLevel, quits ? 3 : -1);
    EXPECT_EQ(LevelQuit.returnLevel, quits ? 1 : -1);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, DemoLimits,
    testing::Values(LimitCase{10, 10, 0, 0, 0}, LimitCase{1801, 10, 0, 1, 0},
                    LimitCase{10, 301, 0, 0, 1}, LimitCase{10, 10, 0x900, 0, 0},
                    LimitCase{10, 10, 0x800, 0, 0}, LimitCase{10, 10, 0x900, 0, 0, 1, 0},
                    LimitCase{10, 10, 0x900, 0, 0, 1, 1}, LimitCase{1801, 10, 0x900, 1, 0, 1, 0}));

TEST_F(LevelLoad, TheSoakTestWalksTheLevelsWithAStatusAndLogsThem) {
    LevelList &list = *GameSys.levelList;
    list.current = 0;
    // Without a status, index 1 is passed over, so the walk goes from 0 straight to 2.
    list.status[1] = 0; // skipped
    list.memUsed[0] = 1048576;
    GameSys.genFlags[GF_SoakTest] = 1;
    GameControls controls{};
    // No change is requested in the first 101 updates. The next one requests it and writes the
    // log.
    for (int frame = 1; frame <= 101; frame++)
        GameSys.Update(&controls, nullptr, 0);
    EXPECT_EQ(GameSys.levelChangeCountdown, 0);
    auto [traps, text] = gametest::Trapped([&] { GameSys.Update(&controls, nullptr, 0); });
    EXPECT_EQ(traps, 0);
    EXPECT_EQ(GameSys.levelChangeCountdown, 10);
    EXPECT_EQ(GameSys.targetLevel, 2);
    std::string path;
    // The file is looked for without regard to case, since the name on the host may differ from
    // the one given here in its letters' case.
    for (const auto &e : std::filesystem::directory_iterator(zotest::HostRoot()))
        if (strcasecmp(e.path().filename().c_str(), "SoakLog_PS2.txt") == 0)
            path = e.path().string();
    std::ifstream in(path, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the start, so this tests how the log
    // begins.
    EXPECT_EQ(log.rfind("NumLevels SoFar 0\r\n", 0), 0u) << log;
    // The heading is 17 characters and a line end, 19 in all. The level's line is 100 columns wide
    // with the line end at 100 and 101, and its fields start at fixed columns: status at 25,
    // memory at 40, megabytes at 60.
    const std::string first = log.substr(19, 102);
    EXPECT_EQ(first.substr(0, 8), "0>>  Fix");
    EXPECT_EQ(first.substr(25, 11), "GraphicsWIP");
    EXPECT_EQ(first.substr(40, 17), "Mem -- 1048576   ");
    // 1,048,576 bytes are 1024 times 1024, hence 1.00M.
    EXPECT_EQ(first.substr(60, 7), "(1.00M)");
    EXPECT_EQ(first.substr(100, 2), "\r\n");
    EXPECT_NE(log.find("Permcre slots (0) (0) (0)\r\n"), std::string::npos);
}

TEST_F(LevelLoad, TheSoakLogGivesEachCreatureFamilysLargerSlotPeak) {
    auto *download = static_cast<DownloadManager *>(ThingsAdd(new DownloadManager(&top_, end_)));
    // The slots go in pairs, one pair a family: of 100 and 300 the log gives 300, of 7 and 0 it
    // gives 7, and of 0 and 5 it gives 5.
    const int32_t peaks[DOWNLOAD_SLOTS] = {100, 300, 7, 0, 0, 5};
    for (int s = 0; s < DOWNLOAD_SLOTS; s++)
        download->creatures.slots[s].peak = peaks[s];
    GameSys.levelList->current = 0;
    GameSys.genFlags[GF_SoakTest] = 1;
    GameControls controls{};
    gametest::Trapped([&] {
        // The log is written in the 102nd update, so the loop must run that far.
        for (int frame = 1; frame <= 102; frame++)
            GameSys.Update(&controls, nullptr, 0);
    });
    std::string path;
    for (const auto &e : std::filesystem::directory_iterator(zotest::HostRoot()))
        if (strcasecmp(e.path().filename().c_str(), "SoakLog_PS2.txt") == 0)
            path = e.path().string();
    std::ifstream in(path, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Permcre slots (300) (7) (5)\r\n"), std::string::npos) << log;
}

} // namespace
