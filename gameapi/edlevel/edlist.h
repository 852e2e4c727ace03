#pragma once
// The editor's lists (the framework's templates) and its small fixed stack.
#include <cstdint>

#include "gameapi/gamelib/ListTemplate.h"
#include "zoerror.h"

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
    T *Top() { return count ? &entries[count - 1] : nullptr; }
};
