// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/edtools/edtools_state.h"

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"

void EdToolsStateReset() {
    edcamReset();
    edmanViewReset();
    edmanReset();
    eduiReset();
    edfileReset();
}

const FrameworkServices EdToolsServices = {.library = FWLIB_EDTOOLS, .reset = EdToolsStateReset};
