#pragma once
// The face patches' state.

struct ZoFPatchState {
    int started = 0; // set by the hardware start-up
};
extern ZoFPatchState ZoFPatchData;
void ZoFPatchModuleReset(); // the start state: not started
