// The render-target screen effects: their state is reset and their set made
// once by the hardware start-up; the effect passes own their materials.
#include "zortfx.h"

#include "zo3d_state.h"
#include "zortfx_local.h"

constinit ZoRtFxState ZoRtFxData{};

void ZoRtFxResetState() {}

void ZoRtFxInit() {
    ZoRtFxData.made = 1;
}

int ZoRtFxMade() {
    return ZoRtFxData.made;
}

void ZoRtFxModuleReset() {
    Zo3dStateRenew(ZoRtFxData);
}
