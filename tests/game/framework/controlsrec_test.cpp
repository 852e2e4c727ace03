// The controls recording writer against the game's playback: the scripted
// frames come back in place of pad 0, frame by frame, and no input after.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controlsrec.h"
#include "fatal_trap.h"
#include "tests/game/game_state.h"
#include "game/framework/gamesys.h"
#include "zopad.h"

namespace {

using gametest::GameTest;

TEST_F(GameTest, AWrittenRecordingPlaysBackInPlaceOfThePad) {
    static_assert(zotools::kControlsRecFrames == RECORDING_FRAMES);
    static_assert(zotools::kControlsRecFrameBytes == CONTROLS_RECORDED_BYTES);
    zotools::ControlsFrame walk, look;
    walk.moveY = 1.0f;
    walk.buttons = CONTROL_FIRE;
    look.lookY = -0.5f;
    look.shoulder = 0.25f;
    const auto bytes = zotools::ControlsRecording(zotools::ControlsScript({{3, walk}, {2, look}}));
    ASSERT_EQ(bytes.size(), size_t(RECORDING_BYTES));
    zotest::WriteHostFile("TEST.REC", std::string(bytes.begin(), bytes.end()));

    UsePool();
    GameSys.recordMode = 2;
    GameSys.Init(&top_);
    ASSERT_EQ(GameSys.recordMode, 2);
    GameSys.StartLevel();
    ZoPad pad{};
    pad.raw[ZOPAD_RAW_LEFT_X] = pad.raw[ZOPAD_RAW_LEFT_Y] = 255; // ignored while playing
    ZoPad *pads[2] = {&pad, nullptr};
    for (int frame = 0; frame < 7; frame++) {
        SCOPED_TRACE(frame);
        GameControls c{};
        GameSys.ReadControls(&c, pads);
        EXPECT_EQ(c.frameCount, frame);
        EXPECT_EQ(c.moveY, frame < 3 ? 1.0f : 0.0f);
        EXPECT_EQ(c.lookY, frame >= 3 && frame < 5 ? -0.5f : 0.0f);
        EXPECT_EQ(c.analogue, frame >= 3 && frame < 5 ? 0.25f : 0.0f);
        EXPECT_EQ(c.moveX, 0.0f);
        EXPECT_EQ(c.buttons, frame < 3 ? CONTROL_FIRE : 0u);
        GameSys.Update(&c, pads, 0);
    }
}

// The sample walk: every frame's sticks within -1..1, and the walk and the
// segments after it over within the 890 frames of a host run.
TEST(ControlsRecording, TheSampleWalkFitsTheRun) {
    const auto bytes = zotools::SampleControlsRecording();
    ASSERT_EQ(bytes.size(), size_t(RECORDING_BYTES));
    // The first walk, then the crate (70 frames), the damaging ground (232),
    // the construction and the walk into the edge.
    int length = 300 + 70 + 232;
    for (const auto &spans : {zotools::ConstructionSpans(), zotools::EdgeWalkSpans()})
        for (const zotools::ControlsSpan &s : spans)
            length += s.frames;
    EXPECT_EQ(length, 890);
    // One accept press, at the front end's last frame before its level change.
    for (int frame = 0; frame < RECORDING_FRAMES; frame++) {
        uint32_t buttons;
        std::memcpy(&buttons, &bytes[size_t(frame) * CONTROLS_RECORDED_BYTES + 52], 4);
        ASSERT_EQ((buttons & CONTROL_CROSS) != 0, frame == 83) << frame;
    }
    for (int frame = 0; frame < RECORDING_FRAMES; frame++) {
        float v[5];
        std::memcpy(v, &bytes[size_t(frame) * CONTROLS_RECORDED_BYTES + 32], sizeof v);
        for (float x : v) {
            ASSERT_LE(x, 1.0f);
            ASSERT_GE(x, -1.0f);
            if (frame >= length) {
                ASSERT_EQ(x, 0.0f) << frame;
            }
        }
    }
}

// The hub run's recording: its bits are the game's own, one press each of
// right, down, right and cross, in that order, cross at kHubRecAccept.
TEST(ControlsRecording, TheHubWalkPressesEachMapStepOnce) {
    static_assert(zotools::kControlsRight == CONTROL_RIGHT);
    static_assert(zotools::kControlsDown == CONTROL_DOWN);
    static_assert(zotools::kControlsAccept == CONTROL_CROSS);
    const auto bytes = zotools::HubControlsRecording();
    ASSERT_EQ(bytes.size(), size_t(RECORDING_BYTES));
    std::vector<uint32_t> presses;
    int accept = -1;
    for (int frame = 0; frame < RECORDING_FRAMES; frame++) {
        uint32_t buttons;
        std::memcpy(&buttons, &bytes[size_t(frame) * CONTROLS_RECORDED_BYTES + 52], 4);
        if (buttons)
            presses.push_back(buttons);
        if (buttons & CONTROL_CROSS)
            accept = frame;
    }
    EXPECT_EQ(presses,
              (std::vector<uint32_t>{CONTROL_RIGHT, CONTROL_DOWN, CONTROL_RIGHT, CONTROL_CROSS}));
    EXPECT_EQ(accept, zotools::kHubRecAccept);
}

} // namespace
