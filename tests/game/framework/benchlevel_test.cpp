// The benchmark level's writers: the scene and sky dome load as a level of
// a level list does, it starts where its start spline begins, and the
// scene holds the triangles of a console level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "benchlevel.h"
#include "game/framework/lev.h"
#include "samplelevel.h"
#include "tests/game/game_frame.h"
#include "zogscn.h"

namespace {

using gametest::GameFrameTest;

// Parent folders are made first, so a nested path such as Levels/Bench1/Bench1.gsc has somewhere
// to land; making a folder that already exists is no error.
void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::filesystem::create_directories(
        std::filesystem::path(zotest::HostRoot() + "/" + path).parent_path());
    zotest::WriteHostFile(path, std::string(bytes.begin(), bytes.end()));
}

void WriteText(const std::string &path, const std::string &text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// SetUp writes a small game tree: Main.cfg lists the level, the level's own file names its scene
// and sky, and the two writers under test supply those scenes. The test then loads level 0 from
// that list.
class BenchLevel : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        WriteText("Main.cfg", "LEVELSAVAIL default\nLEVELSET Test\n"
                              "LEVEL Bench1 Levels\\Bench1\\Bench1.cfg GraphicsWIP\n"
                              "ENDLEVELSAVAIL\n");
        WriteText("Levels/Bench1/Bench1.cfg",
                  "LEVEL Bench1\nPATH Levels\\Bench1\nSCENE Bench1\nSKIES 1 1\nENDLEVEL\n");
        WriteFile("Levels/Bench1/Bench1.gsc", zotools::BenchLevelScene());
        WriteFile("Levels/skydomes/Sky1.gsc", zotools::BenchSkyScene());
        // Matches the word after LEVELSAVAIL in Main.cfg.
        GameSys.levelsAvailName = "default";
        ASSERT_EQ(ReadConfig(&top_, end_, "host0:Main.cfg"), 1);
        GameSys.levelList = LevelListAssignSets();
        ASSERT_NE(GameSys.levelList, nullptr);
    }
    // A test can stop before either scene is loaded, so both pointers are checked. The scenes go
    // before the base class tears the game down.
    void TearDown() override {
        if (Level.record.scene)
            ZoGScnDestroy(Level.record.scene);
        if (Level.record.skyScene)
            ZoGScnDestroy(Level.record.skyScene);
        GameFrameTest::TearDown();
    }
};

TEST_F(BenchLevel, LoadsWithItsSkyDomeAndStartsAtItsStart) {
    // The start is picked by name, so the name has to be set before the load that fills
    // startMatrix.
    GameSys.startPosName = zotools::kSampleLevelStart;
    LevelRecord *level = LoadLevelWorld(0, &top_, end_);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->scene, nullptr);
    ASSERT_NE(level->skyScene, nullptr);
    // Row 3 of the matrix is the position: y is 1 and z is -5.
    EXPECT_FLOAT_EQ(level->startMatrix.m[3][1], 1);
    EXPECT_FLOAT_EQ(level->startMatrix.m[3][2], -5);
}

TEST(BenchLevelWriter, HoldsAConsoleLevelsTriangles) {
    EXPECT_GE(zotools::BenchLevelTriangles(), 10000u);
    EXPECT_FALSE(zotools::BenchLevelAi().empty());
    EXPECT_EQ(zotools::BenchControlsRecording().size(), size_t(5400 * 56));
}

} // namespace
