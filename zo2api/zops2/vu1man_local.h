#pragma once
// The microprogram loader's state: its two upload chains, built once in
// permanent DMA memory.
#include <cstdint>

struct Vu1ManState {
    uint32_t *chains[2] = {}; // null until first built
    void Reset() { *this = Vu1ManState{}; }
};
extern Vu1ManState vu1man;
