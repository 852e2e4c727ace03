// Data batches and VU1 data packets read back from the packets they write:
// batch sizes and kick words of the clipped groups, the blend upload,
// the data batch's header and calls, the effect sprite.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "ps2dma.h"
#include "zocamera.h"
#include "stream_tags.h"
#include "zomath.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"

namespace {

using zotest::StreamTags;
using zotest::TagId;

// Narrows a pointer to the 32 bits a DMA tag's address field holds, so the two can be compared.
uint32_t Addr(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

class DataPackets : public zotest::FrameSystem {
  protected:
    DataPackets() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoRndrBeginSceneTarget(-1);
    }
    void TearDown() override {
        ZoRndrEndScene();
        FrameSystem::TearDown();
    }
    std::vector<ZoPrimVtx> Verts(int n) {
        std::vector<ZoPrimVtx> v;
        v.resize(static_cast<size_t>(n));
        // x counts up and the colour differs per vertex. The last two values are u and v, which
        // the packet test expects as 0.5 x 4096 = 2048 and 1 x 4096 = 4096.
        for (int i = 0; i < n; i++)
            v[size_t(i)] = {float(i), 1, 2, 1.0f, 0.25f, 0.5f, 0x80402010u + uint32_t(i), 0.5f, 1};
        return v;
    }
    // The VIF words of the stream's one CNT packet.
    static std::vector<uint32_t> Words(const ZoRndrStream *s) {
        for (const ZoDmaTag *t : StreamTags(s))
            if (TagId(t) == ZODMA_CNT && t->mark == ZODMA_CLIPQUAD3D) {
                const uint32_t *w = reinterpret_cast<const uint32_t *>(t + 1);
                // qwc counts quadwords after the tag, hence four words for each.
                return std::vector<uint32_t>(w, w + 4 * t->qwc);
            }
        return {};
    }
    // The packet's words after drawing through draw into the main stream,
    // and where the word code sits in them.
    template <typename Draw> static std::vector<uint32_t> Drawn(Draw draw) {
        // The order matters: link a chain, draw, close the stream, then read. Words returns the
        // first marked packet it meets, so a test should draw one such packet.
        ZoRndrStream *s = ZoRndrMainStream;
        ZoPacketChainLink(s);
        draw(s);
        ZoRndrStreamClose(s);
        return Words(s);
    }
    // Gives w.size() when the code is absent; a caller must check that before indexing from the
    // result.
    static size_t Find(const std::vector<uint32_t> &w, uint32_t code) {
        size_t at = 0;
        while (at < w.size() && w[at] != code)
            at++;
        return at;
    }
    // Each batch's vertex count from its V4-16 header, and its program start.
    static std::vector<std::pair<uint32_t, uint32_t>> Batches(const std::vector<uint32_t> &w) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        uint32_t k = 0;
        // Codes are matched by value over the whole packet, data included, so test vertices must
        // not encode to one of these words. A program start is paired with the last header before
        // it, or with 0 if there was none.
        for (size_t i = 0; i + 1 < w.size(); i++) {
            if (w[i] == 0x6D018002u)
                k = w[i + 1] / 3;
            if (w[i] >> 24 == 0x14)
                out.push_back({k, w[i] & 0xFFFF});
        }
        return out;
    }
};

// Of 50 vertices in groups of 3, 48 are sent and the last 2 dropped. They go out as batches of 42
// and 6, both starting the program at 0x300.
TEST_F(DataPackets, GroupsDropTheirRemainderAndKickTheFirstTwoOfEachGroup) {
    const std::vector<ZoPrimVtx> v = Verts(50);
    const std::vector<uint32_t> w =
        Drawn([&](ZoRndrStream *s) { ZoRndrClipPrims(v.data(), 50, 3, s); });
    EXPECT_EQ(Batches(w), (std::vector<std::pair<uint32_t, uint32_t>>{{42, 0x300}, {6, 0x300}}));
    // The 84 in the unpack code is 2 x 42: two quadwords per vertex, which is why the loop below
    // steps by 8 words.
    const size_t at = Find(w, 0x6C008003u | 84u << 16);
    ASSERT_LT(at, w.size());
    // The low half of each vertex's fourth word follows i % 3: vertices 0 and 1 carry 0x8001,
    // vertex 2 carries 0, then 3 and 4 are marked again.
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(w[at + 1 + 8 * size_t(i) + 3] & 0xFFFF, i % 3 < 2 ? 0x8001u : 0u) << i;
    EXPECT_EQ(w[at + 1 + 3] >> 16, 0x3F80u); // w 1.0 keeps its high half
}

// 45 vertices split into 42 and 3. The table gets four words per batch, so table[4] is the second
// batch's count and table[7] the address of its texture coordinates, just past their unpack code.
TEST_F(DataPackets, ThePacketFormListsItsBatchesForTheCaller) {
    const std::vector<ZoPrimVtx> v = Verts(45);
    void *mem = ZO_MALLOC(4096);
    uint32_t table[8 * 4] = {};
    int32_t n = 0;
    uint32_t size = 0;
    EXPECT_EQ(ZoRndrClipPrimsPacket(v.data(), 45, 3, mem, &size, table, &n), mem);
    const uint32_t *p = static_cast<const uint32_t *>(mem);
    EXPECT_EQ(p[0] >> 28 & 7, uint32_t(ZODMA_RET));
    // The size in bytes includes the tag's own quadword, which qwc does not count.
    EXPECT_EQ(size, 16 * (1 + (p[0] & 0xFFFF)));
    EXPECT_EQ(p[2], 0x01000101u);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(table[0], 42u);
    EXPECT_EQ(table[4], 3u);
    const uint32_t *half = reinterpret_cast<const uint32_t *>(uintptr_t(table[7]));
    EXPECT_EQ(half[-1], 0x6D008004u | 3u << 16);
    EXPECT_EQ(half[0], 2048u | 4096u << 16); // u, v x 4096 as halves
    const uint8_t *end = static_cast<const uint8_t *>(mem) + size;
    bool flusha = false;
    // Starts past the tag and looks for the wait code anywhere up to the reported size.
    for (const uint32_t *w = p + 4; w < reinterpret_cast<const uint32_t *>(end); w++)
        flusha |= *w == 0x13000000u;
    EXPECT_TRUE(flusha);
    ZO_FREE(mem);
}

// The count is sent as a word ahead of the items, so the unpack covers n + 1 words: 6 items give 7
// in the code and 6 in p[5]. The sizes in the table include the tag's quadword.
TEST_F(DataPackets, TheBlendUploadTakesItsQuadwordsAndSendsItsCount) {
    struct Case {
        int n;
        int qw;
    } const cases[] = {{0, 2}, {2, 3}, {6, 4}};
    for (const Case &c : cases) {
        uint8_t *before = ZoRndrPacketCursor;
        const uint32_t *p = static_cast<const uint32_t *>(ZoRndrAllocVU1Unpack(c.n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ZoRndrPacketCursor - before, 16 * c.qw) << c.n;
        EXPECT_EQ(p[0] >> 28 & 7, uint32_t(ZODMA_RET));
        EXPECT_EQ(p[2], 0x13000000u);
        EXPECT_EQ(p[3], 0x01000101u);
        EXPECT_EQ(p[4], 0x60000063u | uint32_t(c.n + 1) << 16);
        EXPECT_EQ(p[5], uint32_t(c.n));
    }
    uint8_t *before = ZoRndrPacketCursor;
    // Five words are 20 bytes; the cursor moves by whole quadwords, so it advances 32.
    ZoRndrPacketAllocWords(5);
    EXPECT_EQ(ZoRndrPacketCursor - before, 32);
}

TEST_F(DataPackets, ADataBatchCopiesItsHeaderAndCallsItsChains) {
    ZoMtl *m = ZoMtlCreate(1);
    m->texture = 0;
    ZoMtlUpdate(m);
    // 2176 bytes is 0x880, so the program start read at 0x870 lies in the block's last quadword.
    void *block = ZO_MALLOC(2176);
    uint32_t size = 0;
    // The block must be built before the batch call, which fills values into it.
    ZoDmaDataBatchPacket(block, &size);
    alignas(16) uint32_t chain[4] = {ZoDmaTag0(0, 0, ZODMA_RET), 0, 0, 0};
    VuMtx at = ZoMtxIdentityConst;
    at.m[3][0] = 2, at.m[3][1] = 3, at.m[3][2] = 4;
    ZoRndrDataBatch(chain, block, m, &at, 6, 1.0f, 16384.0f, 4096.0f, 4.0f, 5.0f);
    const float *f = static_cast<const float *>(block);
    EXPECT_EQ(f[7], 1.0f);
    EXPECT_EQ(f[8], 1.0f);
    EXPECT_EQ(f[9], 1.0f);
    EXPECT_EQ(f[10], 4.0f);
    EXPECT_EQ(f[4], 5.0f);
    // The reference point (the origin here) against the batch's translation.
    EXPECT_EQ(f[6], -2.0f);
    EXPECT_EQ(f[11], -3.0f);
    // Floats 6 and 11 fall in the 48-byte header, while float 27 is at byte 108, in the part of
    // the block reached by the call to block + 48.
    EXPECT_EQ(f[27], -4.0f);
    EXPECT_EQ(static_cast<const uint32_t *>(block)[0x870 / 4], 0x1400030Cu);
    std::vector<uint32_t> calls;
    for (const ZoDmaTag *t : StreamTags(ZoRndrBatchStream))
        if (TagId(t) == ZODMA_CALL)
            calls.push_back(t->addr);
    // Other calls may come earlier in the batch stream, so the checks count from the end: header
    // copy, rest of the block, then the caller's chain.
    ASSERT_GE(calls.size(), 3u);
    const size_t n = calls.size();
    EXPECT_EQ(calls[n - 2], Addr(static_cast<uint8_t *>(block) + 48));
    EXPECT_EQ(calls[n - 1], Addr(chain));
    const uint32_t *header = reinterpret_cast<const uint32_t *>(uintptr_t(calls[n - 3]));
    EXPECT_EQ(std::memcmp(header, block, 48), 0);
    ZO_FREE(block);
}

TEST_F(DataPackets, BatchTypesSixAndSevenReadTheViewReference) {
    ZoMtl *m = ZoMtlCreate(1);
    m->texture = 0;
    ZoMtlUpdate(m);
    void *block = ZO_MALLOC(2176);
    uint32_t size = 0;
    ZoDmaDataBatchPacket(block, &size);
    alignas(16) uint32_t chain[4] = {ZoDmaTag0(0, 0, ZODMA_RET), 0, 0, 0};
    VuMtx at = ZoMtxIdentityConst;
    at.m[3][0] = 2, at.m[3][1] = 3, at.m[3][2] = 4;
    const ZoVec ref = {0, 8, 6}; // the camera is at the origin: the vector is (0, 0.8, 0.6)
    ZoViewReferenceSet(&ref);
    const float *f = static_cast<const float *>(block);
    // Both types write into the same block, and f looks straight at it, so the values are read
    // after each call. The reference less the translation is (0, 8, 6) - (2, 3, 4) = (-2, 5, 2).
    for (int type : {7, 6}) {
        ZoRndrDataBatch(chain, block, m, &at, type, 1, 1, 1, 1, 1);
        EXPECT_EQ(f[6], -2.0f) << type;
        EXPECT_EQ(f[11], 5.0f) << type;
        EXPECT_EQ(f[27], 2.0f) << type;
        EXPECT_NEAR(f[24], 0.0f, 1e-6f) << type;
        EXPECT_NEAR(f[25], 0.8f, 1e-6f) << type;
        EXPECT_NEAR(f[26], 0.6f, 1e-6f) << type;
    }
    ZO_FREE(block);
}

// The effect packet the last CALL of the main stream starts, or null.
const uint32_t *LastCall(const ZoRndrStream *s) {
    const uint32_t *last = nullptr;
    for (const ZoDmaTag *t : StreamTags(s))
        if (TagId(t) == ZODMA_CALL)
            last = reinterpret_cast<const uint32_t *>(uintptr_t(t->addr));
    return last;
}

// An item is five words, four floats and a colour, and a list starts with an integer count. Entry
// 0x304 is handed the first item without the count; the other three get the whole list.
TEST_F(DataPackets, EffectPacketsOfEveryEntryUploadTheirShapeAndStartIt) {
    ZoMtl *m = ZoMtlCreate(1);
    m->texture = 0;
    ZoMtlUpdate(m);
    // Two items after the count; the sprite entries read the first item alone.
    float items[11] = {};
    const int32_t two = 2;
    // The count and the colours are integer bits stored in float slots, so they are copied
    // bytewise instead of converted.
    std::memcpy(&items[0], &two, 4);
    const float first[4] = {0, 10, 80, 30}, second[4] = {5, 6, 7, 8};
    std::memcpy(&items[1], first, sizeof first);
    const uint32_t rgba = 0x80402010u;
    std::memcpy(&items[5], &rgba, 4);
    std::memcpy(&items[6], second, sizeof second);
    std::memcpy(&items[10], &rgba, 4);
    struct {
        int entry;
        const float *p;
        uint32_t upload, nloop, reg;
    } const cases[] = {
        {0x304, &items[1], 11, 8, 0x5252},
        {0x306, items, 11, 2, 0x52521},
        {0x308, items, 17, 1, 0x51515151},
        {0x30A, items, 17, 1, 0x51515151},
    };
    for (const auto &c : cases) {
        ZoRndrEffectPacket(c.entry, c.p, nullptr, m);
        const uint32_t *k = LastCall(ZoRndrMainStream);
        ASSERT_NE(k, nullptr) << c.entry;
        EXPECT_EQ(k[0] >> 28 & 7, uint32_t(ZODMA_RET)) << c.entry;
        EXPECT_EQ(k[3], 0x6C008000u | c.upload << 16) << c.entry;
        // Entry 0x304 has one quadword ahead of its GIF tag; in the others the GIF tag comes
        // first.
        const uint32_t *g = k + (c.entry == 0x304 ? 8 : 4);
        EXPECT_EQ(g[0] & 0x7FFF, c.nloop) << c.entry;
        EXPECT_EQ(g[2], c.reg) << c.entry;
        // Past the tag's quadword and the uploaded ones sits the quadword that starts the program,
        // which is why qwc is upload + 1.
        const uint32_t *end = k + 4 + 4 * c.upload;
        EXPECT_EQ(end[0], 0x14000000u | uint32_t(c.entry)) << c.entry;
        EXPECT_EQ(end[1], 0x13000000u) << c.entry;
        EXPECT_EQ(k[0] & 0xFFFF, c.upload + 1) << c.entry;
    }
    // The strips: eight across x0..x1, the last ending on x1.
    ZoRndrEffectPacket(0x304, &items[1], nullptr, m);
    // Twelve words skip the DMA tag, the leading quadword and the GIF tag. The span 0..80 is cut
    // into eight strips 10 wide, so the last runs from 70 to 80.
    const float *strip = reinterpret_cast<const float *>(LastCall(ZoRndrMainStream) + 12);
    EXPECT_EQ(strip[0], 0.0f);
    EXPECT_EQ(strip[2], 10.0f);
    EXPECT_EQ(strip[1], 10.0f);
    EXPECT_EQ(strip[3], 30.0f);
    EXPECT_EQ(strip[4 * 7], 70.0f);
    EXPECT_EQ(strip[4 * 7 + 2], 80.0f);
    // The items: the second sprite's corners, the second strip's last corner.
    ZoRndrEffectPacket(0x306, items, nullptr, m);
    // Each sprite takes five quadwords: colour, texture, corner, texture, corner. Skipping 20
    // floats lands on the second sprite, with its corners at floats 8 and 16.
    const float *sprite = reinterpret_cast<const float *>(LastCall(ZoRndrMainStream) + 8 + 20);
    EXPECT_EQ(sprite[0], 16.0f); // red of 0x80402010
    EXPECT_EQ(sprite[3], 128.0f);
    EXPECT_EQ(sprite[8], 5.0f);
    EXPECT_EQ(sprite[9], 6.0f);
    EXPECT_EQ(sprite[16], 7.0f);
    EXPECT_EQ(sprite[17], 8.0f);
    ZoRndrEffectPacket(0x308, items, nullptr, m);
    const uint32_t *strips = LastCall(ZoRndrMainStream) + 4;
    EXPECT_EQ(strips[3], 2u);
    // Skips the GIF tag, the first strip's eight quadwords and seven of the second's, leaving its
    // last corner. The GIF tag's fourth word carries the number of strips.
    const float *corner = reinterpret_cast<const float *>(strips + 4 + 32 + 28);
    EXPECT_EQ(corner[0], 7.0f);
    EXPECT_EQ(corner[1], 8.0f);
}

// The stream must not grow for a zero or negative count, for an entry outside the handled ones, or
// for null items with entry 0x300.
TEST_F(DataPackets, EffectPacketsWithoutItemsOrOfOtherEntriesDrawNothing) {
    ZoMtl *m = ZoMtlCreate(1);
    m->texture = 0;
    ZoMtlUpdate(m);
    float none[6] = {};
    float many[1 + 5 * 64] = {};
    const int32_t lots = 64;
    std::memcpy(&many[0], &lots, 4);
    const size_t before = StreamTags(ZoRndrMainStream).size();
    for (int entry : {0x306, 0x308, 0x30A, 0x30C, 0x2FE, -1})
        ZoRndrEffectPacket(entry, none, nullptr, m);
    const int32_t negative = -3;
    std::memcpy(&none[0], &negative, 4);
    ZoRndrEffectPacket(0x306, none, nullptr, m);
    ZoRndrEffectPacket(0x300, nullptr, nullptr, m);
    EXPECT_EQ(StreamTags(ZoRndrMainStream).size(), before);
    // A count past one upload is cut to what it holds.
    ZoRndrEffectPacket(0x308, many, nullptr, m);
    const uint32_t *k = LastCall(ZoRndrMainStream);
    ASSERT_NE(k, nullptr);
    // The unpack count is an 8-bit field. 31 strips need 1 + 8 x 31 = 249 quadwords, while a 32nd
    // would make 257, so 64 items are cut to 31.
    EXPECT_EQ(k[3], 0x6C008000u | (1u + 8 * 31) << 16);
    EXPECT_EQ(k[4 + 3], 31u);
}

TEST_F(DataPackets, TheEffectSpriteSendsItsParametersAndEntry) {
    const float p[5] = {1, 2, 3, 4, 0};
    const int32_t five = 7;
    float q[5];
    std::memcpy(q, p, sizeof p);
    // The fifth parameter is read as an integer: its bits go in as 7 and the packet holds it
    // converted, as 7.0.
    std::memcpy(&q[4], &five, 4);
    const uint32_t *s = static_cast<const uint32_t *>(ZoRndrEffectPacketSprite(0x302, q));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[3], 0x6C048000u);
    EXPECT_EQ(s[10], 0x5252u);
    const float *d = reinterpret_cast<const float *>(s + 12);
    EXPECT_EQ(d[3], 4.0f);
    EXPECT_EQ(d[4], 7.0f);
    // Four quadwords are uploaded after the tag, so the program start is at word 4 + 16 = 20, with
    // the entry in its low half.
    EXPECT_EQ(s[20], 0x14000302u);
    EXPECT_EQ(s[21], 0x13000000u);
}

} // namespace
