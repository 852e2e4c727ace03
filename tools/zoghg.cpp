// zoghg <out.ghg>: writes the project's sample jointed object file.
#include <cstdio>
#include <fstream>

#include "ghgfile.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zoghg <out.ghg>\n");
        return 2;
    }
    const auto bytes = zotools::GhgSampleFile();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
