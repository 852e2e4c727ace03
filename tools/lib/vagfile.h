#pragma once
// The ADPCM sample file writer (".vag"): a 48-byte header {"VAGp", version
// 0x20, 0, data size, sample rate, 12 zero bytes, a 16-byte name}, its
// numbers big-endian, then the sound processor's 16-byte ADPCM blocks. Each
// block takes the filter and shift whose decoding comes closest to the input
// (the decoder's own arithmetic, so the error never builds up); the last
// block ends the sample, or loops it back to the first when asked.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

constexpr uint32_t kVagHeaderSize = 48;

// The ADPCM blocks alone (a whole number of blocks, the tail padded with
// silence; no samples give one silent block).
std::vector<uint8_t> EncodeAdpcm(const std::vector<int16_t> &pcm, bool loop);
std::vector<uint8_t> WriteVag(const std::vector<int16_t> &pcm, uint32_t rate,
                              const std::string &name, bool loop = false);
// The samples of a sample file's blocks (after its header), decoded as the
// sound processor decodes them.
std::vector<int16_t> DecodeVag(const std::vector<uint8_t> &vag);

// A sine tone of 16-bit samples (what zotone writes): hz sweeping to hz2 over
// milliseconds at rate, amplitude 12000, faded in and out over 5 ms.
std::vector<int16_t> MakeTone(double hz, double milliseconds, double rate, double hz2);

} // namespace zotools
