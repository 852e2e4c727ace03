#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "fatal_trap.h"
#include "relocimage.h"
#include "zodll.h"
#include "zomemfile.h"

namespace {

std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t(1));
    return v;
}

TEST(ZoMemCopy, OverlapBothWays) {
    for (int shift : {3, -3}) {
        std::vector<uint8_t> buf = Counting(20);
        const std::vector<uint8_t> before = buf;
        uint8_t *src = buf.data() + 5;
        ZoMemCopy(src + shift, src, 10);
        for (int k = 0; k < 10; k++)
            EXPECT_EQ(buf[5 + shift + k], before[5 + k]) << shift << " " << k;
    }
}

// Every alignment pair and length gives what a plain move gives.
TEST(ZoMemCopy, MatchesAMoveAtEveryAlignment) {
    for (int d = 0; d < 16; d++)
        for (int s = 0; s < 16; s++)
            for (int n : {0, 1, 7, 16, 17, 40, 100}) {
                alignas(16) uint8_t a[160], b[160];
                std::vector<uint8_t> c = Counting(160);
                std::memcpy(a, c.data(), 160);
                std::memcpy(b, c.data(), 160);
                ZoMemCopy(a + 40 + d, a + 40 + s, n);
                std::memmove(b + 40 + d, b + 40 + s, size_t(n));
                ASSERT_EQ(std::memcmp(a, b, 160), 0) << d << " " << s << " " << n;
            }
}

TEST(ZoMemFillQuad, WritesExactlyCountUnits) {
    alignas(16) uint8_t buf[176];
    std::memset(buf, 0x11, sizeof buf);
    ZoMemFillQuad(buf, 0xAB, 0);
    EXPECT_EQ(buf[0], 0x11);
    ZoMemFillQuad(buf, 0xAB, 9);
    for (int k = 0; k < 176; k++)
        ASSERT_EQ(buf[k], k < 144 ? 0xAB : 0x11) << k;
}

TEST(ZoMemCopyQuad, CopiesUnitsDownOverOverlap) {
    alignas(16) uint8_t buf[256];
    std::vector<uint8_t> c = Counting(256);
    std::memcpy(buf, c.data(), 256);
    ZoMemCopyQuad(buf, buf + 32, 13);
    EXPECT_TRUE(std::equal(buf, buf + 208, c.begin() + 32));
    EXPECT_EQ(buf[208], c[208]);
    alignas(8) uint8_t q[64] = {};
    ZoMemCopyQWords(q, c.data(), 5);
    EXPECT_TRUE(std::equal(q, q + 40, c.begin()));
    EXPECT_EQ(q[40], 0);
}

uint32_t WordAt(const std::vector<uint8_t> &image, size_t at) {
    uint32_t v;
    std::memcpy(&v, &image[at], 4);
    return v;
}
uint32_t Address(const std::vector<uint8_t> &image, size_t at) {
    return uint32_t(reinterpret_cast<uintptr_t>(image.data() + at));
}

// T = 12, N = 1, the entry pointing at offset 4 holding 4.
TEST(ZoRelocateImage, SmallestImage) {
    std::vector<uint8_t> image(20, 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(&image[at], &v, 4); };
    put(0, 12), put(4, 4), put(12, 1), put(16, 4 - 16);
    EXPECT_EQ(ZoRelocateImage(image.data(), 20), image.data() + 4);
    EXPECT_EQ(WordAt(image, 4), Address(image, 8));
}

TEST(ZoRelocateImage, ZeroWordsDifferBetweenTheTwoForms) {
    zotools::RelocImageWriter w;
    const size_t a = w.AddWord(0), b = w.AddWord(0), c = w.AddWord(77);
    w.Pointer(a, c);
    w.Null(b);
    std::vector<uint8_t> one = w.Image(), two = one;

    ASSERT_EQ(ZoRelocateImage(one.data(), int(one.size())), one.data() + 4);
    EXPECT_EQ(WordAt(one, 4 + a), Address(one, 4 + c));
    EXPECT_EQ(WordAt(one, 4 + b), 0u);

    two.insert(two.begin(), 8, 0xEE); // the image 8 bytes into the memory file
    ZoFileHandle h = ZoMemFileOpen(two.data(), int(two.size()), 0);
    ASSERT_NE(h, 0);
    ZoMemFileSeek(h, 8, ZOFILE_SEEK_SET);
    EXPECT_EQ(ZoMemFileRelocate(h), two.data() + 12);
    EXPECT_EQ(ZoMemFilePos(h), 8);
    EXPECT_EQ(WordAt(two, 12 + a), Address(two, 12 + c));
    EXPECT_EQ(WordAt(two, 12 + b), Address(two, 12 + b));
    ZoMemFileClose(h);
}

// A bad table offset, count, entry or target refuses the image untouched.
TEST(ZoRelocateImage, HostileImagesAreRefusedUntouched) {
    zotools::RelocImageWriter w;
    const size_t a = w.AddWord(0), b = w.AddWord(0);
    w.Pointer(a, b);
    w.Pointer(b, a);
    const std::vector<uint8_t> good = w.Image(); // T = 12, N = 2, entries at 16 and 20
    ASSERT_EQ(WordAt(good, 0), 12u);
    struct Case {
        const char *what;
        size_t at;
        int32_t value;
        int size;
    };
    const Case cases[] = {
        {"table offset past the end", 0, 1000, 0},
        {"table offset negative", 0, -8, 0},
        {"table offset 0", 0, 0, 0},
        {"count past the end", 12, 3, 0},
        {"count huge", 12, 0x40000000, 0},
        {"entry before the image", 20, -100, 0},
        {"entry into the table", 20, 0, 0},
        {"entry past the end", 16, 1000, 0},
        {"pointer out of the image", 4, 5000, 0},
        {"pointer before the image", 8, -100, 0},
        {"image smaller than its table", 0, 12, 18},
    };
    zotest::ConsoleCapture quiet;
    for (const Case &c : cases) {
        std::vector<uint8_t> image = good;
        std::memcpy(&image[c.at], &c.value, 4);
        const std::vector<uint8_t> before = image;
        EXPECT_EQ(ZoRelocateImage(image.data(), c.size ? c.size : int(image.size())), nullptr)
            << c.what;
        EXPECT_EQ(image, before) << c.what;
    }
    EXPECT_NE(quiet.text().find("refused"), std::string::npos);
    std::vector<uint8_t> image = good;
    EXPECT_NE(ZoRelocateImage(image.data(), int(image.size())), nullptr);
}

TEST(ZoDll, NoModuleRuntimeSoLoadsReportAndLayOutTheRecord) {
    EXPECT_EQ(ZoDllInit(nullptr), 0);
    alignas(128) uint8_t pool[1024];
    void *cursor = pool + 1, *end = pool + sizeof pool;
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoDllLoad("sound", 0, &cursor, &end), nullptr);
    EXPECT_NE(out.text().find("Could not load DLL sound"), std::string::npos);
    EXPECT_EQ(cursor, pool + 128); // record at 4, code at the next 128 past record + 76
    auto *record = reinterpret_cast<ZoDllRecord *>(pool + 4);
    EXPECT_EQ(record->code, pool + 128);
}

TEST(ZoDll, ReportErrorTable) {
    struct Case {
        int code;
        const char *text;
    };
    const Case cases[] = {
        {1, "DllError - DLL not a DLL in f.cpp at 7"},
        {2, "DllError - DLL bad version in f.cpp at 7"},
        {3, "DllError - DLL invalid in f.cpp at 7"},
        {4, "DllError - DLL bad align in f.cpp at 7"},
        {5, "DllError - DLL not loaded in f.cpp at 7"},
        {6, "DllError - DLL too many modules in f.cpp at 7"},
        {9, "DllError - unknown error in f.cpp at 7"},
    };
    for (const Case &c : cases) {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        ZoDllReportError(c.code, "f.cpp", 7);
        EXPECT_EQ(trap.count(), 1) << c.code;
        EXPECT_NE(out.text().find(c.text), std::string::npos) << out.text();
    }
    zotest::FatalTrap trap;
    ZoDllReportError(0, "f.cpp", 7);
    EXPECT_EQ(trap.count(), 0);
}

} // namespace
