#pragma once
// Quick fonts' state: the default font and the mode and coordinate stacks.
#include <cstdint>

#include "zoqfnt.h"

struct ZoQFntState {
    ZoQFnt *defaultFont = nullptr; // ZoQFntDefault
    uint32_t mode = 0;
    uint32_t modeStack[ZOQFNT_STACK] = {};
    int modeDepth = 0;
    int coordMode = 0;
    int coordStack[ZOQFNT_STACK] = {};
    int coordDepth = 0;
    float xf = 1.0f, yf = 1.0f, xo = 0.0f, yo = 0.0f;
    float widthFactor = 1.0f, heightFactor = 1.0f;
    float spaceOverride = 0.0f;
    int defaultCreated = 0;
};
extern ZoQFntState ZoQFntData;
// The start state, as before start-up: no default font (nothing is
// released), the modes cleared. ZoQFntShutdown releases the font first.
void ZoQFntModuleReset();
