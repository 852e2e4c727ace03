// Writes the sample disc's General particle list and the particles'
// texture: zoptl GENERAL.PTL PARTICLE.PNT. The list carries the debris
// types of the sample effects too.
#include <cstdio>
#include <vector>

#include "parfile.h"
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
    std::vector<zotools::PtlTypeDesc> types = zotools::SampleGeneralTypes();
    for (const zotools::PtlTypeDesc &t : zotools::SampleEffectGeneralTypes())
        types.push_back(t);
    for (const zotools::PtlTypeDesc &t : zotools::SampleGameGeneralTypes())
        types.push_back(t);
    return Write(argv[1], zotools::WritePtlFile(types, false)) &&
                   Write(argv[2], zotools::SampleParticleTexture())
               ? 0
               : 1;
}
