// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/ai/aisys/aisys_state.h"

#include "gameapi/ai/aisys/aiscript.h"
#include "gameapi/ai/aisys/aisys.h"

void AISysStateReset() {
    AIScriptReset();
    AISysResetHooks();
}

const FrameworkServices AISysServices = {.library = FWLIB_AISYS, .reset = AISysStateReset};
