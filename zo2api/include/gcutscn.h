#pragma once
// Cut-scene images: loaded whole, relocated in place and read where they lie;
// instances that play them (camera, locators, rigid objects, characters and
// triggers), and the chunk streaming of long cut-scenes. Images come from
// outside: every table, count, index and name is checked against the loaded
// bytes before anything is relocated, and a bad image loads as 0.
#include <cstddef>
#include <cstdint>

#include "trigger.h"
#include "zoanim.h"
#include "zomath.h"
#include "zospecial.h"

struct ZoGScn;

constexpr int ZOGCUT_VERSION = 10;
constexpr uint32_t ZOGCUT_STREAMED = 1, ZOGCUT_CARRIED = 2, ZOGCUT_INSIDEBOX = 4,
                   ZOGCUT_PRELOAD = 8;
constexpr uint16_t ZOGCUT_NONE16 = 65535;

// A matrix as the image stores it (not 16-aligned).
struct ZoGCutMtx {
    float m[4][4];
};
static_assert(sizeof(ZoGCutMtx) == 64);

struct ZoGCutStateTrack {
    int32_t count;
    float *times;
    uint8_t *values;
};
static_assert(sizeof(ZoGCutStateTrack) == 12);

struct ZoGCutCamera {
    ZoGCutMtx rest;
    uint8_t flags; // bit 0 animated
    uint8_t spare65;
    uint8_t node;
    uint8_t mask; // channels published as camera values
    uint8_t spare68[12];
};
static_assert(sizeof(ZoGCutCamera) == 80);

struct ZoGCutCamSys {
    uint32_t count;
    ZoGCutCamera *cameras;
    void *anim;
    ZoGCutStateTrack *cuts;
    int8_t start; // -1: no cut-scene camera
    int8_t lookMap[11];
    void *valueAnim; // third format only
    ZoGCutStateTrack *targets;
};
static_assert(sizeof(ZoGCutCamSys) == 36 && offsetof(ZoGCutCamSys, valueAnim) == 28);

constexpr uint8_t ZOGCUTLOC_RIGID = 1, ZOGCUTLOC_CHAR = 2, ZOGCUTLOC_LOCAL = 4,
                  ZOGCUTLOC_STATIC = 8, ZOGCUTLOC_ONESHOT = 16, ZOGCUTLOC_KEY = 32;
struct ZoGCutLocator {
    ZoGCutMtx rest;
    ZoVec offset;
    float rate;
    void *anim;
    uint32_t spare84;
    uint8_t flags;
    uint8_t kind;
    uint8_t spare90;
    uint8_t charNumber, headJoint, eyelidPart, eyePart, fourthPart;
    uint32_t spare96;
};
static_assert(sizeof(ZoGCutLocator) == 100 && offsetof(ZoGCutLocator, flags) == 88);

constexpr uint8_t ZOGCUTKIND_DEBRIS = 1, ZOGCUTKIND_GAME = 2, ZOGCUTKIND_HOOK = 4,
                  ZOGCUTKIND_LOOKAT = 8;
struct ZoGCutLocatorKind {
    char *name;
    uint8_t bits;
    uint8_t spare5;
    uint16_t index; // 65535: unresolved
    uint32_t spare8;
};
static_assert(sizeof(ZoGCutLocatorKind) == 12);

struct ZoGCutLocatorSys {
    ZoGCutLocator *locators;
    ZoGCutLocatorKind *kinds;
    uint8_t count;
    uint8_t kindCount;
    uint8_t spare[2];
};
static_assert(sizeof(ZoGCutLocatorSys) == 12);

constexpr uint8_t ZOGCUTRIGID_VISIBLE = 1, ZOGCUTRIGID_DRAWN = 2, ZOGCUTRIGID_FIXED = 4,
                  ZOGCUTRIGID_PARTS = 0x18;
struct ZoGCutRigid {
    ZoGCutMtx rest;
    char *name;
    ZoGScn *scene;
    void *special; // the display instance, else the special record
    void *anim;
    ZoGCutStateTrack *visibility;
    uint32_t locator; // the first attached locator's index; the fix-up makes it its record
    uint8_t flags;
    uint8_t locatorCount;
    uint8_t firstLocator; // 255: none
    uint8_t spare91;
};
static_assert(sizeof(ZoGCutRigid) == 92 && offsetof(ZoGCutRigid, flags) == 88);

struct ZoGCutRigidSys {
    ZoGCutRigid *records;
    uint16_t count;
    uint16_t spare;
};
static_assert(sizeof(ZoGCutRigidSys) == 8);

constexpr uint8_t ZOGCUTCHAR_VISIBLE = 1, ZOGCUTCHAR_GAME = 2;
struct ZoGCutChar {
    ZoGCutMtx rest;
    char *name;
    void *anim[3];
    void *object;
    ZoGCutLocator *locator;
    float channel9;
    uint8_t flags;
    uint8_t animIndex;
    uint8_t attached;
    uint8_t spare95;
    uint8_t locatorIndex; // 255: none
    uint8_t channel8;
    uint8_t spare98;
    int8_t channel10;
};
static_assert(sizeof(ZoGCutChar) == 100 && offsetof(ZoGCutChar, flags) == 92);

struct ZoGCutCharSys {
    ZoGCutChar *records;
    uint16_t count;
    uint16_t spare;
};
static_assert(sizeof(ZoGCutCharSys) == 8);

struct ZoGCutTrigger {
    int16_t index; // -1: none
    uint16_t spare;
    char *name;
    ZoGCutStateTrack *enable;
};
static_assert(sizeof(ZoGCutTrigger) == 12);

struct ZoGCutTriggerSys {
    int32_t count;
    ZoGCutTrigger *records;
};
static_assert(sizeof(ZoGCutTriggerSys) == 8);

struct ZoGCutSceneData {
    int32_t version;
    uint32_t structBase; // after loading: the structure delta
    float frames;
    char *names;
    ZoGCutCamSys *cameras;
    ZoGCutRigidSys *rigids;
    ZoGCutCharSys *chars;
    ZoGCutLocatorSys *locators;
    float *bounds; // minimum x y z, maximum x y z
    ZoGCutTriggerSys *triggers;
    uint32_t animBase; // after loading: the animation delta
    char *fileName;    // streamed images
    uint8_t *bufferA, *bufferB;
    uint32_t flags;
    uint32_t chunkSize;
    uint8_t lastChunk;
    uint8_t spare65;
    uint16_t frameCount; // version 10 and up
    ZoGScn *scene;
    const void *triggerFile;
    uint32_t streamOffset;
    uint8_t *charNumbers; // 16 bytes per character record
    uint16_t *targets;    // 65535, then the target locators
    uint32_t size;
};
static_assert(sizeof(ZoGCutSceneData) == 92 && offsetof(ZoGCutSceneData, animBase) == 40 &&
              offsetof(ZoGCutSceneData, frameCount) == 66 && offsetof(ZoGCutSceneData, size) == 88);

struct ZoGCutSceneInst;

// The game's locator-type table: rows ended by a null name.
typedef void (*ZoGCutLocatorResetFn)(ZoGCutSceneInst *inst, ZoGCutLocatorSys *table,
                                     uint32_t *entry, ZoGCutLocator *locator);
typedef void (*ZoGCutLocatorUpdateFn)(ZoGCutSceneInst *inst, ZoGCutLocatorSys *table,
                                      uint32_t *entry, ZoGCutLocator *locator, const VuMtx *parent,
                                      int hold, float t);
struct ZoGCutLocatorType {
    const char *name;
    uint32_t spare4;
    ZoGCutLocatorResetFn reset;
    uint32_t spare12;
    ZoGCutLocatorUpdateFn update;
};
static_assert(sizeof(ZoGCutLocatorType) == 20);

// Per-instance system states.
struct ZoGCutLookAtEvent {
    const ZoVec *target;
    float start, duration; // a negative duration lets go
    int8_t camera;
    uint8_t spare[3];
};
static_assert(sizeof(ZoGCutLookAtEvent) == 16);
struct ZoGCutCamState {
    ZoGCutLookAtEvent *events;
    uint8_t *cameras; // 4 bytes per camera: bit 1 of byte 0 an event runs, byte 1 its index
    uint8_t cutCursor;
    int8_t current;
    uint8_t eventCursor, eventCapacity, eventCount, targetCursor;
    int8_t target;
    uint8_t spare;
};
static_assert(sizeof(ZoGCutCamState) == 16);
struct ZoGCutRigidEntry {
    ZoHSpecial handle;
    uint8_t cursor;
    uint8_t visible;
    uint8_t spare[2];
};
static_assert(sizeof(ZoGCutRigidEntry) == 16);
struct ZoGCutCharEntry {
    void *object;
    uint32_t game1, game2;
    float time;
    uint8_t game[6];
    uint8_t marks[2]; // 255 at creation
    uint32_t game3[2];
};
static_assert(sizeof(ZoGCutCharEntry) == 32 && offsetof(ZoGCutCharEntry, marks) == 22);
struct ZoGCutLocatorEntry {
    uint32_t word0;
    uint32_t word1; // the kind's state
};
struct ZoGCutLookAt {
    void *object;
    float eyelid;
    uint16_t bound, eyelidMtl, eyelidSet, eyeMtl, fourthMtl, headJoint;
    ZoGCutLocator *locator;
};
static_assert(sizeof(ZoGCutLookAt) == 24);
// What the game's look-at bind hook returns for a character: its model,
// the joint codes, its materials with their part codes, and the eyelid
// texture frame sets. The eyes look through a material's two look offsets
// (its texture offsets).
struct ZoMtl;
struct ZoHGobj;
struct ZoGCutLookAtFrames {
    ZoMtl *material;
    int32_t count;
    const int32_t *textures; // count texture ids
};
struct ZoGCutLookAtObject {
    ZoHGobj *model;
    const uint8_t *jointCodes;
    int32_t jointCodeCount;
    ZoMtl **materials;
    const uint8_t *partCodes; // one per material
    int32_t materialCount;
    const ZoGCutLookAtFrames *frameSets;
    int32_t frameSetCount;
};
struct ZoGCutTriggerState {
    TriggerInstance *triggers;
    uint8_t *cursors;
};

// Flags and options of an instance.
constexpr uint32_t ZOGCUTF_STARTED = 1u << 0, ZOGCUTF_PLAYING = 1u << 1, ZOGCUTF_PAUSED = 1u << 2,
                   ZOGCUTF_LOOP = 1u << 3, ZOGCUTF_PINGPONG = 1u << 4, ZOGCUTF_HOLDSTART = 1u << 5,
                   ZOGCUTF_AUTOSTART = 1u << 6, ZOGCUTF_PLACED = 1u << 7, ZOGCUTF_FRUSTUM = 1u << 8,
                   ZOGCUTF_DISTANCE = 1u << 9, ZOGCUTF_VISIBLE = 1u << 10,
                   ZOGCUTF_SUSPENDED = 1u << 11, ZOGCUTF_FINISHED = 1u << 12,
                   ZOGCUTF_REPEAT_SHIFT = 13, ZOGCUTF_REPEAT = 31u << 13,
                   ZOGCUTF_REVERSED = 1u << 18, ZOGCUTF_STAMP_SHIFT = 19,
                   ZOGCUTF_STAMP = 255u << 19, ZOGCUTF_CHUNKLOADED = 1u << 27,
                   ZOGCUTF_BUFFERB = 1u << 28, ZOGCUTF_STREAMED = 1u << 29,
                   ZOGCUTF_WARMUP = 1u << 30;
constexpr uint32_t ZOGCUTO_WARMUP = 0xF, ZOGCUTO_SKIP = 1u << 4, ZOGCUTO_INSIDEBOX = 1u << 5,
                   ZOGCUTO_HOLDEND = 1u << 6, ZOGCUTO_LOADING = 1u << 7,
                   ZOGCUTO_STREAMSKIP = 1u << 10, ZOGCUTO_CUT = 1u << 12;

struct alignas(16) ZoGCutSceneInst {
    ZoGCutSceneInst *next, *prev;
    char name[16];
    VuMtx placement;
    ZoGCutSceneData *image, *first;
    ZoVec centre, boxMin, boxMax;
    float cullDistance;
    uint32_t flags, options;
    float time, evaluated, rate;
    ZoGCutCamState *camera;
    ZoGCutRigidEntry *rigid;
    ZoGCutCharEntry *chars;
    ZoGCutLocatorEntry *locators;
    ZoGCutTriggerState *triggers;
    ZoGCutSceneInst *chained;
    void (*endCallback)(ZoGCutSceneInst *inst);
    uint8_t *bufferA, *bufferB;
    ZoGScn *scene;
    TriggerInstance *triggerInstance;
    int16_t warmup;
    uint8_t chunk;
    uint8_t spare;
    float chunkStart;
    float frameStep;
    float drawScale; // the alpha of the drawn objects: 1.0 opaque, lower fades them
    uint8_t *nextLoad;
    ZoGCutSceneInst *nextOwner;
};

// The engine-wide cut-scene camera.
struct alignas(16) ZoGCutCamera3 {
    VuMtx matrix;
    ZoVec target;
    uint8_t active, live, targetValid, spare;
    float values[3];
    uint32_t cut;
};

// Hooks of the game.
typedef void (*ZoGCutImageFn)(ZoGCutSceneData *image);
typedef void *(*ZoGCutCharCreateFn)(ZoGCutChar *record, ZoGCutCharEntry *entry, uint8_t **cursor);
typedef void (*ZoGCutInstFn)(ZoGCutSceneInst *inst);
typedef void (*ZoGCutCharUpdateFn)(ZoGCutSceneInst *inst, ZoGCutSceneData *image,
                                   ZoGCutCharEntry *entry, ZoGCutChar *record, float t);
typedef void (*ZoGCutCharReleaseFn)(ZoGCutCharEntry *entry, ZoGCutChar *record);
typedef void (*ZoGCutCharDrawFn)(ZoGCutSceneInst *inst, ZoGCutSceneData *image,
                                 ZoGCutCharEntry *entry, ZoGCutChar *record, int hold, float t);
typedef void (*ZoGCutCharRemoveFn)(ZoGCutChar *record, ZoGCutCharEntry *entry);
typedef uint16_t (*ZoGCutLocatorLookupFn)(const char *name);
typedef void (*ZoGCutLocatorHookFn)(ZoGCutLocatorSys *table, ZoGCutLocatorEntry *entry,
                                    ZoGCutLocator *locator, const VuMtx *parent, int hold, float t);
typedef void *(*ZoGCutLookAtBindFn)(ZoGCutSceneInst *inst, int character, uint8_t *numbers,
                                    ZoGCutCharSys *chars, int number);
typedef void (*ZoGCutRigidPartDrawFn)(ZoGCutRigid *record, ZoGCutRigidEntry *entry,
                                      const VuMtx *matrix);
typedef void (*ZoGCutRigidDrawFn)(ZoGCutRigid *record, const VuMtx *matrix);

struct ZoGCutHooks {
    const ZoGCutLocatorType *types;
    ZoGCutImageFn charFixUp, charDataRelease;
    ZoGCutCharCreateFn charCreate;
    ZoGCutCharUpdateFn charUpdate;
    ZoGCutInstFn charReset;
    ZoGCutCharDrawFn charDraw;
    ZoGCutCharRemoveFn charRemove;
    ZoGCutCharReleaseFn charRelease;
    ZoGCutLocatorLookupFn locatorLookup;
    ZoGCutLocatorHookFn locatorUpdate;
    ZoGCutLookAtBindFn lookAtBind;
    ZoGCutRigidDrawFn rigidDraw;
    ZoGCutRigidPartDrawFn rigidPartDraw;
    ZoGCutInstFn insideBox;
};

struct ZoGCutCompactEntry {
    uint32_t key;
    ZoGCutSceneData *image;
    uint8_t flags; // 1 keep, 2 kept, 4 moved
    uint8_t spare[3];
};
static_assert(sizeof(ZoGCutCompactEntry) == 12);
typedef ZoGCutSceneInst *(*ZoGCutFindFn)(uint32_t key, int keep, uint32_t a, uint32_t b);
typedef void (*ZoGCutKeepFn)(uint32_t key, ZoGCutSceneData *image, uint8_t **cursor);
typedef void (*ZoGCutDropFn)(uint32_t key);

// The module's state: one record, one reset.
// As at program start also before the first reset.
struct ZoGCutSceneState {
    ZoGCutSceneInst *pending = nullptr, *active = nullptr;
    uint8_t frame = 1; // 1 to 255
    uint8_t evalCamera = 1, evalRigid = 1, evalChars = 1, evalLocators = 1;
    ZoGCutHooks hooks{};
    ZoGCutCamera3 camera{};
    ZoGCutSceneInst *streamOwner = nullptr;
    int streamMode = 2;
    int streamLevel = 2;
    // Compaction.
    uint8_t **compactCursor = nullptr, **compactSecond = nullptr;
    ZoGCutFindFn compactFind = nullptr;
    ZoGCutKeepFn compactKeep = nullptr;
    ZoGCutDropFn compactDrop = nullptr;
    ZoGCutCompactEntry *compactEntries = nullptr;
    int compactCount = 0;
};
extern ZoGCutSceneState ZoGCutScene;
void ZoGCutSceneStateReset();

// ---- Images ----

ZoGCutSceneData *ZoGCutSceneLoad(const char *name, uint8_t **cursor, uint8_t **end, int noBuffers);
void ZoGCutSceneFixUp(ZoGCutSceneData *image, ZoGScn *scene, const TriggerFile *triggers,
                      int debrisList);
void ZoGCutSceneFixUpRigid(ZoGCutSceneData *image, ZoGScn *scene);
// The fix-up's steps: rigid objects by name in the scene, locator kinds
// (debris types of the list, game types, the lookup hook), triggers by name.
void ZoGCutRigidSysFixUp(ZoGCutSceneData *image, ZoGScn *scene);
void ZoGCutLocatorSysFixUp(ZoGCutSceneData *image, int debrisList);
void ZoGCutTriggerSysFixUp(ZoGCutSceneData *image, const TriggerFile *triggers);
void ZoGCutRigidSysFixUpMissing(ZoGCutSceneData *image, ZoGScn *scene);
void ZoGCutSceneRelease(ZoGCutSceneData *image);
void ZoGCutSceneBuildTargetList(ZoGCutSceneData *image, uint8_t **cursor);
ZoGCutSceneData *ZoGCutSceneRelocate(ZoGCutSceneData *image, uint8_t **cursor);
void ZoGCutSceneCompactBegin(uint8_t **cursor, uint8_t **second, ZoGCutFindFn find,
                             ZoGCutKeepFn keep, ZoGCutDropFn drop);
int ZoGCutSceneCompactAdd(uint32_t key, int keep, uint32_t a, uint32_t b);
void ZoGCutSceneCompact();
// A chunk's file name: the number before the name's first "."; false (and
// nothing written) for a name without "." or a number above 99.
bool ZoGCutSceneChunkName(char *out, int size, const char *name, int chunk);

// ---- Instances ----

void ZoGCutSceneInit(const ZoGCutLocatorType *types);
ZoGCutSceneInst *instZoGCutSceneCreate(ZoGCutSceneData *image, ZoGScn *scene,
                                       TriggerInstance *triggers, const char *name,
                                       uint8_t **cursor, int pending);
void ZoGCutSceneActivatePending();
ZoGCutSceneInst *instZoGCutSceneFind(const char *name);
void instZoGCutSceneRemove(ZoGCutSceneInst *inst);
void ZoGCutSceneUpdateAll(int hold, int allowSkip, float step);
void ZoGCutSceneRenderAll(int hold);
void instZoGCutSceneUpdate(ZoGCutSceneInst *inst, int hold, int allowSkip, float step);
void instZoGCutSceneRender(ZoGCutSceneInst *inst, int hold);
void instZoGCutScenePlay(ZoGCutSceneInst *inst, int forward);
void instZoGCutSceneStart(ZoGCutSceneInst *inst);
void instZoGCutSceneReset(ZoGCutSceneInst *inst);
void instZoGCutSceneStop(ZoGCutSceneInst *inst);
void instZoGCutSceneStopAtStart(ZoGCutSceneInst *inst);
void instZoGCutSceneSkipToEnd(ZoGCutSceneInst *inst);
void instZoGCutSceneHalt(ZoGCutSceneInst *inst);
void instZoGCutScenePause(ZoGCutSceneInst *inst, int on);
void instZoGCutSceneSuspend(ZoGCutSceneInst *inst);
void instZoGCutSceneResume(ZoGCutSceneInst *inst);
void instZoGCutSceneSetHoldAtEnd(ZoGCutSceneInst *inst, int on);
void instZoGCutSceneSetOption(ZoGCutSceneInst *inst, int on); // hold-at-end, on or off
void instZoGCutSceneSetRepeat(ZoGCutSceneInst *inst, int count);
void instZoGCutSceneChain(ZoGCutSceneInst *inst, ZoGCutSceneInst *next);
void instZoGCutSceneSetEndCallback(ZoGCutSceneInst *inst, void (*fn)(ZoGCutSceneInst *));
void instZoGCutSceneSetPosition(ZoGCutSceneInst *inst, const ZoVec *position);
void instZoGCutSceneSetMatrix(ZoGCutSceneInst *inst, const void *matrix);
void instZoGCutSceneMove(ZoGCutSceneInst *inst, const ZoVec *v);
void instZoGCutSceneRotateY(ZoGCutSceneInst *inst, ZoAngle angle);
void instZoGCutSceneCalcCentre(ZoGCutSceneInst *inst, const VuMtx *matrix);
int instZoGCutSceneIsFinished(const ZoGCutSceneInst *inst);
float instZoGCutSceneGetLength(const ZoGCutSceneInst *inst);
float instZoGCutSceneGetTimeLeft(const ZoGCutSceneInst *inst);
float instZoGCutSceneGetTimePlayed(const ZoGCutSceneInst *inst);
void instZoGCutSceneRigidCentre(ZoGCutSceneInst *inst, const VuMtx *matrix, ZoVec *out);
int instZoGCutSceneGetCharRestMatrix(ZoGCutSceneInst *inst, const char *name, VuMtx *out);
void ZoGCutAxisVector(int code, const VuMtx *matrix, ZoVec *out);
// Frames of the image: its frame count F.
float ZoGCutSceneFrames(const ZoGCutSceneData *image);

void ZoGCutSetCharDrawFn(ZoGCutCharDrawFn fn);
void ZoGCutSetCharUpdateFn(ZoGCutCharUpdateFn fn);
void ZoGCutSetCharFixUpFn(ZoGCutImageFn fn);
void ZoGCutSetCharResetFn(ZoGCutInstFn fn);
void ZoGCutSetCharCreateFn(ZoGCutCharCreateFn fn);
void ZoGCutSetLocatorLookupFn(ZoGCutLocatorLookupFn fn);
void ZoGCutSetLocatorUpdateFn(ZoGCutLocatorHookFn fn);
void ZoGCutSetLookAtBindFn(ZoGCutLookAtBindFn fn);
void ZoGCutSetCharReleaseFn(ZoGCutCharReleaseFn fn);
void ZoGCutSetCharDataReleaseFn(ZoGCutImageFn fn);
void ZoGCutSetCharRemoveFn(ZoGCutCharRemoveFn fn);
void ZoGCutSetRigidDrawFn(ZoGCutRigidDrawFn fn);
void ZoGCutSetRigidPartDrawFn(ZoGCutRigidPartDrawFn fn);
void ZoGCutSetInsideBoxFn(ZoGCutInstFn fn);

// ---- Streaming ----

void ZoGCutSceneStreamService();
int instZoGCutScenePreload(ZoGCutSceneInst *inst);
int instZoGCutSceneSwapBuffers(ZoGCutSceneInst *inst, int force);
void instZoGCutSceneAdoptChunk(ZoGCutSceneInst *inst);
void ZoGCutSceneCopyChunkAnims(ZoGCutSceneData *resident, ZoGCutSceneData *chunk);
void instZoGCutSceneSkipStreamed(ZoGCutSceneInst *inst, float step);

// ---- Systems ----

// Steps a track from *cursor to t; 1 when *out changed.
int StateAnimEvaluate(const ZoGCutStateTrack *track, uint8_t *cursor, uint8_t *out, float t);

ZoGCutCamState *instZoGCutCamSysCreate(ZoGCutCamSys *table, uint8_t **cursor);
void instZoGCutCamSysStart(ZoGCutCamState *state, ZoGCutCamSys *table);
void instZoGCutCamSysUpdate(ZoGCutSceneInst *inst, float t);
void instZoGCutCamSysAllocEvents(ZoGCutSceneInst *inst, int count, uint8_t **cursor);
int instZoGCutCamSysAddEvent(ZoGCutSceneInst *inst, const ZoVec *target, int camera, float start,
                             float duration);

ZoGCutLocatorEntry *instZoGCutLocatorSysCreate(ZoGCutLocatorSys *table, uint8_t **cursor,
                                               ZoGCutSceneInst *inst);
void instZoGCutLocatorSysStart(ZoGCutLocatorEntry *state, ZoGCutLocatorSys *table);
void instZoGCutLocatorSysReset(ZoGCutSceneInst *inst);
void instZoGCutLocatorSysStop(ZoGCutLocatorEntry *state, ZoGCutLocatorSys *table);
void instZoGCutLocatorSysUpdate(ZoGCutSceneInst *inst, int hold, float t);
void instZoGCutLocatorDispatch(ZoGCutSceneInst *inst, ZoGCutLocatorSys *table,
                               ZoGCutLocatorEntry *entry, ZoGCutLocator *record,
                               const VuMtx *parent, int hold, float t);
// The particles it burst this update (one-shot and continuous keys: 0).
int instZoGCutDebrisLocatorUpdate(ZoGCutLocatorSys *table, ZoGCutLocatorEntry *entry,
                                  ZoGCutLocator *record, const VuMtx *parent, float t);
void instZoGCutLookAtBind(ZoGCutSceneInst *inst, ZoGCutLookAt *block);
void instZoGCutLookAtLocatorUpdate(ZoGCutLocatorSys *table, ZoGCutLocatorEntry *entry,
                                   ZoGCutLocator *record, const VuMtx *parent,
                                   ZoGCutSceneInst *inst, float t);
void ZoGCutLocatorMatrix(const ZoGCutLocator *record, VuMtx *out, const ZoAnimTime *at, float t);
int ZoGCutLocatorEmission(const ZoGCutLocator *record, const ZoAnimTime *at, float *rate, float t);
void ZoGCutLocatorMatrixV3(const ZoGCutLocator *record, VuMtx *out, float t);
int ZoGCutLocatorEmissionV3(const ZoGCutLocator *record, float *rate, float t);

ZoGCutRigidEntry *instZoCGutRigidSysCreate(ZoGCutSceneData *image, ZoGScn *scene, uint8_t **cursor);
void instZoGCutRigidSysStart(ZoGCutRigidEntry *state, ZoGCutRigidSys *table);
void instZoGCutRigidSysReset(ZoGCutRigidEntry *state, ZoGCutRigidSys *table);
void instZoGCutRigidSysEvaluate(ZoGCutSceneInst *inst, float t);
void instZoGCutRigidSysUpdate(ZoGCutSceneInst *inst, int hold, float t);
void instZoGCutRigidSysDraw(ZoGCutSceneInst *inst, int hold, float t);
void ZoGCutRigidMatrix(const ZoGCutRigid *record, VuMtx *out, float t);
void ZoGCutRigidMatrixV3(const ZoGCutRigid *record, VuMtx *out, float t);
void ZoGCutJointWorldMatrix(const void *joints, int joint, VuMtx *out);

ZoGCutCharEntry *instZoGCutCharSysCreate(ZoGCutSceneData *image, uint8_t **cursor);
void instZoGCutCharSysDraw(ZoGCutSceneInst *inst, int hold, float t);
void instZoGCutCharSysStop(ZoGCutSceneInst *inst, float t);
void instZoGCutCharSysHalt(ZoGCutSceneInst *inst, float t);
void instZoGCutCharSysRemove(ZoGCutSceneInst *inst);
void ZoGCutCharSysFixUp(ZoGCutSceneData *image);
void ZoGCutCharSysRelease(ZoGCutSceneData *image);
void ZoGCutCharEvaluate(const ZoGCutChar *record, VuMtx *out, int *visible, int *animIndex,
                        float *channel9, int *channel8, float *channel10, int *channel11, float t);

ZoGCutTriggerState *instZoGCutTriggerSysCreate(ZoGCutSceneData *image, TriggerInstance *triggers,
                                               uint8_t **cursor);
void instZoGCutTriggerSysStart(ZoGCutSceneInst *inst);
void instZoGCutTriggerSysReset(ZoGCutSceneInst *inst);
void instZoGCutTriggerSysUpdate(ZoGCutSceneInst *inst, float t);
