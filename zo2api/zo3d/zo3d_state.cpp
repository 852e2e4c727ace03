// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zo3d_state.h"

#include "ps2/zo3d_ps2_state.h"

void Zo3dStateReset() {
    Zo3dPs2StateReset();
}
