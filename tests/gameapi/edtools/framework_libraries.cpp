// The framework libraries this test program links.
#include "tests/gameapi/framework_fixture.h"

#include "gameapi/edtools/edtools_state.h"

void fwtest::RegisterFrameworkLibraries() {
    const FrameworkServices *const all[] = {&EdToolsServices};
    for (const FrameworkServices *s : all)
        FrameworkServicesRegister(s);
}
