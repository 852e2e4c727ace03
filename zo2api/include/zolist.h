#pragma once
// Intrusive doubly linked list with a separate head. A node is any record
// whose first two words are its links {next, prev}; a node is in at most one
// list at a time. The list functions take and return nodes as plain pointers
// so user records need no casts.

#include <cstddef>

struct ZoListNode {
    ZoListNode *next; // null at the tail
    ZoListNode *prev; // null at the head
};
static_assert(sizeof(ZoListNode) == 8);

struct ZoList {
    ZoListNode *head; // null when empty
    ZoListNode *tail; // null when empty
};
static_assert(sizeof(ZoList) == 8);
static_assert(offsetof(ZoList, tail) == 4);

void ZoListAddTail(ZoList *list, void *node);
void ZoListAddHead(ZoList *list, void *node);
// A null position adds at the head.
void ZoListInsertBefore(ZoList *list, void *position, void *node);
// A null position adds at the tail.
void ZoListInsertAfter(ZoList *list, void *position, void *node);
// Unlinks node; its own links are left as they were.
void ZoListRemove(ZoList *list, void *node);
void *ZoListGetHead(const ZoList *list);
void *ZoListGetTail(const ZoList *list);
void *ZoListGetNext(const ZoList *list, const void *node); // the head when node is null
void *ZoListGetPrev(const ZoList *list, const void *node); // the tail when node is null
// Walks the list asserting that the back links agree; returns the node count.
int ZoListCheck(const ZoList *list);
