#pragma once
// The joint scratch buffer of buffered joint evaluation.
#include <cstddef>
#include <cstdint>

struct ZoAnimJoint {
    float translate[3];
    float rotate[3]; // radians
    float scale[3];
};
static_assert(sizeof(ZoAnimJoint) == 36);

struct ZoAnimBuffer {
    int32_t inUse;       // joints written by the last evaluation
    int32_t capacity;    // joint records
    ZoAnimJoint *joints; // capacity records, 16-aligned
    uint8_t *flags;      // capacity bytes, one per joint
};
static_assert(sizeof(ZoAnimBuffer) == 16 && offsetof(ZoAnimBuffer, joints) == 8);

// The buffer the evaluation uses when given none (null before the first creation).
extern ZoAnimBuffer *&ZoAnimDefaultBuffer;

// Carves a buffer of n joints at *cursor (advanced past it, left unaligned
// after the flags) and makes it the default. The region's size is the caller's.
void ZoAnimBufferCreate(int n, uintptr_t *cursor);
