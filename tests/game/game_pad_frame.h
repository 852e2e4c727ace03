#pragma once
// Whole frames driven from pad 0 of the console model: the debug font set
// up, the pad opened and ready, the big buffer over the game pool, and
// Hold/Press to script the buttons one frame at a time.
#include "game/editors/editors.h"
#include "game/framework/gamesys.h"
#include "game/framework/startup.h"
#include "game/gameloop.h"
#include "game_frame.h"
#include "iop_modules.h"
#include "platform/machine.h"
#include "zomem.h"
#include "zopad.h"
#include "zoqfnt.h"

namespace gametest {

class GamePadFrameTest : public GameFrameTest {
  protected:
    static constexpr int kFontBytes = 128 * 1024;
    void SetUp() override {
        GameFrameTest::SetUp();
        fontBuffer_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
        uint8_t *cursor = fontBuffer_;
        ZoQFntInitDefault(&cursor, fontBuffer_ + kFontBytes);
        GameDebugFont = ZoQFntDefault;
        zotest::WriteIopModules();
        hw::Current()->pads.Reset();
        input_.connected = true;
        hw::Current()->pads.SetInput(0, 0, input_);
        pad_ = ZoPadOpen(0, 0);
        for (int i = 0; pad_ && i < 20 && pad_->state != ZOPAD_READY; i++)
            ZoPadUpdate(pad_);
        GamePadRecords[0] = pad_;
        BigBufferTop = top_;
        BigBufferEnd = end_;
        GameSys.genFlags = GenFlags;
        GameSys.genFlagCount = 114;
    }
    void TearDown() override {
        BigBufferTop = 0;
        BigBufferEnd = 0;
        GamePadRecords[0] = nullptr;
        if (pad_)
            ZoPadClose(pad_);
        hw::Current()->pads.Reset();
        ResetGameState();
        ZoQFntShutdown();
        ZO_FREE(fontBuffer_);
        GameDebugFont = nullptr;
        GameFrameTest::TearDown();
    }
    // One frame with these buttons held.
    void Hold(uint32_t buttons) {
        input_.buttons = uint16_t(buttons);
        hw::Current()->pads.SetInput(0, 0, input_);
        GameUpdate();
    }
    // Pressed for a frame and let go for one, `times` over.
    void Press(uint32_t button, int times = 1) {
        for (int i = 0; i < times; i++) {
            Hold(button);
            Hold(0);
        }
    }
    hw::PadInput input_;
    ZoPad *pad_ = nullptr;
    uint8_t *fontBuffer_ = nullptr;
};

} // namespace gametest
