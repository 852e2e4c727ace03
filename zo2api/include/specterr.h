#pragma once
// Special terrain: spheres, boxes and vertical cylinders attached to scene
// instances, moving with them, answering contact tests with a normal and
// the volume's surface value.
#include <cstdint>

#include "zomath.h"

struct ZoGScn;

constexpr int32_t SPECTERR_SPHERE = 1, SPECTERR_BOX = 2, SPECTERR_CYLINDER = 3;

// One object of the terrain's data block; its volumes follow, each a kind,
// a surface value and the kind's data.
struct SpecialTerrainObject {
    int32_t instance;
    int16_t volumeCount;
    uint16_t flags; // bit 0: boxes are tested in the instance's frame
    float radius;
    uint32_t size; // header and volumes: the step to the next object
};
static_assert(sizeof(SpecialTerrainObject) == 16);

struct SpecialTerrainTable {
    const int32_t *block; // the object count, then the objects
    ZoGScn *scene;
    const SpecialTerrainObject **objects; // one per scene instance, or null
};
static_assert(sizeof(SpecialTerrainTable) == 12);

void SpecialTerrainStateReset();

SpecialTerrainTable *CreateSpecialTerrainInstanceArray(ZoGScn *scene, uint8_t **cursor);
// The same over a block handed in (the terrain of this program has none).
SpecialTerrainTable *SpecialTerrainTableFromBlock(ZoGScn *scene, const int32_t *block,
                                                  uint8_t **cursor);
void SpecialTerrainSetCurrent(SpecialTerrainTable *table); // null: no special terrain
void SpecialTerrainSetDebug(int object, int star);         // object -1: all

int SpecialTerrainCollide(ZoVec position, ZoVec *normal, int32_t *surface, float radius);
int SpecialTerrainInstanceCollideCheck(ZoVec position, const SpecialTerrainObject *object,
                                       const VuMtx *matrix, ZoVec *normal, int32_t *surface,
                                       float radius);
void SpecialTerrainDebugDraw();
// Bytes a volume of a kind takes with its kind and surface words.
int SpecialTerrainVolumeSize(int32_t kind);
