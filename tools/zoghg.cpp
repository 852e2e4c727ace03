// zoghg [-lit] <out.ghg>: writes the project's sample jointed object file;
// with -lit the form the renderer's lights light.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "ghgfile.h"

int main(int argc, char **argv) {
    const bool lit = argc == 3 && std::strcmp(argv[1], "-lit") == 0;
    if (argc != 2 && !lit) {
        std::fprintf(stderr, "usage: zoghg [-lit] <out.ghg>\n");
        return 2;
    }
    const auto bytes = zotools::GhgSampleFile(lit);
    std::ofstream out(argv[argc - 1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
