// The movie sound: PCM from the decoding layer's audio ring goes by SIF DMA
// into a ring in the sub-processor's memory, which the sound library plays
// in a loop with its block transfer.
#include <algorithm>

#include "platform/api.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zofmv.h"
#include "zofmv_local.h"

namespace {
constexpr uint32_t kUnit = 1024;

// Copies n bytes from main memory into the ring at an offset, retrying
// until the DMA layer takes the request.
void Send(const uint8_t *src, uint32_t offset, uint32_t n) {
    if (!n)
        return;
    hw::SifDmaTransfer t = {src, ZoFmv.audioRing + offset, n, 0};
    while (!hw::sif::SetDma(&t, 1))
        hw::kernel::Spend(256);
}
} // namespace

void FmvAudioInit(int kind) {
    ZoFmv.audioKind = 0;
    ZoFmv.audioRing = ZoFmv.audioSize = 0;
    if (kind == 1) {
        ZoFmv.audioRing = hw::iop::HeapAlloc(FMV_AUDIO_RING);
        if (!ZoFmv.audioRing)
            ZO_ERROR("Failed to allocated IOP memory");
        else {
            ZoFmv.audioKind = 1;
            ZoFmv.audioSize = FMV_AUDIO_RING;
        }
    } else if (kind) {
        ZO_DEBUGMSG("Only PCM audio supported in FMV player at present");
    }
    ZoFmv.audioPlaying = 0;
    ZoFmv.audioSent = 0;
    ZoFmv.audioWrite = 0;
    ZoFmv.audioAhead = 0;
    ZoFmv.audioPlayed = 0;
}

int FmvAudioFeed(uint8_t *ring, uint32_t size, uint32_t read, uint32_t available, void *) {
    if (ZoFmv.audioKind != 1 || !ring || !size)
        return 0;
    const uint32_t rsize = ZoFmv.audioSize;
    uint32_t space[2] = {0, 0}; // up to the ring's end, then from its start
    uint32_t free;
    if (ZoFmv.audioPlaying) {
        // The play address tells how far the player went since the last
        // look; what was sent and not yet played stays, with a unit between.
        const uint32_t play =
            uint32_t(hw::sd::Remote(hw::sd::kSdBlockTransStatus, 0, 0, 0, 0)) & 0xFFFFFF;
        const uint32_t at =
            play >= ZoFmv.audioRing ? (play - ZoFmv.audioRing) % rsize : ZoFmv.audioPlayed;
        const uint32_t played = (at + rsize - ZoFmv.audioPlayed) % rsize;
        ZoFmv.audioPlayed = at;
        ZoFmv.audioAhead = ZoFmv.audioAhead > played ? ZoFmv.audioAhead - played : 0;
        free = rsize - kUnit > ZoFmv.audioAhead ? rsize - kUnit - ZoFmv.audioAhead : 0;
    } else {
        free = rsize > ZoFmv.audioSent ? rsize - ZoFmv.audioSent : 0;
    }
    free &= ~(kUnit - 1);
    space[0] = std::min(free, rsize - ZoFmv.audioWrite);
    space[1] = ZoFmv.audioPlaying ? free - space[0] : 0;
    const uint32_t data = std::min(available, size) & ~(kUnit - 1);
    uint32_t amount = std::min(space[0] + space[1], data);
    const uint32_t copied = amount;
    uint32_t from = read % size;
    while (amount) {
        const uint32_t room = ZoFmv.audioWrite < rsize ? rsize - ZoFmv.audioWrite : 0;
        uint32_t n = std::min({amount, size - from, room});
        if (!n)
            break;
        Send(ring + from, ZoFmv.audioWrite, n);
        from = (from + n) % size;
        ZoFmv.audioWrite = (ZoFmv.audioWrite + n) % rsize;
        amount -= n;
    }
    ZoFmv.audioSent += copied - amount;
    ZoFmv.audioAhead += copied - amount;
    return int(copied - amount);
}

bool FmvAudioIsPrimed() {
    return ZoFmv.audioKind != 1 || ZoFmv.audioSent >= FMV_AUDIO_RING;
}

void FmvAudioStart() {
    if (ZoFmv.audioKind != 1)
        return;
    hw::sd::Remote(hw::sd::kSdBlockTrans, 0, hw::sd::kSdBlockLoop, ZoFmv.audioRing,
                   ZoFmv.audioSize & ~(kUnit - 1));
    ZoFmv.audioPlaying = 1;
}

void FmvAudioSetVolume(float v) {
    if (ZoFmv.audioKind != 1)
        return;
    const uint32_t level = uint32_t(int(v * 32767.0f)) & 0xFFFF;
    hw::sd::Remote(hw::sd::kSdSetParam, hw::sd::kSdParamBlockVolL, level, 0, 0);
    hw::sd::Remote(hw::sd::kSdSetParam, hw::sd::kSdParamBlockVolR, level, 0, 0);
}

void FmvAudioEnd() {
    if (ZoFmv.audioKind == 1) {
        FmvAudioSetVolume(0.0f);
        hw::sd::Remote(hw::sd::kSdBlockTrans, 0, hw::sd::kSdBlockStop, 0, 0);
        hw::iop::HeapFree(ZoFmv.audioRing);
    }
    ZoFmv.audioSize = 0;
    ZoFmv.audioRing = 0;
    ZoFmv.audioPlaying = 0;
}
