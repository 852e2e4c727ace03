#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "datfile.h"
#include "fatal_trap.h"
#include "zo2api/zocore/zodat_local.h"
#include "zodat.h"
#include "zofilepak.h"

namespace {

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t k = 0; k < n; k++)
        v[k] = uint8_t(seed + (k / 7) * 3); // runs: packs well
    return v;
}

std::vector<zotools::DatFile> Files() {
    return {
        {"DATA/LEVEL1/MAP.GSC", Bytes(5000, 1), true},
        {"DATA\\HERO.GHG", Bytes(3000, 2), false},
        {"DATA/LEVEL1/LIGHTS.LIT", Bytes(10, 3), true}, // too small to gain: stored plain
        {"ROOT.TXT", Bytes(2049, 4), false},
        {"DATA/LEVEL2/MAP.GSC", Bytes(100, 5), false},
    };
}

int32_t Word(const std::vector<uint8_t> &v, size_t at) {
    int32_t w;
    std::memcpy(&w, &v[at], 4);
    return w;
}

// The archive's directory, parsed as the open leaves it.
struct Directory {
    explicit Directory(const std::vector<uint8_t> &archive)
        : bytes(archive.begin() + Word(archive, 0),
                archive.begin() + Word(archive, 0) + Word(archive, 4)) {}
    int Parse(int base = 0) {
        zotest::ConsoleCapture out;
        int ok = ZoDatParseDirectory(&dat, bytes.data(), int(bytes.size()), base);
        report = out.text();
        return ok;
    }
    std::vector<uint8_t> bytes;
    ZoDat dat{};
    std::string report;
};

// A packed folder keeps its sound banks as they are: the sound module reads
// their stored bytes.
TEST(ZoDat, AFolderPackedKeepsItsSoundBanksPlain) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zodat_pack_" + std::to_string(getpid()));
    fs::create_directories(folder / "Audio");
    for (const char *name : {"Audio/tone.vag", "model.ghg"}) {
        const std::vector<uint8_t> data = Bytes(5000, 7);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
    }
    zotools::DatBuild build = zotools::BuildDatFromFolder(folder.string(), true);
    fs::remove_all(folder);
    ASSERT_TRUE(build.error.empty()) << build.error;
    Directory d(build.bytes);
    ASSERT_TRUE(d.Parse());
    const int bank = ZoDatFindFile(&d.dat, "AUDIO/TONE.VAG");
    const int model = ZoDatFindFile(&d.dat, "MODEL.GHG");
    ASSERT_GE(bank, 0);
    ASSERT_GE(model, 0);
    EXPECT_FALSE(d.dat.entries[bank].flags & ZODAT_ENTRY_PACKED);
    EXPECT_EQ(d.dat.entries[bank].storedSize, 5000);
    EXPECT_TRUE(d.dat.entries[model].flags & ZODAT_ENTRY_PACKED);
}

TEST(ZoDat, BuilderLayoutAndLookups) {
    const auto files = Files();
    zotools::DatBuild build = zotools::BuildDat(files);
    ASSERT_TRUE(build.error.empty()) << build.error;
    Directory d(build.bytes);
    ASSERT_EQ(d.Parse(), 1) << d.report;
    EXPECT_EQ(d.dat.entryCount, 5);
    EXPECT_EQ(d.dat.nodes[0].name, nullptr);

    struct Case {
        const char *name;
        int file; // index into Files(), -1: not found
    };
    const Case cases[] = {
        {"data/level1/map.gsc", 0},
        {"DATA\\HERO.GHG", 1},
        {"Data/Level1\\Lights.lit", 2},
        {"root.txt", 3},
        {"DATA/LEVEL2/MAP.GSC", 4},
        {"@dllROOT.TXT", 3},
        {"DATA", -1},
        {"DATA/LEVEL1", -1},
        {"ROOT.TXT/MORE", -1},
        {"DATA/MISSING", -1},
        {"", -1},
        {"@db", -1},
        {"@", -1},
        {"DATA/", -1},
        {"MAP.GSC", -1},
    };
    for (const Case &c : cases) {
        const int entry = ZoDatFindFile(&d.dat, c.name);
        if (c.file < 0) {
            EXPECT_EQ(entry, -1) << c.name;
            continue;
        }
        ASSERT_GE(entry, 0) << c.name;
        const ZoDatEntry &e = d.dat.entries[entry];
        const auto &want = files[size_t(c.file)].data;
        EXPECT_EQ(e.offset % 2048, 0) << c.name;
        EXPECT_EQ(e.size, int(want.size())) << c.name;
        std::vector<uint8_t> got(want.size() + 16);
        if (e.flags & ZODAT_ENTRY_PACKED) {
            EXPECT_LT(e.storedSize, e.size);
            ASSERT_EQ(ZoPPUnpack(&build.bytes[size_t(e.offset)], got.data()), e.size);
        } else {
            ASSERT_EQ(e.storedSize, e.size);
            std::memcpy(got.data(), &build.bytes[size_t(e.offset)], size_t(e.size));
        }
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << c.name;
    }
    EXPECT_TRUE(d.dat.entries[ZoDatFindFile(&d.dat, "DATA/LEVEL1/MAP.GSC")].flags & 1);
    EXPECT_FALSE(d.dat.entries[ZoDatFindFile(&d.dat, "DATA/LEVEL1/LIGHTS.LIT")].flags & 1);
    // Entry 0 is found like any other (its file node holds child 0).
    bool entryZero = false;
    for (int k = 1; k < d.dat.nodeCount; k++)
        entryZero |= d.dat.nodes[k].child == 0;
    EXPECT_TRUE(entryZero);
}

TEST(ZoDat, BaseIsAddedToEntryOffsets) {
    Directory d(zotools::BuildDat(Files()).bytes);
    const int32_t first = Word(d.bytes, 8);
    ASSERT_EQ(d.Parse(4096), 1);
    EXPECT_EQ(d.dat.entries[0].offset, first + 4096);
}

TEST(ZoDat, BuilderRefusals) {
    EXPECT_FALSE(zotools::BuildDat({}).error.empty());
    EXPECT_FALSE(zotools::BuildDat({{"A/B", {1}, false}, {"a/b", {2}, false}}).error.empty());
    EXPECT_FALSE(zotools::BuildDat({{"A", {1}, false}, {"A/B", {2}, false}}).error.empty());
    EXPECT_FALSE(zotools::BuildDat({{"A//B", {1}, false}}).error.empty());
}

// Counts, indices and name offsets are checked before any use.
TEST(ZoDat, HostileDirectoriesAreRefused) {
    const std::vector<uint8_t> archive = zotools::BuildDat(Files()).bytes;
    const Directory good(archive);
    const int n = Word(good.bytes, 4);
    const size_t nodeCountAt = 8 + 16 * size_t(n), nodesAt = nodeCountAt + 4;
    const int m = Word(good.bytes, nodeCountAt);
    const size_t nameSizeAt = nodesAt + 8 * size_t(m);
    struct Case {
        const char *what;
        size_t at;
        int32_t value;
        int width; // 4 or 2 bytes
    };
    const Case cases[] = {
        {"entry count negative", 4, -1, 4},
        {"entry count past the directory", 4, 100000, 4},
        {"entry count wrapping", 4, 0x10000000, 4},
        {"node count past the directory", nodeCountAt, 5000, 4},
        {"node count 1", nodeCountAt, 1, 4},
        {"name area past the directory", nameSizeAt, 100000, 4},
        {"name area negative", nameSizeAt, -5, 4},
        {"folder child past the nodes", nodesAt + 8, 1000, 2}, // node 1 is folder DATA
        {"file entry past the entries", nodesAt + 8 * size_t(m - 1), -200, 2},
        {"sibling past the nodes", nodesAt + 8 + 2, 1000, 2},
        {"sibling negative", nodesAt + 8 + 2, -3, 2},
        {"name offset past the area", nodesAt + 8 + 4, 100000, 4},
        {"name offset negative", nodesAt + 8 + 4, -1, 4},
        {"root a file", nodesAt, 0, 2},
        {"entry offset negative", 8, -2048, 4},
        {"entry stored size negative", 12, -1, 4},
        {"entry end wrapping", 12, 0x7FFFFFF0, 4},
    };
    for (const Case &c : cases) {
        Directory d(archive);
        std::memcpy(&d.bytes[c.at], &c.value, size_t(c.width));
        EXPECT_EQ(d.Parse(), 0) << c.what;
        EXPECT_NE(d.report.find("bad archive directory"), std::string::npos) << c.what;
    }
    Directory cut(archive);
    cut.bytes.resize(cut.bytes.size() - 1); // names no longer terminated
    EXPECT_EQ(cut.Parse(), 0);
    Directory tiny(archive);
    tiny.bytes.resize(6);
    EXPECT_EQ(tiny.Parse(), 0);
}

// Sibling chains that loop are within range, so they parse; a lookup still ends.
TEST(ZoDat, LookupInALoopingTreeEnds) {
    Directory d(zotools::BuildDat(Files()).bytes);
    ASSERT_EQ(d.Parse(), 1);
    for (int k = 1; k < d.dat.nodeCount; k++)
        d.dat.nodes[k].sibling = int16_t(k == d.dat.nodeCount - 1 ? 1 : k + 1);
    EXPECT_EQ(ZoDatFindFile(&d.dat, "NOWHERE"), -1);
}

// Random damage to a directory: what parses can be searched, and every entry
// and name the search reaches lies inside the directory.
TEST(ZoDat, DamagedDirectoriesStayInside) {
    const auto archive = zotools::BuildDat(Files()).bytes;
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245 + 12345, seed >> 8; };
    zotest::ConsoleCapture quiet;
    for (int round = 0; round < 3000; round++) {
        Directory d(archive);
        for (int k = 0; k < 2; k++)
            d.bytes[next() % d.bytes.size()] = uint8_t(next());
        if (!ZoDatParseDirectory(&d.dat, d.bytes.data(), int(d.bytes.size()), 0))
            continue;
        for (const char *name : {"DATA/LEVEL1/MAP.GSC", "ROOT.TXT", "DATA/HERO.GHG", "X"}) {
            const int entry = ZoDatFindFile(&d.dat, name);
            ASSERT_GE(entry, -1);
            ASSERT_LT(entry, d.dat.entryCount);
        }
        for (int k = 1; k < d.dat.nodeCount; k++) {
            ASSERT_GE(d.dat.nodes[k].name, d.dat.names);
            ASSERT_LT(d.dat.nodes[k].name, d.dat.names + d.dat.nameSize);
        }
    }
}

TEST(ZoDat, CurrentArchive) {
    ZoDat a{}, b{};
    EXPECT_EQ(ZoDatGetCurrent(), nullptr);
    EXPECT_EQ(ZoDatSetCurrent(&a), nullptr);
    EXPECT_EQ(ZoDatSetCurrent(&b), &a);
    EXPECT_EQ(ZoDatGetCurrent(), &b);
    ZoDatSetCurrent(nullptr);
}

} // namespace
