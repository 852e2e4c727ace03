#pragma once
// The start-up's state: the engine heap it made once and the archives the
// token list names.
#include "zoheap.h"

struct Ps2ApiState {
    int heapCreated = 0;
    ZoHeap *engineHeap = nullptr;             // over the system heap, once made
    const char *defaultArchiveName = nullptr; // from the token list; may be null
    const char *soundArchiveName = nullptr;   // may be null
    void Reset() { *this = Ps2ApiState{}; }
};
extern Ps2ApiState ps2api;
