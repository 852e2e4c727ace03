// zochar [-hero] <out.pak>: writes the sample character's pack (model and
// walk), or with -hero the hero's (its own body, the same walk).
#include <cstdio>
#include <cstring>
#include <fstream>

#include "charpak.h"

int main(int argc, char **argv) {
    const bool hero = argc == 3 && std::strcmp(argv[1], "-hero") == 0;
    if (argc != 2 && !hero) {
        std::fprintf(stderr, "usage: zochar [-hero] <out.pak>\n");
        return 2;
    }
    const auto bytes = hero ? zotools::HeroCharPak() : zotools::SampleCharPak();
    std::ofstream out(argv[argc - 1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
