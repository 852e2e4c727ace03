#pragma once
// The attachment modules PTL, SFX and VFX: character modules whose POI data
// handlers start particles, sounds and visual effects from an animation's
// activations, once at the POI or kept attached to it in per-instance slots
// that the module's update releases when the activation stops firing.
#include <cstdint>

#include "gameapi/charsys/charbase.h"

constexpr uint8_t CHARPTL_ATTACHED = 1, CHARPTL_LOOPING = 2, CHARPTL_ONCE = 4;
constexpr uint32_t CHARVFX_ATTACHED = 1, CHARVFX_ONCE = 2;
constexpr uint8_t CHARSLOT_IN_USE = 1, CHARSLOT_REFRESHED = 2, CHARSLOT_ONCE = 4;

struct PTLPOIDATA {
    char *particleName;   // null when none
    int16_t particleType; // -1 until resolved
    uint8_t ptlFlags;     // CHARPTL_*
    uint8_t count;        // 1 unless COUNT gives one
};
static_assert(sizeof(PTLPOIDATA) == 8);

struct SFXPOIDATA {
    char *soundName;
    int32_t sfx; // -1 when unknown
};
static_assert(sizeof(SFXPOIDATA) == 8);

struct VFXPOIDATA {
    char *vfxName;
    int32_t vfx;       // 0 until resolved
    uint32_t vfxFlags; // CHARVFX_*
};
static_assert(sizeof(VFXPOIDATA) == 12);

struct PTLSLOT {
    int32_t key; // -1 none
    uint8_t type, poi;
    uint8_t slotFlags; // CHARSLOT_*
};
static_assert(sizeof(PTLSLOT) == 8);

// The slot is the position record the sound system reads while the sound plays.
struct alignas(16) SFXSLOT {
    float pos[3];
    uint8_t sfx, poi;
    uint8_t slotFlags; // CHARSLOT_IN_USE, CHARSLOT_REFRESHED
};
static_assert(sizeof(SFXSLOT) == 16);

struct VFXSLOT {
    int32_t handle; // -1 none
    uint8_t vfx, poi;
    uint8_t slotFlags; // CHARSLOT_*
};
static_assert(sizeof(VFXSLOT) == 8);

// The descriptors, for charbaseInit's CB_MODULE tokens.
extern CHARMODULE &charsfxModule, &charptlModule, &charvfxModule;

// Slot counts; set before charbaseInit registers the module.
void charptlSetMaxSlots(int n);
void charsfxSetMaxSlots(int n);
void charvfxSetMaxSlots(int n);
void charptlInit(int index, uint32_t *cursor, uint32_t end);
void charsfxInit(int index, uint32_t *cursor, uint32_t end);
void charvfxInit(int index, uint32_t *cursor, uint32_t end);
// Looks every activation's name up again (after the effect data is loaded).
void charptlResolveNames();
void charsfxResolveNames();
void charvfxResolveNames();
void charsfxSetValue(int value); // kept, never read
void charptlCreate(CHARINST *inst, void *slots);
void charptlDestroy(CHARINST *inst, void *slots);
void charptlUpdate(CHARINST *inst, void *slots);
void charsfxUpdate(CHARINST *inst, void *slots);
void charvfxUpdate(CHARINST *inst, void *slots);
// Not registered by the VFX descriptor: every handle to -1, every valid one stopped.
void charvfxClearSlots(CHARINST *inst, void *slots);
void charvfxStopSlots(CHARINST *inst, void *slots);

// The calls the modules make into the particles, sounds and effects.
struct DebrisKey;
struct CharFxCalls {
    int (*debrisFindTypeInList)(const char *name, uint8_t list);
    void (*debrisKeyStart)(int *handle, int type, const ZoVec *position, int flag);
    void (*debrisKeyInit)(int *handle, int type, float x, float y, float z);
    DebrisKey *(*debrisKeySetMatrix)(int key, const float *matrix);
    void (*debrisKeyRelease)(int *handle);
    void (*debrisBurstRotatedSimple)(int type, const ZoVec *position, int count, int a, int b);
    int (*audioFindSfx)(const char *name);
    int (*audioIsSfxLooped)(int entry);
    void (*audioPlaySfx)(int entry, const VuVec *position);
    int (*vfxFindByName)(const char *name);
    int (*vfxTrigger)(int index, const VuMtx *matrix);
    void (*vfxSetMatrix)(int handle, const VuMtx *matrix);
    void (*vfxStop)(int handle);
};
// Replaces the calls (null: the particle, sound and VFX systems' own).
void charfxSetCalls(const CharFxCalls *calls);
// The modules' slot counts and indexes back to their defaults.
void charfxReset();
