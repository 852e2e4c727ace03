#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "pakfile.h"
#include "zo2api/zocore/zofilepak_local.h"
#include "zofilepak.h"

namespace {

using zotools::PakItem;

std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t k = 0; k < n; k++)
        v[k] = uint8_t(first + k * 7);
    return v;
}

// A pack's bytes in a 2048-aligned buffer, as the loader would leave them.
struct Loaded {
    explicit Loaded(const std::vector<uint8_t> &bytes) : size(int(bytes.size())) {
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    ZoFilePak *Check(std::string *report = nullptr) {
        zotest::ConsoleCapture out;
        ZoFilePak *pak = ZoFilePakCheck(buffer, size);
        if (report)
            *report = out.text();
        return pak;
    }
    alignas(2048) uint8_t buffer[16384];
    int size;
};

std::vector<PakItem> ThreeItems() {
    return {{"AI\\Script.txt", Bytes(20, 1), 16, false},
            {"model.ghg", Bytes(100, 2), 16, true},
            {"walk.an3", Bytes(33, 3), 4, true}};
}

TEST(ZoFilePak, EveryVersionLoadsAndFinds) {
    for (int version : {1, 2, 3}) {
        Loaded l(zotools::WritePak(version, ThreeItems()));
        ZoFilePak *pak = l.Check();
        ASSERT_NE(pak, nullptr) << version;
        if (version != 1) {
            EXPECT_EQ(pak->checksum, 0u);
        }
        EXPECT_EQ(ZoFilePakFind(pak, "ai\\SCRIPT.TXT"), 1);
        EXPECT_EQ(ZoFilePakFind(pak, "walk.an3"), 3);
        EXPECT_EQ(ZoFilePakFind(pak, "walk"), 0);
        void *data = nullptr;
        int size = 0;
        ASSERT_EQ(ZoFilePakGetEntry(pak, 2, &data, &size), 1);
        EXPECT_EQ(size, 100);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
        EXPECT_EQ(std::memcmp(data, Bytes(100, 2).data(), 100), 0);
        EXPECT_EQ(ZoFilePakGetEntry(pak, 0, nullptr, nullptr), 0);
        EXPECT_EQ(ZoFilePakGetEntry(pak, 4, nullptr, nullptr), 0);
        EXPECT_EQ(ZoFilePakGetEntry(pak, 3, nullptr, nullptr), 1);
    }
}

TEST(ZoFilePak, ChecksumGuardsVersionsTwoAndThree) {
    const auto good = zotools::WritePak(2, ThreeItems());
    for (int round = 0; round < 2; round++) { // a fresh copy loads every time
        Loaded l(good);
        EXPECT_NE(l.Check(), nullptr);
    }
    for (size_t at : {size_t(4 + 100), good.size() - 1, size_t(20 + 16)}) {
        auto bad = good;
        bad[at] ^= 0x40;
        Loaded l(bad);
        std::string report;
        EXPECT_EQ(l.Check(&report), nullptr) << at;
        EXPECT_NE(report.find("Checksum failed"), std::string::npos) << report;
    }
    Loaded refused(zotools::WritePak(3, ThreeItems(), ZOFILEPAK_FLAG_REFUSED));
    EXPECT_EQ(refused.Check(), nullptr);
}

TEST(ZoFilePak, SizeWordAndVersionWord) {
    auto v1 = zotools::WritePak(1, ThreeItems());
    {
        Loaded l(v1);
        l.size -= 1; // the file is not what the size word says
        std::string report;
        EXPECT_EQ(l.Check(&report), nullptr);
        EXPECT_NE(report.find("fpk file Size mismatch - should not be possible"),
                  std::string::npos);
    }
    {
        auto bad = v1;
        bad[8] += 4;
        Loaded l(bad);
        std::string report;
        EXPECT_EQ(l.Check(&report), nullptr);
        EXPECT_NE(report.find("fpk file Size mismatch"), std::string::npos);
    }
    {
        auto changed = v1; // no checksum in version 1: a changed data byte loads
        changed.back() ^= 1;
        Loaded l(changed);
        EXPECT_NE(l.Check(), nullptr);
    }
    {
        auto bad = v1;
        bad[0] = 0x7B;
        Loaded l(bad);
        std::string report;
        EXPECT_EQ(l.Check(&report), nullptr);
        EXPECT_NE(report.find("unsupported fpk file type version 305419899"), std::string::npos)
            << report;
    }
}

// Version 1 has no checksum: offsets are checked against the file instead.
TEST(ZoFilePak, OffsetsOutsideTheFileAreRefused) {
    const auto good = zotools::WritePak(1, ThreeItems());
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
    };
    const size_t e0 = 12, e1 = 12 + 28, e2 = 12 + 56;
    const Case cases[] = {
        {"count past the file", 4, 1000},
        {"count wrapping", 4, 0x10000000},
        {"name offset past the end", e0 + 0, 5000},
        {"name offset inside the table", e1 + 0, 20},
        {"name without terminator before the data", e2 + 0, 0}, // set below
        {"data past the end", e2 + 4, 5000},
        {"data size past the end", e2 + 8, 1000},
        {"data size wrapping", e1 + 8, 0xFFFFFFF0},
        {"data overlapping the next entry", e0 + 8, 40},
        {"data before the names", e0 + 4, 13},
        {"alignment 0", e1 + 12, 0},
        {"alignment not a power of two", e1 + 12, 24},
    };
    for (const Case &c : cases) {
        auto bad = good;
        uint32_t value = c.value;
        if (std::string(c.what).find("terminator") != std::string::npos) {
            uint32_t data0;
            std::memcpy(&data0, &bad[e0 + 4], 4);
            value = data0 - 3; // last bytes before the data: zero filler, then the data
            for (size_t k = value; k < data0; k++)
                bad[k] = 'x';
        }
        std::memcpy(&bad[c.at], &value, 4);
        Loaded l(bad);
        std::string report;
        EXPECT_EQ(l.Check(&report), nullptr) << c.what;
        EXPECT_NE(report.find("fpk file entries lie outside the file"), std::string::npos)
            << c.what << ": " << report;
    }
}

TEST(ZoFilePak, KeepAndDiscard) {
    Loaded l(zotools::WritePak(2, ThreeItems()));
    ZoFilePak *pak = l.Check();
    ASSERT_NE(pak, nullptr);
    EXPECT_EQ(ZoFilePakSetKeep(pak, 0, 1), 0);
    EXPECT_EQ(ZoFilePakSetKeep(pak, 4, 1), 0);
    EXPECT_EQ(ZoFilePakSetKeep(pak, 3, 0), 1);
    ZoFilePakCompact(pak);
    EXPECT_EQ(ZoFilePakFind(pak, "walk.an3"), 0); // the name is still there
    EXPECT_EQ(ZoFilePakGetEntry(pak, 3, nullptr, nullptr), 0);
    EXPECT_EQ(ZoFilePakSetKeep(pak, 3, 1), 1); // a discarded entry stays discarded
    EXPECT_EQ(ZoFilePakFind(pak, "walk.an3"), 0);
}

// Every kept entry keeps its bytes and its alignment; the return value is
// the size word's reduction; nothing moves onto the names.
TEST(ZoFilePak, CompactKeepsEveryKeptEntry) {
    struct Case {
        const char *what;
        std::vector<PakItem> items;
    };
    const Case cases[] = {
        {"first dropped, same alignments",
         {{"a", Bytes(20, 1), 16, false}, {"b", Bytes(50, 2), 16, true}}},
        // A dropped entry's size rounded up to its own alignment is more than
        // the space it frees before a less aligned entry.
        {"larger alignment dropped before a smaller one",
         {{"a", Bytes(20, 1), 16, false}, {"b", Bytes(9, 2), 4, true}}},
        {"smaller alignment dropped before a larger one",
         {{"a", Bytes(6, 1), 4, false}, {"b", Bytes(40, 2), 16, true}}},
        {"mixed",
         {{"a", Bytes(3, 1), 1, true},
          {"b", Bytes(70, 2), 64, false},
          {"c", Bytes(5, 3), 2, true},
          {"d", Bytes(300, 4), 128, true},
          {"e", Bytes(11, 5), 8, false},
          {"f", Bytes(17, 6), 4, true},
          {"g", Bytes(1, 7), 1, false}}},
        {"nothing kept", {{"a", Bytes(20, 1), 16, false}, {"b", Bytes(20, 2), 4, false}}},
        {"everything kept", {{"a", Bytes(20, 1), 16, true}, {"b", Bytes(20, 2), 4, true}}},
    };
    for (const Case &c : cases) {
        const auto bytes = zotools::WritePak(2, c.items);
        Loaded l(bytes);
        ZoFilePak *pak = l.Check();
        ASSERT_NE(pak, nullptr) << c.what;
        const uint32_t before = pak->size;
        // The names and table end where the first data begins.
        uint32_t firstData;
        std::memcpy(&firstData, &bytes[20 + 4], 4);
        const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + firstData);
        const int freed = ZoFilePakCompact(pak);
        EXPECT_EQ(uint32_t(freed), before - pak->size) << c.what;
        EXPECT_TRUE(std::equal(head.begin() + 20 + 28 * c.items.size(), head.end(),
                               l.buffer + 20 + 28 * c.items.size()))
            << c.what << ": names overwritten";
        uint32_t end = firstData;
        for (size_t k = 0; k < c.items.size(); k++) {
            void *data;
            int size;
            const int found = ZoFilePakGetEntry(pak, int(k + 1), &data, &size);
            EXPECT_EQ(found, c.items[k].keep ? 1 : 0) << c.what << " " << k;
            if (!found)
                continue;
            const auto at = uint32_t(static_cast<uint8_t *>(data) - l.buffer);
            EXPECT_EQ(at % c.items[k].align, 0u) << c.what << " " << k;
            EXPECT_GE(at, end) << c.what << " " << k;
            end = at + uint32_t(size);
            EXPECT_EQ(size, int(c.items[k].data.size()));
            EXPECT_EQ(std::memcmp(data, c.items[k].data.data(), size_t(size)), 0)
                << c.what << " " << k;
        }
        EXPECT_EQ(pak->size, end) << c.what;
        EXPECT_EQ(ZoFilePakCompact(pak), 0) << c.what << ": a second compaction frees nothing";
    }
}

// The first entry dropped: the second moves down by the first's size rounded
// up to its alignment, rounded down to the second's (same alignments here).
TEST(ZoFilePak, CompactMovesByTheSpaceFreed) {
    Loaded l(zotools::WritePak(1, {{"a", Bytes(20, 1), 16, false}, {"b", Bytes(50, 2), 16, true}}));
    ZoFilePak *pak = l.Check();
    ASSERT_NE(pak, nullptr);
    void *before, *after;
    ZoFilePakGetEntry(pak, 2, &before, nullptr);
    EXPECT_EQ(ZoFilePakCompact(pak), 32);
    ZoFilePakGetEntry(pak, 2, &after, nullptr);
    EXPECT_EQ(static_cast<uint8_t *>(before) - static_cast<uint8_t *>(after), 32);
    alignas(16) uint8_t copy[4096];
    ZoFilePakCopy(pak, copy);
    EXPECT_EQ(std::memcmp(copy, l.buffer, pak->size), 0);
}

// Random damage to a version-1 pack (no checksum): whatever is accepted can
// be walked, found in and compacted without leaving the pack.
TEST(ZoFilePak, DamagedPacksStayInside) {
    const auto good = zotools::WritePak(1, ThreeItems());
    uint32_t seed = 1;
    auto next = [&] { return seed = seed * 1103515245 + 12345, seed >> 8; };
    for (int round = 0; round < 3000; round++) {
        auto bad = good;
        for (int k = 0; k < 2; k++)
            bad[next() % 100] = uint8_t(next()); // the header and the table
        Loaded l(bad);
        std::memset(l.buffer + bad.size(), 0xEE, 64);
        ZoFilePak *pak = l.Check();
        if (!pak)
            continue;
        for (int e = 1; e <= int(pak->count); e++) {
            void *data;
            int size;
            if (ZoFilePakGetEntry(pak, e, &data, &size)) {
                ASSERT_GE(static_cast<uint8_t *>(data), l.buffer);
                ASSERT_LE(static_cast<uint8_t *>(data) + size, l.buffer + bad.size());
            }
            ZoFilePakSetKeep(pak, e, int(next() & 1));
        }
        ZoFilePakFind(pak, "model.ghg");
        ZoFilePakCompact(pak);
        for (int k = 0; k < 64; k++)
            ASSERT_EQ(l.buffer[bad.size() + size_t(k)], 0xEE);
    }
}

} // namespace
