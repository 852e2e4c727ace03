// DMA packets, the scratchpad allocator and the DMA channels.
#include "ps2dma.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/api.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zomem.h"
#include "zothread.h"
#include "ps2api.h"

#include "ps2dma_local.h"

Ps2DmaState ps2dma;
ZoDmaTag *&ZoDmaOpenTag = ps2dma.openTag;
// One open GIF tag for every packet writer, the renderer's included.
uint64_t *&ZoGifOpenTag = ps2dma.gifOpenTag;

namespace {

// One 16-byte store; the tag opened becomes the open tag.
inline void *Open(void *p, uint32_t word0, uint32_t addr, uint32_t vif1, uint32_t vif2) {
    uint32_t *w = static_cast<uint32_t *>(p);
    w[0] = word0;
    w[1] = addr;
    w[2] = vif1;
    w[3] = vif2;
    ZoDmaOpenTag = static_cast<ZoDmaTag *>(p);
    return static_cast<uint8_t *>(p) + 16;
}

} // namespace

void *ZoDmaTagOpenCnt(void *p) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_CNT), 0, 0, 0);
}
void *ZoDmaTagOpenEnd(void *p) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_END), 0, 0, 0);
}
void *ZoDmaTagOpenEndVif(void *p, uint32_t vif1, uint32_t vif2) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_END), 0, vif1, vif2);
}
void *ZoDmaTagOpenRef(void *p, const void *addr) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_REF), ZoAddr(addr), 0, 0);
}
void *ZoDmaTagOpenRefVif(void *p, const void *addr, uint32_t vif1, uint32_t vif2) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_REF), ZoAddr(addr), vif1, vif2);
}
void *ZoDmaTagOpenNext(void *p, const void *addr) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_NEXT), ZoAddr(addr), 0, 0);
}
void *ZoDmaTagOpenNextVif(void *p, const void *addr, uint32_t vif1, uint32_t vif2) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_NEXT), ZoAddr(addr), vif1, vif2);
}
void *ZoDmaTagOpenCall(void *p, const void *addr) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_CALL), ZoAddr(addr), 0, 0);
}
void *ZoDmaTagOpenCallVif(void *p, const void *addr, uint32_t vif1, uint32_t vif2) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_CALL), ZoAddr(addr), vif1, vif2);
}
void *ZoDmaTagOpenRet(void *p) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_RET), 0, 0, 0);
}
void *ZoDmaTagOpenRetVif(void *p, uint32_t vif1, uint32_t vif2) {
    return Open(p, ZoDmaTag0(0, 0, ZODMA_RET), 0, vif1, vif2);
}

void *ZoDmaTagWrite(void *p, uint32_t qwc, uint32_t id, uint32_t addr) {
    return ZoQwPut(p, ZoDmaTag0(qwc & ZODMA_QWC_MASK, 0, id & 0xF), addr, 0, 0);
}
void *ZoDmaTagCopy(void *p, const ZoDmaTag *tag) {
    std::memcpy(p, tag, 16);
    return static_cast<uint8_t *>(p) + 16;
}
void *ZoDmaTagCopyAddr(void *p, const ZoDmaTag *tag, uint32_t addr) {
    const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
    return ZoQwPut(p, t[0], addr, t[2], t[3]);
}
void *ZoDmaTagCopyVif(void *p, const ZoDmaTag *tag, uint32_t word0, uint32_t addr) {
    const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
    return ZoQwPut(p, word0, addr, t[2], t[3]);
}

namespace {

// Zero bytes up to the next multiple of align (a power of two). Byte stores,
// so an end left off a word boundary (odd-sized texel rows) still stops there.
void *PadTo(void *end, uint32_t align) {
    uint8_t *b = static_cast<uint8_t *>(end);
    const uint32_t gap = (align - (ZoAddr(b) & (align - 1))) & (align - 1);
    std::memset(b, 0, gap);
    return b + gap;
}

} // namespace

void *ZoDmaPad16(void *end) {
    return PadTo(end, 16);
}

void *ZoDmaPad8(void *end) {
    return PadTo(end, 8);
}

void *ZoDmaTagClose(void *end) {
    uint8_t *padded = static_cast<uint8_t *>(ZoDmaPad16(end));
    uint32_t *t = reinterpret_cast<uint32_t *>(ZoDmaOpenTag);
    const uint32_t qwc = uint32_t(padded - reinterpret_cast<uint8_t *>(t)) / 16 - 1;
    t[0] = (t[0] & ~ZODMA_QWC_MASK) | (qwc & ZODMA_QWC_MASK);
    return padded;
}

void ZoDmaChainLink(void **packets, int count) {
    uint32_t *last = static_cast<uint32_t *>(packets[count - 1]);
    last[0] = ZoDmaTagWithId(last[0], ZODMA_RET);
    last[1] = 0;
    for (int i = count - 2; i >= 0; i--) {
        uint32_t *t = static_cast<uint32_t *>(packets[i]);
        t[0] = ZoDmaTagWithId(t[0], ZODMA_NEXT);
        t[1] = (t[1] & ZODMA_SPR_ADDR) + (ZoAddr(packets[i + 1]) & ~ZODMA_SPR_ADDR);
    }
}

namespace {

// A PACKED GIF tag with EOP and PRE and the primitive type alone.
void *GifTag(void *p, uint32_t nloop, uint32_t prim, uint32_t nreg, uint32_t regsLo,
             uint32_t regsHi) {
    const uint64_t tag = ZoGifTag(nloop, ZOGIF_EOP, 1, prim, ZOGIF_PACKED, nreg);
    return ZoQwPut(p, uint32_t(tag), uint32_t(tag >> 32), regsLo, regsHi);
}

void *VuBatch(void *p, uint32_t *size, uint32_t unpack, uint32_t qwc, uint32_t nloop, uint32_t prim,
              uint32_t nreg, uint32_t regsLo, uint32_t regsHi) {
    uint8_t *q = static_cast<uint8_t *>(p);
    ZoQwPut(q, ZoDmaTag0(qwc, 0, ZODMA_RET), 0, 0, unpack);
    GifTag(q + 16, nloop, prim, nreg, regsLo, regsHi);
    ZoQwPut(q + 16 * qwc, ZOVIF_CODE_MSCNT, 0, 0, 0); // after the reserved quadwords
    *size = 16 * (qwc + 1);
    return p;
}

} // namespace

void *ZoDmaQuadBatchPacket(void *p, uint32_t *size) {
    return VuBatch(p, size, ZoVifUnpack(ZOVIF_V4_32, 65, 0, ZOVIF_UNPACK_REL), 66, 32, 4, 9,
                   0x35353513, 5);
}

void *ZoDmaStripBatchPacket(void *p, uint32_t *size) {
    return VuBatch(p, size, ZoVifUnpack(ZOVIF_V4_32, 25, 0, ZOVIF_UNPACK_REL), 26, 24, 4, 13,
                   0x52152512, 0x52521);
}

void *ZoDmaDataBatchPacket(void *p, uint32_t *size) {
    uint8_t *q = static_cast<uint8_t *>(p);
    ZoQwPut(q, ZoDmaTag0(2, 0, ZODMA_RET), 0, ZOVIF_CODE_FLUSH, ZoVifUnpack(ZOVIF_V4_32, 2, 0x3B));
    ZoQwPut(q + 48, ZoDmaTag0(132, 0, ZODMA_RET), 0, ZOVIF_CODE_FLUSH,
            ZoVifUnpack(ZOVIF_V4_32, 131, 0x3D));
    ZoQwPut(q + 0x870, ZoVifMscal(0x302), 0, 0, 0);
    *size = 2176;
    return p;
}

namespace {
void *Sized(void *(*build)(void *, uint32_t *), void *p, int *outSize) {
    uint32_t size = 0;
    build(p, &size);
    if (outSize)
        *outSize = int(size);
    return p;
}
} // namespace

void *ZoDmaBuildParticlePacket(void *buffer, int *outSize) {
    return Sized(ZoDmaQuadBatchPacket, buffer, outSize);
}

void *ZoDmaBuildParticlePacketSmall(void *buffer, int *outSize) {
    return Sized(ZoDmaStripBatchPacket, buffer, outSize);
}

void *ZoDmaBuildEnvelopePacket(void *buffer, int *outSize) {
    return Sized(ZoDmaDataBatchPacket, buffer, outSize);
}

// ---- Scratchpad --------------------------------------------------------

namespace {

constexpr uint32_t kSprLast = ZOSPR_BASE + ZOSPR_SIZE - 1;

void CheckContext(const char *vbi, const char *thread) {
    if (ZoVideoInVBlank())
        ZO_ERROR("%s", vbi);
    if (bgSliceActive)
        ZO_ERROR("%s", thread);
}

void *Take(int size, uint32_t align) {
    const uint32_t start = (ps2dma.sprTop + align - 1) & ~(align - 1);
    const uint32_t top = start + ((uint32_t(size) + 3) & ~3u);
    if (top > kSprLast - 3 || top < start) { // the back-link word must fit too
        ZO_ERROR("Insufficient scratch pad space for alloc");
        return nullptr;
    }
    *ZoPtr<uint32_t>(top) = ps2dma.sprTop;
    ps2dma.sprTop = top + 4;
    return ZoPtr<void>(start);
}

} // namespace

void *ScratchAlloc(int size) {
    CheckContext("ScratchAlloc in VBI!", "ScratchAlloc from non-main thread");
    return Take(size, 8);
}

void *ScratchAlloc16(int size) {
    CheckContext("ScratchAlloc in VBI!", "ScratchAlloc from non-main thread");
    return Take(size, 16);
}

void *ScratchAllocUnchecked(int size) {
    return Take(size, 4);
}

void ScratchFree() {
    if (ps2dma.sprTop > ZOSPR_BASE)
        ps2dma.sprTop = *ZoPtr<uint32_t>(ps2dma.sprTop - 4);
}

void ScratchReset() {
    CheckContext("ScratchReset in VBI!", "ScratchReset from non-main thread");
    ps2dma.sprTop = ZOSPR_BASE;
}

int ScratchFreeSpace() {
    return int(ZOSPR_BASE + ZOSPR_SIZE - 4 - ps2dma.sprTop);
}

// ---- Channels -----------------------------------------------------------

volatile uint32_t &ZoDmaVif1BusyFlag = ps2dma.vif1BusyFlag;
volatile uint32_t &ZoDmaGifBusyFlag = ps2dma.gifBusyFlag;
void *&ZoDmaLastVif1Chain = ps2dma.lastVif1Chain, *&ZoDmaPrevVif1Chain = ps2dma.prevVif1Chain;
void *&ZoDmaLastGifChain = ps2dma.lastGifChain, *&ZoDmaPrevGifChain = ps2dma.prevGifChain;
int &ZoDmaWalkRequest = ps2dma.walkRequest, &ZoDmaResetRequest = ps2dma.resetRequest,
    &ZoDmaRestart = ps2dma.restart, &ZoDmaWalkLevel = ps2dma.walkLevel;
uint32_t &ZoDmaWalkBreak = ps2dma.walkBreak;

namespace {

constexpr uint32_t kChan[] = {0x10008000, 0x10009000, 0x1000A000, 0,          0,
                              0,          0,          0,          0x1000D000, 0x1000D400};
constexpr uint32_t kChcr = 0x00, kMadr = 0x10, kQwc = 0x20, kTadr = 0x30, kSadr = 0x80;
constexpr uint32_t kDStat = 0x1000E010, kDEnableW = 0x1000F590, kDEnableR = 0x1000F520;
constexpr uint32_t kStr = 0x100;

uint32_t Chcr(int ch) {
    return hw::IoRead32(kChan[ch] + kChcr);
}

void Start(int ch, uint32_t qwc, uint32_t madr, uint32_t tadr, uint32_t statBit, uint32_t chcr) {
    hw::IoWrite32(kChan[ch] + kQwc, qwc);
    if (tadr)
        hw::IoWrite32(kChan[ch] + kTadr, tadr);
    else
        hw::IoWrite32(kChan[ch] + kMadr, madr);
    hw::IoWrite32(kDStat, statBit);
    hw::IoWrite32(kChan[ch] + kChcr, chcr);
}

// A tracked VIF1 chain whose channel has stopped is given this long for its
// completion handler to clear the busy flag (a chain paused for texture
// uploads waits far less); past it the wait can never end.
constexpr uint64_t kVif1CompletionCycles = hw::kBusClockHz / 2; // half a second
constexpr uint32_t kDStatBusError = 0x8000;
// VIF1's STAT and ERR: a code it cannot take stalls it (ER1) unless ERR
// masks that (ME1), and only the CPU ends the stall.
constexpr uint32_t kVif1Stat = 0x10003C00, kVif1Err = 0x10003C20;
constexpr uint32_t kVifStatEr1 = 0x2000, kVifErrMe1 = 0x4;

bool Vif1OnBadCode() {
    return (hw::IoRead32(kVif1Stat) & kVifStatEr1) && !(hw::IoRead32(kVif1Err) & kVifErrMe1);
}

// Stops the VIF1 channel and resets the vector units and the path behind it.
void ResetVif1Path() {
    hw::IoWrite32(kChan[1] + kChcr, 0);
    hw::gfx::ResetVectorUnits();
    hw::gfx::ResetPath();
}

// The uncached alias that follows ZOADDR_UNCACHED's.
constexpr uint32_t kUncachedAccelerated = ZOADDR_UNCACHED + ZOADDR_PHYSICAL + 1;

// A DMA address of memory: main memory's uncached aliases lose their
// segment; every other address (the program's own static packets, which
// may lie above main memory's segment) stays as it is.
uint32_t DmaAddr(const void *p) {
    const uint32_t a = ZoAddr(p), seg = a & ~ZOADDR_PHYSICAL;
    return seg == ZOADDR_UNCACHED || seg == kUncachedAccelerated ? a & ZOADDR_PHYSICAL : a;
}

void StartVif1Chain(const void *chain) {
    ZoDmaVif1BusyFlag = 1;
    ps2dma.vif1StoppedSince = 0;
    ps2dma.vif1StillSince = 0;
    ZoDmaPrevVif1Chain = ZoDmaLastVif1Chain;
    ZoDmaLastVif1Chain = const_cast<void *>(chain);
    Start(1, 0, 0, ZoAddr(chain), 2, 0x1C5);
}

// The fatal report of a tracked chain that no completion will end; the
// chain is then forgotten, so a resumed program goes on.
uint32_t Vif1CompletionLost() {
    if (Vif1OnBadCode()) {
        // The channel stays started behind the stalled VIF: both are reset,
        // so that the next chain starts on a clean path.
        ZO_ERROR("VIF1 chain stopped on a code the VIF cannot take: its completion never comes");
        ResetVif1Path();
    } else if (hw::IoRead32(kDStat) & kDStatBusError) {
        hw::IoWrite32(kDStat, kDStatBusError); // reported once, not blamed for the next
        ZO_ERROR("VIF1 chain stopped by a DMA bus error: its completion never comes");
    } else if (!ZoVideoHandlersInstalled())
        ZO_ERROR("VIF1 chain started before the DMA completion handlers were installed");
    else
        ZO_ERROR("VIF1 chain stopped without its completion");
    ps2dma.vif1StoppedSince = 0;
    ZoDmaVif1BusyFlag = 0;
    return 0;
}

// A started channel that has not moved for this long, in bus time and (so
// that a host busy elsewhere is not taken for it) in host time, never will.
constexpr uint64_t kVif1StillCycles = 2 * hw::kBusClockHz;
constexpr int64_t kVif1StillHostMs = 3000;
constexpr uint32_t kVifStatStall = 0x0F00; // VSS, VFS, VIS, INT

int64_t HostMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// True once the started channel has stood still past both bounds.
bool Vif1StandsStill() {
    const uint32_t at[3] = {hw::IoRead32(kChan[1] + kTadr), hw::IoRead32(kChan[1] + kMadr),
                            hw::IoRead32(kChan[1] + kQwc)};
    const uint64_t now = hw::kernel::SystemTime() + 1; // never 0
    if (!ps2dma.vif1StillSince || std::memcmp(at, ps2dma.vif1Seen, sizeof at) != 0) {
        std::memcpy(ps2dma.vif1Seen, at, sizeof at);
        ps2dma.vif1StillSince = now;
        ps2dma.vif1StillHostMs = HostMs();
        return false;
    }
    return now - ps2dma.vif1StillSince > kVif1StillCycles &&
           HostMs() - ps2dma.vif1StillHostMs > kVif1StillHostMs;
}

// The fatal report of a started chain that stands still, naming what it
// waits behind; the path is reset and the chain forgotten.
uint32_t Vif1StoodStill() {
    const uint32_t stat = hw::IoRead32(kVif1Stat);
    ZO_ERROR("VIF1 chain stood still at TADR %08x MADR %08x QWC %u: %s (VIF1 STAT %08x); its "
             "completion never comes",
             ps2dma.vif1Seen[0], ps2dma.vif1Seen[1], ps2dma.vif1Seen[2],
             stat & kVifStatStall ? "VIF1 stalled (a stop, a break or an i bit not acknowledged)"
                                  : "the channel waits on VIF1 or the path behind it",
             stat);
    ResetVif1Path();
    ps2dma.vif1StillSince = 0;
    ps2dma.vif1StoppedSince = 0;
    ZoDmaVif1BusyFlag = 0;
    return 0;
}

// Step 3 of the poll with the busy flag set, bounded: the flag, unless the
// channel has long stopped with it still set, stayed started behind a VIF1
// stalled on a bad code, or stood still started.
uint32_t Vif1BusyFlag() {
    if (ZoDmaVif1Busy() && !Vif1OnBadCode()) {
        ps2dma.vif1StoppedSince = 0;
        return Vif1StandsStill() ? Vif1StoodStill() : ZoDmaVif1BusyFlag;
    }
    const uint64_t now = hw::kernel::SystemTime() + 1; // never 0
    if (!ps2dma.vif1StoppedSince)
        ps2dma.vif1StoppedSince = now;
    else if (now - ps2dma.vif1StoppedSince > kVif1CompletionCycles)
        return Vif1CompletionLost();
    return ZoDmaVif1BusyFlag;
}

// A poll's worth of time a turn: spent, the channel moves on also when the
// wait is a handler's (a vertical-blank swap sending its blocks in turn).
constexpr uint64_t kWaitCycles = 64;

void WaitWhile(uint32_t (*busy)()) {
    while (busy())
        hw::kernel::Spend(kWaitCycles);
}

} // namespace

uint32_t ZoDmaVif1Busy() {
    return Chcr(1) & kStr;
}
uint32_t ZoDmaVif0Busy() {
    return Chcr(0) & kStr;
}
uint32_t ZoDmaGifBusy() {
    return (Chcr(2) & kStr) >> 8;
}
uint32_t ZoDmaToScratchBusy() {
    return (Chcr(9) & kStr) >> 8;
}
uint32_t ZoDmaFromScratchBusy() {
    return (Chcr(8) & kStr) >> 8;
}

uint32_t ZoDmaVif1Poll() {
    if (ZoDmaResetRequest) {
        ResetVif1Path();
        ZoDmaVif1BusyFlag = 0;
        ZoDmaResetRequest = 0;
        if (ZoDmaRestart && ZoDmaLastVif1Chain) {
            ZoDmaVif1BusyFlag = 1;
            ps2dma.vif1StoppedSince = 0;
            Start(1, 0, 0, ZoAddr(ZoDmaLastVif1Chain), 2, 0x1C5);
        }
    }
    if (ZoDmaWalkRequest) {
        ZoDmaWalkRequest = 0;
        DmaWalk(ZoDmaLastVif1Chain, DmaWalkVifCheck);
    }
    hw::kernel::Poll(); // a completion that came due is taken here
    if (ZoDmaVif1BusyFlag)
        return Vif1BusyFlag();
    if (ZoDmaVif1Busy())
        ZO_ERROR("bad status");
    return 0;
}

uint32_t ZoDmaGifPoll() {
    hw::kernel::Poll();
    if (ZoDmaGifBusyFlag)
        return ZoDmaGifBusyFlag;
    if (ZoDmaGifBusy())
        ZO_ERROR("bad status");
    return 0;
}

void ZoDmaVif1SendChain(const void *chain, int wait) {
    if (wait)
        WaitWhile(ZoDmaVif1Poll);
    StartVif1Chain(chain);
}

void ZoDmaVif1SendChainWaitHw(const void *chain, int wait) {
    if (wait)
        WaitWhile(ZoDmaVif1Busy);
    StartVif1Chain(chain);
}

void ZoDmaVif1SendChainNoIrq(const void *chain, int wait) {
    if (wait)
        WaitWhile(ZoDmaVif1Poll);
    Start(1, 0, 0, DmaAddr(chain), 2, 0x145);
}

void ZoDmaVif1SendNormal(const void *addr, int qwc) {
    WaitWhile(ZoDmaVif1Poll);
    ZoDmaLastVif1Chain = const_cast<void *>(addr);
    Start(1, uint32_t(qwc), DmaAddr(addr), 0, 2, 0x141);
}

void ZoDmaVif0SendChain(const void *chain) {
    WaitWhile(ZoDmaVif0Busy);
    Start(0, 0, 0, ZoAddr(chain), 1, 0x145);
}

void ZoDmaGifSendChain(const void *chain) {
    WaitWhile(ZoDmaGifPoll);
    ZoDmaGifBusyFlag = 1;
    ZoDmaPrevGifChain = ZoDmaLastGifChain;
    ZoDmaLastGifChain = const_cast<void *>(chain);
    Start(2, 0, 0, ZoAddr(chain), 4, 0x185);
}

void ZoDmaGifSendNormal(const void *addr, int qwc) {
    WaitWhile(ZoDmaGifBusy);
    Start(2, uint32_t(qwc), DmaAddr(addr), 0, 4, 0x101);
}

void ZoDmaToScratch(void *spr, const void *mem, int qwc) {
    WaitWhile(ZoDmaToScratchBusy);
    hw::IoWrite32(kChan[9] + kSadr, ZoAddr(spr) & ZOADDR_PHYSICAL);
    Start(9, uint32_t(qwc), DmaAddr(mem), 0, 0x200, 0x101);
}

void ZoDmaFromScratch(void *mem, const void *spr, int qwc) {
    WaitWhile(ZoDmaFromScratchBusy);
    hw::IoWrite32(kChan[8] + kSadr, ZoAddr(spr) & ZOADDR_PHYSICAL);
    Start(8, uint32_t(qwc), DmaAddr(mem), 0, 0x100, 0x100);
}

uint32_t ZoDmaChannelChcr(int channel) {
    return Chcr(channel);
}
uint32_t ZoDmaChannelMadr(int channel) {
    return hw::IoRead32(kChan[channel] + kMadr);
}
uint32_t ZoDmaChannelTadr(int channel) {
    return hw::IoRead32(kChan[channel] + kTadr);
}

void ZoDmaChannelRestart(int channel) {
    const uint32_t enable = hw::IoRead32(kDEnableR);
    hw::IoWrite32(kDEnableW, enable | 0x10000); // hold all channels meanwhile
    hw::IoWrite32(kChan[channel] + kChcr, Chcr(channel) | kStr);
    hw::IoWrite32(kDEnableW, enable & ~0x10000u);
}

void *ZoDmaAllocPermanent(int bytes) {
    void *block = ZO_MALLOC(bytes + 15);
    if (!block)
        return nullptr;
    return ZoAlignUp(block, 16);
}

// ---- Fast stack ----------------------------------------------------------

namespace {

constexpr char kEndOfBlock[] = "END OF BLOCK";

void FastStackCall(void (*fn)(), uint32_t top) {
    asm volatile("movl %%esp, %[saved]\n\t"
                 "movl %[top], %%esp\n\t"
                 "call *%[fn]\n\t"
                 "movl %[saved], %%esp\n\t"
                 : [saved] "=m"(ps2dma.savedStack)
                 : [top] "r"(top), [fn] "r"(fn)
                 : "memory", "eax", "ecx", "edx", "cc");
}

} // namespace

void FastStackRun(void (*fn)(), int size) {
    if (size == 0)
        size = int((ZOSPR_BASE + ZOSPR_SIZE - 4 - ps2dma.sprTop) & ~15u);
    char *block = static_cast<char *>(ScratchAlloc16(size));
    if (!block)
        return;
    std::strcpy(block, kEndOfBlock);
    FastStackCall(fn, ZoAddr(block) + ((uint32_t(size) + 3) & ~3u & ~15u));
    if (std::strcmp(block, kEndOfBlock) != 0)
        ZO_ERROR("Fast Stack has overrun its allocated space");
    ScratchFree();
}

// ---- Batch types ---------------------------------------------------------

namespace {

struct BatchType {
    uint32_t program;                           // VU1 address of the type's program
    uint32_t nloop, prim, nreg, regsLo, regsHi; // nloop 0: no GIF tag of its own
};
constexpr BatchType kBatchTypes[8] = {
    {0x302, 32, 4, 9, 0x35353513, 5}, {0x300, 32, 4, 9, 0x35353531, 5},
    {0x306, 32, 6, 5, 0x53513, 0},    {0x304, 32, 6, 5, 0x53513, 0},
    {0x30A, 0, 0, 0, 0, 0},           {0x308, 0, 0, 0, 0, 0},
    {0x30C, 32, 4, 9, 0x35353513, 5}, {0x30E, 32, 6, 5, 0x53513, 0},
};

} // namespace

void ZoDmaBatchTypeSetup(void *packet, int type) {
    if (type < 0 || type > 7)
        return;
    const BatchType &b = kBatchTypes[type];
    ZoRndrStream *stream = ZoPs2Rndr.currentStream ? *ZoPs2Rndr.currentStream : nullptr;
    if (b.nloop && stream) {
        void *at = stream->tail;
        void *p = Open(at, ZoDmaTag0(0, 0, ZODMA_CNT), 0, 0,
                       ZoVifUnpack(ZOVIF_V4_32, 1, 0, ZOVIF_UNPACK_REL));
        p = GifTag(p, b.nloop, b.prim, b.nreg, b.regsLo, b.regsHi);
        stream->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
    }
    static_cast<uint32_t *>(packet)[0x870 / 4] = ZoVifMscal(b.program);
}
