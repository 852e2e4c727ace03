#pragma once
// The game's one entry to the level terrain: the current terrain shape and
// the queries on it (casts of a ray, sphere or ellipsoid along a move with
// the impact kept in one record, height probes on the vertical line through
// a point, an ellipsoid move), plus the retired platform entry points that
// still have callers. The physics world reports the terrain it builds
// through its terrain hook (NewTerrainInstall), the level cycle clears it
// after releasing the level's scenes, and editors swap it for a while and
// set the saved one back.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"
#include "zomath.h"

class KdTerrain;
struct ZoGScn;

// The impact of the last cast, laid out as the physics world's hit record so
// that the shape casts fill it and other code can pass it to world casts.
typedef KovoHit TERIMPACTDATA;

constexpr float NEWTERRAIN_NO_HEIGHT = 2000000.0f; // a probe result that found nothing
constexpr int NEWTERRAIN_PROBE_TRIANGLES = 100;    // a probe uses the first ones
constexpr int NEWTERRAIN_CONTACT_LIMIT = 128;      // most contacts a move may keep
constexpr int NEWTERRAIN_TOUCHING = 17;            // a cast that started touching
constexpr uint32_t NEWTERRAIN_ELLIPSOID_COLOUR = 0x00400000;

struct TerrainProbeHit {
    float height; // NEWTERRAIN_NO_HEIGHT when empty
    float normal[3];
    int32_t surface; // -1 when empty
};

enum {
    TERRAINPROBE_GROUND,
    TERRAINPROBE_CEILING,
    TERRAINPROBE_SURFACE,
    TERRAINPROBE_SURFACE_CEILING
};

struct TerrainProbe {
    TerrainProbeHit hit[4]; // ground, ceiling, flagged surface, flagged ceiling
};

// What a probe leaves for callers that read it directly (the ground height
// is the probe's answer).
struct NewTerrainProbeRecord {
    float groundNormal[3];
    float surfaceHeight;
    float surfaceNormal[3];
    float ceilingHeight;
    float ceilingNormal[3];
    float surfaceCeilingHeight;
    float surfaceCeilingNormal[3];
};

struct NewTerrainState {
    KdTerrain *current; // null: no terrain, every query misses
    TERIMPACTDATA impact;
    TerrainProbe probe;
    NewTerrainProbeRecord probeResult;
    void *platformTable; // retired: always null
    void *contactBuffer; // armed for the next ellipsoid move only
    int32_t *contactCountOut;
    int32_t contactLimit;
    int32_t lastContactCount;
    TerrainTriangle probeTriangles[NEWTERRAIN_PROBE_TRIANGLES]; // a probe's, overwritten by each
};
extern NewTerrainState NewTerrainData;
#define NewTerrainProbeResult (NewTerrainData.probeResult)

// Current terrain.
void NewTerrainSetCurrent(KdTerrain *terrain); // null allowed
KdTerrain *NewTerrainGetCurrent();
// Makes the physics world report each terrain it builds to NewTerrainSetCurrent.
void NewTerrainInstall();
// A terrain shape built at the cursor (rounded up to 16, then moved past it)
// from the scene's terrain block, made current; null for a scene without one.
KdTerrain *NewTerrainFromScene(int, uint8_t **cursor, int, int, int, ZoGScn *scene);
void NewTerrainReset(); // every record as at start

// Casts along move: 0 no hit, 1 a hit, NEWTERRAIN_TOUCHING a hit at distance
// 0. On a hit move becomes the move to the impact (a short step back of
// 0.1 x radius for a shape that started touching). A skip mask of 0 skips
// every flagged face; a vertical scale other than 0 casts an ellipsoid, a
// radius other than 0 a sphere, else a ray.
int NewTerrainCast(const ZoVec *start, ZoVec *move, int, int skipMask, float radius,
                   float verticalScale);
int NewTerrainEllipseCast(const ZoVec *start, ZoVec *move, int, float radius, float verticalScale);
int NewTerrainSphereCast(const ZoVec *start, ZoVec *move, int, float radius);
int NewTerrainSphereCast2(const ZoVec *start, ZoVec *move, int, float radius);
int NewTerrainSphereCastMasked(const ZoVec *start, ZoVec *move, int skipMask, int, float radius);

TERIMPACTDATA *NewTerrainImpactData();
float NewTerrainImpactDistPos(); // max(0, distance)
float NewTerrainImpactDistNeg(); // min(0, distance)
float NewTerrainImpactSurface();
void NewTerrainImpactNormal(ZoVec *out);
int NewTerrainImpactKind(); // always 0

// The ground height under or just above the point (NEWTERRAIN_NO_HEIGHT when
// none); the four results stay in the probe record and NewTerrainProbeResult.
float NewTerrainGetHeightEx(const ZoVec *point, int skipMask, float, float floorReach,
                            float overheadReach);
float NewTerrainGetHeight(const ZoVec *point, int skipMask, float, float reach);
// The same probe on the given terrain into out; the module's records stay.
void NewTerrainProbe(const KdTerrain *terrain, const ZoVec *point, int skipMask, TerrainProbe *out,
                     float floorReach, float overheadReach);
int NewTerrainProbeFloorId();
int NewTerrainProbeCeilingId();
int NewTerrainProbeSurfaceId();
int NewTerrainProbeSurfaceCeilingId();

void NewTerrainReflect(const ZoVec *normal, const ZoVec *v, ZoVec *out);
void NewTerrainSlide(const ZoVec *normal, const ZoVec *v, ZoVec *out);

// The contact records (28 bytes each) of the next ellipsoid move; the limit
// is capped at NEWTERRAIN_CONTACT_LIMIT.
void NewTerrainSetContactBuffer(void *buffer, int32_t *countOut, int limit);
void NewTerrainMoveEllipsoid(ZoVec *position, ZoVec *velocity, uint8_t *state, int, int, int,
                             int skipMask, float minSpeed, float radius, float verticalScale);
void NewTerrainDrawEllipsoid(const ZoVec *position, uint32_t colour, float radius,
                             float verticalScale);
void NewTerrainDrawEllipsoidDefault(const ZoVec *position, float radius, float verticalScale);

// Retired platform entry points: they do nothing.
int NewTerrainPlatformAdd(const VuMtx *matrix, uint16_t type); // 0
int NewTerrainPlatformRemove(int handle);                      // 0
void NewTerrainPlatformSetActive(int handle, int on);
int NewTerrainPlatformQuery(int handle);      // 0
int NewTerrainPlatformFromSpecial(int index); // 0
int NewTerrainPlatformCount();                // 0
void NewTerrainPlatformSetMatrix(int handle, const VuMtx *matrix);
void NewTerrainPlatformSetBounce(int handle, float a, float b, float c);
int NewTerrainLastPlatform();                    // 0
int NewTerrainGetPlayerPlatform();               // 0: the player stands on no platform handle but 0
int NewTerrainPlatformAddInstance(int instance); // 0
void NewTerrainRetiredUpdate(void *record, float a, float b);
int NewTerrainSpecialTerrainData(); // 0
void NewTerrainInitHook(int a, int b);
