#include "ps2dma.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fatal_trap.h"
#include "platform/api.h"
#include "ps2video.h"
#include "zorndr.h"
#include "zosysheap_ps2.h"

namespace {

uint32_t A(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}
const uint32_t *W(const void *p) {
    return static_cast<const uint32_t *>(p);
}

// A packet buffer in main memory, so the DMA controller can read it.
struct Buffer {
    explicit Buffer(size_t bytes) : p(static_cast<uint8_t *>(ZoSysAlloc(bytes))) {
        std::memset(p, 0xEE, bytes);
    }
    ~Buffer() { ZoSysFree(p); }
    uint8_t *p;
};

TEST(DmaTag, OpenWritesOneTagAndRemembersIt) {
    Buffer b(64);
    struct Case {
        void *(*open)(void *);
        uint32_t word0;
    } cases[] = {{ZoDmaTagOpenCnt, 0x10000000},
                 {ZoDmaTagOpenEnd, 0x70000000},
                 {ZoDmaTagOpenRet, 0x60000000}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.open(b.p), b.p + 16);
        EXPECT_EQ(ZoDmaOpenTag, reinterpret_cast<ZoDmaTag *>(b.p));
        EXPECT_EQ(W(b.p)[0], c.word0);
        EXPECT_EQ(W(b.p)[1] | W(b.p)[2] | W(b.p)[3], 0u);
    }
    ZoDmaTagOpenCallVif(b.p, b.p + 32, 0x11, 0x22);
    EXPECT_EQ(W(b.p)[0], 0x50000000u);
    EXPECT_EQ(W(b.p)[1], A(b.p + 32));
    EXPECT_EQ(W(b.p)[2], 0x11u);
    EXPECT_EQ(W(b.p)[3], 0x22u);
}

TEST(DmaTag, WritersCopyWithoutOpening) {
    Buffer b(64);
    ZoDmaTagOpenCnt(b.p + 48);
    ZoDmaTagWrite(b.p, 7, ZODMA_REF, 0x1234560);
    EXPECT_EQ(W(b.p)[0], 0x30000007u);
    EXPECT_EQ(W(b.p)[1], 0x1234560u);
    const ZoDmaTag src = {3, 0, 0x20, 0x500, {0xAA, 0xBB}};
    ZoDmaTagCopyAddr(b.p + 16, &src, 0x900);
    EXPECT_EQ(W(b.p + 16)[0], 0x20000003u);
    EXPECT_EQ(W(b.p + 16)[1], 0x900u);
    EXPECT_EQ(W(b.p + 16)[3], 0xBBu);
    ZoDmaTagCopyVif(b.p + 32, &src, 0x10000002, 0x40);
    EXPECT_EQ(W(b.p + 32)[0], 0x10000002u);
    EXPECT_EQ(W(b.p + 32)[2], 0xAAu);
    EXPECT_EQ(ZoDmaOpenTag, reinterpret_cast<ZoDmaTag *>(b.p + 48)); // untouched
}

TEST(DmaTag, ClosePadsToAQuadwordAndStoresTheCount) {
    Buffer b(64);
    uint8_t *data = static_cast<uint8_t *>(ZoDmaTagOpenCnt(b.p));
    reinterpret_cast<ZoDmaTag *>(b.p)->mark = ZODMA_MTL;
    EXPECT_EQ(ZoDmaTagClose(data), data); // nothing written: QWC 0, end unchanged
    EXPECT_EQ(W(b.p)[0], 0x10010000u);
    uint8_t *end = static_cast<uint8_t *>(ZoDmaTagClose(data + 4));
    EXPECT_EQ(end, data + 16);
    EXPECT_EQ(W(data)[1], 0u);
    EXPECT_EQ(W(data)[2], 0u);
    EXPECT_EQ(W(data)[3], 0u);
    EXPECT_EQ(W(b.p)[0], 0x10010001u); // the kind byte kept
}

TEST(DmaTag, PaddingStopsAtTheNextBoundaryFromAnyStart) {
    Buffer b(64);
    struct Case {
        void *(*pad)(void *);
        uint32_t align;
    } cases[] = {{ZoDmaPad16, 16}, {ZoDmaPad8, 8}};
    for (const Case &c : cases)
        for (uint32_t start = 0; start < 16; start++) {
            std::memset(b.p, 0xEE, 64);
            uint8_t *at = b.p + 16 + start;
            const uint32_t gap = (c.align - start % c.align) % c.align;
            EXPECT_EQ(c.pad(at), at + gap) << c.align << " from " << start;
            for (uint32_t k = 0; k < gap; k++)
                EXPECT_EQ(at[k], 0) << c.align << " from " << start;
            EXPECT_EQ(at[gap], 0xEE) << c.align << " from " << start;
        }
}

TEST(DmaTag, ChainLinkMakesNextsEndingInRet) {
    Buffer b(64);
    ZoDmaTagOpenCnt(b.p);
    ZoDmaTagOpenCnt(b.p + 16);
    ZoDmaTagOpenRef(b.p + 32, b.p);
    uint32_t *t0 = reinterpret_cast<uint32_t *>(b.p);
    t0[1] = 0x80000000u; // the scratchpad flag stays on the link
    t0[0] |= 0x00050003;
    void *one[] = {b.p + 32};
    ZoDmaChainLink(one, 1);
    EXPECT_EQ(W(b.p + 32)[0], 0x60000000u);
    EXPECT_EQ(W(b.p + 32)[1], 0u);
    void *all[] = {b.p, b.p + 16, b.p + 32};
    ZoDmaChainLink(all, 3);
    EXPECT_EQ(t0[0], 0x20050003u);
    EXPECT_EQ(t0[1], 0x80000000u + A(b.p + 16));
    EXPECT_EQ(W(b.p + 16)[0], 0x20000000u);
    EXPECT_EQ(W(b.p + 16)[1], A(b.p + 32));
}

TEST(DmaBatch, PacketsHaveTheirSizesAndCodes) {
    Buffer b(2304);
    struct Case {
        void *(*build)(void *, uint32_t *);
        uint32_t size, qwc, unpack, regsLo;
    } cases[] = {{ZoDmaQuadBatchPacket, 1072, 66, 0x6C418000, 0x35353513},
                 {ZoDmaStripBatchPacket, 432, 26, 0x6C198000, 0x52152512}};
    for (const Case &c : cases) {
        uint32_t size = 0;
        EXPECT_EQ(c.build(b.p, &size), b.p);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(W(b.p)[0], 0x60000000u | c.qwc);
        EXPECT_EQ(W(b.p)[3], c.unpack);
        EXPECT_EQ(W(b.p + 16)[2], c.regsLo);
        EXPECT_EQ(W(b.p + 16)[1] >> 14 & 1, 1u); // PRE
        EXPECT_EQ(W(b.p + c.size - 16)[0], 0x17000000u);
    }
    uint32_t size = 0;
    ZoDmaDataBatchPacket(b.p, &size);
    EXPECT_EQ(size, 2176u);
    EXPECT_EQ(W(b.p)[0], 0x60000002u);
    EXPECT_EQ(W(b.p + 48)[0], 0x60000084u);
    EXPECT_EQ(W(b.p + 48)[3], 0x6C83003Du);
    EXPECT_EQ(W(b.p + 0x870)[0], 0x14000302u);
}

TEST(DmaBatch, TypeSetupAppendsTheGifTagAndSetsTheProgram) {
    Buffer b(2304), stream(64);
    ZoRndrStream record{};
    ZoRndrCurrentStream = &record;
    struct Case {
        int type;
        uint32_t call;
        bool tag;
    } cases[] = {{0, 0x14000302, true},
                 {1, 0x14000300, true},
                 {4, 0x1400030A, false},
                 {5, 0x14000308, false},
                 {7, 0x1400030E, true}};
    for (const Case &c : cases) {
        record.tail = reinterpret_cast<uint32_t *>(stream.p);
        ZoDmaBatchTypeSetup(b.p, c.type);
        EXPECT_EQ(W(b.p + 0x870)[0], c.call);
        EXPECT_EQ(A(record.tail), A(stream.p) + (c.tag ? 32u : 0u)) << c.type;
    }
    EXPECT_EQ(W(stream.p)[0], 0x10000001u);
    EXPECT_EQ(W(stream.p)[3], 0x6C018000u);
    EXPECT_EQ(W(stream.p + 16)[2], 0x53513u); // type 7: sprites
    ZoDmaBatchTypeSetup(b.p, 8);
    EXPECT_EQ(W(b.p + 0x870)[0], 0x1400030Eu);
    ZoRndrCurrentStream = nullptr;
}

class Scratchpad : public testing::Test {
  protected:
    void SetUp() override { ScratchReset(); }
    void TearDown() override { ScratchReset(); }
};

TEST_F(Scratchpad, AllocationsFormAStack) {
    void *a = ScratchAllocUnchecked(2);
    EXPECT_EQ(A(a), ZOSPR_BASE);
    void *b = ScratchAlloc(10);
    EXPECT_EQ(A(b), ZOSPR_BASE + 8);
    void *c = ScratchAlloc(0);
    EXPECT_EQ(A(c) % 8, 0u);
    EXPECT_GT(A(c), A(b));
    ScratchFree();
    ScratchFree();
    ScratchFree();
    EXPECT_EQ(ScratchFreeSpace(), int(ZOSPR_SIZE - 4));
}

TEST_F(Scratchpad, ABlockEndingAtTheLastWordFitsOneMoreByteDoesNot) {
    EXPECT_EQ(A(ScratchAlloc(ZOSPR_SIZE - 4)), ZOSPR_BASE);
    EXPECT_EQ(ScratchFreeSpace(), -4); // the back-link word took the last four bytes
    ScratchFree();
    zotest::FatalTrap trap;
    EXPECT_EQ(ScratchAlloc16(ZOSPR_SIZE - 3), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(ScratchFreeSpace(), int(ZOSPR_SIZE - 4));
}

uint32_t fastFrame;
int fastFree;
TEST_F(Scratchpad, FastStackRunsOnAllThatIsLeft) {
    FastStackRun(
        [] {
            fastFrame = A(__builtin_frame_address(0));
            fastFree = ScratchFreeSpace();
        },
        0);
    EXPECT_GT(fastFrame, ZOSPR_BASE);
    EXPECT_LT(fastFrame, ZOSPR_BASE + 0x3FF0);
    EXPECT_EQ(fastFree, 0x3FFC - 0x3FF4); // a block of 0x3FF0 and its back-link word
    EXPECT_EQ(ScratchFreeSpace(), int(ZOSPR_SIZE - 4));
}

TEST_F(Scratchpad, AFastStackOverrunIsFatal) {
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    FastStackRun([] { *reinterpret_cast<char *>(uintptr_t(ZOSPR_BASE)) = 'X'; }, 1024);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Fast Stack has overrun its allocated space"), std::string::npos);
    EXPECT_EQ(ScratchFreeSpace(), int(ZOSPR_SIZE - 4));
}

// A chain walked as the debug walker does, printing its tags.
struct Walked {
    zotest::ConsoleCapture out;
    int level = ZoDmaWalkLevel;
    Walked() { ZoDmaWalkLevel = 1; }
    ~Walked() { ZoDmaWalkLevel = level; }
};

TEST(DmaWalk, CalledTagsAreIndentedAndTheWalkEndsAtEnd) {
    Buffer b(256);
    uint8_t *p = b.p;
    ZoDmaTagOpenCnt(p);               // 0
    ZoDmaTagOpenCall(p + 16, p + 64); // 16: returns to 32
    ZoDmaTagOpenEnd(p + 32);          // 32
    ZoDmaTagOpenCnt(p + 64);          // 64
    ZoDmaTagOpenRet(p + 80);          // 80
    Walked w;
    DmaWalk(p, nullptr);
    const std::string &t = w.out.text();
    char line[64];
    std::snprintf(line, sizeof line, "    %08x TAG CNT ", A(p + 64));
    EXPECT_NE(t.find(line), std::string::npos) << t;
    std::snprintf(line, sizeof line, "%08x TAG END ", A(p + 32));
    EXPECT_NE(t.find(line), std::string::npos) << t;
    EXPECT_EQ(t.find("overflow"), std::string::npos);
}

TEST(DmaWalk, AThirdNestedCallEndsTheWalk) {
    Buffer b(256);
    uint8_t *p = b.p;
    ZoDmaTagOpenCall(p, p + 16);
    ZoDmaTagOpenCall(p + 16, p + 32);
    ZoDmaTagOpenCall(p + 32, p + 48);
    ZoDmaTagOpenEnd(p + 48);
    Walked w;
    DmaWalk(p, nullptr);
    EXPECT_NE(w.out.text().find("***** Stack overflow ******"), std::string::npos);
    char end[32];
    std::snprintf(end, sizeof end, "%08x TAG END", A(p + 48));
    EXPECT_EQ(w.out.text().find(end), std::string::npos);
}

TEST(DmaWalk, SuppressedKindsAndUnpackLength) {
    Buffer b(64);
    uint32_t *code = reinterpret_cast<uint32_t *>(b.p);
    code[0] = 0x6F030000; // UNPACK V4-5, three elements: 4 + 6 bytes, rounded to 12
    EXPECT_EQ(DmaWalkVif(code, ""), b.p + 12);
    ZoDmaTagOpenEnd(b.p);
    reinterpret_cast<ZoDmaTag *>(b.p)->mark = ZODMA_TEXTPRINT;
    Walked w;
    int calls = 0;
    static int *counter;
    counter = &calls;
    DmaWalk(b.p, [](const ZoDmaTag *tag, const char *) -> const void * {
        ++*counter;
        return tag;
    });
    EXPECT_EQ(calls, 0);
    EXPECT_NE(w.out.text().find("(TEXTPRINT)<suppressed>"), std::string::npos);
}

TEST(DmaChannels, Vif1PollIsQuietWhenIdle) {
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoDmaVif1Poll(), 0u);
    EXPECT_EQ(out.text(), "");
}

TEST(DmaChannels, AChannelRunningWithoutItsFlagIsBadStatus) {
    Buffer b(16 * 1001);
    std::memset(b.p, 0, 16 * 1001); // VIF NOPs
    ZoDmaTagOpenEnd(b.p);
    ZoDmaTagClose(b.p + 16 * 1001);
    ZoDmaVif1SendChainNoIrq(b.p, 1);
    {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        ZoDmaVif1Poll();
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(out.text().find("bad status"), std::string::npos);
    }
    while (ZoDmaVif1Busy())
        hw::kernel::Poll();
    EXPECT_EQ(ZoDmaVif1Poll(), 0u);
}

TEST(DmaChannels, ATrackedChainThatCannotCompleteIsFatalInBoundedTime) {
    struct Case {
        bool handlers, busError, badCode;
        const char *cause;
    } cases[] = {{false, false, false, "before the DMA completion handlers were installed"},
                 {true, true, false, "bus error"},
                 // A float where a code belongs (a chain that reached data
                 // that was never a packet): VIF1 stalls with the channel
                 // still started.
                 {true, false, true, "a code the VIF cannot take"}};
    for (const Case &c : cases) {
        Buffer b(48);
        uint8_t *end = b.p;
        if (c.busError) {
            ZoDmaTagOpenNext(b.p, reinterpret_cast<void *>(uintptr_t(0x10000))); // kernel memory
        } else if (c.badCode) { // a quadword after the code, which VIF1 never takes
            ZoDmaTagOpenCnt(b.p);
            reinterpret_cast<uint32_t *>(b.p)[2] = 0x3F800000;
            std::memset(b.p + 16, 0, 16);
            ZoDmaTagClose(b.p + 32);
            end = b.p + 32;
            ZoDmaTagOpenEnd(end);
        } else {
            ZoDmaTagOpenEnd(b.p);
        }
        ZoDmaTagClose(end + 16);
        if (c.handlers)
            ZoVideoInstallHandlers();
        const uint64_t start = hw::kernel::SystemTime();
        ZoDmaVif1SendChain(b.p, 0);
        {
            zotest::FatalTrap trap;
            zotest::ConsoleCapture out;
            for (int polls = 0; ZoDmaVif1Poll() && polls < 4000000; polls++) {
            }
            EXPECT_EQ(trap.count(), 1) << c.cause;
            EXPECT_NE(out.text().find(c.cause), std::string::npos) << out.text();
        }
        EXPECT_LT(hw::kernel::SystemTime() - start, uint64_t(147456000)); // under a second
        EXPECT_EQ(ZoDmaVif1Poll(), 0u);
        EXPECT_EQ(ZoDmaVif1Busy(), 0u) << c.cause;
        if (c.badCode) { // the path was reset: the next chain goes through
            ZoDmaTagOpenEnd(b.p);
            ZoDmaTagClose(b.p + 16);
            zotest::FatalTrap trap;
            ZoDmaVif1SendChain(b.p, 1);
            EXPECT_EQ(trap.count(), 0);
        }
        if (c.handlers)
            ZoVideoRemoveHandlers();
        hw::IoWrite32(0x1000E010, 2); // no completion left pending for later tests
    }
}

// A code with its i bit stalls VIF1 until the CPU acknowledges it: the
// channel stays started and stands still, which is fatal in bounded time.
TEST(DmaChannels, AStartedChainThatStandsStillIsFatalInBoundedTime) {
    Buffer b(48);
    ZoDmaTagOpenCnt(b.p);
    reinterpret_cast<uint32_t *>(b.p)[2] = 0x80000000u; // NOP, i bit
    reinterpret_cast<uint32_t *>(b.p)[3] = 0;
    std::memset(b.p + 16, 0, 16);
    ZoDmaTagClose(b.p + 32);
    ZoDmaTagOpenEnd(b.p + 32);
    ZoDmaTagClose(b.p + 48);
    ZoVideoInstallHandlers();
    ZoDmaVif1SendChain(b.p, 0);
    {
        zotest::FatalTrap trap;
        zotest::ConsoleCapture out;
        for (int64_t polls = 0; ZoDmaVif1Poll() && polls < 400000000; polls++) {
        }
        EXPECT_EQ(trap.count(), 1);
        EXPECT_NE(out.text().find("VIF1 chain stood still"), std::string::npos) << out.text();
        EXPECT_NE(out.text().find("VIF1 stalled"), std::string::npos) << out.text();
    }
    EXPECT_EQ(ZoDmaVif1Poll(), 0u);
    EXPECT_EQ(ZoDmaVif1Busy(), 0u);
    ZoDmaTagOpenEnd(b.p); // the path was reset: the next chain goes through
    ZoDmaTagClose(b.p + 16);
    {
        zotest::FatalTrap trap;
        ZoDmaVif1SendChain(b.p, 1);
        EXPECT_EQ(trap.count(), 0);
    }
    ZoVideoRemoveHandlers();
    hw::IoWrite32(0x1000E010, 2);
}

TEST(DmaChannels, NormalSendsAndVif0Chains) {
    Buffer b(64);
    std::memset(b.p, 0, 64);
    ZoDmaVif1SendNormal(b.p, 2);
    EXPECT_EQ(ZoDmaLastVif1Chain, b.p);
    while (ZoDmaVif1Busy())
        hw::kernel::Poll();
    ZoDmaTagOpenEnd(b.p + 32);
    ZoDmaVif0SendChain(b.p + 32);
    while (ZoDmaVif0Busy())
        hw::kernel::Poll();
    EXPECT_EQ(ZoDmaVif0Busy(), 0u);
    EXPECT_EQ(ZoDmaVif1Poll(), 0u);
}

// Only main memory's uncached aliases lose their segment: a static packet
// of the program keeps its own address wherever the image lies, and any
// other address is a bus error, never a read of main memory.
TEST(DmaChannels, NormalSendsFoldOnlyTheUncachedAlias) {
    alignas(16) static uint32_t packet[8]; // VIF NOPs in the program's image
    Buffer b(32);
    std::memset(b.p, 0, 32);
    const struct Case {
        uint32_t addr, madr; // 0: a bus error
    } cases[] = {
        {ZoUncached(A(b.p)), A(b.p) + 32},
        {A(packet), A(packet) + 32},
        {A(b.p) | 0x40000000u, 0},
    };
    for (const Case &c : cases) {
        zotest::ConsoleCapture out;
        ZoDmaVif1SendNormal(ZoPtr<void>(c.addr), 2);
        while (ZoDmaVif1Busy())
            hw::kernel::Poll();
        const bool busError = (hw::IoRead32(0x1000E010) & 0x8000) != 0;
        EXPECT_EQ(busError, c.madr == 0) << std::hex << c.addr;
        if (c.madr) {
            EXPECT_EQ(hw::IoRead32(0x10009010), c.madr) << std::hex << c.addr;
        }
        hw::IoWrite32(0x1000E010, 0x8000 | 2);
    }
    ZoDmaLastVif1Chain = nullptr;
}

TEST(DmaChannels, ScratchpadRoundTrip) {
    Buffer b(64);
    for (int i = 0; i < 32; i++)
        b.p[i] = uint8_t(i * 7);
    ScratchReset();
    void *spr = ScratchAlloc16(32);
    ZoDmaToScratch(spr, b.p, 2);
    while (ZoDmaToScratchBusy()) {
    }
    ZoDmaFromScratch(b.p + 32, spr, 2);
    while (ZoDmaFromScratchBusy()) {
    }
    EXPECT_EQ(std::memcmp(b.p, b.p + 32, 32), 0);
    ScratchReset();
}

TEST(DmaChannels, ChecksumFollowsCallAndRet) {
    Buffer b(128);
    uint8_t *p = b.p;
    ZoDmaTagOpenCall(p, p + 48);
    uint8_t *end = static_cast<uint8_t *>(ZoDmaTagOpenEnd(p + 16));
    ZoDmaTagClose(end);
    ZoDmaTagOpenRet(p + 48);
    const uint64_t *q = reinterpret_cast<const uint64_t *>(p);
    EXPECT_EQ(ZoDmaChainChecksum(p, 0), q[0] + q[1] + q[2] + q[3] + q[6] + q[7]);
    EXPECT_EQ(ZoDmaChainChecksum(nullptr, 0), 0u);
}

} // namespace
