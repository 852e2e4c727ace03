#pragma once
// The framework's hooks as the library's units call them: an unfilled hook
// answers as the framework does with nothing loaded.
#include "zogamelib.h"

namespace zogame {

inline const ZoGameLibFrameworkHooks &H() {
    return ZoGameLibFramework;
}

inline int DebrisFindTypeNoFallback(const char *name, uint8_t list) {
    return H().debrisFindTypeNoFallback ? H().debrisFindTypeNoFallback(name, list) : -1;
}
inline void DebrisKeyInit(int *key, int type, float x, float y, float z) {
    if (H().debrisKeyInit)
        H().debrisKeyInit(key, type, x, y, z);
}
inline void DebrisKeyStart(int *key, int type, const ZoVec *pos, int cycles) {
    if (H().debrisKeyStart)
        H().debrisKeyStart(key, type, pos, cycles);
}
inline void DebrisKeySetMatrix(int key, const float *m) {
    if (H().debrisKeySetMatrix)
        H().debrisKeySetMatrix(key, m);
}
inline void DebrisKeyKill(int *key) {
    if (H().debrisKeyKill)
        H().debrisKeyKill(key);
}
inline void DebrisBurst(int type, const ZoVec *pos, const ZoVec *extraVel, int rate,
                        const float *sprayMtx, const float *drawMtx, float dt) {
    if (H().debrisBurst)
        H().debrisBurst(type, pos, extraVel, rate, sprayMtx, drawMtx, dt);
}
inline float DebrisClock(int which) {
    return H().debrisClock ? H().debrisClock(which) : 0.0f;
}
inline float DebrisStep() {
    return H().debrisStep ? H().debrisStep() : 0.0f;
}
inline ZoMtl *DebrisMaterial(int kind) {
    return H().debrisMaterial ? H().debrisMaterial(kind) : nullptr;
}
inline int DebrisRingStart(const char *typeName, int particles) {
    return H().debrisRingStart ? H().debrisRingStart(typeName, particles) : -1;
}
inline int DebrisRingTopUp(int key) {
    return H().debrisRingTopUp ? H().debrisRingTopUp(key) : 0;
}
inline int DebrisRingChunks(int key) {
    return H().debrisRingChunks ? H().debrisRingChunks(key) : 0;
}
inline int16_t *DebrisRingCursor(int key) {
    return H().debrisRingCursor ? H().debrisRingCursor(key) : nullptr;
}
inline int DebrisRingPut(int key, int i, const ZoGameParticle *p) {
    return H().debrisRingPut ? H().debrisRingPut(key, i, p) : 0;
}
inline int DebrisRingMove(int key, int i, const float delta[3]) {
    return H().debrisRingMove ? H().debrisRingMove(key, i, delta) : 0;
}
inline int DebrisRingDrawTables(int key, void **chunk, void **envelopes) {
    return H().debrisRingDrawTables ? H().debrisRingDrawTables(key, chunk, envelopes) : 0;
}

inline KdTerrain *TerrainGetCurrent() {
    return H().terrainGetCurrent ? H().terrainGetCurrent() : nullptr;
}
inline void TerrainSetCurrent(KdTerrain *terrain) {
    if (H().terrainSetCurrent)
        H().terrainSetCurrent(terrain);
}
inline float TerrainGroundHeight(const ZoVec *point, float reach, float normal[3]) {
    if (H().terrainGroundHeight)
        return H().terrainGroundHeight(point, reach, normal);
    normal[0] = 0.0f, normal[1] = 1.0f, normal[2] = 0.0f;
    return ZOGAMELIB_NO_HEIGHT;
}
inline int TerrainPlatformAdd(const VuMtx *matrix, uint16_t type) {
    return H().terrainPlatformAdd ? H().terrainPlatformAdd(matrix, type) : 0;
}
inline int TerrainPlatformRemove(int handle) {
    return H().terrainPlatformRemove ? H().terrainPlatformRemove(handle) : 0;
}
inline void TerrainPlatformSetActive(int handle, int on) {
    if (H().terrainPlatformSetActive)
        H().terrainPlatformSetActive(handle, on);
}
inline int TerrainPlatformQuery(int handle) {
    return H().terrainPlatformQuery ? H().terrainPlatformQuery(handle) : 0;
}
inline int TerrainSpecialData() {
    return H().terrainSpecialData ? H().terrainSpecialData() : 0;
}

} // namespace zogame
