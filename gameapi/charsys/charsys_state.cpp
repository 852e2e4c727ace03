// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/charsys/charsys_state.h"

#include "gameapi/charsys/charbase.h"

void CharSysStateReset() {
    charbaseReset();
}

const FrameworkServices CharSysServices = {.library = FWLIB_CHARSYS, .reset = CharSysStateReset};
