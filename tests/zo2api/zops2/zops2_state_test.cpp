/*
 * Checks that ZoPs2StateReset puts the state of each listed module back to its start values. Every
 * case pairs a function that disturbs a module with one that checks its start state, and the
 * parameterised tests pass both to a shared helper along with the reset. A module or field added
 * to the reset needs its own disturbance and check here, since a field left undisturbed would pass
 * without being reset.
 */
#include "zo2api/zops2/zops2_state.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "reset_case.h"
#include "ps2api.h"
#include "ps2clip.h"
#include "ps2dma.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "vu1man.h"
#include "zopad.h"
#include "zo2api/zops2/ps2api_local.h"
#include "zo2api/zops2/ps2clip_local.h"
#include "zo2api/zops2/ps2ctl_local.h"
#include "zo2api/zops2/ps2dma_local.h"
#include "zo2api/zops2/ps2iop_local.h"
#include "zo2api/zops2/ps2txtr_local.h"
#include "zo2api/zops2/ps2video_local.h"
#include "zo2api/zops2/vu1man_local.h"

namespace {

using zotest::ResetCase;

// Gives the cases a real non-null address. The DMA case opens a tag in it, which takes 16 aligned
// bytes, so it cannot be a made-up pointer.
alignas(16) uint8_t tagBuffer[32];
// A marker to be compared with null; no memory stands behind it, so it must not be dereferenced.
ZoHeap *const kSomeHeap = reinterpret_cast<ZoHeap *>(uintptr_t(0x00200000));

const ResetCase kModules[] = {
    {"ps2api",
     [] {
         ps2api.heapCreated = 1;
         ps2api.engineHeap = kSomeHeap;
         ps2api.defaultArchiveName = "a.dat";
         ps2api.soundArchiveName = "s.dat";
     },
     [] {
         EXPECT_EQ(ps2api.heapCreated, 0);
         EXPECT_EQ(ps2api.engineHeap, nullptr);
         EXPECT_EQ(ps2api.defaultArchiveName, nullptr);
         EXPECT_EQ(ps2api.soundArchiveName, nullptr);
     }},
    {"ps2iop",
     [] {
         ZoIopProfiler = 1;
         ZoIopProfilerMissing = 1;
         ps2iop.modulesLoaded = 1;
     },
     [] {
         EXPECT_EQ(ZoIopProfiler, 0);
         EXPECT_EQ(ZoIopProfilerMissing, 0);
         EXPECT_EQ(ps2iop.modulesLoaded, 0);
     }},
    {"ps2video",
     [] {
         // Installs real handlers and takes a lock, so the reset has to undo kernel registrations
         // and nesting as well as plain variables.
         ZoVideoInstallHandlers();
         ZoVBlankStartLock();
         ZoVideoSetField(1);
         ZoVideo.hwSwapMode = 4;
         ZoVideo.governor = 0;
         ZoVideoVBlankCount = 7;
         ZoVideoDisp[1][3] = 0x1234;
         ZoGifOpenTag = reinterpret_cast<uint64_t *>(tagBuffer);
         ps2video.gifBudget = 0;
         ps2video.tiled.tile = 2;
     },
     [] {
         // The kernel no longer holds the handlers: installing again takes them anew.
         EXPECT_EQ(ps2video.handlersInstalled, 0);
         EXPECT_EQ(ps2video.vblankStart.installed, 0);
         EXPECT_EQ(ps2video.vblankStart.nest, 0);
         // -1 stands for no handler, as 0 would not differ from a cleared field.
         EXPECT_EQ(ps2video.vblankStart.handler, -1);
         EXPECT_EQ(ps2video.vif1Handler, -1);
         EXPECT_EQ(ps2video.gifBudget, Ps2VideoState::kGifBudget);
         EXPECT_EQ(ZoVideo.field, 0);
         // Several start values are not zero: swap mode 2, governor 1 and tile -1. Clearing the
         // memory to zero would therefore not be a correct reset.
         EXPECT_EQ(ZoVideo.hwSwapMode, 2);
         EXPECT_EQ(ZoVideo.governor, 1);
         EXPECT_EQ(ZoVideo.width, 0);
         EXPECT_EQ(ZoVideoVBlankCount, 0);
         EXPECT_EQ(ZoVideoDisp[1][3], 0u);
         EXPECT_EQ(ZoVideoDraw, nullptr);
         EXPECT_EQ(ZoGifOpenTag, nullptr);
         EXPECT_EQ(ps2video.tiled.tile, -1);
         EXPECT_EQ(ps2video.capture.index, nullptr);
     }},
    {"vu1man", [] { vu1man.chains[0] = reinterpret_cast<uint32_t *>(tagBuffer); },
     [] {
         // Starts at -1 so that the 0 checked below proves the call wrote a length even without a
         // chain.
         int qwc = -1;
         EXPECT_EQ(ZoVu1DefaultChain(0, &qwc), nullptr);
         EXPECT_EQ(qwc, 0);
     }},
    {"ps2dma",
     [] {
         // Leaves a scratch allocation and an open tag behind, the kind of half-finished work a
         // reset must drop.
         ASSERT_NE(ScratchAlloc(64), nullptr);
         ZoDmaTagOpenCnt(tagBuffer);
         ZoDmaRestart = 0;
         ZoDmaWalkLevel = 3;
         ZoDmaLastGifChain = tagBuffer;
     },
     [] {
         // Even with nothing allocated the free space is four bytes less than the whole
         // scratchpad.
         EXPECT_EQ(ScratchFreeSpace(), int(ZOSPR_SIZE) - 4);
         EXPECT_EQ(ZoDmaOpenTag, nullptr);
         EXPECT_EQ(ZoDmaRestart, 1);
         EXPECT_EQ(ZoDmaWalkLevel, 0);
         EXPECT_EQ(ZoDmaLastGifChain, nullptr);
         EXPECT_EQ(ZoDmaVif1BusyFlag, 0u);
     }},
    {"ps2ctl",
     [] {
         ZoLanguage = 4;
         ZoPadSetReplayAbortMask(0x10);
         ps2ctl.replayEnded = 1;
     },
     [] {
         EXPECT_EQ(ZoLanguage, 1);
         EXPECT_EQ(ps2ctl.replayAbortMask, 0xFFFFu);
         EXPECT_EQ(ZoPadReplayEnded(), 0);
         EXPECT_EQ(ps2ctl.record, nullptr);
     }},
    {"ps2clip",
     [] {
         ps2clip.buffers[0].count = 1;
         // Shifts the outcode history through the module's own call, and the reset must clear it
         // along with the buffer choice.
         ZoClipOutcode(0);
         ZoClipOutcode(0);
         ps2clip.current = 1;
     },
     [] {
         EXPECT_EQ(ps2clip.current, 0);
         EXPECT_EQ(ps2clip.outcodes, 0u);
         EXPECT_EQ(ps2clip.buffers[0].count, 0);
     }},
    {"ps2txtr",
     [] {
         ZoTexSetTrilinearMin(9);
         ps2txtr.lowMark = 0x1000;
         // The reservation moves the allocation state as a real user would. After the reset no
         // reservation may be left and the cursor must be at ZOTEX_VRAM_BLOCKS again.
         ASSERT_NE(ZoTexReserve(2048, nullptr), 0u);
     },
     [] {
         EXPECT_EQ(ZoTexGetTrilinearMin(), 5);
         EXPECT_EQ(ZoTexReservations(), 0);
         EXPECT_EQ(ZoTexVramLowMark(), 0u);
         EXPECT_EQ(ps2txtr.accCursor, ZOTEX_VRAM_BLOCKS);
         EXPECT_EQ(ps2txtr.accEnabled, 1);
     }},
};

class Ps2StateReset : public testing::TestWithParam<ResetCase> {};

TEST_P(Ps2StateReset, BringsTheModuleBackToItsStartState) {
    // Resets once before the case runs, so that whatever earlier tests left behind cannot
    // influence the result.
    ZoPs2StateReset();
    zotest::ExpectResetRestores(GetParam(), ZoPs2StateReset);
}

// Twice over leaves the same start: the reset needs no earlier start-up.
TEST_P(Ps2StateReset, IsTheSameTwiceOver) {
    zotest::ExpectResetRestores(GetParam(), [] {
        ZoPs2StateReset();
        ZoPs2StateReset();
    });
}

// Makes one instance of both tests for each module and takes its name from the case, so a failure
// names the module.
INSTANTIATE_TEST_SUITE_P(Modules, Ps2StateReset, testing::ValuesIn(kModules),
                         zotest::ResetCaseName);

} // namespace
