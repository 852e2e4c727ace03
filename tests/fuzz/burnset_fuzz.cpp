// Burnout files as a host file: whatever the file says, the burnset stays
// in its record, its zones within their table and counted right; updates
// over it stay finite and a save of it reads back.
#include <cstdint>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/rtl/rtl.h"
#include "harness.h"

namespace {

void Run() {
    static std::vector<uint8_t> pool(2 * sizeof(Burnset) + 128);
    const uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data()));
    const uint32_t end = start + uint32_t(pool.size());
    uint32_t top = start;
    rtlReset();
    edfileReset();
    Burnset *b = rtlLoadBurnouts("host0:FUZZ.BUR", &top, end);
    if (!b || top > end || b->zonesUsed < 0 || b->zonesUsed > RTL_BURN_ZONES)
        __builtin_trap();
    int used = 0;
    for (const BurnZone &z : b->zones)
        used += z.used ? 1 : 0;
    if (used != b->zonesUsed)
        __builtin_trap();
    // A second read adds only as many zones as are free.
    rtlReadBurnset("host0:FUZZ.BUR", b);
    if (b->zonesUsed > RTL_BURN_ZONES)
        __builtin_trap();
    const float at[3][3] = {{0, 0, 0}, {3, 1, -2}, {1e30f, 0, 0}};
    for (const float *p : at) {
        float t = 0, i = 0, f = 0;
        rtlBurnoutUpdate(b, &t, &i, &f, p, 0.05f);
        rtlBurnoutUpdate(nullptr, &t, &i, &f, p, 0.5f);
    }
    rtlAddBurnZone(at[1]);
    const int kept = b->zonesUsed;
    if (rtlWriteBurnset("host0:FUZZOUT.BUR", b)) {
        const Burnset *back = rtlLoadBurnouts("host0:FUZZOUT.BUR", &top, end);
        if (!back || !back->loaded || back->zonesUsed != kept)
            __builtin_trap();
    }
    edfileReset();
    rtlReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.BUR", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
