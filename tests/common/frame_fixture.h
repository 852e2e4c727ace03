#pragma once
// A whole frame on the model: the material system over a w x h display with
// its own texture table, a started renderer, VU1's double buffers set (and,
// when asked, the matrix set-up program resident) as the console's start-up
// leaves them, and a camera; the drawn picture read back from video memory.
#include <vector>

#include "mtl_fixture.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "view_camera.h"
#include "zorndr.h"
#include "zorndr_vu1.h"
#include "zotex.h"

namespace zotest {

class FrameSystem : public MtlSystem {
  protected:
    static constexpr int kHalf = 96 * 1024;
    FrameSystem(int w, int h, bool lowerResident) : w_(w), h_(h), lowerResident_(lowerResident) {}
    void SetUp() override {
        MtlSystem::SetUp();
        ZoVideoInit(w_, h_, 0, 0x30, 2);
        RenewTable(32);
        ZoVideoSetSwapMode(2);
        rndrPool_ = ZO_MALLOC(2 * kHalf + 512);
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(rndrPool_));
        ZoRndrInit(kHalf, &top, top + 2 * kHalf + 512);
        alignas(16) static uint32_t chain[12];
        const uint32_t words[12] = {ZODMA_CALL << 28,
                                    uint32_t(uintptr_t(ZoRndrProgramBlock(3))),
                                    0,
                                    0,
                                    ZODMA_CNT << 28,
                                    0,
                                    0x03000100,
                                    0x02000180,
                                    ZODMA_END << 28,
                                    0,
                                    0,
                                    0};
        for (int i = 0; i < 12; i++)
            chain[i] = words[i];
        ZoDmaVif1SendChainNoIrq(lowerResident_ ? chain : chain + 4, 1);
        while (ZoDmaVif1Busy())
            hw::kernel::Poll();
        camera_ = ViewCameraUp();
    }
    void TearDown() override {
        ViewCameraDown(camera_);
        ZoRndrVu1Unregister();
        ZoRndrSceneReset();
        ZoRndrShutdown();
        ZoMtlShutdown();
        MtlSystem::TearDown();
        ZO_FREE(rndrPool_);
        hw::gfx::ResetPath();
    }
    // Runs the frame's chain to its end and reads the draw buffer the frame
    // began with (its FRAME register value), red in the lowest byte.
    std::vector<uint32_t> FinishedPicture(uint64_t draw) const {
        while (ZoDmaVif1Poll()) {
        }
        hw::gfx::WaitPaths();
        hw::GsMemory &mem = hw::Current()->gs.memory();
        const uint32_t fbp = uint32_t(draw & 0x1FF), fbw = uint32_t(draw >> 16 & 0x3F);
        const uint32_t psm = uint32_t(draw >> 24 & 0x3F);
        std::vector<uint32_t> px;
        for (int y = 0; y < h_; y++)
            for (int x = 0; x < w_; x++)
                px.push_back(mem.ReadPixel(psm, fbp * 32, fbw, uint32_t(x), uint32_t(y)) &
                             0xFFFFFF);
        return px;
    }
    int w_, h_;
    bool lowerResident_;
    void *rndrPool_ = nullptr;
    ZoCamera *camera_ = nullptr;
};

} // namespace zotest
