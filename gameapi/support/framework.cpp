// The framework's reset walks the registered tables in the slots' fixed
// order, whatever order the program registered them in.
#include "gameapi/support/framework.h"

namespace {

const FrameworkServices *registered[FWLIB_COUNT]; // wired at start, kept by the reset

} // namespace

void FrameworkServicesRegister(const FrameworkServices *services) {
    if (services && services->library >= 0 && services->library < FWLIB_COUNT)
        registered[services->library] = services;
}

void FrameworkReset() {
    for (int i = FWLIB_COUNT - 1; i >= 0; i--)
        if (registered[i] && registered[i]->reset)
            registered[i]->reset();
}
