// zorec <out.rec>: writes the sample disc's controls recording, the walk the
// game plays back in a host run.
#include <cstdio>
#include <fstream>

#include "controlsrec.h"

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zorec <out.rec>\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = zotools::SampleControlsRecording();
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "zorec: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
