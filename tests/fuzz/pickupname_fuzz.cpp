// The names of the level's "Kelo" splines, which choose each pickup's kind:
// whatever the name holds, the kind is one the awards know or undecided,
// and a bonus canister's number is two digits or none.
#include <cstdint>
#include <string>

#include "game/player/PickupManager.h"
#include "harness.h"

namespace {

std::string name;

void Run() {
    int cls = -1, bonus = -2;
    const int kind = PickupKindFromName(name.c_str(), &cls, &bonus);
    int category = 0, index = 0;
    if (kind != -1 && !PickupKindToAward(kind, &category, &index))
        __builtin_trap();
    if (cls < 0 || cls > 2 || bonus < -1 || bonus > 99)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096)
        return 0;
    name.assign(reinterpret_cast<const char *>(data), size);
    zofuzz::OnConsole(Run);
    return 0;
}
