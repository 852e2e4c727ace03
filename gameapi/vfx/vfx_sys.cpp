// The VFX sequencer as far as it exists: no description file is loaded, so
// no name is found, no instance starts and no handle names one.
#include "gameapi/vfx/vfx_sys.h"

int VFX_FindByName(const char *) {
    return -1;
}

int VFX_GetNumDescriptions() {
    return 0;
}

const char *VFX_GetDescriptionName(int) {
    return nullptr;
}

int VFX_Trigger(int, const VuMtx *) {
    return -1;
}

void VFX_SetMatrix(int, const VuMtx *) {}

void VFX_Stop(int) {}

int VFX_IsPlaying(int) {
    return 0;
}
