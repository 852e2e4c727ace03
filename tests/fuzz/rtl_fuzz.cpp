// Light-set files as a host file: whatever the file says, the set stays in
// the buffer, comes up to the current version, and its animation and the
// dynamic-light pool stay inside their records.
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
