// The graphics library's video mode is the machine's: the default display
// set-up reads the mode the machine holds.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/machine.h"

namespace {

TEST(MachineGraphicsMode, TheDefaultDisplayReadsTheMachinesMode) {
    hw::Machine &m = *hw::Current();
    const hw::GraphicsMode kept = m.graphicsMode;
    hw::gfx::DisplaySetup ntsc{}, pal{};
    m.graphicsMode = {2, 1, 1}; // NTSC, field output, interlaced
    hw::gfx::DefaultDisplay(0, 640, 224, 0, 0, &ntsc);
    m.graphicsMode = {3, 0, 1}; // PAL, frame output, interlaced
    hw::gfx::DefaultDisplay(0, 640, 224, 0, 0, &pal);
    m.graphicsMode = kept;
    EXPECT_EQ(ntsc.display & 0xFFF, 636u); // first visible clock
    EXPECT_EQ(pal.display & 0xFFF, 656u);
    EXPECT_EQ(ntsc.display >> 12 & 0x7FF, 50u); // first visible line
    EXPECT_EQ(pal.display >> 12 & 0x7FF, 72u);
    // Field output shows each buffer line once a field: the area counts frame lines.
    EXPECT_EQ(ntsc.display >> 44 & 0x7FF, 2u * 224 - 1);
    EXPECT_EQ(pal.display >> 44 & 0x7FF, 224u - 1);
    EXPECT_EQ(ntsc.smode2, 3u);
    EXPECT_EQ(pal.smode2, 1u);
}

} // namespace
