// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/effects/objects/effects_state.h"

#include "gameapi/effects/objects/part.h"

void EffectsStateReset() {
    PartReset();
}

const FrameworkServices EffectsServices = {.library = FWLIB_EFFECTS, .reset = EffectsStateReset};
