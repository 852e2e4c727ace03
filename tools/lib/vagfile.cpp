/*
 * Turns 16-bit samples into ADPCM blocks and back, and makes test tones. The encoder tries each
 * filter and shift on a block, decodes every trial as it goes and keeps the one with the least
 * squared error. The two last decoded samples pass from block to block, so blocks must be encoded
 * and decoded in order, both sides starting from zero.
 */
#include "vagfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/spu/spu.h"

namespace zotools {

namespace {
void PutBig32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// One attempt at a block; history holds the last two decoded samples, the newest first.
struct Trial {
    uint8_t nibbles[hw::kAdpcmBlockSamples];
    int32_t history[2];
    int64_t error;
};

// Encodes 28 samples with one filter and shift, as the decoder will read them.
Trial Encode(const int16_t *in, int filter, int shift, const int32_t history[2]) {
    Trial t{{}, {history[0], history[1]}, 0};
    for (int i = 0; i < hw::kAdpcmBlockSamples; i++) {
        // Decoding a nibble of 0 leaves the filter's prediction alone; the nibble has to supply
        // the rest.
        const int32_t predicted = hw::AdpcmSample(0, shift, filter, t.history[0], t.history[1]);
        const int64_t scaled = (int64_t(in[i]) - predicted) * (int64_t(1) << shift);
        // One nibble step is worth 4096 >> shift, and adding 2048 rounds to the nearest step. A
        // difference of 1000 at shift 3 gives 8000, then 10048 >> 12 = 2, which stands for 1024.
        const int nibble = int(std::clamp<int64_t>((scaled + 2048) >> 12, -8, 7));
        const int32_t s = hw::AdpcmSample(nibble, shift, filter, t.history[0], t.history[1]);
        t.error += int64_t(s - in[i]) * (s - in[i]);
        t.nibbles[i] = uint8_t(nibble & 0x0F);
        t.history[1] = t.history[0];
        t.history[0] = s;
    }
    return t;
}
} // namespace

std::vector<uint8_t> EncodeAdpcm(const std::vector<int16_t> &pcm, bool loop) {
    const size_t blocks =
        std::max<size_t>(1, (pcm.size() + hw::kAdpcmBlockSamples - 1) / hw::kAdpcmBlockSamples);
    std::vector<uint8_t> out(blocks * hw::kAdpcmBlockBytes);
    int32_t history[2] = {0, 0};
    for (size_t b = 0; b < blocks; b++) {
        int16_t in[hw::kAdpcmBlockSamples] = {};
        const size_t first = b * hw::kAdpcmBlockSamples;
        const size_t n =
            std::min<size_t>(hw::kAdpcmBlockSamples, pcm.size() - std::min(first, pcm.size()));
        std::copy_n(pcm.begin() + long(first), n, in);
        Trial best{};
        int bestFilter = 0, bestShift = 0;
        // A negative error means no trial yet. On a tie the earlier trial stays, so the lower
        // filter wins, then the lower shift.
        best.error = -1;
        for (int filter = 0; filter < hw::kAdpcmFilters; filter++)
            for (int shift = 0; shift <= 12; shift++) {
                const Trial t = Encode(in, filter, shift, history);
                if (best.error < 0 || t.error < best.error) {
                    best = t;
                    bestFilter = filter;
                    bestShift = shift;
                }
            }
        uint8_t *block = &out[b * hw::kAdpcmBlockBytes];
        block[0] = uint8_t(bestFilter << 4 | bestShift);
        uint8_t flags = 0;
        // A looped sample of one block gets the start, end and repeat flags together.
        if (loop && b == 0)
            flags |= hw::kAdpcmLoopStart;
        if (b + 1 == blocks)
            flags |= hw::kAdpcmLoopEnd | (loop ? hw::kAdpcmLoopRepeat : 0);
        else if (loop)
            flags |= hw::kAdpcmLoopRepeat;
        block[1] = flags;
        // The even sample goes in the low half of the byte, the odd one in the high half; the OR
        // needs the block to start as zeros.
        for (int i = 0; i < hw::kAdpcmBlockSamples; i++)
            block[2 + i / 2] |= uint8_t(best.nibbles[i] << ((i & 1) * 4));
        history[0] = best.history[0];
        history[1] = best.history[1];
    }
    return out;
}

std::vector<int16_t> DecodeVag(const std::vector<uint8_t> &vag) {
    std::vector<int16_t> out;
    int32_t history[2] = {};
    // The header is skipped unread, and an incomplete block at the end is left out.
    for (size_t at = kVagHeaderSize; at + hw::kAdpcmBlockBytes <= vag.size();
         at += hw::kAdpcmBlockBytes) {
        int16_t block[hw::kAdpcmBlockSamples];
        hw::AdpcmDecodeBlock(&vag[at], history, block);
        out.insert(out.end(), block, block + hw::kAdpcmBlockSamples);
    }
    return out;
}

std::vector<int16_t> MakeTone(double hz, double milliseconds, double rate, double hz2) {
    const int n = static_cast<int>(rate * milliseconds / 1000.0);
    const int fade = static_cast<int>(rate * 0.005);
    std::vector<int16_t> out;
    double phase = 0;
    for (int i = 0; i < n; i++) {
        // Reaches hz2 exactly at the last sample; a single sample would otherwise divide by zero.
        // Adding up the phase keeps the wave unbroken while the pitch moves.
        const double f = hz + (hz2 - hz) * i / (n > 1 ? n - 1 : 1);
        phase += 2 * 3.14159265358979 * f / rate;
        double g = 1.0;
        if (i < fade)
            g = double(i) / fade;
        if (n - 1 - i < fade)
            g = double(n - 1 - i) / fade;
        out.push_back(static_cast<int16_t>(static_cast<int>(std::sin(phase) * g * 12000.0)));
    }
    return out;
}

std::vector<uint8_t> WriteVag(const std::vector<int16_t> &pcm, uint32_t rate,
                              const std::string &name, bool loop) {
    const std::vector<uint8_t> data = EncodeAdpcm(pcm, loop);
    std::vector<uint8_t> out = {'V', 'A', 'G', 'p'};
    PutBig32(out, 0x20);
    PutBig32(out, 0);
    PutBig32(out, uint32_t(data.size()));
    PutBig32(out, rate);
    out.resize(out.size() + 12, 0);
    // A longer name is cut at 16 bytes, a shorter one padded with zeros.
    char title[16] = {};
    std::memcpy(title, name.data(), std::min<size_t>(name.size(), sizeof title));
    out.insert(out.end(), title, title + sizeof title);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace zotools
