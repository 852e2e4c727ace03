#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "fatal_trap.h"
#include "packed.h"
#include "zofilepak.h"

namespace {

using zotools::PackedStreamWriter;

// Unpacks a packed file into a fresh buffer; the output, or {-1} when refused.
std::vector<int> Unpack(const std::vector<uint8_t> &file, size_t out = 0) {
    uint32_t u = uint32_t(file[4]) << 24 | file[5] << 16 | file[6] << 8 | file[7];
    std::vector<uint8_t> dst(out ? out : u + 16, 0xCC);
    zotest::ConsoleCapture quiet;
    int n = ZoPPUnpack(file.data(), dst.data());
    if (n < 0)
        return {-1};
    return std::vector<int>(dst.begin(), dst.begin() + n);
}

std::vector<int> Ints(const std::vector<uint8_t> &v) {
    return {v.begin(), v.end()};
}

std::vector<uint8_t> Noise(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<uint8_t> v(n);
    for (auto &b : v)
        b = uint8_t(g());
    return v;
}

// Text-like data with plenty of matches at every distance.
std::vector<uint8_t> Mixed(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        unsigned kind = g() % 4;
        if (kind == 0 || v.size() < 8) {
            for (int k = g() % 40; k-- > 0;)
                v.push_back(uint8_t(g()));
        } else {
            size_t off = 1 + g() % std::min<size_t>(v.size(), 4096);
            size_t len = 2 + g() % 300;
            for (size_t k = 0; k < len; k++)
                v.push_back(v[v.size() - off]);
        }
    }
    v.resize(n);
    return v;
}

TEST(ZoPPUnpack, EmptyStreamProducesNothing) {
    PackedStreamWriter w;
    w.End();
    EXPECT_EQ(w.Stream().size(), 2u); // bit byte, the 0 byte; the last bit fits the first byte
    EXPECT_EQ(Unpack(w.File(0)), std::vector<int>{});
}

// Hand-made streams, one per token, against the bytes they must give.
TEST(ZoPPUnpack, TokenTable) {
    struct Case {
        const char *what;
        void (*build)(PackedStreamWriter &);
        std::vector<int> out;
    };
    const std::vector<uint8_t> run72 = Noise(72, 1);
    static std::vector<uint8_t> run;
    run = run72;
    const Case cases[] = {
        {"literal", [](PackedStreamWriter &w) { w.Literal(7); }, {7}},
        {"short match 2",
         [](PackedStreamWriter &w) { w.Literal(1), w.Literal(2), w.Match(2, 2); },
         {1, 2, 1, 2}},
        {"match 3 offset 1",
         [](PackedStreamWriter &w) { w.Literal(5), w.Match(3, 1); },
         {5, 5, 5, 5}},
        {"match 9 offset 1 repeats nine times",
         [](PackedStreamWriter &w) { w.Literal(9), w.Match(9, 1); }, std::vector<int>(10, 9)},
        {"lengths 4 to 8",
         [](PackedStreamWriter &w) {
             w.Literal(1), w.Literal(2);
             for (unsigned n = 4; n <= 8; n++)
                 w.Match(n, 2);
         },
         [] {
             std::vector<int> v;
             for (int k = 0; k < 2 + 30; k++)
                 v.push_back(1 + k % 2);
             return v;
         }()},
        {"chunk boundary changes nothing",
         [](PackedStreamWriter &w) { w.Literal(3), w.ChunkBoundary(), w.Literal(4); },
         {3, 4}},
        {"literal run of 12", [](PackedStreamWriter &w) { w.LiteralRun(run.data(), 0); },
         std::vector<int>(run.begin(), run.begin() + 12)},
        {"literal run of 72", [](PackedStreamWriter &w) { w.LiteralRun(run.data(), 15); },
         std::vector<int>(run.begin(), run.end())},
    };
    for (const Case &c : cases) {
        PackedStreamWriter w;
        c.build(w);
        w.End();
        EXPECT_EQ(Unpack(w.File(uint32_t(w.outputCount()))), c.out) << c.what;
    }
}

// Every offset form: the high part h from 0 to 15, the longest match from
// 4096 bytes back.
TEST(ZoPPUnpack, OffsetsAndTheLongestMatch) {
    std::vector<uint8_t> seed = Noise(4096, 2);
    for (unsigned offset : {1u, 256u, 257u, 513u, 1024u, 1025u, 2048u, 2049u, 3840u, 4096u}) {
        PackedStreamWriter w;
        for (size_t k = 0; k + 72 <= seed.size(); k += 72)
            w.LiteralRun(seed.data() + k, 15);
        for (size_t k = seed.size() / 72 * 72; k < seed.size(); k++)
            w.Literal(seed[k]);
        w.Match(263, offset);
        w.End();
        std::vector<int> want = Ints(seed);
        for (int k = 0; k < 263; k++)
            want.push_back(want[want.size() - offset]);
        EXPECT_EQ(Unpack(w.File(uint32_t(want.size()))), want) << offset;
    }
}

// A literal after the last bit of a bit byte comes before the next bit byte.
TEST(ZoPPUnpack, BitBytesAreFetchedWhenFirstNeeded) {
    PackedStreamWriter w;
    for (int k = 0; k < 6; k++) // six literal bits fill the first bit byte
        w.Literal(uint8_t(10 + k));
    w.End();
    const auto &s = w.Stream();
    // bit byte, 6 literals, the end token's bit byte (1 1 1 1 then its last 0), its 0 byte
    ASSERT_EQ(s.size(), 1u + 6 + 1 + 1);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 10);
    EXPECT_EQ(s[7], 0xF0);
    EXPECT_EQ(s[8], 0);
    EXPECT_EQ(Unpack(w.File(6)), (std::vector<int>{10, 11, 12, 13, 14, 15}));
}

TEST(ZoPPUnpack, EncoderOutputRoundTrips) {
    struct Case {
        std::vector<uint8_t> data;
        zotools::PackOptions options;
    };
    const Case cases[] = {
        {{}, {}},
        {{42}, {}},
        {std::vector<uint8_t>(10000, 0), {}},
        {Noise(5000, 3), {}},
        {Mixed(60000, 4), {}},
        {Mixed(20000, 5), {.chunk = 1000}},
        {Mixed(3000, 6), {.matches = false}},
        {Noise(300, 7), {.literalRuns = false}},
    };
    for (const Case &c : cases) {
        auto file = zotools::PackedEncode(c.data, c.options);
        EXPECT_EQ(Unpack(file), Ints(c.data)) << c.data.size();
    }
    EXPECT_LT(zotools::PackedEncode(Mixed(60000, 4)).size(), 40000u);
}

// In place, as the loader lays it out: the file's bytes end 256 beyond the
// unpacked size.
TEST(ZoPPUnpack, InPlace) {
    for (const auto &data : {Mixed(30000, 8), Noise(8000, 9), std::vector<uint8_t>(5000, 1)}) {
        auto file = zotools::PackedEncode(data);
        ASSERT_LE(zotools::PackedInPlaceMargin(file), ZOPP_MARGIN);
        std::vector<uint8_t> buffer(data.size() + ZOPP_MARGIN);
        uint8_t *header = buffer.data() + buffer.size() - file.size();
        std::memcpy(header, file.data(), file.size());
        ASSERT_EQ(ZoPPUnpack(header, buffer.data()), int(data.size()));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    }
}

TEST(ZoPPUnpack, HostileStreamsAreRefused) {
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
    };
    auto build = [](auto f, uint32_t unpacked) {
        PackedStreamWriter w;
        f(w);
        return w.File(unpacked);
    };
    std::vector<uint8_t> truncated = zotools::PackedEncode(Mixed(2000, 10));
    truncated.resize(truncated.size() - 3);
    // The header still claims the old length: cut the claim to what is there.
    uint32_t p = uint32_t(truncated.size() - 18);
    truncated[8] = uint8_t(p >> 24), truncated[9] = uint8_t(p >> 16);
    truncated[10] = uint8_t(p >> 8), truncated[11] = uint8_t(p);
    const Case cases[] = {
        {"match before the output's start",
         build([](PackedStreamWriter &w) { w.Literal(1), w.Match(3, 2), w.End(); }, 4)},
        {"match at the very start",
         build([](PackedStreamWriter &w) { w.Match(2, 1), w.End(); }, 2)},
        {"output past the unpacked size",
         build([](PackedStreamWriter &w) { w.Literal(1), w.Match(263, 1), w.End(); }, 100)},
        {"literal run past the unpacked size", build(
                                                   [](PackedStreamWriter &w) {
                                                       static uint8_t bytes[72];
                                                       w.LiteralRun(bytes, 15), w.End();
                                                   },
                                                   71)},
        {"ends short of the unpacked size",
         build([](PackedStreamWriter &w) { w.Literal(1), w.End(); }, 2)},
        {"no end token", build([](PackedStreamWriter &w) { w.Literal(1), w.Literal(2); }, 2)},
        {"stream cut short", truncated},
        {"empty stream", build([](PackedStreamWriter &) {}, 0)},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file = c.file;
        if (std::string(c.what) == "empty stream")
            file.resize(18), file[11] = 0;
        EXPECT_EQ(Unpack(file, 4096), std::vector<int>{-1}) << c.what;
    }
}

// Random damage to a good stream never writes outside the unpacked size.
TEST(ZoPPUnpack, DamagedStreamsStayInside) {
    auto data = Mixed(4000, 11);
    auto good = zotools::PackedEncode(data);
    std::mt19937 g(12);
    zotest::ConsoleCapture quiet;
    for (int round = 0; round < 2000; round++) {
        auto file = good;
        for (int k = 0; k < 3; k++)
            file[18 + g() % (file.size() - 18)] ^= uint8_t(1 + g() % 255);
        std::vector<uint8_t> dst(data.size() + 64, 0xCC);
        int n = ZoPPUnpack(file.data(), dst.data());
        ASSERT_TRUE(n == -1 || n == int(data.size()));
        for (size_t k = data.size(); k < dst.size(); k++)
            ASSERT_EQ(dst[k], 0xCC);
    }
}

// An in-place stream whose output would overtake its unread input is
// refused: the layout leaves only 16 bytes of margin where 256 are needed.
TEST(ZoPPUnpack, InPlaceOvertakingIsRefused) {
    auto data = std::vector<uint8_t>(2000, 0);
    auto noise = Noise(4000, 13);
    data.insert(data.end(), noise.begin(), noise.end()); // good start, expanding end
    zotools::PackOptions literalsOnly;
    literalsOnly.literalRuns = false;
    auto file = zotools::PackedEncode(data, literalsOnly);
    ASSERT_GT(zotools::PackedInPlaceMargin(file), 16);
    std::vector<uint8_t> buffer(std::max(data.size() + 16, file.size()));
    uint8_t *header = buffer.data() + buffer.size() - file.size();
    std::memcpy(header, file.data(), file.size());
    zotest::ConsoleCapture quiet;
    EXPECT_EQ(ZoPPUnpack(header, buffer.data()), -1);
    EXPECT_NE(quiet.text().find("corrupt packed stream refused"), std::string::npos);
}

} // namespace
