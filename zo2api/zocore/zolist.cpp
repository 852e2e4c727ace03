// List operations. Nothing here locks: a list shared between the main and the
// background thread is guarded by its owner through the lock hooks.
#include "zolist.h"

#include <cassert>

namespace {
ZoListNode *Node(const void *p) {
    return static_cast<ZoListNode *>(const_cast<void *>(p));
}
} // namespace

void ZoListAddTail(ZoList *list, void *node) {
    ZoListNode *n = Node(node);
    n->next = nullptr;
    n->prev = list->tail;
    if (list->tail)
        list->tail->next = n;
    else
        list->head = n;
    list->tail = n;
}

void ZoListAddHead(ZoList *list, void *node) {
    ZoListNode *n = Node(node);
    n->prev = nullptr;
    n->next = list->head;
    if (list->head)
        list->head->prev = n;
    else
        list->tail = n;
    list->head = n;
}

void ZoListInsertBefore(ZoList *list, void *position, void *node) {
    if (!position) {
        ZoListAddHead(list, node);
        return;
    }
    ZoListNode *pos = Node(position);
    ZoListNode *n = Node(node);
    n->next = pos;
    n->prev = pos->prev;
    if (pos->prev)
        pos->prev->next = n;
    else
        list->head = n;
    pos->prev = n;
}

void ZoListInsertAfter(ZoList *list, void *position, void *node) {
    if (!position) {
        ZoListAddTail(list, node);
        return;
    }
    ZoListNode *pos = Node(position);
    ZoListNode *n = Node(node);
    n->prev = pos;
    n->next = pos->next;
    if (pos->next)
        pos->next->prev = n;
    else
        list->tail = n;
    pos->next = n;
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
