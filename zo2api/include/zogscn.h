#pragma once
// Scene services used by the picture read-back: the gamma table.
#include <cstdint>

extern int ZoGScnBrightness; // added to every mapped non-black channel (0 at start)

// min(255, gain x 255 / 255^gamma x i^gamma) for i = 0..255.
const uint8_t *ZoGScnGammaTableSet(float gamma, float gain);
// From a curve: y = b + c x within [x^4, x^(1/4)], entry = min(255, 255 y^a).
const uint8_t *ZoGScnGammaTableCurve(float a, float b, float c);
// Maps the red, green and blue bytes of a pixel in place.
void ZoGScnGammaCorrectRGB(uint8_t *pixel);

#include "zodlist.h"
#include "zovis.h"

// Instance flags the visibility passes read and write.
constexpr uint32_t ZOGSCN_INST_VISIBLE = 4, ZOGSCN_INST_ALWAYS_VISIBLE = 0x20;

// The fields of a scene instance that visibility reads.
struct ZoGScnInstance {
    uint32_t flags;      // ZOGSCN_INST_...
    uint32_t alwaysDraw; // non-zero: always visible
};

// The fields of a loaded scene that visibility and the portal walk use;
// the scene reader fills them.
struct ZoGScn {
    int32_t instanceCount;
    ZoGScnInstance *instances;
    const float *spheres;         // centre and radius per instance
    const float *boxes;           // min (4 floats), max (4 floats) per instance
    int32_t boundsCount;          // entries of the bounds chunk; 0: no portal walk
    ZoDisplayScene *displayScene; // null for a static scene
    uint8_t *visBits;             // the shared portal bit array while a pass runs
    ZoVisContext vis;
};
