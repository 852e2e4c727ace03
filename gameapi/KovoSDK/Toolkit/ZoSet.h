#pragma once
// Fixed-capacity sorted set of the physics toolkit: a u16 count, a u16
// capacity and a caller-given array, kept sorted by Less and searched by
// binary search. Inserting into a full set is fatal ("Set Overflow"), even
// for an element that is present already.
#include <cstdint>

void ZoSetOverflow(); // reports "Set Overflow"

template <class T, class Less> struct ZoSet {
    uint16_t count;
    uint16_t capacity;
    T *array;

    void Init(T *storage, uint16_t cap) {
        count = 0;
        capacity = cap;
        array = storage;
    }
    // First index whose element is not below v.
    int LowerBound(const T &v) const {
        int lo = 0, hi = count;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (Less()(array[mid], v))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    // Index of v, or -1.
    int Find(const T &v) const {
        int i = LowerBound(v);
        return i < count && !Less()(v, array[i]) ? i : -1;
    }
    // Index of v after the insertion (the existing one when present); -1
    // when the set is full.
    int Insert(const T &v) {
        if (count >= capacity) {
            ZoSetOverflow();
            return -1;
        }
        int i = LowerBound(v);
        if (i < count && !Less()(v, array[i]))
            return i;
        for (int j = count; j > i; --j)
            array[j] = array[j - 1];
        array[i] = v;
        ++count;
        return i;
    }
    void RemoveAt(int i) {
        for (int j = i; j + 1 < count; ++j)
            array[j] = array[j + 1];
        --count;
    }
};

// Addresses compared as unsigned words.
struct ZoSetPtrLess {
    template <class P> bool operator()(P a, P b) const { return uintptr_t(a) < uintptr_t(b); }
};
