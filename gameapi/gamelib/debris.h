#pragma once
// Debris particles: types read from the particle files, keys that emit a
// type from a place, the chunk packets their particles live in, the
// per-frame update and clocks, drawing through the particle program, bursts
// and the hazard queries over running keys.
//
// A key is an int handle (its index in the key table); -1 means none and is
// ignored everywhere. Operations that may take or free a key take a pointer
// to the caller's handle and write the new index or -1 into it.
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
struct ZoMtl;

constexpr int DEBRIS_SMALL_CHUNKS = 32;
constexpr int DEBRIS_ENVELOPE_TABLES = 64;
constexpr int DEBRIS_MAX_CHUNKS = 32; // a key's chunks
constexpr int DEBRIS_BIG_SLOTS = 32;  // particles of a big chunk
constexpr int DEBRIS_SMALL_SLOTS = 12;
constexpr int DEBRIS_BIG_BYTES = 1072;
constexpr int DEBRIS_SMALL_BYTES = 432;
constexpr int DEBRIS_ENVELOPE_BYTES = 2176;
constexpr int DEBRIS_CATEGORIES = 5;
constexpr int DEBRIS_LISTS = 8; // particle pages a type may come from
constexpr int DEBRIS_TRAIL = 8;
constexpr int DEBRIS_BURST_SLOTS = 8;
constexpr int DEBRIS_SOUNDS = 4;
constexpr int DEBRIS_KIND_GLASS = 7;
constexpr int DEBRIS_DRAW_PANEL = 4;

// One particle of a chunk: its start values, read by the particle program.
struct DebrisParticle {
    float pos[3];
    float birth;
    float vel[3];
    float rate; // 64 / life: age x rate is the envelope row
};
static_assert(sizeof(DebrisParticle) == 32);

struct DebrisEnvKey {
    float pos, value;
};
struct DebrisColourKey {
    float pos;
    uint8_t r, g, b, a;
};
struct DebrisSound {
    int32_t sound; // sound-effect index, -1 none
    int32_t control;
    int32_t extra;
};

struct DebrisType {
    char name[16];
    uint8_t listKind; // 0 General, 1 Level, 4 clipboard, 5 Char
    uint8_t page;     // particle page 0-7: the list the lookup prefers
    uint8_t noCutScenes;
    uint8_t disabled;
    int16_t maxParticles;
    int16_t rate; // particles per second
    float timeOffset;
    float onTime, randomOnTime, offTime, randomOffTime;
    uint8_t genSort, genCode, renderKind, byte47;
    float float48;
    float cutOnRad, cutOffRad, drawCutOffRad, soundCutOffRad, cameraCutOffRad;
    float emitterVel;
    float randEmit[3], randStart[3], startVel[3];
    float motion[12];
    float gravity, life;
    int16_t packA;
    int8_t packCount, packDivisor;
    float packedValue;
    float jibber[4]; // X freq, X amp, Y freq, Y amp
    DebrisColourKey colourKeys[8];
    DebrisEnvKey alphaKeys[8];
    float distortion[2];
    float minSize, maxSize;
    DebrisEnvKey widthEnvelope[8], heightEnvelope[8];
    float minRotation, maxRotation;
    DebrisEnvKey rotationEnvelope[8];
    DebrisEnvKey envelopeA[8], envelopeB[8];
    float textureRect[4];
    void *envelopeTable;
    float lastUsed;
    DebrisEnvKey collisionEnvelope[8];
    uint8_t numSpheres, drawFlag, damageFlags, repeat;
    float maxThinning;
    float repeatBox[3];
    float torusMajorRadius, torusMinorRadius, torusLife;
    DebrisEnvKey majorRadiusEnvelope[8], minorRadiusEnvelope1[8], minorRadiusEnvelope2[8];
    int16_t burstKeys[DEBRIS_BURST_SLOTS];
    DebrisSound sounds[DEBRIS_SOUNDS];
    int16_t numGhosts, starPoints;
    float ghostSeparation, rampTime, starRadiusRatio;
};
static_assert(sizeof(void *) != 4 || sizeof(DebrisType) == 1056, "type record layout");

struct DebrisKey;
typedef DebrisParticle *(*DebrisSpawnFn)(DebrisKey *key, const DebrisType *type, float t);
typedef void (*DebrisVelStyleFn)(DebrisKey *key, const DebrisType *type, DebrisParticle *p);

struct DebrisTrailEntry {
    float pos[3];
    float vel[3];
    float time; // -1 unused
};

struct DebrisKey {
    VuMtx viewMtx;
    VuMtx drawRotation;
    VuMtx sprayRotation;
    void *chunks[DEBRIS_MAX_CHUNKS];
    int16_t chunkCount;
    int16_t typeIndex; // 0: not bound
    int16_t state;     // 0 stopped, 1 running, 2 one on-phase
    int16_t capacity;
    int16_t burstRecords;
    int16_t cursor;
    int16_t wantedChunks;
    int16_t wantedCapacity;
    ZoVec pos;
    ZoVec driftOffset;
    ZoVec extraVel;
    ZoVec emitterVel;
    DebrisSpawnFn spawn;
    DebrisVelStyleFn velStyle;
    DebrisKey *next, *prev;
    uint16_t rotorAngleA, rotorAngleB;
    int32_t cycles;
    uint16_t skip;
    uint8_t detailMask;
    float prevOnStart;
    float onStart, onEnd;
    DebrisTrailEntry trail[DEBRIS_TRAIL];
    int16_t trailIndex, trailSkip;
    float nextTrailTime;
    int32_t switchMode;
    int32_t switchId;
    float switchParam;
    int16_t emitParam;
    int16_t wallAngle;
    float planeOffset;
    float bounceFactor;
    uint16_t groupId;
    uint16_t portalRoom;
    uint8_t enabled;
    uint8_t hasSounds;
    uint8_t listed;
    uint8_t visible;
    uint8_t autoPriority;
    uint8_t transient;
    ZoGScn *portalScene;
    float boundsRadius;
    ZoVec boundsMin, boundsMax;
    float refDist;
    float startTime;
    float lastEmit;
    uint16_t priority;
    int16_t selfIndex;
    int32_t userValue;
    uint8_t renderKind;  // remembered at bind: a kill without a type still knows its pool
    uint8_t highlighted; // the editor's selected key this frame; cleared at the frame's end
    int16_t soundState[DEBRIS_SOUNDS]; // per attached sound: 9999 none, 1 per particle
};

// A time-ordered event about one chunk or one particle.
struct DebrisChunkRecord {
    void *chunk;
    float time;
    int32_t kind;
    DebrisKey *key;
    DebrisChunkRecord *next;
    int32_t slot;
    float hitAge;
    int16_t typeIndex;
    int16_t wallAngle;
    float planeHeight;
    float restitution;
};

struct DebrisDrawRecord {
    void *chunk; // first chunk of the group; null = free
    DebrisType *type;
    DebrisKey *key; // null once released
    VuMtx mtx;
    float pos[3];
    DebrisDrawRecord *prev, *next;
    uint16_t priority;
};

// ---- Set-up --------------------------------------------------------------
void DebrisInit(uint32_t *poolTop, uint32_t poolEnd, const char *particleTexture, int bigChunks,
                int keys, int types);
void DebrisInitEx(uint32_t *poolTop, uint32_t poolEnd, uint32_t *trashTop, uint32_t trashEnd,
                  const char *texture, int bigChunks, int keys, int types);
void DebrisTrashableSetup(uint32_t *trashTop, uint32_t trashEnd, int bigChunks);
// Every record as at start (no tables carved).
void DebrisReset();
ZoMtl *DebrisMtlCreateVariant(const ZoMtl *base, int streamFlag, int field32, int field46,
                              int field36);

// ---- Keys ----------------------------------------------------------------
int DebrisKeyAlloc();
void DebrisKeyInit(int *h, int typeIndex, float x, float y, float z);
void DebrisKeyStartEx(int *h, int typeIndex, const ZoVec *pos, const ZoVec *emitterVel,
                      const ZoVec *extraVel, int cycles);
void DebrisKeyStart(int *h, int typeIndex, const ZoVec *pos, int cycles);
void DebrisKeyStartTagged(int *h, int typeIndex, const ZoVec *pos, int cycles, int userValue);
void DebrisKeyInitRotated(int *h, int typeIndex, int16_t a, int16_t b, float x, float y, float z);
void DebrisKeyRelease(int *h);
void DebrisKeyKill(int *h);
void DebrisKeyReleaseSelf(DebrisKey *key);
void DebrisKeyDropChunks(int *h);
void DebrisDropAllChunks();
void DebrisKillTransientKeys();
void DebrisKillPanelKeys();
void DebrisKillOrphansOfType(const DebrisType *type);
void DebrisKeyResizeChunks(DebrisKey *key);
void DebrisKeySetParticleCount(DebrisKey *key, int count);
// Allocates chunks until the key holds as many as it wants.
void DebrisKeyTopUpChunks(DebrisKey *key);
void DebrisResizeAllKeys();
void DebrisTransformAll(const float *m);

void DebrisKeySetEmitAngles(int key, int16_t a, int16_t b);
void DebrisKeySetOrientAngles(int key, int16_t a, int16_t b, int16_t c);
// The key record, or (DebrisKey*)-1 for handle -1.
DebrisKey *DebrisKeySetMatrix(int key, const float *m);
void DebrisKeySetRotation(int key, const float *m);
void DebrisKeySetOrientMatrix(int key, const float *m);
void DebrisKeySetPosition(int key, float x, float y, float z);
void DebrisKeySetEmitterParams(int key, int16_t emitParam, int16_t wallAngle, float planeOffset,
                               float bounceFactor);
void DebrisKeySetTimeOffsetByIndex(int key, float offset);
void DebrisKeySetSwitch(int key, int mode, int switchId, float param);
void DebrisKeySetGroupId(int key, uint16_t group);
void DebrisKeySetKindLimit(int key, uint16_t value, uint8_t flag);
void DebrisKeySetPortalScene(int key, ZoGScn *scene);
void DebrisKeySetDetailMask(int key, uint8_t mask);
void DebrisKeySetUserValue(int key, int32_t value);
// Marks the key highlighted until the frame ends; nothing for -1.
void DebrisKeyHighlight(int *h);
void DebrisKeyDisable(int *h);
void DebrisKeyEnable(int *h);
void DebrisKeyForceOn(int *h);
void DebrisKeySetEmitterVelocity(int key, float x, float y, float z);
void DebrisKeySetExtraVel(int key, float x, float y, float z);
void DebrisKeySetVisible(int key, int8_t visible);
int DebrisKeyGetChunkCount(int key);
// Whether the key of handle still has chunks flying; 0 for -1.
int DebrisKeyHasChunks(int key);
int DebrisSmallChunksInUse();
int DebrisTypeKindLimit(int typeIndex);
void DebrisSetRefPoint(const ZoVec *point);
float DebrisDistToRefPoint(const ZoVec *point);
// The key record of a handle; null for -1 or out of range.
DebrisKey *DebrisGetKey(int key);
void DebrisUpdatePriorities();
void DebrisResortCategory();

// ---- Types, lookup, hazards ------------------------------------------------
DebrisType *DebrisGetType(int index);
const char *DebrisTypeName(int index); // null without the type
float DebrisGetTypeDuration(int index);
int DebrisFindTypeByNameEx(const char *name, uint8_t list, int skipIndex);
int DebrisFindTypeInList(const char *name, uint8_t list);
int DebrisFindType(const char *name);
// The preferred list, then General and Char; no other list.
int DebrisFindTypeNoFallback(const char *name, uint8_t list);
void DebrisTypeScale(int index, float factor);
// The blank record (name "null") every slot 0 holds.
void DebrisTypeBlank(DebrisType *out);
// Gives the type's envelope table back to the pool (a type being freed).
void DebrisTypeReleaseEnvelope(DebrisType *type);
// The set-up preparation of a type read from a file.
void DebrisTypePrepare(DebrisType *type);
int DebrisTypeCount();
// Puts a record in a type slot (null empties it); the file reader's door.
void DebrisSetTypeSlot(int index, DebrisType *type);
DebrisType *DebrisTypeRecord(int index); // the storage of a slot
int DebrisKeyGetAxis(int key, ZoVec *outPos, ZoVec *outDir, float *outRadius);
int DebrisKeyGetCone(int key, ZoVec *outPos, ZoVec *outEnd, float *outStartRadius,
                     float *outEndRadius, ZoVec *outDir, float *outLength, float *outSpeed);
int DebrisKeySphereHit(int key, const ZoVec *point, uint8_t mask, float radius,
                       float verticalScale);
int DebrisKeyTorusHit(int key, const ZoVec *point, uint8_t mask, float radius, float verticalScale);
int DebrisCollectHazards(const ZoVec *point, float radius);
int DebrisFindTorusHazard(const ZoVec *point, uint8_t mask, float radius, float verticalScale);
int DebrisFindTorusHazardScaled(const ZoVec *point, float radius, float verticalScale);
int DebrisFindTorusHazardMasked(const ZoVec *point, uint8_t mask, float radius);
int DebrisFindTorusHazardAny(const ZoVec *point, float radius);
int DebrisFindSphereHazard(const ZoVec *point, uint8_t mask, float radius, float verticalScale);
int DebrisFindSphereHazardScaled(const ZoVec *point, float radius, float verticalScale);
int DebrisFindSphereHazardMasked(const ZoVec *point, uint8_t mask, float radius);
int DebrisFindSphereHazardAny(const ZoVec *point, float radius);
int DebrisFindHazard(const ZoVec *point, uint8_t mask, float radius, float verticalScale);
int DebrisFindKeysOfType(int typeIndex, ZoVec *outPos, int *outKeys, int max, int first,
                         int withChunksOnly);
// An envelope of 8 points at t (0 outside every segment).
float DebrisEnvelopeAt(const DebrisEnvKey *keys, float t);

// ---- Spawn shapes ----------------------------------------------------------
DebrisParticle *DebrisSpawnNormal(DebrisKey *key, const DebrisType *type, float t);
DebrisParticle *DebrisSpawnNormalAlias(DebrisKey *key, const DebrisType *type, float t);
DebrisParticle *DebrisSpawnRadial(DebrisKey *key, const DebrisType *type, float t);
DebrisParticle *DebrisSpawnRadialRotor(DebrisKey *key, const DebrisType *type, float t);
DebrisParticle *DebrisSpawnSpheroid(DebrisKey *key, const DebrisType *type, float t);
DebrisParticle *DebrisSpawnBounceY(DebrisKey *key, const DebrisType *type, float t);
DebrisParticle *DebrisSpawnBounceXZ(DebrisKey *key, const DebrisType *type, float t);
DebrisParticle *DebrisSpawnImprovedRadial(DebrisKey *key, const DebrisType *type, float t);
DebrisParticle *DebrisSpawnStarRadial(DebrisKey *key, const DebrisType *type, float t);
DebrisSpawnFn DebrisSpawnHandler(int genSort);
DebrisVelStyleFn DebrisVelStyleHandler(int genCode);
int DebrisSolveQuadratic(float *r1, float *r2, float a, float b, float c);
// The particle in slot i of the key's ring (chunk i / slots, slot i % slots).
DebrisParticle *DebrisKeyParticle(DebrisKey *key, int i);

// ---- Update and clocks -----------------------------------------------------
void DebrisUpdate(bool paused);
void DebrisFrameEndHook();
void DebrisKeySetTimeOffset(DebrisKey *key, float offset);
void DebrisKeyPrewarm(int key, float duration);
void DebrisSetRandomSeed(int seed);
int DebrisGetRandomSeed();
void DebrisSetCutSceneMode(int mode);
void DebrisSetThinning(float level);
void DebrisSetDetailLevel(int bit);
void DebrisSetThinningOverride(int on);
void DebrisSetMasterGroup(int group);
void DebrisSetStep(float step);
void DebrisResetClocks();
void DebrisRebaseClock(int which);
void DebrisKeyTrailSample(DebrisParticle *p, const DebrisType *type, DebrisKey *key, int resync,
                          float t);
float DebrisClock(int which);     // 0 clock A, 1 clock B
float DebrisDrawClock(int which); // the draw clocks
float DebrisStep();
uint32_t DebrisFrameCounter();
// The global switch table (one byte per switch id).
uint8_t *DebrisSwitchTable();
constexpr int DEBRIS_SWITCHES = 256;

// ---- Drawing -----------------------------------------------------------------
void DebrisDrawList(int ignored, int category);
void DebrisDrawLate();
void DebrisDrawGlass(int mode);
void DebrisDistortionSetup();
void DebrisDistortionRelease();
void DebrisTypeBakeEnvelopes(DebrisType *type);
// The width envelope copied over the height one (or the height over the
// width); the envelope written.
DebrisEnvKey *DebrisTypeCopySizeEnvelope(DebrisType *type, bool widthToHeight);
void DebrisKeyCalcBounds(const DebrisType *type, DebrisKey *key);
int DebrisEnvelopeTablesInUse();

// ---- Bursts ------------------------------------------------------------------
void DebrisBurstEmit(int type, const ZoVec *pos, const ZoVec *extraVel, const ZoVec *emitterVel,
                     int rate, const float *sprayMtx, const float *drawMtx, uint16_t priority,
                     uint8_t autoPriority, float dt);
void DebrisBurst(int type, const ZoVec *pos, const ZoVec *extraVel, int rate, const float *sprayMtx,
                 const float *drawMtx, float dt);
void DebrisBurstStd(int type, const ZoVec *pos, const ZoVec *extraVel, int count,
                    const float *sprayMtx, const float *drawMtx);
void DebrisBurstStdEx(int type, const ZoVec *pos, const ZoVec *extraVel, int count,
                      const float *sprayMtx, const float *drawMtx, uint16_t priority,
                      uint8_t autoPriority);
void DebrisBurstRotated(int type, const ZoVec *pos, int rate, int16_t a, int16_t b,
                        const float *drawMtx, float dt);
void DebrisBurstRotatedStd(int type, const ZoVec *pos, int count, int16_t a, int16_t b,
                           const float *drawMtx);
void DebrisBurstRotatedSimple(int type, const ZoVec *pos, int count, int a, int b);

// ---- Pools, as the particle file reader and tests see them -----------------
int DebrisBigInUse();
int DebrisSmallInUse();
int DebrisBigCount();
int DebrisRecordsInUse();
int DebrisRecordCount();
int DebrisKeysInUse();
int DebrisKeyCount();
void *DebrisBigBuffer(int i);
void *DebrisSmallBuffer(int i);
void *DebrisEnvelopeBuffer(int i);
DebrisDrawRecord *DebrisCategoryHead(int category);
DebrisChunkRecord *DebrisRecordListHead(int list);
ZoMtl *DebrisMaterial(int kind);
// The particle file reader's shared counters (slots in use, lists loaded).
extern int &PtlTypeSlotsUsed;
extern int (&PtlListLoaded)[DEBRIS_LISTS];
extern int &EdPortalSwitch;
