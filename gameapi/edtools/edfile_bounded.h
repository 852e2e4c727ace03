#pragma once
// A reader over the editor file layer that never reads past the bytes a
// file holds: once a read would, it and every later one give zeros and the
// reader stays truncated.
#include <cstdint>
#include <cstring>

#include "edfile.h"
#include "zomath.h"

struct EdfileBounded {
    int64_t left;
    bool truncated;
    bool Take(int64_t n) {
        if (truncated || left < n) {
            truncated = true;
            return false;
        }
        left -= n;
        return true;
    }
    int32_t Int() { return Take(4) ? edfileReadInt() : 0; }
    float Float() { return Take(4) ? edfileReadFloat() : 0.0f; }
    int16_t Short() { return Take(2) ? int16_t(edfileReadShort()) : int16_t(0); }
    int32_t Byte() { return Take(1) ? edfileReadByte() : 0; }
    void Bytes(void *out, int n) {
        if (Take(n))
            edfileRead(out, n);
        else
            std::memset(out, 0, size_t(n));
    }
    ZoVec Vec() {
        ZoVec v;
        v.x = Float(), v.y = Float(), v.z = Float();
        return v;
    }
    // Skips count entries of size bytes; false when the file ends first.
    bool Skip(int64_t count, int size) {
        for (int64_t i = 0; i < count; i++) {
            if (!Take(size))
                return false;
            for (int b = 0; b < size; b++)
                edfileReadUByte();
        }
        return true;
    }
};
