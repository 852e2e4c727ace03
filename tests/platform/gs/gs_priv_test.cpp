// Privileged registers: CSR events and their masks, SIGNAL/LABEL ids, the
// vertical-blank edges and the 32-bit views of the register bus.
#include "fatal_trap.h"
#include "gs_fixture.h"
#include "platform/core/log.h"

namespace {

using namespace gstest;

class Priv : public GsTest {
  protected:
    void SetUp() override {
        GsTest::SetUp();
        gs->onInterrupt = [this] { interrupts++; };
    }
    uint64_t Csr() { return gs->ReadPrivileged(gspriv::kCsr); }
    int interrupts = 0;
};

TEST_F(Priv, EventsSetCsrAndInterruptOnlyWhenUnmasked) {
    EXPECT_EQ(gs->ReadPrivileged(gspriv::kImr), 0x7F00u); // all masked after reset
    W(gsreg::kFinish, 0);
    EXPECT_TRUE(Csr() & gscsr::kFinish);
    EXPECT_EQ(interrupts, 0);
    gs->WritePrivileged(gspriv::kImr, 0x7F00 & ~(1u << 9)); // unmask FINISH
    W(gsreg::kFinish, 0);
    EXPECT_EQ(interrupts, 1);
    gs->WritePrivileged(gspriv::kCsr, gscsr::kFinish); // write 1 to clear
    EXPECT_FALSE(Csr() & gscsr::kFinish);
    gs->WritePrivileged(gspriv::kCsr, 0);
    EXPECT_FALSE(Csr() & gscsr::kFinish);
    EXPECT_TRUE(Csr() & gscsr::kFifoEmpty);
}

TEST_F(Priv, SignalAndLabelMergeTheirIdsUnderTheMask) {
    gs->WritePrivileged(gspriv::kImr, 0x7F00 & ~(1u << 8));
    W(gsreg::kSignal, 0x12345678ull | (0x0000FFFFull << 32));
    EXPECT_EQ(gs->ReadPrivileged(gspriv::kSiglblid) & 0xFFFFFFFF, 0x5678u);
    W(gsreg::kSignal, 0xAB000000ull | (0xFF000000ull << 32));
    EXPECT_EQ(gs->ReadPrivileged(gspriv::kSiglblid) & 0xFFFFFFFF, 0xAB005678u);
    EXPECT_TRUE(Csr() & gscsr::kSignal);
    EXPECT_EQ(interrupts, 2);
    W(gsreg::kLabel, 0x00000042ull | (0xFFull << 32));
    EXPECT_EQ(gs->ReadPrivileged(gspriv::kSiglblid) >> 32, 0x42u);
    EXPECT_EQ(interrupts, 2);
}

TEST_F(Priv, VerticalBlankTogglesFieldAndRaisesVsint) {
    gs->WritePrivileged(gspriv::kImr, 0x7F00 & ~(1u << 11));
    const bool field = Csr() & gscsr::kField;
    gs->VBlankStart();
    EXPECT_NE(static_cast<bool>(Csr() & gscsr::kField), field);
    EXPECT_TRUE(Csr() & gscsr::kVsint);
    EXPECT_EQ(interrupts, 1);
    gs->VBlankEnd();
    gs->VBlankStart();
    EXPECT_EQ(static_cast<bool>(Csr() & gscsr::kField), field);
}

TEST_F(Priv, ResetBitClearsRegistersButKeepsMemory) {
    gs->memory().WritePixel(psm::kCt32, 0, 1, 0, 0, 0xDEADBEEF);
    W(gsreg::kFrame_1, Frame(5, 1, 0));
    gs->WritePrivileged(gspriv::kPmode, 3);
    gs->WritePrivileged(gspriv::kCsr, gscsr::kReset);
    EXPECT_EQ(gs->Register(gsreg::kFrame_1), 0u);
    EXPECT_EQ(gs->ReadPrivileged(gspriv::kPmode), 0u);
    EXPECT_EQ(gs->ReadPrivileged(gspriv::kImr), 0x7F00u);
    EXPECT_EQ(Px(0, 0), 0xDEADBEEFu);
}

TEST_F(Priv, BusAccessesByHalves) {
    gs->IoWrite32(kGsPrivBase + gspriv::kDispfb2, 0x1234);
    gs->IoWrite32(kGsPrivBase + gspriv::kDispfb2 + 4, 0x5678);
    EXPECT_EQ(gs->ReadPrivileged(gspriv::kDispfb2), 0x0000567800001234ull);
    EXPECT_EQ(gs->IoRead32(kGsPrivBase + gspriv::kDispfb2 + 4), 0x5678u);
    gs->IoWrite64(gspriv::kBgcolor, 0x00FF8040);
    EXPECT_EQ(gs->IoRead64(gspriv::kBgcolor), 0x00FF8040u);
    W(gsreg::kFinish, 0);
    gs->IoWrite32(kGsPrivBase + gspriv::kCsr, gscsr::kFinish);
    EXPECT_FALSE(gs->IoRead32(kGsPrivBase + gspriv::kCsr) & gscsr::kFinish);
}

} // namespace

#include "platform/machine.h"

namespace {

// Each register keeps the bits a write may change; an offset between the
// registers is reported with its value and changes nothing.
TEST_F(Priv, RegistersKeepTheirWritableBitsAndUnknownOnesAreReported) {
    const struct {
        uint32_t offset;
        uint64_t kept;
    } cases[] = {
        {gspriv::kPmode, ~0ull}, {gspriv::kDispfb2, ~0ull}, {gspriv::kBgcolor, ~0ull},
        {gspriv::kImr, 0x7F00},  {gspriv::kBusdir, 1},      {gspriv::kSiglblid, ~0ull},
    };
    for (const auto &c : cases) {
        gs->WritePrivileged(c.offset, ~0ull);
        EXPECT_EQ(gs->ReadPrivileged(c.offset), c.kept) << std::hex << c.offset;
    }
    zotest::ConsoleCapture capture;
    const uint32_t before = LogCount(LogKind::kMisuse);
    gs->WritePrivileged(0x0F0, 1);
    EXPECT_EQ(gs->ReadPrivileged(0x1020), 0u);
    EXPECT_EQ(LogCount(LogKind::kMisuse), before + 2);
    EXPECT_NE(
        capture.text().find("hw gs: engine misuse: write to unknown privileged register 0x00f0"),
        std::string::npos);
    EXPECT_NE(
        capture.text().find("hw gs: engine misuse: read of unknown privileged register 0x1020"),
        std::string::npos);
    EXPECT_EQ(gs->ReadPrivileged(gspriv::kBgcolor), ~0ull);
}

TEST(GsMachine, TheBootedMachineHoldsAGsAndItsDisplay) {
    hw::Machine *m = hw::Current();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->gs.LocalMemory(), nullptr);
    m->gs.memory().WritePixel(hw::psm::kCt32, 0, 1, 0, 0, 0x00123456);
    m->gs.WritePrivileged(hw::gspriv::kPmode, 2);
    m->gs.WritePrivileged(hw::gspriv::kDispfb2, 1 << 9);
    m->gs.WritePrivileged(hw::gspriv::kDisplay2, 0);
    m->display.Capture();
    ASSERT_EQ(m->display.width(), 1);
    EXPECT_EQ(m->display.Pixel(0, 0), 0x123456u);
    m->gs.WritePrivileged(hw::gspriv::kPmode, 0);
}

} // namespace
