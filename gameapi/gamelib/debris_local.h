#pragma once
// The debris system's one state record, shared by its source files.
#include "gameapi/gamelib/debris.h"

struct DebrisHazard {
    int32_t key;
    int32_t flags;
};

struct DebrisState {
    // Sizes of the set-up.
    int keyCount, typeCount, bigCount, smallCount;
    bool enabled; // tables carved

    // Tables carved from the pool.
    DebrisChunkRecord *records;
    DebrisChunkRecord **recordStack;
    int recordsInUse, recordCount;
    void **bigStack, **smallStack;
    int bigInUse, smallInUse;
    uint8_t *bigBase, *smallBase, *smallEnd; // buffers in address order
    DebrisDrawRecord *draws;
    int drawCount;
    DebrisKey *keys;
    uint16_t *keyStack;
    int keysInUse;
    DebrisType *types;
    DebrisType **typePtrs;
    void **envStack;
    int envInUse;
    DebrisHazard *sphereList, *torusList;
    int sphereCount, torusCount;

    DebrisKey *active;           // active-key list head
    DebrisChunkRecord *lists[2]; // clock A, clock B
    DebrisDrawRecord *categories[DEBRIS_CATEGORIES];

    ZoMtl *baseMtl;
    ZoMtl *mtls[8];
    const ZoVec *refPoint;

    // Clocks and globals.
    float clock[2], drawClock[2];
    float step = 1.0f / 60.0f;
    uint32_t frameCounter;
    float thinning = 1.0f;
    int thinningOverride;
    int detailBit = 4;
    int masterGroup;
    int cutSceneMode;
    uint32_t seed = 0x5c0999;
    int recycleCountdown = 6, recycleIndex = 1;
    int priorityCalls, priorityIndex, resortCalls, resortIndex;
    uint8_t switches[DEBRIS_SWITCHES];

    // The glass pass's screen copy.
    bool distortionReady;
    int copyTexture;
    ZoMtl *copyMtl;
    float uMax, vMax;

    // The particle file reader's counters and the editors' portal switch.
    int typeSlotsUsed;
    int listLoaded[DEBRIS_LISTS];
    int portalSwitch;
};
extern DebrisState Deb;

// Shared helpers.
namespace debris {
inline int SlotsPerChunk(int kind) {
    return kind == DEBRIS_KIND_GLASS ? DEBRIS_SMALL_SLOTS : DEBRIS_BIG_SLOTS;
}
inline int KeyClock(const DebrisType *t) {
    return t && t->drawFlag == DEBRIS_DRAW_PANEL ? 1 : 0;
}
int PriorityByKind(int kind);
DebrisType *TypeOf(const DebrisKey *key); // null for no key
float Rand();
float Thinning(const DebrisType *t);
void ResetSlots(void *chunk, float birth, float rate);
DebrisChunkRecord *TakeRecord();         // null when the pool is empty
DebrisChunkRecord *TakeRecordForChunk(); // reclaims a bounce record when the pool is empty
void GiveRecord(DebrisChunkRecord *r);
void InsertRecord(int list, DebrisChunkRecord *r);
void UnlinkRecord(int list, DebrisChunkRecord *r);
void DropChunkRecords(void *chunk);
void RelinkChain(DebrisKey *key);
void CutChunk(void *chunk);
void ReturnBuffer(void *chunk, bool small);
bool IsSmallBuffer(const void *chunk);
void FileChunk(void *chunk, int kind, float time, int list, DebrisKey *key);
DebrisDrawRecord *FindDraw(const void *chunk);
DebrisDrawRecord *FreeDraw();
void InsertDraw(DebrisDrawRecord *r, int category);
void UnlinkDraw(DebrisDrawRecord *r, int category);
int AttachChunks(DebrisKey *key, const DebrisType *t, int n); // 0 when the pool is short
void WantsFromType(DebrisKey *key, const DebrisType *t, int count);
void ZeroTranslation(VuMtx *dst, const float *m);
void ExpireRecords(int list);
} // namespace debris
