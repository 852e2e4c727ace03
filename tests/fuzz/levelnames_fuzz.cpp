// The level lists of a configuration file, looked through before the game
// reads it: plainly with its includes (first byte even) or in the condensed
// form (odd). Whatever the file says, the answer is one of three and the
// names the lists give stay inside their buffer.
#include <cstdint>
#include <cstring>

#include "game/framework/lev.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const bool condensed = data[0] & 1;
    zofuzz::WriteHostFile(condensed ? "FUZZ.CFGc" : "FUZZ.CFG", data + 1, size - 1);
    zofuzz::OnConsole([condensed] {
        constexpr int kSize = 32;
        char names[kSize * 2];
        std::memset(names, 0x55, sizeof names);
        const int found = LevelListConfigNames("host0:FUZZ.CFG", condensed, "Water1", names, kSize);
        if (found < -1 || found > 1 || strnlen(names, kSize) >= kSize)
            __builtin_trap();
        for (int i = kSize; i < kSize * 2; i++)
            if (names[i] != 0x55)
                __builtin_trap();
    });
    return 0;
}
