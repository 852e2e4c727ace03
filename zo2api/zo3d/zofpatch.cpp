// Face patches: started once by the hardware start-up.
#include "zofpatch.h"

#include "zo3d_state.h"
#include "zofpatch_local.h"

constinit ZoFPatchState ZoFPatchData{};

void ZoFPatchInit(int) {
    ZoFPatchData.started = 1;
}

int ZoFPatchStarted() {
    return ZoFPatchData.started;
}

void ZoFPatchModuleReset() {
    Zo3dStateRenew(ZoFPatchData);
}
