#pragma once
// The render-target screen effects' state.

struct ZoRtFxState {
    int made = 0; // the effect set is made (by the hardware start-up)
};
extern ZoRtFxState ZoRtFxData;
void ZoRtFxModuleReset(); // the start state: no set made
