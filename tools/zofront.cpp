// zofront <FrontEnd_Hub.gsc> <MapRoom.gsc>: writes the sample disc's
// front-end level scene and its map room's scene.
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: zofront <FrontEnd_Hub.gsc> <MapRoom.gsc>\n");
        return 2;
    }
    return Write(argv[1], zotools::FrontEndLevelScene()) &&
                   Write(argv[2], zotools::FrontEndMapRoomScene())
               ? 0
               : 1;
}
