#pragma once
// The frame cycle's state; ZoFrame names its frame record.
#include "zoapi.h"

struct ZoApiState {
    ZoFrameState frame = {};
    ZoFrameEndFn frameEndCallback = nullptr; // handed to the renderer's frame end
};
extern ZoApiState zoapi;

// Back to the start state.
void ZoApiStateReset();
