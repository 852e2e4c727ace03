// zolevel <level.gsc> <sky.gsc> <splash.pnt>: writes the sample disc's start
// level scene, its sky dome and the loading screen's controller picture.
#include <cstdio>
#include <fstream>

#include "samplelevel.h"

namespace {

bool Write(const char *path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zolevel <level.gsc> <sky.gsc> <splash.pnt>\n");
        return 2;
    }
    return Write(argv[1], zotools::SampleLevelScene()) &&
                   Write(argv[2], zotools::SampleSkyScene()) &&
                   Write(argv[3], zotools::SampleSplashPicture())
               ? 0
               : 1;
}
