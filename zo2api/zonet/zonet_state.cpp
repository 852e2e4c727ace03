// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zonet_state.h"

#include "ps2/zonet_local.h"
#include "ps2/zosock_local.h"

void ZoNetStateReset() {
    zonet.Reset();
    zosock.Reset();
}
