// The local-memory arrangement against the documented tables, written out
// here independently of the model's generator, and transfers that write in
// one format and read in another.
#include <algorithm>

#include "gs_fixture.h"
#include "platform/core/log.h"

namespace {

using namespace gstest;

const uint8_t kDocBlock32[4][8] = {{0, 1, 4, 5, 16, 17, 20, 21},
                                   {2, 3, 6, 7, 18, 19, 22, 23},
                                   {8, 9, 12, 13, 24, 25, 28, 29},
                                   {10, 11, 14, 15, 26, 27, 30, 31}};
const uint8_t kDocBlock16[8][4] = {{0, 2, 8, 10},    {1, 3, 9, 11},    {4, 6, 12, 14},
                                   {5, 7, 13, 15},   {16, 18, 24, 26}, {17, 19, 25, 27},
                                   {20, 22, 28, 30}, {21, 23, 29, 31}};
const uint8_t kDocBlock16s[8][4] = {{0, 2, 16, 18},   {1, 3, 17, 19},  {8, 10, 24, 26},
                                    {9, 11, 25, 27},  {4, 6, 20, 22},  {5, 7, 21, 23},
                                    {12, 14, 28, 30}, {13, 15, 29, 31}};
const uint8_t kDocBlockZ32[4][8] = {{24, 25, 28, 29, 8, 9, 12, 13},
                                    {26, 27, 30, 31, 10, 11, 14, 15},
                                    {16, 17, 20, 21, 0, 1, 4, 5},
                                    {18, 19, 22, 23, 2, 3, 6, 7}};
const uint8_t kDocBlockZ16[8][4] = {{24, 26, 16, 18}, {25, 27, 17, 19}, {28, 30, 20, 22},
                                    {29, 31, 21, 23}, {8, 10, 0, 2},    {9, 11, 1, 3},
                                    {12, 14, 4, 6},   {13, 15, 5, 7}};
const uint8_t kDocBlockZ16s[8][4] = {{24, 26, 8, 10}, {25, 27, 9, 11},  {16, 18, 0, 2},
                                     {17, 19, 1, 3},  {28, 30, 12, 14}, {29, 31, 13, 15},
                                     {20, 22, 4, 6},  {21, 23, 5, 7}};
// Word of a 32-bit pixel in its 8 x 8 block.
const uint8_t kDocCol32[8][8] = {
    {0, 1, 4, 5, 8, 9, 12, 13},       {2, 3, 6, 7, 10, 11, 14, 15},
    {16, 17, 20, 21, 24, 25, 28, 29}, {18, 19, 22, 23, 26, 27, 30, 31},
    {32, 33, 36, 37, 40, 41, 44, 45}, {34, 35, 38, 39, 42, 43, 46, 47},
    {48, 49, 52, 53, 56, 57, 60, 61}, {50, 51, 54, 55, 58, 59, 62, 63}};
// Byte of an 8-bit texel in its 16 x 16 block: rows 0-3; rows 4-7 are rows
// 0-3 with the halves of each eight swapped, plus 64; rows 8-15 add 128.
const uint8_t kDocCol8[4][16] = {{0, 4, 16, 20, 32, 36, 48, 52, 2, 6, 18, 22, 34, 38, 50, 54},
                                 {8, 12, 24, 28, 40, 44, 56, 60, 10, 14, 26, 30, 42, 46, 58, 62},
                                 {33, 37, 49, 53, 1, 5, 17, 21, 35, 39, 51, 55, 3, 7, 19, 23},
                                 {41, 45, 57, 61, 9, 13, 25, 29, 43, 47, 59, 63, 11, 15, 27, 31}};
// Nibble of a 4-bit texel in its 32 x 16 block, same construction (+128, +256).
const uint8_t kDocCol4[4][32] = {
    {0, 8,  32, 40, 64, 72, 96,  104, 2, 10, 34, 42, 66, 74, 98,  106,
     4, 12, 36, 44, 68, 76, 100, 108, 6, 14, 38, 46, 70, 78, 102, 110},
    {16, 24, 48, 56, 80, 88, 112, 120, 18, 26, 50, 58, 82, 90, 114, 122,
     20, 28, 52, 60, 84, 92, 116, 124, 22, 30, 54, 62, 86, 94, 118, 126},
    {65, 73, 97,  105, 1, 9,  33, 41, 67, 75, 99,  107, 3, 11, 35, 43,
     69, 77, 101, 109, 5, 13, 37, 45, 71, 79, 103, 111, 7, 15, 39, 47},
    {81, 89, 113, 121, 17, 25, 49, 57, 83, 91, 115, 123, 19, 27, 51, 59,
     85, 93, 117, 125, 21, 29, 53, 61, 87, 95, 119, 127, 23, 31, 55, 63}};

uint32_t DocCol8(uint32_t x, uint32_t y) {
    const uint32_t r = y & 3, odd = (y >> 2) & 1;
    return kDocCol8[r][odd ? x ^ 4 : x] + odd * 64 + (y >> 3) * 128;
}
uint32_t DocCol4(uint32_t x, uint32_t y) {
    const uint32_t r = y & 3, odd = (y >> 2) & 1;
    return kDocCol4[r][odd ? x ^ 4 : x] + odd * 128 + (y >> 3) * 256;
}

// Byte (or nibble) address of a pixel of the page at page p, per the tables above.
uint32_t DocAddr(uint32_t p, uint32_t page, uint32_t x, uint32_t y) {
    switch (p) {
    case psm::kCt32:
    case psm::kZ32: {
        const auto &b = p == psm::kCt32 ? kDocBlock32 : kDocBlockZ32;
        return page * 8192 + b[y / 8][x / 8] * 256 + kDocCol32[y % 8][x % 8] * 4;
    }
    case psm::kCt16:
    case psm::kCt16s:
    case psm::kZ16:
    case psm::kZ16s: {
        const auto &b = p == psm::kCt16    ? kDocBlock16
                        : p == psm::kCt16s ? kDocBlock16s
                        : p == psm::kZ16   ? kDocBlockZ16
                                           : kDocBlockZ16s;
        const uint32_t bx = x % 16, by = y % 8;
        // Two 16-bit pixels, eight apart, share each word of the 32-bit order.
        const uint32_t word = kDocCol32[by][bx % 8];
        return page * 8192 + b[y / 8][x / 16] * 256 + word * 4 + (bx / 8) * 2;
    }
    case psm::kT8:
        return page * 8192 + kDocBlock32[y / 16][x / 16] * 256 + DocCol8(x % 16, y % 16);
    default: // PSMT4: a nibble address
        return page * 16384 + kDocBlock16[y / 16][x / 32] * 512 + DocCol4(x % 32, y % 16);
    }
}

struct Geometry {
    uint32_t psm, pw, ph;
};

class Arrangement : public GsTest, public ::testing::WithParamInterface<Geometry> {};

TEST_P(Arrangement, EveryPixelOfTwoPagesLiesWhereTheTablesSay) {
    const Geometry g = GetParam();
    uint8_t *m = gs->LocalMemory();
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < 4 * 8192; i++) {
        seed = seed * 1103515245 + 12345;
        m[i] = static_cast<uint8_t>(seed >> 16);
    }
    // Width of two pages, so the second row of pages starts at page 2.
    const uint32_t bw = g.pw * 2 / 64;
    for (uint32_t y = 0; y < g.ph * 2; y++)
        for (uint32_t x = 0; x < g.pw * 2; x++) {
            const uint32_t page = (x / g.pw) + (y / g.ph) * 2;
            const uint32_t a = DocAddr(g.psm, page, x % g.pw, y % g.ph);
            uint32_t want;
            switch (GsPsmBits(g.psm)) {
            case 32:
                want = m[a] | (m[a + 1] << 8) | (m[a + 2] << 16) |
                       (static_cast<uint32_t>(m[a + 3]) << 24);
                break;
            case 16:
                want = m[a] | (m[a + 1] << 8);
                break;
            case 8:
                want = m[a];
                break;
            default:
                want = (m[a / 2] >> ((a & 1) * 4)) & 15;
                break;
            }
            ASSERT_EQ(gs->memory().ReadPixel(g.psm, 0, bw, x, y), want) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Arrangement,
    ::testing::Values(Geometry{psm::kCt32, 64, 32}, Geometry{psm::kZ32, 64, 32},
                      Geometry{psm::kCt16, 64, 64}, Geometry{psm::kCt16s, 64, 64},
                      Geometry{psm::kZ16, 64, 64}, Geometry{psm::kZ16s, 64, 64},
                      Geometry{psm::kT8, 128, 64}, Geometry{psm::kT4, 128, 128}));

TEST_F(GsTest, PackedFormatsShareTheWordsOf32BitColour) {
    gs->memory().WritePixel(psm::kCt32, 0, 1, 5, 3, 0x11223344);
    EXPECT_EQ(Px(5, 3, psm::kCt24), 0x223344u);
    EXPECT_EQ(Px(5, 3, psm::kT8h), 0x11u);
    EXPECT_EQ(Px(5, 3, psm::kT4hl), 0x1u);
    EXPECT_EQ(Px(5, 3, psm::kT4hh), 0x1u);
    gs->memory().WritePixel(psm::kT4hh, 0, 1, 5, 3, 0xA);
    gs->memory().WritePixel(psm::kCt24, 0, 1, 5, 3, 0xABCDEF);
    EXPECT_EQ(Px(5, 3), 0xA1ABCDEFu);
}

// The engine's texture conversion relies on this: an image sent as 32-bit
// colour lands where the 8 and 4-bit arrangements read it.
TEST_F(GsTest, Transfer32BitReadsBackAs8And4BitTexelsInTheDocumentedOrder) {
    std::vector<uint64_t> img(64 * 32 / 2);
    uint32_t seed = 99;
    for (auto &w : img) {
        seed = seed * 69069 + 1;
        w = (static_cast<uint64_t>(seed) << 32) | (seed * 2654435761u);
    }
    Upload(0, 1, psm::kCt32, 0, 0, 64, 32, img);
    // Byte b of the upload's word at raster position i sits at byte address
    // DocAddr(CT32, (x, y)) + b; a texel is read from the byte or nibble the
    // 8 or 4-bit table names.
    std::vector<uint8_t> bytes(8192);
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 64; x++) {
            const uint32_t i = y * 64 + x;
            const uint32_t v = static_cast<uint32_t>(img[i / 2] >> ((i & 1) * 32));
            for (int b = 0; b < 4; b++)
                bytes[DocAddr(psm::kCt32, 0, x, y) + b] = static_cast<uint8_t>(v >> (8 * b));
        }
    const std::vector<uint64_t> t8 = Download(0, 2, psm::kT8, 0, 0, 128, 64);
    ASSERT_EQ(t8.size(), 128u * 64 / 8);
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 128; x++) {
            const uint32_t i = y * 128 + x;
            ASSERT_EQ((t8[i / 8] >> ((i % 8) * 8)) & 255, bytes[DocAddr(psm::kT8, 0, x, y)])
                << x << "," << y;
        }
    const std::vector<uint64_t> t4 = Download(0, 2, psm::kT4, 0, 0, 128, 128);
    ASSERT_EQ(t4.size(), 128u * 128 / 16);
    for (uint32_t y = 0; y < 128; y++)
        for (uint32_t x = 0; x < 128; x++) {
            const uint32_t i = y * 128 + x, a = DocAddr(psm::kT4, 0, x, y);
            ASSERT_EQ((t4[i / 16] >> ((i % 16) * 4)) & 15, (bytes[a / 2] >> ((a & 1) * 4)) & 15u)
                << x << "," << y;
        }
}

struct RoundTrip {
    uint32_t psm, w, h;
};
class TransferRoundTrip : public GsTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(TransferRoundTrip, HostToLocalThenLocalToHostGivesTheSameWords) {
    const RoundTrip r = GetParam();
    const uint32_t bits = GsPsmBits(r.psm);
    std::vector<uint64_t> img(r.w * r.h * bits / 64);
    uint32_t seed = 7;
    for (auto &w : img) {
        seed = seed * 69069 + 1;
        w = (static_cast<uint64_t>(seed) << 32) | (seed ^ 0x5A5A5A5A);
    }
    Upload(64, 2, r.psm, 3, 5, r.w, r.h, img);
    EXPECT_EQ(Download(64, 2, r.psm, 3, 5, r.w, r.h), img);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TransferRoundTrip,
    ::testing::Values(RoundTrip{psm::kCt32, 16, 8}, RoundTrip{psm::kCt24, 16, 8},
                      RoundTrip{psm::kCt16, 16, 8}, RoundTrip{psm::kCt16s, 16, 8},
                      RoundTrip{psm::kT8, 24, 8}, RoundTrip{psm::kT4, 32, 8},
                      RoundTrip{psm::kT8h, 16, 8}, RoundTrip{psm::kT4hl, 32, 4},
                      RoundTrip{psm::kT4hh, 32, 4}, RoundTrip{psm::kZ32, 16, 8},
                      RoundTrip{psm::kZ24, 16, 8}, RoundTrip{psm::kZ16, 16, 8},
                      RoundTrip{psm::kZ16s, 16, 8}));

TEST_F(GsTest, HwregFeedsTheTransferAndDataBeyondItIsDropped) {
    W(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, 0, 1, psm::kCt32));
    W(gsreg::kTrxpos, Trxpos(0, 0, 2, 1));
    W(gsreg::kTrxreg, Trxreg(2, 1));
    W(gsreg::kTrxdir, 0);
    W(gsreg::kHwreg, 0x2222222211111111ull);
    W(gsreg::kHwreg, 0x4444444433333333ull); // after the end: ignored
    EXPECT_EQ(Px(2, 1), 0x11111111u);
    EXPECT_EQ(Px(3, 1), 0x22222222u);
    EXPECT_EQ(Px(4, 1), 0u);
    EXPECT_EQ(Px(0, 2), 0u);
}

// Copying a row one pixel to the right over itself: starting from the right
// end (direction 2) moves it; starting from the left (0) repeats its first pixel.
TEST_F(GsTest, LocalCopyRunsInTheOrderOfTheDirectionBits) {
    for (uint32_t dir : {0u, 2u}) {
        for (int x = 0; x < 8; x++)
            gs->memory().WritePixel(psm::kCt32, 0, 1, x, 0, 100 + x);
        W(gsreg::kBitbltbuf, Bitbltbuf(0, 1, psm::kCt32, 0, 1, psm::kCt32));
        W(gsreg::kTrxpos, Trxpos(0, 0, 1, 0, dir));
        W(gsreg::kTrxreg, Trxreg(7, 1));
        W(gsreg::kTrxdir, 2);
        for (int x = 1; x < 8; x++)
            EXPECT_EQ(Px(x, 0), dir == 2 ? 100u + x - 1 : 100u) << dir << " " << x;
    }
}

TEST_F(GsTest, LocalCopyBetweenBuffersAndFormats) {
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            gs->memory().WritePixel(psm::kCt16, 0, 1, x, y, 0x1000 + y * 16 + x);
    W(gsreg::kBitbltbuf, Bitbltbuf(0, 1, psm::kCt16, 320, 2, psm::kCt16s));
    W(gsreg::kTrxpos, Trxpos(0, 0, 70, 33, 3));
    W(gsreg::kTrxreg, Trxreg(4, 4));
    W(gsreg::kTrxdir, 2);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(Px(70 + x, 33 + y, psm::kCt16s, 320, 2), 0x1000u + y * 16 + x);
}

// 32-bit uploads in pieces of any size, over areas that wrap past column
// and row 2047 and round the end of memory: every pixel lands where its
// own address says, the rest of memory untouched, and data past the
// area's end is reported once, in the piece that ends it.
TEST_F(GsTest, Uploads32BitInPiecesPutEachPixelAtItsAddress) {
    uint32_t seed = 991;
    auto rnd = [&seed] {
        seed = seed * 1664525 + 1013904223;
        return seed ^ (seed >> 13);
    };
    struct Area {
        uint32_t psm, bp, bw, x, y, w, h;
    };
    const Area areas[] = {
        {psm::kCt32, 503 * 32, 2, 0, 0, 128, 128},  {psm::kCt32, 64, 3, 5, 9, 37, 21},
        {psm::kZ32, 300 * 32, 4, 61, 30, 70, 40},   {psm::kCt32, 0, 1, 2040, 2044, 19, 9},
        {psm::kCt32, 510 * 32, 10, 600, 60, 50, 7}, {psm::kZ32, 0, 0, 3, 0, 9, 5},
        {psm::kCt32, 128, 2, 7, 3, 1, 11},
    };
    for (const Area &a : areas) {
        SCOPED_TRACE(testing::Message()
                     << "area " << a.x << "," << a.y << " " << a.w << "x" << a.h);
        for (uint32_t i = 0; i < kGsMemSize / 4; i++)
            gs->memory().Words()[i] = i * 2654435761u;
        GsMemory want;
        want.Init();
        std::memcpy(want.Bytes(), gs->memory().Bytes(), kGsMemSize);
        const uint32_t pixels = a.w * a.h, words = (pixels + 1) / 2 + 3; // 3 words past the end
        std::vector<uint64_t> data(words);
        for (auto &d : data)
            d = static_cast<uint64_t>(rnd()) << 32 | rnd();
        for (uint32_t k = 0; k < pixels; k++)
            want.WritePixel(a.psm, a.bp, a.bw, (a.x + k % a.w) & 2047, (a.y + k / a.w) & 2047,
                            static_cast<uint32_t>(data[k / 2] >> (32 * (k % 2))));
        W(gsreg::kBitbltbuf, Bitbltbuf(0, 0, 0, a.bp, a.bw, a.psm));
        W(gsreg::kTrxpos, Trxpos(0, 0, a.x, a.y));
        W(gsreg::kTrxreg, Trxreg(a.w, a.h));
        W(gsreg::kTrxdir, 0);
        const uint32_t misuses = hw::LogCount(hw::LogKind::kMisuse);
        // The pieces: the last word of the area ends the piece it lies in,
        // so the words past it come in that piece.
        const uint32_t ending = (pixels - 1) / 2;
        for (uint32_t at = 0; at < words;) {
            uint32_t n = 1 + rnd() % 97;
            if (at <= ending && at + n > ending)
                n = words - at;
            n = std::min(n, words - at);
            gs->WriteImage(data.data() + at, n);
            at += n;
        }
        EXPECT_EQ(hw::LogCount(hw::LogKind::kMisuse), misuses + 1);
        EXPECT_EQ(std::memcmp(gs->memory().Bytes(), want.Bytes(), kGsMemSize), 0);
    }
}

// Random transfer set-ups in every direction stay inside local memory.
TEST_F(GsTest, RandomTransfersStayInsideLocalMemory) {
    uint32_t seed = 77;
    auto rnd = [&seed] {
        seed = seed * 1664525 + 1013904223;
        return seed;
    };
    std::vector<uint64_t> data(512);
    for (auto &w : data)
        w = (static_cast<uint64_t>(rnd()) << 32) | rnd();
    const uint32_t formats[] = {psm::kCt32, psm::kCt24, psm::kCt16, psm::kCt16s, psm::kT8,
                                psm::kT4,   psm::kT8h,  psm::kT4hl, psm::kT4hh,  psm::kZ32,
                                psm::kZ24,  psm::kZ16,  psm::kZ16s, 0x3F};
    for (int i = 0; i < 300; i++) {
        const uint32_t f1 = formats[rnd() % 14], f2 = formats[rnd() % 14];
        W(gsreg::kBitbltbuf,
          Bitbltbuf(rnd() & 0x3FFF, rnd() & 63, f1, rnd() & 0x3FFF, rnd() & 63, f2));
        W(gsreg::kTrxpos,
          Trxpos(rnd() & 2047, rnd() & 2047, rnd() & 2047, rnd() & 2047, rnd() & 3));
        W(gsreg::kTrxreg, Trxreg(rnd() % 40, rnd() % 40));
        W(gsreg::kTrxdir, rnd() % 4);
        gs->WriteImage(data.data(), rnd() % 512);
        std::vector<uint64_t> out(rnd() % 512 + 1);
        gs->ReadImage(out.data(), static_cast<uint32_t>(out.size()));
    }
    SUCCEED();
}

} // namespace
