#pragma once
// DMA packets, the scratchpad and the DMA channels of the main processor.
//
// Render packets are source chains of 16-byte tags. A tag is opened at the
// packet's write position, its data written after it, and the open tag closed
// at the end of the data, which pads to a quadword and stores the count.
#include <cstdint>

#include "ps2packet.h"

struct alignas(16) ZoDmaTag {
    uint16_t qwc;  // quadwords of data
    uint8_t mark;  // packet kind (ZoDmaMark); the controller ignores it
    uint8_t id;    // PCE bits 2-3, ID bits 4-6, IRQ bit 7
    uint32_t addr; // data or next tag; bit 31: in the scratchpad
    uint32_t vif[2];
};
static_assert(sizeof(ZoDmaTag) == 16, "one quadword");

enum ZoDmaMark : uint8_t {
    ZODMA_UNKNOWN = 0,
    ZODMA_MTL,
    ZODMA_TXTRSET,
    ZODMA_TXTRLOAD,
    ZODMA_GEOMCALL,
    ZODMA_GOBJDATA,
    ZODMA_SKINDATA,
    ZODMA_SKINHDR,
    ZODMA_SKINMTX,
    ZODMA_BEGINSCENE_FB,
    ZODMA_BEGINSCENE_FBT,
    ZODMA_BEGINSCENE_ZB,
    ZODMA_BEGINSCENE_ZBS,
    ZODMA_STREAMFLUSHLNK,
    ZODMA_TEXTPRINT,
    ZODMA_CLEARSCREEN,
    ZODMA_GRADCLEARSCREEN,
    ZODMA_CLIPTRI3D,
    ZODMA_CLIPQUAD3D,
    ZODMA_CLIPTRISTRIP3D,
    ZODMA_MTXLOAD,
    ZODMA_LIGHTLOAD,
    ZODMA_FXMTXLOAD,
    ZODMA_SPECLOAD,
    ZODMA_FREE, // 24: paces the texture uploads against rendering
    ZODMA_TEXSYNC = 25,
    ZODMA_HOOK1 = 27,
    ZODMA_HOOK2 = 28,
};

extern ZoDmaTag *&ZoDmaOpenTag; // the tag most recently opened

void *ZoDmaTagOpenCnt(void *p);
void *ZoDmaTagOpenEnd(void *p);
void *ZoDmaTagOpenEndVif(void *p, uint32_t vif1, uint32_t vif2);
void *ZoDmaTagOpenRef(void *p, const void *addr);
void *ZoDmaTagOpenRefVif(void *p, const void *addr, uint32_t vif1, uint32_t vif2);
void *ZoDmaTagOpenNext(void *p, const void *addr);
void *ZoDmaTagOpenNextVif(void *p, const void *addr, uint32_t vif1, uint32_t vif2);
void *ZoDmaTagOpenCall(void *p, const void *addr);
void *ZoDmaTagOpenCallVif(void *p, const void *addr, uint32_t vif1, uint32_t vif2);
void *ZoDmaTagOpenRet(void *p);
void *ZoDmaTagOpenRetVif(void *p, uint32_t vif1, uint32_t vif2);

void *ZoDmaTagWrite(void *p, uint32_t qwc, uint32_t id, uint32_t addr);
void *ZoDmaTagCopy(void *p, const ZoDmaTag *tag);
void *ZoDmaTagCopyAddr(void *p, const ZoDmaTag *tag, uint32_t addr);
void *ZoDmaTagCopyVif(void *p, const ZoDmaTag *tag, uint32_t word0, uint32_t addr);

void *ZoDmaTagClose(void *end);
// Zero bytes up to the next 16 (8) byte boundary, from any end; returns it.
void *ZoDmaPad16(void *end);
void *ZoDmaPad8(void *end);

void ZoDmaChainLink(void **packets, int count);
void *ZoDmaQuadBatchPacket(void *p, uint32_t *size);
void *ZoDmaStripBatchPacket(void *p, uint32_t *size);
void *ZoDmaDataBatchPacket(void *p, uint32_t *size);
// The particle program's packets under the names its callers use: a big
// chunk of 32 particles (1072 bytes), a small one of 12 (432) and an
// envelope table (2176); each writes the skeleton and its size.
void *ZoDmaBuildParticlePacket(void *buffer, int *outSize);
void *ZoDmaBuildParticlePacketSmall(void *buffer, int *outSize);
void *ZoDmaBuildEnvelopePacket(void *buffer, int *outSize);

// Scratchpad: allocations in stack order, each followed by a back-link word.
void *ScratchAlloc(int size);
void *ScratchAlloc16(int size);
void *ScratchAllocUnchecked(int size);
void ScratchFree();
void ScratchReset();
int ScratchFreeSpace();

// Channels. Tracked chain starts set the busy flag; completion clears it.
extern volatile uint32_t &ZoDmaVif1BusyFlag;
extern volatile uint32_t &ZoDmaGifBusyFlag;
extern void *&ZoDmaLastVif1Chain, *&ZoDmaPrevVif1Chain;
extern void *&ZoDmaLastGifChain, *&ZoDmaPrevGifChain;
// Debug switches; nothing in the engine sets them.
extern int &ZoDmaWalkRequest, &ZoDmaResetRequest, &ZoDmaRestart, &ZoDmaWalkLevel;
extern uint32_t &ZoDmaWalkBreak;

void ZoDmaVif1SendChain(const void *chain, int wait);
void ZoDmaVif1SendChainWaitHw(const void *chain, int wait);
void ZoDmaVif1SendChainNoIrq(const void *chain, int wait);
void ZoDmaVif1SendNormal(const void *addr, int qwc);
void ZoDmaVif0SendChain(const void *chain);
void ZoDmaGifSendChain(const void *chain);
void ZoDmaGifSendNormal(const void *addr, int qwc);
void ZoDmaToScratch(void *spr, const void *mem, int qwc);
void ZoDmaFromScratch(void *mem, const void *spr, int qwc);

uint32_t ZoDmaVif1Busy();
uint32_t ZoDmaVif0Busy();
uint32_t ZoDmaGifBusy();
uint32_t ZoDmaToScratchBusy();
uint32_t ZoDmaFromScratchBusy();
uint32_t ZoDmaVif1Poll();
uint32_t ZoDmaGifPoll();

// Channel registers the completion handlers read.
uint32_t ZoDmaChannelChcr(int channel);
uint32_t ZoDmaChannelMadr(int channel);
uint32_t ZoDmaChannelTadr(int channel);
void ZoDmaChannelRestart(int channel); // sets the start bit while all DMA is held

// Debugging.
typedef const void *(*ZoDmaWalkFn)(const ZoDmaTag *tag, const char *indent);
void DmaWalk(const void *chain, ZoDmaWalkFn callback);
const void *DmaWalkVifCheck(const ZoDmaTag *tag, const char *indent);
const void *DmaWalkVif(const void *code, const char *indent);
void DmaWalkGif(const void *data, const char *indent, int qwc);
void DmaWalkGsReg(const char *indent, int reg, const uint32_t *qword, int packed);
uint64_t ZoDmaChainChecksum(const void *chain, int uncached);

// A 16-byte aligned block of main memory for packets that live for the whole
// run (tracked; never released); null when memory is short.
void *ZoDmaAllocPermanent(int bytes);

// Runs fn with its stack in a scratchpad block of size bytes (0: all that is
// left); a run that overwrites the block's bottom is fatal. Runs do not nest.
void FastStackRun(void (*fn)(), int size);

// Batch type set-up for a packet built by ZoDmaDataBatchPacket: types 0-3, 6
// and 7 append their GIF tag to the current render stream; types 0-7 set the
// packet's program call; other types do nothing.
void ZoDmaBatchTypeSetup(void *packet, int type);

struct ZoMtl;

// A render stream: a chain of DMA packets one purpose writes during a frame.
// Every writer links (ZoPacketChainLink), writes at the tail and closes with an
// open NEXT tag at the tail; the flush joins the streams into the frame chain.
struct ZoRndrStream {
    uint32_t *head;                              // first tag; null while empty
    uint32_t *tail;                              // write position / the open NEXT tag
    uint32_t *xferHead;                          // image-transfer chain (GIF path); null when empty
    uint32_t *xferLast;                          // its last tag
    uint32_t texCursor;                          // texture accommodation cursor in video memory
    ZoMtl *mtl;                                  // material last set up in the stream; may be null
    const uint32_t *program;                     // fixed VU1 program block; null = none
    uint32_t key;                                // streams link in descending (unsigned) key order
    int32_t matrixId;                            // -2 = none
    int16_t viewId, frameId, scissorId, spareId; // -2 = none
    const void *stateData; // light/specular/effect data last referenced; may be null
    uint32_t attributes;   // ZORNDRSTREAM_ATTR_* bits
    int32_t texture;       // texture id last selected; 0 = none
};
static_assert(sizeof(void *) != 4 || sizeof(ZoRndrStream) == 56, "stream record layout");
