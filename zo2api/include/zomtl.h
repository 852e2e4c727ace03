#pragma once
// Materials and render planes. A material holds everything the GS and the VU1
// program need to draw a set of primitives, its own render stream that the
// frame's geometry fills, and its place in the sorted list of one of 24
// render planes. Scene files store materials in this very layout and use the
// records in place. Settings take effect through ZoMtlUpdate.
#include <cstdint>

#include "zorndr.h"

struct ZoMtl;
typedef void (*ZoMtlDrawFn)(ZoMtl *mtl, ZoRndrStream *stream, int phase); // phases 1-3

constexpr int ZOMTL_PLANES = 24;
constexpr int ZOMTL_SBDATASIZE = 36; // 64-bit words of the material packet

// Alpha modes.
enum : uint32_t {
    ZOMTL_ALPHAOFF = 0,
    ZOMTL_ALPHAMOD = 1,
    ZOMTL_ALPHAADD = 2,
    ZOMTL_ALPHASUB = 3,
    ZOMTL_ALPHALIGHTEN = 4,
    ZOMTL_ALPHADARKEN = 5,
    ZOMTL_ALPHASCALE = 6,
    ZOMTL_ALPHAMODTXT = 7,
};

struct alignas(16) ZoMtl {
    uint64_t sbdata[ZOMTL_SBDATASIZE]; // the register packet and VU1 data (ZoMtlBuildPacket)
    uint32_t flags;                    // ZOMTL_F_* bits, link count, plane + 1
    ZoRndrStream stream;               // mtl = this; program and attributes set by the update
    uint32_t *paramBlock;              // the eight VU1 parameter words inside the packet
    ZoMtl *next, *prev;                // plane list
    uint64_t attr;                     // bits 0-31 linked material; ZOMTL_A_* fields above
    uint64_t attr2;                    // ZOMTL_B_* bits
    uint32_t renderState[2];           // [0] upload refresh (texture changed), [1] block
    float colour[3];                   // 1.0 full intensity
    uint32_t p[5];                     // parameter words, by effect type
    float alpha;                       // 1.0 opaque
    int32_t texture;                   // texture id, 0 none
    int16_t sortLevel;
    uint16_t packetLength; // quadwords of the register part minus 1
    int16_t lodBias;       // TEX1 K in sixteenths
    uint8_t lodShift;      // TEX1 L
    uint8_t uvAnim;        // low nibble U kind, high nibble V kind
    float uOffset, vOffset, uSpeed, vSpeed;
    ZoMtlDrawFn draw; // may be null
    int8_t context;   // 0 GS context 1, else context 2
    uint8_t effectType;
    uint8_t drawKind; // 10 also switches dither off
    uint8_t animated; // 1 while in the animation list
    uint32_t frameMask;
    uint8_t remapSlot;    // its copy in a remap table; 255 none yet
    uint8_t replaceIndex; // into the specials' replacement table, 0 none
    uint8_t unused[2];
};
static_assert(sizeof(ZoMtl) == 464);
static_assert(__builtin_offsetof(ZoMtl, flags) == 288);
static_assert(__builtin_offsetof(ZoMtl, stream) == 292);
static_assert(__builtin_offsetof(ZoMtl, paramBlock) == 348);
static_assert(__builtin_offsetof(ZoMtl, next) == 352);
static_assert(__builtin_offsetof(ZoMtl, attr) == 360);
static_assert(__builtin_offsetof(ZoMtl, attr2) == 368);
static_assert(__builtin_offsetof(ZoMtl, renderState) == 376);
static_assert(__builtin_offsetof(ZoMtl, colour) == 384);
static_assert(__builtin_offsetof(ZoMtl, p) == 396);
static_assert(__builtin_offsetof(ZoMtl, alpha) == 416);
static_assert(__builtin_offsetof(ZoMtl, texture) == 420);
static_assert(__builtin_offsetof(ZoMtl, sortLevel) == 424);
static_assert(__builtin_offsetof(ZoMtl, lodBias) == 428);
static_assert(__builtin_offsetof(ZoMtl, uvAnim) == 431);
static_assert(__builtin_offsetof(ZoMtl, uOffset) == 432);
static_assert(__builtin_offsetof(ZoMtl, draw) == 448);
static_assert(__builtin_offsetof(ZoMtl, context) == 452);
static_assert(__builtin_offsetof(ZoMtl, frameMask) == 456);
static_assert(__builtin_offsetof(ZoMtl, replaceIndex) == 461);

// Flag word.
constexpr uint32_t ZOMTL_F_IN_USE = 1u << 0;
constexpr uint32_t ZOMTL_F_POOL = 1u << 1;
constexpr uint32_t ZOMTL_F_HEAP = 1u << 2;
constexpr uint32_t ZOMTL_F_DEPTH_WRITE = 1u << 3;
constexpr uint32_t ZOMTL_F_BUILT = 1u << 4;
constexpr int ZOMTL_F_PLANE_SHIFT = 5; // 8 bits
constexpr uint32_t ZOMTL_F_NOT_ANIMATED = 1u << 13;
constexpr int ZOMTL_F_LINKS_SHIFT = 16;  // 8 bits
constexpr int ZOMTL_F_LISTED_SHIFT = 24; // plane + 1 while in a plane list

// Attribute word fields {shift, width}.
struct ZoMtlField {
    int shift, width;
};
constexpr ZoMtlField ZOMTL_A_ALPHA{32, 4}, ZOMTL_A_FILTER{36, 2}, ZOMTL_A_FXMTX{38, 2},
    ZOMTL_A_WRAPU{40, 2}, ZOMTL_A_WRAPV{42, 2}, ZOMTL_A_KEPT{44, 2}, ZOMTL_A_DEPTH{46, 2},
    ZOMTL_A_LIGHTING{48, 2}, ZOMTL_A_VARIANT{50, 1}, ZOMTL_A_FBALPHA{51, 1}, ZOMTL_A_ATST{52, 3},
    ZOMTL_A_AREF{55, 8};
// Second attribute word fields.
constexpr ZoMtlField ZOMTL_B_AFAIL{0, 2}, ZOMTL_B_FST{2, 1}, ZOMTL_B_FORCED_AREF{3, 1},
    ZOMTL_B_IIP{4, 1}, ZOMTL_B_DATE{5, 1}, ZOMTL_B_DATM{6, 1}, ZOMTL_B_OVR7{7, 1},
    ZOMTL_B_OVR8{8, 1}, ZOMTL_B_OVR9{9, 1}, ZOMTL_B_RELINK{10, 1};

constexpr uint32_t ZoMtlGet(uint64_t word, ZoMtlField f) {
    return uint32_t(word >> f.shift) & ((1u << f.width) - 1);
}
constexpr uint64_t ZoMtlSet(uint64_t word, ZoMtlField f, uint32_t v) {
    const uint64_t mask = ((uint64_t(1) << f.width) - 1) << f.shift;
    return (word & ~mask) | ((uint64_t(v) << f.shift) & mask);
}
inline ZoMtl *ZoMtlLinked(const ZoMtl *m) {
    return reinterpret_cast<ZoMtl *>(uintptr_t(uint32_t(m->attr)));
}
inline int ZoMtlPlane(const ZoMtl *m) {
    return int(m->flags >> ZOMTL_F_PLANE_SHIFT) & 0xFF;
}

// Set-up. ZoMtlInit carves count pool records (16-aligned) at *cursor.
void ZoMtlInit(uint32_t *cursor, int count);
void ZoMtlReset();
void ZoMtlShutdown();
void ZoMtlReleaseAll();
ZoMtl *ZoMtlDefault3D(); // the line drawing's material
ZoMtl *ZoMtlDefault2D(); // the 2D drawing's material

// Creation: the last material made; "Unable to allocate material" (fatal).
ZoMtl *ZoMtlCreateOnPlane(int n, int plane);
ZoMtl *ZoMtlCreate(int n);
ZoMtl *ZoMtlCreateInBuffer(int ignored, uint8_t **cursor);
// A record that lives elsewhere (a scene or object image, a caller buffer):
// its file-borne callback, render-state words and addresses are cleared.
void ZoMtlAttach(ZoMtl *mtl);
void ZoMtlAttachOnPlane(ZoMtl *mtl, int plane);
void ZoMtlRelease(ZoMtl *mtl);
void ZoMtlChainRelease(ZoMtl *mtl);

// Plane lists, kept in ascending (sort level << 16) + texture order.
void ZoMtlInsert(ZoMtl *mtl, int plane);
void ZoMtlRemove(ZoMtl *mtl);
void ZoMtlMoveToPlane(ZoMtl *mtl, int plane); // the caller removes it first
int ZoMtlSetCurrentRenderPlane(int plane);    // the previous one
void ZoMtlSetRenderPlanePosition(int plane, int position);
void ZoMtlSetRenderPlaneBefore(int a, int b);
void ZoMtlSetRenderPlaneAfter(int a, int b);
void ZoMtlGetRenderPlanePositions(uint8_t *out, int n); // plane to position
void ZoMtlGetRenderPlaneOrder(uint8_t *out, int n);     // position to plane
ZoMtl *ZoMtlGetPlaneHead(int plane);
ZoMtl *ZoMtlIterate(int first);
int ZoMtlIsValid(const ZoMtl *mtl);
void *ZoMtlGetPacket(ZoMtl *mtl);
int ZoMtlGetDepthWriteFlag(const ZoMtl *mtl); // -1 with depth writes, else 0
typedef int (*ZoMtlLoadHook)(ZoMtl *mtl);
ZoMtlLoadHook ZoMtlSetLoadHook(ZoMtlLoadHook hook); // null: the default (returns 0); the previous
int ZoMtlWrite(int file, const ZoMtl *mtl);         // 464

// The compact file record of a material: 84 bytes, or 92 with the second
// version's context word. Texture -1 is none; the LOD fields are added to
// the defaults; attrBits are bits 32-63 of the attribute word, attr2Bits the
// second attribute word's fields.
struct ZoMtlFileRecord {
    float colour[3];
    float alpha;
    uint32_t p[5];
    int32_t texture;
    int16_t sortLevel;
    int16_t lodBiasDelta;
    int8_t lodShiftDelta;
    uint8_t uvAnim;
    uint8_t effectType;
    uint8_t drawKind;
    float uOffset, vOffset, uSpeed, vSpeed;
    uint32_t attrBits;
    uint32_t attr2Bits;
    uint32_t reserved[3];
};
static_assert(sizeof(ZoMtlFileRecord) == 84);
static_assert(__builtin_offsetof(ZoMtlFileRecord, texture) == 36);
static_assert(__builtin_offsetof(ZoMtlFileRecord, uOffset) == 48);
static_assert(__builtin_offsetof(ZoMtlFileRecord, attrBits) == 64);
struct ZoMtlFileRecordV2 {
    ZoMtlFileRecord base;
    int32_t context; // 0 GS context 1, else context 2
    uint32_t reserved;
};
static_assert(sizeof(ZoMtlFileRecordV2) == 92);
// A material on the current plane from one record at the file's position,
// updated; null, nothing left behind, for a short record.
ZoMtl *ZoMtlRead(int file);
ZoMtl *ZoMtlReadV2(int file);

// Drawing: links every material of the selected planes (bits 0-23), in plane
// order, into the planes stream: upload, program, packet, depth registers,
// then the material's own geometry.
void ZoMtlRenderPlanes(uint32_t planeMask);
void ZoMtlCheckFlushed();
void ZoMtlFrameEnd();
void ZoMtlFlip();

// The animation list (up to 256 materials with a U or V animation kind).
void ZoMtlAnimTrack(ZoMtl *mtl, int remove);
// The per-frame step: writes each listed material's U and V values into its
// parameter words 0 and 1 and its row words (value x 4096, low 12 bits).
void ZoMtlAnimate(float frameTime);
int ZoMtlAnimStep(uint32_t planeMask, float scaledTime); // 1
void ZoMtlAnimRebuild(uint32_t planeMask);
void ZoMtlSetAnimPlaneMask(uint32_t mask); // planes whose time advances, all 24 until set
void ZoMtlSetAnimTimeScale(float scale);   // 1.0 until set

// Update: derives program, attributes, depth-write flag, packet and sort
// place from the fields. Options: 1 re-sort, 2 keep the VU1 parameter and row
// words, 4 keep the sort level of effect types 140, 143 and 161, 8 rebuild.
void ZoMtlUpdate(ZoMtl *mtl);
void ZoMtlUpdateEx(ZoMtl *mtl, int options);
void ZoMtlBuildPacket(ZoMtl *mtl, int keepParameters);
