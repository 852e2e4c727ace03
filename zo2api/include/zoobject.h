#pragma once
// Placed scenery objects: fields of one geometry object at many caller-owned
// matrices, faded with distance when translucent, and offered to the terrain
// as platforms while a pusher stands near a copy. The wind's sibling.
#include <cstdint>

#include "zomath.h"

struct ZoGobj;
struct ZoGScn;
struct ZoHSpecial;
struct ZoRndrStream;
struct ZoSpecialInstRec;
class KdTerrain;

struct ZoObjectInst {
    int16_t inUse;
    int16_t interactive;
    ZoGobj *object;
    KdTerrain *terrain; // current when the record was made
    int16_t instanceIndex;
    VuMtx *positions;   // only the translation row and m11 are touched
    int16_t *platforms; // count handles in the module's table; -1 none
    ZoVec centre;
    uint8_t drawn;
    uint8_t visible;
    int16_t count;
    float boundRadiusSq, nearDist, farDist, activeDistSq, fadeRange;
};
static_assert(sizeof(void *) != 4 || sizeof(ZoObjectInst) == 60, "object record layout");

constexpr int ZOOBJECT_PUSHERS = 8;
constexpr float ZOOBJECT_NEAR_SQ = 4.0f; // a pusher within 2 units makes a platform

typedef void (*ZoObjectPreDrawHook)();
typedef void (*ZoObjectRecordHook)(const ZoVec *firstPosition);

void ZoObjectStateReset();
void ZoObjectSetup(uint32_t *bufferTop, uint32_t bufferEnd, int32_t tableSize, int32_t count);
void ZoObjectClearAll();
ZoObjectInst *ZoObjectCreate(const ZoHSpecial *special, VuMtx *positions, int16_t count,
                             int16_t interactive, float nearDist, float farDist);
void ZoObjectUpdate(const ZoVec *position);
void ZoObjectUpdatePlatforms(const ZoVec *const *pushers);
void ZoObjectDraw();
void ZoObjectDrawCallback(ZoRndrStream *stream, const VuMtx *matrix, int clip);
void ZoObjectSetDrawHooks(ZoObjectPreDrawHook preDraw, ZoObjectRecordHook perRecord);
// The record's place in the scene's instance table, or -1.
int ZoGScnFindInstanceIndex(const ZoSpecialInstRec *instance, const ZoGScn *scene);
// out = (tilt about X, terrain height, tilt about Z) at the position, the
// angles in ZoAngle units; the height is 2,000,000 when nothing is found.
void ZoTerrainHeightTilt(ZoVec *out, const ZoVec *position);
// The matrix seated on the terrain under its translation.
void ZoMtxAlignToTerrain(VuMtx *m);
