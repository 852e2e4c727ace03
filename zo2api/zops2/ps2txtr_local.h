#pragma once
// The texture layer's video-memory state: the reservation stack growing up
// from the end of the video buffers, the accommodation area's cursor and the
// trilinear switch.
#include <cstdint>

#include "ps2txtr.h"

struct Ps2TxtrState {
    uint32_t lowMark = 0;                    // first free block above the reservations
    uint32_t stack[ZOTEX_RESERVATIONS] = {}; // low marks before each reservation
    int held = 0;                            // reservations made
    uint32_t layoutMark = 0;                 // next fixed address of a level layout
    uint32_t accLimit = ZOTEX_VRAM_BLOCKS, accCursor = ZOTEX_VRAM_BLOCKS; // fills downward
    int accEnabled = 1;
    int trilinearMin = 5;
    void Reset() { *this = Ps2TxtrState{}; }
};
extern Ps2TxtrState ps2txtr;
