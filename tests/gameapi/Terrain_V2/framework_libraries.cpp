// The framework libraries this test program links.
#include "tests/gameapi/framework_fixture.h"

#include "gameapi/Terrain_V2/Engine/terrainv2_state.h"

void fwtest::RegisterFrameworkLibraries() {
    const FrameworkServices *const all[] = {&TerrainV2Services};
    for (const FrameworkServices *s : all)
        FrameworkServicesRegister(s);
}
