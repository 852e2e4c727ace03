#pragma once
// Ambient sound areas: a global area heard everywhere and up to six areas
// outlined by an inner and an outer spline, with a cross-fade in the band
// between them; each plays up to four ambient sounds.
#include <cstdint>

#include "zomath.h"

struct AmbientArea;

constexpr int AMB_ACTIVE_MAX = 10;
struct AmbientActiveList {
    int32_t ids[AMB_ACTIVE_MAX]; // -1: free
    int32_t count;
};

// Where a test point lies against an area's outlines, with the nearest
// points of both outlines for the band (heights 0).
enum AmbientZone : int { AMB_OUTSIDE = 0, AMB_INNER = 1, AMB_BAND = 2 };
typedef AmbientZone (*AmbientProbe)(const AmbientArea *area, const VuVec *point,
                                    VuVec *innerNearest, VuVec *outerNearest);

// Level set-up of the sounds' timers and ids, and an empty active list.
void AmbientSoundsInit(AmbientActiveList *active);
// The area blends for a hero at pos (its height ignored), then the active list.
void AmbientAreasUpdateAt(AmbientActiveList *active, const VuVec *pos, AmbientProbe probe);
// The sounds of every area for a hero at pos.
void AmbientSoundsUpdateAt(const VuVec *pos);
// 1 - d / w for the band: d from the point to the inner outline, w across the band; 0..1.
float AmbientBandBlend(const VuVec *point, const VuVec *innerNearest, const VuVec *outerNearest);

// The level manager's calls: splines "AMB_%s_IN" and "AMB_%s_OUT" of areas 1
// to 6 built from the pool, then the sounds' set-up; the per-frame area and
// sound updates at the player's position (nothing without a player).
typedef uint32_t PoolRecord;
void AmbientAreasBuildSplines(PoolRecord *poolTop, uint32_t poolEnd);
void AmbientAreasInit(AmbientActiveList *active, PoolRecord *poolTop, uint32_t poolEnd);
void AmbientAreasUpdate(AmbientActiveList *active);
void AmbientSoundsUpdate(AmbientActiveList *active);

// AMB_AREA and AMB_SFX of a LEVEL section.
struct ZoFPar;
void AmbientAreaRead(ZoFPar *parser);
void AmbientSoundRead(ZoFPar *parser);
