// Face patches: started once by the hardware start-up.
#include "zofpatch.h"

namespace {
int started;
} // namespace

void ZoFPatchInit(int) {
    started = 1;
}

int ZoFPatchStarted() {
    return started;
}
