#include <gtest/gtest.h>

#include "fatal_trap.h"
#include "platform/core/bus.h"
#include "platform/core/log.h"

namespace {

struct Regs : hw::IoDevice {
    uint32_t last = 0, value = 0;
    uint32_t IoRead32(uint32_t addr) override { return last = addr, value; }
    void IoWrite32(uint32_t addr, uint32_t v) override { last = addr, value = v; }
};

TEST(Bus, DevicesSeeConsoleAddressesAndUnmappedOnesAreReportedOnce) {
    hw::Bus bus;
    Regs r;
    bus.Map(0x10001000, 0x100, &r);
    bus.Write32(0x10001010, 5);
    EXPECT_EQ(r.last, 0x10001010u);
    uint32_t off = 0;
    EXPECT_EQ(bus.Find(0x100010F0, &off), &r);
    EXPECT_EQ(off, 0xF0u);
    EXPECT_EQ(bus.Read64(0x10001000), 5ull | 5ull << 32);
    EXPECT_EQ(r.last, 0x10001004u);

    uint32_t before = hw::LogCount(hw::LogKind::kMisuse);
    zotest::ConsoleCapture capture;
    EXPECT_EQ(bus.Read32(0x10002000), 0u);
    EXPECT_EQ(bus.Read32(0x10002000), 0u);
    bus.Write32(0x10002000, 1);
    EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), before + 1);
    EXPECT_NE(capture.text().find("hw bus: engine misuse: read of unmapped register 0x10002000"),
              std::string::npos);
}

} // namespace
