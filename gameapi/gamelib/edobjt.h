#pragma once
// Animated scenery objects: up to 64 specials of the level scene, each moved
// along a path of up to 8 waypoints under a switch rule, with up to 8
// attached particle emitters, 8 attached sounds and the bounciness of the
// terrain platform it forms; the object file they are kept in; their
// per-frame motion and drawing.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
struct ZoPad;
struct EditorDescriptor;

constexpr int OBJT_MAX_OBJECTS = 64, OBJT_MAX_WAYPOINTS = 8, OBJT_MAX_PARTICLES = 8,
              OBJT_MAX_SOUNDS = 8;
constexpr int OBJT_FILE_VERSION = 13;
constexpr int OBJT_NAME_SIZE = 16, OBJT_FILE_SPECIAL_NAME = 20;
constexpr int OBJT_SWITCH_COUNT = 128; // the ids a switch may name: -1 (none) to 127
constexpr int OBJT_CHANNELS = 9;       // translation, rotation, scale, three each
constexpr float OBJT_CURVE_MARK = 3.40282347e+38f;
constexpr float OBJT_NEAR_CAMERA = 40.0f;

enum ObjtSwitchType : int32_t {
    OBJT_SWITCH_NONE = 0,
    OBJT_SWITCH_SWITCH = 1,
    OBJT_SWITCH_SWITCH_ONE_CYCLE = 2,
    OBJT_SWITCH_SWITCH_CONTINUOUS = 3,
    OBJT_SWITCH_PROXIMITY = 4,
    OBJT_SWITCH_PROXIMITY_ONE_CYCLE = 5,
    OBJT_SWITCH_PROXIMITY_CONTINUOUS = 6,
    OBJT_SWITCH_TERRAIN = 7,
    OBJT_SWITCH_TERRAIN_ONE_CYCLE = 8,
    OBJT_SWITCH_TERRAIN_CONTINUOUS = 9,
    OBJT_SWITCH_TYPES = 10,
};
// Their names are the first of AnimSwitchTypeNames.

// Animation state flags.
constexpr uint32_t OBJT_ANIM_PLAYING = 1, OBJT_ANIM_REVERSED = 2, OBJT_ANIM_WAITING = 4,
                   OBJT_ANIM_LOOP = 8, OBJT_ANIM_OSCILLATE = 16;
constexpr uint32_t OBJT_INST_DRAWN = 2;

struct ObjtRecord {
    int32_t special; // -1: the slot is free
    float animSpeed; // frames per tick
    int32_t oscillate, loop;
    float endPause;
    int32_t waypointCount, totalTime, particleCount, soundCount;
    int32_t startOffset;
    int32_t platform; // -1: none
    ZoVec waypointPos[OBJT_MAX_WAYPOINTS];
    float waypointSpeed[OBJT_MAX_WAYPOINTS];
    ZoVec waypointRot[OBJT_MAX_WAYPOINTS]; // radians about X, Y, Z
    int32_t waypointTime[OBJT_MAX_WAYPOINTS];
    int32_t switchType, switchId;
    float switchVar, switchDelay;
    char particleName[OBJT_MAX_PARTICLES][OBJT_NAME_SIZE];
    int32_t particleType[OBJT_MAX_PARTICLES]; // -1: not resolved
    int32_t particleRate[OBJT_MAX_PARTICLES];
    int32_t particleOnlyMoving[OBJT_MAX_PARTICLES];
    ZoVec particleOffset[OBJT_MAX_PARTICLES];
    int16_t particleAngleX[OBJT_MAX_PARTICLES], particleAngleY[OBJT_MAX_PARTICLES];
    float previousTime;
    char soundName[OBJT_MAX_SOUNDS][OBJT_NAME_SIZE];
    int32_t soundHandle[OBJT_MAX_SOUNDS]; // -1: not resolved
    int32_t soundRepeating[OBJT_MAX_SOUNDS];
    float soundTime[OBJT_MAX_SOUNDS];
    ZoVec soundOffset[OBJT_MAX_SOUNDS];
    float playerGravity, tension, damping;
};
static_assert(sizeof(ObjtRecord) == 1004 && offsetof(ObjtRecord, waypointPos) == 44 &&
              offsetof(ObjtRecord, switchType) == 300 &&
              offsetof(ObjtRecord, particleName) == 316 &&
              offsetof(ObjtRecord, previousTime) == 668 && offsetof(ObjtRecord, soundName) == 672 &&
              offsetof(ObjtRecord, playerGravity) == 992);

struct ObjtAnimState {
    VuMtx matrix;
    float speed, delayEnd, endPause, time;
    uint32_t flags; // OBJT_ANIM_...
    uint16_t animIndex;
};
static_assert(offsetof(ObjtAnimState, speed) == 64 && offsetof(ObjtAnimState, animIndex) == 84);

// In the shape of a scene instance record.
struct ObjtInstance {
    VuMtx matrix;
    int16_t objectIndex; // -1: the slot is free
    int16_t spare;
    uint32_t flags;      // OBJT_INST_DRAWN
    ObjtAnimState *anim; // null with fewer than two waypoints
    uint32_t spare2;
};
static_assert(sizeof(ObjtInstance) == 80 && offsetof(ObjtInstance, objectIndex) == 64 &&
              offsetof(ObjtInstance, flags) == 68);

// What the object editor tells these operations: the current object and its
// highlighted entries, the modes, the selected types and the angles new
// particles take.
struct ObjtEditorState {
    int current = -1;
    int highlightWaypoint = -1, highlightParticle = -1, highlightSound = -1;
    int waypointMode = 0, duplicateMode = 0, particleMode = 0, soundMode = 0;
    int selectedSpecial = -1;
    int selectedParticleType = -1, selectedSoundType = -1;
    int32_t angleX = 0, angleY = 0;
    int snapY = 0, snapXZ = 0;
    ZoVec snapRef{};
    ZoVec cursor{};
    int blink = 0;
};

void edobjtReset(); // every slot free, no scene, no animation data, the editor state cleared

// ---- Objects -------------------------------------------------------------
void edobjtSetScene(ZoGScn *scene);
ZoGScn *edobjtGetScene();
void edobjtSetDataPath(const char *path, int kind);
void edobjtClearAll();
void edobjtDeleteAll();
int edobjtFindSpecial(const char *name);
int edobjtSpecialInstance(int special);
int edobjtCreate(const ZoVec *position, int special);
int edobjtDuplicate(const ZoVec *position, int source);
void edobjtDelete(int slot);
void edobjtAddWaypoint(const ZoVec *position);
void edobjtRemoveWaypoint(int index);
void edobjtAddParticle(const ZoVec *position);
void edobjtRemoveParticle(int slot, int index);
void edobjtAddSound(const ZoVec *position);
void edobjtRemoveSound(int slot, int index);
void edobjtSetWaypoint(int index, const ZoVec *position);
void edobjtMoveTo(int slot, const ZoVec *position);
void edobjtSetParticlePos(int index, const ZoVec *position);
void edobjtSetSoundPos(int index, const ZoVec *position);
float edobjtDistanceToRef(int slot);
void edobjtBuildPath(int slot);
void edobjtResetAnims();
int edobjtWriteFile(const char *name);
int edobjtReadFile(const char *name);
// The object file's name from the object-file setting ("%s\Objects.dat" for
// kind 1, "%s.obj" for kinds 2 and 3); 0 for another kind.
int edobjtFileName(char *out, int size);

// The nearest slot in use to the point with squared distance below the
// limit (a negative limit: any distance); the lowest slot on ties; -1.
int edobjtNearest(const ZoVec *point, float limit);

// ---- Motion --------------------------------------------------------------
void edobjtUpdate(float ticks);
void edobjtDraw(ZoGScn *scene);
int edobjtNearCamera(const ZoVec *position);

// ---- Access --------------------------------------------------------------
ObjtRecord *edobjtRecord(int slot);     // null out of range
ObjtInstance *edobjtInstance(int slot); // null out of range
ObjtAnimState *edobjtAnimState(int slot);
// The switch and proximity rules on an animation state (distance(of) read
// only by the proximity ones); false for any other switch type.
bool edobjtSwitchRule(int type, int switchId, float switchVar, ObjtAnimState *s,
                      float (*distance)(const void *), const void *of);
const void *edobjtAnimData(int slot); // the slot's ZoAnimData, or null
int edobjtInUse(int slot);
int edobjtNextFree();
float edobjtTickAccumulator();
float edobjtPathLength(int slot); // the animation's length in frames; 1 without one
ObjtEditorState *edobjtEditorState();

// ---- The editor ----------------------------------------------------------
EditorDescriptor *edobjtDescriptor(); // "Object Editor", id "objt"; registered by no one
void edobjtInit();
void edobjtExit();
void edobjtEnter();
int edobjtEditorUpdate(ZoPad *pad, float seconds);
void edobjtEditorDraw(int a, int b);
void edobjtSaveCommand();
void edobjtLoadCommand();
// The snapping of the cursor against the snap reference (half units).
ZoVec edobjtSnap(const ZoVec &cursor);
void *edobjtOpenMenu(); // the open menu chain's root, or null
