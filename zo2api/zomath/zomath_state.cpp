// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zomath_state.h"

#include "zograph_local.h"
#include "zoplane_local.h"
#include "zotrig_local.h"
#include "zovu0_local.h"

void ZoMathStateReset() {
    ZoTrigStateReset();
    ZoPlaneStateReset();
    ZoVu0StateReset();
    ZoGraphStateReset();
}
