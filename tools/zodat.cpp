// zodat [-p] <folder> <out.dat>: builds a data archive of every file under
// <folder>; -p stores each file packed where that is smaller (but the
// ".cfg" files, read line by line).
#include <cstdio>
#include <cstring>
#include <fstream>

#include "datfile.h"

int main(int argc, char **argv) {
    int a = 1;
    bool pack = false;
    if (a < argc && !std::strcmp(argv[a], "-p"))
        pack = true, a++;
    if (argc - a != 2) {
        std::fprintf(stderr, "usage: zodat [-p] <folder> <out.dat>\n");
        return 2;
    }
    zotools::DatBuild build = zotools::BuildDatFromFolder(argv[a], pack);
    if (!build.error.empty()) {
        std::fprintf(stderr, "zodat: %s\n", build.error.c_str());
        return 1;
    }
    std::ofstream out(argv[a + 1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(build.bytes.data()),
              std::streamsize(build.bytes.size()));
    return out ? 0 : 1;
}
