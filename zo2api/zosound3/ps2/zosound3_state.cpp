// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zosound3_state.h"

#include "../../zofmv/ps2/zofmv_local.h"
#include "zosound.h"
#include "zostream_local.h"
#include "zostreamfile.h"

void ZoSound3StateReset() {
    ZoSoundReset();
    ZoSoundFileReset();
    ZoStreamStateReset();
    StreamFileReset();
    ZoFmvStateReset();
}
