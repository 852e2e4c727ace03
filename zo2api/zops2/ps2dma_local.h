#pragma once
// The DMA layer's state: the open tag, the scratchpad's stack top, the
// channels' tracking and debug switches (the ZoDma... globals name these
// fields) and the fast stack's saved pointer.
#include <cstdint>

#include "ps2dma.h"

struct Ps2DmaState {
    ZoDmaTag *openTag = nullptr;        // the tag most recently opened
    uint64_t *gifOpenTag = nullptr;     // the GIF tag whose NLOOP is still to be patched
    uint32_t sprTop = ZOSPR_BASE;       // first free scratchpad byte
    volatile uint32_t vif1BusyFlag = 0; // set by tracked chain starts, cleared on completion
    volatile uint32_t gifBusyFlag = 0;
    void *lastVif1Chain = nullptr, *prevVif1Chain = nullptr;
    void *lastGifChain = nullptr, *prevGifChain = nullptr;
    int walkRequest = 0, resetRequest = 0, restart = 1, walkLevel = 0;
    uint32_t walkBreak = 0;
    uint32_t savedStack = 0; // one slot: fast-stack runs do not nest
    uint64_t vif1StoppedSince =
        0; // bus cycle a tracked chain's stopped channel was first seen; 0 none
    // A tracked chain's started channel: where it was last seen to move
    // (TADR, MADR, QWC), since which bus cycle and host millisecond.
    uint32_t vif1Seen[3] = {};
    uint64_t vif1StillSince = 0; // 0: not yet seen
    int64_t vif1StillHostMs = 0;
    void Reset() { *this = Ps2DmaState{}; }
};
extern Ps2DmaState ps2dma;
