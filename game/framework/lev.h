#pragma once
// The level records: the one LevelRecord that each LEVEL section refills,
// and the LevelList of playable levels that the LEVELSAVAIL section builds.
// The level load and the level change work on both.
#include <cstdint>

#include "VPAllocator.h"
#include "zomath.h"
#include "zostring.h"

struct ZoFPar;
struct ZoGScn;
struct CreatureDef;
struct CutSceneLists;
struct RuntimeSpline;
struct ContextCamera;
struct ContextMove;
struct Shootable;
struct ForceField;
struct Puzzle;
struct AbilityPlace;

constexpr int LEVEL_AREAS = 9;
constexpr int LEVEL_STARTS = 12;
constexpr int LEVEL_CREATURES = 16;
constexpr int LEVEL_EXTRATHINGS = 4;
constexpr int LEVEL_LIGHTSETS = 6;
constexpr int LEVEL_TINTSPLINES = 10;
constexpr int LEVEL_TINTSPLINE_COLOURS = 8;
constexpr int LEVEL_TINTCOLOURS = 15;
constexpr int LEVEL_AMBAREAS = 7;
constexpr int LEVEL_AMBSOUNDS = 10;
constexpr int AMBAREA_SOUNDS = 4;
constexpr int LEVEL_RADARS = 8;

struct LightSet {
    float colour[3][3]; // the three directional lights
    float specular[3];  // from direction 0 and specularScale at ENDLEVEL
    float direction[3][3];
    float ambient[3];
    uint32_t zero;
    float specularScale;
};
static_assert(sizeof(LightSet) == 104);
extern const LightSet DefaultLightSet;

struct TintColour {
    const char *name; // null: free
    uint32_t rgba;    // red in the low byte
    int32_t mode;     // 1 MOD, 2 ADD, 3 SUB, 4 LIGHTEN, 5 DARKEN; -1 none
    float intensity;
};
static_assert(sizeof(TintColour) == 16);

struct TintSpline {
    const char *splineName; // null: free
    TintColour *colours[LEVEL_TINTSPLINE_COLOURS];
    float run[8]; // the level manager's, -1.0 after reset
    uint32_t words[2];
};
static_assert(sizeof(TintSpline) == 76);

struct AmbientSound {
    const char *name; // null: free
    float volume;
    int32_t periodMin, periodMax; // seconds between plays; -1 after reset
    float timer;                  // seconds to the next play
    float state;                  // -1 waiting for the timer, above 0 while playing
    const char *sample;
    int32_t soundId;
    uint32_t flags; // bit 0 looping
};
static_assert(sizeof(AmbientSound) == 36);

constexpr uint32_t AMBAREA_INSIDE = 1;
struct AmbientArea {
    const char *name; // null: not used
    float volume;
    AmbientSound *sounds[AMBAREA_SOUNDS];
    RuntimeSpline *inSpline, *outSpline;
    uint32_t flags; // AMBAREA_INSIDE
    uint32_t words[6];
    int32_t type; // 0 exclusive, 1 additive
    float blend;  // this frame's loudness factor, 0..1
    uint32_t tail[2];
};
static_assert(sizeof(AmbientArea) == 76);

// The seven control list heads, each last definition first.
struct ControlLists {
    ContextCamera *contextCameras;
    ContextMove *contextMoves;
    Shootable *shootables;
    ForceField *forceFields;
    Puzzle *puzzles;
    void *runtime; // the level manager's
    AbilityPlace *abilities;
};
static_assert(sizeof(ControlLists) == 28);

struct LevelRecord {
    const char *name;      // data pool
    const char *path;      // data pool: the level's directory
    const char *sceneName; // data pool: the scene file's base name
    ZoGScn *scene;         // set by the loader
    uint16_t *mtlSortTable;
    int32_t mtlSortCount;
    const char *areaNames[LEVEL_AREAS]; // entry 0 "Common"
    int32_t areaFirst[LEVEL_AREAS];
    int32_t areaCount;
    const char *startCheckpoint[LEVEL_STARTS]; // entry 0 null: the level start
    uint32_t startHeroMask[LEVEL_STARTS];      // -1: all heroes
    int32_t startFirstHero[LEVEL_STARTS];
    int32_t startCount;
    int32_t newHero;
    CreatureDef *creatures[LEVEL_CREATURES];
    int32_t creatureCount;
    float fallOutHeight;
    int32_t charMemBytes;
    ControlLists controlLists;
    const char *extraThingNames[LEVEL_EXTRATHINGS]; // data pool
    int32_t extraThingValues[LEVEL_EXTRATHINGS];
    int32_t extraThingCount;
    VuMtx startMatrix; // set by the loader
    ZoVec startPos;
    int32_t lightSetCount; // 6, set by the loader
    LightSet lightSets[LEVEL_LIGHTSETS];
    uint8_t bitDepth;
    int16_t skyDome; // -1: none
    ZoGScn *skyScene;
    float burnoutIntensity, burnoutThreshold;
    float fog;
    uint32_t fogColour; // red in the low byte
    float fogNear, fogFar;
    TintSpline tintSplines[LEVEL_TINTSPLINES];
    TintColour tintColours[LEVEL_TINTCOLOURS];
    AmbientArea ambientAreas[LEVEL_AMBAREAS];
    AmbientSound ambientSounds[LEVEL_AMBSOUNDS];
    float dayNight[8];
    CutSceneLists *cutSceneLists; // null until the first GSCENE or CUTSCENE
    int32_t musicTrack;
    int32_t pelzos;
    const char *radarNames[LEVEL_RADARS]; // entry 0 null
    int32_t radarCount;
    const char *guiScript; // data pool
    float rain;            // RAIN: the rain amount the level turns on, 0 none
};

// The record every LEVEL section refills, and whether any has been read in
// this run (which switches the cut-scene reader to the level's lists).
struct LevelState {
    LevelRecord record;
    int levelRead;
    int progress; // the control progress counter
    ControlLists *controlHeads;
    LightSet *currentLights; // the LIGHTS block's set, null for none
    LevelRecord *world;      // LevelWorld: the record while a level runs
};
extern LevelState Level;
#define LevelWorld (Level.world)
void LevelReset();

// The last entry of a record's table whose name matches (any case), or null.
template <class T, int N> T *LevelLastNamed(T (&entries)[N], const char *name) {
    T *found = nullptr;
    for (T &e : entries)
        if (e.name && name && ZoStrICmp(e.name, name) == 0)
            found = &e;
    return found;
}

void LevelOpen(ZoFPar *parser); // the LEVEL keyword of the top table
struct ZoFParCommand;
extern const ZoFParCommand CfgLevelRows[]; // the framework's rows of the LEVEL section
// The LEVEL section's AMB_AREA and AMB_SFX blocks, read line by line.
void AmbientReset(LevelRecord *level); // areas and sounds as after a LEVEL keyword
// The renderer's lights from light set 0 of LevelWorld, or the defaults.
void LevelApplyLights();

// The playable levels in their sets.
constexpr int LEVELLIST_MAX = 50;
constexpr int LEVELLIST_SETS = 30;
struct LevelSet {
    const char *name; // data pool
    int32_t first;    // index of the set's first level
    int32_t zone;
    int32_t levelCount; // levels of the set with a configuration file
};

enum LevelStatus : int32_t {
    LEVEL_NOTSTARTED = 0,
    LEVEL_COMPLETED = 1,
    LEVEL_DEMO = 2,
    LEVEL_BLOCKEDOUTWIP = 3,
    LEVEL_BLOCKEDOUTFINAL = 4,
    LEVEL_GRAPHICSWIP = 5,
    LEVEL_GRAPHICSFINAL = 6,
};

struct LevelList {
    const char *setName; // the LEVELSAVAIL block's name
    int32_t count;
    int32_t setCount;
    int32_t current; // the level loaded last
    const char *names[LEVELLIST_MAX];
    const char *aliases[LEVELLIST_MAX];
    int32_t memUsed[LEVELLIST_MAX];
    int32_t dataPoolUsed[LEVELLIST_MAX];
    LevelSet sets[LEVELLIST_SETS];
    int32_t unlockBonus[LEVELLIST_MAX]; // -1 none
    int32_t completeId[LEVELLIST_MAX];
    int32_t unlockBy[LEVELLIST_MAX];
    const char *cfgPath[LEVELLIST_MAX]; // null: none given
    int32_t status[LEVELLIST_MAX];
    int32_t levelZone[LEVELLIST_MAX];
    int32_t indexInSet[LEVELLIST_MAX];
    int32_t setIndex[LEVELLIST_MAX];
};
static_assert(sizeof(LevelList) == 16 + 50 * 4 * 12 + 30 * 16);

struct LevelListState {
    LevelList *list; // made by the first active LEVELSAVAIL block
    int reopened;    // the last LEVELSET named an existing set
    int reopenedSet; // that set's index
};
extern LevelListState Levels;
void LevelListReset();

void LevelsAvailOpen(ZoFPar *parser);  // the LEVELSAVAIL keyword of the top table
LevelList *LevelListAssignSets();      // once the main configuration is read
int LevelListLookup(const char *name); // -1: no list, null or empty name, no match
int LevelListFind(const char *name);   // the same, an empty name compared like any
int LevelListGetStatus(int index);     // 0 without a list or past the end
// Looks for name among the levels of every LEVELSAVAIL block of a
// configuration file (its condensed form fileName + "c" when condensed),
// before any list is built: 1 when one names it, 0 when none does (names
// then holds the names they give, ", " between them, cut to size), -1 when
// the file cannot be read.
int LevelListConfigNames(const char *fileName, int condensed, const char *name, char *names,
                         int size);

// The level load and the level change.
int RequestLevelChange(int index); // 1 when taken
int RequestLevelChangeByName(const char *name);

struct LevelQuitState {
    int returnLevel; // the level left for the hub; -1 none
};
extern LevelQuitState LevelQuit;
// Remembers the current level and asks for the level "FrontEnd_Hub".
void QuitLevel();
LevelRecord *LoadLevelWorld(int index, PoolRecord *poolTop, uint32_t poolEnd);
// A target level the list does not hold (a name the disc lacks gives -1)
// is not played as an empty level: the level being left is played again.
void KeepTargetLevelOnTheList();
void PrepareLevelMovies();
