// Writes the save icon model: zoicon OUT.ico
#include <cstdio>

#include "savefile.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zoicon OUT.ico\n");
        return 2;
    }
    if (!zotools::WriteIconFile(argv[1])) {
        std::fprintf(stderr, "zoicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
