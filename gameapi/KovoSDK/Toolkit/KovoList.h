#pragma once
// Intrusive doubly linked lists of the physics engine: any record with next
// and prev links, reached from a head pointer.

// The links of a list member that derives from it.
template <class T> struct ListNode {
    T *next = nullptr;
    T *prev = nullptr;
};

template <class T> void KovoListPush(T **head, T *item) {
    item->prev = nullptr;
    item->next = *head;
    if (*head)
        (*head)->prev = item;
    *head = item;
}

template <class T> void KovoListUnlink(T **head, T *item) {
    if (item->prev)
        item->prev->next = item->next;
    else if (*head == item)
        *head = item->next;
    if (item->next)
        item->next->prev = item->prev;
    item->next = item->prev = nullptr;
}

// Appends a whole list at the tail, order kept.
template <class T> void KovoListAppend(T **head, T *list) {
    if (!list)
        return;
    if (!*head) {
        *head = list;
        return;
    }
    T *tail = *head;
    while (tail->next)
        tail = tail->next;
    tail->next = list;
    list->prev = tail;
}
