// Command files as a host file, named by the argument words: whatever words
// the file holds, the table keeps at most 64 of them inside its text pool,
// and parsing them (a command file that names one more included) ends.
#include <cstdint>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "game/framework/gamesys.h"
#include "harness.h"
#include "game/main.h"

namespace {

void Run() {
    CommandFileReset();
    StartSettingsReset();
    GameSys = GameSystem();
    DebugSettings = DebugOptions{};
    const char *words[] = {"myexe", "CMDFILE", "host0:FUZZCMD.TXT", nullptr};
    ParseCommandLine(4, words);
    char **table;
    int count;
    ReadCommandFile("host0:FUZZCMD.TXT", &table, &count);
    if (count < 0 || count > CMDFILE_MAX_WORDS)
        __builtin_trap();
    size_t bytes = 0;
    for (int i = 0; i < count; i++)
        bytes += std::strlen(table[i]) + 1;
    if (bytes > CMDFILE_POOL_BYTES)
        __builtin_trap();
    std::strcpy(DataRoot, "TARNEVOX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZCMD.TXT", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
