#pragma once
// Object particles: each instance is one special (or renderer object)
// thrown into the world as a small rigid body that flies, bounces on the
// collision scene, spins, trails debris and bursts further effects when it
// hits or dies. Types come from the PART lists, emitters emit them in on
// and off phases, and game code starts one-shot emitters.
//
// Emitters are int handles (-1 none, ignored everywhere).
#include <cstdint>

#include "zomath.h"
#include "zospecial.h"

struct ZoGScn;
struct ZoGobj;
struct RtlLightSet;
class KovoScene;

constexpr int PART_MAX_TYPES = 64;
constexpr int PART_MAX_EMITTERS = 40;
constexpr int PART_PAGES = 8;
constexpr int PART_SLOTS = 8;
constexpr int PART_SOUNDS = 4;
constexpr int PART_NAME = 16; // names as stored; held with a terminator
constexpr int16_t PART_NULL_INSTANCE = 9999;
constexpr float PART_NO_KILL_HEIGHT = 2000000.0f;
constexpr int PART_LIST_GENERAL = 0, PART_LIST_LEVEL = 1;

// Type flags.
constexpr uint32_t PARTF_DIE_WHEN_STOPPED = 0x1;
constexpr uint32_t PARTF_COLLIDE_CHARS = 0x2;
constexpr uint32_t PARTF_ACTIVE_CHARS_ONLY = 0x4;
constexpr uint32_t PARTF_DAMAGE_CHARS = 0x8;
constexpr uint32_t PARTF_KEEP_OFFSCREEN = 0x10;
constexpr uint32_t PARTF_COLLECTIBLE = 0x40;
constexpr uint32_t PARTF_ROTATE_RANDOMLY = 0x80;
constexpr uint32_t PARTF_NO_BOUNCE = 0x100;
constexpr uint32_t PARTF_NO_STEAL = 0x200;
constexpr uint32_t PARTF_IGNORE_TERRAIN = 0x400;
constexpr uint32_t PARTF_FACE_MOVEMENT = 0x800;
constexpr uint32_t PARTF_DISABLE_DRAW = 0x1000;
constexpr uint32_t PARTF_REAL_TIME_LIGHT = 0x2000;
constexpr uint32_t PARTF_IGNORE_CREATURE = 0x4000;
constexpr uint32_t PARTF_THROWN = 0x8000;
constexpr uint32_t PARTF_DAMAGE_OWNER = 0x10000;
constexpr uint32_t PARTF_HAS_EMITTER_DEBRIS = 0x20000; // internal
constexpr uint32_t PARTF_HAS_TRAILS = 0x40000;         // internal
constexpr uint32_t PARTF_ORDERED_ROTATE = 0x100000;
constexpr uint32_t PARTF_DEBRIS_STOPS = 0x200000;
constexpr uint32_t PARTF_TRIGGER_IN_CUTOFF = 0x400000;

// Instance run-time flags.
constexpr uint32_t PARTI_ALIVE = 0x1;
constexpr uint32_t PARTI_AT_REST = 0x2;
constexpr uint32_t PARTI_IMPACT = 0x4;
constexpr uint32_t PARTI_OWN_LIGHTS = 0x8;
constexpr uint32_t PARTI_RAMP_MASK = 0x60; // 0x20 appearing, 0x40 vanishing
constexpr uint32_t PARTI_APPEARING = 0x20;
constexpr uint32_t PARTI_VANISHING = 0x40;
constexpr uint32_t PARTI_BELOW_KILL = 0x100;
constexpr uint32_t PARTI_TINTED = 0x2000;

struct PartType {
    char name[PART_NAME + 1];         // a stored name of 16 characters keeps its terminator here
    int16_t instance[PART_SLOTS];     // special index, PART_NULL_INSTANCE, -1 unused
    int8_t instanceScene[PART_SLOTS]; // 0 the page's scene, 1 the things scene
    uint8_t numInstances;
    int8_t distribution; // 0 random, 1 sequential
    int8_t page;
    int8_t list;
    float baseMaxLife, randomMaxLife;
    float emitterVel, gravity, emitsPerSecond, bounce;
    ZoVec randStart, randEmit;
    float onTime, randomOnTime, offTime, randomOffTime;
    int32_t baseRotation[3], rotationVariation[3];
    uint32_t flags;
    int32_t trail1Debris, trail2Debris;
    float trail1Rate, trail2Rate;
    int32_t emitterDebris, impactDebris, impactPart;
    char impactPartName[PART_NAME + 1];
    int32_t dieDebris;
    int32_t sound[PART_SOUNDS];
    int8_t soundControl[PART_SOUNDS]; // 0 Off, 1 On Edge, 2 Off Edge, 3 Per PART, 4 Continuous
    float cutOffRadius;
    float tint[3];
};

struct PartEmitter {
    ZoVec position;
    int32_t type; // -1 free
    char name[PART_NAME + 1];
    float lastEmitTime, onStart, onEnd;
    int16_t emitRotZ, emitRotY, emitRotX;
    int8_t page;
    int8_t sequence;
    int32_t cycles; // 0 endless
    int8_t hasSounds;
    int8_t state; // 0 off, 1 on, 2 triggered
    float refDistance;
    int16_t switchType, switchId;
    int32_t editorKey;
    int16_t rotZ, rotY;
    float editorOffset;
};

struct PartInstance;
typedef void (*PartFn)(PartInstance *inst);
typedef void (*PartMoverFn)(PartInstance *inst, float dt);
typedef void (*PartEndFn)(PartInstance *inst, int reason);
typedef int (*PartDrawFn)(PartInstance *inst);

// The request's callbacks, in instance order.
struct PartCallbacks {
    PartFn postUpdate;
    PartMoverFn mover;
    PartFn unused;
    PartFn impact;
    PartFn character;
    PartEndFn end;
    PartFn perFrame;
    PartFn rest;
    PartFn stolen;
    PartDrawFn draw;
};

struct PartLights {
    float dir[3][4];
    float colour[3][4];
    float ambient[4];
};

struct PartInstance {
    VuMtx matrix;
    ZoVec velocity;
    ZoVec boxMin, boxMax;
    int32_t owner;
    int8_t kind;
    float radius, drawRadius, scaleTime;
    float gravity, bounce, killHeight;
    float life;
    float impactTime;
    ZoVec contactPoint, contactNormal;
    uint32_t flags, typeFlags;
    int32_t baseRotation[3], rotationVariation[3], tumbleRate[3];
    int32_t spinRate[2];
    uint8_t spinAxis[2];
    ZoHSpecial special;
    ZoHSpecial *specialRef; // null when no special is drawn
    ZoGobj *object;
    PartLights lights;
    float drawScale;
    int32_t emitterKey;
    int32_t *emitterKeyRef;
    int32_t *lightRef;
    int32_t trail1Debris, trail2Debris;
    float trail1Rate, trail2Rate;
    int32_t impactDebris, dieDebris, impactPart;
    PartCallbacks cb;
};

struct PartSpawnRequest {
    const VuMtx *matrix;
    const ZoVec *position;
    const ZoVec *velocity;
    int32_t owner;
    float radius, gravity, bounce;
    const ZoHSpecial *special;
    ZoGobj *object;
    int32_t specialIndex;
    uint32_t flags;
    PartCallbacks cb;
    int32_t emitterDebris;
    int32_t *emitterKey;
    int32_t trail1Debris, trail2Debris;
    float trail1Rate, trail2Rate;
    int32_t impactDebris, impactPart, dieDebris;
    int32_t *light;
    int32_t lightParam;
    float killHeight;
    float scaleTime;
    const PartLights *lights;
    float tint[3];
    float life;
    int32_t baseRotation[3], rotationVariation[3];
    float drawScale;
};
// A request holding the defaults.
PartSpawnRequest PartRequestTemplate();

void PartReset(); // program start: no instance buffer, every table cleared

// ---- Set-up and tables ----
void InitParts(int count, uint32_t *poolTop, uint32_t poolEnd);
void PartClearInstances();
int PartMaxTypes();
const char *PartTypeName(int index);
int PartGetNumTypes();            // the slot count
PartType *PartGetType(int index); // null for an empty slot or out of range
int PartFindType(const char *name);
int PartFindTypeInList(const char *name, int page);
void PartUnloadPage(int page);
int PartPageLoaded(int page);
int PartPageRunning(int page);
ZoGScn *PartPageScene(int page);
void PartStartPage(int page); // its emitters are updated
void PartStopPage(int page);
int PartTypeCount();
int PartInstanceCount();
PartInstance *PartGetInstance(int i);

// ---- Emitters ----
int PartStartEmitter(int type, const ZoVec *position, int cycles);
int PartAllocEmitter(int type, const ZoVec *position);
void PartFreeEmitter(int emitter);
void PartEmitterResetTiming(int emitter, float phaseOffset);
void PartCheckEmitterCount();
int PartCountEmitters();
int PartEmittersUsed();                   // part_emits_used
PartEmitter *PartGetEmitter(int emitter); // null out of range
void PartSetEmitterPosition(int emitter, float x, float y, float z);
void PartSetEmitterRotation(int emitter, int16_t z, int16_t y, int16_t x);

// ---- Instances ----
PartInstance *PartSpawnInstance(const PartSpawnRequest *request);
void PartKillInstance(PartInstance *inst, int reason);
void PartKillAllInstances();
void PartEmitAt(int type, const ZoVec *position, const VuMtx *matrix, float rate, float dt);
PartInstance *PartFindNearestInstance(const ZoVec *position, int kind, int owner);
PartInstance *PartFindInstanceTouching(int owner, const ZoVec *points, int count,
                                       const ZoVec *boxMin, const ZoVec *boxMax, uint32_t flagMask,
                                       float extraRadius);
void PartRandomiseSpin(PartInstance *inst);
void PartRandomiseTumble(PartInstance *inst);

// ---- Settings ----
void PartSetRandomSeed(uint32_t seed);
uint32_t PartGetRandomSeed();
void PartResetClock();
float PartClock();
void PartSetLightSet(const RtlLightSet *set);

// ---- Per frame ----
void PartUpdate(float dt);
void PartDraw(bool keepOffscreen);

// ---- Terrain ----
void PartTerrSetScene(KovoScene *scene, uint16_t groupMask);
void PartTerrStep(PartInstance *inst, float lookAhead);
int PartTerrCast(const ZoVec *position, const ZoVec *displacement, float radius);
int PartTerrUnused();

// ---- List files (".par", version 15) ----
constexpr int PART_FILE_VERSION = 15;
constexpr int PART_TYPE_BYTES = 433;
constexpr int PART_EMITTER_BYTES = 38;
constexpr int PART_OLD_EMITTER_BYTES = 34;
int PartLoadList(const char *name, int list, ZoGScn *scene);
void PartReadType(PartType *type, int version, ZoGScn *scene);
int PartSaveList(const char *name, int list);
// The editor's data commands: the message they would show.
const char *PartSaveGeneral();
const char *PartSaveLevel();
const char *PartSaveAll();
const char *PartLoadAll();
void PartSetNoBackup(int on);
