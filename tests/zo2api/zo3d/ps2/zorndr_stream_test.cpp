/*
 * Checks how draw streams become one DMA chain: packets are written to separate streams, linked in
 * key order at the flush, and split or refused when they do not fit. The tests write through the
 * stream functions, then read the raw tag words back or follow the chain with a small model of the
 * DMA controller. Streams share one packet cursor, so the order of writes decides the memory
 * layout while the keys decide the drawing order. A stream must be linked before attributes,
 * matrices or programs are written to it directly, and is closed afterwards.
 */
#include "zorndr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "stream_marker.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "ps2video.h"
#include "zomath.h"
#include "zorndr_vu1.h"

namespace {

constexpr int kBlock = 256 * 1024;

uint32_t A(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
// The way back from a tag's address word to a pointer, the inverse of A.
const uint32_t *P(uint32_t a) {
    return reinterpret_cast<const uint32_t *>(static_cast<uintptr_t>(a));
}
// The tag's first word holds the id in bits 28 to 30, a kind in bits 16 to 23 and the quadword
// count in the low 16. For example, 0x1015000C is id 1 (CNT), kind 0x15 and 12 quadwords.
uint32_t Id(const uint32_t *tag) {
    return tag[0] >> 28 & 7;
}
uint32_t Kind(const uint32_t *tag) {
    return tag[0] >> 16 & 0xFF;
}

// A fresh packet buffer and the nine standard streams for each test.
class Streams : public testing::Test {
  protected:
    void SetUp() override {
        mem.reset(new uint8_t[kBlock]);
        uint8_t *top = mem.get();
        // Built before the streams are set up, since stream updates later copy from these packets.
        ZoRndrBuildStatePackets();
        ZoRndrStreamInit(kBlock, &top);
        // The set-up must take exactly the size it was given from the caller's memory pointer.
        EXPECT_EQ(top, mem.get() + kBlock);
    }
    void TearDown() override {
        // These globals would otherwise still refer to streams and memory of the finished test.
        ZoRndrCurrentStream = nullptr;
        ZoRndrDmaCheckEnabled = 0;
        ZoRndrPacketCursor = nullptr; // nothing writes into the freed buffer
    }
    static void Write(ZoRndrStream *s, uint32_t marker) { zotest::WriteStreamMarker(s, marker); }
    // Follows the chain as the DMA controller does, recording the markers of
    // Write packets, the program blocks CALLed, and the final tag.
    struct Walk {
        std::vector<uint32_t> markers, calls;
        const uint32_t *end = nullptr;
    };
    // Steps in words: a tag is 4 and each quadword of data 4 more. The guard stops a looping
    // chain, and end then stays null.
    static Walk Follow(const uint32_t *t) {
        Walk w;
        for (int guard = 0; t && guard < 100000; guard++) {
            const uint32_t qwc = t[0] & 0xFFFF;
            switch (Id(t)) {
            case ZODMA_CNT:
                // The marker sits in the address word, which the DMA controller ignores for a CNT.
                if (Kind(t) == ZODMA_GEOMCALL)
                    w.markers.push_back(t[1]);
                t += 4 + 4 * qwc;
                break;
            case ZODMA_NEXT:
                t = P(t[1]);
                break;
            case ZODMA_CALL: // program blocks only: RET straight back
                // The program block is not entered; the walk carries on behind the CALL, where the
                // block's RET would lead.
                w.calls.push_back(t[1]);
                t += 4 + 4 * qwc;
                break;
            case ZODMA_REF:
                // The data of a REF lies elsewhere, so just the tag itself takes up room in the
                // chain.
                t += 4;
                break;
            default:
                // Any other id, such as END or RET, finishes the walk.
                w.end = t;
                return w;
            }
        }
        return w;
    }
    std::unique_ptr<uint8_t[]> mem;
};

ZoRndrStream *const *StandardStreams() {
    // Holds the addresses of the globals, not their values, because each test's set-up creates new
    // streams. The values are read anew on every call, into an array that the next call
    // overwrites.
    static ZoRndrStream *const *const order[] = {
        &ZoRndrSetupStream,   &ZoRndrEarlyStream,  &ZoRndrEffectsStream,
        &ZoRndrPlanes2Stream, &ZoRndrPlanesStream, &ZoRndrSortedStream,
        &ZoRndrMainStream,    &ZoRndrBatchStream,  &ZoRndr2DStream};
    static ZoRndrStream *streams[9];
    for (int i = 0; i < 9; i++)
        streams[i] = *order[i];
    return streams;
}

TEST_F(Streams, NineStreamsLinkInKeyOrderWithUploadsOnlyOnChangeAndEndInEnd) {
    // Written from last to first, so the ascending markers below can come only from the keys and
    // not from the order of writing.
    ZoRndrStream *const *s = StandardStreams();
    for (int i = 8; i >= 0; i--)
        Write(s[i], uint32_t(i));
    // Equal key: goes before the older streams of that key, and shares main's program.
    ZoRndrStream *extra = ZoRndrStreamCreate(0x00FFFFFF, ZoRndrProgramBlock(10), 0x3C);
    Write(extra, 100);
    ZoRndrStreamFlush();
    const Walk w = Follow(ZoRndrFrameChain.head);
    // Marker 100 lands between 4 and 5, directly before the older stream with which it shares its
    // key.
    EXPECT_EQ(w.markers, (std::vector<uint32_t>{0, 1, 2, 3, 4, 100, 5, 6, 7, 8}));
    std::vector<uint32_t> blocks;
    // Ten streams give six calls: a program already loaded by an earlier stream is not sent again.
    for (int b : {5, 6, 8, 10, 9, 1})
        blocks.push_back(A(ZoRndrProgramBlock(b)));
    EXPECT_EQ(w.calls, blocks);
    // Compared with ASSERT because the following lines read through this pointer.
    ASSERT_EQ(w.end, ZoRndrFrameChain.last);
    EXPECT_EQ(Id(w.end), uint32_t(ZODMA_END));
    EXPECT_EQ(Kind(w.end), uint32_t(ZODMA_STREAMFLUSHLNK));
    // FLUSHA, then a VIF NOP: the frame ends once drawing and transfers are done.
    EXPECT_EQ(w.end[2], 0x13000000u);
    EXPECT_EQ(w.end[3], 0u);
    // Streams are empty again and the loaded program is the default.
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(s[i]->head, nullptr);
    EXPECT_EQ(ZoRndrLoadedProgram, ZoRndrProgramBlock(10));

    // The model's chain walker and the chain checker accept the chain.
    zotest::ConsoleCapture out;
    // The lambda captures nothing, so its counter must be static; it is zeroed separately for
    // repeated runs of the test.
    static int ends;
    ends = 0;
    DmaWalk(ZoRndrFrameChain.head, [](const ZoDmaTag *tag, const char *) -> const void * {
        if ((tag->id >> 4 & 7) == ZODMA_END)
            ends++;
        return tag;
    });
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(out.text(), "");
    zotest::FatalTrap trap;
    ZoRndrDmaCheckEnabled = 1;
    ZoRndrDmaCheck(ZoRndrFrameChain.head);
    EXPECT_EQ(trap.count(), 0);
}

TEST_F(Streams, WritesToOneStreamAreContiguousAndInterleavedWritesJoinByNext) {
    uint32_t *before = reinterpret_cast<uint32_t *>(ZoRndrPacketCursor);
    Write(ZoRndrMainStream, 1);
    Write(ZoRndrMainStream, 2);
    EXPECT_EQ(ZoRndrMainStream->head, before);
    // Each marker packet takes 8 words, so the open NEXT tag of the stream is at word 16.
    EXPECT_EQ(ZoRndrMainStream->tail, before + 16); // the NEXT tag after two packets
    Write(ZoRndrBatchStream, 3);
    Write(ZoRndrMainStream, 4);
    EXPECT_EQ(Id(before + 16), uint32_t(ZODMA_NEXT));
    // Main's NEXT fills words 16 to 19, batch's packet 20 to 27 and batch's NEXT 28 to 31, so main
    // resumes at word 32. The NEXT is what lets the chain jump over another stream's data.
    EXPECT_EQ(P(before[16 + 1]), before + 32); // past batch's packet and NEXT
    const Walk w = Follow(ZoRndrMainStream->head);
    EXPECT_EQ(w.markers, (std::vector<uint32_t>{1, 2, 4}));
}

TEST_F(Streams, TwoFlushesInOneFrameMakeOneChain) {
    Write(ZoRndrSetupStream, 1);
    ZoRndrStreamFlush();
    // The END tag of the first flush is kept, because the second one must turn it into a NEXT to
    // join the two parts.
    uint32_t *firstEnd = ZoRndrFrameChain.last;
    ZoRndrStreamFlush(); // only empty streams: nothing changes
    EXPECT_EQ(ZoRndrFrameChain.last, firstEnd);
    Write(ZoRndrMainStream, 2);
    ZoRndrStreamFlush();
    EXPECT_EQ(Id(firstEnd), uint32_t(ZODMA_NEXT));
    const Walk w = Follow(ZoRndrFrameChain.head);
    EXPECT_EQ(w.markers, (std::vector<uint32_t>{1, 2}));
    // The program is called once in the joined chain, however many flushes built it.
    EXPECT_EQ(w.calls, std::vector<uint32_t>{A(ZoRndrProgramBlock(10))});
    EXPECT_EQ(Id(w.end), uint32_t(ZODMA_END));
}

TEST_F(Streams, The33rdStreamIsRefused) {
    // 9 standard streams and 23 more make 32, the full number.
    for (int i = 9; i < 32; i++)
        ASSERT_NE(ZoRndrStreamCreate(uint32_t(i), nullptr, 0), nullptr);
    EXPECT_EQ(ZoRndrStreamCreate(0, nullptr, 0), nullptr);
}

TEST_F(Streams, OverflowAtTheFlushIsOneBytePastTheHalf) {
    uint8_t *limit = static_cast<uint8_t *>(ZoRndrFrameStart()) + ZoRndrPacketBufferHalfSize();
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    // A cursor exactly at the limit means a full half, which is still allowed; one byte more is an
    // overflow.
    ZoRndrPacketCursor = limit;
    ZoRndrStreamFlush();
    EXPECT_EQ(trap.count(), 0);
    ZoRndrPacketCursor = limit + 1;
    ZoRndrStreamFlush();
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Stream buffer overflow - crash soon"), std::string::npos);
}

TEST_F(Streams, WritersRefuseToWritePastTheHalf) {
    uint8_t *limit = static_cast<uint8_t *>(ZoRndrFrameStart()) + ZoRndrPacketBufferHalfSize();
    // Fills the bytes behind the limit with a pattern that a write past the end would disturb.
    std::memset(limit, 0xA5, 4096);
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    ZoRndrPacketCursor = limit - 16;
    // One quadword is left. The refused request must not move the cursor, since the next request
    // for a single quadword still gets that last place.
    EXPECT_EQ(ZoRndrPacketAlloc(2), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(ZoRndrPacketAlloc(1), limit - 16);
    ZoPrimVtx v[50] = {};
    ZoRndrPacketCursor = limit - 64;
    ZoRndrClipTriStrip3D(v, 50, nullptr, ZoRndrMainStream);
    // At least one more error is required rather than an exact number, so the test does not fix
    // how often the strip writer reports.
    EXPECT_GE(trap.count(), 2);
    for (int i = 0; i < 4096; i++)
        ASSERT_EQ(limit[i], 0xA5) << i;
    EXPECT_NE(out.text().find("Stream buffer overflow - crash soon"), std::string::npos);
}

// State packets: a light packet is copied once per flush and referenced after.
TEST_F(Streams, LightPacketIsCopiedThenReferencedThenCopiedAnewAfterAmbient) {
    ZoRndrStream *a = ZoRndrPlanesStream, *b = ZoRndrSortedStream;
    ZoRndrStream *c = ZoRndrStreamCreate(5, nullptr, 0x3D);
    ZoRndrStream *plain = ZoRndrMainStream; // 0x3C: never light data
    // The sizes are sums of parts. A first update of a stream takes 4 + 6, a light copy 13 (a tag
    // and 12 quadwords) and a light reference 1. The last step has one more quadword for the flush
    // ahead of its reference.
    struct Step {
        ZoRndrStream *s;
        int ambient;
        int qwc;       // written by the update
        uint32_t last; // id of the last tag written, 0 when none is checked
    } steps[] = {
        {a, 0, 4 + 6 + 13, ZODMA_CNT}, {b, 0, 4 + 6 + 1, ZODMA_REF},  {a, 0, 1, 0},
        {plain, 0, 4 + 6, 0},          {c, 1, 4 + 6 + 13, ZODMA_CNT}, {b, 0, 1 + 1, ZODMA_REF}};
    const uint32_t *firstCopy = nullptr;
    for (const Step &st : steps) {
        if (st.ambient) {
            const float grey[3] = {0.5f, 0.5f, 0.5f};
            ZoRndrSetAmbient(grey);
        }
        // Opens the stream at the packet cursor. The tail is not usable as a starting point before
        // this.
        ZoPacketChainLink(st.s);
        uint32_t *from = st.s->tail;
        ZoRndrStreamUpdateAttributes(st.s);
        // tail counts in 32-bit words, so quadwords are multiplied by 4.
        EXPECT_EQ(st.s->tail - from, st.qwc * 4) << int(&st - steps);
        if (st.last == ZODMA_CNT) {
            // The copy is the last thing written, so its tag is 13 quadwords back from the tail.
            const uint32_t *tag = st.s->tail - 13 * 4;
            EXPECT_EQ(tag[0], 0x1015000Cu);
            EXPECT_EQ(tag[3], 0x6C07000Cu);
            // The stream remembers the data behind the tag, not the tag, as that is what a later
            // REF has to address.
            EXPECT_EQ(st.s->stateData, tag + 4);
            if (!firstCopy)
                firstCopy = tag + 4;
        } else if (st.last == ZODMA_REF) {
            const uint32_t *tag = st.s->tail - 4;
            EXPECT_EQ(tag[0], 0x3015000Cu);
            EXPECT_EQ(P(tag[1]), st.s->stateData);
            // The second step still refers to the first copy. The last one comes after the ambient
            // change and must refer to the copy made for c instead.
            if (&st == &steps[1])
                EXPECT_EQ(P(tag[1]), firstCopy);
            else
                EXPECT_NE(P(tag[1]), firstCopy);
        }
        ZoRndrStreamClose(st.s);
    }
    // A scissor change is sent once to each stream.
    ZoRndrSetScissor(0, 0, 639, 447);
    for (int i = 0; i < 2; i++) {
        ZoPacketChainLink(a);
        uint32_t *from = a->tail;
        ZoRndrStreamUpdateAttributes(a);
        EXPECT_EQ(a->tail - from, (i == 0 ? 1 + 6 + 1 : 1) * 4); // flush, scissor, light REF
        ZoRndrStreamClose(a);
    }
}

TEST_F(Streams, InvalidAttributeCombinationIsFatal) {
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    // 0x7D is the 0x3D used for a light stream plus bit 0x40. The message must name the attributes
    // that clash and leave out one that is not set.
    ZoRndrStream *s = ZoRndrStreamCreate(5, nullptr, 0x7D);
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    EXPECT_EQ(trap.count(), 1);
    const std::string &t = out.text();
    EXPECT_NE(t.find("Invalid attribute combination in stream"), std::string::npos);
    EXPECT_NE(t.find("ZORNDRSTREAM_ATTR_RT_LIGHTS"), std::string::npos);
    EXPECT_NE(t.find("ZORNDRSTREAM_ATTR_FX_MTX"), std::string::npos);
    EXPECT_EQ(t.find("ZORNDRSTREAM_ATTR_SPEC_LIGHTS"), std::string::npos);
}

TEST_F(Streams, MatrixAndViewAreLinkedOnlyWhenNew) {
    ZoRndrStream *s = ZoRndrMainStream;
    ZoPacketChainLink(s);
    ZoRndrSetModelMatrix(&ZoMtxIdentityConst, 2);
    // Returns 1 when something was written and 0 when the stream already has this matrix, so the
    // repeat costs nothing.
    EXPECT_EQ(ZoRndrStreamLinkMatrixOnly(s), 1);
    EXPECT_EQ(ZoRndrStreamLinkMatrixOnly(s), 0);
    // The packet is seven quadwords, a tag and six of data, hence 28 words back.
    EXPECT_EQ(Kind(s->tail - 28), uint32_t(ZODMA_MTXLOAD));
    EXPECT_EQ((s->tail - 28)[0] & 0xFFFF, 6u);
    ZoRndrSetModelMatrix(&ZoMtxIdentityConst, 1);
    EXPECT_EQ(ZoRndrStreamLinkMatrix(s, 1), 1);
    // 0x14 is MSCAL, which starts a VU1 program at the given address, here 10; the tag two
    // quadwords earlier starts at 0.
    EXPECT_EQ((s->tail - 4)[2], 0x1400000Au);
    EXPECT_EQ((s->tail - 12)[3], 0x14000000u);                   // mode 1 starts at 0
    EXPECT_EQ(ZoRndrStreamLinkMatrixOnly(ZoRndrSetupStream), 0); // no matrix attribute

    const VuMtx &I = ZoMtxIdentityConst;
    ZoRndrSetViewMatrices(&I, &I, &I);
    EXPECT_EQ(ZoRndrStreamLinkView(s), 1);
    EXPECT_EQ(ZoRndrStreamLinkView(s), 0);
    // Linking the second view replaces the first one, so the first has to be sent again afterwards
    // although it did not change.
    EXPECT_EQ(ZoRndrStreamLinkView2(s), 1);
    EXPECT_EQ(ZoRndrStreamLinkView(s), 1);
    ZoRndrStreamClose(s);
}

TEST_F(Streams, ProgramSwitchCallsOnlyOnChange) {
    ZoRndrStream *s = ZoRndrMainStream;
    ZoPacketChainLink(s);
    uint32_t *from = s->tail;
    ZoRndrStreamSetMicrocode(9, s); // like kind 0: block 10, already loaded
    EXPECT_EQ(s->tail, from);
    ZoRndrStreamSetMicrocode(1, s);
    ZoRndrStreamSetMicrocode(1, s);
    // One tag of four words for two equal requests, as the second finds its program loaded.
    ASSERT_EQ(s->tail, from + 4);
    EXPECT_EQ(Id(from), uint32_t(ZODMA_CALL));
    EXPECT_EQ(P(from[1]), ZoRndrProgramBlock(12));
    ZoRndrStreamClose(s);
}

TEST_F(Streams, StripOf100SplitsInto42_42_20At0_40_80) {
    ZoPrimVtx v[100] = {};
    for (int i = 0; i < 100; i++) {
        // x and the colour carry the vertex number, so the first vertex of a batch can be read
        // back from its position.
        v[i].x = float(i);
        v[i].colour = 0x80000000u | uint32_t(i);
        v[i].u = 0.5f;
    }
    ZoRndrStream *s = ZoRndrMainStream;
    ZoRndrClipTriStrip3D(v, 100, nullptr, s);
    // Find the packet and read its batches.
    const uint32_t *t = s->head;
    // Skips packets ahead of the strip by their own length: 4 words of tag and 4 for each
    // quadword.
    while (Kind(t) != ZODMA_CLIPTRISTRIP3D)
        t += 4 + 4 * (t[0] & 0xFFFF);
    const uint32_t *w = t + 4;
    EXPECT_EQ(w[0], 0x6C010056u);
    EXPECT_EQ(w[1] & 0x7FFF, 0u);
    w += 5;
    struct Seen {
        int k, first;
    };
    std::vector<Seen> seen;
    // Each batch opens with this UNPACK code, so the loop ends at the first word that is something
    // else.
    while (w[0] == 0x6C0180D2u) {
        // The low 15 bits of a GIF tag are NLOOP, the number of vertices in the batch.
        const int k = int(w[1] & 0x7FFF);
        EXPECT_EQ(w[5], 0x6D018002u);
        EXPECT_EQ(w[6], uint32_t(3 * k));
        // Each vertex takes three quadwords: position, texture coordinates and colour.
        EXPECT_EQ(w[8], 0x01000103u);
        // 0x01000103 sets a cycle of 3 with 1 written, so an UNPACK fills every third quadword.
        // Positions start at 3, texture coordinates at 4 and colours at 5 without overwriting one
        // another.
        EXPECT_EQ(w[9], 0x6E00C005u | uint32_t(k) << 16);
        // Positions, then the texture coordinates in add mode (STMOD 1 / 0).
        const uint32_t *pos = w + 10 + k + 1;
        EXPECT_EQ(w[10 + k], 0x6C008003u | uint32_t(k) << 16);
        float x0;
        std::memcpy(&x0, pos, 4);
        seen.push_back({k, int(x0)});
        const uint32_t *uv = pos + 4 * k + 2;
        EXPECT_EQ(uv[-2], 0x05000001u);
        EXPECT_EQ(uv[-1], 0x6C008004u | uint32_t(k) << 16);
        for (int i = 0; i < k; i++) {
            // The first two vertices of a batch are flagged, as a strip completes no triangle
            // before its third vertex.
            EXPECT_EQ(pos[4 * i + 3] & 0xFF, i < 2 ? 1u : 0u);
            // 0.5 as fixed point with 12 fraction bits: 0.5 * 4096 = 2048.
            EXPECT_EQ(uv[4 * i], 2048u);
        }
        // Add mode and then the write cycle are put back to normal, or the next batch would be
        // unpacked with the wrong offset and spacing.
        EXPECT_EQ(uv[4 * k], 0x05000000u);
        w = uv + 4 * k + 1;
        EXPECT_EQ(w[0], 0x01000101u);
        EXPECT_EQ(w[1], 0x14000300u);
        w += 2;
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].k, 42);
    EXPECT_EQ(seen[1].k, 42);
    EXPECT_EQ(seen[2].k, 20);
    // A batch repeats the last two vertices of the one before, so no triangle is lost at the seam:
    // 42 - 2 = 40, 40 + 42 - 2 = 80, and 100 - 80 leaves 20.
    EXPECT_EQ(seen[0].first, 0);
    EXPECT_EQ(seen[1].first, 40);
    EXPECT_EQ(seen[2].first, 80);
}

TEST_F(Streams, ListOf45HasNoOverlapAndCountZeroOnlyTheFan) {
    ZoPrimVtx v[45] = {};
    ZoRndrStream *s = ZoRndrMainStream;
    for (int n : {45, 0}) {
        // Empties the streams, so that head leads to the packet of this pass.
        ZoRndrStreamsClear(1);
        ZoRndrClipTriList3D(v, n, nullptr, s);
        const uint32_t *t = s->head;
        while (Kind(t) != ZODMA_CLIPTRI3D)
            t += 4 + 4 * (t[0] & 0xFFFF);
        // Fan 5 words; per batch 16 words and 8 + 4 per vertex.
        const uint32_t words = n ? 5 + 16 * 2 + 12 * 45 : 5;
        // Rounded up to whole quadwords: 45 vertices give 5 + 32 + 540 = 577 words, or 145
        // quadwords, and none give 5 words, or 2.
        EXPECT_EQ(t[0] & 0xFFFF, (words + 3) / 4) << n;
    }
}

TEST(ShapePackets, SizesAndPointCounts) {
    const uint32_t *p1 = static_cast<const uint32_t *>(ZoRndrShapePacket1());
    const uint32_t *p2 = static_cast<const uint32_t *>(ZoRndrShapePacket2());
    // RET tags with 14 and 10 quadwords. The sizes differ by four, as do the counts 9 and 5
    // checked at the end.
    EXPECT_EQ(p1[0], 0x6000000Eu);
    EXPECT_EQ(p2[0], 0x6000000Au);
    EXPECT_EQ(p1[3], 0x6C010056u);
    EXPECT_EQ(p1[4 + 4 + 5 + 1], 54u);
    EXPECT_EQ(p1[4 + 4 + 5 + 3], 0x6C0A80AFu);
    EXPECT_EQ(p1[4 + 4 + 5 + 4], 9u);
    EXPECT_EQ(p2[4 + 4 + 5 + 4], 5u);
}

} // namespace

namespace {

TEST_F(Streams, DepthPacketFollowsTheDepthWriteIndex) {
    alignas(16) uint32_t out[20] = {};
    EXPECT_EQ(ZoRndrEmitZbufRegs(out, 0), out); // inactive: nothing
    ZoRndrSetDepthPacket(0x1C0 * 32, 0x31, 0);
    struct Case {
        int index;
        uint32_t high;
    } cases[] = {{0, 0xFFFFFFFFu}, {-1, 0u}, {1, 0u}};
    for (const Case &c : cases) {
        // Sixteen words: the DMA tag, a GIF tag and two A+D pairs, one for each drawing context.
        EXPECT_EQ(ZoRndrEmitZbufRegs(out, c.index), out + 16);
        EXPECT_EQ(out[0], 0x100C0003u);
        EXPECT_EQ(out[2], 0x11000000u);
        // The address 0x1C0 * 32 is stored divided by 32, with the format 0x31 in the top byte.
        EXPECT_EQ(out[8], 0x310001C0u);
        // Bit 32 of ZBUF masks depth writes. Index 0 sets the whole upper word and so blocks them,
        // while -1 and 1 leave them on.
        EXPECT_EQ(out[9], c.high);
        EXPECT_EQ(out[13], c.high);
        EXPECT_EQ(out[14], 0x4Fu);
        // The GIF form has no DMA tag, so everything moves up by four words and word 9 becomes
        // word 5.
        EXPECT_EQ(ZoRndrEmitZbufRegsGif(out, c.index), out + 12);
        EXPECT_EQ(out[5], c.high);
    }
    // The depth packet is global state, and the first check of this test relies on finding it
    // inactive.
    ZoRndrDepthPacketOff();
}

TEST_F(Streams, StateCopiesRefuseSmallBuffersAndEndInRet) {
    alignas(16) uint32_t buffer[64];
    struct Case {
        void (*copy)(void *, int);
        int size;
        const char *message;
    } cases[] = {{ZoRndrSpecStateCopy, 0x70, "Specular state buffer too small."},
                 {ZoRndrLightStateCopy, 0xE0, "Light state buffer too small."},
                 {ZoRndrFxStateCopy, 0x60, "FX state buffer too small."}};
    for (const Case &c : cases) {
        zotest::ConsoleCapture out;
        zotest::FatalTrap trap;
        // One quadword too little must be refused. The exact size then passes without a second
        // error.
        c.copy(buffer, c.size - 16);
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(out.text().find(c.message), std::string::npos);
        c.copy(buffer, c.size);
        EXPECT_EQ(trap.count(), 1);
        // The closing tag takes the last four words: for 0x70 bytes that is word 28 - 4 = 24.
        EXPECT_EQ(Id(buffer + (c.size / 4 - 4)), uint32_t(ZODMA_RET));
        EXPECT_EQ(Id(buffer), uint32_t(ZODMA_CNT));
    }
}

TEST_F(Streams, MatrixIdsWrapAndEveryNewIdIsLinked) {
    ZoRndrStream *s = ZoRndrMainStream;
    ZoPacketChainLink(s);
    int linked = 0;
    // 0x8001 matrices take the id past the range of 15 bits. The last three, around that point,
    // must each be recognised as new.
    for (int i = 0; i < 0x8001; i++) {
        ZoRndrSetModelMatrix(&ZoMtxIdentityConst, 2);
        if (i >= 0x7FFE) {
            linked += ZoRndrStreamLinkMatrixOnly(s);
            s->tail -= 28; // keep the stream short
        }
    }
    EXPECT_EQ(linked, 3);
    ZoRndrStreamClose(s);
}

} // namespace

// The video layer's tag writer and the renderer's share the packet builder's
// one open GIF tag: whichever opened it, the close patches it.
TEST(GifTag, BothWritersOpenTheOneTagTheCloseFills) {
    alignas(16) uint64_t packet[2 + 6] = {};
    struct Case {
        const char *writer;
        // The literals pick the overload: unsigned arguments select one tag writer, plain ints the
        // other.
        void *(*open)(void *);
    } cases[] = {
        {"video",
         [](void *p) { return ZoGifTagOpen(p, 0u, 1u, 0u, 0u, 0u, 1u, uint64_t(ZOGIF_AD)); }},
        {"renderer", [](void *p) { return ZoGifTagOpen(p, 0, 1, 0, 0, 0, 1, uint64_t(ZOGIF_AD)); }},
    };
    for (const Case &c : cases) {
        // Cleared so that a count left by the first pass cannot make the second one succeed.
        packet[0] = 0;
        void *data = c.open(packet);
        EXPECT_EQ(ZoGifOpenTag, packet) << c.writer;
        EXPECT_EQ(ZoRndrOpenGifTag, packet) << c.writer;
        // The count comes from the end pointer: 48 bytes behind the tag are three quadwords.
        // Closing must fill in NLOOP without disturbing the EOP bit next to it.
        ZoGifTagClose(static_cast<uint8_t *>(data) + 3 * 16); // three A+D pairs
        EXPECT_EQ(packet[0] & 0x7FFF, 3u) << c.writer;
        EXPECT_EQ((packet[0] >> 15) & 1, 1u) << c.writer; // EOP kept
    }
    // The open tag points at a local array and must not outlive it.
    ZoGifOpenTag = nullptr;
}

// The PRMODECONT packet on any stream: {CNT, FLUSHA, DIRECT 2}, one A+D GIF
// tag with EOP, PRMODECONT = 0, then the stream's open NEXT tag.
TEST_F(Streams, PrmodeContPacketOnAStream) {
    ZoRndrStreamReset();
    // The packet has to begin exactly where the cursor stood after the reset.
    uint32_t *at = reinterpret_cast<uint32_t *>(ZoRndrPacketCursor);
    ZoRndrStreamSetPrmodeCont(ZoRndrMainStream);
    EXPECT_EQ(ZoRndrMainStream->head, at);
    EXPECT_EQ(Id(at), uint32_t(ZODMA_CNT));
    EXPECT_EQ(at[0] & 0xFFFF, 2u);
    EXPECT_EQ(at[2], 0x13000000u);
    EXPECT_EQ(at[3], 0x50000002u);
    EXPECT_EQ(at[4], 0x00008001u); // NLOOP 1, EOP
    EXPECT_EQ(at[6], 0xEu);        // A+D
    // The 64-bit value 0 makes the GS take its drawing attributes from PRMODE instead of PRIM;
    // 0x1A below is the register's address.
    EXPECT_EQ(at[8], 0u);
    EXPECT_EQ(at[9], 0u);
    EXPECT_EQ(at[10], 0x1Au);
    EXPECT_EQ(ZoRndrMainStream->tail, at + 12);
    EXPECT_EQ(Id(at + 12), uint32_t(ZODMA_NEXT));
    // Three quadwords of packet and one for the open NEXT tag put the cursor at word 16.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(at + 16), ZoRndrPacketCursor);
}
