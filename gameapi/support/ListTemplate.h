#pragma once
// The framework's intrusive lists (each listed record holds its links
// {next, prev}; the header keeps head, tail and count) and its fixed stack.
#include <cstdint>

#include "zoerror.h"

template <class T> struct CSListLink {
    T *next = nullptr;
    T *prev = nullptr;
};

// Head, tail and count of a list of T (each T derives from CSListLink<T>).
template <class T> struct CSListHeader {
    T *head = nullptr;
    T *tail = nullptr;
    int32_t count = 0;

    int AddTail(T *item) {
        CSListLink<T> *link = item;
        if (link->next || link->prev || head == item) {
            ZO_ERROR("CSListHeader::AddTail - Item already in a list");
            return count;
        }
        link->prev = tail;
        if (tail)
            static_cast<CSListLink<T> *>(tail)->next = item;
        else
            head = item;
        tail = item;
        return ++count;
    }
    void Remove(T *item) {
        CSListLink<T> *link = item;
        if (link->prev)
            static_cast<CSListLink<T> *>(link->prev)->next = link->next;
        else if (head == item)
            head = link->next;
        else
            return; // not in this list
        if (link->next)
            static_cast<CSListLink<T> *>(link->next)->prev = link->prev;
        else
            tail = link->prev;
        link->next = link->prev = nullptr;
        count--;
    }
    static T *Next(T *item) { return static_cast<CSListLink<T> *>(item)->next; }
    void Clear() {
        head = tail = nullptr;
        count = 0;
    }
};

// A stack of at most N entries; misuse is fatal.
template <class T, int N> struct CStack {
    T entries[N];
    int32_t count = 0;

    bool Push(const T &v) {
        if (count >= N) {
            ZO_ERROR("CStack::Push - Stack overflow!");
            return false;
        }
        entries[count++] = v;
        return true;
    }
    bool Pop(T *out) {
        if (count <= 0) {
            ZO_ERROR("CStack::Pop - Stack underflow!");
            return false;
        }
        *out = entries[--count];
        return true;
    }
    T Pop() {
        T v{};
        Pop(&v);
        return v;
    }
    T Top() const {
        if (count <= 0) {
            ZO_ERROR("CStack::top - Stack is empty!");
            return T{};
        }
        return entries[count - 1];
    }
    void Empty() { count = 0; }
};
