#pragma once
// Movies for the movie tests: the encoded fixtures of the build, program
// streams muxed from them, and a reader over bytes in memory.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pssfile.h"
#include "zomem.h"
#include "zo2api/zosound3/ps2/zosound3_state.h"
#include "zofmv.h"

namespace movietest {

inline std::vector<uint8_t> Fixture(const std::string &name) {
    std::ifstream in(std::string(ZO_TEST_MOVIES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// A program stream of a fixture with seconds of PCM sound.
inline std::vector<uint8_t> Pss(const std::vector<uint8_t> &video, double seconds,
                                zotools::PssOptions o = {}) {
    std::vector<uint8_t> sound;
    if (seconds > 0) {
        zotools::PcmHeader h;
        const std::vector<uint8_t> data = zotools::PcmTone(h, seconds, 440.0);
        sound = zotools::PcmHeaderBytes(h, uint32_t(data.size()));
        sound.insert(sound.end(), data.begin(), data.end());
    }
    return zotools::MuxPss(video, sound, o);
}

inline std::string AsString(const std::vector<uint8_t> &v) {
    return std::string(reinterpret_cast<const char *>(v.data()), v.size());
}

// Bytes given out in reads of at most `piece`; after them `after` (0: none
// yet, negative: the end) for ever.
struct MemReader {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    int piece = 16384;
    int after = -1;
    int inits = 0;
    static void Init(void *user) {
        auto *r = static_cast<MemReader *>(user);
        r->at = 0;
        r->inits++;
    }
    static int Read(void *dst, int n, void *user) {
        auto *r = static_cast<MemReader *>(user);
        if (r->at >= r->bytes.size())
            return r->after;
        const size_t k = std::min<size_t>({size_t(n), size_t(r->piece), r->bytes.size() - r->at});
        std::memcpy(dst, r->bytes.data() + r->at, k);
        r->at += k;
        return int(k);
    }
};

// The decoder's memory, 64-byte aligned, for one test.
// (console memory: DMA reads it).
struct ShellPool {
    explicit ShellPool(size_t bytes = 6u << 20) : mem(ZO_MALLOC(int(bytes + 64))) {
        start = (uint32_t(reinterpret_cast<uintptr_t>(mem)) + 63) & ~63u;
        end = start + uint32_t(bytes);
        shellMemInit(start, end);
    }
    ~ShellPool() { ZO_FREE(mem); }
    ShellPool(const ShellPool &) = delete;
    ShellPool &operator=(const ShellPool &) = delete;
    void *mem;
    uint32_t start, end;
};

} // namespace movietest
