// The console side's resets, in a fixed order: a module's reset never depends
// on another module having been reset first.
#include "zo3d_ps2_state.h"

#include "zocamera_ps2_local.h"
#include "zodlist_ps2_local.h"
#include "zoportal_ps2_local.h"
#include "zoprim_ps2_local.h"
#include "zorndr_local.h"
#include "zorndr_util_local.h"

void Zo3dPs2StateReset() {
    zorndr::rndr.Reset();
    dlistPs2.Reset();
    portalPs2.Reset();
    cameraPs2.Reset();
    primState.Reset();
    rndrUtil.Reset();
}
