#pragma once
// The level's controls: the records the CONTROL section of a LEVEL section
// defines (context moves and cameras, shootables, force fields, puzzles with
// their stages, ability places), each put at the head of its list of the
// level record. The level manager runs them; here is what the file sets.
#include <cstdint>

#include "zomath.h"

struct ZoFPar;

struct ContextMove {
    const char *name;
    const char *bounds, *front, *back, *point, *interest, *centre, *target, *targetShootable, *edge;
    const char *setMessage, *waitStartMessage, *waitEndMessage;
    int32_t setValue, waitStartValue, waitEndValue; // -1 after reset
    int32_t active;                                 // 1 after reset
    uint32_t word;
    int32_t closed, allowCheckpoint, allowAbilityTarget;
    float targetWidth;
    ContextMove *next;
};

struct ContextCamera {
    const char *name;
    const char *bounds, *spline;
    int32_t active; // 1 after reset
    uint32_t word;
    int32_t closed;
    float camDist; // 1.0 after reset
    ContextCamera *next;
};

// Shootable flags.
constexpr uint64_t SHOOT_PROGRESS_MASK = 0xFF;
constexpr uint64_t SHOOT_DEFAULT = 0x100;
constexpr uint64_t SHOOT_TARGETABLE = 0x200;
constexpr uint64_t SHOOT_REALLY_NOT_TARGETABLE = 0x400;
constexpr uint64_t SHOOT_NOT_LOCKABLE = 0x800;
constexpr uint64_t SHOOT_VORTEX = 0x1000;
constexpr uint64_t SHOOT_BOMB = 0x2000;
constexpr uint64_t SHOOT_COLLRADIUSVEC = 0x4000;
constexpr uint64_t SHOOT_0X8000 = 0x8000;
constexpr uint64_t SHOOT_HIGH_PRIORITY = 0x20000;
constexpr uint64_t SHOOT_BOSS_VORTEX = 0x40000;
constexpr uint64_t SHOOT_REFONLY = 0x80000;
constexpr uint64_t SHOOT_REBUILD_BACKWARDS = 0x100000;
constexpr uint64_t SHOOT_CONTACT_DAMAGE = 0x200000;
constexpr uint64_t SHOOT_S2C_LOOP = 0x400000;

// Damage kind bits (vulnerable, notVulnerable).
constexpr uint32_t KIND_RED = 0x1;
constexpr uint32_t KIND_COLOURS = 0x7F; // "Red" to "Generic"
constexpr uint32_t KIND_COLOURS_VORSEK = 0x3F7F;
constexpr uint32_t KIND_AI = 0x20000;
constexpr uint32_t KIND_PLAYER = 0x40000;
constexpr uint32_t KIND_BOSS = 0x80000;
constexpr uint32_t KIND_KELO = 0x100000;
constexpr uint32_t KIND_FREEZE = 0x200000;
constexpr uint32_t KIND_MAKEBOUNCE = 0x400000;
constexpr uint32_t KIND_BLOWBACK = 0x800000;
constexpr uint32_t KIND_MOVES = KIND_FREEZE | KIND_MAKEBOUNCE | KIND_BLOWBACK;
constexpr uint32_t SHOOT_VULNERABLE_DEFAULT = 0xE4007F;

constexpr int SHOOT_OBJS = 8;
constexpr int SPAWN_NAMES = 4;

struct Shootable {
    const char *name;
    const char *objects[SHOOT_OBJS][2];
    uint32_t runWords[7];
    int32_t spawnA, spawnB;
    const char *spawnNames[SPAWN_NAMES];
    int32_t spawnCount;
    const char *becomePuzzle;
    float becomePuzzleValue;
    uint32_t words1[2];
    int32_t keloPickupsMin, keloPickupsMax;
    int32_t pelzoSpheres[3];
    int32_t spawnMask; // hero id + 1, 0 none
    int32_t canisters[2];
    int32_t contactDamage;
    int32_t s2cLoopValue;
    uint32_t word2;
    const char *detonatePart;
    const char *detonateParticles[3];
    const char *detonateSfx, *effect, *cutScene, *rebuild, *invUntil, *forceField, *hidden,
        *targetHidden;
    uint32_t words3[2];
    uint8_t objectCount;
    uint8_t bytes[2];
    uint8_t cutSceneMode; // 1 ANY, 2 ALL, 4 MESSAGE
    uint8_t keloTarget;   // 100: unset
    float maxTargetRange;
    const char *message;
    float messageValue;
    int32_t messageMode; // 1 set, 2 add
    float invUntilValue;
    float blastRadius;
    int32_t blastDamage;
    uint32_t word4;
    float kovoMass, camRel;
    int32_t hits;
    uint32_t vulnerable, notVulnerable;
    int32_t snipe;
    float wobbleScale, healthPickup, collRadius, collRadiusScale;
    VuVec collRadiusVec;
    uint64_t flags;
    Shootable *next;
};

struct ForceField {
    const char *name;
    const char *obj, *reactivateReset, *deactiveTrigger, *deactiveMessage;
    float deactiveMessageValues[2];
    uint32_t word;
    float deactiveTime;
    ForceField *next;
};

struct Puzzle;
struct PuzzleStage {
    alignas(16) uint32_t run[128]; // the level manager's run-time state
    const char *name;
    uint32_t word1;
    float rate, yOffset;
    const char *hidden;
    uint32_t word2;
    Puzzle *puzzle;
    PuzzleStage *next, *prev;
    uint32_t word3;
    const char *becomeShootable[2];
    uint32_t word4;
    const char *area;
    uint32_t word5;
    const char *waitMessage;
    uint32_t word6;
    float waitMessageValue;
    const char *message;
    float messageValue;
    int32_t messageMode; // 1 Set ... 6 StartStopAdd
    int32_t spawnA, spawnB;
    const char *spawnNames[SPAWN_NAMES];
    int32_t spawnCount;
    int32_t spawnStartStop; // 0 start, 1 stop
    const char *sfx;
    uint32_t word7;
    float failTime;
    float hopScale, hopValue; // 8.0, 1.0
    float haloA, haloB;       // 1.0, 1.0
    float radius;             // 10.0
    int32_t minusOne;         // -1
    float noHoldValue;
    float delayPickup; // 100.0
    uint8_t keloPickups[2];
    uint8_t pelzoSpheres[3];
    uint8_t spawnMask; // hero id + 1
    uint8_t canisters[2];
    uint64_t flags;
};

// Stage flags above the STAGE number (bits 0-7), NOJIGGY (24-31) and colour (32-39).
constexpr uint64_t STAGE_AUTO_A = 1ull << 41;
constexpr uint64_t STAGE_RESET_FIRST = 1ull << 42;
constexpr uint64_t STAGE_HIDE_HOTSPOT = 1ull << 44;
constexpr uint64_t STAGE_HIDDEN_ALL = 1ull << 45;
constexpr uint64_t STAGE_NO_HOLD = 1ull << 46;
constexpr uint64_t STAGE_NO_MAGNET = 1ull << 47;
constexpr uint64_t STAGE_REPEAT = 1ull << 49;
constexpr uint64_t STAGE_NO_BUTTON = 1ull << 50;
constexpr uint64_t STAGE_NO_LOCK_CAMERA = 1ull << 51;
constexpr uint64_t STAGE_MAGNET_SHAKE = 1ull << 53;
constexpr uint64_t STAGE_HOLD = 1ull << 54;
constexpr uint64_t STAGE_DELAY_PICKUP = 1ull << 55;
constexpr uint64_t STAGE_REBUILDS = 1ull << 56; // REPEAT: the stage is built again and again

// Puzzle flags above the progress number (bits 0-15) and colour (32-39).
constexpr uint64_t PUZZLE_RADAR = 1ull << 40;
constexpr uint64_t PUZZLE_REFONLY = 1ull << 41;

struct Puzzle {
    PuzzleStage *firstStage;
    const char *name, *message;
    uint32_t word1;
    const char *hidden;
    uint32_t word2;
    const char *hiddenByShoot;
    uint32_t words3[2];
    uint16_t stageCount;
    int16_t minStage; // 255 after reset
    uint64_t flags;
    uint32_t word4;
    uint8_t repeat[2];
    Puzzle *next, *prev;
    void *refOnlyBlock;
    alignas(4) unsigned char run[52]; // the level manager's run-time state
    float spawnYOffset, messageValue;
    int32_t messageMode;
    float repeatTime;
    uint32_t word6;
    const char *resetToCheckpoint;
    uint32_t words7[2];
};

struct AbilityPlace {
    AbilityPlace *next;
    const char *name, *hidden;
    uint32_t *extra; // the jump record's own two words, else null
    uint16_t progress;
    uint16_t strafe; // 0 none, 1 vertical, 2 vertical down, 3 spline
    const char *strafeSplines[2];
};

// The CONTROL keyword of a LEVEL section.
void LevelControlOpen(ZoFPar *parser);

// The records whose blocks are open.
struct ControlState {
    ContextMove *move;
    ContextCamera *camera;
    Shootable *shootable;
    int vulnerableSet; // the shootable's first VULNERABLE has cleared the default
    ForceField *forceField;
    Puzzle *puzzle;
    PuzzleStage *stage;
};
extern ControlState Controls;
void ControlsReset();
