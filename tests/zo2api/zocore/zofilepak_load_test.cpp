#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "packed.h"
#include "pakfile.h"
#include "zofilepak.h"
#include "zomemfile.h"

namespace {

std::vector<uint8_t> Mixed(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        if (g() % 3 == 0 || v.size() < 4)
            v.push_back(uint8_t(g()));
        else
            for (size_t k = 0, off = 1 + g() % v.size(), len = 2 + g() % 30; k < len; k++)
                v.push_back(v[v.size() - off]);
    }
    v.resize(n);
    return v;
}

struct Loaded {
    int result;
    std::vector<uint8_t> buffer;
    std::string text;
    int traps;
};

// ZoPPLoadBuffer of file through a memory file, into a buffer of bufferSize.
Loaded Load(std::vector<uint8_t> file, int bufferSize) {
    Loaded l;
    l.buffer.assign(size_t(bufferSize) + 64, 0xCC);
    ZoFileHandle h = ZoMemFileOpen(file.data(), int(file.size()), 0);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    l.result = ZoPPLoadBuffer(h, l.buffer.data(), bufferSize);
    l.text = out.text();
    l.traps = trap.count();
    ZoMemFileClose(h);
    return l;
}

TEST(ZoPPLoadBuffer, PackedNeedsTheUnpackedSizeAnd256) {
    const auto data = Mixed(5000, 1);
    const auto file = zotools::PackedEncode(data);
    Loaded ok = Load(file, 5256);
    ASSERT_EQ(ok.result, 5000) << ok.text;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), ok.buffer.begin()));
    EXPECT_NE(ok.text.find("Loaded " + std::to_string(file.size()) +
                           " bytes and unpacked to 5000 bytes in 0 ticks"),
              std::string::npos);
    for (size_t k = 5256; k < ok.buffer.size(); k++)
        ASSERT_EQ(ok.buffer[k], 0xCC);

    Loaded small = Load(file, 5255);
    EXPECT_EQ(small.result, 0);
    EXPECT_EQ(small.traps, 1);
    EXPECT_NE(small.text.find("given buffer (5255) too small for (5256)"), std::string::npos);
    for (uint8_t b : small.buffer)
        ASSERT_EQ(b, 0xCC);
}

// The writer's in-place margin and the loader agree: incompressible data
// packs larger than it is, and once the whole file no longer fits in the 256
// bytes beyond the unpacked size the margin says so and the load refuses it.
TEST(ZoPPLoadBuffer, AgreesWithTheWritersInPlaceMargin) {
    std::mt19937 g(5);
    int fitted = 0, refused = 0;
    for (size_t size = 1700; size <= 2200; size += 20) {
        std::vector<uint8_t> noise(size);
        for (auto &b : noise)
            b = uint8_t(g());
        const auto file = zotools::PackedEncode(noise, {.literalRuns = false});
        ASSERT_GT(file.size(), size);
        const int margin = zotools::PackedInPlaceMargin(file);
        EXPECT_GE(margin, int(file.size() - size)) << size;
        Loaded l = Load(file, int(size) + ZOPP_MARGIN);
        const bool fits = margin <= zotools::kPackedInPlaceLimit;
        EXPECT_EQ(l.result, fits ? int(size) : 0) << size << " margin " << margin << l.text;
        if (fits) {
            EXPECT_TRUE(std::equal(noise.begin(), noise.end(), l.buffer.begin())) << size;
        }
        (fits ? fitted : refused)++;
    }
    EXPECT_GT(fitted, 0);
    EXPECT_GT(refused, 0);
}

TEST(ZoPPLoadBuffer, PlainFiles) {
    const std::vector<uint8_t> plain = {'J', 'Q', 'V', 3, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Loaded ok = Load(plain, 13);
    ASSERT_EQ(ok.result, 13);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), ok.buffer.begin()));
    Loaded tiny = Load({1, 2, 3}, 3); // shorter than a header
    EXPECT_EQ(tiny.result, 3);
    Loaded small = Load(plain, 12);
    EXPECT_EQ(small.result, 0);
    EXPECT_NE(small.text.find("given buffer (12) too small for (13)"), std::string::npos);
}

TEST(ZoPPLoadBuffer, BadPackedFilesFailTheLoad) {
    const auto data = Mixed(3000, 2);
    const auto good = zotools::PackedEncode(data);
    auto truncated = good;
    truncated.resize(good.size() - 10);
    auto corrupt = good;
    corrupt[20] ^= 0xFF, corrupt[40] ^= 0x55;
    // A packed size far beyond the unpacked one would start before the buffer.
    auto oversized = zotools::PackedEncode(std::vector<uint8_t>{1});
    oversized[8] = 0, oversized[9] = 0, oversized[10] = 0x10, oversized[11] = 0;
    oversized.resize(18 + 0x1000, 0);
    for (const auto &file : {truncated, corrupt, oversized}) {
        Loaded l = Load(file, 4000);
        EXPECT_EQ(l.result, 0) << l.text;
        EXPECT_EQ(l.traps, 0);
        for (size_t k = 4000; k < l.buffer.size(); k++)
            ASSERT_EQ(l.buffer[k], 0xCC);
    }
}

TEST(ZoPPGetSize, SizesAndPositionKept) {
    const auto data = Mixed(777, 3);
    auto file = zotools::PackedEncode(data);
    ZoFileHandle h = ZoMemFileOpen(file.data(), int(file.size()), 0);
    ZoMemFileSeek(h, 5, ZOFILE_SEEK_SET);
    EXPECT_EQ(ZoPPGetSize(h), 777);
    EXPECT_EQ(ZoMemFilePos(h), 5);
    ZoMemFileClose(h);
    file[3] = 1; // another method: a plain file
    h = ZoMemFileOpen(file.data(), int(file.size()), 0);
    EXPECT_EQ(ZoPPGetSize(h), int(file.size()));
    ZoMemFileClose(h);
}

void WriteHostFile(const char *name, const std::vector<uint8_t> &bytes) {
    zotest::WriteHostFile(name, std::string(bytes.begin(), bytes.end()));
}

TEST(ZoFilePakLoad, AlignsTheCursorAndChecks) {
    WriteHostFile("TEST.PAK", zotools::WritePak(2, {{"a", {1, 2, 3}, 4, true}}));
    alignas(2048) static uint8_t pool[8192];
    zotest::ConsoleCapture quiet;
    uint8_t *cursor = pool + 0x1001 % 2048;
    ZoFilePak *pak = ZoFilePakLoad("test.pak", &cursor, pool + sizeof pool, 16);
    ASSERT_NE(pak, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pak) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(pak), pool + 16);
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t *>(pak) + pak->size);

    uint8_t *at = pool;
    EXPECT_EQ(ZoFilePakLoad("test.pak", &at, pool + sizeof pool, 4096), nullptr);
    EXPECT_NE(quiet.text().find("alignment granularity exceeds FILEPAK_MAX_ALIGN"),
              std::string::npos);
    EXPECT_EQ(ZoFilePakLoad("missing.pak", &at, pool + sizeof pool, 4), nullptr);

    auto bad = zotools::WritePak(2, {{"a", {1, 2, 3}, 4, true}});
    bad.back() ^= 1;
    WriteHostFile("BAD.PAK", bad);
    at = pool;
    EXPECT_EQ(ZoFilePakLoad("bad.pak", &at, pool + sizeof pool, 4), nullptr);
    EXPECT_EQ(at, pool + bad.size()); // the cursor moved by the bytes loaded
    EXPECT_NE(quiet.text().find("Checksum failed"), std::string::npos);
}

// With the packed-files setting on, named loads go through the packed-file loader.
TEST(ZoPPLoadBuffer, NamedLoadsWithThePackedFilesSetting) {
    const auto data = Mixed(4000, 4);
    WriteHostFile("LEVEL.BIN", zotools::PackedEncode(data));
    std::vector<uint8_t> buffer(4000 + 256);
    zotest::ConsoleCapture quiet;
    ZoFilePackedFiles = 1;
    EXPECT_EQ(ZoFileLoadBuffer("level.bin", buffer.data(), int(buffer.size())), 4000);
    ZoFilePackedFiles = 0;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    EXPECT_LT(ZoFileLoadBuffer("level.bin", buffer.data(), int(buffer.size())), 4000);
}

} // namespace
