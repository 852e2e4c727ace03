// SPU memory, files, loads and transfers to the sub-processor. The SPU
// allocator keeps a table of block slots in main memory: blocks are chained
// in rising address order from the fixed block at 0 (the module's own area)
// to the end marker, and a new block always takes the low end of the gap it
// is given (an exact fit first, else the largest gap). No command is sent for
// it: the module learns addresses through the other commands. At most one
// DMA transfer of the library is in flight: each waits for the one before.
#include <cstdlib>
#include <cstring>

#include "platform/api.h"
#include "zostream_local.h"

namespace {

// Hands out SPU addresses from a table in main memory, sends the file and load commands, and moves
// data across by DMA. An allocation walks the gaps with EachGap, lets a Choice keep the best one
// and links the block in with Place; SOUND_MemAllocInit has to come first and SOUND_MemAllocClose
// gives the table back. Commands are built with SOUND_StartCommand, the Add calls and
// SOUND_EndCommand, or in one go by SoundSend. Plain and packet transfers both go through
// StartTransfer, which keeps the one DMA id in L.dmaId.
SoundLib &L = soundLib;

constexpr uint32_t kSlotAlign = 64;
constexpr int kHead = 0;      // the fixed block at SPU address 0
constexpr int kEndMarker = 1; // start = the end address; links to itself
// Slots 0 and 1 belong to the head and the end marker and never enter the free list, so the table
// has capacity + 2 entries.
constexpr int kFirstFree = 2;
constexpr uint32_t kUnitSize = 0x20000;
constexpr int kBoundaries = 16;
// The highest number the counter gives out, after which it returns to 0; 0xFFFFFFFF stays reserved
// as the request for a new id.
constexpr uint32_t kLastFileId = 0xFFFFFFFE;
constexpr uint32_t kNewId = 0xFFFFFFFF;
constexpr uint32_t kTransferLimit = 0x100000;
constexpr uint32_t kPacketBytes = 1024;
// Set in a packet's id once it is sent, so FindPacket no longer matches that entry.
constexpr uint32_t kPacketSent = 0x8000;

Slot &At(int i) {
    return L.slots[i];
}

uint32_t End(const Slot &s) {
    return s.start + s.size;
}

void InitFirst(const char *who) {
    SoundLine("%s", who);
    SoundLine("SOUND_MemAllocInit needs to be called first.");
}

// The refusals every allocation shares: no table, no spare slot.
bool CannotAllocate(const char *who) {
    if (!L.slots) {
        InitFirst(">>>> Error: SOUND_MemAlloc");
        return true;
    }
    // This test also guards the free list: with as many blocks as capacity, freeHead points one
    // past the table.
    if (L.blockCount == L.capacity) {
        SoundLine("%s", who);
        SoundLine("No spare slots");
        return true;
    }
    return false;
}

// Links a new block after `before` and answers its start.
int Place(int before, uint32_t start, uint32_t size) {
    const int s = L.freeHead;
    // The free list and the block chain share the next field, so the list must move on before the
    // slot is overwritten.
    L.freeHead = At(s).next;
    At(s) = Slot{start, size, At(before).next, 0, 0};
    At(before).next = s;
    L.blockCount++;
    return int(start);
}

void ChainFreeSlots() {
    const int slots = int(L.capacity) + 2;
    // The last link leads past the table. With capacity 2 the list runs 2, 3, 4, and index 4 is
    // not used because CannotAllocate refuses the third block.
    for (int i = kFirstFree; i < slots; i++)
        At(i) = Slot{0, 0, i + 1, 0, 0};
    L.freeHead = kFirstFree;
}

// Visits each gap of the chain in address order, as (the block before it,
// its start, its end), until visit answers true.
template <class Visit> void EachGap(Visit visit) {
    int at = kHead;
    // There is one gap more than there are blocks: an empty table has a single gap from the head's
    // end to the marker. Touching blocks give a gap of size 0. The visitor must not change the
    // chain.
    for (int i = 0; i <= L.blockCount; i++) {
        const Slot &s = At(at);
        if (visit(at, End(s), At(s.next).start))
            return;
        at = s.next;
    }
}

// The gap a new block takes: the first that fits exactly, else the largest
// that is larger (the first of equals).
struct Choice {
    int at = -1; // the block before the gap
    uint32_t gap = 0, start = 0;
    bool exact = false;
    // True when the search may stop.
    bool Offer(int before, uint32_t size, uint32_t want, uint32_t blockStart) {
        // Wanting 0x100 from gaps of 0x200, 0x400, 0x400 and 0x100, the choice goes to 0x200, then
        // to the first 0x400, and ends on the exact 0x100. While at is negative, any larger gap is
        // taken.
        if (size == want || (size > want && (at < 0 || size > gap))) {
            at = before;
            gap = size;
            start = blockStart;
            exact = size == want;
        }
        return exact;
    }
};

int TooLarge(const char *who) {
    SoundLine("%s", who);
    SoundLine("Size too large");
    return -2;
}

uint32_t NextFileId() {
    const uint32_t id = L.fileIdCounter;
    L.fileIdCounter = id >= kLastFileId ? 0 : id + 1;
    return id;
}

// Keeps the address on this side before sending it, so the matching getter can answer without
// asking the module.
int SetAddress(int id, uint32_t *stored, uint8_t *justSet, uint32_t address) {
    *stored = address;
    *justSet = 1;
    SOUND_StartCommand(id);
    SOUND_AddLongData(address);
    return SOUND_EndCommand();
}

void TransferFailed() {
    SoundLine("SOUND_TransferDataToIOP");
    SoundLine("Transfer to IOP Failed");
}

// Writes the data cache back, waits for the library's previous transfer and
// starts this one; false when the start was refused.
bool StartTransfer(const void *ee, uint32_t iop, uint32_t size, int waitFlag) {
    // DMA reads main memory, not the cache, so data still waiting in the cache would otherwise be
    // left out of the transfer.
    hw::kernel::FlushCache(0);
    if (L.dmaStarted)
        while (hw::sif::DmaStat(L.dmaId) >= 0)
            hw::kernel::Poll();
    L.dmaStarted = 1;
    // Written back once more to take in data changed during the wait.
    hw::kernel::FlushCache(0);
    const hw::SifDmaTransfer t{ee, iop, size, 0};
    L.dmaId = hw::sif::SetDma(&t, 1);
    // An id of 0 means the transfer was not queued; the flag is dropped so nobody waits for it.
    if (L.dmaId == 0) {
        TransferFailed();
        L.dmaStarted = 0;
        return false;
    }
    // Without the wait flag the caller must leave the source data alone until SOUND_DMABusy
    // answers 0.
    if (waitFlag == SOUND_DMA_WAIT)
        while (hw::sif::DmaStat(L.dmaId) >= 0)
            hw::kernel::Poll();
    return true;
}

int FindPacket(int id) {
    for (int i = 0; i < L.packetCount; i++)
        if (L.packets[i][2] == uint32_t(id))
            return i;
    return -1;
}

} // namespace

int SOUND_MemAllocInit(uint32_t capacity, uint32_t endAddress) {
    // A second table would lose the first one and the blocks recorded in it, so the old one has to
    // be closed before.
    if (L.slots) {
        SoundLine("Error: SOUND_MemAllocInit");
        SoundLine("Memory already allocated. Use SOUND_MemAllocClose to free Memory");
        return -1;
    }
    if (endAddress > SOUND_SPU_RAM_END) {
        SoundLine("Error: SOUND_MemAllocInit");
        SoundLine("RAM End address too large (%d)", int(endAddress));
        SoundLine("Largest possible size = 2*1024*1024");
        return -1;
    }
    // For capacity 100 this is 102 slots of 20 bytes plus 63, or 2103 bytes.
    const uint32_t bytes = (capacity + 2) * sizeof(Slot) + kSlotAlign - 1;
    L.slotMemory = SOUND_MemHookAlloc(kSlotAlign, bytes);
    if (!L.slotMemory)
        return -1;
    std::memset(L.slotMemory, 0, bytes);
    L.slots = static_cast<Slot *>(L.slotMemory);
    L.capacity = capacity;
    ChainFreeSlots();
    // The head covers the module's own area, so the first gap starts at SOUND_SPU_FIRST_ADDRESS.
    // The marker has no size and ends the last gap at endAddress.
    At(kHead) = Slot{0, SOUND_SPU_FIRST_ADDRESS, kEndMarker, 0, 0};
    At(kEndMarker) = Slot{endAddress, 0, kEndMarker, 0, 0};
    L.blockCount = 0;
    return 0;
}

int SOUND_MemAllocate(uint32_t size) {
    if (CannotAllocate(">>>>> Error: SOUND_MemAllocate"))
        return -1;
    // Rounded up to 64 bytes: 100 takes 128, while 64 stays 64.
    const uint32_t rounded = (size + 63) & ~63u;
    Choice c;
    EachGap(
        [&](int at, uint32_t from, uint32_t to) { return c.Offer(at, to - from, rounded, from); });
    if (c.at < 0)
        return TooLarge(">>>>> Error: SOUND_MemAllocate");
    return Place(c.at, c.start, rounded);
}

int SOUND_MemAllocateEffectBuffer(uint32_t type) {
    const int size = SOUND_GetHardwareEffectSize(type);
    if (size < 0) {
        SoundLine(">>>> Error: SOUND_MemAlloc");
        SoundLine("Invalid Hardware effect type");
        return -1;
    }
    if (CannotAllocate(">>>>> Error: SOUND_MemAllocateEffectBuffer"))
        return -1;
    // The area must end on the last byte of a 128 KB unit: each unit's end
    // is tried from the top down, the area lying just below it.
    Choice c;
    for (int k = 0; k < kBoundaries && !c.exact; k++) {
        // With the RAM end at 0x200000, k = 1 gives 0x1E0000, and an area of 0x1000 bytes would
        // start at 0x1DF000.
        const uint32_t b = SOUND_SPU_RAM_END - uint32_t(k) * kUnitSize;
        const uint32_t start = b - uint32_t(size);
        EachGap([&](int at, uint32_t from, uint32_t to) {
            // The area must lie wholly inside the gap, but the gap's full size is what gets
            // compared. When one large gap holds several unit ends, the highest is kept, as later
            // offers are no larger.
            return from <= start && to >= b && c.Offer(at, to - from, uint32_t(size), start);
        });
    }
    if (c.at < 0)
        return TooLarge(">>>>> Error: SOUND_MemAllocateEffectBuffer");
    // The area may leave free space on both sides; linking it after the block before the gap keeps
    // the chain in address order.
    return Place(c.at, c.start, uint32_t(size));
}

int SOUND_MemFree(uint32_t address) {
    if (!L.slots) {
        InitFirst(">>>> Error: SOUND_MemFree");
        return -1;
    }
    if (L.blockCount == 0) {
        SoundLine("SOUND_MemFree");
        SoundLine("No SPU RAM allocate - nothing to free");
        return -1;
    }
    int before = kHead;
    for (int i = 0; i < L.blockCount; i++) {
        const int at = At(before).next;
        Slot &s = At(at);
        // Addresses rise along the chain, so once past the wanted one the search can stop. Only a
        // block's start is accepted, not an address inside it.
        if (s.start > address)
            break;
        if (s.start == address) {
            // Unlinked before s.next is reused for the free list. No merging is needed: gaps are
            // worked out from neighbouring blocks, so the freed space joins the gaps beside it by
            // itself.
            At(before).next = s.next;
            s.tag = 0;
            s.tagged = 0;
            s.next = L.freeHead;
            L.freeHead = at;
            L.blockCount--;
            return 0;
        }
        before = at;
    }
    SoundLine("SOUND_MemFree");
    SoundLine("Address 0x%x not found", address);
    return -1;
}

int SOUND_MemFreeAll() {
    if (!L.slots) {
        InitFirst(">>>> Error: SOUND_MemFreeAll");
        return -1;
    }
    // Rebuilding the list also wipes the tags of the blocks dropped.
    ChainFreeSlots();
    At(kHead).next = kEndMarker;
    L.blockCount = 0;
    return 0;
}

uint32_t SOUND_MemFindLargest() {
    if (!L.slots) {
        InitFirst(">>>> Error: SOUND_MemFindLargest");
        return 0;
    }
    uint32_t largest = 0;
    EachGap([&](int, uint32_t from, uint32_t to) {
        if (to - from > largest)
            largest = to - from;
        // Answering false keeps the walk going through every gap. A result of 0 means either no
        // table or no space left.
        return false;
    });
    return largest;
}

int SOUND_MemAllocClose() {
    if (!L.slots)
        return -1;
    SOUND_MemHookFree(L.slotMemory);
    // Null slots are how the other calls recognise a closed table, and they let SOUND_MemAllocInit
    // run again.
    L.slots = nullptr;
    L.slotMemory = nullptr;
    L.blockCount = 0;
    L.capacity = 0;
    return 0;
}

namespace {

// The allocated block that starts at address, or -1.
int BlockAt(uint32_t address) {
    int at = At(kHead).next;
    for (int i = 0; i < L.blockCount; i++, at = At(at).next)
        if (At(at).start == address)
            return at;
    return -1;
}

} // namespace

int SOUND_MemTagBlock(uint32_t tag, uint32_t address) {
    if (!L.slots)
        return -2;
    const int at = BlockAt(address);
    if (at < 0)
        return -1;
    At(at).tag = tag;
    // A flag of its own, so that 0 can be used as a tag.
    At(at).tagged = 1;
    return 0;
}

int SOUND_MemFreeByTag(uint32_t tag) {
    if (!L.slots)
        return -2;
    int at = At(kHead).next;
    for (int i = 0; i < L.blockCount; i++, at = At(at).next)
        if (At(at).tagged && At(at).tag == tag)
            return SOUND_MemFree(At(at).start);
    return -1;
}

int SOUND_MarkSPUBlock(uint32_t tag, uint32_t address) {
    SOUND_StartCommand(28);
    SOUND_AddLongData(tag);
    SOUND_AddLongData(address);
    SOUND_EndCommand();
    // The command has gone out by now in any case; the result speaks only of the local table, -2
    // without one and -1 for an unknown address.
    return SOUND_MemTagBlock(tag, address);
}

int SOUND_OpenFileByName(const char *name) {
    // One byte, shared with SOUND_NewFileID: after 255 the ids start again at 0.
    const int id = L.nameIdCounter++;
    SOUND_StartCommand(29);
    SOUND_AddData(id);
    SOUND_AddString(name);
    SOUND_EndCommand();
    return id;
}

uint32_t SOUND_DefineFile(uint32_t id, uint32_t a, uint32_t b, int c, uint32_t d) {
    // An id chosen by the caller is used as it is and does not move the counter, so it can
    // coincide with one handed out later.
    if (id == kNewId)
        id = NextFileId();
    SOUND_StartCommand(30);
    SOUND_AddLongData(id);
    SOUND_AddLongData(a);
    SOUND_AddLongData(b);
    SOUND_AddData(c);
    SOUND_AddLongData(d);
    SOUND_EndCommand();
    return id;
}

uint32_t SOUND_DefineFileByName(uint32_t id, const char *name, uint32_t value) {
    if (id == kNewId)
        id = NextFileId();
    SOUND_StartCommand(31);
    SOUND_AddLongData(id);
    SOUND_AddLongData(value);
    SOUND_AddString(name);
    SOUND_EndCommand();
    return id;
}

int SOUND_CloseFile(uint32_t id) {
    SOUND_StartCommand(32);
    SOUND_AddLongData(id);
    return SOUND_EndCommand();
}

int SOUND_Command33() {
    L.fileIdCounter = 0;
    return SoundSend(33, {});
}

int SOUND_SendNameCommand(uint32_t a, const char *name) {
    SOUND_StartCommand(34);
    SOUND_AddLongData(a);
    SOUND_AddString(name);
    return SOUND_EndCommand();
}

int SOUND_ResetFileIDs() {
    // Numbering restarts at 0, so ids given out earlier will come round again; the one-byte name
    // ids carry on.
    L.fileIdCounter = 0;
    return SoundSend(36, {});
}

int SOUND_Command40(uint32_t a) {
    // Long values go as two 16-bit words, high half first: 0x00123456 becomes 0x0012 and 0x3456.
    return SoundSend(40, {a >> 16, a});
}

int SOUND_Command41(uint32_t a, uint32_t b, uint32_t c) {
    return SoundSend(41, {a >> 16, a, b >> 16, b, c >> 16, c});
}

int SOUND_NewFileID(uint32_t a) {
    const int id = L.nameIdCounter++;
    SoundSend(51, {uint32_t(id), a >> 16, a});
    return id;
}

int SOUND_Command52(uint32_t a, uint32_t b, uint32_t c) {
    L.streamWide69 = 2;
    return SoundSend(52, {a >> 16, a, b >> 16, b, c >> 16, c});
}

int SOUND_GetFileReply(uint32_t out[6]) {
    std::memcpy(out, SOUND_FileReply, sizeof SOUND_FileReply);
    return int(SOUND_FileReply[3] & 0xFF);
}

int SOUND_SetSPULoadAddress(uint32_t address) {
    return SetAddress(14, &L.spuLoadAddress, &L.spuLoadSet, address);
}

int SOUND_SetEELoadAddress(uint32_t address) {
    return SetAddress(49, &L.eeLoadAddress, &L.eeLoadSet, address);
}

int SOUND_SetLoadAddress125(uint32_t address) {
    return SetAddress(50, &L.address125, &L.address125Set, address);
}

uint32_t SOUND_GetSPULoadAddress() {
    return L.spuLoadAddress;
}

uint32_t SOUND_GetEELoadAddress() {
    return L.eeLoadAddress;
}

uint32_t SOUND_GetLoadAddress125() {
    return L.address125;
}

int SOUND_LoadFile(int destination, int stream, uint32_t fileId, uint32_t address) {
    if (destination != SOUND_LOAD_EE && destination != SOUND_LOAD_NONE &&
        destination != SOUND_LOAD_125 && destination != SOUND_LOAD_SPU) {
        SoundLine("Error: SOUND_LoadFile");
        SoundLine("Destination flag not found");
        return -2;
    }
    // Address 0 keeps the address set earlier. A new one is sent ahead of the play command, so it
    // is in place when the load begins; with SOUND_LOAD_NONE it is ignored.
    if (address) {
        if (destination == SOUND_LOAD_SPU)
            SOUND_SetSPULoadAddress(address);
        else if (destination == SOUND_LOAD_EE)
            SOUND_SetEELoadAddress(address);
        else if (destination == SOUND_LOAD_125)
            SOUND_SetLoadAddress125(address);
    }
    return SOUND_PlayStream(fileId, stream, 0, 0, 0, 0, destination, 0, 0);
}

int SOUND_SetSFXPlayOffset(uint32_t address, uint32_t loopFlag, uint32_t offset) {
    const uint32_t flag = loopFlag & 0xFFFF;
    if (flag != 1 && flag != 2) {
        SoundLine("ERROR: SOUND_SetSFXPlayOffset");
        SoundLine("Invalid loop flag (0x%x)", flag);
        return -1;
    }
    SOUND_StartCommand(106);
    SOUND_AddLongData(address);
    SOUND_AddData(int(flag));
    // Rounded down to the 16 bytes of an SPU sample block: 0x1237 becomes 0x1230.
    SOUND_AddLongData(offset & ~15u);
    SOUND_EndCommand();
    return 0;
}

int SOUND_TransferDataToIOP(const void *eeAddress, uint32_t iopAddress, uint32_t size,
                            int waitFlag) {
    if (waitFlag != SOUND_DMA_NO_WAIT && waitFlag != SOUND_DMA_WAIT) {
        SoundLine("SOUND_TransferDataToIOP");
        SoundLine("Incorrect WAIT flag");
        SoundLine("Needs to be SOUND_DMA_WAIT or SOUND_DMA_NO_WAIT");
        return -1;
    }
    // The limit itself is refused, so 0xFFFFF bytes is the most one call can move.
    if (size >= kTransferLimit) {
        SoundLine("SOUND_TransferDataToIOP");
        SoundLine("size (%d) too large. Has to be less than 1Meg (1048576)", int(size));
        return -1;
    }
    return StartTransfer(eeAddress, iopAddress, size, waitFlag) ? 0 : -1;
}

int SOUND_DMABusy() {
    if (!L.dmaStarted)
        return 0;
    if (hw::sif::DmaStat(L.dmaId) < 0) {
        // Cleared once finished, so later calls need not ask about an old id.
        L.dmaStarted = 0;
        return 0;
    }
    return 1;
}

int SOUND_SetupPacketTransfer(uint32_t iopArea, int value, int count) {
    // The count is tested as a 16-bit value: 0x8000 counts as negative and sends nothing.
    if (int16_t(count) < 0)
        return 0;
    L.packetSetup = count;
    SOUND_StartCommand(111);
    SOUND_AddLongData(iopArea);
    SOUND_AddLongData(uint32_t(reinterpret_cast<uintptr_t>(&L.packetNotify)));
    SOUND_AddData(value);
    SOUND_AddData(count);
    SOUND_EndCommand();
    // The bytes the packets take up together: 16 packets give 16384.
    return count * int(kPacketBytes);
}

int SOUND_TransferPacketToIOP(int packetId, const void *eeAddress, int waitFlag) {
    // The unsigned comparison turns away negative flags as well.
    if (uint32_t(waitFlag) >= 2)
        return -3;
    // Packets must go in turn; any id other than the expected one answers -2 before the table is
    // searched.
    if (packetId != L.nextPacket)
        return -2;
    const int i = FindPacket(packetId);
    if (i < 0) {
        SoundLine("*** PACKET NOT FOUND ***");
        return -1;
    }
    // Marked so that this entry cannot be found and sent a second time.
    L.packets[i][2] |= kPacketSent;
    StartTransfer(eeAddress, L.packets[i][0], kPacketBytes, waitFlag);
    SOUND_PacketSent(packetId);
    // Wraps at the count given at set-up: with 4 packets, 3 is followed by 0. The test keeps a
    // count of 0 out of the division.
    L.nextPacket = L.packetSetup > 0 ? (L.nextPacket + 1) % L.packetSetup : 0;
    return 0;
}

int SOUND_PacketSent(int value) {
    return SoundSend(112, {uint32_t(value)});
}

int SOUND_GetNextPacket() {
    // -1 while the last status block does not list the expected packet, or once its entry is
    // marked as sent.
    return FindPacket(L.nextPacket) < 0 ? -1 : L.nextPacket;
}

int SOUND_GetPacketCount() {
    return L.packetCount;
}

uint32_t SOUND_GetPacketValue(int packetId) {
    const int i = FindPacket(packetId);
    // 0 also stands for an unknown packet, so it cannot be told from a stored 0.
    return i < 0 ? 0 : L.packets[i][1];
}

int SOUND_CloseAll() {
    // The streams are closed first because the loop depends on streamLimit, which is set to 0
    // further down.
    for (int i = 0; i < L.streamLimit; i++)
        SOUND_CloseStreamBuffer(uint32_t(i));
    SOUND_ResetFileIDs();
    SOUND_Command38();
    SOUND_Command79();
    for (uint32_t c = 0; c < uint32_t(SOUND_SPU_CHANNELS); c++) {
        // The voice number within its core goes in from bit 1 and the core in bit 0: channel 30 is
        // voice 6 of core 1, giving 0x40D.
        SOUND_SetVoiceParam(int(0x400 | ((c % 24) << 1) | (c / 24)), 0x1FC0);
        SOUND_StopChannel(c);
    }
    SOUND_SetMaxStreamLimit(0);
    if (L.slots)
        SOUND_MemAllocClose();
    return 0;
}

int SOUND_SetMemHooks(SoundAllocHook allocate, SoundFreeHook release) {
    // Changing hooks now would hand memory from one allocator to the release routine of another,
    // so the change waits until the outstanding count is 0.
    if (L.allocations != 0) {
        SoundLine("ERROR: SOUND_SetMemHooks() - Things are probably going to go bang - !");
        SoundLine("ERROR: you've allocated memory that's not free'd and are now changing the "
                  "allocation and free routines");
        return -1;
    }
    L.allocHook = allocate;
    L.freeHook = release;
    return 0;
}

void *SOUND_MemHookAlloc(uint32_t alignment, uint32_t size) {
    L.allocations++;
    if (L.allocHook)
        return L.allocHook(alignment, size);
    // std::aligned_alloc wants a size that is a multiple of the alignment: 2103 bytes at 64 become
    // 2112.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void SOUND_MemHookFree(void *address) {
    // Must pair with one SOUND_MemHookAlloc, as SOUND_SetMemHooks relies on the count coming back
    // to 0.
    L.allocations--;
    if (L.freeHook)
        L.freeHook(address);
    else
        std::free(address);
}
