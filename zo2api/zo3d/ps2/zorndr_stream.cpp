// Render streams and the frame packet memory.
//
// One block made at start-up holds two halves: the DMA controller reads the
// half of the previous frame while this frame's packets are bump-allocated in
// the other. Streams are chains inside the current half, linked by patching
// tag addresses; a flush joins them in descending key order into the frame
// chain, uploading a VU1 program only where it changes between streams.
// Allocation and linking check the half's end before anything is written, so
// an overflow stops the frame before it can reach the half being transferred.
#include <cstring>

#include "ps2dma.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"

using namespace zorndr;

// These names are references into rndr.stream, so an assignment through either spelling changes
// the same pointer.
ZoRndrStream *&ZoRndrSetupStream = rndr.stream.setupStream,
             *&ZoRndrPlanesStream = rndr.stream.planesStream,
             *&ZoRndrPlanes2Stream = rndr.stream.planes2Stream,
             *&ZoRndrEffectsStream = rndr.stream.effectsStream,
             *&ZoRndrEarlyStream = rndr.stream.earlyStream,
             *&ZoRndr2DStream = rndr.stream.overlayStream,
             *&ZoRndrBatchStream = rndr.stream.batchStream,
             *&ZoRndrMainStream = rndr.stream.mainStream,
             *&ZoRndrSortedStream = rndr.stream.sortedStream;
ZoRndrStream *&ZoRndrCurrentStream = rndr.stream.currentStream;
// The renderer's name for the packet builder's one open GIF tag.
uint64_t *&ZoRndrOpenGifTag = ZoGifOpenTag;
ZoRndrFrameChainRec &ZoRndrFrameChain = rndr.stream.frameChain;
const uint32_t *&ZoRndrLoadedProgram = rndr.stream.loadedProgram;
uint8_t *&ZoRndrPacketCursor = rndr.stream.packetCursor;
int &ZoRndrDmaCheckEnabled = rndr.stream.dmaCheckEnabled;
int &ZoRndrDmaCheck32MB = rndr.stream.dmaCheck32MB;
int &ZoRndrDrawEnabled = rndr.stream.drawEnabled;
int &ZoRndrStreamSorting = rndr.stream.streamSorting;

namespace {

using PacketBuffer = StreamState::PacketBuffer;
PacketBuffer &buf = rndr.stream.buf;

ZoRndrStream (&records)[ZORNDR_MAX_STREAMS] = rndr.stream.records;
ZoRndrStream *(&sorted)[ZORNDR_MAX_STREAMS] = rndr.stream.sorted;
int &streamCount = rndr.stream.streamCount;

void Overflow() {
    ZO_ERROR("Stream buffer overflow - crash soon");
}

// The start is rounded up to 128 bytes and the usable length down to 256, which keeps both halves
// 128-byte aligned. A 0x1000-byte block at 0x100010 gives a first half at 0x100080, 0xF90 usable
// bytes cut to 0xF00, halves of 0x780 and a second half at 0x100800. A block too small for the
// alignment gets a half size of 0. frameStart and the cursor are untouched until
// ZoRndrStreamReset.
void DeriveHalves(void *start, int size) {
    buf.block = static_cast<uint8_t *>(start);
    buf.blockSize = size;
    uint8_t *first = ZoAlignUp(buf.block, 128);
    const intptr_t usable = buf.block + size - first;
    buf.halfSize = usable > 0 ? int((usable & ~intptr_t(255)) / 2) : 0;
    buf.half[0] = first;
    buf.half[1] = first + buf.halfSize;
}

} // namespace

uint8_t *zorndr::PacketLimit() {
    return buf.frameStart + buf.halfSize;
}
const uint32_t *zorndr::DefaultProgram() {
    return ZoRndrProgramBlock(10);
}

// On overflow or a negative count this returns null and leaves the cursor where it was, so callers
// must test the result before writing.
void *ZoRndrPacketAlloc(int quadwords) {
    uint8_t *at = ZoRndrPacketCursor;
    if (!ZoRndrPacketRoom(at, quadwords * 16))
        return nullptr;
    ZoRndrPacketCursor = at + quadwords * 16;
    return at;
}
// Rounds up to whole quadwords: 5 words take 2.
void *ZoRndrPacketAllocWords(int words) {
    return ZoRndrPacketAlloc((words + 3) / 4);
}
int ZoRndrPacketRoom(const void *at, int bytes) {
    const uint8_t *p = static_cast<const uint8_t *>(at);
    // The size is compared with the space left, after p is known to lie inside the half, so no
    // out-of-range pointer is ever formed. A request that ends exactly on the limit fits.
    if (bytes >= 0 && p >= buf.frameStart && p <= PacketLimit() && bytes <= PacketLimit() - p)
        return 1;
    Overflow();
    return 0;
}

// Points the stream's last tag at the cursor, where its next packet will start. A stream without a
// chain just begins there, with head and tail on the same tag.
void ZoPacketChainLink(ZoRndrStream *s) {
    uint32_t *at = reinterpret_cast<uint32_t *>(ZoRndrPacketCursor);
    if (!s->head) {
        s->head = at;
        s->tail = at;
        return;
    }
    s->tail[1] = ZoAddr(at);
    // A tail tag in the quadword directly before the cursor stays the tail: with tail 0x200100 and
    // cursor 0x200110 only its address word changes. With the cursor at 0x200400 the tail moves
    // there, after the old tag has been patched.
    if (s->tail != at - 4)
        s->tail = at;
}

// Ends the stream's current run with a NEXT tag at the tail, whose address is filled in later by
// ZoPacketChainLink or the flush. The cursor is set from the tail, not advanced, so the tail must
// already stand at the end of the written data.
void ZoRndrStreamClose(ZoRndrStream *s) {
    if (!ZoRndrPacketRoom(s->tail, 16))
        return;
    ZoDmaTagOpenNext(s->tail, nullptr);
    ZoRndrPacketCursor = reinterpret_cast<uint8_t *>(s->tail + 4);
}

void *ZoGifTagOpen(void *p, int nloop, int eop, int pre, int prim, int flg, int nreg,
                   uint64_t regs) {
    uint64_t *w = static_cast<uint64_t *>(p);
    w[0] = ZoGifTag(uint32_t(nloop), uint32_t(eop), uint32_t(pre), uint32_t(prim), uint32_t(flg),
                    uint32_t(nreg));
    const int n = nreg == 0 ? 16 : nreg;
    // An nreg of 0 encodes 16 registers, and descriptors are 4 bits each, so nreg 3 keeps the low
    // 12 bits of regs. The 16 case skips the mask because shifting a 64-bit value by 64 is
    // undefined.
    w[1] = n >= 16 ? regs : regs & ((uint64_t(1) << (4 * n)) - 1);
    ZoRndrOpenGifTag = w;
    return w + 2;
}

// Derives NLOOP from the bytes between the tag and end, so callers of ZoGifTagOpen need not know
// the count beforehand. PACKED data uses 16 bytes per register and REGLIST 8: 96 bytes after a
// PACKED tag with 3 registers give 2 loops.
void ZoGifTagClose(void *end) {
    uint64_t *tag = ZoRndrOpenGifTag;
    if (!tag)
        return;
    const uint32_t bytes =
        uint32_t(static_cast<uint8_t *>(end) - reinterpret_cast<uint8_t *>(tag)) - 16;
    const uint32_t flg = ZoGifTagFlg(tag[0]);
    uint32_t nreg = ZoGifTagNreg(tag[0]);
    if (nreg == 0)
        nreg = 16;
    uint32_t nloop;
    if (flg == ZOGIF_PACKED)
        nloop = bytes / 16 / nreg;
    else if (flg == ZOGIF_REGLIST)
        nloop = bytes / 8 / nreg;
    else if (flg == ZOGIF_IMAGE)
        nloop = bytes / 16;
    else
        return;
    // NLOOP fills the low 15 bits; the mask keeps it from spilling into EOP at bit 15.
    tag[0] = (tag[0] & ~uint64_t(0x7FFF)) | (nloop & 0x7FFF);
}

void ZoRndrStreamInit(int size, uint8_t **poolTop) {
    streamCount = 0;
    void *block;
    // With a pool the block is carved off its top and the caller's pointer advances; otherwise it
    // comes from the heap.
    if (poolTop) {
        block = *poolTop;
        *poolTop += size;
    } else {
        block = ZoMemAllocFileLine(size, __FILE__, __LINE__);
    }
    DeriveHalves(block, size);
    std::memset(buf.half[0], 0, size_t(buf.halfSize) * 2);
    const uint32_t *none = nullptr;
    // Keys in descending draw order: plain numbers, not a VIF code.
    ZoRndrSetupStream = ZoRndrStreamCreate(0x7FFFFFFF, none, 0);
    // With sorting on, these calls yield the order setup, early, effects, planes2, planes, sorted,
    // main, batch, 2D, because a new stream goes ahead of those with an equal key.
    ZoRndrPlanesStream = ZoRndrStreamCreate(0x01000000, none, 0x3D);
    ZoRndrPlanes2Stream = ZoRndrStreamCreate(0x01000000, ZoRndrProgramBlock(8), 0x3C);
    ZoRndrEffectsStream = ZoRndrStreamCreate(0x10000000, ZoRndrProgramBlock(6), 0x3C);
    ZoRndrEarlyStream = ZoRndrStreamCreate(0x10000000, ZoRndrProgramBlock(5), 0x3D);
    ZoRndr2DStream = ZoRndrStreamCreate(0x00100000, ZoRndrProgramBlock(1), 0x10);
    ZoRndrBatchStream = ZoRndrStreamCreate(0x00FFFFFF, ZoRndrProgramBlock(9), 0x3C);
    ZoRndrMainStream = ZoRndrStreamCreate(0x00FFFFFF, ZoRndrProgramBlock(10), 0x3C);
    ZoRndrSortedStream = ZoRndrStreamCreate(0x00FFFFFF, none, 0x3D);
    buf.current = 0;
    ZoRndrLoadedProgram = DefaultProgram();
    ZoRndrStreamReset();
}

// Returns null once the record table is full. Records stay put and only the pointers in sorted
// shift, so a returned stream pointer remains valid. With sorting off, streams keep their creation
// order.
ZoRndrStream *ZoRndrStreamCreate(uint32_t key, const uint32_t *program, uint32_t attributes) {
    if (streamCount >= ZORNDR_MAX_STREAMS)
        return nullptr;
    ZoRndrStream *s = &records[streamCount];
    *s = ZoRndrStream{};
    s->mtl = nullptr;
    ZoRndrStreamStateInit(s, 1);
    s->key = key;
    s->program = program;
    s->attributes = attributes;
    int at = streamCount;
    if (ZoRndrStreamSorting) {
        for (int i = 0; i < streamCount; i++)
            if (sorted[i]->key <= key) {
                at = i;
                break;
            }
        std::memmove(&sorted[at + 1], &sorted[at], size_t(streamCount - at) * sizeof *sorted);
    }
    sorted[at] = s;
    streamCount++;
    return s;
}

// Without full, only the chain pointers are dropped and the remembered state survives. Key,
// program, attributes and mtl are left alone in both cases.
void ZoRndrStreamStateInit(ZoRndrStream *s, int full) {
    s->head = s->tail = nullptr;
    s->xferHead = s->xferLast = nullptr;
    if (!full)
        return;
    s->texCursor = ZoTexGetAccommodationLimit(); // uploads start below the top again
    s->matrixId = -2;
    s->viewId = s->frameId = s->scissorId = s->spareId = -2;
    s->stateData = nullptr;
    s->texture = 0;
}

void ZoRndrStreamsClear(int full) {
    for (int i = 0; i < streamCount; i++) {
        ZoRndrStreamStateInit(sorted[i], full);
        sorted[i]->mtl = nullptr;
    }
    ZoRndrLoadedProgram = DefaultProgram();
    ZoRndrStateForgetCopies();
}

// Starts an empty frame in the current half. The streams are cleared before the setup stream is
// used, since clearing afterwards would drop any chain begun in it.
void ZoRndrStreamReset() {
    buf.frameStart = ZoAlignUp(buf.half[buf.current], 16);
    ZoRndrPacketCursor = buf.frameStart;
    ZoRndrFrameChain = ZoRndrFrameChainRec{};
    ZoRndrStreamsClear(1);
    ZoRndrStreamSetPrmodeCont(ZoRndrSetupStream);
    StateFrameStart();
}

void ZoRndrGetStreamBuffer(uint8_t **start, int *size) {
    if (start)
        *start = buf.block;
    if (size)
        *size = buf.blockSize;
}

void ZoRndrSetStreamBuffer(uint8_t *start, int size) {
    DeriveHalves(start, size);
    buf.current = 0;
    ZoRndrStreamReset();
}

// The DMA controller must have finished with the half being switched to, because new packets
// overwrite it from its start.
void ZoRndrStreamSwap() {
    buf.current = 1 - buf.current;
    ZoRndrStreamReset();
}

// Prepends two tags to the stream: a CALL to the program block and a NEXT to the old head. The
// CALL returns to the quadword after it, which is that NEXT. The result is the program in force
// afterwards; a stream with no program, or a failed allocation, passes previous through.
const uint32_t *ZoRndrStreamLinkProgram(ZoRndrStream *s, const uint32_t *previous) {
    if (!s->program || s->program == previous)
        return previous;
    uint32_t *p = static_cast<uint32_t *>(ZoRndrPacketAlloc(2));
    if (!p)
        return previous;
    ZoQwPut(p, ZoDmaTag0(0, 0, ZODMA_CALL), ZoAddr(s->program), 0, 0);
    ZoQwPut(p + 4, ZoDmaTag0(0, 0, ZODMA_NEXT), ZoAddr(s->head), 0, 0);
    s->head = p;
    return s->program;
}

void ZoRndrStreamFlush() {
    if (ZoRndrPacketCursor > PacketLimit())
        Overflow();
    ZoRndrFrameChainRec &fc = ZoRndrFrameChain;
    // Starts as null on each flush, so the first stream with a program uploads it even if an
    // earlier flush ended on the same one.
    const uint32_t *previous = nullptr;
    for (int i = 0; i < streamCount; i++) {
        ZoRndrStream *s = sorted[i];
        if (s->head) {
            // The frame's head comes from slot 0, which the setup stream holds through its top
            // key.
            if (i == 0 && !fc.head) {
                previous = ZoRndrStreamLinkProgram(s, previous);
                fc.head = s->head;
            }
            if (fc.last) {
                // Must run before the patch below, as it can replace s->head.
                previous = ZoRndrStreamLinkProgram(s, previous);
                fc.last[1] = ZoAddr(s->head);
                // Clearing the top byte also turns the END tag left by an earlier flush into a
                // NEXT, so several flushes in one frame form one chain.
                fc.last[0] = (fc.last[0] & 0x00FFFFFF) | ZoDmaTag0(0, 0, ZODMA_NEXT);
            }
            fc.last = s->tail;
        }
        if (s->xferHead) {
            if (!fc.xferHead)
                fc.xferHead = s->xferHead;
            if (fc.xferLast) {
                fc.xferLast[1] = ZoAddr(s->xferHead);
                // This mask clears only the tag id in bits 28 to 30 and keeps the interrupt bit.
                fc.xferLast[0] = (fc.xferLast[0] & 0x8FFFFFFF) | ZoDmaTag0(0, 0, ZODMA_NEXT);
            }
            fc.xferLast = s->xferLast;
        }
    }
    if (fc.last) {
        fc.last[0] = (fc.last[0] & 0xFFFF) | ZoDmaTag0(0, ZODMA_STREAMFLUSHLNK, ZODMA_END);
        // The tag's upper two words carry VIF codes; FLUSHA makes VIF1 wait for the microprogram
        // and the GIF transfers to end.
        fc.last[2] = ZOVIF_CODE_FLUSHA;
        fc.last[3] = ZOVIF_CODE_NOP;
    }
    if (fc.xferLast)
        fc.xferLast[0] = (fc.xferLast[0] & 0x8FFFFFFF) | ZoDmaTag0(0, 0, ZODMA_END);
    // Streams are emptied for further packets, while the frame chain stays for Kick until the next
    // reset.
    ZoRndrStreamsClear(1);
}

namespace {
void Kick(int queued) {
    if (!ZoRndrDrawEnabled)
        return;
    // The transfer chain is started before the draw chain, and goes out even when there is nothing
    // to draw.
    if (ZoRndrFrameChain.xferHead)
        ZoDmaGifSendChain(ZoRndrFrameChain.xferHead);
    // Nothing was flushed: there is no chain to send.
    if (!ZoRndrFrameChain.head)
        return;
    ZoRndrDmaCheck(ZoRndrFrameChain.head);
    if (queued)
        ZoDmaVif1SendChainNoIrq(ZoRndrFrameChain.head, 0);
    else
        ZoDmaVif1SendChain(ZoRndrFrameChain.head, 0);
}
} // namespace

void ZoRndrVU1Draw() {
    if (ZoVideoInVBlank())
        ZO_ERROR("Not safe to call ZoRndrVU1Draw() from an interrupt");
    Kick(0);
}
void ZoRndrVU1DrawQueued() {
    Kick(1);
}

void ZoRndrPacketBufferSet(void *start, int size) {
    DeriveHalves(start, size);
}
void ZoRndrPacketBufferGet(void **start, int *size) {
    if (start)
        *start = buf.half[0];
    if (size)
        *size = buf.blockSize;
}
void *ZoRndrPacketBufferHalf(int half) {
    return buf.half[half == 0 ? 0 : 1];
}
int ZoRndrPacketBufferHalfSize() {
    return buf.halfSize;
}
void *ZoRndrFrameStart() {
    return buf.frameStart;
}

// Reports once per nonzero byte, so packets already built in either half show up too.
void ZoRndrPacketBufferCheckClear() {
    for (int h = 0; h < 2; h++)
        for (int i = 0; i < buf.halfSize; i++)
            if (buf.half[h][i])
                ZO_DEBUGMSG(h == 0 ? "trashed stream a" : "trashed stream b");
}

// Follows the chain tag by tag as the DMA controller would and returns at an END tag, so it must
// run after the flush has written one.
void ZoRndrDmaCheck(const void *chain) {
    if (!ZoRndrDmaCheckEnabled)
        return;
    // Two entries, matching the controller's two saved return addresses.
    const uint32_t *stack[2];
    int depth = 0;
    const uint32_t *t = static_cast<const uint32_t *>(chain);
    for (;;) {
        const uint32_t a = ZoAddr(t);
        if (ZoRndrDmaCheck32MB && a > 0x1FFFFFF)
            ZO_ERROR("Dma above 32MB");
        // The lowest megabyte belongs to the EE kernel, so no packet should lie there.
        if (a <= 0xFFFFF)
            ZO_ERROR("Dma below 1MB");
        const uint32_t id = t[0] >> 24;
        if (id & 0xF)
            ZO_ERROR("Invalid tag id");
        const uint32_t qwc = t[0] & 0xFFFF;
        switch (id >> 4) {
        case ZODMA_REFE:
        case ZODMA_REF:
        case ZODMA_REFS:
            if (t[1] & 15)
                ZO_ERROR("** Misaligned DMATAG reference **");
            // Referenced data lies elsewhere, so the next tag follows directly whatever the count.
            t += 4;
            break;
        case ZODMA_CNT:
            // Inline data is skipped with the tag: a count of 3 advances 16 words.
            t += 4 + qwc * 4;
            break;
        case ZODMA_NEXT:
            t = ZoPtr<const uint32_t>(t[1]);
            break;
        case ZODMA_CALL:
            if (depth == 2)
                ZO_ERROR("***** Stack overflow ******");
            // Execution resumes after the CALL's own inline data; the CALL from
            // ZoRndrStreamLinkProgram has none.
            stack[depth++] = t + 4 + qwc * 4;
            t = ZoPtr<const uint32_t>(t[1]);
            break;
        case ZODMA_RET:
            if (depth == 0)
                ZO_ERROR("***** Stack underflow ******");
            t = stack[--depth];
            break;
        case ZODMA_END:
            return;
        default:
            ZO_ERROR("Unknown tag id");
        }
    }
}
