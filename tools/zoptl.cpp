// Writes the sample disc's General particle list and the particles'
// texture: zoptl GENERAL.PTL PARTICLE.PNT.
#include <cstdio>
#include <vector>

#include "ptlfile.h"

namespace {

bool Write(const char *name, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(name, "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0)
        return false;
    if (!ok)
        std::fprintf(stderr, "zoptl: cannot write %s\n", name);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zoptl GENERAL.PTL PARTICLE.PNT\n");
        return 2;
    }
    return Write(argv[1], zotools::WritePtlFile(zotools::SampleGeneralTypes(), false)) &&
                   Write(argv[2], zotools::SampleParticleTexture())
               ? 0
               : 1;
}
