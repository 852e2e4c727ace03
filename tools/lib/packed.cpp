// Greedy encoder over a 4096-byte window with hash chains; literals gather
// into runs of 12 to 72 bytes where they can.
#include "packed.h"

#include <algorithm>
#include <cassert>

namespace zotools {

PackedStreamWriter::PackedStreamWriter() {
    // The first bit byte's top two bits are dropped by the decoder.
    Append(0);
    bitByte_ = 0;
    bitsUsed_ = 2;
}

void PackedStreamWriter::Append(uint8_t b) {
    // Every stream byte passes through here, so maxLead_ becomes the furthest the output is ahead
    // of the input at the moment a byte is read.
    const int lead = int(output_) - int(stream_.size());
    maxLead_ = std::max(maxLead_, lead);
    stream_.push_back(b);
}

void PackedStreamWriter::Bit(unsigned bit) {
    // Flag bits and data bytes share one stream. A new bit byte is reserved only when a bit is
    // needed, which is where a decoder fetches it, and is filled from the top bit down while data
    // bytes follow it.
    if (bitsUsed_ == 8) {
        bitByte_ = stream_.size();
        Append(0);
        bitsUsed_ = 0;
    }
    if (bit)
        stream_[bitByte_] |= uint8_t(0x80 >> bitsUsed_);
    bitsUsed_++;
}

void PackedStreamWriter::Bits(unsigned value, int count) {
    for (int k = count - 1; k >= 0; k--)
        Bit((value >> k) & 1);
}

void PackedStreamWriter::Byte(uint8_t value) {
    Append(value);
}

void PackedStreamWriter::Literal(uint8_t value) {
    Bit(0);
    Byte(value);
    // Raised after the byte is appended, so that Append sees the lead as it is before the output
    // byte exists.
    output_++;
}

void PackedStreamWriter::Offset(unsigned offset) {
    assert(offset >= 1 && offset <= 4096);
    // The high part h, 0 to 15, gets a prefix code that is shorter for near offsets, and the low
    // byte follows whole. Offset 1000 gives v = 999, h = 3 and low byte 231: bits 1001, then 231.
    const unsigned v = offset - 1, h = v >> 8;
    if (h == 0) {
        Bit(0);
    } else if (h == 1) {
        Bits(0b110, 3);
    } else if (h < 4) {
        Bits(0b100, 3);
        Bit(h - 2);
    } else if (h < 8) {
        const unsigned x = h - 4;
        Bit(1), Bit(x >> 1), Bit(1), Bit(x & 1), Bit(1);
    } else {
        // Offset 3000 gives h = 11, so x = 1 and the bits are 101101: the first four encode 5, the
        // 0 asks for one more bit, and 2 x 5 + 1 = 11.
        const unsigned x = (h >> 1) - 4;
        Bit(1), Bit(x >> 1), Bit(1), Bit(x & 1), Bit(0), Bit(h & 1);
    }
    Byte(uint8_t(v & 0xFF));
}

void PackedStreamWriter::Match(unsigned length, unsigned offset) {
    assert(length >= 2 && length <= 263);
    if (length == 2) {
        assert(offset >= 1 && offset <= 256);
        Bits(0b110, 3);
        Byte(uint8_t(offset - 1));
    } else if (length == 3) {
        Bits(0b1110, 4);
        Offset(offset);
    } else if (length <= 5) {
        Bits(0b10, 2);
        Bit(length - 4);
        Bit(0);
        Offset(offset);
    } else if (length <= 8) {
        // 2 x (4 + b - 1) + c = length
        const unsigned b = (length - 6) >> 1, c = (length - 6) & 1;
        // Length 7 gives b = 0 and c = 1. Both bits set would mean length 9, and that pattern,
        // 10111, is the literal run's prefix, so 9 takes the long form below.
        Bits(0b10, 2);
        Bit(b);
        Bit(1);
        Bit(c);
        Offset(offset);
    } else {
        Bits(0b1111, 4);
        // Lengths 9 to 263 map to 1 to 255. Zero is kept free for ChunkBoundary and End.
        Byte(uint8_t(length - 8));
        Offset(offset);
    }
    output_ += length;
}

void PackedStreamWriter::LiteralRun(const uint8_t *bytes, unsigned n4) {
    assert(n4 < 16);
    Bits(0b10111, 5);
    Bits(n4, 4);
    // A run costs 9 flag bits for 12 to 72 bytes, where single literals cost one bit each.
    const unsigned n = (n4 + 3) * 4;
    for (unsigned k = 0; k < n; k++) {
        Byte(bytes[k]);
        output_++;
    }
}

void PackedStreamWriter::ChunkBoundary() {
    Bits(0b1111, 4);
    Byte(0);
    Bit(1);
}

void PackedStreamWriter::End() {
    Bits(0b1111, 4);
    Byte(0);
    Bit(0);
}

std::vector<uint8_t> PackedStreamWriter::File(uint32_t unpackedSize) const {
    // The header is 18 bytes with both sizes big-endian; the packed size leaves the header out,
    // and bytes 12 to 17 stay zero.
    std::vector<uint8_t> f(18 + stream_.size(), 0);
    f[0] = 'J', f[1] = 'Q', f[2] = 'V', f[3] = 2;
    const uint32_t packed = uint32_t(stream_.size());
    for (int k = 0; k < 4; k++) {
        f[4 + k] = uint8_t(unpackedSize >> (24 - 8 * k));
        f[8 + k] = uint8_t(packed >> (24 - 8 * k));
    }
    std::copy(stream_.begin(), stream_.end(), f.begin() + 18);
    return f;
}

namespace {

constexpr int kWindow = 4096;
constexpr int kMaxMatch = 263;
constexpr int kHashSize = 1 << 14;

// Reads three bytes, so the caller must have that many left. Different triples can share a slot,
// which is why the search compares the data again.
unsigned Hash(const uint8_t *p) {
    return ((p[0] << 8) ^ (p[1] << 4) ^ p[2]) & (kHashSize - 1);
}

void FlushLiterals(PackedStreamWriter &w, const uint8_t *p, size_t n, bool runs) {
    while (runs && n >= 12) {
        // Takes a multiple of four. Of 30 literals, 28 go out as a run with n4 = 4 and two as
        // single tokens.
        const size_t take = std::min<size_t>(72, n & ~size_t(3));
        w.LiteralRun(p, unsigned(take / 4 - 3));
        p += take, n -= take;
    }
    while (n--)
        w.Literal(*p++);
}

} // namespace

std::vector<uint8_t> PackedEncode(const uint8_t *data, size_t size, const PackOptions &options) {
    PackedStreamWriter w;
    std::vector<int> head(kHashSize, -1), prev(size, -1);
    size_t pos = 0, literalStart = 0, nextChunk = options.chunk ? options.chunk : SIZE_MAX;
    auto insert = [&](size_t at) {
        if (at + 3 <= size) {
            const unsigned h = Hash(data + at);
            prev[at] = head[h];
            head[h] = int(at);
        }
    };
    while (pos < size) {
        if (pos >= nextChunk) {
            FlushLiterals(w, data + literalStart, pos - literalStart, options.literalRuns);
            literalStart = pos;
            w.ChunkBoundary();
            nextChunk = pos + options.chunk;
        }
        size_t bestLen = 0, bestOff = 0;
        // Stopping at nextChunk keeps a match from crossing a boundary, so pos lands on it
        // exactly. Offsets may still reach back into earlier chunks.
        const size_t limit = std::min<size_t>({size - pos, size_t(kMaxMatch), nextChunk - pos});
        if (options.matches && limit >= 2) {
            // Two-byte matches only near (the short token's offset is one byte).
            for (size_t off = 1; off <= 256 && off <= pos; off++)
                if (data[pos - off] == data[pos] && data[pos - off + 1] == data[pos + 1]) {
                    bestLen = 2, bestOff = off;
                    break;
                }
            if (limit >= 3 && pos + 3 <= size) {
                int tries = 64;
                // Chains run from the newest position to older ones, so the first offset outside
                // the window ends the search and, among equal lengths, the nearest wins. At most
                // 64 candidates are tried.
                for (int c = head[Hash(data + pos)]; c >= 0 && tries--; c = prev[c]) {
                    const size_t off = pos - size_t(c);
                    if (off > kWindow)
                        break;
                    size_t len = 0;
                    // The compared range may run past pos, so a match can overlap its own output:
                    // six equal bytes become one literal and a match of length 5 at offset 1.
                    while (len < limit && data[c + len] == data[pos + len])
                        len++;
                    if (len > bestLen && len >= 3) {
                        bestLen = len, bestOff = off;
                        if (len == limit)
                            break;
                    }
                }
            }
        }
        if (bestLen >= 2) {
            // Pending literals precede the match in the data, so their tokens must go out first.
            FlushLiterals(w, data + literalStart, pos - literalStart, options.literalRuns);
            w.Match(unsigned(bestLen), unsigned(bestOff));
            // Positions inside the match are hashed as well, so later matches can start in the
            // middle of it.
            for (size_t k = 0; k < bestLen; k++)
                insert(pos + k);
            pos += bestLen;
            literalStart = pos;
        } else {
            insert(pos);
            pos++;
        }
    }
    // Writes the literals after the last match. Empty input leaves nothing to flush, and the
    // stream is just the start byte and the end token.
    FlushLiterals(w, data + literalStart, pos - literalStart, options.literalRuns);
    w.End();
    return w.File(uint32_t(size));
}

int PackedInPlaceMargin(const std::vector<uint8_t> &f) {
    // Replays the stream's reads: lead = output - input at each byte read,
    // less the final (unpacked - packed), so that the output never passes
    // the input it has still to read.
    if (f.size() < 18)
        return -1;
    auto be = [&](int at) {
        return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 |
               f[at + 3];
    };
    const uint32_t unpacked = be(4), packed = be(8);
    if (f.size() < 18 + size_t(packed))
        return -1;
    const uint8_t *s = f.data() + 18;
    size_t i = 0, o = 0;
    long maxLead = 0;
    unsigned bits = 0;
    bool bad = false;
    auto byte = [&]() -> unsigned {
        maxLead = std::max(maxLead, long(o) - long(i));
        if (i >= packed) {
            bad = true;
            return 0;
        }
        return s[i++];
    };
    auto bit = [&]() -> unsigned {
        unsigned b = bits >> 7;
        bits = (bits << 1) & 0xFF;
        // A 1 bit below the data bits marks the end of the register. When the shift leaves zero,
        // the bit just taken was that marker, so the next byte is loaded and its top bit returned.
        if (!bits) {
            const unsigned v = byte();
            b = v >> 7;
            bits = ((v << 1) | 1) & 0xFF;
        }
        return b;
    };
    auto offset = [&]() {
        unsigned h = 0;
        if (bit()) {
            const unsigned a = bit();
            if (!bit()) {
                h = a ? 1 : 2 + bit();
            } else {
                h = 4 + 2 * a + bit();
                if (!bit())
                    h = 2 * h + bit();
            }
        }
        return h * 256 + byte() + 1;
    };
    bits = ((byte() << 1) | 1) & 0xFF;
    bit();
    while (!bad) {
        if (!bit()) {
            byte(), o++;
        } else if (!bit()) {
            unsigned len = 4 + bit();
            if (bit())
                len = 2 * (len - 1) + bit();
            // Length 9 from the short form is the literal run, as in LiteralRun, and has no
            // offset.
            if (len == 9) {
                unsigned n = 0;
                for (int k = 0; k < 4; k++)
                    n = n << 1 | bit();
                for (unsigned k = 0; k < (n + 3) * 4; k++)
                    byte(), o++;
            } else {
                offset(), o += len;
            }
        } else if (!bit()) {
            byte(), o += 2;
        } else if (!bit()) {
            offset(), o += 3;
        } else {
            // A zero length byte is followed by one bit: 1 is a chunk boundary and reading goes
            // on, 0 ends the stream.
            const unsigned n = byte();
            if (n)
                offset(), o += n + 8;
            else if (!bit())
                break;
        }
    }
    if (bad)
        return -1;
    // The loader also needs the whole file (header and stream) to start
    // inside the buffer, which incompressible data may not.
    const long stream = maxLead - (long(unpacked) - long(packed));
    const long file = 18 + long(packed) - long(unpacked);
    return int(std::max(stream, file));
}

} // namespace zotools
