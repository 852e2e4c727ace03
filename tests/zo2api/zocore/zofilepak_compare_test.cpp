// The unpacker against the plain byte-at-a-time decoder it replaced, kept
// here as the reference: on random good, damaged and hand-made streams, laid
// out apart or in place with every margin, both must give the same bytes, or
// refuse with the same report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "packed.h"
#include "zoerror.h"
#include "zofilepak.h"

namespace {

using zotools::PackedStreamWriter;

// Puts the most significant byte first whatever the machine's own order: the bytes 00 00 01 2C
// give 300.
uint32_t BigEndian32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The decoder's whole state: input from r to rEnd, output from out to wEnd with w as the next
// place to write, and the flag bits not yet used. Once bad is set it stays set, and the helpers
// stop producing output, so the main loop needs to test it only once per token.
struct Reference {
    const uint8_t *r, *rEnd;
    uint8_t *out, *w, *wEnd;
    bool inPlace;
    unsigned bits;
    bool bad;

    uint8_t Byte() {
        // In place, output that has passed the read position has overwritten input not yet read,
        // so the stream is refused. Equal positions are still fine, because all bytes before r
        // have been used.
        if (r >= rEnd || (inPlace && reinterpret_cast<const uint8_t *>(w) > r)) {
            bad = true;
            return 0;
        }
        return *r++;
    }
    unsigned Bit() {
        unsigned bit = bits >> 7;
        // A 1 below the unused bits marks their end, so no counter is needed. Byte 0xB4 returns
        // its top bit 1 and leaves 0x69, which holds the other seven bits and the marker. When a
        // shift leaves 0, the bit just taken was the marker, and the next byte is fetched.
        bits = (bits << 1) & 0xFF;
        if (bits == 0) {
            const unsigned b = Byte();
            bit = b >> 7;
            bits = ((b << 1) | 1) & 0xFF;
        }
        return bit;
    }
    // Reads a high part h from 0 to 15 in a variable number of bits, short for near matches, then
    // a low byte. The offset runs from 1 to 15 * 256 + 255 + 1 = 4096. For example, bits 1 1 1 0 0
    // 1 make h = 6 and then 13, and low byte 10 gives 3339.
    unsigned Offset() {
        unsigned h = 0;
        if (Bit()) {
            const unsigned a = Bit();
            if (!Bit()) {
                h = a ? 1 : 2 + Bit();
            } else {
                h = 4 + 2 * a + Bit();
                if (!Bit())
                    h = 2 * h + Bit();
            }
        }
        return h * 256 + Byte() + 1;
    }
    void Literals(unsigned n) {
        // The whole run is checked against the room left before its first byte, so a run that is
        // too long writes nothing. If the input ends midway, the failing byte is still stored as 0
        // and counted, and that count appears in the report.
        if (n > unsigned(wEnd - w)) {
            bad = true;
            return;
        }
        while (n-- && !bad)
            *w++ = Byte();
    }
    void Copy(unsigned length, unsigned offset) {
        if (bad || offset > unsigned(w - out) || length > unsigned(wEnd - w)) {
            bad = true;
            return;
        }
        // Copies upwards byte by byte because source and destination may overlap. After "ab",
        // length 5 with offset 2 appends "ababa", using bytes that the same copy has just written;
        // a memmove would not repeat them.
        const uint8_t *s = w - offset;
        for (unsigned k = 0; k < length; k++)
            w[k] = s[k];
        w += length;
    }
};

int ReferenceUnpack(const void *header, void *destination) {
    const uint8_t *h = static_cast<const uint8_t *>(header);
    const uint32_t packed = BigEndian32(h + 8), unpacked = BigEndian32(h + 4);
    const uintptr_t in = reinterpret_cast<uintptr_t>(h + ZOPP_HEADER_SIZE);
    const uintptr_t out = reinterpret_cast<uintptr_t>(destination);
    // The sums are made in 64 bits so that they cannot wrap where pointers have 32. The check
    // comes before any end pointer is formed from these sizes.
    if (uint64_t(in) + packed > UINTPTR_MAX || uint64_t(out) + unpacked > UINTPTR_MAX) {
        ZO_WARNING("ZoPPUnpack - packed sizes %u and %u do not fit in memory", packed, unpacked);
        return -1;
    }
    Reference u{};
    u.r = h + ZOPP_HEADER_SIZE;
    u.rEnd = u.r + packed;
    u.out = u.w = static_cast<uint8_t *>(destination);
    u.wEnd = u.out + unpacked;
    // True when the packed bytes and the output range share at least one byte. It turns on the
    // overtaking check in Byte.
    u.inPlace = out < in + packed && in < out + unpacked;
    const unsigned first = u.Byte();
    u.bits = ((first << 1) | 1) & 0xFF;
    // The top bit of the first byte carries no token and is dropped, leaving seven flag bits in
    // that byte.
    u.Bit();
    for (;;) {
        if (u.bad)
            break;
        if (!u.Bit()) {
            u.Literals(1);
        } else if (!u.Bit()) {
            // Two or three bits give 4 to 9: a first value of 4 can become 6 or 7, and 5 can
            // become 8 or 9. Length 9 is not a match but announces a literal run of (n + 3) * 4
            // bytes, 12 to 72. Matches of 9 bytes use the long form below.
            unsigned length = 4 + u.Bit();
            if (u.Bit())
                length = 2 * (length - 1) + u.Bit();
            if (length == 9) {
                unsigned n = 0;
                for (int k = 0; k < 4; k++)
                    n = n << 1 | u.Bit();
                u.Literals((n + 3) * 4);
            } else {
                u.Copy(length, u.Offset());
            }
        } else if (!u.Bit()) {
            const unsigned offset = u.Byte() + 1u;
            u.Copy(2, offset);
        } else if (!u.Bit()) {
            u.Copy(3, u.Offset());
        } else {
            // A non-zero byte gives lengths 9 to 263. Zero is followed by one bit: 1 is a chunk
            // boundary and decoding goes on, 0 is the end mark. The end counts only when the
            // output is exactly full; otherwise the stream is refused.
            const unsigned n = u.Byte();
            if (n) {
                u.Copy(n + 8, u.Offset());
            } else if (!u.Bit()) {
                if (!u.bad && u.w == u.wEnd)
                    return int(unpacked);
                u.bad = true;
            }
        }
    }
    ZO_WARNING("ZoPPUnpack - corrupt packed stream refused (%u of %u bytes out, %u of %u read)",
               unsigned(u.w - u.out), unpacked, unsigned(u.r - (h + ZOPP_HEADER_SIZE)), packed);
    return -1;
}

struct Outcome {
    int result;
    std::string report;
    std::vector<uint8_t> bytes; // the whole buffer when unpacked, else the output so far
};

// Lays file out (apart: output first, then the file; in place: the file ends
// margin bytes beyond the unpacked size) and decodes it with f.
template <typename F> Outcome Run(F f, const std::vector<uint8_t> &file, bool inPlace, int margin) {
    const uint32_t unpacked = BigEndian32(file.data() + 4);
    std::vector<uint8_t> buffer;
    uint8_t *header;
    if (inPlace) {
        // With 1000 unpacked bytes, margin 20 and a file of 400, the buffer has 1020 bytes and the
        // file starts at 620. A file larger than size plus margin sets the buffer's size itself
        // and starts at 0.
        buffer.assign(std::max<size_t>(unpacked + margin, file.size()), 0xA5);
        header = buffer.data() + buffer.size() - file.size();
    } else {
        // The filler between output and file is part of the later comparison, so a successful
        // decoder that writes beyond its output is noticed.
        buffer.assign(unpacked + margin + file.size(), 0xA5);
        header = buffer.data() + unpacked + margin;
    }
    std::memcpy(header, file.data(), file.size());
    Outcome o;
    {
        zotest::ConsoleCapture capture;
        o.result = f(header, buffer.data());
        // Without the reporter's source-file prologue.
        const std::string &text = capture.text();
        const size_t at = text.find(" : ");
        o.report = at == std::string::npos ? text : text.substr(at + 3);
    }
    if (o.result >= 0) {
        // Apart, the output and the file's bytes; in place only the output
        // is defined.
        o.bytes.assign(buffer.begin(), buffer.begin() + (inPlace ? unpacked : buffer.size()));
    } else {
        // After a refusal, only the bytes that the report counts as written are compared. A
        // refusal for sizes that do not fit in memory has no such count, so done stays 0 and no
        // bytes are compared.
        unsigned done = 0, all = 0;
        const size_t at = o.report.find("refused (");
        if (at != std::string::npos)
            std::sscanf(o.report.c_str() + at, "refused (%u of %u", &done, &all);
        o.bytes.assign(buffer.begin(), buffer.begin() + std::min<size_t>(done, buffer.size()));
    }
    return o;
}

void ExpectSame(const std::vector<uint8_t> &file, bool inPlace, int margin, const char *what,
                int round) {
    // Each decoder gets its own freshly laid out copy, since decoding in place destroys the file.
    // A failed ASSERT leaves only this function, so callers test HasFatalFailure to stop their
    // rounds.
    const Outcome want = Run(ReferenceUnpack, file, inPlace, margin);
    const Outcome got = Run(ZoPPUnpack, file, inPlace, margin);
    ASSERT_EQ(got.result, want.result) << what << " round " << round;
    ASSERT_EQ(got.report, want.report) << what << " round " << round;
    ASSERT_TRUE(got.bytes == want.bytes) << what << " round " << round;
}

// Random content of the kinds level data holds: text, noise, zero fills and
// short repeating patterns, mixed.
std::vector<uint8_t> Content(std::mt19937 &g) {
    const size_t n = g() % 3 == 0 ? g() % 600 : g() % 20000;
    std::vector<uint8_t> v;
    while (v.size() < n) {
        switch (g() % 5) {
        case 0:
            for (int k = g() % 80; k-- > 0;)
                v.push_back(uint8_t(g()));
            break;
        case 1:
            v.insert(v.end(), g() % 700, uint8_t(g() % 3));
            break;
        case 2: {
            const size_t period = 1 + g() % 9;
            for (size_t k = 0, len = g() % 400; k < len; k++)
                v.push_back(k < period ? uint8_t(g()) : v[v.size() - period]);
            break;
        }
        default:
            if (v.empty())
                break;
            // Repeats earlier content from up to 4096 bytes back, the farthest offset the format
            // can express. The branch above keeps the modulo from dividing by zero while nothing
            // has been written.
            const size_t off = 1 + g() % std::min<size_t>(v.size(), 4096);
            for (size_t k = 0, len = 2 + g() % 300; k < len; k++)
                v.push_back(v[v.size() - off]);
        }
    }
    // The last piece usually runs past n and is cut here; n may also be 0, which tests an empty
    // file.
    v.resize(n);
    return v;
}

zotools::PackOptions Options(std::mt19937 &g) {
    zotools::PackOptions o;
    if (g() % 4 == 0)
        o.chunk = 1 + g() % 3000;
    o.matches = g() % 8 != 0;
    o.literalRuns = g() % 4 != 0;
    return o;
}

// Apart with a random gap, or in place with a margin around the one needed.
void Layout(std::mt19937 &g, bool &inPlace, int &margin) {
    inPlace = g() % 2 == 0;
    margin = inPlace ? int(g() % 320) : int(g() % 16);
}

TEST(ZoPPUnpackCompare, EncodedStreams) {
    // The fixed seed repeats the same numbers on each run, so the round in a failure message can
    // be found again with the same build. Content and Options draw from g as arguments of one
    // call, and the language leaves their order open.
    std::mt19937 g(21);
    for (int round = 0; round < 400; round++) {
        const auto file = zotools::PackedEncode(Content(g), Options(g));
        bool inPlace;
        int margin;
        Layout(g, inPlace, margin);
        ExpectSame(file, inPlace, margin, "encoded", round);
        if (HasFatalFailure())
            return;
    }
}

TEST(ZoPPUnpackCompare, DamagedStreams) {
    std::mt19937 g(22);
    for (int round = 0; round < 1500; round++) {
        auto file = zotools::PackedEncode(Content(g), Options(g));
        switch (g() % 4) {
        case 0: // flipped stream bytes
            // The XOR value is 1 to 255, never 0, so each step really changes its byte. Damage
            // starts at byte 18 to leave the header readable.
            for (int k = 1 + g() % 4; k-- > 0 && file.size() > 18;)
                file[18 + g() % (file.size() - 18)] ^= uint8_t(1 + g() % 255);
            break;
        case 1: { // cut short, the header saying so or not
            // At most the whole stream is cut, never the header. Half of the time the packed size
            // is corrected; otherwise it still claims the old length.
            const size_t cut = g() % (file.size() - 17);
            file.resize(file.size() - cut);
            if (g() % 2) {
                const uint32_t p = uint32_t(file.size() - 18);
                for (int k = 0; k < 4; k++)
                    file[8 + k] = uint8_t(p >> (24 - 8 * k));
            }
            // Both decoders believe the header's packed size, so the file is padded with zeros up
            // to it. Without this they would read beyond the buffer.
            file.resize(std::max<size_t>(file.size(), 18 + BigEndian32(file.data() + 8)), 0);
            break;
        }
        case 2: { // a wrong unpacked size
            // Shifts the size by -300 to 299. Results that are negative or reach 40000 are
            // dropped, which bounds the buffer that Run allocates from this field.
            const uint32_t u = BigEndian32(file.data() + 4) + uint32_t(int(g() % 600) - 300);
            if (int32_t(u) >= 0 && u < 40000)
                for (int k = 0; k < 4; k++)
                    file[4 + k] = uint8_t(u >> (24 - 8 * k));
            break;
        }
        default: // stream bytes replaced by noise from some point on
            for (size_t k = 18 + g() % (file.size() - 17); k < file.size(); k++)
                file[k] = uint8_t(g());
        }
        bool inPlace;
        int margin;
        Layout(g, inPlace, margin);
        ExpectSame(file, inPlace, margin, "damaged", round);
        if (HasFatalFailure())
            return;
    }
}

// Random tokens, some reaching before the output's start, under an unpacked
// size that is right, short or long.
TEST(ZoPPUnpackCompare, HandMadeStreams) {
    std::mt19937 g(23);
    for (int round = 0; round < 1500; round++) {
        PackedStreamWriter w;
        uint8_t run[72];
        for (int t = 0, tokens = int(g() % 400); t < tokens; t++) {
            const size_t have = w.outputCount();
            switch (g() % 6) {
            case 0:
                w.Literal(uint8_t(g()));
                break;
            case 1:
                for (auto &b : run)
                    b = uint8_t(g());
                // The argument is the four-bit count from the stream, not a byte length: 15 stands
                // for (15 + 3) * 4 = 72 bytes, the size of run.
                w.LiteralRun(run, g() % 16);
                break;
            case 2:
                w.Match(2, 1 + g() % std::min<size_t>(256, have + (g() % 50 == 0) + !have));
                break;
            case 3:
                w.ChunkBoundary();
                break;
            default: {
                const unsigned len = g() % 2 ? 3 + g() % 8 : 2 + g() % 262;
                // Offsets normally stay within the output so far, but one time in fifty the limit
                // is one more. With 10 bytes written it is 10 or, rarely, 11. The !have term keeps
                // the modulo from being zero at the start, where any match reaches before the
                // output and must be refused.
                const size_t reach = std::min<size_t>(4096, have + (g() % 50 == 0) + !have);
                w.Match(len < 3 ? 3 : len, unsigned(1 + g() % reach));
            }
            }
        }
        // One stream in ten has no end mark, so decoding runs out of input and both decoders must
        // report the same counts.
        if (g() % 10)
            w.End();
        uint32_t unpacked = uint32_t(w.outputCount());
        // One size in eight is shifted by -10 to 9. A negative result becomes 0, because the size
        // also determines the buffer.
        if (g() % 8 == 0)
            unpacked += uint32_t(int(g() % 20) - 10);
        if (int32_t(unpacked) < 0)
            unpacked = 0;
        bool inPlace;
        int margin;
        Layout(g, inPlace, margin);
        ExpectSame(w.File(unpacked), inPlace, margin, "hand-made", round);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
