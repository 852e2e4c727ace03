// Where definitions and their records live: the definition pool's free and
// used lists, the move of a finished definition's records into a block of
// its own, and the release of definitions and their assets. A move is laid
// out and checked against the buffer before anything is copied, so a
// refused move leaves the definition whole in the shared pools.
#include <cstring>

#include "gameapi/charsys/charbase_local.h"
#include "zoanim.h"
#include "zoerror.h"
#include "zohgobj.h"
#include "zodll.h"
#include "zomem.h"
#include "zostring.h"
#include "zothread.h"

namespace {

// Rounds up to the next multiple of 4: 13 becomes 16, and 16 stays 16.
uint32_t Align4(uint32_t v) {
    return (v + 3) & ~3u;
}

// Keeps the low 32 bits of an address, the form in which cursors, part offsets and loadInfo are
// held here.
uint32_t Word(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// One part of the block: the definition's array pointer and its bytes.
struct Part {
    void **pointer;
    uint32_t bytes;
    uint32_t at; // in the new block
};

constexpr int kParts = 12;

// Takes the address of the definition's pointer field, not its value, so the move can later read
// the old array through it and then overwrite it. A negative count is treated as zero bytes.
template <class T> Part PartOf(T **pointer, int count) {
    return {reinterpret_cast<void **>(pointer), uint32_t(count > 0 ? count : 0) * sizeof(T), 0};
}

// The twelve parts in block order, laid out from start; returns the end.
uint32_t Layout(CHARDEF *def, Part (&parts)[kParts], uint32_t start) {
    parts[0] = PartOf(&def->strings, def->stringBytes);
    parts[1] = PartOf(&def->groups, def->groupCount);
    parts[2] = PartOf(&def->entries, def->entryCount);
    parts[3] = PartOf(&def->animFiles, def->animFileCount);
    parts[4] = PartOf(&def->poiDefs, def->poiDefCount);
    parts[5] = PartOf(&def->jointDefs, def->jointDefCount);
    parts[6] = PartOf(&def->activePois, def->activePoiCount);
    parts[7] = PartOf(&def->activeSems, def->activeSemCount);
    parts[8] = PartOf(&def->animFlagSets, def->animFlagSetCount);
    parts[9] = PartOf(&def->nextAnims, def->nextAnimCount);
    parts[10] = PartOf(&def->sfxs, def->sfxCount);
    parts[11] = PartOf(&def->layers, def->layerCount);
    // The sum runs in 64 bits so that large counts cannot wrap round and look like a small block;
    // an end past 32 bits comes back as 0xFFFFFFFF. Each part starts on a 4-byte boundary: with
    // start 0x1000 and 5 string bytes, the strings end at 0x1005 and the groups begin at 0x1008.
    // An empty part still gets an address, though it takes no space of its own.
    uint64_t at = start;
    for (Part &p : parts) {
        at = (at + 3) & ~uint64_t(3);
        p.at = static_cast<uint32_t>(at);
        at += p.bytes;
    }
    return at > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(at);
}

} // namespace

// Moves the head of the free list to the front of the used list, or returns null when the pool is
// empty. Only the links and the in-use flag change, so other fields still hold what the last use
// left in them.
CHARDEF *CharBaseTakeDef() {
    CharBaseState &s = CharBase;
    CHARDEF *def = s.freeDefs;
    if (!def)
        return nullptr;
    s.freeDefs = def->next;
    def->prev = nullptr;
    def->next = s.usedDefs;
    if (s.usedDefs)
        s.usedDefs->prev = def;
    s.usedDefs = def;
    def->flags |= CHARDEF_IN_USE;
    return def;
}

int charbaseRelocateCharDef(CHARDEF *def, uint32_t *cursor, uint32_t end) {
    if (!def || !cursor)
        return 0;
    Part parts[kParts];
    const uint32_t start = Align4(*cursor);
    const uint32_t blockEnd = Layout(def, parts, start);
    // A refusal here has written nothing, and the caller's cursor has not moved. With end at
    // 0x1100 and blockEnd at 0x1120, the message reports 32 bytes.
    if (blockEnd > end || blockEnd < start) {
        ZoError("Inufficient buffer size for CHARDEF relocation - needs at least an extra %d "
                "bytes",
                static_cast<int>(blockEnd - end));
        return 0;
    }
    for (const Part &p : parts)
        if (p.bytes)
            ZoMemCopy(reinterpret_cast<void *>(static_cast<uintptr_t>(p.at)), *p.pointer,
                      static_cast<int>(p.bytes));
    ZoLockHook();
    for (const Part &p : parts) {
        // The old array must be filled while the field still points to it; after the next
        // statement the same memset would wipe the new copy.
        if (p.bytes)
            std::memset(*p.pointer, 0xFF, p.bytes);
        *p.pointer = reinterpret_cast<void *>(static_cast<uintptr_t>(p.at));
    }
    *cursor = Align4(blockEnd);
    // A non-null blockStart marks the definition as moved out of the pools, which
    // charbaseReleaseCharDef requires.
    def->blockStart = reinterpret_cast<void *>(static_cast<uintptr_t>(start));
    def->blockEnd = reinterpret_cast<void *>(static_cast<uintptr_t>(*cursor));
    ZoUnlockHook();
    return 1;
}

// Returns a definition to the free list without freeing its block or its assets. It must have been
// relocated, have a use count of zero and still be marked in use; otherwise it stays where it is
// and an error is logged.
void charbaseReleaseCharDef(CHARDEF *def) {
    if (!def)
        return;
    if (!def->blockStart) {
        ZoError("Destroying a chardef with pooled data will not free the data");
        return;
    }
    if (def->useCount) {
        ZoError("Destroying a chardef which is still referenced will not release its asset data");
        return;
    }
    if (!(def->flags & CHARDEF_IN_USE)) {
        ZoError("Attempted to release an already free CHARDEF");
        return;
    }
    CharBaseState &s = CharBase;
    // No previous link means this is the head of the used list, so the head itself has to move on.
    if (def->prev)
        def->prev->next = def->next;
    else
        s.usedDefs = def->next;
    if (def->next)
        def->next->prev = def->prev;
    def->flags &= ~CHARDEF_IN_USE;
    def->prev = nullptr;
    def->next = s.freeDefs;
    s.freeDefs = def;
}

void charbaseRelocateAssets(CHARDEF *def, uint32_t *cursor, uint32_t end) {
    if (!def || !cursor)
        return;
    const char *name = def->strings ? def->strings + def->name : "";
    // The asset range opens at the cursor as passed in; assetEnd is written only once the model
    // and every animation have fitted.
    def->assetStart = reinterpret_cast<void *>(static_cast<uintptr_t>(*cursor));
    if (def->model) {
        ZoHGobj *copy = ZoHGobjRelocate(def->model, cursor);
        if (*cursor > end) {
            ZoError("Insufficient buffer space to relocate char type \"%s\"", name);
            return;
        }
        // The old model is destroyed only after its copy exists and the end check has passed, so
        // an early return leaves def->model as it was.
        ZoHGobjDestroy(def->model);
        def->model = copy;
    }
    for (int i = 0; i < def->animFileCount; i++) {
        CHARANIMFILE &f = def->animFiles[i];
        if (!f.data)
            continue;
        // loadInfo holds the image's address as a 32-bit number. It is widened into a local so
        // that the relocate call can change it, and the result is then stored back.
        void *image = reinterpret_cast<void *>(static_cast<uintptr_t>(f.loadInfo));
        f.data = static_cast<ZoAnimData *>(ZoAnimDataRelocate(&image, cursor));
        f.loadInfo = Word(image);
        if (*cursor > end) {
            ZoError("Insufficient buffer space to relocate animdata for char type \"%s\"", name);
            return;
        }
    }
    def->assetEnd = reinterpret_cast<void *>(static_cast<uintptr_t>(*cursor));
}

// Drops one reference and returns how many remain. Going from 2 to 1 leaves the assets alone;
// going from 1 to 0 clears the animation pointers and destroys the model. Zero is also returned
// for a null or unreferenced definition, so it does not prove that this call released anything.
int charbaseReleaseAssets(CHARDEF *def) {
    if (!def || def->useCount <= 0)
        return 0;
    def->useCount--;
    if (def->useCount == 0) {
        for (int i = 0; i < def->animFileCount; i++)
            def->animFiles[i].data = nullptr;
        if (def->model)
            ZoHGobjDestroy(def->model);
        def->model = nullptr;
    }
    return def->useCount;
}

int charbaseReleaseAssetsByName(const char *name) {
    if (!name)
        return -1;
    // New definitions join the front of the used list, so if two share a name, the one taken most
    // recently loses the reference. Returns -1 when nothing matches, which keeps that case apart
    // from a count of 0.
    for (CHARDEF *def = CharBase.usedDefs; def; def = def->next)
        if (def->strings && ZoStrICmp(def->strings + def->name, name) == 0)
            return charbaseReleaseAssets(def);
    return -1;
}
