#pragma once
// Geometry objects' state: the list of heap-built objects.
#include <cstdint>

#include "zogobj.h"

struct ZoGobjState {
    ZoGobj *heapHead = nullptr; // heap-built objects, newest first
    bool started = false;
    int32_t serialCounter = 0; // the next heap-built element's serial
};
extern ZoGobjState ZoGobjData;
// The start state, as before start-up: no list (what it held is not freed).
void ZoGobjModuleReset();
