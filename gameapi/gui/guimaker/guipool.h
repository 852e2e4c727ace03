#pragma once
// The interface's memory: the big-buffer pool record it bumps, the class
// pools of fixed-size blocks each databank keeps per class, the intrusive
// lists and the fixed stack of the framework, and the type-name table.
#include <cstdint>
#include <new>
#include <utility>

#include "gameapi/support/ListTemplate.h"
#include "zoerror.h"

// The big buffer as the interface sees it: the game's top cell and end.
struct GUIBigBufferPool {
    uint32_t *top; // the big buffer's top cell (shared with the game's allocator); null: unset
    uint32_t end;  // address after the big buffer
    uint32_t used; // bytes taken through this record
    uint32_t left; // bytes between the top and the end at the last take
};
static_assert(sizeof(GUIBigBufferPool) == 16);

// One class's pool of one databank.
struct GUIPool {
    GUIBigBufferPool *source;
    void *freeList; // first free block; each free block's first word links the next
    int32_t taken;  // blocks taken from the source
    int32_t prefill;
    int32_t limit; // 0: no limit
    int32_t blockSize;
    int32_t inUse;
    int32_t free;
};
static_assert(sizeof(GUIPool) == 32);

class MemoryPoolAllocator {
  public:
    GUIPool *m_pool = nullptr; // the pool the block came from; null: not from a pool
};

// n bytes of the big buffer at its 16-aligned top, zero-filled; null when n
// is not below the room left. Never suspended half-way (lock hooks).
void *GUIBigAlloc(GUIBigBufferPool *pool, uint32_t n);
void GUIPoolInit(GUIPool *pool, int32_t blockSize);
void GUIPoolReset(GUIPool *pool);                    // drops every block with its memory
void *GUIPoolTake(GUIPool *pool, int32_t classSize); // a zeroed block or null
void GUIPoolGive(GUIPool *pool, void *block);
// Drops the free blocks at or above mark, whose memory the big buffer's
// owner takes back (a level's memory released to the pool mark).
void GUIPoolForgetFrom(GUIPool *pool, uintptr_t mark);

template <class T, class... A> T *GUINew(GUIPool *pool, A &&...args) {
    void *b = GUIPoolTake(pool, int32_t(sizeof(T)));
    if (!b)
        return nullptr;
    T *o = new (b) T(std::forward<A>(args)...);
    o->m_pool = pool;
    return o;
}

// Runs the destructor without freeing and gives the block back to its pool.
template <class T> void GUIDelete(T *o) {
    if (!o)
        return;
    GUIPool *p = o->m_pool;
    if (!p) {
        ZO_ERROR("Can not delete. MemPool pointer not set!");
        return;
    }
    o->~T();
    GUIPoolGive(p, o);
}

void GUIListAssert(bool ok, const char *what);

// The framework's intrusive list (T derives from CSListLink<T>), checked
// before and after every change: a corrupt list stops the program.
template <class T> struct GUICheckedList : CSListHeader<T> {
    using CSListHeader<T>::head;
    using CSListHeader<T>::tail;
    using CSListHeader<T>::count;

    static CSListLink<T> *Link(T *t) { return t; }
    int Check() const {
        GUIListAssert(!head || !Link(head)->prev, "head->prev==NULL");
        GUIListAssert(!tail || !Link(tail)->next, "tail->next==NULL");
        int cnt = 0;
        T *prev = nullptr;
        for (T *t = head; t && cnt <= count; t = Link(t)->next, cnt++) {
            GUIListAssert(Link(t)->prev == prev, "link->prev==prev");
            prev = t;
        }
        GUIListAssert(prev == tail, "prev==tail");
        GUIListAssert(cnt == count, "count==m_count");
        return cnt;
    }
    void InsertAfter(T *after, T *t) { // after null: at the head
        const int before = Check();
        Link(t)->prev = after;
        Link(t)->next = after ? Link(after)->next : head;
        if (Link(t)->next)
            Link(Link(t)->next)->prev = t;
        else
            tail = t;
        if (after)
            Link(after)->next = t;
        else
            head = t;
        count++;
        GUIListAssert(before - Check() == -1, "cnt==-1");
    }
    void Append(T *t) { InsertAfter(tail, t); }
    void Remove(T *t) {
        const int before = Check();
        if (Link(t)->prev)
            Link(Link(t)->prev)->next = Link(t)->next;
        else
            head = Link(t)->next;
        if (Link(t)->next)
            Link(Link(t)->next)->prev = Link(t)->prev;
        else
            tail = Link(t)->prev;
        Link(t)->next = Link(t)->prev = nullptr;
        count--;
        GUIListAssert(before - Check() == 1, "cnt==1");
    }
    bool Holds(const T *t) const {
        for (T *i = head; i; i = Link(i)->next)
            if (i == t)
                return true;
        return false;
    }
    void Empty() { this->Clear(); }
};

// Type codes: the type-name table's indexes.
enum GUIType : int {
    GUITYPE_DONE,
    GUITYPE_ACTION,
    GUITYPE_FONT,
    GUITYPE_IMAGE,
    GUITYPE_MOVIE,
    GUITYPE_ICON,
    GUITYPE_STYLE,
    GUITYPE_WINDOW,
    GUITYPE_TEXT,
    GUITYPE_BUTTON,
    GUITYPE_LIST,
    GUITYPE_QUERY,
    GUITYPE_NAMEDLIST,
    GUITYPE_NAMED,
    GUITYPE_WINDOWLIST,
    GUITYPE_ACTIONLIST,
    GUITYPE_QUERYLIST,
    GUITYPE_INPUT,
    GUITYPE_DISPLAY,
    GUITYPE_INTERACTION,
    GUITYPE_DATABANK,
    GUITYPE_COUNT
};
extern const char *const GUITypeNames[GUITYPE_COUNT];
