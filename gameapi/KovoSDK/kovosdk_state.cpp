// The library's one reset: its modules' resets, in a fixed order.
#include "gameapi/KovoSDK/kovosdk_state.h"

#include "gameapi/KovoSDK/Contact/contact_local.h"
#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Engine/TerrainHook.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Gjk/GjkPenetration.h"
#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"

// Runs nine module resets one after another and ends with KovoMemInit on a null pointer and size
// 0, which leaves the library without a pool. The framework reaches this function through the
// reset entry of KovoSdkServices, so a module's state returns only if its reset is called here.
void KovoSdkStateReset() {
    KovoResetHooks();
    KovoDrawReset();
    BroadPhaseStateReset();
    ContactConvexReset();
    ContactTriangleReset();
    GjkPenetrationReset();
    GjkSimplexReset();
    KdTerrainSweepReset();
    GeomSurfacesReset();
    KovoMemInit(nullptr, 0); // no pool
}

const FrameworkServices KovoSdkServices = {.library = FWLIB_KOVOSDK, .reset = KovoSdkStateReset};
