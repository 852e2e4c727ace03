// zofront <FrontEnd_Hub.gsc> <MapRoom.gsc> [<UnlockAi.gsc> <UnlockMask.gsc>]:
// writes the sample disc's front-end level scene, its map room's scene and
// the unlock room's two gallery scenes.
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
    if (argc != 3 && argc != 5) {
        std::fprintf(
            stderr,
            "usage: zofront <FrontEnd_Hub.gsc> <MapRoom.gsc> [<UnlockAi.gsc> <UnlockMask.gsc>]\n");
        return 2;
    }
    bool ok = Write(argv[1], zotools::FrontEndLevelScene()) &&
              Write(argv[2], zotools::FrontEndMapRoomScene());
    if (ok && argc == 5)
        ok = Write(argv[3], zotools::FrontEndUnlockCharactersScene()) &&
             Write(argv[4], zotools::FrontEndUnlockMasksScene());
    return ok ? 0 : 1;
}
