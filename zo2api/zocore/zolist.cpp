// List operations. Nothing here locks: a list shared between the main and the
// background thread is guarded by its owner through the lock hooks.
#include "zolist.h"

#include <cassert>

namespace {
ZoListNode *Node(const void *p) {
    return static_cast<ZoListNode *>(const_cast<void *>(p));
}

// Puts n between prev and next (either null at an end of the list).
void Link(ZoList *list, ZoListNode *n, ZoListNode *prev, ZoListNode *next) {
    n->prev = prev;
    n->next = next;
    if (prev)
        prev->next = n;
    else
        list->head = n;
    if (next)
        next->prev = n;
    else
        list->tail = n;
}
} // namespace

void ZoListAddTail(ZoList *list, void *node) {
    Link(list, Node(node), list->tail, nullptr);
}

void ZoListAddHead(ZoList *list, void *node) {
    Link(list, Node(node), nullptr, list->head);
}

void ZoListInsertBefore(ZoList *list, void *position, void *node) {
    if (!position) {
        ZoListAddHead(list, node);
        return;
    }
    ZoListNode *pos = Node(position);
    Link(list, Node(node), pos->prev, pos);
}

void ZoListInsertAfter(ZoList *list, void *position, void *node) {
    if (!position) {
        ZoListAddTail(list, node);
        return;
    }
    ZoListNode *pos = Node(position);
    Link(list, Node(node), pos, pos->next);
}

void ZoListRemove(ZoList *list, void *node) {
    ZoListNode *n = Node(node);
    if (n->next)
        n->next->prev = n->prev;
    else
        list->tail = n->prev;
    if (n->prev)
        n->prev->next = n->next;
    else
        list->head = n->next;
}

void *ZoListGetHead(const ZoList *list) {
    return list->head;
}

void *ZoListGetTail(const ZoList *list) {
    return list->tail;
}

void *ZoListGetNext(const ZoList *list, const void *node) {
    return node ? Node(node)->next : list->head;
}

void *ZoListGetPrev(const ZoList *list, const void *node) {
    return node ? Node(node)->prev : list->tail;
}

int ZoListCheck(const ZoList *list) {
    const ZoList *hdr = list;
    const ZoListNode *last = nullptr;
    int count = 0;
    // The assertion texts name these variables; keep them unspaced.
    // clang-format off
    for (const ZoListNode *ptr = hdr->head; ptr; ptr = ptr->next) {
        assert(ptr->prev==last);
        last = ptr;
        count++;
    }
    assert(last==hdr->tail);
    // clang-format on
    return count;
}
