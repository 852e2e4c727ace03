// The VIFs' registers: the bits a write keeps, the ones a write may not
// touch, and reports that name the register.
#include <gtest/gtest.h>

#include "../gfx_rig.h"
#include "fatal_trap.h"
#include "platform/core/log.h"

namespace {

using zotest::GfxRig;
using namespace hw;

// One row describes a write of all ones to a single register. The offset is relative to the base
// of the chosen unit, where 1 picks VIF1 and 0 picks VIF0, and `kept` is compared only when
// `report` is null.
struct RegCase {
    int unit;
    uint32_t off;
    uint32_t kept;      // what reads back after writing all ones (when writable)
    const char *report; // the misuse line of a write, or null when writable
};

// The same offset can behave differently on the two units: TOPS is read-only on VIF1 but unknown
// on VIF0, so it appears twice with different reports. The unknown-register reports carry the full
// address, so a row's offset and its text must change together.
const RegCase kRegCases[] = {
    {1, kVifMark, 0xFFFF, nullptr},
    {0, kVifMark, 0xFFFF, nullptr},
    {1, kVifR0 + 0x20, 0xFFFFFFFF, nullptr},
    {0, kVifC0 + 0x30, 0xFFFFFFFF, nullptr},
    {1, kVifStat, kVifStatFdr.Mask(), nullptr},
    {0, kVifStat, 0, "hw vif0: engine misuse: write of read-only STAT"},
    {1, kVifCycle, 0, "hw vif1: engine misuse: write of read-only CYCLE"},
    {1, kVifTops, 0, "hw vif1: engine misuse: write of read-only TOPS"},
    {0, kVifTops, 0, "hw vif0: engine misuse: write of unknown VIF register 0x100038c0"},
    {1, 0x180, 0, "hw vif1: engine misuse: write of unknown VIF register 0x10003d80"},
};

TEST(VifRegisters, WritesKeepTheWritableBitsAndReportTheRest) {
    for (const RegCase &c : kRegCases) {
        // A new rig for every row keeps a stall or a register value left by one row from reaching
        // the next.
        auto rig = GfxRig::Make();
        Vif &vif = c.unit ? rig->vif1 : rig->vif0;
        const uint32_t addr = (c.unit ? kVif1RegBase : kVif0RegBase) + c.off;
        zotest::ConsoleCapture capture;
        // The log count is compared as a difference, so reports made by earlier rows or tests
        // don't matter.
        const uint32_t before = LogCount(LogKind::kMisuse);
        vif.IoWrite32(addr, ~0u);
        if (!c.report) {
            EXPECT_EQ(LogCount(LogKind::kMisuse), before) << std::hex << addr;
            uint32_t read = vif.IoRead32(addr);
            if (c.off == kVifStat) // the rest of STAT is the unit's state
                read &= kVifStatFdr.Mask();
            EXPECT_EQ(read, c.kept) << std::hex << addr;
        } else {
            // Exactly one report per refused write: a second one would fail here even if the text
            // matched.
            EXPECT_EQ(LogCount(LogKind::kMisuse), before + 1) << std::hex << addr;
            EXPECT_NE(capture.text().find(c.report), std::string::npos) << c.report;
        }
    }
}

// Three reads return zero but only two are reported. BASE exists on VIF1 alone, so the last read
// is a plain zero from a new rig and must leave the count at two.
TEST(VifRegisters, ReadsOfUnknownAndWriteOnlyRegistersAreReported) {
    auto rig = GfxRig::Make();
    zotest::ConsoleCapture capture;
    const uint32_t before = LogCount(LogKind::kMisuse);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifFbrst), 0u);
    EXPECT_EQ(rig->vif0.IoRead32(kVif0RegBase + kVifBase), 0u);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifBase), 0u) << "VIF1 has BASE";
    EXPECT_EQ(LogCount(LogKind::kMisuse), before + 2);
    EXPECT_NE(capture.text().find("hw vif1: engine misuse: read of write-only FBRST"),
              std::string::npos);
    EXPECT_NE(
        capture.text().find("hw vif0: engine misuse: read of unknown VIF register 0x100038a0"),
        std::string::npos);
}

} // namespace
