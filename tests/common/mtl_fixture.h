#pragma once
// Materials over a small display, a texture table and a fresh renderer: the packet memory and
// the nine standard streams, the material system reset with its defaults;
// all of it shut down again when the test ends.
#include "ps2video.h"
#include "tex_fixture.h"
#include "zoapi.h"
#include "zomtl.h"
#include "zorndr.h"

namespace zotest {

class MtlSystem : public TexTable {
  protected:
    static constexpr int kPacketBytes = 256 * 1024;
    void SetUp() override {
        ZoApiInit();
        ZoTimeInit();
        ZoVideoInit(64, 32, 0, 0, 2);
        TexTable::SetUp();
        packets_ = static_cast<uint8_t *>(ZO_MALLOC(kPacketBytes)); // DMA-visible
        uint8_t *top = packets_;
        ZoRndrBuildStatePackets();
        ZoRndrStreamInit(kPacketBytes, &top);
        ZoMtlReset();
    }
    void TearDown() override {
        ZoMtlShutdown();
        ZoRndrCurrentStream = nullptr;
        ZoRndrDepthPacketOff();
        TexTable::TearDown();
        ZO_FREE(packets_);
        ZoRndrPacketCursor = nullptr; // nothing writes into the freed buffer
        ZoVideoSwapModeHw(2);
        ZoVideoRemoveHandlers();
        ZoTimerRemove(0);
        ZoTimerRemove(1);
        ZoApiInit();
    }
    uint8_t *packets_ = nullptr;
};

} // namespace zotest
