// zortl [-v VERSION] <out.rtl> [<out.bur>]: writes the sample level's light
// set, in the current layout (version 5) or, with -v, in that of version 1
// to 4 (64 lights and the fog records at 8964 for versions 2 and 3), and,
// when a second name is given, the level's burnouts there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "rtlfile.h"

int main(int argc, char **argv) {
    long version = 5;
    if (argc == 4 && std::strcmp(argv[1], "-v") == 0)
        version = std::strtol(argv[2], nullptr, 10);
    const char *burn = nullptr;
    if (argc == 3 && argv[1][0] != '-') {
        burn = argv[2];
        argc = 2;
    }
    if ((argc != 2 && argc != 4) || version < 1 || version > 5) {
        std::fprintf(stderr, "usage: zortl [-v 1-5] <out.rtl> [<out.bur>]\n");
        return 2;
    }
    if (burn) {
        const auto b = zotools::BurnSampleFile();
        std::ofstream bo(burn, std::ios::binary);
        bo.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
        if (!bo)
            return 1;
    }
    const auto bytes = zotools::RtlLightSetFile(uint32_t(version), zotools::RtlSampleLights(),
                                                zotools::RtlSampleFog());
    std::ofstream out(argv[1 + (argc == 4 ? 2 : 0)], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
