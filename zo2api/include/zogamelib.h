#pragma once
// The engine's game library: cut-scene images, triggers and scripts, the
// card saves and the console's world modules (special terrain, grass,
// objects, strips and rain). Its table, and the hooks through which these
// units reach the game framework's debris and terrain glue: the framework
// fills them when it starts, and while one is null the units go without (no
// debris type is found, no key is made, no terrain answers).
#include <cstdint>

#include "zomath.h"

class KdTerrain;
struct ZoMtl;
struct ZoServices;

// One particle of a debris chunk, as its owner spawns it.
struct ZoGameParticle {
    float pos[3];
    float birth;
    float vel[3];
    float rate; // 64 / life
};
static_assert(sizeof(ZoGameParticle) == 32);

// Debris keys are int handles, -1 none; calls that may take or free a key
// write the new handle into the caller's.
struct ZoGameLibFrameworkHooks {
    // Types and keys.
    int (*debrisFindTypeNoFallback)(const char *name, uint8_t list); // -1 none
    void (*debrisKeyInit)(int *key, int type, float x, float y, float z);
    void (*debrisKeyStart)(int *key, int type, const ZoVec *pos, int cycles);
    void (*debrisKeySetMatrix)(int key, const float *m);
    void (*debrisKeyKill)(int *key);
    void (*debrisBurst)(int type, const ZoVec *pos, const ZoVec *extraVel, int rate,
                        const float *sprayMtx, const float *drawMtx, float dt);
    float (*debrisClock)(int which); // 0 clock A, 1 clock B
    float (*debrisStep)();
    ZoMtl *(*debrisMaterial)(int kind);
    // A key whose ring of particles its owner spawns and draws itself (the
    // rain): made for the named type of the General list, listed in no
    // category and sized for the particles; -1 when no key could be made.
    int (*debrisRingStart)(const char *typeName, int particles);
    // Allocates the key's chunks up to what it wants; 0 when the handle has no key.
    int (*debrisRingTopUp)(int key);
    int (*debrisRingChunks)(int key);
    int16_t *(*debrisRingCursor)(int key); // the key's spawn cursor, null without a key
    // Writes or moves the particle in slot i of the ring; 0 when there is none.
    int (*debrisRingPut)(int key, int i, const ZoGameParticle *p);
    int (*debrisRingMove)(int key, int i, const float delta[3]);
    // For drawing: the first chunk and the type's envelope table (baked when
    // missing), the type marked used now; 0 without chunks, type or table.
    int (*debrisRingDrawTables)(int key, void **chunk, void **envelopes);
    // The terrain glue.
    KdTerrain *(*terrainGetCurrent)();
    void (*terrainSetCurrent)(KdTerrain *terrain); // null allowed
    // The ground height under the point within reach and its normal.
    float (*terrainGroundHeight)(const ZoVec *point, float reach, float normal[3]);
    int (*terrainPlatformAdd)(const VuMtx *matrix, uint16_t type);
    int (*terrainPlatformRemove)(int handle);
    void (*terrainPlatformSetActive)(int handle, int on);
    int (*terrainPlatformQuery)(int handle);
    int (*terrainSpecialData)(); // the special terrain block's address, 0 none
};
extern ZoGameLibFrameworkHooks ZoGameLibFramework;

// A ground height that found nothing.
constexpr float ZOGAMELIB_NO_HEIGHT = 2000000.0f;

extern const ZoServices ZoGameLibServices;
