// The framework libraries this test program links.
#include "tests/gameapi/framework_fixture.h"

#include "gameapi/KovoSDK/kovosdk_state.h"
#include "gameapi/edtools/edtools_state.h"
#include "gameapi/gamelib/gamelib_state.h"
#include "gameapi/edlevel/edlevel_state.h"
#include "gameapi/rtl/rtl_state.h"
#include "gameapi/effects/objects/effects_state.h"
#include "gameapi/vfx/vfx_state.h"
#include "gameapi/charsys/charsys_state.h"

// Implements the fwtest hook by handing each library's services to FrameworkServicesRegister in
// array order, KovoSDK first and charsys last.
void fwtest::RegisterFrameworkLibraries() {
    // Only addresses are listed, so a library added here needs its state header included above as
    // well.
    const FrameworkServices *const all[] = {&KovoSdkServices, &EdToolsServices, &GamelibServices,
                                            &EdLevelServices, &RtlServices,     &EffectsServices,
                                            &VfxServices,     &CharSysServices};
    for (const FrameworkServices *s : all)
        FrameworkServicesRegister(s);
}
