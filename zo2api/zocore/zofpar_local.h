#pragma once
// The text-file parser's state: its three records and their read buffers.
#include <cstdint>

#include "zofpar.h"

struct ZoFParModuleState {
    ZoFPar records[ZOFPAR_MAX] = {};
    uint8_t buffers[ZOFPAR_MAX][ZOFPAR_BUFFER_SIZE] = {};
    ZoFParHandler unknownWordHandler = nullptr;
    int lastWordStart = 0; // shared by all parsers
};
extern ZoFParModuleState zofpar;

// Back to the start state.
void ZoFParStateReset();
