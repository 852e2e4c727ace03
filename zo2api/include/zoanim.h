#pragma once
// Animation data in its three generations, told apart by their first word:
// the old format (32-frame blocks, each with its own nodes, curves and keys),
// the new format (one curve per node and channel, indexed by block through
// presence masks) and V3 data (sampled channels packed into a bit stream).
// Loaders relocate images in place and check every count, table and key
// index an evaluation can reach against the image; data that does not fit is
// refused with a warning and gives null. Times are float frames from 1.
#include <cstddef>
#include <cstdint>

#include "zofile.h"

// Format tags (first word of an image).
constexpr uint32_t ZOANIM_ANI3 = 0x414E4933, ZOANIM_ANI4 = 0x414E4934, ZOANIM_ANI5 = 0x414E4935;
constexpr uint32_t ZOANIM_FORMAT_OLD = 1, ZOANIM_FORMAT_NEW = 2;
// The constant that marks an old-stream channel with a curve (0x7F7FFFFF).
constexpr float ZOANIM_CURVE_MARK = 3.40282347e+38f;

// Node flags (old node word, new-format flag byte, V3 presence byte).
constexpr uint32_t ZOANIM_ROT = 1, ZOANIM_TRANS = 2, ZOANIM_SCALE = 8, ZOANIM_SCALECOMP = 16,
                   ZOANIM_ORIENT = 32, ZOANIM_ROOTSCALE = 64;
// Old curve flags.
constexpr uint32_t ZOANIM_CURVE_STEP = 1, ZOANIM_CURVE_NEAREST = 2;
constexpr int ZOANIM_JOINT_CHANNELS = 9; // translation x y z, rotation x y z, scale x y z

enum ZoAnimKeyType : uint8_t {
    ZOANIMKEYTYPE_NONE = 0,
    ZOANIMKEYTYPE_HERMITE = 1,
    ZOANIMKEYTYPE_PACKED = 2,
    ZOANIMKEYTYPE_STEP = 3,
    ZOANIMKEYTYPE_BOOLEAN = 4,
    ZOANIMKEYTYPE_PACKED_LONG = 5,
    ZOANIMKEYTYPE_PACKED_OFFSET = 6,
};

// At the start of old-format, new-format and ANI3 images.
struct ZoAnimImageHeader {
    uint32_t format; // 1, 2 or ANI3; a loaded new-format image: its size in bytes
    uint32_t base;   // address written at; after a load, the image's own address
    uint32_t record; // address of the ZoAnimData record
};
static_assert(sizeof(ZoAnimImageHeader) == 12);

// ---- Old format ----

struct ZoAnimKey {
    float frame; // absolute, from 1
    float recip; // 1 / frame distance to the next key
    float tangent;
    float value;
};
static_assert(sizeof(ZoAnimKey) == 16);

struct ZoAnimCurve {
    uint32_t mask;   // bit i: a key at frame i + 1 of the block
    ZoAnimKey *keys; // keyCount, in frame order
    int32_t keyCount;
    uint32_t flags; // ZOANIM_CURVE_...
};
static_assert(sizeof(ZoAnimCurve) == 16 && offsetof(ZoAnimCurve, keyCount) == 8);

struct ZoAnimNode {
    uint32_t flags;       // node flags
    float *constants;     // channels values
    ZoAnimCurve **curves; // channels entries; null: the channel is constant
    uint8_t channels;
    uint8_t spare[3];
};
static_assert(sizeof(ZoAnimNode) == 16 && offsetof(ZoAnimNode, channels) == 12);

struct ZoAnimBlock {
    int32_t nodeCount;
    int32_t curveCount;
    ZoAnimNode **nodes;     // nodeCount entries, null: no node
    ZoAnimKey *keyPool;     // all keys, when read from a stream
    ZoAnimCurve *curvePool; // all curves, when read from a stream
};
static_assert(sizeof(ZoAnimBlock) == 20);

struct ZoAnimData {
    float frames; // from 1
    char *name;   // or null
    int32_t blockCount;
    ZoAnimBlock **blocks; // blockCount entries; made here: the record's own tail
};
static_assert(sizeof(ZoAnimData) == 16);

// ---- New format ----

struct ZoAnimCurve2 {
    uint32_t *masks;    // one per block
    uint16_t *firstKey; // one per block: the block's first key index
    uint8_t *keys;      // laid out by the key type
};
static_assert(sizeof(ZoAnimCurve2) == 12);

struct ZoAnimData2 {
    float frames;
    int16_t nodeCount;
    int16_t channels; // per node
    int16_t blockCount;
    int16_t spare;
    uint32_t *channelTable; // node-major: the constant's bits, or a ZoAnimCurve2 address
    uint8_t *keyTypes;      // one per channel entry
    int8_t *nodeFlags;      // one per node
};
static_assert(sizeof(ZoAnimData2) == 24 && offsetof(ZoAnimData2, channelTable) == 12);

// ---- V3 ----

struct ZoAnimV3 {
    uint32_t tag; // ANI4 or ANI5
    uint16_t nodeCount;
    uint16_t sampleCount;
    uint16_t rowStride; // bytes; one row per 4 samples
    uint16_t frameCount;
    uint16_t channels; // per node
    uint16_t firstFrame;
    uint8_t endOffset; // end-sample offset of the end jump
    uint8_t constBias; // added to constant indices by the node evaluation
    uint8_t spare[6];
    uint32_t moved; // moved with the data, not otherwise read
    float constOffset;
    float constScale;
    float *pairs;         // scale, offset per packed channel
    uint16_t *constants;  // constant table
    uint16_t *codes;      // nodeCount x channels, then one flag byte per channel
    uint8_t *stream;      // packed rows
    uint8_t *presence;    // one per node; the data ends with them
    uint32_t relocated56; // relocated, not otherwise read
};
static_assert(sizeof(ZoAnimV3) == 60 && offsetof(ZoAnimV3, moved) == 24 &&
              offsetof(ZoAnimV3, pairs) == 36 && offsetof(ZoAnimV3, presence) == 52);

// A position in old- or new-format data (V3: the frame only).
struct ZoAnimTime {
    float frame;     // clamped
    float blockTime; // frame - 32 x block
    int32_t block;
    uint32_t keyMask; // low 8 bits used
    int32_t maskByte; // 0-3
    int32_t frameBit; // floor(blockTime) - 1
};
static_assert(sizeof(ZoAnimTime) == 24);

// Radians to ZoAngle units (x 10430.378, truncated toward zero); a value
// beyond the integers, or no number, gives 0 rather than an undefined
// conversion.
inline int ZoAnimToAngle(float radians) {
    const float units = radians * 10430.378f;
    return units > -2147483520.0f && units < 2147483520.0f ? int(units) : 0;
}

// ---- Start-up ----

// Fills the bit-count table, marks the system started and carves the default
// joint buffer of count joints at *poolTop (advanced).
void ZoAnimInit(int count, uint32_t *poolTop, uint32_t poolEnd);
int ZoAnimStarted();
extern uint8_t (&ZoAnimBitCount)[256]; // entry i: the set bits of i

// ---- Loading ----

// Loads a file at *cursor rounded up to 16 (at most end - cursor bytes) and
// prepares it; the cursor ends past it. *image receives where the image
// begins (ANI5: its V3 data). Null, with a warning, when missing or refused.
void *ZoAnimDataLoadNamedEx(const char *name, uint32_t *cursor, uint32_t end, void **image);
void *ZoAnimDataLoadNamed(const char *name, uint32_t *cursor, uint32_t end);
// Prepares an image of size bytes at *image (new format, ANI3 or ANI4): the
// new-format record, for ANI3 the record its header addresses, for ANI4 the
// data. Other first words are refused (fatal for old-format and ANI5 images).
void *ZoAnimData2LoadBuff(int size, void **image);
// Loads an old-format image; its record, or null (fatal report) on failure.
ZoAnimData *ZoAnimDataLoadBuff(const char *name, uint32_t *cursor, uint32_t end);
// Relocates a new-format record or V3 data in place (null for 0).
void *ZoAnimDataFixUp(uint32_t stored, uint32_t difference);
// The same for an untrusted image in [lo, hi): null, with a warning, when
// anything an evaluation reads would lie outside.
void *ZoAnimDataFixUpWithin(uint32_t stored, uint32_t difference, const void *lo, const void *hi);
// Relocates V3 data ("ANI4": base added to offsets 36-56) or an "ANI3" image
// in place; other formats ("ANI5" included) are left as they are.
void ZoAnimV3FixUp(void *data, uint32_t base);
// Whether every address that fixed-up data holds lies in [lo, hi).
bool ZoAnimV3Within(const void *data, const void *lo, const void *hi);
// The fix-up of an untrusted image: false, with nothing written, when it
// would write outside [lo, hi); else fixes up and answers ZoAnimV3Within.
bool ZoAnimV3FixUpWithin(void *data, uint32_t base, const void *lo, const void *hi);
// Whether prepared data (any format) can be evaluated without reading
// outside [lo, hi); warns naming what does not fit.
bool ZoAnimDataCheck(const void *anim, const void *lo, const void *hi);
bool ZoAnimDataCheckOld(const ZoAnimData *anim, const void *lo, const void *hi);
// A heap block with the whole V3 file, fixed up and checked; null on failure.
ZoAnimV3 *ZoAnimV3Load(const char *name);
// Moves loaded data to *cursor rounded up to 16 (advanced); *image becomes
// the new image address; returns the usable record.
void *ZoAnimDataRelocate(void **image, uint32_t *cursor);
int ZoAnimV3BlockSize(const ZoAnimV3 *data);
uint32_t ZoAnimFileFormat(const char *name); // first word, or 0xFFFFFFFF

// ---- Queries ----

bool ZoAnimIsV3(const void *anim);
int ZoAnimDataNumNodes(const void *anim);
float ZoAnimDataEndTime(const void *anim);

// ---- Old-format construction (tracked heap) ----

ZoAnimData *ZoAnimDataCreate(int blockCount);
ZoAnimBlock *ZoAnimBlockCreate(int nodeCount);
ZoAnimNode *ZoAnimNodeCreate(int channels); // null for 0
ZoAnimCurve *ZoAnimCurveCreate(int keyCount);
void ZoAnimCurveDestroy(ZoAnimCurve *curve);
void ZoAnimNodeDestroy(ZoAnimNode *node, int freeCurves);
void ZoAnimBlockDestroy(ZoAnimBlock *block);
void ZoAnimDataDestroy(ZoAnimData *anim);

// ---- The old stream ----

void ZoAnimDataWrite(ZoFileHandle file, const ZoAnimData *anim);
// A new record, or null (with a warning) when the stream is short or its
// counts do not fit what follows.
ZoAnimData *ZoAnimDataRead(ZoFileHandle file);
void ZoAnimNodeWrite(ZoFileHandle file, const ZoAnimNode *node);
void ZoAnimCurveWrite(ZoFileHandle file, const ZoAnimCurve *curve);
ZoAnimCurve *ZoAnimCurveRead(ZoFileHandle file);
void ZoAnimKeyWrite(ZoFileHandle file, const ZoAnimKey *key);
int ZoAnimKeyRead(ZoFileHandle file, ZoAnimKey *key);

// ---- Time and curves ----

void ZoAnimData2CalcTime(const void *anim, ZoAnimTime *t, float time);
void ZoAnimDataCalcTime(const ZoAnimData *anim, ZoAnimTime *t, float time);
float ZoAnimCurveCalcVal(const ZoAnimCurve *curve, const ZoAnimTime *t);
float ZoAnimCurve2CalcVal(const uint32_t *entry, const ZoAnimTime *t, int keyType);
// The keys of a presence mask at frames up to the record's.
int ZoAnimMaskCount(uint32_t mask, const ZoAnimTime *t);
// A new-format channel's value: its constant, or its curve.
float ZoAnimChannel2(const uint32_t *entry, uint8_t keyType, const ZoAnimTime *t);
// An old-format channel's value: its curve, or its constant.
float ZoAnimChannel(const ZoAnimNode *node, int channel, const ZoAnimTime *t);

// ---- Blend-shape weights ----

// One word per object slot (one slot without a remap table, node 0): a VU1
// upload of the slot's node's channel values (ZoRndrAllocVU1Unpack, values
// at byte 24), or null for a negative remap entry. A node the animation
// lacks gives an upload of no values. Null when there is nothing to
// evaluate. Taken from the frame's packet memory.
void **ZoAnimEvalChannelWeights(int slots, const int16_t *remap, const void *anim, float time);
// Each value a x (1 - weight) + b x weight; a channel one lacks counts as 0.
void **ZoAnimBlendChannelWeights(int slots, const int16_t *remap, const void *animA,
                                 const void *animB, float timeA, float timeB, float weight);
// The old format: the node of the time's block.
void **ZoAnimEvalChannelWeightsOld(int slots, const int16_t *remap, const ZoAnimData *anim,
                                   float time);
void **ZoAnimBlendChannelWeightsOld(int slots, const int16_t *remap, const ZoAnimData *animA,
                                    const ZoAnimData *animB, float timeA, float timeB,
                                    float weight);
