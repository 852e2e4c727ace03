// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zonet_state.h"

void ZoNetStateReset() {}
