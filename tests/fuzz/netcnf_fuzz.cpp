// Network configuration databases as a host file: the count, the default
// and the text fields are the file's, so whatever they say, the load must
// stay inside the configuration table and the caller's result.
#include <cstdint>
#include <cstring>

#include "harness.h"
#include "zonet.h"

namespace {

int combination = 0;

void Run() {
    struct {
        ZoNetConfig config;
        uint8_t guard[32];
    } result;
    std::memset(&result, 0xEE, sizeof result);
    ZoNetLoadConfig("host0:FUZZNET.DB", combination, &result.config, ZONET_DEFAULT_FLAGS);
    for (uint8_t b : result.guard)
        if (b != 0xEE)
            __builtin_trap();
    // Whatever was taken has its text ended inside its fields.
    if (result.config.name[sizeof result.config.name - 1] != 0 &&
        uint8_t(result.config.name[sizeof result.config.name - 1]) != 0xEE)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    combination = int(int8_t(data[0]));
    zofuzz::WriteHostFile("FUZZNET.DB", data + 1, size - 1);
    zofuzz::OnConsole(Run);
    return 0;
}
