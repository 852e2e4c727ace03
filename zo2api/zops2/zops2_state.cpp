// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zops2_state.h"

#include "ps2api_local.h"
#include "ps2clip_local.h"
#include "ps2ctl_local.h"
#include "ps2dma_local.h"
#include "ps2iop_local.h"
#include "ps2txtr_local.h"
#include "ps2video.h"
#include "ps2video_local.h"
#include "vu1man_local.h"

void ZoPs2StateReset() {
    ps2api.Reset();
    ps2iop.Reset();
    // The kernel forgets the display layer's handlers before its record does.
    ZoVideoRemoveHandlers();
    ps2video.Reset();
    vu1man.Reset();
    ps2dma.Reset();
    ps2ctl.Reset();
    ps2clip.Reset();
    ps2txtr.Reset();
}
