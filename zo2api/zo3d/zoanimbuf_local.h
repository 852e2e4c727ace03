#pragma once
// The joint scratch buffer's state.
#include "zoanimbuf.h"

struct ZoAnimBufferState {
    ZoAnimBuffer *defaultBuffer = nullptr; // ZoAnimDefaultBuffer
};
extern ZoAnimBufferState ZoAnimBufferData;
void ZoAnimBufferModuleReset(); // the start state: no default buffer
