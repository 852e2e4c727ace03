#pragma once
// Tracked memory's state: the live list, the counters and the pools in
// force; ZoMemStackCurrent names the installed stack pool.
#include <cstdint>

#include "zomem.h"

struct ZoMemState {
    ZoMemStack *stackCurrent = nullptr;   // the installed stack pool, or null
    ZoMemBlockHeader *liveHead = nullptr; // newest live block
    int32_t total = 0;      // requested bytes of live tracked blocks and untracked heap blocks
    int32_t counter = 0;    // sequence number of the next tracked block
    ZoHeap *heap = nullptr; // installed engine heap, or null
    uint32_t *externalCursor = nullptr; // non-null while the external pool is active
    uint32_t externalLimit = 0;
};
extern ZoMemState zomem;

// Back to the start state.
void ZoMemStateReset();
