#pragma once
// Fixed-capacity stack of the physics toolkit, kept on the caller's stack by
// the tree walkers. A push onto a full stack is fatal ("Stack Overflow"), a
// pop from an empty one too ("Stack Underflow"); after the report the push is
// dropped and the pop answers a default value.
#include <cstdint>

void ZoStackOverflow();  // reports "Stack Overflow"
void ZoStackUnderflow(); // reports "Stack Underflow"

template <class T, int N> struct ZoStack {
    T items[N];
    int count = 0;

    bool IsEmpty() const { return count == 0; }
    void Push(const T &v) {
        if (count >= N) {
            ZoStackOverflow();
            return;
        }
        items[count++] = v;
    }
    T Pop() {
        if (count <= 0) {
            ZoStackUnderflow();
            return T();
        }
        return items[--count];
    }
};
