#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "iop_modules.h"
#include "platform/machine.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zopad.h"

namespace {

constexpr uint32_t kCross = 0x4000; // raw second byte bit 6 pressed -> word bit 14

// A controller scripted per test in port 0 slot 0; the ports, the recording
// and the file devices are put back afterwards.
class Pad : public testing::Test {
  protected:
    void SetUp() override {
        savedDevice_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        ZoFileSetCurrentDir("");
        pads().Reset();
        input_.connected = true;
        pads().SetInput(0, 0, input_);
        zotest::WriteIopModules();
        pad_ = ZoPadOpen(0, 0);
        ASSERT_NE(pad_, nullptr);
    }
    void TearDown() override {
        ZoPadRecordStop();
        ZoPadSetReplayAbortMask(0xFFFF);
        if (pad_)
            ZoPadClose(pad_);
        pads().Reset();
        ZoFileCurrentDevice = savedDevice_;
    }
    static hw::Pads &pads() { return hw::Current()->pads; }
    void Set() { pads().SetInput(0, 0, input_); }
    void Ready() {
        for (int i = 0; i < 20 && pad_->state != ZOPAD_READY; i++)
            ZoPadUpdate(pad_);
        ASSERT_EQ(pad_->state, ZOPAD_READY);
    }
    hw::PadInput input_;
    ZoPad *pad_ = nullptr;
    ZoFileDevice *savedDevice_ = nullptr;
};

TEST_F(Pad, DigitalControllerIsTakenToAnalogLockedAndPressureOneStepPerUpdate) {
    input_.leftX = 0;
    Set();
    std::vector<int> states{pad_->state};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(ZoPadUpdate(pad_), 0);
        states.push_back(pad_->state);
        if (!(pad_->flags & ZOPAD_ANALOG)) {
            EXPECT_EQ(pad_->leftX, 0) << "sticks centred until analog set-up ends";
        }
    }
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(pad_->padId, 7);
    EXPECT_EQ(pad_->flags & (ZOPAD_ANALOG | ZOPAD_PRESSURE), ZOPAD_ANALOG | ZOPAD_PRESSURE);
    EXPECT_TRUE(pads().ModeLocked(0, 0));
    EXPECT_NE(ZoPadUpdate(pad_), 0);
    EXPECT_EQ(pad_->leftX, -128);
}

TEST_F(Pad, ControllerWithoutMotorsStopsBeforeAnalogAndIgnoresVibration) {
    input_.actuators = 0;
    input_.leftX = 200;
    Set();
    std::vector<int> states;
    for (int i = 0; i < 8; i++) {
        ZoPadUpdate(pad_);
        states.push_back(pad_->state);
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 0, 4, 5, 6, 11}));
    EXPECT_EQ(pad_->flags & ZOPAD_ANALOG, 0);
    EXPECT_NE(ZoPadUpdate(pad_), 0);
    EXPECT_EQ(pad_->leftX, 0);
    EXPECT_EQ(pad_->raw[ZOPAD_RAW_LEFT_X], 128);
    ZoPadSetVibration(pad_, 1, 200);
    uint8_t motors[6];
    pads().Actuators(0, 0, motors);
    EXPECT_EQ(motors[1], 0);
}

TEST_F(Pad, VibrationSendsSmallOnOffAndLargeStrength) {
    Ready();
    ZoPadSetVibration(pad_, 5, 0x1C8);
    uint8_t motors[6];
    pads().Actuators(0, 0, motors);
    EXPECT_EQ(motors[0], 1);
    EXPECT_EQ(motors[1], 0xC8);
}

TEST_F(Pad, HeldButtonPressesOnceAndReleasesWhenLetGo) {
    Ready();
    input_.buttons = uint16_t(kCross);
    Set();
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(ZoPadUpdate(pad_), 0);
        EXPECT_EQ(pad_->buttons, kCross);
        EXPECT_EQ(pad_->pressed, i == 0 ? kCross : 0u);
        EXPECT_EQ(pad_->released, 0u);
    }
    input_.buttons = 0;
    Set();
    ZoPadUpdate(pad_);
    EXPECT_EQ(pad_->buttons, 0u);
    EXPECT_EQ(pad_->pressed, 0u);
    EXPECT_EQ(pad_->released, kCross);
}

TEST_F(Pad, SticksAreCentredAndShaped) {
    Ready();
    struct Case {
        uint8_t raw;
        int y;
        float f;
    } cases[] = {{0, 128, 1.0f},
                 {255, -127, -0.99140625f},
                 {128 - 11, 11, 0.0f},
                 {128 + 11, -11, 0.0f},
                 {128 - 12, 12, 0.003125f}};
    for (const Case &c : cases) {
        input_.leftY = c.raw;
        Set();
        ZoPadUpdate(pad_);
        EXPECT_EQ(pad_->leftY, c.y) << int(c.raw);
        EXPECT_NEAR(pad_->leftFY, c.f, 1e-5f) << int(c.raw);
    }
}

TEST(PadAxis, DeadZone) {
    struct Case {
        int raw, dz, out;
    } cases[] = {{158, 10, 20}, {123, 10, 0}, {128 + 10, 10, 0}, {0, 10, -122},
                 {200, 0, 72},  {0, 0, -128}, {128, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ZoPadAxisDeadZone(c.raw, c.dz), c.out) << c.raw << " " << c.dz;
    EXPECT_EQ(ZoPadAxisDeadZoneCentred(-30, 10), -20);
}

TEST_F(Pad, PadPulledOutOrFailingReadHasNoValidData) {
    Ready();
    input_.buttons = uint16_t(kCross);
    input_.leftX = 10;
    Set();
    ASSERT_NE(ZoPadUpdate(pad_), 0);
    input_.readFails = true;
    Set();
    EXPECT_EQ(ZoPadUpdate(pad_), 0);
    EXPECT_EQ(pad_->buttons, 0u) << "a failed read is not every button pressed";
    EXPECT_EQ(pad_->leftX, 0);
    EXPECT_EQ(pad_->state, ZOPAD_READY);
    input_.readFails = false;
    input_.connected = false;
    Set();
    EXPECT_EQ(ZoPadUpdate(pad_), 0);
    EXPECT_EQ(pad_->state, 0);
    EXPECT_EQ(pad_->buttons, 0u);
    EXPECT_EQ(pad_->flags, 0);
    EXPECT_EQ(pad_->raw[ZOPAD_RAW_LEFT_X], 128);
    input_.connected = true;
    Set();
    Ready();
    EXPECT_NE(ZoPadUpdate(pad_), 0);
    EXPECT_EQ(pad_->buttons, kCross);
}

TEST_F(Pad, RecordingReplaysTheSameEdges) {
    Ready();
    constexpr int kFrames = 40;
    std::vector<uint8_t> buffer(kFrames * ZOPAD_RAW_SIZE + 16);
    ZoPadRecordInit(nullptr, ZOPAD_RECORD, kFrames, buffer.data(), 1);
    const uint16_t script[] = {0, 0x4000, 0x4000, 0x4010, 0x10, 0, 0x1, 0x1, 0};
    std::vector<uint32_t> pressed, released;
    for (uint16_t b : script) {
        input_.buttons = b;
        Set();
        ZoPadUpdate(pad_);
        pressed.push_back(pad_->pressed);
        released.push_back(pad_->released);
    }
    EXPECT_EQ(ZoPadRecordGetFrame(), 9);
    ZoPadRecordSave("PadRec.Rec");
    ZoPadRecordStop();

    input_.buttons = 0;
    Set();
    ZoPadUpdate(pad_);
    std::vector<uint8_t> replay(kFrames * ZOPAD_RAW_SIZE + 16);
    ZoPadRecordInit("PadRec.Rec", ZOPAD_REPLAY, kFrames, replay.data(), 1);
    EXPECT_EQ(ZoPadReplayEnded(), 0);
    std::vector<uint32_t> pressed2, released2;
    for (size_t i = 0; i < std::size(script); i++) {
        ZoPadUpdate(pad_);
        pressed2.push_back(pad_->pressed);
        released2.push_back(pad_->released);
    }
    // The file keeps all but the last frame for replay; its last entry is
    // held once reached.
    pressed.resize(8);
    released.resize(8);
    EXPECT_EQ(std::vector<uint32_t>(pressed2.begin(), pressed2.begin() + 8), pressed);
    EXPECT_EQ(std::vector<uint32_t>(released2.begin(), released2.begin() + 8), released);
    EXPECT_EQ(released2[8], 0u);
    EXPECT_EQ(ZoPadReplayAtEnd(), 1);
    EXPECT_EQ(ZoPadReplayEnded(), 1);
}

TEST_F(Pad, RealButtonEndsTheReplayButItGoesOn) {
    Ready();
    std::vector<uint8_t> buffer(20 * ZOPAD_RAW_SIZE + 16);
    ZoPadRecordInit(nullptr, ZOPAD_RECORD, 20, buffer.data(), 1);
    for (int i = 0; i < 6; i++) {
        input_.buttons = uint16_t(i & 1 ? 0x20 : 0);
        Set();
        ZoPadUpdate(pad_);
    }
    ZoPadRecordSave("PadRec.Rec");
    ZoPadRecordStop();
    std::vector<uint8_t> replay(20 * ZOPAD_RAW_SIZE + 16);
    ZoPadRecordInit("PadRec.Rec", ZOPAD_REPLAY, 20, replay.data(), 1);
    input_.buttons = 0x8;
    Set();
    ZoPadUpdate(pad_);
    ZoPadUpdate(pad_);
    EXPECT_EQ(ZoPadReplayEnded(), 1);
    EXPECT_EQ(ZoPadRecordGetFrame(), 2);
    EXPECT_EQ(pad_->buttons, 0x20u);
}

TEST_F(Pad, RecordingStopsAtItsCapacity) {
    Ready();
    std::vector<uint8_t> buffer(7200 * ZOPAD_RAW_SIZE + 16);
    ZoPadRecordInit(nullptr, ZOPAD_RECORD, 7200, buffer.data(), 1);
    for (int i = 0; i < 7300; i++)
        ZoPadUpdate(pad_);
    EXPECT_EQ(ZoPadRecordGetFrame(), 7199);
}

TEST_F(Pad, TheSavedHeaderCountsTheEntriesForReplay) {
    Ready();
    std::vector<uint8_t> buffer(10 * ZOPAD_RAW_SIZE + 16);
    ZoPadRecordInit(nullptr, ZOPAD_RECORD, 10, buffer.data(), 1); // capacity 9
    for (int i = 0; i < 15; i++)
        ZoPadUpdate(pad_);
    ZoPadRecordSave("PadRec.Rec");
    EXPECT_EQ(ZoPadRecordGetFrame(), 9); // recording goes on where it was
    ZoPadRecordHeader saved{};
    ZoFileHandle f = ZoFileOpen("PadRec.Rec", ZOFILE_MODE_READ);
    ASSERT_NE(f, 0);
    EXPECT_EQ(ZoFileRead(f, &saved, int(sizeof saved)), int(sizeof saved));
    ZoFileClose(f);
    EXPECT_EQ(saved.index, 8u);
    EXPECT_EQ(saved.entries, 8u);
    EXPECT_EQ(saved.capacity, 9u);
}

TEST_F(Pad, ForgedReplayHeaderIsCutToWhatWasLoaded) {
    Ready();
    std::vector<uint8_t> file(16 + 3 * ZOPAD_RAW_SIZE, 0);
    ZoPadRecordHeader h{0, ZOPAD_RECORD, 9, 100000, 0};
    std::memcpy(file.data(), &h, sizeof h);
    for (int e = 0; e < 3; e++)
        file[16 + e * ZOPAD_RAW_SIZE + ZOPAD_RAW_BUTTONS_HI] = 0xFF;
    ZoFileHandle f = ZoFileOpen("PadRec.Rec", ZOFILE_MODE_WRITE);
    ASSERT_NE(f, 0);
    ZoFileWrite(f, file.data(), int(file.size()));
    ZoFileClose(f);
    std::vector<uint8_t> replay(50 * ZOPAD_RAW_SIZE + 16);
    ZoPadRecordInit("PadRec.Rec", ZOPAD_REPLAY, 50, replay.data(), 1);
    ZoPadRecordHeader loaded;
    std::memcpy(&loaded, replay.data(), sizeof loaded);
    EXPECT_EQ(loaded.entries, 3u);
    EXPECT_EQ(loaded.pads, 1);
    for (int i = 0; i < 10; i++)
        ZoPadUpdate(pad_);
    EXPECT_EQ(ZoPadRecordGetFrame(), 2);
    EXPECT_EQ(ZoPadReplayAtEnd(), 1);
    ZoPadRecordSetFrame(40); // beyond the entries: cleared data, read in bounds
    EXPECT_EQ(ZoPadUpdate(pad_), 0);
    EXPECT_EQ(ZoPadRecordGetFrame(), 40);
}

TEST_F(Pad, MissingReplayFileEndsAtOnceWithNoValidData) {
    Ready();
    std::vector<uint8_t> replay(10 * ZOPAD_RAW_SIZE + 16);
    ZoPadRecordInit("Missing.Rec", ZOPAD_REPLAY, 10, replay.data(), 1);
    EXPECT_EQ(ZoPadReplayEnded(), 1);
    EXPECT_EQ(ZoPadUpdate(pad_), 0);
}

TEST(PadCreate, RecordWithoutPortHasCentredSticks) {
    ZoPad *pad = ZoPadCreate(1, 0);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->port, 1);
    EXPECT_EQ(pad->raw[ZOPAD_RAW_LEFT_Y], 128);
    EXPECT_EQ(pad->state, 0);
    ZoPadDestroy(pad);
}

// The file devices and the start-up's modules, as the pad tests need them.
class PadOpen : public testing::Test {
  protected:
    void SetUp() override {
        savedDevice_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        ZoFileSetCurrentDir("");
    }
    void TearDown() override { ZoFileCurrentDevice = savedDevice_; }
    ZoFileDevice *savedDevice_ = nullptr;
};

TEST_F(PadOpen, RefusedPortFreesTheRecord) {
    zotest::WriteIopModules();
    EXPECT_EQ(ZoPadOpen(7, 0), nullptr);
    ZoPad *a = ZoPadOpen(1, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ZoPadOpen(1, 0), nullptr); // already open
    ZoPadClose(a);
}

TEST(PadLanguage, ComesFromTheSystemConfiguration) {
    hw::Current()->pads.SetLanguage(3);
    EXPECT_EQ(ZoLanguageFromSystem(), 3);
    EXPECT_EQ(ZoLanguage, 3);
    hw::Current()->pads.SetLanguage(1);
    ZoLanguage = 1;
}

} // namespace
