#include "platform/pad/pad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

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

TEST(Pads, FullPressuresAreThoseOfTheHeldPressureButtonsInTheReadsOrder) {
    // The read's pressure bytes: right, left, up, down, triangle, circle,
    // cross, square, L1, R1, L2, R2.
    const struct {
        uint16_t buttons;
        int index; // the byte at full pressure, -1: none
    } kCases[] = {{0x2000, 0},  {0x8000, 1},  {0x1000, 2},  {0x4000, 3},  {0x0010, 4},
                  {0x0020, 5},  {0x0040, 6},  {0x0080, 7},  {0x0004, 8},  {0x0008, 9},
                  {0x0001, 10}, {0x0002, 11}, {0x0100, -1}, {0x0800, -1}, {0x0600, -1}};
    for (const auto &c : kCases) {
        hw::PadInput in;
        in.buttons = c.buttons;
        hw::SetFullPressures(&in);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(in.pressure[i], i == c.index ? 255 : 0)
                << "buttons " << std::hex << c.buttons << " byte " << std::dec << i;
    }
    hw::PadInput all;
    all.buttons = 0xFFFF;
    std::fill(std::begin(all.pressure), std::end(all.pressure), 7);
    hw::SetFullPressures(&all);
    for (uint8_t p : all.pressure)
        EXPECT_EQ(p, 255);
}

} // namespace
