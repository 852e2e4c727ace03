#pragma once
// Packed-file encoder: the exact inverse of the engine's unpacker. A packed
// file is an 18-byte big-endian header ("JQV", method 2, unpacked size,
// stream size, 6 zero bytes) and one stream of interleaved bit bytes and data
// bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zotools {

struct PackOptions {
    size_t chunk = 0;        // a chunk-boundary token after every this many output bytes (0: none)
    bool matches = true;     // false: literals only
    bool literalRuns = true; // false: single literals only
};

// The whole packed file for data.
std::vector<uint8_t> PackedEncode(const uint8_t *data, size_t size,
                                  const PackOptions &options = {});
inline std::vector<uint8_t> PackedEncode(const std::vector<uint8_t> &data,
                                         const PackOptions &options = {}) {
    return PackedEncode(data.data(), data.size(), options);
}

// Bytes the engine's in-place buffer holds beyond the unpacked size.
constexpr int kPackedInPlaceLimit = 256;

// Bytes the in-place buffer needs beyond the unpacked size (at most
// kPackedInPlaceLimit to load): how far ahead of the output the unread input
// must stay, at worst, and at least the file's own excess over the unpacked
// size, since the whole file is read into the buffer's end.
int PackedInPlaceMargin(const std::vector<uint8_t> &packedFile);

// Hand-made streams for tests: bits and bytes in the order the decoder takes
// them; Finish adds the end token and the header.
class PackedStreamWriter {
  public:
    PackedStreamWriter();
    void Bit(unsigned bit);
    void Bits(unsigned value, int count); // most significant first
    void Byte(uint8_t value);
    void Literal(uint8_t value);                  // 0, byte
    void Match(unsigned length, unsigned offset); // 2 to 263, offset 1 to 4096 (256 for length 2)
    void LiteralRun(const uint8_t *bytes, unsigned n4); // (n4 + 3) x 4 bytes, n4 0 to 15
    void ChunkBoundary();
    void End();
    // The packed file with the given unpacked size in its header.
    std::vector<uint8_t> File(uint32_t unpackedSize) const;
    const std::vector<uint8_t> &Stream() const { return stream_; }
    size_t outputCount() const { return output_; }
    int maxLead() const { return maxLead_; }

  private:
    void Offset(unsigned offset);
    void Append(uint8_t b);
    std::vector<uint8_t> stream_;
    size_t bitByte_ = 0;
    int bitsUsed_ = 8;
    size_t output_ = 0; // bytes the decoder has produced so far
    int maxLead_ = 0;   // largest output - input count at a byte read
};

} // namespace zotools
