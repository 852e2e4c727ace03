// The render-target screen effects: their state is reset and their set made
// once by the hardware start-up; the effect passes own their materials.
#include "zortfx.h"

namespace {
int made;
} // namespace

void ZoRtFxResetState() {}

void ZoRtFxInit() {
    made = 1;
}

int ZoRtFxMade() {
    return made;
}
