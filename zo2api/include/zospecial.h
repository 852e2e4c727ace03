#pragma once
// Specials: named object instances of a scene, behind one 12-byte handle
// over the scene's static special records or its display scene's instances.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
struct ZoDisplayInstance;
struct ZoGobj;

// A scene instance record, in the scene's instance table.
struct ZoSpecialInstRec {
    VuMtx matrix;        // the matrix it is drawn with
    int16_t objectIndex; // into the scene's object table
    int16_t clipPass;
    uint32_t flags;  // bit 0 drawn
    VuMtx *external; // drawn instead of matrix when not null
    uint32_t reserved;
};
static_assert(sizeof(ZoSpecialInstRec) == 80);
static_assert(offsetof(ZoSpecialInstRec, flags) == 68 &&
              offsetof(ZoSpecialInstRec, external) == 72);

constexpr uint32_t ZOSPECIAL_USER_FLAG = 0x200;

// A static special record, 76 bytes apart in the scene file (so its base
// matrix is not 16-byte aligned: copy it out before use as a VuMtx).
struct ZoSpecialRec {
    float base[4][4];
    ZoSpecialInstRec *instance; // may be null
    const char *name;
    uint32_t flags; // ZOSPECIAL_USER_FLAG
};
static_assert(sizeof(ZoSpecialRec) == 76);

struct ZoHSpecial {
    ZoGScn *scene;
    ZoSpecialRec *special;       // a static special, or null
    ZoDisplayInstance *instance; // a display instance, or null
};
static_assert(sizeof(ZoHSpecial) == 12);

// A wildcard match record: the part of the name the '*' stood for.
struct ZoSpecialMatch {
    char text[20];
};
static_assert(sizeof(ZoSpecialMatch) == 20);

extern int &ZoSpecialWarnings; // reports names a display scene lacks (0 at start)

// Finding: the display scene's instances when the scene has one, else its
// static specials. Names compare case-insensitively.
int ZoSpecialFind(ZoGScn *scene, ZoHSpecial *h, const char *name, int warn);
int ZoSpecialFindMulti(ZoGScn *scene, ZoHSpecial *h, const char *part, int max, int warn);
// One '*' in the pattern; handles and matches may each be null.
int ZoSpecialFindMultiWild(ZoGScn *scene, ZoHSpecial *h, ZoSpecialMatch *matches,
                           const char *pattern, int max, int warn);
int ZoSpecialGetFirst(ZoGScn *scene, ZoHSpecial *h, int warn);
void ZoSpecialSetVisible(const ZoHSpecial *h, int on); // display: draw bit and user flag
int ZoSpecialGetVisible(const ZoHSpecial *h);

void ZoSpecialClear(ZoHSpecial *h);
int ZoSpecialExists(const ZoHSpecial *h);            // names a static special or a display instance
const void *ZoSpecialGetRecord(const ZoHSpecial *h); // begins with the stored placement
const char *ZoSpecialGetName(const ZoHSpecial *h);   // null when there is none
VuMtx *ZoSpecialGetMatrix(const ZoHSpecial *h);      // the drawn matrix, writable; may be null
uint32_t ZoSpecialGetUserFlag(const ZoHSpecial *h);  // ZOSPECIAL_USER_FLAG or 0

// --- Draw state -------------------------------------------------------------
// Set here, read by every instance draw of the display lists and by the
// renderer's object and burst draws. It stays as set until cleared.
struct ZoMtl;

// A vertex-state set: one state byte per group, sent to the VU ahead of
// each geometry of a static special. Bytes from the group count up to the
// whole quadwords stay zero.
struct ZoVertexStates {
    uint8_t groups;    // n
    uint8_t quadwords; // (n + 15) / 16
    uint8_t pad[2];
    uint8_t *states; // 16 * quadwords bytes, 16-byte aligned
};
static_assert(sizeof(ZoVertexStates) == 8);

// Flags word of the draw state; each setter returns it.
constexpr uint32_t ZOSPECIAL_DS_RENDER_PARAM = 1;
constexpr uint32_t ZOSPECIAL_DS_REPLACE_TABLE = 4;
constexpr uint32_t ZOSPECIAL_DS_OVERRIDE_MTL = 8;

struct ZoDlistDrawState {
    uint32_t flags;     // ZOSPECIAL_DS_*
    int32_t forcedClip; // -1: test each draw, else the clip result used
    ZoMtl *overrideMtl; // replaces every geometry's material, or null
    const void *replaceOwner;
    ZoMtl *const *replaceTable;         // by a material's replaceIndex; null entries keep it
    void *renderParam;                  // handed with renderValue to the per-draw state
    float renderValue;                  // 1.0 at start
    const ZoVertexStates *vertexStates; // current set, or null
    const uint32_t (*vertexOffsets)[4]; // quadwords the states index
    int32_t vertexOffsetCount;
};

const ZoDlistDrawState *ZoSpecialDrawState();
void ZoSpecialResetDrawState(); // the start-up state

// The material a geometry is drawn with: the override when set, else m; then
// the replacement table's entry at its replaceIndex when that is not null.
ZoMtl *ZoSpecialSubstMtl(ZoMtl *m);

uint32_t ZoSpecialSetOverrideMtl(ZoMtl *mtl);                              // null clears
uint32_t ZoSpecialSetReplaceTable(const void *owner, ZoMtl *const *table); // null owner clears
uint32_t ZoSpecialSetRenderParam(void *param, float value);  // null clears the pointer
int ZoSpecialForceClipResult(int on, int value);             // the previous value; off: -1
void ZoSpecialSetVertexStates(const ZoVertexStates *states); // null: none
void ZoSpecialVertexOffsets(const uint32_t (*table)[4], int count);
// Carves a record for n groups at *cursor (advanced), state bytes aligned and zeroed.
ZoVertexStates *ZoVertexStatesCreate(int groups, uint8_t **cursor);
void ZoVertexStatesSetGroupState(ZoVertexStates *states, int group, uint8_t value);

// --- Handle operations --------------------------------------------------------

// A static special's object: the scene's object at its instance record's
// index; null without a record, for an index outside the object table and
// for a display instance.
ZoGobj *ZoSpecialGetObject(const ZoHSpecial *h);
int ZoSpecialIsSame(const ZoHSpecial *a, const ZoHSpecial *b);
// Static: its instance record's place in the scene's table; display: its
// object index; -1 when neither.
int ZoSpecialGetIndex(const ZoHSpecial *h);
void ZoSpecialSetUserFlag(const ZoHSpecial *h, int on);
void ZoSpecialListDump(const ZoGScn *scene);

VuMtx *ZoSpecialGetMatrixPtr(const ZoHSpecial *h); // the external matrix, or null
int ZoSpecialHasMatrixPtr(const ZoHSpecial *h);
void ZoSpecialSetMatrix(const ZoHSpecial *h, const VuMtx *m); // the drawn matrix
void ZoSpecialSetBaseMatrix(const ZoHSpecial *h, const VuMtx *m);
float *ZoSpecialGetPos(const ZoHSpecial *h);      // the base matrix's translation row
float *ZoSpecialGetDrawnPos(const ZoHSpecial *h); // that of the drawn matrix
void ZoSpecialSetDrawnPos(const ZoHSpecial *h, const float *pos);
void ZoSpecialGetBoundingBox(const ZoHSpecial *h, float *min, float *max);
void ZoSpecialGetBoundingSphere(const ZoHSpecial *h, float *centre, float *radius);
float ZoSpecialGetReach(const ZoHSpecial *h);
int ZoSpecialClipTest(const ZoHSpecial *h, const VuMtx *m); // 0, 1 or 2

int ZoSpecialGetGeomCount(const ZoHSpecial *h);
ZoMtl *ZoSpecialGetGeomMtl(const ZoHSpecial *h, int i);
void ZoSpecialSetRenderPlane(const ZoHSpecial *h, int plane); // static specials only
void ZoSpecialSetMtlFlags(const ZoHSpecial *h, int a, int b); // static specials only

// --- Drawing --------------------------------------------------------------------
// All but the skinned draw must run inside an open scene. Results are clip
// results (0: not drawn).
int ZoSpecialDrawAt(const ZoHSpecial *h, const VuMtx *m);
int ZoSpecialDrawAtLocal(const ZoHSpecial *h, const VuMtx *m); // the own base matrix, then m
int ZoSpecialDrawSkinnedAt(const ZoHSpecial *h, const void *joints, const VuMtx *m,
                           const void *skin);
int ZoSpecialDrawAtChecked(const ZoHSpecial *h, const void *joints, const VuMtx *m);
void ZoSpecialDrawManyAt(const ZoHSpecial *h, int n, const VuMtx *matrices, int clipTest);

// --- Enumeration ------------------------------------------------------------------
// The display scene's instance count when the scene has one, else its
// static special count.
int ZoSpecialGetCount(const ZoGScn *scene);
// The special at index in that order; a cleared handle for an index outside it.
void ZoSpecialGetByIndex(ZoHSpecial *h, ZoGScn *scene, int index);
