#pragma once
// Trigger files, loaded whole and relocated in place, bound to a scene and a
// script list as trigger instances; positions are tested against their
// volumes and pulled triggers run the script of their name.
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
struct Script;

// A volume's data: sphere 4 floats, box 22 (matrix into the box's frame,
// then minimum and maximum there), cylinder 5 (base, height, radius).
constexpr int32_t TRIGGER_VOL_SPHERE = 1, TRIGGER_VOL_BOX = 2, TRIGGER_VOL_CYLINDER = 3;
struct TriggerVolume {
    int32_t kind;
    float *data;
};
static_assert(sizeof(TriggerVolume) == 8);

constexpr int32_t TRIGGER_KIND_IMMEDIATE = 0, TRIGGER_KIND_VOLUME = 1, TRIGGER_KIND_HITS = 2;
constexpr uint32_t TRIGGERF_LOCALBOX = 1u << 0, TRIGGERF_RESETTABLE = 1u << 2,
                   TRIGGERF_ACTION = 1u << 3;
struct TriggerRec {
    const char *name;
    int32_t kind;
    int16_t threshold;
    uint8_t enable;
    uint8_t spare;
    uint32_t flags;
    float radius;
    float boxMin[3], boxMax[3];
    int16_t volumeCount;
    int16_t instance; // -1: stands in the world
    TriggerVolume *volumes;
};
static_assert(sizeof(TriggerRec) == 52);

struct TriggerFile {
    int32_t version;
    uint32_t base; // after loading: the relocation delta
    int32_t count;
    TriggerRec *table;
};
static_assert(sizeof(TriggerFile) == 16);

struct TriggerState {
    uint16_t hits;
    uint8_t enable; // takes part while all eight are set
    uint8_t bits;   // bit 0 pulled
};
static_assert(sizeof(TriggerState) == 4);

struct TriggerInstance {
    TriggerInstance *next, *prev;
    TriggerFile *file;
    TriggerState *states;
    ZoGScn *scene;
    Script *scripts;
    int8_t params[32];
    uint32_t suspend; // bit 0: the automatic tests skip it
};
static_assert(sizeof(TriggerInstance) == 60);

void TriggerStateReset();

TriggerFile *TriggerFileLoad(const char *name, uint8_t **cursor, uint8_t **end);
TriggerInstance *TriggerInstanceCreate(TriggerFile *file, ZoGScn *scene, Script *scripts,
                                       uint8_t **cursor, uint8_t *end, int32_t passive);
void TriggerUpdate(ZoVec position, int32_t action, float radius);
int TriggerHit(ZoVec position, int32_t amount, float radius);
void TriggerSetEnableFlag(TriggerInstance *inst, const char *name, int flag, int32_t on);
void TriggerEnable(TriggerInstance *inst, const char *name);
int TriggerIsPulled(TriggerInstance *inst, const char *name);
void TriggerReset(TriggerInstance *inst, const char *name);
void TriggerPull(TriggerInstance *inst, const char *name);
int TriggerTestByName(TriggerInstance *inst, const char *name, ZoVec position, int32_t action,
                      float radius);
void TriggerFire(TriggerInstance *inst, TriggerRec *trigger, TriggerState *state, int32_t pull);
void TriggerDebugDraw();
// The three drawing switches: lines at all, the bounds, the volumes.
void TriggerSetDebugSwitches(int lines, int bounds, int volumes);
