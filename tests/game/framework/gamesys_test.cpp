/*
 * Checks the GameSys object and the helpers around it: named flags, timers, level start and pause,
 * the memory watch, turning raw pads into GameControls, and recording those controls to a file and
 * playing them back. The state is global, so the tests rely on the GameTest fixture for a fresh
 * start, and those that need memory call UsePool first. Tests of input fill a PadRig, call
 * ReadControls and look at the result. For recordings the order is recordMode, Init, StartLevel,
 * and then ReadControls followed by Update in each frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/game/game_state.h"
#include "game/framework/gamesys.h"
#include "gameapi/gamelib/platsearch.h"
#include "gameapi/gamelib/searchtree.h"
#include "zofile.h"
#include "zopad.h"
#include "zoplane.h"

namespace {

using gametest::GameTest;
using gametest::Trapped;

TEST_F(GameTest, FlagsAreSetByNameInAnyCase) {
    EXPECT_EQ(GameSys.genFlagCount, 114);
    EXPECT_EQ(GenFlags[GF_RayCastSplashDamage], 1);
    EXPECT_EQ(GameSys.SetGenFlag("nojiggy", 1), 1);
    EXPECT_EQ(GenFlags[GF_NoJiggy], 1);
    // SetGenFlag returns 1 when the name is known and 0 when it is not; the value is stored as
    // given, here 3, and not reduced to 0 or 1.
    EXPECT_EQ(GameSys.SetGenFlag("Map Hack", 3), 1);
    EXPECT_EQ(GenFlags[81], 3);
    EXPECT_EQ(GameSys.SetGenFlag("NoSuchFlag", 1), 0);
    EXPECT_EQ(NameTableGetId(GenFlagNames, "FreePlay"), 44);
    EXPECT_EQ(NameTableGetName(GenFlagNames, 100), nullptr);
}

TEST_F(GameTest, ASplashPictureWithoutRoomInThePoolLeavesItsEnd) {
    // No pool at all: the area would wrap below address 0.
    PoolRecord top = 0;
    GameSys.LoadSplashImage("gfx\\Controller", &top, 0, 0);
    GameSys.ReleaseSplashImages(0);
    EXPECT_EQ(BigBufferEnd, 0u);
    top = 0x00200000;
    // Only 1024 bytes lie between top and end, too few for the picture, so BigBufferEnd must come
    // back unmoved.
    const uint32_t end = top + 1024;
    BigBufferEnd = end;
    GameSys.LoadSplashImage("gfx\\Controller", &top, end, 0);
    EXPECT_EQ(BigBufferEnd, end);
    BigBufferEnd = 0;
}

TEST_F(GameTest, ALevelChangeQuitsInTheTenthFrame) {
    GameSys.RequestLevelChange(4);
    GameSys.RequestLevelChange(7); // refused while counting down
    EXPECT_EQ(GameSys.targetLevel, 4);
    // The flag is looked at before each update, so quit must still be 0 after nine updates and
    // become 1 in the tenth.
    for (int frame = 1; frame <= 10; frame++) {
        EXPECT_EQ(GameSys.quit, 0) << frame;
        GameSys.UpdateTimers();
    }
    EXPECT_EQ(GameSys.quit, 1);
    GameSys.RequestLevelChange(7); // refused while the quit flag is set
    EXPECT_EQ(GameSys.targetLevel, 4);
    EXPECT_EQ(GameSys.levelChangeCountdown, 0);
}

TEST_F(GameTest, CameraShakeRunsDownAndPlayTimeStopsWhileHalted) {
    FrameTiming.dt = 0.1f;
    GameSys.cameraShake = 0.5f;
    // Ten frames of 0.1 s use up a shake of 0.5. The exact compare with 0 below means that no
    // rounding remainder or negative value may be left.
    for (int i = 0; i < 9; i++)
        GameSys.UpdateTimers();
    EXPECT_GT(GameSys.cameraShake, 0);
    GameSys.UpdateTimers();
    EXPECT_EQ(GameSys.cameraShake, 0);
    EXPECT_FLOAT_EQ(GameSys.playTime, 1.0f);
    GameSys.halted = 1;
    GameSys.UpdateTimers();
    EXPECT_FLOAT_EQ(GameSys.playTime, 1.0f);
    // Eleven updates have run, one of them halted: demoGameplayTime counts them all, 1.1 s, while
    // playTime stays at 1.0 s.
    EXPECT_FLOAT_EQ(GameSys.demoGameplayTime, 1.1f);
}

TEST_F(GameTest, ALevelStartsFromFixedSeedsAndCountsOnlyRunningFrames) {
    // The leftovers set here, play time, shake and a level counter, are what StartLevel has to
    // clear.
    GameSys.SetGenFlag("Demo", 1);
    GameSys.playTime = 5;
    GameSys.cameraShake = 1;
    GameSys.levelCounters[1] = 3;
    GameSys.StartLevel();
    EXPECT_EQ(GameSys.levelRunning, 1);
    EXPECT_EQ(GameSys.playTime, 0);
    EXPECT_EQ(GameSys.cameraShake, 0);
    EXPECT_EQ(GameSys.levelCounters[1], 0);
    // StartLevel seeds the generator again, so the first number drawn after each start is the
    // same. Playback of recordings needs this kind of repeatable start.
    float first = ZoRandFloat();
    GameSys.StartLevel();
    EXPECT_EQ(ZoRandFloat(), first);
    // Without an interface the attract window cannot be shown, so it ends at once.
    EXPECT_EQ(GenFlags[GF_ATTRACT_STATE], 2);
    GameSys.Update(nullptr, nullptr, 0);
    EXPECT_EQ(GenFlags[GF_ATTRACT_STATE], 0);
    EXPECT_EQ(GameSys.halted, 0);
    EXPECT_EQ(GameSys.levelFrameCount, 1);
    // A pause takes two calls, the request and then ApplyPause; the next Update leaves
    // levelFrameCount at 1.
    GameSys.RequestPause(1);
    GameSys.ApplyPause();
    GameSys.Update(nullptr, nullptr, 0);
    EXPECT_EQ(GameSys.IsPaused(), 1);
    EXPECT_EQ(GameSys.levelFrameCount, 1);
}

TEST_F(GameTest, TheMemoryWatchKeepsSixtyFourRecords) {
    UsePool();
    GameSys.MemWatchBegin();
    AllocMem16(2048);
    // The label is cut to 15 characters and its terminator, and used is the 2048 bytes taken since
    // MemWatchBegin.
    GameSys.MemWatchEnd("a label longer than fifteen");
    EXPECT_STREQ(GameSys.memWatch[0].label, "a label longer ");
    EXPECT_EQ(GameSys.memWatch[0].used, 2048);
    // With the first record this makes 70 calls; those beyond MEMWATCH_MAX must not add to the
    // count or write past the table.
    for (int i = 1; i < 70; i++)
        GameSys.MemWatchEnd("step");
    EXPECT_EQ(GameSys.memWatchCount, MEMWATCH_MAX);
}

TEST_F(GameTest, GameRandomAndFullWidthFold) {
    GameSys.StartLevel();
    // StartLevel sets the seed to 12345, and a draw multiplies by 9421, adds 1 and keeps 16 bits:
    // 116302246 mod 65536 is 41382.
    EXPECT_EQ(GameSys.Random(), (12345 * 9421 + 1) % 65536);
    // The folding works in place and shortens the text, three bytes becoming one, so it needs a
    // writable array. The last EF lacks its two following bytes and must not make the loop read
    // past the terminator.
    char text[] = "\xEF\xBC\xA1x\xE3\x80\x80y\xEF\xBD\x81\xEF";
    FoldFullWidth(text);
    EXPECT_STREQ(text, "Ax ya\xEF"); // A, the ideographic space, a; a cut form is left alone
    float *p = nullptr;
    EXPECT_EQ(GameParamFind("camerashake", &p), 5);
    EXPECT_EQ(p, &GameSys.cameraShake);
    EXPECT_EQ(GameParamCount(), 3);
}

// Pad 0 as a record with raw stick bytes and buttons.
struct PadRig {
    ZoPad pad{};
    // pads[0] points into this same object, so a copied rig would still read the pad of the one it
    // was copied from. The null second entry means that pad 1 is absent.
    ZoPad *pads[2] = {&pad, nullptr};
    // A raw byte of 128 is a stick at rest; a rig left at zero would have both sticks pushed fully
    // to one corner.
    PadRig() { Sticks(128, 128, 128, 128); }
    void Sticks(uint8_t lx, uint8_t ly, uint8_t rx, uint8_t ry) {
        pad.raw[ZOPAD_RAW_LEFT_X] = lx;
        pad.raw[ZOPAD_RAW_LEFT_Y] = ly;
        pad.raw[ZOPAD_RAW_RIGHT_X] = rx;
        pad.raw[ZOPAD_RAW_RIGHT_Y] = ry;
    }
};

TEST_F(GameTest, SticksHaveADeadZoneAndUpIsPositive) {
    PadRig rig;
    GameControls c{};
    // 169 is 127 + 42 and still reads as 0, while 170, 127 + 43, gives a small value of about
    // -0.012. Raw Y grows downwards, so 255 becomes -1 and the sign is turned on both sticks.
    rig.Sticks(169, 255, 0, 127 + 43);
    GameSys.ReadControls(&c, rig.pads);
    EXPECT_EQ(c.moveX, 0);
    EXPECT_EQ(c.moveY, -1.0f);
    EXPECT_EQ(c.lookX, -1.0f);
    EXPECT_NEAR(c.lookY, -1.02f / 86, 1e-6);
    EXPECT_TRUE(c.buttons & CONTROL_STICKS);
    rig.Sticks(255, 0, 128, 128);
    GameSys.ReadControls(&c, rig.pads);
    EXPECT_EQ(c.moveX, 1.0f);
    EXPECT_EQ(c.moveY, 1.0f); // pushed up
    rig.Sticks(128, 128, 128, 128);
    GameSys.ReadControls(&c, rig.pads);
    EXPECT_FALSE(c.buttons & CONTROL_STICKS);
}

TEST_F(GameTest, AButtonHeldThroughAPauseCountsOnlyAfterRelease) {
    PadRig rig;
    GameControls c{};
    rig.pad.buttons = 0x40;
    GameSys.ReadControls(&c, rig.pads);
    EXPECT_TRUE(c.buttons & CONTROL_FIRE);
    GameSys.halted = 1;
    // This read during the halt is what marks the button as held; from then on fire stays off
    // until a read has seen the button up.
    GameSys.ReadControls(&c, rig.pads);
    EXPECT_FALSE(c.buttons & CONTROL_FIRE);
    GameSys.halted = 0;
    GameSys.ReadControls(&c, rig.pads); // still held after the pause
    EXPECT_FALSE(c.buttons & CONTROL_FIRE);
    rig.pad.buttons = 0;
    // The release has to be seen by a read of its own; setting buttons to 0 and back without it
    // would look like one long hold.
    GameSys.ReadControls(&c, rig.pads);
    rig.pad.buttons = 0x40;
    GameSys.ReadControls(&c, rig.pads);
    EXPECT_TRUE(c.buttons & CONTROL_FIRE);
}

// One pad state and the complete button word expected from it: held goes to the pad's buttons,
// pressed to its pressed word.
struct ButtonCase {
    uint32_t held, pressed, bits;
};
class ControlButtons : public GameTest, public testing::WithParamInterface<ButtonCase> {};

// The whole word is compared, so a stray extra bit fails too; the rig's sticks are at rest and add
// no CONTROL_STICKS.
TEST_P(ControlButtons, FollowThePad) {
    PadRig rig;
    GameControls c{};
    rig.pad.buttons = GetParam().held;
    rig.pad.pressed = GetParam().pressed;
    GameSys.ReadControls(&c, rig.pads);
    EXPECT_EQ(c.buttons, GetParam().bits);
}
// One press can set two bits, as 0x10 gives 0x801. Combinations matter as well: 0x80 alone gives
// 0x10000, but with 0x20 held it gives 0x13000. Holding 0x4000 without a press gives nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ControlButtons,
                         testing::Values(ButtonCase{0, 0x2, 0x1}, ButtonCase{0, 0x10, 0x801},
                                         ButtonCase{0, 0x1, 0x2}, ButtonCase{0, 0x1000, 0x40},
                                         ButtonCase{0, 0x8000, 0x200},
                                         ButtonCase{0x20, 0x80, 0x13000},
                                         ButtonCase{0, 0x80, 0x10000}, ButtonCase{0x4000, 0, 0},
                                         ButtonCase{0x20, 0x20, 0x6000}));

TEST_F(GameTest, WithoutAPadOnlyTheClocksAndTheKeptBitRemain) {
    GameControls c{};
    // All bits start set to show which ones are cleared: the low fifteen and CONTROL_STICKS. The
    // rest survive from the caller's record, so a caller who wants a clean word must zero it
    // first.
    c.buttons = 0xFFFFFFFF;
    c.moveX = 0.5f;
    ZoPad *none[2] = {nullptr, nullptr};
    GameSys.playTime = 2.5f;
    GameSys.levelFrameCount = 9;
    GameSys.ReadControls(&c, none);
    EXPECT_EQ(c.buttons, 0xFFFFFFFFu & ~0x7FFFu & ~CONTROL_STICKS);
    EXPECT_EQ(c.moveX, 0);
    EXPECT_EQ(c.playTime, 2.5f);
    EXPECT_EQ(c.frameCount, 9);
}

// A recording written on pad 1's press plays back the same controls.
TEST_F(GameTest, ARecordingPlaysBackFrameByFrame) {
    UsePool();
    // The mode must be set before Init, which acts on it and, for playback, looks for the file.
    GameSys.recordMode = 1;
    GameSys.Init(&top_);
    GameSys.StartLevel();
    PadRig rig;
    ZoPad pad1{};
    rig.pads[1] = &pad1;
    std::vector<GameControls> recorded;
    for (int frame = 0; frame < 20; frame++) {
        // Sticks and buttons change from frame to frame, so a playback that slips by one frame is
        // caught. The largest left X is 19 * 12 = 228, which still fits a byte.
        rig.Sticks(static_cast<uint8_t>(frame * 12), 200, 30, static_cast<uint8_t>(255 - frame));
        rig.pad.pressed = frame % 3 ? 0x10 : 0x1000;
        // The press on pad 1 comes in the last frame, after nineteen frames are recorded, and
        // makes that Update write the file.
        pad1.pressed = frame == 19 ? 0x1 : 0;
        GameControls c{};
        GameSys.ReadControls(&c, rig.pads);
        recorded.push_back(c);
        GameSys.Update(&c, rig.pads, 0);
    }
    ASSERT_GT(zotest::ReadHostFile("TEST.REC").size(), 0u);

    // Everything in memory is reset, so only the file can carry the controls over to the second
    // half.
    gametest::ResetGameState();
    UsePool();
    GameSys.recordMode = 2;
    GameSys.Init(&top_);
    ASSERT_EQ(GameSys.recordMode, 2);
    GameSys.StartLevel();
    // This rig rests and has no buttons down, so whatever ReadControls returns must come from the
    // recording.
    PadRig idle;
    for (int frame = 0; frame < 20; frame++) {
        GameControls c{};
        GameSys.ReadControls(&c, idle.pads);
        // Only the first CONTROLS_RECORDED_BYTES of the record are compared, the part that a
        // recording holds.
        EXPECT_EQ(std::memcmp(&c, &recorded[frame], CONTROLS_RECORDED_BYTES), 0) << frame;
        GameSys.Update(&c, idle.pads, 0);
    }
}

// A host run's recording of its own name plays in place of "Test.Rec"; a
// name with no file behind it turns playback off.
TEST_F(GameTest, PlaybackReadsTheRecordingOfItsOwnName) {
    std::string bytes(RECORDING_BYTES, '\0');
    const uint32_t buttons = CONTROL_RIGHT | CONTROL_CROSS;
    // In an otherwise zeroed recording these four bytes are the buttons that the first read of
    // playback returns.
    std::memcpy(&bytes[52], &buttons, 4);
    // The host file has its name in capitals, while the game asks for "Hub.Rec"; the lookup has to
    // bridge the two.
    zotest::WriteHostFile("HUB.REC", bytes);
    UsePool();
    GameSys.recordMode = 2;
    GameSys.recordingName = "Hub.Rec";
    GameSys.Init(&top_);
    // Removing the file after Init shows that Init has read it into memory and that playback no
    // longer needs it. It comes before the assert, so a failure leaves no file behind.
    std::filesystem::remove(zotest::HostRoot() + "/HUB.REC");
    ASSERT_EQ(GameSys.recordMode, 2);
    GameSys.StartLevel();
    PadRig idle;
    GameControls c{};
    GameSys.ReadControls(&c, idle.pads);
    EXPECT_EQ(c.buttons & buttons, buttons);

    ResetGameAndPool();
    UsePool();
    GameSys.recordMode = 2;
    GameSys.recordingName = "None.Rec";
    GameSys.Init(&top_);
    EXPECT_EQ(GameSys.recordMode, 0);
}

TEST_F(GameTest, PlaybackWithoutARecordingTurnsItOff) {
    UsePool();
    GameSys.recordMode = 2;
    GameSys.Init(&top_);
    // Besides the mode, the size and the buffer must be empty too, so that later code finds no
    // half-built recording.
    EXPECT_EQ(GameSys.recordMode, 0);
    EXPECT_EQ(GameSys.recordSize, 0);
    EXPECT_EQ(GameSys.recordBuffer, nullptr);
}

TEST_F(GameTest, TheGameResetEmptiesThePlatformSearch) {
    const ZoVec centre{0, 0, 0};
    PlatSearchAdd(3, &centre, nullptr, nullptr, 1);
    PlatSearchControl(2);
    PlatSearchControl(3);
    // This makes sure that there is something to empty; otherwise the zero counts after GameReset
    // would prove nothing.
    ASSERT_EQ(SearchTreeData.count, 1);
    GameReset();
    EXPECT_EQ(PlatSearchData.count, 0);
    EXPECT_EQ(PlatSearchData.endCount, 0);
    EXPECT_EQ(PlatSearchData.method, 0);
    EXPECT_EQ(PlatSearchData.passMark, PLATSEARCH_FIRST_PASS);
    EXPECT_EQ(SearchTreeData.count, 0);
}

} // namespace

namespace {

// EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. A suite
// name ending in DeathTest makes gtest run it ahead of the ordinary suites.
TEST(GameSystemDeathTest, LeavingTheDemoDiscEndsTheProgramWithZero) {
    EXPECT_EXIT(GameSys.ExitDemo(105), testing::ExitedWithCode(0), "");
}

} // namespace
