#pragma once
// The VFX sequencer: named, timed scripts of keys read from "VFX.cfg",
// played as instances placed by a matrix. A key starts a debris particle
// key, a PART emitter, a sound, another VFX, an instanced cut-scene, a
// drawn special, a blend of a game parameter or a call of a game function.
//
// Instances are int handles (0..39); -1 means none and is ignored.
#include <cstdint>

#include "zomath.h"
#include "zospecial.h"

struct ZoGScn;
struct ZoMtl;
struct ZoMemBlk;
struct ZoGCutSceneInst;

constexpr int VFX_MAX_DESCRIPTIONS = 128;
constexpr int VFX_MAX_KEYS = 32;
constexpr int VFX_MAX_INSTANCES = 40;
constexpr int VFX_MAX_SPECIALS = 50;
constexpr int VFX_SLOTS = 16;
constexpr int VFX_NAME = 32;
constexpr int VFX_MISSING_BYTES = 4096;

constexpr int VFXKEY_PARTICLE = 0, VFXKEY_PART = 1, VFXKEY_SFX = 2, VFXKEY_VFX = 3,
              VFXKEY_CUTSCENE = 4, VFXKEY_SPECIAL = 5, VFXKEY_PARAM = 6, VFXKEY_CALLBACK = 7;
constexpr uint8_t VFXKEYF_HIDDEN = 1, VFXKEYF_REVERSE = 2, VFXKEYF_FACEON = 4;
constexpr uint32_t VFXINST_ACTIVE = 1, VFXINST_HELD = 2, VFXINST_MOVED = 4;
constexpr uint8_t VFXF_FACEON = 1, VFXF_LOOPING = 2, VFXF_TEST2 = 4;

constexpr int VFX_HOOK_CUTSCENE_COUNT = 0, VFX_HOOK_CUTSCENE_GET = 1, VFX_HOOK_PARAM_COUNT = 2,
              VFX_HOOK_PARAM_GET = 3, VFX_HOOK_CALLBACK_COUNT = 4, VFX_HOOK_CALLBACK_GET = 5;

typedef void (*VfxCallbackFn)(VuMtx *matrix);
typedef int (*VfxCountHook)();
typedef void (*VfxCutsceneGetHook)(int i, char **name, void **data);
typedef void (*VfxParamGetHook)(int i, char **name, float **value);
typedef void (*VfxCallbackGetHook)(int i, char **name, VfxCallbackFn *fn);
typedef void (*VfxHookFn)(); // any of the above, by slot

struct alignas(16) VfxKey {
    VuMtx matrix;
    int8_t kind;
    uint8_t flags;
    union {
        int32_t index; // Particle, PART, SFX, VFX: -1 not found
        void *ptr;     // Cutscene data, Special handle, Param float, Callback function
    } ref;
    float value;
    union {
        int32_t priority; // Particle
        float alpha;      // Cutscene, Special
    };
    float fadeIn, fadeOut;
    float time;
    char *missingName;
};

struct VfxDescription {
    VfxKey *keys;
    char name[VFX_NAME];
    int8_t numKeys;
    int8_t keyCapacity; // the room its key array really has
    float duration;
    uint8_t flags;
};

struct alignas(16) VfxInstance {
    VuMtx matrix;
    int32_t description; // -1 free
    float time;
    uint32_t flags;
    ZoGCutSceneInst *cutscenes[VFX_SLOTS];
    int8_t cutsceneKeys[VFX_SLOTS];
    int32_t particleKeys[VFX_SLOTS];
    int8_t particleKeyIndex[VFX_SLOTS];
    ZoHSpecial *specials[VFX_SLOTS];
    int8_t specialKeys[VFX_SLOTS];
};

struct alignas(16) VfxSystem {
    VfxDescription *descriptions;
    int16_t numDescriptions;
    int16_t descriptionCapacity; // the room the array really has
    ZoHSpecial specials[VFX_MAX_SPECIALS];
    int16_t numSpecials;
    ZoMemBlk *cutscenePool;
    uint32_t cutsceneBlockSize;
    uint32_t cutsceneBlockCount;
    ZoGScn *specialScene;
    char *missingNames;
    char *missingNamesNext;
    VfxInstance instances[VFX_MAX_INSTANCES];
    VfxHookFn hooks[6]; // cut-scene, parameter, callback counts; then their gets
    ZoMtl *panelMtl;
};

void VFX_Reset(); // program start: no system record, nothing loaded
VfxSystem *VFX_GetSystem();

// ---- Descriptions and VFX.cfg ----
void VFX_Init(uint32_t *poolTop, uint32_t poolEnd, int blockCount, int blockSize);
int LoadVFXData(const char *name, uint32_t *poolTop, uint32_t poolEnd, int editorMode);
int VFX_SaveData(const char *name);
VfxDescription *VFX_CreateDescription(const char *name);
// Appends a key to a description; null when it has no room left.
VfxKey *VFX_AddKey(VfxDescription *d);
int VFX_FindByName(const char *name);          // the description index, -1 when none
int VFX_GetNumDescriptions();                  // descriptions in the table, in table order
const char *VFX_GetDescriptionName(int index); // null out of range
int VFX_GetCount();
const char *VFX_GetName(int index);
VfxDescription *VFX_GetDescription(int index);
const char *VFX_GetKeyRefName(const VfxKey *key);
// A Particle or PART key's count: its value, which keeps the count read as a
// float, within the int range.
int VFX_KeyCount(const VfxKey *key);
void VFX_SetSpecialScene(ZoGScn *scene);

// ---- Playback ----
// Starts description index at matrix; the instance handle, -1 on failure.
int VFX_Trigger(int index, const VuMtx *matrix);
int VFX_TriggerByName(const char *name, const VuMtx *matrix);
void VFX_SetMatrix(int handle, const VuMtx *matrix);
void VFX_SetPosition(int handle, const VuVec *position);
void VFX_MovePosition(int handle, const ZoVec *delta);
void VFX_GetMatrix(int handle, VuMtx *out);
int VFX_IsPlaying(int handle); // -1 while the instance runs; 0 otherwise and for a negative handle
void VFX_Stop(int handle);
void VFX_StopAll();
void VFX_ReleaseInstanceKeys(int handle);
void VFX_Update(float dt);
void VFX_UpdateAttachments(float dt);
void VFX_DrawSpecials(int unused);
void VFX_DrawStats();
void VFX_FaceCamera(VuMtx *matrix);
int VFX_IsEditing();
int VFX_IsLevelHidden();

// ---- Game hooks and game keys ----
void VFX_SetHook(int slot, VfxHookFn fn);
const char *VFX_GetCutsceneName(const void *data);
const char *VFX_GetParamName(const float *value);
const char *VFX_GetCallbackName(VfxCallbackFn fn);
ZoGCutSceneInst *VFX_GetCutsceneInstance(int handle, int slot);
