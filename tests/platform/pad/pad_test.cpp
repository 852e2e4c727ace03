#include "platform/pad/pad.h"

#include <gtest/gtest.h>

namespace {

struct Rig {
    Rig() {
        pads.Reset();
        in.connected = true;
        pads.SetInput(0, 0, in);
    }
    hw::Pads pads;
    hw::PadInput in;
    alignas(64) uint8_t work[256];
};

TEST(Pads, PortOpensOnceWithAnAlignedBufferAndReadsDisconnectedWithoutController) {
    Rig r;
    EXPECT_EQ(r.pads.PortOpen(0, 0, r.work + 4), 0);
    EXPECT_EQ(r.pads.PortOpen(0, 4, r.work), 0);
    EXPECT_EQ(r.pads.GetState(0, 0), hw::kPadStateDisconnected); // not open
    ASSERT_EQ(r.pads.PortOpen(0, 0, r.work), 1);
    EXPECT_EQ(r.pads.PortOpen(0, 0, r.work), 0);
    EXPECT_EQ(r.pads.GetState(0, 0), hw::kPadStateStable);
    ASSERT_EQ(r.pads.PortOpen(1, 0, r.work), 1);
    EXPECT_EQ(r.pads.GetState(1, 0), hw::kPadStateDisconnected);
    uint8_t data[hw::kPadReadSize];
    EXPECT_EQ(r.pads.Read(1, 0, data), 0);
}

TEST(Pads, ReadGrowsWithTheModeAndSendsButtonsActiveLow) {
    Rig r;
    r.in.buttons = 0x8001;
    r.in.leftY = 7;
    r.in.pressure[11] = 99;
    r.pads.SetInput(0, 0, r.in);
    ASSERT_EQ(r.pads.PortOpen(0, 0, r.work), 1);
    uint8_t d[hw::kPadReadSize];
    EXPECT_EQ(r.pads.Read(0, 0, d), 4);
    EXPECT_EQ(d[1], 0x41);
    EXPECT_EQ(d[2], 0x7F);
    EXPECT_EQ(d[3], 0xFE);
    EXPECT_EQ(r.pads.InfoMode(0, 0, hw::kPadInfoCurrentId, 0), hw::kPadIdDigital);
    EXPECT_EQ(r.pads.InfoMode(0, 0, hw::kPadInfoModeTable, -1), 2);
    EXPECT_EQ(r.pads.SetMainMode(0, 0, 1, 3), 1);
    EXPECT_EQ(r.pads.GetReqState(0, 0), hw::kPadReqDone);
    EXPECT_TRUE(r.pads.ModeLocked(0, 0));
    EXPECT_EQ(r.pads.InfoMode(0, 0, hw::kPadInfoCurrentId, 0), hw::kPadIdAnalog);
    EXPECT_EQ(r.pads.Read(0, 0, d), 8);
    EXPECT_EQ(d[1], 0x73);
    EXPECT_EQ(d[7], 7);
    EXPECT_EQ(r.pads.SetMainMode(0, 0, 0, 0), 1); // locked: refused
    EXPECT_EQ(r.pads.GetReqState(0, 0), hw::kPadReqFailed);
    ASSERT_EQ(r.pads.EnterPressMode(0, 0), 1);
    EXPECT_EQ(r.pads.Read(0, 0, d), hw::kPadReadSize);
    EXPECT_EQ(d[1], 0x79);
    EXPECT_EQ(d[19], 99);
}

TEST(Pads, DigitalOnlyControllerOffersNoModesAndUnplugResetsTheMode) {
    Rig r;
    r.in.analogCapable = false;
    r.pads.SetInput(0, 0, r.in);
    ASSERT_EQ(r.pads.PortOpen(0, 0, r.work), 1);
    EXPECT_EQ(r.pads.InfoMode(0, 0, hw::kPadInfoModeTable, -1), 0);
    r.in.analogCapable = true;
    r.pads.SetInput(0, 0, r.in);
    r.pads.SetMainMode(0, 0, 1, 3);
    r.in.connected = false;
    r.pads.SetInput(0, 0, r.in);
    r.in.connected = true;
    r.pads.SetInput(0, 0, r.in);
    EXPECT_EQ(r.pads.InfoMode(0, 0, hw::kPadInfoCurrentId, 0), hw::kPadIdDigital);
    EXPECT_FALSE(r.pads.ModeLocked(0, 0));
}

} // namespace
