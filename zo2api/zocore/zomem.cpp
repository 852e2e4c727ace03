// Tracked memory. A tracked block is one piece: the 32-byte header, the
// caller's data (16-aligned), the tail guard and the allocating file's text.
// Every allocation tries, in order: the external pool (a caller's buffer,
// bumped), the stack pool, the installed engine heap, the system heap. Nothing
// here takes a lock: the list, the counters and the pool settings are plain
// globals used from the main thread.
#include "zomem.h"
#include "zomem_local.h"

#include <cstring>

#include "zoerror.h"
#include "zosysheap_ps2.h"

ZoMemState zomem;
ZoMemStack *&ZoMemStackCurrent = zomem.stackCurrent;

void ZoMemStateReset() {
    zomem = ZoMemState{};
}

namespace {

constexpr char kHeaderGuard[ZOMEM_GUARD_SIZE] = {'M', 'E', 'M', 'B', 'L', 'K',
                                                 'H', 'E', 'A', 'D', 'E', 'R'};
constexpr char kTailGuard[ZOMEM_GUARD_SIZE] = {'M', 'E', 'M', 'B', 'L', 'K',
                                               'T', 'A', 'I', 'L', '0', '1'};
constexpr uint32_t kAddressLimit = 0x2000000; // end of the first 32 MB
constexpr uint32_t kPieceAlign = 16;

uint32_t Addr(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
void *Ptr(uint32_t a) {
    return reinterpret_cast<void *>(static_cast<uintptr_t>(a));
}

uint8_t *Data(ZoMemBlockHeader *h) {
    return reinterpret_cast<uint8_t *>(h + 1);
}
ZoMemBlockHeader *Header(void *data) {
    return static_cast<ZoMemBlockHeader *>(data) - 1;
}
char *Tail(ZoMemBlockHeader *h) {
    return reinterpret_cast<char *>(Data(h) + h->size);
}
const char *FileText(ZoMemBlockHeader *h) {
    return Tail(h) + ZOMEM_GUARD_SIZE;
}

uint32_t PieceSize(int size, const char *file) {
    return static_cast<uint32_t>(size) + static_cast<uint32_t>(std::strlen(file)) + ZOMEM_OVERHEAD;
}

// Released blocks have both links null and are not the head.
bool IsLive(const ZoMemBlockHeader *h) {
    return h->next || h->prev || h == zomem.liveHead;
}

bool InHeap(const void *p) {
    return zomem.heap && Addr(p) >= zomem.heap->base &&
           Addr(p) < zomem.heap->base + zomem.heap->size;
}

// The external pool: the cursor is rounded up in the caller's variable.
void *ExternalTake(int size) {
    uint32_t at = (*zomem.externalCursor + 15) & ~15u;
    *zomem.externalCursor = at;
    // Rounding may carry the cursor past the limit: then nothing fits.
    if (at > zomem.externalLimit || zomem.externalLimit - at < static_cast<uint32_t>(size))
        return nullptr;
    *zomem.externalCursor = at + static_cast<uint32_t>(size);
    return Ptr(at);
}

// The stack pool keeps at least one byte: a request of all that remains fails.
void *StackTake(uint32_t rounded) {
    ZoMemStack *s = ZoMemStackCurrent;
    if (rounded >= s->remaining)
        return nullptr;
    void *p = s->next;
    s->next += rounded;
    s->remaining -= rounded;
    return p;
}

uint32_t RoundStack(int size) {
    return (static_cast<uint32_t>(size) + 15) & ~15u;
}

// A piece from the engine heap (tracked: 16-aligned) or the system heap.
void *PieceTake(uint32_t bytes, uint32_t alignment) {
    if (zomem.heap)
        return ZoHeapAllocAligned(zomem.heap, bytes, alignment);
    return ZoSysAlloc(bytes);
}

// Back where it came from: a piece taken before the heap was installed goes
// back to the system heap, which ignores what is not its own.
void PieceRelease(void *p) {
    if (InHeap(p))
        ZoHeapFree(zomem.heap, p);
    else
        ZoSysFree(p);
}

void WriteTrailer(ZoMemBlockHeader *h, const char *file) {
    std::memcpy(Tail(h), kTailGuard, ZOMEM_GUARD_SIZE);
    std::strcpy(Tail(h) + ZOMEM_GUARD_SIZE, file);
}

void LinkAtHead(ZoMemBlockHeader *h) {
    h->next = zomem.liveHead;
    h->prev = nullptr;
    if (zomem.liveHead)
        zomem.liveHead->prev = h;
    zomem.liveHead = h;
}

void Unlink(ZoMemBlockHeader *h) {
    if (h->next)
        h->next->prev = h->prev;
    if (h->prev)
        h->prev->next = h->next;
    else if (h == zomem.liveHead)
        zomem.liveHead = h->next;
    h->next = h->prev = nullptr;
}

void CheckAbove32MB(void *result, int size) {
    if (Addr(result) + static_cast<uint32_t>(size) > kAddressLimit)
        ZO_DEBUGMSG("Warning - alloc > 32MB %d @ %d", size, static_cast<int>(Addr(result)));
}

// A tracked block; without room in the heaps a fatal report when asked, else 0.
void *TrackedAlloc(int size, const char *file, int line, bool fatal) {
    if (!file)
        file = "";
    if (size <= 0) {
        ZO_ERROR("Alloc failed %d requested at : %s (%d)", size, file, line);
        return nullptr;
    }
    if (zomem.externalCursor) {
        void *p = ExternalTake(size);
        if (!p)
            ZO_ERROR("External memory alloc of %d bytes failed at: %s (%d).", size, file, line);
        return p;
    }
    if (ZoMemStackCurrent)
        return StackTake(RoundStack(size));
    uint32_t bytes = PieceSize(size, file);
    void *piece = bytes > static_cast<uint32_t>(size) ? PieceTake(bytes, kPieceAlign) : nullptr;
    if (!piece) {
        ZO_DEBUGMSG("Alloc failed %d requested at : %s (%d)", size, file, line);
        if (fatal)
            ZO_ERROR("Alloc failed %d requested at : %s (%d)", size, file, line);
        return nullptr;
    }
    std::memset(piece, 0, bytes);
    zomem.total += size;
    ZoMemBlockHeader *h = static_cast<ZoMemBlockHeader *>(piece);
    h->size = size;
    std::memcpy(h->guard, kHeaderGuard, ZOMEM_GUARD_SIZE);
    WriteTrailer(h, file);
    h->sequence = zomem.counter++;
    h->line = line;
    LinkAtHead(h);
    uint8_t *result = Data(h);
    if (Addr(result) % 16)
        ZO_DEBUGMSG("Warning misaligned alloc ***************************************************");
    CheckAbove32MB(result, size);
    return result;
}

} // namespace

void *ZoMemAllocFileLine(int size, const char *file, int line) {
    return TrackedAlloc(size, file, line, true);
}

void *ZoMemTryAllocFileLine(int size, const char *file, int line) {
    return TrackedAlloc(size, file, line, false);
}

void ZoMemFreeFileLine(void *address, const char *file, int line) {
    if (!file)
        file = "";
    if (zomem.externalCursor) {
        ZO_ERROR("cannot free while memexternal active");
        return;
    }
    if (!address) {
        ZO_DEBUGMSG("Invalid Free attempted at : %s (%d)", file, line);
        return;
    }
    ZoMemBlockHeader *h = Header(address);
    char *tail = Tail(h);
    if (std::memcmp(tail, kTailGuard, ZOMEM_GUARD_SIZE) != 0)
        ZO_DEBUGMSG("Mem Block tail overwritten %s (%d) [ADDR:%08x]", file, line, Addr(tail));
    if (std::memcmp(h->guard, kHeaderGuard, ZOMEM_GUARD_SIZE) != 0)
        ZO_DEBUGMSG("Mem Block header overwritten %s (%d) [ADDR:%08x]", file, line, Addr(h->guard));
    if (!IsLive(h)) {
        ZO_DEBUGMSG("Attempted to free already free memory %s (%d)", file, line);
        return;
    }
    Unlink(h);
    zomem.total -= h->size;
    PieceRelease(h);
}

void *ZoMemReallocFileLine(void *address, int size, const char *file, int line) {
    if (!file)
        file = "";
    // Resizing nothing is an allocation, from whatever source is current.
    if (!address)
        return ZoMemAllocFileLine(size, file, line);
    if (zomem.externalCursor) {
        ZO_ERROR("cannot realloc while memexternal active");
        return nullptr;
    }
    if (size <= 0) {
        ZO_ERROR("Alloc failed %d requested at : %s (%d)", size, file, line);
        return nullptr;
    }
    if (ZoMemStackCurrent) {
        // The old contents move along: a piece of this pool spans at most up
        // to the pool's next free byte; a tracked block knows its size.
        ZoMemStack *s = ZoMemStackCurrent;
        uint8_t *old = static_cast<uint8_t *>(address);
        uint8_t *oldNext = s->next;
        uint8_t *p = static_cast<uint8_t *>(StackTake(RoundStack(size)));
        if (!p)
            return nullptr;
        uint32_t keep = 0;
        if (old >= reinterpret_cast<uint8_t *>(s + 1) && old < oldNext)
            keep = static_cast<uint32_t>(oldNext - old);
        else if (std::memcmp(Header(address)->guard, kHeaderGuard, ZOMEM_GUARD_SIZE) == 0)
            keep = static_cast<uint32_t>(Header(address)->size);
        std::memmove(p, old,
                     keep < static_cast<uint32_t>(size) ? keep : static_cast<uint32_t>(size));
        return p;
    }
    ZoMemBlockHeader *h = Header(address);
    // A released block has no piece to resize.
    if (!IsLive(h)) {
        ZO_DEBUGMSG("Alloc failed %d requested at : %s (%d)", size, file, line);
        return nullptr;
    }
    int32_t oldSize = h->size;
    uint32_t bytes = PieceSize(size, file);
    Unlink(h);
    ZoMemBlockHeader *n = nullptr;
    if (bytes > static_cast<uint32_t>(size)) {
        if (InHeap(h)) {
            // The engine heap cannot resize: a new piece, the data copied over.
            n = static_cast<ZoMemBlockHeader *>(PieceTake(bytes, kPieceAlign));
            if (n) {
                int32_t keep = oldSize < size ? oldSize : size;
                std::memcpy(n, h, sizeof(ZoMemBlockHeader) + keep);
                PieceRelease(h);
            }
        } else {
            n = static_cast<ZoMemBlockHeader *>(ZoSysRealloc(h, bytes));
        }
    }
    if (!n) {
        ZO_DEBUGMSG("Alloc failed %d requested at : %s (%d)", size, file, line);
        LinkAtHead(h);
        return nullptr;
    }
    if (size > oldSize)
        std::memset(Data(n) + oldSize, 0, size - oldSize);
    zomem.total += size - oldSize;
    n->size = size;
    n->line = line;
    WriteTrailer(n, file);
    LinkAtHead(n);
    return Data(n);
}

void *ZoMemAlloc(int size) {
    if (zomem.externalCursor)
        return ExternalTake(size);
    if (ZoMemStackCurrent) {
        void *p = StackTake(RoundStack(size));
        if (!p)
            ZO_ERROR("ZoMemAlloc : Failed to alloc %d bytes!", static_cast<int>(RoundStack(size)));
        return p;
    }
    void *p = size >= 0 ? PieceTake(static_cast<uint32_t>(size), 4) : nullptr;
    if (!p) {
        ZO_ERROR("ZoMemAlloc : Failed to alloc %d bytes!", size);
        return nullptr;
    }
    zomem.total += size;
    std::memset(p, 0, static_cast<uint32_t>(size));
    CheckAbove32MB(p, size);
    return p;
}

void ZoMemFree(void *address) {
    PieceRelease(address);
}

void ZoMemSetHeap(ZoHeap *h) {
    zomem.heap = h;
}

void ZoMemExternalSet(uint32_t *cursor, uint32_t *limit) {
    zomem.externalCursor = cursor;
    if (cursor && limit)
        zomem.externalLimit = *limit;
}

ZoMemStack *ZoMemStackCreate(int size) {
    // A negative capacity would let the pool run past its block.
    if (size < 0) {
        ZO_ERROR("Alloc failed %d requested at : %s (%d)", size, __FILE__, __LINE__);
        return nullptr;
    }
    ZoMemStack *installed = ZoMemStackCurrent;
    ZoMemStackCurrent = nullptr;
    ZoMemStack *s =
        static_cast<ZoMemStack *>(ZO_MALLOC(size + static_cast<int>(sizeof(ZoMemStack))));
    ZoMemStackCurrent = installed;
    if (!s)
        return nullptr;
    s->capacity = static_cast<uint32_t>(size);
    s->remaining = static_cast<uint32_t>(size);
    s->next = reinterpret_cast<uint8_t *>(s + 1);
    return s;
}

void ZoMemStackDestroy(ZoMemStack *pool) {
    if (!pool)
        return;
    // An installed pool that is gone must not serve again.
    if (pool == ZoMemStackCurrent)
        ZoMemStackCurrent = nullptr;
    ZO_FREE(pool);
}

char *ZoMemCheckTail() {
    if (!zomem.liveHead)
        return nullptr;
    char *tail = Tail(zomem.liveHead);
    if (std::memcmp(tail, kTailGuard, ZOMEM_GUARD_SIZE) != 0)
        ZO_DEBUGMSG("Mem Block tail overwritten (@%d) [%s(%d)]", static_cast<int>(Addr(tail)),
                    FileText(zomem.liveHead), zomem.liveHead->line);
    return tail;
}

void ZoMemDumpBlocks(int minimumSize) {
    for (ZoMemBlockHeader *h = zomem.liveHead; h; h = h->next) {
        if (h->size >= minimumSize)
            ZO_DEBUGMSG("Mem block not released %s(%d)[CNT:%d] ->%d bytes", FileText(h), h->line,
                        h->sequence, h->size);
        // A link into released pool memory cannot be followed.
        if (Addr(h->next) == ZOMEM_FREED_LINK) {
            ZO_ERROR("Next memlist pointer is duff");
            break;
        }
        if (h->next && Addr(h->next->next) == ZOMEM_FREED_LINK)
            ZO_ERROR("Next but one memlist pointer is duff");
    }
    ZO_DEBUGMSG("Total allocated memory %d", zomem.total);
}

void ZoMemFreeAll() {
    for (ZoMemBlockHeader *h = zomem.liveHead, *next; h; h = next) {
        next = h->next;
        zomem.total -= h->size;
        PieceRelease(h);
    }
    zomem.liveHead = nullptr;
}

int ZoMemInit() {
    ZO_WARNING("zomeminit is empty and someone just used it");
    return 0;
}
