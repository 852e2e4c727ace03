// zorec <out.rec> [<hub.rec>]: writes the sample disc's controls recording,
// the walk the game plays back in a host run, and the hub run's recording.
#include <cstdio>
#include <fstream>

#include "controlsrec.h"

namespace {

bool Write(const char *path, const std::vector<uint8_t> &bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!file)
        std::fprintf(stderr, "zorec: cannot write %s\n", path);
    return bool(file);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zorec <out.rec> [<hub.rec>]\n");
        return 2;
    }
    if (!Write(argv[1], zotools::SampleControlsRecording()))
        return 1;
    if (argc == 3 && !Write(argv[2], zotools::HubControlsRecording()))
        return 1;
    return 0;
}
