// Class pools: a block comes from the pool's free list, else from the big
// buffer's top; blocks go back to the free list and to the big buffer only
// when the game rewinds its top. Every take is one read-modify-write of a
// pool header and of the shared top cell, done under the lock hooks so that
// a load on the background thread is never suspended half-way through one.
#include "gameapi/gui/guimaker/guipool.h"

#include <cstring>

#include "gameapi/gui/guimaker/guimaker.h"
#include "zoscoped.h"
#include "zothread.h"
#include "zostring.h"

const char *const GUITypeNames[GUITYPE_COUNT] = {
    "done",       "action",     "font",      "image", "movie",   "icon",        "style",
    "window",     "text",       "button",    "list",  "query",   "namedlist",   "named",
    "windowlist", "actionlist", "querylist", "input", "display", "interaction", "databank"};

void GUIListAssert(bool ok, const char *what) {
    if (!ok)
        ZoAssert(__FILE__, __LINE__, what);
}

void *GUIBigAlloc(GUIBigBufferPool *pool, uint32_t n) {
    ZoScopedLock lock;
    if (!pool || !pool->top) {
        ZO_ERROR("Uninitialised Memory Pool");
        return nullptr;
    }
    // While a dataset load on the background thread holds the top, the main
    // thread takes nothing from it.
    if (GuiMaker.backgroundLoad && !bgOnThread)
        return nullptr;
    const uint32_t aligned = (*pool->top + 15u) & ~15u;
    if (aligned < *pool->top || aligned > pool->end || n >= pool->end - aligned)
        return nullptr;
    *pool->top = aligned + n;
    void *block = reinterpret_cast<void *>(static_cast<uintptr_t>(aligned));
    std::memset(block, 0, n);
    pool->used += n;
    pool->left = pool->end - *pool->top;
    return block;
}

void GUIPoolInit(GUIPool *pool, int32_t blockSize) {
    std::memset(pool, 0, sizeof *pool);
    pool->blockSize = blockSize;
}

void GUIPoolReset(GUIPool *pool) {
    ZoScopedLock lock;
    pool->freeList = nullptr;
    pool->taken = pool->inUse = pool->free = 0;
}

void GUIPoolForgetFrom(GUIPool *pool, uintptr_t mark) {
    ZoScopedLock lock;
    void **link = &pool->freeList;
    while (void *b = *link) {
        void *next;
        std::memcpy(&next, b, sizeof next);
        if (reinterpret_cast<uintptr_t>(b) >= mark) {
            *link = next;
            pool->free--;
            pool->taken--;
        } else {
            link = static_cast<void **>(b);
        }
    }
}

void *GUIPoolTake(GUIPool *pool, int32_t classSize) {
    if (pool->blockSize != classSize) {
        ZO_ERROR("Pool block size does not match size of class!");
        return nullptr;
    }
    ZoScopedLock lock;
    if (void *b = pool->freeList) {
        std::memcpy(&pool->freeList, b, sizeof(void *));
        std::memset(b, 0, size_t(pool->blockSize));
        pool->inUse++;
        pool->free--;
        return b;
    }
    if (pool->limit && pool->taken >= pool->limit)
        return nullptr;
    void *b = GUIBigAlloc(pool->source, uint32_t(pool->blockSize));
    if (b) {
        pool->taken++;
        pool->inUse++;
    }
    return b;
}

void GUIPoolGive(GUIPool *pool, void *block) {
    ZoScopedLock lock;
    pool->inUse--;
    pool->free++;
    std::memcpy(block, &pool->freeList, sizeof(void *));
    pool->freeList = block;
}
