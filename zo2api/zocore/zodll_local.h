#pragma once
// The code-module loader's state.
#include "zodat.h"

struct ZoDllState {
    ZoDat *archive = nullptr; // where modules are loaded from
    int count = 0;            // modules loaded
};
extern ZoDllState zodll;

// Back to the start state.
void ZoDllStateReset();
