#pragma once
// The memory-file module's state: the slots, the block frames of the typed
// reader and writer, and the address tables; MAX_FILE_ADDRESS names the
// tables' row count.
#include <cstdint>

#include "zomemfile.h"

struct ZoMemFileState {
    ZoMemFile files[ZOMEMFILE_SLOTS] = {};
    ZoBlockFrame readFrames[ZOFILE_BLOCK_DEPTH] = {};
    ZoBlockFrame writeFrames[ZOFILE_BLOCK_DEPTH] = {};
    int readDepth = 1;
    int writeDepth = 1;
    int maxFileAddress = 0;              // rows of each address table
    FILE_ADDRESS *pointerRows = nullptr; // where a pointer to an address was written
    FILE_ADDRESS *objectRows = nullptr;  // where the object at an address begins
    int pointerCount = 0;
    int objectCount = 0;
};
extern ZoMemFileState zomemfile;

// Back to the start state.
void ZoMemFileStateReset();
