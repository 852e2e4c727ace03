// The framework libraries this test program links.
#include "tests/gameapi/framework_fixture.h"

#include "gameapi/KovoSDK/kovosdk_state.h"
#include "gameapi/edtools/edtools_state.h"
#include "gameapi/gamelib/gamelib_state.h"
#include "gameapi/gui/guimaker/guimaker_state.h"

// Registers the four services in the order listed, with one call each; a library left out of the
// array is not registered by this function.
void fwtest::RegisterFrameworkLibraries() {
    const FrameworkServices *const all[] = {&KovoSdkServices, &EdToolsServices, &GamelibServices,
                                            &GuiMakerServices};
    for (const FrameworkServices *s : all)
        FrameworkServicesRegister(s);
}
