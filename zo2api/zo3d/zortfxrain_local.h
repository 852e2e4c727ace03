#pragma once
// The rain target's state.
#include "zortfxrain.h"

struct ZoRtFxRainState {
    ZoRtFxRainMtls mtls = {};
};
extern ZoRtFxRainState ZoRtFxRainData;
void ZoRtFxRainModuleReset();
