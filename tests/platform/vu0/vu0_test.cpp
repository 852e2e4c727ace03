/*
 * Checks that initialisation clears VU0's memories and that they have the expected sizes, and that
 * program starts sent through VIF0 end in a report.
 */
#include <gtest/gtest.h>

#include "../gfx_rig.h"
#include "fatal_trap.h"
#include "platform/core/log.h"

namespace {

using zotest::GfxRig;
using zotest::VifCode;
using namespace hw;

// Marks the last data byte and the first micro byte, so a clear that stops short of the end of
// data memory is noticed.
TEST(Vu0, IsFourKilobytesOfEachMemoryClearedAtInit) {
    Vu0 vu;
    vu.DataMemory()[kVu0DataBytes - 1] = 0x5A;
    vu.MicroMemory()[0] = 0xA5;
    vu.Init();
    EXPECT_EQ(vu.DataQwords(), kVu0DataBytes / 16);
    EXPECT_EQ(vu.MicroBytes(), kVu0MicroBytes);
    EXPECT_EQ(vu.DataMemory()[kVu0DataBytes - 1], 0);
    EXPECT_EQ(vu.MicroMemory()[0], 0);
}

TEST(Vu0, ProgramStartsFromVif0AreReportedAsNotModelled) {
    auto rig = GfxRig::Make();
    uint32_t before = LogCount(LogKind::kNotModelled);
    zotest::ConsoleCapture capture;
    // Both codes share one quadword, so the second report also shows that the first start did not
    // stall VIF0.
    uint32_t q[4] = {VifCode(kVifMscal, 0, 0x10), VifCode(kVifMscnt), 0, 0};
    rig->vif0.FeedQwords(q, 1);
    EXPECT_EQ(LogCount(LogKind::kNotModelled), before + 2);
    EXPECT_NE(capture.text().find("hw vu0: not modelled: VU0 micro program at 0x010\n"),
              std::string::npos);
    EXPECT_NE(capture.text().find("hw vu0: not modelled: VU0 micro program continue\n"),
              std::string::npos);
}

} // namespace
