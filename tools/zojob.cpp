// zojob <out.job>: writes the sample level's level-editor file.
#include <cstdio>
#include <fstream>

#include "jobsample.h"

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zojob <out.job>\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = zotools::SampleLevelJob();
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "zojob: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
