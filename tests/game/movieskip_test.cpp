#include <gtest/gtest.h>

#include "gameloop.h"
#include "iop_modules.h"
#include "main.h"
#include "platform/machine.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zopad.h"

namespace {

// A ready controller in port 0 slot 0 as the game's pad 0; pad 1 absent.
class MovieSkip : public testing::Test {
  protected:
    void SetUp() override {
        savedDevice_ = ZoFileCurrentDevice;
        savedPads_[0] = GamePadRecords[0], savedPads_[1] = GamePadRecords[1];
        savedSkippable_ = GameLoopRun.movieSkippable;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        ZoFileSetCurrentDir("");
        pads().Reset();
        input_.connected = true;
        pads().SetInput(0, 0, input_);
        zotest::WriteIopModules();
        pad_ = ZoPadOpen(0, 0);
        ASSERT_NE(pad_, nullptr);
        for (int i = 0; i < 20 && pad_->state != ZOPAD_READY; i++)
            ZoPadUpdate(pad_);
        ASSERT_EQ(pad_->state, ZOPAD_READY);
        GamePadRecords[0] = pad_, GamePadRecords[1] = nullptr;
    }
    void TearDown() override {
        GamePadRecords[0] = savedPads_[0], GamePadRecords[1] = savedPads_[1];
        GameLoopRun.movieSkippable = savedSkippable_;
        if (pad_)
            ZoPadClose(pad_);
        pads().Reset();
        ZoFileCurrentDevice = savedDevice_;
    }
    static hw::Pads &pads() { return hw::Current()->pads; }
    void Press(uint32_t buttons) {
        input_.buttons = uint16_t(buttons);
        pads().SetInput(0, 0, input_);
    }
    hw::PadInput input_;
    ZoPad *pad_ = nullptr;
    ZoPad *savedPads_[2] = {};
    int32_t savedSkippable_ = 0;
    ZoFileDevice *savedDevice_ = nullptr;
};

// A ready pad's data is valid: start or cross pressed skips a skippable movie.
TEST_F(MovieSkip, StartOrCrossPressedOnAReadyPadSkips) {
    GameLoopRun.movieSkippable = 1;
    for (uint32_t button : {ZOPAD_START, ZOPAD_CROSS}) {
        Press(0);
        EXPECT_EQ(MovieSkipCheck(), 0);
        Press(button);
        EXPECT_EQ(MovieSkipCheck(), 1) << button;
        EXPECT_EQ(MovieSkipCheck(), 0) << "held, not pressed again";
    }
    Press(ZOPAD_SQUARE);
    EXPECT_EQ(MovieSkipCheck(), 0);
    Press(0);
    MovieSkipCheck();
    GameLoopRun.movieSkippable = 0;
    Press(ZOPAD_START);
    EXPECT_EQ(MovieSkipCheck(), 0);
}

} // namespace
