// zochar [-hero | -mask] [-lit] <out.pak>: writes the sample character's
// pack (model and walk), or with -hero the hero's (its own body, the same
// walk), with -mask the heroes' mask's; with -lit the models the renderer's
// lights light.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "charpak.h"

int main(int argc, char **argv) {
    bool hero = false, mask = false, lit = false;
    int at = 1;
    for (; at < argc - 1; at++) {
        if (std::strcmp(argv[at], "-hero") == 0)
            hero = true;
        else if (std::strcmp(argv[at], "-mask") == 0)
            mask = true;
        else if (std::strcmp(argv[at], "-lit") == 0)
            lit = true;
        else
            break;
    }
    if (at != argc - 1) {
        std::fprintf(stderr, "usage: zochar [-hero | -mask] [-lit] <out.pak>\n");
        return 2;
    }
    const auto bytes = mask   ? zotools::MaskCharPak(lit)
                       : hero ? zotools::HeroCharPak(lit)
                              : zotools::SampleCharPak({}, lit);
    std::ofstream out(argv[at], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
