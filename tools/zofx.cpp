// Writes the sample disc's effects: the General PART list, the level's
// particle file and PART list, and the VFX descriptions:
// zofx GENERAL.PAR LEVEL.PTL LEVEL.PAR VFX.CFG.
#include <cstdio>
#include <string>
#include <vector>

#include "parfile.h"
#include "ptlfile.h"

namespace {

bool Write(const char *name, const void *bytes, size_t size) {
    FILE *f = std::fopen(name, "wb");
    const bool ok = f && std::fwrite(bytes, 1, size, f) == size;
    if (f && std::fclose(f) != 0)
        return false;
    if (!ok)
        std::fprintf(stderr, "zofx: cannot write %s\n", name);
    return ok;
}

bool Write(const char *name, const std::vector<uint8_t> &bytes) {
    return Write(name, bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zofx GENERAL.PAR LEVEL.PTL LEVEL.PAR VFX.CFG\n");
        return 2;
    }
    const std::string vfx = zotools::WriteVfxCfg(zotools::SampleVfx());
    return Write(argv[1], zotools::WritePar(zotools::SampleGeneralPartTypes(), {})) &&
                   Write(argv[2], zotools::WritePtlFile(zotools::SampleLevelPtlTypes(), true)) &&
                   Write(argv[3], zotools::WritePar(zotools::SampleLevelPartTypes(),
                                                    zotools::SampleLevelPartEmitters())) &&
                   Write(argv[4], vfx.data(), vfx.size())
               ? 0
               : 1;
}
