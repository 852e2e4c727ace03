/*
 * Moves the console-side globals of the renderer, display lists, portals and camera away from
 * their start state and expects a reset to bring them back. Each kModules entry names a module and
 * pairs a function that spoils some of its values with one that checks the start values.
 * ExpectResetRestores takes an entry and the reset to try, so one table serves both
 * Zo3dPs2StateReset and the library-wide Zo3dStateReset. The values are shared by the whole
 * process, so an entry must not rely on what another one left.
 */
#include "zo2api/zo3d/ps2/zo3d_ps2_state.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "reset_case.h"
#include "zo2api/zo3d/ps2/zocamera_ps2_local.h"
#include "zo2api/zo3d/ps2/zodlist_ps2_local.h"
#include "zo2api/zo3d/ps2/zoportal_ps2_local.h"
#include "zo2api/zo3d/ps2/zorndr_local.h"
#include "zo2api/zo3d/zo3d_state.h"
#include "zodlist.h"
#include "zomath.h"
#include "zoportal.h"
#include "zorndr.h"

namespace {

using zorndr::rndr;
using zotest::ResetCase;

// The comparison is exact, as a reset stores 1 and 0 and does not calculate them; a NaN in any
// cell gives false.
bool IsIdentity(const VuMtx &m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

// Lends a non-null address to the pointers being spoilt; its contents are not used.
alignas(16) uint8_t someBytes[64];

const ResetCase kModules[] = {
    {"renderer_streams",
     [] {
         ZoRndrDrawEnabled = 0;
         ZoRndrStreamSorting = 0;
         ZoRndrDmaCheckEnabled = 1;
         ZoRndrPacketCursor = someBytes;
         ZoRndrMainStream = &rndr.stream.records[0];
         rndr.stream.streamCount = 3;
         rndr.stream.records[2].tail = reinterpret_cast<uint32_t *>(someBytes);
     },
     [] {
         // The start state is not all zeros: drawing and stream sorting begin switched on, so
         // clearing the memory would not be enough.
         EXPECT_EQ(ZoRndrDrawEnabled, 1);
         EXPECT_EQ(ZoRndrStreamSorting, 1);
         EXPECT_EQ(ZoRndrDmaCheckEnabled, 0);
         EXPECT_EQ(ZoRndrPacketCursor, nullptr);
         EXPECT_EQ(ZoRndrMainStream, nullptr);
         EXPECT_EQ(rndr.stream.streamCount, 0);
         EXPECT_EQ(rndr.stream.records[2].tail, nullptr);
     }},
    {"renderer_state",
     [] {
         rndr.state.mtxId = 4;
         rndr.state.frameId = 2;
         rndr.state.specScale = 3.0f;
         rndr.state.postView.m[0][0] = 2.0f;
         rndr.state.specDir.z = -1.0f;
         rndr.state.pk.depth[0][0] = 0xAB;
     },
     [] {
         // These ids start at -1, as 0 would fail here. The scissor id, specUnscaled and
         // specColour are checked as well, though the function above leaves them alone.
         EXPECT_EQ(rndr.state.mtxId, -1);
         EXPECT_EQ(rndr.state.frameId, -1);
         EXPECT_EQ(rndr.state.scissorId, -1);
         EXPECT_EQ(rndr.state.specScale, 1.0f);
         EXPECT_TRUE(IsIdentity(rndr.state.postView));
         EXPECT_TRUE(IsIdentity(rndr.state.specUnscaled));
         EXPECT_EQ(rndr.state.specDir.z, 1.0f);
         EXPECT_EQ(rndr.state.specColour[0], 1.0f);
         EXPECT_EQ(rndr.state.pk.depth[0][0], 0u);
     }},
    {"renderer_frame",
     [] {
         ZoRndrSwayPause = 1;
         ZoRndrClearRequest = 1;
         rndr.frame.started = 1;
         rndr.frame.wobbleRows = 5;
         ZoRndrFrameBufferInit(2);
     },
     [] {
         EXPECT_EQ(ZoRndrSwayPause, 0);
         EXPECT_EQ(ZoRndrClearRequest, 0);
         EXPECT_EQ(rndr.frame.started, 0);
         EXPECT_EQ(ZoRndrWobbleRows(), 0);
         EXPECT_EQ(rndr.frame.frameBuffer.mode, 0);
     }},
    {"renderer_scene",
     [] {
         rndr.scene.inScene = 1;
         rndr.scene.fieldStep = 3;
     },
     [] {
         EXPECT_EQ(rndr.scene.inScene, 0);
         // The start value is 8, so a reset that only zeroed the scene record would fail here.
         EXPECT_EQ(rndr.scene.fieldStep, 8);
     }},
    {"renderer_ot",
     [] {
         rndr.ot.firstAdd = 0;
         rndr.ot.nodesFree = 1;
         rndr.ot.initialised = 1;
         rndr.ot.depths[7] = 2.0f;
     },
     [] {
         EXPECT_EQ(rndr.ot.firstAdd, 1);
         // The whole pool counts as free again, up from the single node set above.
         EXPECT_EQ(rndr.ot.nodesFree, zorndr::OtState::kNodes);
         EXPECT_EQ(rndr.ot.initialised, 0);
         EXPECT_EQ(rndr.ot.depths[7], 0.0f);
     }},
    {"renderer_burst",
     [] {
         rndr.burst.burst.count = 3;
         rndr.burst.burst.matrices = nullptr;
         // Two entries past the start, so a reset that forgets the cursor is noticed.
         rndr.burst.burst.clipCursor = rndr.burst.defaultClips + 2;
     },
     [] {
         // The cursors point into the record's own default buffers again.
         const zorndr::BurstState &b = rndr.burst;
         EXPECT_EQ(b.burst.gobj, nullptr);
         EXPECT_EQ(b.burst.count, 0);
         EXPECT_EQ(b.burst.matrices, b.defaultMatrices);
         EXPECT_EQ(b.burst.matrixCursor, b.defaultMatrices);
         EXPECT_EQ(b.burst.clips, b.defaultClips);
         EXPECT_EQ(b.burst.clipCursor, b.defaultClips);
         // The pointers list shares the storage of defaultMatrices; the types differ, hence the
         // comparison as const void *.
         EXPECT_EQ(static_cast<const void *>(b.burst.pointers), b.defaultMatrices);
     }},
    {"renderer_others",
     [] {
         ZoRndrSceneClipHint = 2;
         ZoRndrRowSet = 1;
         ZoRndrStatPendingUploads = 5;
         rndr.screenCopy.made = 1;
         rndr.screenCopy.copyTexture = 3;
         rndr.shadow.stencilCount = 2;
         rndr.clip.shapes[1].built = 1;
         rndr.draw2d.debugCount = 9;
         rndr.vu1.blocks[3] = reinterpret_cast<uint32_t *>(someBytes);
     },
     [] {
         EXPECT_EQ(ZoRndrSceneClipHint, 0);
         EXPECT_EQ(ZoRndrRowSet, 0);
         EXPECT_EQ(ZoRndrStatPendingUploads, 0u);
         EXPECT_EQ(rndr.screenCopy.made, 0);
         EXPECT_EQ(rndr.screenCopy.copyTexture, -1);
         EXPECT_EQ(rndr.shadow.stencilCount, 0);
         EXPECT_EQ(rndr.clip.shapes[1].built, 0);
         EXPECT_EQ(rndr.draw2d.debugCount, 0);
         EXPECT_EQ(rndr.vu1.blocks[3], nullptr);
     }},
    {"dlist_ps2",
     [] {
         ZoDListPS2Cursor = nullptr;
         ZoDListPS2CursorEnd = someBytes;
     },
     [] {
         // This is the address of the renderer's cursor, not its value: advancing the cursor
         // through it moves ZoRndrPacketCursor itself.
         EXPECT_EQ(ZoDListPS2Cursor, &ZoRndrPacketCursor);
         EXPECT_EQ(ZoDListPS2CursorEnd, nullptr);
     }},
    {"portal_ps2",
     [] {
         ZoPortalVisBits[0] = 0xFF;
         // The first and the last byte are set, so a reset that clears only the front of the array
         // fails.
         ZoPortalVisBits[sizeof ZoPortalVisBits - 1] = 1;
     },
     [] {
         EXPECT_EQ(ZoPortalVisBits[0], 0);
         EXPECT_EQ(ZoPortalVisBits[sizeof ZoPortalVisBits - 1], 0);
     }},
    {"camera_ps2", [] { cameraPs2.loaded[1].m[3][2] = 5.0f; },
     [] {
         EXPECT_TRUE(IsIdentity(cameraPs2.loaded[0]));
         EXPECT_TRUE(IsIdentity(cameraPs2.loaded[1]));
     }},
};

class Zo3dPs2StateResetTest : public testing::TestWithParam<ResetCase> {};

TEST_P(Zo3dPs2StateResetTest, BringsTheModuleBackToItsStartState) {
    // Removes what earlier tests left, so that the entry begins from the start state.
    Zo3dPs2StateReset();
    zotest::ExpectResetRestores(GetParam(), Zo3dPs2StateReset);
}

// The 3D library's reset takes its console side with it.
TEST_P(Zo3dPs2StateResetTest, TheLibraryResetResetsItToo) {
    // The console-side reset is not called directly here, so an entry passes only if
    // Zo3dStateReset reaches its state.
    zotest::ExpectResetRestores(GetParam(), Zo3dStateReset);
}

INSTANTIATE_TEST_SUITE_P(Modules, Zo3dPs2StateResetTest, testing::ValuesIn(kModules),
                         zotest::ResetCaseName);

} // namespace
