// zochar <out.pak>: writes the sample character's pack (model and walk).
#include <cstdio>
#include <fstream>

#include "charpak.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zochar <out.pak>\n");
        return 2;
    }
    const auto bytes = zotools::SampleCharPak();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
