// UNPACK in every format, with masks, addition modes and write cycles. Each
// case runs twice: in whole quadwords and in pieces of two words, so that
// elements split across deliveries are covered too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "../gfx_rig.h"

namespace {

using zotest::GfxRig;
using zotest::VifCode;
using namespace hw;

// Four copies of the byte that the test fills VU memory with, so an expected word of this value is
// one that the UNPACK must leave alone.
constexpr uint32_t kFill = 0xAAAAAAAA;

// Builds the UNPACK code: the format goes in the low four command bits, 0x10 turns the mask on,
// and 0x4000 in the immediate selects zero extension instead of sign extension. The address counts
// quadwords.
uint32_t Unpack(uint32_t vnvl, uint32_t num, uint32_t addr, bool usn = false, bool masked = false) {
    return VifCode(kVifUnpack | (masked ? 0x10 : 0) | vnvl, num, addr | (usn ? 0x4000 : 0));
}
// The upper two bits hold the component count less one and the lower two the size: 0 is 32 bits, 1
// is 16, 2 is 8, and 3 is the 5-bit format. V3_16 is thus 2 << 2 | 1 = 9.
constexpr uint32_t S32 = 0x0, S16 = 0x1, S8 = 0x2, V2_32 = 0x4, V2_16 = 0x5, V2_8 = 0x6,
                   V3_32 = 0x8, V3_16 = 0x9, V3_8 = 0xA, V4_32 = 0xC, V4_16 = 0xD, V4_8 = 0xE,
                   V4_5 = 0xF;
// Packs the mask of one write, x in the lowest bits: 0 takes the data, 1 the row register, 2 the
// column register, 3 protects the word. M(0, 1, 2, 3) is 0xE4. Later writes of a cycle use the
// next bytes, hence the shifts by 8 and 16 in the cases.
constexpr uint32_t M(int c0, int c1, int c2, int c3) {
    return c0 | c1 << 2 | c2 << 4 | c3 << 6;
}
// The cast is needed because a negative constant inside braces can't narrow to uint32_t.
uint32_t Neg(int v) {
    return static_cast<uint32_t>(v);
}

struct Expect {
    uint32_t addr;
    uint32_t w[4];
};
// Only the quadwords listed in `expect` are compared, so a case that must prove a gap was left
// untouched has to list it with kFill.
struct Case {
    const char *name;
    std::vector<uint32_t> stream; // set-up codes, the UNPACK and its data
    std::vector<Expect> expect;
};

// Row values are picked by component and column values by the write's position in the cycle: a row
// mask on y gives 20, while a column mask gives 100 in the first write and 200 in the second,
// whatever the component.
const std::vector<uint32_t> kRowCol = {VifCode(kVifStrow), 10,  20,  30,  40,
                                       VifCode(kVifStcol), 100, 200, 300, 400};
std::vector<uint32_t> With(std::vector<uint32_t> a, const std::vector<uint32_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// STCYCL holds WL in its high byte and CL in its low byte. With 0x0204 two quadwords are written
// out of every four, so elements land at 0, 1, 4 and 5. With 0x0201 one element is read for every
// two writes and the second write is filled from the row registers, so three writes use only two
// elements. In V4_5, 0xFFFF expands to 0xF8 three times and 0x80, since five bits shift up by
// three and the single top bit by seven.
const Case kCases[] = {
    {"V4_32",
     {Unpack(V4_32, 2, 0x10), 1, 2, 3, 4, 5, 6, 7, 8},
     {{0x10, {1, 2, 3, 4}}, {0x11, {5, 6, 7, 8}}}},
    {"S32", {Unpack(S32, 2, 3), 7, 9}, {{3, {7, 7, 7, 7}}, {4, {9, 9, 9, 9}}}},
    {"S16Signed",
     {Unpack(S16, 2, 0), 0x0003FFFE},
     {{0, {Neg(-2), Neg(-2), Neg(-2), Neg(-2)}}, {1, {3, 3, 3, 3}}}},
    {"S16Unsigned", {Unpack(S16, 1, 0, true), 0x0000FFFE}, {{0, {0xFFFE, 0xFFFE, 0xFFFE, 0xFFFE}}}},
    {"S8Signed",
     {Unpack(S8, 3, 0), 0x00017F80},
     {{0, {Neg(-128), Neg(-128), Neg(-128), Neg(-128)}},
      {1, {127, 127, 127, 127}},
      {2, {1, 1, 1, 1}}}},
    {"V2_32LeavesZW", {Unpack(V2_32, 1, 0), 5, 6}, {{0, {5, 6, kFill, kFill}}}},
    {"V2_16Signed", {Unpack(V2_16, 1, 0), 0x00018000}, {{0, {0xFFFF8000, 1, kFill, kFill}}}},
    {"V2_8Unsigned", {Unpack(V2_8, 1, 0, true), 0x000010FF}, {{0, {255, 16, kFill, kFill}}}},
    {"V3_32", {Unpack(V3_32, 1, 0), 1, 2, 3}, {{0, {1, 2, 3, kFill}}}},
    {"V3_16",
     {Unpack(V3_16, 2, 0), 0x00020001, 0x00040003, 0xFFFF0005},
     {{0, {1, 2, 3, kFill}}, {1, {4, 5, Neg(-1), kFill}}}},
    {"V3_8",
     {Unpack(V3_8, 2, 0), 0x04030201, 0x00008105},
     {{0, {1, 2, 3, kFill}}, {1, {4, 5, Neg(-127), kFill}}}},
    {"V4_16", {Unpack(V4_16, 1, 0), 0xFFFF0001, 0xFFFE0002}, {{0, {1, Neg(-1), 2, Neg(-2)}}}},
    {"V4_8Unsigned", {Unpack(V4_8, 1, 0, true), 0x04FF0201}, {{0, {1, 2, 255, 4}}}},
    {"V4_5", {Unpack(V4_5, 2, 0), 0x0421FFFF}, {{0, {0xF8, 0xF8, 0xF8, 0x80}}, {1, {8, 8, 8, 0}}}},
    {"MaskDataRowColProtect",
     With(kRowCol,
          {VifCode(kVifStmask), M(0, 1, 2, 3), Unpack(V4_32, 1, 0, false, true), 1, 2, 3, 4}),
     {{0, {1, 20, 100, kFill}}}},
    {"MaskRowsFollowTheWriteCycle",
     With(kRowCol, {VifCode(kVifStcycl, 0, 0x0404), VifCode(kVifStmask),
                    M(0, 0, 0, 0) | M(2, 2, 2, 1) << 8, Unpack(S32, 2, 0, false, true), 5, 6}),
     {{0, {5, 5, 5, 5}}, {1, {200, 200, 200, 40}}}},
    {"MaskIgnoredWithoutMBit",
     With(kRowCol, {VifCode(kVifStmask), M(3, 3, 3, 3), Unpack(V4_32, 1, 0), 1, 2, 3, 4}),
     {{0, {1, 2, 3, 4}}}},
    {"OffsetMode",
     With(kRowCol, {VifCode(kVifStmod, 0, 1), Unpack(V4_32, 1, 0), 1, 2, 3, 4}),
     {{0, {11, 22, 33, 44}}}},
    {"DifferenceMode",
     With(kRowCol, {VifCode(kVifStmod, 0, 2), Unpack(V4_8, 2, 0), 0x01010101, 0x02020202,
                    VifCode(kVifStmod, 0, 0), Unpack(V4_32, 1, 2, false, true), 0, 0, 0, 0}),
     {{0, {11, 21, 31, 41}}, {1, {13, 23, 33, 43}}}},
    {"SkippingWrite",
     {VifCode(kVifStcycl, 0, 0x0204), Unpack(S32, 4, 0), 1, 2, 3, 4},
     {{0, {1, 1, 1, 1}},
      {1, {2, 2, 2, 2}},
      {2, {kFill, kFill, kFill, kFill}},
      {3, {kFill, kFill, kFill, kFill}},
      {4, {3, 3, 3, 3}},
      {5, {4, 4, 4, 4}}}},
    {"SkippingWriteV4Fast",
     {VifCode(kVifStcycl, 0, 0x0103), Unpack(V4_32, 2, 0), 1, 2, 3, 4, 5, 6, 7, 8},
     {{0, {1, 2, 3, 4}}, {1, {kFill, kFill, kFill, kFill}}, {3, {5, 6, 7, 8}}}},
    {"FillingWrite",
     With(kRowCol, {VifCode(kVifStcycl, 0, 0x0201), Unpack(S32, 3, 0), 5, 6}),
     {{0, {5, 5, 5, 5}},
      {1, {10, 20, 30, 40}},
      {2, {6, 6, 6, 6}},
      {3, {kFill, kFill, kFill, kFill}}}},
    {"FillingWriteMasked",
     With(kRowCol,
          {VifCode(kVifStcycl, 0, 0x0301), VifCode(kVifStmask),
           M(2, 2, 2, 2) << 8 | M(3, 0, 2, 1) << 16, Unpack(V4_32, 3, 0, false, true), 1, 2, 3, 4}),
     {{0, {1, 2, 3, 4}}, {1, {200, 200, 200, 200}}, {2, {kFill, 20, 300, 40}}}},
    {"AddressWrapsAtTheEnd",
     {Unpack(V4_32, 2, 0x3FF), 1, 2, 3, 4, 5, 6, 7, 8},
     {{0x3FF, {1, 2, 3, 4}}, {0, {5, 6, 7, 8}}}},
};

class VifUnpack : public testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(VifUnpack, WritesVuMemory) {
    const Case &c = std::get<0>(GetParam());
    bool pieces = std::get<1>(GetParam());
    auto rig = GfxRig::Make();
    // Must agree with kFill, and has to come before any feeding.
    std::memset(rig->vu1.DataMemory(), 0xAA, kVu1DataBytes);
    std::vector<uint32_t> s = c.stream;
    // Both ways of feeding take fixed-size pieces, so the padding keeps them from reading past the
    // end of the vector.
    while (s.size() % 4)
        s.push_back(0);
    if (pieces) {
        // The code takes the first word, so even the first V4_32 element is spread over three
        // deliveries: word 1, words 2 and 3, then word 4.
        for (size_t i = 0; i < s.size(); i += 2)
            rig->vif1.FeedTagWords(&s[i]);
    } else {
        EXPECT_EQ(rig->vif1.FeedQwords(s.data(), static_cast<uint32_t>(s.size() / 4)),
                  s.size() / 4);
    }
    for (const Expect &e : c.expect) {
        const uint32_t *q = rig->VuQword(e.addr);
        EXPECT_EQ(std::vector<uint32_t>(q, q + 4), std::vector<uint32_t>(e.w, e.w + 4))
            << "quadword " << e.addr;
    }
    // Both registers at zero show that the stream ended between codes with no writes owed, padding
    // included.
    EXPECT_EQ(kVifStatVps.Get(rig->vif1.IoRead32(kVif1RegBase + kVifStat)), 0u) << "left mid-code";
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifNum), 0u);
}

// Runs each case with both delivery styles. The suffix keeps the two names distinct, such as
// FillingWrite_Whole and FillingWrite_Split, so case names must be unique and fit for a test name.
INSTANTIATE_TEST_SUITE_P(Formats, VifUnpack,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<VifUnpack::ParamType> &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Split" : "_Whole");
                         });

// Each row register takes the result of its component: 1 + 1 leaves 2 in the first and 4 + 1
// leaves 5 in the fourth, which sits 0x30 further on.
TEST(VifUnpackState, DifferenceModeKeepsTheSumInTheRowRegisters) {
    auto rig = GfxRig::Make();
    rig->Vif1Fifo({VifCode(kVifStrow), 1, 2, 3, 4, VifCode(kVifStmod, 0, 2),
                   VifCode(kVifUnpack | V4_32, 1, 0), 1, 1, 1, 1});
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifR0), 2u);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifR0 + 0x30), 5u);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifMode), 2u);
}

// NUM drops when an element is complete, not when words arrive. It stays at 3 after one word; the
// fourth word completes the first quadword and makes it 2, while the 5 delivered with it waits as
// the start of the next.
TEST(VifUnpackState, NumCountsDownWhileDataIsMissing) {
    auto rig = GfxRig::Make();
    uint32_t first[2] = {VifCode(kVifUnpack | V4_32, 3, 0), 1};
    rig->vif1.FeedTagWords(first);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifNum), 3u);
    uint32_t more[2] = {2, 3};
    rig->vif1.FeedTagWords(more);
    uint32_t rest[2] = {4, 5};
    rig->vif1.FeedTagWords(rest);
    EXPECT_EQ(rig->vif1.IoRead32(kVif1RegBase + kVifNum), 2u);
    EXPECT_EQ(kVifStatVps.Get(rig->vif1.IoRead32(kVif1RegBase + kVifStat)), 1u);
    EXPECT_EQ(rig->VuQword(0)[3], 4u);
}

} // namespace

// Random UNPACK streams through the format runs and through the reference
// path (element by element): VU memory and the registers agree after each.
namespace fuzz {

// Size of one packed element. V4_5 takes 2 bytes in all; otherwise it is the component size times
// the count, so V3_16 (vnvl 9) gives 2 * 3 = 6. Rounding to words is left to the caller, because
// elements are packed without gaps.
uint32_t ElementBytes(uint32_t vnvl) {
    const uint32_t vn = vnvl >> 2, vl = vnvl & 3;
    return vl == kVifVl5 ? 2 : (4 >> vl) * (vn + 1);
}

// One stream: register set-up, then a few UNPACKs with their data.
std::vector<uint32_t> Stream(std::mt19937 &g) {
    std::vector<uint32_t> s = {VifCode(kVifStrow), g(), g(), g(), g(),
                               VifCode(kVifStcol), g(), g(), g(), g()};
    for (int k = 0, n = 1 + g() % 4; k < n; ++k) {
        // Both lengths run from 0 to 4, so skipping, filling and zero-length cycles all occur; the
        // bias makes equal lengths more common.
        const uint32_t cl = g() % 5, wl = g() % 3 == 0 ? cl : g() % 5;
        s.push_back(VifCode(kVifStcycl, 0, wl << 8 | cl));
        s.push_back(VifCode(kVifStmod, 0, g() % 4));
        s.push_back(VifCode(kVifStmask));
        s.push_back(g());
        if (g() % 4 == 0)
            s.push_back(VifCode(kVifOffset, 0, g() % 0x400));
        uint32_t vnvl = g() % 3 == 0 ? V4_32 : g() % 16;
        if ((vnvl & 3) == kVifVl5 && vnvl != 0xF)
            vnvl = 0xC; // 5-bit elements are V4-5 only
        const bool masked = g() % 2, flg = g() % 4 == 0;
        // A NUM of 0 stands for 256 writes, which `writes` below relies on.
        const uint32_t num = g() % 8 == 0 ? 0 : 1 + g() % 80;
        // A code that does nothing, as a tag's first word often is, placed
        // where a tag-word pair may hold it and the UNPACK.
        if (g() % 4 && s.size() % 2 == 0)
            s.push_back(VifCode(g() % 2 ? kVifNop : kVifFlush));
        s.push_back(VifCode(kVifUnpack | (masked ? 0x10 : 0) | vnvl, num,
                            g() % 0x400 | (g() % 2 ? 0x4000 : 0) | (flg ? 0x8000 : 0)));
        const uint32_t writes = num ? num : 256;
        // When WL exceeds CL, only the first CL writes of each cycle read data. With CL 1, WL 4
        // and 10 writes that is 10 / 4 * 1 + min(2, 1) = 3 elements. A wrong count here would make
        // the VIF take data as codes or codes as data.
        uint32_t elements = writes;
        if (wl != 0 && cl < wl)
            elements = writes / wl * cl + std::min(writes % wl, cl);
        // Rounds the whole run up to words: five V3_16 elements are 30 bytes, so 8 words follow.
        for (uint32_t w = (elements * ElementBytes(vnvl) + 3) / 4; w-- > 0;)
            s.push_back(g());
    }
    while (s.size() % 4)
        s.push_back(0);
    return s;
}

// The stream in random deliveries: whole quadwords, or tag-word pairs.
void Feed(Vif &vif, const std::vector<uint32_t> &s, std::mt19937 g) {
    // The index stays even, and after a single pair it is halfway through a quadword. Only another
    // pair can move it on from there, so a pass that draws otherwise does nothing and draws again.
    for (size_t i = 0; i < s.size();) {
        if (g() % 3 == 0) {
            vif.FeedTagWords(&s[i]);
            i += 2;
        } else if (i % 4 == 0) {
            // The stream length is a multiple of four, so at a quadword boundary at least one
            // quadword is left and the count never becomes zero.
            const uint32_t q = std::min<uint32_t>(1 + g() % 40, uint32_t(s.size() - i) / 4);
            ASSERT_EQ(vif.FeedQwords(&s[i], q), q);
            i += 4 * q;
        }
    }
}

// Both rigs live through all trials, so registers that a stream doesn't set carry over and are
// tested as well. The fixed seed makes a reported trial number repeatable.
TEST(VifUnpackRuns, AgreeWithTheReferencePath) {
    auto fast = GfxRig::Make(), ref = GfxRig::Make();
    ref->vif1.SetReference(true);
    std::mt19937 g(20261220);
    for (int trial = 0; trial < 2000; ++trial) {
        const std::vector<uint32_t> s = Stream(g);
        const uint32_t seed = g();
        // Each rig gets the same memory contents and its own generator with the same seed, so both
        // see identical delivery splits and can differ only by the path taken.
        for (GfxRig *r : {fast.get(), ref.get()}) {
            std::mt19937 fill(seed);
            for (uint32_t i = 0; i < kVu1DataBytes / 4; ++i)
                reinterpret_cast<uint32_t *>(r->vu1.DataMemory())[i] = fill();
            Feed(r->vif1, s, std::mt19937(seed));
        }
        ASSERT_EQ(std::memcmp(fast->vu1.DataMemory(), ref->vu1.DataMemory(), kVu1DataBytes), 0)
            << "trial " << trial;
        // The row registers are included because the addition modes can change them, which would
        // otherwise show up only in a later trial.
        for (uint32_t reg :
             {kVifR0, kVifR0 + 0x10, kVifR0 + 0x20, kVifR0 + 0x30, kVifNum, kVifStat, kVifTops})
            ASSERT_EQ(fast->vif1.IoRead32(kVif1RegBase + reg),
                      ref->vif1.IoRead32(kVif1RegBase + reg))
                << "trial " << trial << " register 0x" << std::hex << reg;
    }
}

} // namespace fuzz
