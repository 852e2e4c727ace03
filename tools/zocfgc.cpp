// zocfgc <root> <in.cfg> <out>: writes the condensed form of a configuration
// file, its INCLUDEs expanded from files under root (names as the game
// gives them, "\\" read as a folder separator).
#include <cstdio>
#include <fstream>
#include <string>

#include "cfgcondense.h"

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zocfgc <root> <in.cfg> <out>\n");
        return 2;
    }
    const std::string root = argv[1];
    std::string text;
    if (!zotools::ReadCfgFile("", argv[2], &text)) {
        std::fprintf(stderr, "zocfgc: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::string out =
        zotools::CondenseConfig(text, [&](const std::string &name, std::string *t) {
            return zotools::ReadCfgFile(root, name, t);
        });
    std::ofstream file(argv[3], std::ios::binary);
    file << out;
    return file ? 0 : 1;
}
