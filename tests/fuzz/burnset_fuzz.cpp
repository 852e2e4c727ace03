// Burnout files as a host file: whatever the file says, the burnset stays
// in its record, its zones within their table and counted right.
#include <cstdint>
#include <vector>

#include "gameapi/rtl/rtl.h"
#include "harness.h"

namespace {

void Run() {
    static std::vector<uint8_t> pool(sizeof(Burnset) + 128);
    const uint32_t start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data()));
    const uint32_t end = start + uint32_t(pool.size());
    uint32_t top = start;
    rtlReset();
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
    rtlReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.BUR", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
