// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zocore_state.h"

void ZoCoreStateReset() {}
