#pragma once
// Grass: clumps of many copies of one scene special, stored as a centre, an
// area, a count and a random seed. The module keeps the clump records, reads
// and writes the grass file (".gra"), makes the instance matrices and hands
// every clump to the wind or the swaying-object service, which draw them.
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
class KdTerrain;

constexpr int EDGRA_VERSION = 8;
constexpr int EDGRA_MAX_SETS = 8;
constexpr int EDGRA_MAX_INSTANCES = 4096; // registered over all sets
constexpr int EDGRA_CLUMP_LIMIT = 256;    // instances of one clump
constexpr int EDGRA_NAME_BYTES = 20;
constexpr int EDGRA_OLD_TOTAL = 4096; // the total assumed for files before version 8
constexpr int EDGRA_EDITOR_MATRIX_BYTES = EDGRA_MAX_INSTANCES * 64 + 128;
constexpr int EDGRA_EDITOR_SAMPLE_BYTES = EDGRA_MAX_INSTANCES * 12;

constexpr int GRASS_AREA_LEGACY = 1, GRASS_AREA_CIRCLE = 2, GRASS_AREA_SQUARE = 3,
              GRASS_AREA_GRID = 4;
constexpr int GRASS_DIST_LEGACY = 1, GRASS_DIST_RANDOM = 2, GRASS_DIST_LINEAR = 3,
              GRASS_DIST_BELL = 4;
constexpr int GRASS_MODE_WIND = 1, GRASS_MODE_FADED = 2, GRASS_MODE_INDIVIDUAL = 3;

struct GrassPlacement {
    float offset[3];
    float size; // fraction 0.1 to 1.0
    int16_t turnZ, turnY;
};
static_assert(sizeof(GrassPlacement) == 20);

struct GrassSample {
    float leanX;  // an engine angle
    float height; // of the ground
    float leanZ;  // an engine angle
};
static_assert(sizeof(GrassSample) == 12);

struct GrassClump {
    int32_t model; // special index in the level scene, -1 none
    int32_t count; // 0: the slot is free
    float centre[3];
    float radius;
    float wind;
    int32_t collide;
    float bendHeight;
    int8_t set;
    uint8_t areaType, distribution, mode;
    uint32_t seed;
    float minSize, maxSize;
    int16_t tiltZ, tiltY;
    float fadeStart, fadeEnd;
    int16_t table; // individual placement table, -1 none
    uint8_t terraining, tilting;
    float terrainOffset;
    VuMtx *matrices;
    GrassSample *samples;
};
static_assert(sizeof(GrassClump) == 80);

void edgraReset(); // nothing carved, every set free, thinning 1 and 1

void edgraSetup(uint32_t *poolTop, uint32_t poolEnd, int clumpCount, int tableCount,
                int placementsPerTable);
void edgraSetEditorPool(uint32_t *poolTop, uint32_t poolEnd);
void edgraSetThinning(int keepEvery, int divideBy);
void edgraClearAll();
// The set index, or -1 (no free set, the file does not open, a version
// outside 1..8). Null pool pointers: the editor's buffers or a refusal.
int edgraReadFile(const char *name, ZoGScn *scene, KdTerrain *terrain, uint32_t *poolTop,
                  uint32_t *poolEnd);
int edgraWriteFile(const char *name); // 1 written, 0 when it does not open or falls short
void edgraGenerateSet(int set, int queryTerrain);
void edgraBuildSet(int set);
void edgraUnbuildSet(int set);
void edgraRebuildAll();
void edgraRemoveSet(int set);

// Clump operations of the editor.
void edgraSelectNearestClump(float limit);
void edgraSelectNearestPlacement(float limit);
void edgraOpenClump(int clump);
int edgraAddClump(const ZoVec *position);
void edgraPlaceClump(int clump, const ZoVec *position);
void edgraPlacePlacement(int index, const ZoVec *position);
void edgraDeleteClump(int clump);
void edgraDeletePlacement(int index);
void edgraAddPlacement(const ZoVec *position);
void edgraReseedClump(int clump);

// The editor's buffers: carved from the editor pool, or allocated without one.
void edgraEditorBuffers();

// State the editor and the tests read.
GrassClump *edgraGetClump(int index); // null out of range or before the set-up
int edgraClumpCount();                // slots carved
int edgraClumpsInUse();
int edgraInstancesRegistered();
int edgraTablesInUse();
GrassPlacement *edgraGetPlacements(int table); // null out of range
int edgraPlacementsPerTable();
int edgraSetActive(int set);
int edgraSetBuilt(int set);
int edgraSetSamplesValid(int set);
VuMtx *edgraSetMatrixBase(int set);
int edgraCurrentClump();
void edgraSetCurrentClump(int clump);
int edgraCurrentPlacement();
void edgraSetCurrentPlacement(int index);
int edgraOpenClumpIndex();
GrassSample *edgraSampleTop();
void edgraSetCursor(const ZoVec *cursor);

// The editor's settings for new and moved clumps.
struct GrassEditSettings {
    int baseInstance; // model of new clumps, -1 none
    int clumpSize;    // 4 to 256
    float baseSize;   // 0.1 to 10.0
    int16_t tiltZ, tiltY;
    int mode;         // of new clumps
    int copyTemplate; // -1 none
    int set;          // of new clumps
    ZoGScn *scene;    // of new sets
    KdTerrain *terrain;
};
GrassEditSettings *edgraEditSettings();

// The "Grass Editor" (id "gras"), drawing its info box with the font.
struct EditorDescriptor;
struct EduiMenu;
EditorDescriptor *edgraEditorDescriptor(void *font);
void edgraEditorReset(); // the options menu destroyed, the editor's settings as at start
int edgraEditorPadMode();
int edgraEditorPlacementMode();
EduiMenu *edgraEditorOptions(); // the open "Options" menu, or null

// A ground sample under the position: the leans of the ground's slope and its height.
void ZoTerrainTiltSample(GrassSample *out, const ZoVec *position);
