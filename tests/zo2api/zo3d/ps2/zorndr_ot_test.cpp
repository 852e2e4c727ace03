// The ordering table: bucket order inside a block, slot order between blocks,
// batch packing, and the blocks it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fatal_trap.h"
#include "mtl_fixture.h"
#include "ps2dma.h"
#include "zocamera.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zovu0.h"

namespace {

// Addresses are cut to 32 bits, the width of a tag's address word, and P() turns them back into
// pointers. The round trip holds only for memory below 4 GiB, and that includes the vectors
// Block() returns.
uint32_t A(const void *p) {
    return uint32_t(uintptr_t(p));
}
const uint32_t *P(uint32_t a) {
    return reinterpret_cast<const uint32_t *>(uintptr_t(a));
}

// A block of triangle records: a REF tag to the nine vertex quadwords, then
// three vertices whose positions give the wanted depth key.
struct alignas(16) Tri {
    uint32_t tag[4];
    float v[3][12];
};
// One tag quadword and nine vertex quadwords: 16 + 144 bytes. The size leaves no padding, so the
// triangles of a block lie exactly ten quadwords apart.
static_assert(sizeof(Tri) == 160);

class Ot : public zotest::MtlSystem {
  protected:
    void SetUp() override {
        MtlSystem::SetUp();
        ZoCameraResetAll(); // identity: depth grows along +z
        // Both are made with the same arguments, so the tests tell them apart by address alone.
        m1 = ZoMtlCreateOnPlane(1, 3);
        m2 = ZoMtlCreateOnPlane(1, 3);
    }
    void TearDown() override {
        ZoRndrOtFree();
        ZoMtlRelease(m1);
        ZoMtlRelease(m2);
        ZoCameraResetAll();
        MtlSystem::TearDown();
    }
    // Each tag points into the vector's own heap storage. Returning the vector keeps that storage,
    // but a copy's tags would still point at the elements of the first one.
    std::vector<Tri> Block(std::vector<float> keys) {
        std::vector<Tri> b(keys.size());
        for (size_t i = 0; i < keys.size(); i++) {
            Tri &t = b[i];
            std::memset(&t, 0, sizeof t);
            t.tag[0] = 9 | ZODMA_REF << 28;
            t.tag[1] = A(&t.v[0][0]);
            t.tag[3] = 0x6C090000u; // UNPACK V4-32 x9, address patched by the table
            // All three vertices get a third of the key, divided by the depth factor, so their sum
            // times the factor gives the key back. For key 6 each z is 2 / ZoDepthFactor.
            const float z = keys[i] / (3.0f * ZoDepthFactor);
            for (int k = 0; k < 3; k++)
                t.v[k][2] = z, t.v[k][3] = 1.0f;
        }
        return b;
    }
    // The sorted stream's CALL targets, in chain order.
    static std::vector<uint32_t> Calls() {
        std::vector<uint32_t> calls;
        const uint32_t *t = ZoRndrSortedStream->head;
        // The guard ends the walk after 10000 tags, so a chain that loops fails a test instead of
        // hanging it.
        for (int guard = 0; t && guard < 10000; guard++) {
            const uint32_t id = t[0] >> 28 & 7;
            if (id == ZODMA_NEXT) {
                t = t[1] ? P(t[1]) : nullptr;
                continue;
            }
            if (id == ZODMA_CALL)
                calls.push_back(t[1]);
            // t counts words, four to a quadword. A CNT tag's data follows it in place and is
            // skipped with it; any other tag takes one quadword. A CALL is noted but not entered,
            // so tags inside the called packet don't show up here.
            t += 4 * (id == ZODMA_CNT ? 1 + (t[0] & 0xFFFF) : 1);
        }
        return calls;
    }
    // The item packets CALLed, in drawing order.
    std::vector<const uint32_t *> Packets() const {
        std::vector<const uint32_t *> v;
        // What is left after dropping the two materials and their programs is taken to be an item
        // packet, so a test that uses a third material would have to exclude it here too.
        for (uint32_t c : Calls())
            if (c != A(m1) && c != A(m2) && c != A(m1->stream.program) &&
                c != A(m2->stream.program))
                v.push_back(P(c));
        return v;
    }
    // The triangle tags of one item packet in order, with their unpack immediates.
    struct Batch {
        int nloop;
        std::vector<uint32_t> tris, at;
    };
    static std::vector<Batch> Batches(const uint32_t *p) {
        std::vector<Batch> out;
        // A batch opens with a CNT of two quadwords, goes on with one REF tag per triangle and
        // closes with another CNT, which is consumed inside the loop. The tag after that either
        // opens the next batch or must be the RET.
        while ((p[0] >> 28 & 7) == ZODMA_CNT && (p[0] & 0xFFFF) == 2) {
            EXPECT_EQ(p[3], 0x6C0180D2u);
            Batch b;
            b.nloop = int(p[4] & 0x7FFF);
            EXPECT_EQ(p[8], 0x6D018002u);
            // The low half counts vertex quadwords, nine to a triangle: 126 means 14 triangles.
            const int n = int(p[9] & 0xFFFF) / 9;
            EXPECT_EQ(p[9] >> 16, 1u);
            EXPECT_EQ(p[11], 0x01000101u);
            p += 12;
            for (int k = 0; k < n; k++, p += 4) {
                b.tris.push_back(p[1]);
                b.at.push_back(p[3] & 0xFFFF);
            }
            EXPECT_EQ(p[0] >> 28 & 7, uint32_t(ZODMA_CNT));
            EXPECT_EQ(p[3], 0x14000300u);
            p += 4;
            out.push_back(b);
        }
        EXPECT_EQ(p[0] >> 28 & 7, uint32_t(ZODMA_RET));
        return out;
    }
    static uint32_t Id(const std::vector<Tri> &b, int i) { return A(&b[size_t(i)].v[0][0]); }
    ZoMtl *m1 = nullptr, *m2 = nullptr;
};

TEST_F(Ot, BucketsClampAndKeepBlockOrderFarthestFirst) {
    ZoRndrOtInit(8, 4);
    // Triangles of one bucket are not sorted further: 5000 comes before 4095.5, and -3 before 0.5,
    // because they stand in that order in the block.
    const std::vector<Tri> b = Block({-3.0f, 5000.0f, 10.2f, 10.7f, 4095.5f, 0.5f});
    ZoRndrOtAdd(nullptr, 1, m1, b.data(), int(b.size()));
    ZoRndrOtFlush();
    const std::vector<const uint32_t *> items = Packets();
    ASSERT_EQ(items.size(), 1u);
    const std::vector<Batch> batches = Batches(items[0]);
    ASSERT_EQ(batches.size(), 1u);
    // Bucket 4095 (5000 and 4095.5), bucket 10 (10.2, 10.7), bucket 0 (-3, 0.5).
    EXPECT_EQ(batches[0].tris,
              (std::vector<uint32_t>{Id(b, 1), Id(b, 4), Id(b, 2), Id(b, 3), Id(b, 0), Id(b, 5)}));
    // Three vertices for each of the six triangles.
    EXPECT_EQ(batches[0].nloop, 18);
}

TEST_F(Ot, FifteenTrianglesMakeBatchesOf14And1WithAddressesRestartingAt3) {
    ZoRndrOtInit(4, 2);
    const std::vector<Tri> b = Block(std::vector<float>(15, 7.0f));
    ZoRndrOtAdd(nullptr, 1, m1, b.data(), 15);
    ZoRndrOtFlush();
    const std::vector<const uint32_t *> items = Packets();
    ASSERT_EQ(items.size(), 1u);
    const std::vector<Batch> batches = Batches(items[0]);
    ASSERT_EQ(batches.size(), 2u);
    ASSERT_EQ(batches[0].tris.size(), 14u);
    ASSERT_EQ(batches[1].tris.size(), 1u);
    EXPECT_EQ(batches[0].nloop, 42);
    EXPECT_EQ(batches[1].nloop, 3);
    for (int k = 0; k < 14; k++) {
        // Each triangle unpacks nine quadwords after the one before: 3, 12, 21 and so on up to 120
        // for the fourteenth, with bit 15 set on each.
        EXPECT_EQ(batches[0].at[size_t(k)], uint32_t(3 + 9 * k) | 0x8000u);
        EXPECT_EQ(batches[0].tris[size_t(k)], Id(b, k)) << "equal keys keep block order";
    }
    EXPECT_EQ(batches[1].at[0], 0x8003u);
    EXPECT_EQ(batches[1].tris[0], Id(b, 14));
}

TEST_F(Ot, SlotsDrawFarthestFirstAndASlotsItemsInReverseOfAdding) {
    ZoRndrOtInit(8, 4);
    // Keys 1 (slot 2) twice, then 100 (past the last slot: slot 7).
    const std::vector<Tri> a = Block({1.2f}), b = Block({1.4f}), c = Block({100.0f});
    ZoRndrOtAdd(nullptr, 1, m1, a.data(), 1);
    ZoRndrOtAdd(nullptr, 1, m1, b.data(), 1);
    // The matrix is the identity, so c keeps its key of 100 although it is added with a matrix and
    // the others with none.
    VuMtx shift = ZoMtxIdentityConst;
    ZoRndrOtAdd(&shift, 0, m2, c.data(), 1);
    ZoRndrOtFlush();
    std::vector<uint32_t> drawn;
    for (const uint32_t *p : Packets())
        drawn.push_back(Batches(p).at(0).tris.at(0));
    EXPECT_EQ(drawn, (std::vector<uint32_t>{Id(c, 0), Id(b, 0), Id(a, 0)}));
    // Each material is made current once, on change.
    int calls1 = 0, calls2 = 0;
    // c is drawn first with m2, then b and a follow with m1. No change falls between b and a, so
    // m1 is called once for both.
    for (uint32_t t : Calls())
        calls1 += t == A(m1), calls2 += t == A(m2);
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 1);
    // The table is empty again: a second flush adds nothing.
    const uint32_t *tail = ZoRndrSortedStream->tail;
    ZoRndrOtFlush();
    EXPECT_EQ(ZoRndrSortedStream->tail, tail);
}

TEST_F(Ot, BlocksAreSkippedBeforeInitWhenTooLargeAndWithoutAFreeItem) {
    const std::vector<Tri> b = Block({5.0f});
    ZoRndrOtAdd(nullptr, 1, m1, b.data(), 1); // no table yet
    ZoRndrOtFlush();
    EXPECT_EQ(ZoRndrSortedStream->head, nullptr);

    ZoRndrOtInit(4, 1);
    const uint8_t *cursor = ZoRndrPacketCursor;
    // The block holds a single triangle, so the count has to be refused before the triangles are
    // read.
    ZoRndrOtAdd(nullptr, 1, m1, b.data(), 2049);
    EXPECT_EQ(ZoRndrPacketCursor, cursor) << "more than 2048 triangles";
    ZoRndrOtAdd(nullptr, 1, m1, b.data(), 1);
    // The add just accepted took the only item and wrote its packet at the cursor, so the mark is
    // taken again.
    cursor = ZoRndrPacketCursor;
    ZoRndrOtAdd(nullptr, 1, m1, b.data(), 1);
    EXPECT_EQ(ZoRndrPacketCursor, cursor) << "no free item";
    ZoRndrOtFlush();
    EXPECT_EQ(Packets().size(), 1u);
}

TEST_F(Ot, ABlockThatDoesNotFitTheHalfIsRefusedBeforeWriting) {
    ZoRndrOtInit(4, 2);
    uint8_t *limit = static_cast<uint8_t *>(ZoRndrFrameStart()) + ZoRndrPacketBufferHalfSize();
    // The pattern covers the last 64 bytes of the half and 1024 bytes beyond it, so a partial
    // write shows on either side of the limit.
    std::memset(limit - 64, 0xA5, 64 + 1024);
    const std::vector<Tri> b = Block({5.0f, 6.0f});
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    // Eleven quadwords are 176 bytes against the 64 left. The packet's four are the three that
    // open its one batch and the CNT that closes it; then come two triangle tags and the RET.
    ZoRndrPacketCursor = limit - 64; // matrix 4 + packet 4 + 2 + 1 quadwords do not fit
    ZoRndrOtAdd(nullptr, 1, m1, b.data(), 2);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Stream buffer overflow - crash soon"), std::string::npos);
    EXPECT_EQ(ZoRndrPacketCursor, limit - 64);
    for (int i = 0; i < 64 + 1024; i++)
        ASSERT_EQ(limit[i - 64], 0xA5) << i;
    // The cursor goes back to the start of the frame so that the flush has room. An item linked
    // before the size check would then show up as a stream head.
    ZoRndrPacketCursor = static_cast<uint8_t *>(ZoRndrFrameStart());
    ZoRndrOtFlush();
    EXPECT_EQ(ZoRndrSortedStream->head, nullptr) << "nothing was entered";
}

} // namespace
