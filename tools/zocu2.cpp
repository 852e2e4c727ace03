// zocu2 <in.txt> <out.cu2> [chunks]: writes the cut-scene image that the text
// description gives; with a chunk count the image is streamed and the chunk
// files out<N>.cu2 (N = 1 to chunks) are written beside it, each the same
// description as a complete image.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cu2file.h"

namespace {

bool Write(const std::string &name, const zotools::Cu2Bytes &bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: zocu2 <in.txt> <out.cu2> [chunks]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    zotools::Cu2Scene scene;
    std::string error;
    if (!in || !zotools::ReadCu2Text(text.str(), &scene, &error)) {
        std::fprintf(stderr, "zocu2: %s: %s\n", argv[1], in ? error.c_str() : "cannot read");
        return 1;
    }
    const int chunks = argc == 4 ? std::stoi(argv[3]) : 0;
    if (chunks < 0 || chunks > 99) {
        std::fprintf(stderr, "zocu2: 0 to 99 chunks\n");
        return 2;
    }
    zotools::Cu2Scene chunk = scene;
    if (chunks) {
        scene.flags |= 1;
        scene.lastChunk = uint8_t(chunks);
        const zotools::Cu2Bytes bytes = zotools::WriteCu2(chunk);
        if (!scene.chunkSize)
            scene.chunkSize = uint32_t(bytes.size());
    }
    if (!Write(argv[2], zotools::WriteCu2(scene)))
        return 1;
    for (int n = 1; n <= chunks; ++n)
        if (!Write(zotools::Cu2ChunkName(argv[2], n), zotools::WriteCu2(chunk)))
            return 1;
    return 0;
}
