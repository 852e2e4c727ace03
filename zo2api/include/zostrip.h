#pragma once
// Suspended section strips: chains of walkable sections hung between two
// anchors, sagging as a mass-spring system under a pusher, with posts and
// two ropes along the post tops.
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
struct ZoGScnInstance;
struct ZoMtl;
struct ZoRndrStream;
class KdTerrain;

constexpr int ZOSTRIP_MAX = 8, ZOSTRIP_SECTIONS = 24, ZOSTRIP_ROPE_POINTS = 512;

struct ZoStripInst {
    uint8_t inUse;
    int16_t restCount;
    ZoGScn *scene;
    KdTerrain *terrain;
    ZoVec edges[ZOSTRIP_SECTIONS][2]; // left, right
    ZoVec velocities[ZOSTRIP_SECTIONS][2];
    VuMtx matrices[ZOSTRIP_SECTIONS];
    ZoGScnInstance *sections[ZOSTRIP_SECTIONS];
    ZoGScnInstance *post;
    ZoVec centre;
    float boundRadiusSq;
    int16_t platforms[ZOSTRIP_SECTIONS];
    uint8_t visible, drawn;
    int8_t sectionCount;
    int8_t postSpacing;
    uint32_t ropeColour;
    int16_t activeTimer;
    int16_t yaw;
    float width, stiffness, gravity, damping, pushStrength, postOffset, ropeHeight;
};

void ZoStripStateReset();
ZoStripInst *ZoStripGet(int index); // the table record, in use or not

int ZoStripCreate(ZoGScn *scene, ZoGScnInstance **sections, ZoGScnInstance *post, const ZoVec *a,
                  const ZoVec *b, int16_t yaw, int32_t sectionCount, int32_t postSpacing,
                  uint32_t ropeColour, float width, float stiffness, float damping, float gravity,
                  float pushStrength, float postOffset, float ropeHeight);
void ZoStripUpdate(const ZoVec *pusher);
void ZoStripDraw(ZoMtl *ropeMaterial);
void ZoStripDestroy(uint32_t index);
void ZoStripClearAll();
void ZoStripDrawRopes(ZoMtl *material, const float (*left)[3], const float (*right)[3],
                      const int *boundaries, uint32_t colour);
void ZoStripRopePacket(ZoRndrStream *stream, const float (*points)[3], int count, uint32_t colour);
