#pragma once
// High memory's state: the region given and the circle of free blocks.
#include "zomemhi.h"

struct ZoMemHiState {
    int initialised = 0;
    ZoHighBlock *rover = nullptr; // the search starts after it; null while no block is free
    ZoHighBlock *regionStart = nullptr, *regionEnd = nullptr; // the region given, in whole units
};
extern ZoMemHiState zomemhi;

// Back to the start state.
void ZoMemHiStateReset();
