#pragma once
// One slide of an upright ellipsoid through the level terrain, for callers
// that keep their own state in a plain record rather than a TerrainMover.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

class KdTerrain;
struct TerrainContact;

struct EllipsoidSlideRecord {
    VuVec centre;
    VuVec velocity;    // the wanted move; on return what is left after the slides
    float radius;      // horizontal
    float heightScale; // vertical radius / radius
    float minSpeed;    // moves smaller on every axis are not made
    uint8_t state;     // 1 after a move too small, else 0
};

// Slides the ellipsoid; non-zero when it moved. Contacts go to the buffer
// while *count stays below capacity (count may be null).
int KdTerrainEllipsoidSlide(EllipsoidSlideRecord *slide, const KdTerrain &terrain,
                            TerrainContact *contacts, int *count, int capacity);
