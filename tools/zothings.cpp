// zothings <out.gsc>: writes the things scene of the sample disc.
#include <cstdio>
#include <fstream>

#include "thingsscene.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zothings <out.gsc>\n");
        return 2;
    }
    const auto bytes = zotools::WriteThingsScene();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
