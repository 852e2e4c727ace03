// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/KovoSDK/kovosdk_state.h"

#include "gameapi/KovoSDK/Engine/TerrainHook.h"

void KovoSdkStateReset() {
    KovoResetHooks();
}

const FrameworkServices KovoSdkServices = {.library = FWLIB_KOVOSDK, .reset = KovoSdkStateReset};
