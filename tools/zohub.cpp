// zohub <Hub.gsc>: writes the sample disc's hub level scene.
#include <cstdio>
#include <fstream>

#include "samplelevel.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zohub <Hub.gsc>\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = zotools::HubLevelScene();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "zohub: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
