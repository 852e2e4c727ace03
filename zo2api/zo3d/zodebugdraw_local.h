#pragma once
// Debug drawing's state: the wrap box and the sway scales.
#include "zodebugdraw.h"

struct ZoDebugDrawState {
    ZoWrapBox wrap = {};             // ZoWrap
    float swayAmplitudeScale = 1.0f; // ZoSwayAmplitudeScale
    float swayRateScale = 1.0f;      // ZoSwayRateScale
};
extern ZoDebugDrawState ZoDebugDrawData;
void ZoDebugDrawModuleReset(); // the start state: an empty box, scales 1
