// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/rtl/rtl_state.h"

#include "gameapi/rtl/rtl.h"

void RtlStateReset() {
    rtlReset();
}

const FrameworkServices RtlServices = {.library = FWLIB_RTL, .reset = RtlStateReset};
