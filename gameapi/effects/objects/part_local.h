#pragma once
// The PART run time's one state record.
#include "gameapi/effects/objects/part.h"

struct PartState {
    PartInstance *instances;
    int count = 32;
    int cursor;
    PartType types[PART_MAX_TYPES];
    int typeCount;
    PartEmitter emitters[PART_MAX_EMITTERS];
    int emitsUsed;
    int pageLoaded[PART_PAGES];
    int pageRunning[PART_PAGES];
    ZoGScn *pageScene[PART_PAGES];
    int generalPage = 0, levelPage = 1;
    float clock;
    uint32_t seed = 0x5C0999;
    const RtlLightSet *lightSet;
    KovoScene *colScene;
    uint16_t colMask;
    ZoVec lastNormal;
    int noBackup;
    // The last terrain cast's answer: the hit's fraction of the displacement,
    // and the depth an embedded start gives.
    float impactPositive, impactNegative;
    ZoVec impactNormal;
    // The open read: bytes left in the file, and whether it ran out.
    int64_t readLeft;
    bool readTruncated;
};
extern PartState part;

float PartRand();          // [0, 1)
float PartSpread(float s); // (2r - 1) s
uint32_t PartRandRaw();
void PartEmitterPass(float dt);
void PartBlankType(PartType *t);
