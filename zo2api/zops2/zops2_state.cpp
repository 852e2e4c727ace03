// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zops2_state.h"

void ZoPs2StateReset() {}
