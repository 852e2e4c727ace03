// The debug controls on pad 1, the option words that switch debugging on,
// the debug camera and the editor camera that steers it.
#include <gtest/gtest.h>

#include <vector>

#include "game/player/Camera.h"
#include "game/framework/DebugSettings.h"
#include "game/player/FPSPlayer.h"
#include "game/creatures/creaturedata.h"
#include "game/player/dbugcam.h"
#include "game/framework/debugdraw.h"
#include "tests/game/game_state.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "game/main.h"
#include "game/world/terrchar.h"
#include "zocamera.h"
#include "zopad.h"

namespace {

// Feeds pad 1's button words to DebugControlsUpdate and checks the halt result and the
// DebugSettings it changes. Buttons act on the change from the previous call, so a test passes a
// released frame between two presses of the same button. Later tests connect the debug camera to
// the editor camera: toggling it on copies the game camera's place, and ApplyView or PreUpdate
// turns the editor state into an engine matrix. A second fixture drives the editor camera straight
// from raw pad bytes.
class DebugControls : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        pad_ = ZoPad{};
        DebugSettings.debug = 1;
        Frame(0); // pad 1's held buttons of the last frame are known from here on
    }
    // Runs one frame with the given buttons held and returns whether the game is halted. Pad 0 is
    // passed as null, so only pad 1 acts.
    int Frame(uint32_t held, int halt = 0) {
        pad_.buttons = held;
        return DebugControlsUpdate(&DebugSettings, halt, nullptr, &pad_);
    }
    ZoPad pad_{};
};

TEST_F(DebugControls, SquareFreezesAndEachCrossRunsOneFrame) {
    EXPECT_EQ(Frame(0x80), 1);
    EXPECT_EQ(DebugSettings.frozen, 1);
    const struct {
        uint32_t held;
        int halted;
    } frames[] = {{0x80, 1}, {0, 1}, {0x40, 0}, {0x40, 1}, {0, 1}, {0x40, 0}, {0, 1}};
    // Square still held in the first entry does not toggle again. Each new cross press lets one
    // frame run, and holding it gives no second frame until it has been released.
    for (const auto &f : frames)
        EXPECT_EQ(Frame(f.held), f.halted) << f.held;
    EXPECT_EQ(Frame(0x80), 0); // square again thaws
    EXPECT_EQ(Frame(0, 1), 1); // a halt from the caller still halts
}

TEST_F(DebugControls, TheDebugDrawingRestartsOnlyOnRunningFrames) {
    std::vector<uint8_t> buffer(DEBUGDRAW_BUFFER_BYTES + 16);
    uint32_t cursor = Address(buffer.data());
    DebugDrawBufferAlloc(&DebugSettings, &cursor);
    Frame(0);
    EXPECT_EQ(DebugDraws.budget, DEBUGDRAW_BUDGET);
    // The press freezes this very frame, so the budget filled by the running frame above is
    // already 0 when the call returns.
    Frame(0x80); // frozen
    EXPECT_EQ(DebugDraws.budget, 0);
}

TEST_F(DebugControls, StepAtAFrameCountFreezesThere) {
    // The first word is the program name, as in argv. The option both switches debugging on and
    // stores the frame to stop at.
    const char *words[] = {"myexe", "STEP@100"};
    ParseCommandLine(2, words);
    EXPECT_EQ(DebugSettings.debug, 1);
    EXPECT_EQ(DebugSettings.freezeAtFrame, 100);
    // One frame before the mark still runs; the freeze comes when the level's count reaches 100.
    GameSys.levelFrameCount = 99;
    EXPECT_EQ(Frame(0), 0);
    GameSys.levelFrameCount = 100;
    EXPECT_EQ(Frame(0), 1);
    EXPECT_EQ(DebugSettings.frame, 100);
    DebugOptionsLevelReset(&DebugSettings); // a new level thaws, the word stays
    EXPECT_EQ(DebugSettings.frozen, 0);
    EXPECT_EQ(DebugSettings.freezeAtFrame, 100);
}

TEST_F(DebugControls, SelectTogglesDrawingAndTriangleTheDebugCamera) {
    Frame(0x100);
    EXPECT_EQ(DebugSettings.draw, 1);
    // Releases the button, so that the next word is seen as a fresh press.
    Frame(0);
    Frame(0x10); // no debug camera: nothing
    EXPECT_EQ(DebugSettings.cameraActive, 0);
    Frame(0);

    auto *game = static_cast<Camera *>(ThingsAdd(new Camera(nullptr, nullptr)));
    game->matrix.m[3][0] = 4;
    game->matrix.m[3][1] = 5;
    game->matrix.m[3][2] = 6;
    auto *debug = static_cast<DbugCamera2 *>(ThingsAdd(new DbugCamera2()));
    EXPECT_EQ(TheDebugCamera, debug);
    EXPECT_EQ(debug->thingType, QF_DBUGCAM2);
    Frame(0x10);
    EXPECT_EQ(DebugSettings.cameraActive, 1);
    float p[3];
    edcamGet(p, nullptr, nullptr);
    // Switching the debug camera on starts the editor camera from the game camera's position, so
    // the view does not jump to an old place.
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[2], 6);
    Frame(0);
    Frame(0x10);
    EXPECT_EQ(DebugSettings.cameraActive, 0);
    ThingsClear();
    EXPECT_EQ(TheDebugCamera, nullptr);
}

TEST_F(DebugControls, WithoutDebuggingPad1DoesNothingAndPagesWrapAtTwo) {
    DebugSettings.debug = 0;
    Frame(0x80);
    EXPECT_EQ(DebugSettings.frozen, 0);
    ZoPad pad0{};
    // pressed already holds new presses, so passing the same pad again counts as another press
    // without a release between.
    pad0.pressed = 0x2; // R2
    for (int expect : {1, 0, 1}) {
        DebugControlsUpdate(&DebugSettings, 0, &pad0, &pad_);
        EXPECT_EQ(DebugSettings.page, expect);
    }
    DebugSettings.debug = 1;
    // With debugging on, page 4 is the last and steps to 0. With it off, the loop above already
    // wrapped from page 1.
    DebugSettings.page = 4;
    DebugControlsUpdate(&DebugSettings, 0, &pad0, &pad_);
    EXPECT_EQ(DebugSettings.page, 0);
}

// Stands in for the player's placement callback and counts its calls. The counter is static and
// outlives a test, so a test sets it to 0 before use.
struct Placed {
    inline static int calls = 0;
    static void Place(FPSPlayer *, const VuMtx *) { ++calls; }
};

TEST_F(DebugControls, CircleDropsTheHeroUnlessTheFrameTimeIsFixed) {
    ThingsAdd(new DbugCamera2());
    static CreatureDef playerDef{}; // the player's creature, definition 0
    CreatureDefs.Add(&playerDef);
    ThingsAdd(new FPSPlayer(&top_, end_));
    TerrChar hero{};
    TerrCharInit(&hero);
    Placed::calls = 0;
    TerrChars.player = {&hero, nullptr, nullptr, nullptr, Placed::Place, nullptr};
    const float at[3] = {1, 2, 3};
    edcamSetPosition(at);
    // With a fixed frame time the press is ignored: the hero stays at the origin and the callback
    // is not run.
    GameSys.fixedFrameTime = 1;
    Frame(0x20);
    EXPECT_EQ(hero.centre.x, 0);
    EXPECT_EQ(Placed::calls, 0);
    // Circle must be released first, or the second press would pass as the same one still held.
    Frame(0);
    GameSys.fixedFrameTime = 0;
    Frame(0x20);
    // The hero takes the editor camera's position, with w set to 1 as for a point, and is placed
    // exactly once.
    EXPECT_EQ(hero.centre.x, 1);
    EXPECT_EQ(hero.centre.z, 3);
    EXPECT_EQ(hero.centre.w, 1);
    EXPECT_EQ(Placed::calls, 1);
}

TEST_F(DebugControls, TheDebugCameraAppliesTheEditorCameraToTheViewTarget) {
    auto *debug = static_cast<DbugCamera2 *>(ThingsAdd(new DbugCamera2()));
    // Starts as a copy of a working engine camera, so that only the matrix has to come from the
    // editor camera.
    ZoCamera target = *debug->camera; // a camera the engine can make current
    edmanSetViewMatrixPtr(&target);
    const float at[3] = {3, 0, 0};
    edcamSet(at, 0, 0);
    debug->ApplyView(1); // the menu flag is not read
    EXPECT_EQ(target.mtx.m[3][0], 3);
    // With both angles 0 the camera looks along +z, so it sits 2 behind the point (3, 0, 0).
    EXPECT_EQ(target.mtx.m[3][2], -2); // the default distance behind
    EXPECT_EQ(ZoCameraGetCurrentRecord()->mtx.m[3][0], 3);
    // target is a local, so the editor's pointer to it is cleared before it goes out of scope. The
    // next test also expects no target.
    edmanSetViewMatrixPtr(nullptr);
}

TEST_F(DebugControls, WithoutAViewTargetTheDebugCameraTakesTheViewItself) {
    auto *debug = static_cast<DbugCamera2 *>(ThingsAdd(new DbugCamera2()));
    ASSERT_EQ(edmanGetViewMatrixPtr(), nullptr);
    const float at[3] = {3, 0, 0};
    edcamSet(at, 0, 0);
    debug->ApplyView(0);
    // The debug camera's own engine camera now receives the matrix that the view target would have
    // had, and becomes current.
    EXPECT_EQ(debug->camera->mtx.m[3][0], 3);
    EXPECT_EQ(debug->camera->mtx.m[3][2], -2);
    EXPECT_EQ(ZoCameraGetCurrentRecord()->mtx.m[3][0], 3);
    EXPECT_EQ(edmanGetViewMatrixPtr(), nullptr); // the editors' target is left as it was
}

TEST_F(DebugControls, AnActiveDebugCameraFliesWithPad1AndMarksWhereItWas) {
    auto *debug = static_cast<DbugCamera2 *>(ThingsAdd(new DbugCamera2()));
    const float at[3] = {1, 2, 3};
    edcamSetPosition(at);
    // The array is indexed by pad number, so pad 1 goes in the second entry.
    ZoPad *pads[2] = {nullptr, &pad_};
    debug->PreUpdate(nullptr, pads); // switched off: the engine camera stays
    EXPECT_EQ(debug->camera->mtx.m[3][0], 0);
    DebugSettings.cameraActive = 1;
    debug->PreUpdate(nullptr, pads);
    EXPECT_EQ(debug->camera->mtx.m[3][0], 1);
    EXPECT_EQ(debug->camera->mtx.m[3][2], 3);
    debug->DebugDisplay();
    EXPECT_EQ(debug->position[1], 2);
}

// The editor camera from a pad.
class EditorCameraTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        pad_ = ZoPad{};
        pad_.flags = ZOPAD_VALID;
        // 128 is the stick's centre. Left at 0, the raw bytes would read as full deflection and
        // move the camera in every test.
        for (int i : {ZOPAD_RAW_LEFT_X, ZOPAD_RAW_LEFT_Y, ZOPAD_RAW_RIGHT_X, ZOPAD_RAW_RIGHT_Y})
            pad_.raw[i] = 128;
    }
    ZoPad pad_{};
};

TEST_F(EditorCameraTest, HoldingR1StopsAtTheMinimumDistance) {
    pad_.raw[ZOPAD_RAW_PRESSURE + 9] = 255;
    // 200 frames are over three seconds at full pressure, long enough to reach the limit. The
    // exact compare shows that the distance rests on the limit and does not pass it.
    for (int i = 0; i < 200; i++)
        edcamUpdateDt(&pad_, 1.0f / 60.0f);
    EXPECT_EQ(edcamGetDistance(), -0.5f);
}

TEST_F(EditorCameraTest, PitchStopsAtAQuarterTurn) {
    // 0 is full deflection to one end of the stick. Held for 100 frames, it would carry the pitch
    // past 16384, a quarter of the 65536 units in a turn, if nothing stopped it.
    pad_.raw[ZOPAD_RAW_RIGHT_Y] = 0;
    for (int i = 0; i < 100; i++)
        edcamUpdateDt(&pad_, 1.0f / 60.0f);
    EXPECT_EQ(EditorCamera.angleX, 16384);
}

TEST_F(EditorCameraTest, ThePositionSnapsToTheGrid) {
    const float at[3] = {1.4f, -0.2f, 2.0f};
    edcamSetPosition(at);
    edcamUpdateDt(&pad_, 1.0f / 60.0f);
    float snapped[3];
    edcamGetSecondary(snapped, nullptr, nullptr);
    EXPECT_EQ(snapped[0], 1.0f);
    // Snapping rounds down, not towards zero: -0.2 goes to -1 where truncation would give 0. A
    // whole number such as 2.0 stays put.
    EXPECT_EQ(snapped[1], -1.0f);
    EXPECT_EQ(snapped[2], 2.0f);
}

TEST_F(EditorCameraTest, APadNotReadThisFrameMovesNothing) {
    pad_.flags = 0;
    // The stick is hard over, yet without the valid flag the update ignores it. Setting the flag
    // with the same stick value then moves the camera, so the flag alone makes the difference.
    pad_.raw[ZOPAD_RAW_LEFT_X] = 255;
    edcamUpdateDt(&pad_, 1.0f / 60.0f);
    EXPECT_EQ(EditorCamera.position[0], 0);
    pad_.flags = ZOPAD_VALID;
    edcamUpdateDt(&pad_, 1.0f / 60.0f);
    EXPECT_GT(EditorCamera.position[0], 0);
}

} // namespace
