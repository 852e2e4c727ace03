// Light-set files as a host file: whatever the file says, the set stays in
// the buffer, comes up to the current version, and its animation, the light
// evaluation, the fog-zone lookup, spawned pool lights and a save stay
// inside their records.
#include <cstdint>
#include <vector>

#include "gameapi/rtl/rtl.h"
#include "harness.h"

namespace {

void Run() {
    static std::vector<uint8_t> pool(sizeof(RtlLightSet) + 4096);
    const uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data()));
    const uint32_t end = start + uint32_t(pool.size());
    uint32_t top = start;
    rtlReset();
    if (!rtlInitDynamicLights(&top, end, 8))
        __builtin_trap();
    RtlLightSet *set = rtlLoadLightSet("host0:FUZZ.RTL", &top, end);
    if (set) {
        if (top > end || set->version != RTL_VERSION)
            __builtin_trap();
        rtlUpdateLights(set, 0.02f);
        rtlUpdateLights(set, 0.5f);
        ZoLightRec rec;
        rtlClearLights(&rec, 1);
        const float points[3][3] = {{0, 0, 0}, {5, 1, -5}, {-40, 3, 12}};
        for (const float *p : points) {
            rtlGetPointLights(set, &rec, p, nullptr, -1, 1.0f);
            rtlGetPointLights(set, &rec, p, nullptr, 0x13, 0.5f);
            rtlGetFogZone(set, p);
        }
        for (int id = 0; id < 16; id++)
            rtlSpawnDynamicLight(set, id);
        rtlUpdateLights(set, 0.1f);
        rtlGetPointLights(set, nullptr, points[1], nullptr, -1, 1.0f);
        rtlSaveLightSet("host0:FUZZOUT.RTL", set);
    }
    rtlAllocDynamicLight();
    rtlUpdateLights(set, 0.1f);
    rtlClearDynamicLights();
    rtlReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.RTL", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
