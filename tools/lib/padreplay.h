#pragma once
// The pad recording the host word "pad=NAME" replays on pad 0: a 16-byte
// header {index 0, mode 2, pads 1, 0, entries, capacity}, then one 20-byte
// raw entry a frame: the buttons low-active, the right stick, the left
// stick, then the pressures (R2's the twelfth).
#include <cstdint>
#include <vector>

namespace zotools {

struct PadReplayFrame {
    uint16_t held = 0; // the buttons held, high-active
    uint8_t lx = 128, ly = 128;
    uint8_t r2 = 0;
};

inline std::vector<uint8_t> PadReplayFile(const std::vector<PadReplayFrame> &frames) {
    auto put32 = [](std::vector<uint8_t> *b, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b->push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t count = uint32_t(frames.size());
    std::vector<uint8_t> file;
    put32(&file, 0);
    file.insert(file.end(), {2, 0, 1, 0});
    put32(&file, count);
    put32(&file, count);
    for (const PadReplayFrame &f : frames) {
        const uint16_t raw = uint16_t(~f.held);
        uint8_t e[20] = {0, 0x73, uint8_t(raw >> 8), uint8_t(raw), 128, 128, f.lx, f.ly};
        e[19] = f.r2;
        file.insert(file.end(), e, e + 20);
    }
    return file;
}

} // namespace zotools
