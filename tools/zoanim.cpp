// zoanim <out.an3>: writes the sample object's walk cycle ("ANI5" V3 data
// for its three joints: body, arm and tail).
#include <cstdio>
#include <fstream>

#include "animfile.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zoanim <out.an3>\n");
        return 2;
    }
    const auto bytes = zotools::WriteAni5Image(zotools::SampleWalkV3(3));
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
