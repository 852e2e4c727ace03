// The framework libraries this test program links.
#include "tests/gameapi/framework_fixture.h"

#include "gameapi/KovoSDK/kovosdk_state.h"

void fwtest::RegisterFrameworkLibraries() {
    const FrameworkServices *const all[] = {&KovoSdkServices};
    for (const FrameworkServices *s : all)
        FrameworkServicesRegister(s);
}
