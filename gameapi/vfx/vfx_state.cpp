// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/vfx/vfx_state.h"

#include "gameapi/vfx/vfx_sys.h"

void VfxStateReset() {
    VFX_Reset();
}

const FrameworkServices VfxServices = {.library = FWLIB_VFX, .reset = VfxStateReset};
