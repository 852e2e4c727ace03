#pragma once
// The animation buffer: the decoded channel values of every joint of one
// object between decoding and matrix building. Decode one animation into it
// (set mode), further ones on top (blend mode), add joint modifiers, then
// build the joint matrices. An object with more joints than the buffer
// holds is refused with a warning; a decode of a subtree leaves the other
// joints' values as they were.
#include <cstddef>
#include <cstdint>

#include "zohgobjeval.h"

struct ZoAnimJoint {
    float translate[3];
    float rotate[3]; // radians
    float scale[3];
};
static_assert(sizeof(ZoAnimJoint) == 36);

struct ZoAnimBuffer {
    int32_t inUse;       // the joint count of the last decode
    int32_t capacity;    // joint records
    ZoAnimJoint *joints; // capacity records, 16-aligned
    uint8_t *flags;      // capacity bytes, one per joint: node flags
};
static_assert(sizeof(ZoAnimBuffer) == 16 && offsetof(ZoAnimBuffer, joints) == 8);

// The buffer the evaluation uses when given none (null before the first creation).
extern ZoAnimBuffer *&ZoAnimDefaultBuffer;

// Carves a buffer of n joints at *cursor (advanced past it, left unaligned
// after the flags) and makes it the default. The region's size is the caller's.
void ZoAnimBufferCreate(int n, uintptr_t *cursor);

// The joints of first's subtree: [first, *end).
int ZoAnimBufferSubtreeEnd(const ZoHGobj *obj, int first);

// mode non-zero: set, 0: blend by weight; time is a 1-based frame. False
// when the object does not fit the buffer.
bool ZoAnimBufferDecodeV3(ZoAnimBuffer *buffer, const ZoAnimV3 *anim, int mode, int first,
                          const ZoHGobj *obj, float *root, float time, float weight);
bool ZoAnimBufferDecode(ZoAnimBuffer *buffer, const void *anim, int mode, int first,
                        const ZoHGobj *obj, float time, float weight);
void ZoAnimBufferSet2(ZoAnimBuffer *buffer, const ZoAnimData2 *anim, int first, const ZoHGobj *obj,
                      float time);
void ZoAnimBufferBlend2(ZoAnimBuffer *buffer, const ZoAnimData2 *anim, int first,
                        const ZoHGobj *obj, float time, float weight);
bool ZoAnimBufferMix2(ZoAnimBuffer *buffer, const ZoAnimData2 *anim, int mode, int first,
                      const ZoHGobj *obj, float time, float weight);
void ZoAnimBufferApplyMods(ZoAnimBuffer *buffer, const ZoHGobj *obj, int modCount,
                           const ZoJointMod *mods);

void ZoAnimBufferToJointsAdj(ZoAnimBuffer *buffer, const ZoHGobj *obj, VuMtx *out,
                             const void *animA, const void *animB, ZoHGobjEvalHook hook,
                             const float *third, void *hookData, float weight, const VuMtx *adjust,
                             const int16_t *adjustIds, int adjustCount, const float *rootA,
                             const float *rootB);
void ZoAnimBufferToJoints(ZoAnimBuffer *buffer, const ZoHGobj *obj, VuMtx *out, const void *anim,
                          ZoHGobjEvalHook hook, const float *third, void *hookData);
void ZoAnimBufferToJoints2(ZoAnimBuffer *buffer, const ZoHGobj *obj, VuMtx *out, const void *anim,
                           ZoHGobjEvalHook hook, const float *third, void *hookData);
void ZoAnimBufferToJointsPivot(ZoAnimBuffer *buffer, const ZoHGobj *obj, VuMtx *out,
                               const void *anim, ZoHGobjEvalHook hook, float *pivot, void *hookData,
                               float weight, const float *rootA, const float *rootB);
void ZoHGobjEvalAnimBuffered(const ZoHGobj *obj, const void *anim, int modCount,
                             const ZoJointMod *mods, VuMtx *out, ZoHGobjEvalHook hook,
                             void *hookData, float time);
void ZoHGobjEvalAnimBlend2Root_buff(); // no longer supported: fatal
void ZoHGobjEvalAnim2Rootx();          // no longer supported: fatal
