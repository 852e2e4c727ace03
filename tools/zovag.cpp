// zovag [-r rate] [-l] <in> <out.vag>: encodes 16-bit mono PCM as an ADPCM
// sample file. The input is a WAV file (16-bit, one channel; its rate is
// used) or raw little-endian samples at -r (48000 unless given); -l loops
// the sample.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vagfile.h"

namespace {
uint32_t Le(const std::vector<uint8_t> &d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = v << 8 | d[at + size_t(i)];
    return v;
}

// The samples of a WAV file's data chunk; false when it is not 16-bit mono.
bool ReadWav(const std::vector<uint8_t> &d, std::vector<int16_t> *pcm, uint32_t *rate) {
    bool format = false;
    for (size_t at = 12; at + 8 <= d.size();) {
        const uint32_t size = Le(d, at + 4, 4);
        const size_t body = at + 8;
        if (size > d.size() - body)
            return false;
        if (!std::memcmp(&d[at], "fmt ", 4) && size >= 16) {
            if (Le(d, body, 2) != 1 || Le(d, body + 2, 2) != 1 || Le(d, body + 14, 2) != 16)
                return false;
            *rate = Le(d, body + 4, 4);
            format = true;
        } else if (!std::memcmp(&d[at], "data", 4) && format) {
            for (size_t i = 0; i + 1 < size; i += 2)
                pcm->push_back(int16_t(Le(d, body + i, 2)));
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}
} // namespace

int main(int argc, char **argv) {
    uint32_t rate = 48000;
    bool loop = false;
    int a = 1;
    for (; a < argc && argv[a][0] == '-'; a++) {
        if (!std::strcmp(argv[a], "-l"))
            loop = true;
        else if (!std::strcmp(argv[a], "-r") && a + 1 < argc)
            rate = uint32_t(std::strtoul(argv[++a], nullptr, 0));
    }
    if (argc - a != 2) {
        std::fprintf(stderr, "usage: zovag [-r rate] [-l] <in.wav|in.raw> <out.vag>\n");
        return 2;
    }
    std::ifstream in(argv[a], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zovag: cannot read %s\n", argv[a]);
        return 1;
    }
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    std::vector<int16_t> pcm;
    if (data.size() >= 12 && !std::memcmp(data.data(), "RIFF", 4)) {
        if (!ReadWav(data, &pcm, &rate)) {
            std::fprintf(stderr, "zovag: %s: not a 16-bit mono WAV file\n", argv[a]);
            return 1;
        }
    } else {
        for (size_t i = 0; i + 1 < data.size(); i += 2)
            pcm.push_back(int16_t(Le(data, i, 2)));
    }
    std::string name = argv[a + 1];
    name = name.substr(name.find_last_of('/') + 1);
    const std::vector<uint8_t> vag = zotools::WriteVag(pcm, rate, name, loop);
    std::ofstream out(argv[a + 1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(vag.data()), std::streamsize(vag.size()));
    return out ? 0 : 1;
}
