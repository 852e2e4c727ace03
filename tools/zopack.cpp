// zopack <in> <out>: writes <in> as a packed file. Fails (status 1) when the
// result could not be unpacked in place by the engine.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "packed.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zopack <in> <out>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zopack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    auto packed = zotools::PackedEncode(data);
    if (zotools::PackedInPlaceMargin(packed) > zotools::kPackedInPlaceLimit) {
        std::fprintf(stderr, "zopack: %s does not unpack in place\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char *>(packed.data()), std::streamsize(packed.size()));
    return out ? 0 : 1;
}
