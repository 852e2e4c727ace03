#pragma once
// Anim records: the switch rule, attached particles and sounds and terrain
// bounciness of specials that carry their own animation, in 8 anim sets;
// the anim file (".anm", version 6) they are kept in; their per-frame run
// time; and the "Anim Editor" that places and tunes them.
#include <cstddef>
#include <cstdint>

#include "gameapi/gamelib/edobjt.h"
#include "zomath.h"

struct ZoGScn;
struct ZoPad;
struct EditorDescriptor;

constexpr int ANIM_MAX_RECORDS = 64, ANIM_MAX_PARTICLES = 8, ANIM_MAX_SOUNDS = 8, ANIM_SETS = 8;
constexpr int ANIM_FILE_VERSION = 6;
constexpr int ANIM_NAME_SIZE = 16, ANIM_FILE_SPECIAL_NAME = 20;
constexpr int ANIM_SWITCH_TYPES = 13;
constexpr int ANIM_CUBE_FRAMES = 60;
constexpr int ANIM_NO_SOUND_TYPE = 99999;

// The switch types: the object editor's (ObjtSwitchType), then three
// overrides of the animation editor's own.
enum AnimSwitchType : int32_t {
    ANIM_SWITCH_OVERRIDE_NOANIM = OBJT_SWITCH_TYPES,
    ANIM_SWITCH_OVERRIDE_PLAY,
    ANIM_SWITCH_OVERRIDE_PLAYCONT,
};
static_assert(ANIM_SWITCH_OVERRIDE_PLAYCONT + 1 == ANIM_SWITCH_TYPES);
extern const char *const AnimSwitchTypeNames[ANIM_SWITCH_TYPES];

struct AnimRecord {
    int32_t special; // -1: free
    int32_t particleCount, soundCount;
    int32_t switchType, switchId;
    float switchVar, switchDelay;
    char particleName[ANIM_MAX_PARTICLES][ANIM_NAME_SIZE];
    int32_t particleType[ANIM_MAX_PARTICLES]; // -1: unresolved
    int32_t particleRate[ANIM_MAX_PARTICLES]; // per second
    int32_t particleOnlyMoving[ANIM_MAX_PARTICLES];
    ZoVec particleOffset[ANIM_MAX_PARTICLES];
    int16_t particleTiltZ[ANIM_MAX_PARTICLES], particleTiltY[ANIM_MAX_PARTICLES];
    float previousTime; // negated while the animation oscillates
    char soundName[ANIM_MAX_SOUNDS][ANIM_NAME_SIZE];
    int32_t soundHandle[ANIM_MAX_SOUNDS]; // -1: unresolved
    int32_t soundRepeating[ANIM_MAX_SOUNDS];
    float soundTime[ANIM_MAX_SOUNDS];
    ZoVec soundOffset[ANIM_MAX_SOUNDS];
    int32_t platform;
    float playerGravity, tension, damping;
    int8_t set;
};
static_assert(offsetof(AnimRecord, particleName) == 28 &&
              offsetof(AnimRecord, previousTime) == 380 && offsetof(AnimRecord, platform) == 704 &&
              offsetof(AnimRecord, set) == 720 && sizeof(AnimRecord) == 724);

struct AnimSet {
    ZoGScn *scene;
    int32_t loaded, active;
};

// The editor's state, for its menus and tests.
struct AnimEditorState {
    int currentSpecial = -1, currentRecord = -1, currentParticle = -1, currentSound = -1;
    int particleMode = 0, soundMode = 0;
    int selectedParticleType = -1, selectedSoundType = -1;
    int32_t tiltZ = 0, tiltY = 0;
    int newSet = 0;
    ZoVec cursor{};
    int angleX = 0, angleY = 0;
    int cubeCountdown = 0;
};

void edanimReset(); // every record free, no set, the editor state cleared, no menus

// ---- Records and sets ----------------------------------------------------
void edanimClearAll();
void edanimFreeRecord(int index);
void edanimActivateSet(int set);
void edanimActivateAll();
void edanimDeactivateSet(int set);
void edanimRemoveSet(int set);
int edanimAddRecord(int special);
void edanimAddParticle(const ZoVec *position);
void edanimAddSound(const ZoVec *position);
void edanimRemoveParticle(int record, int index);
void edanimRemoveSound(int record, int index);
void edanimPlaceParticle(int index, const ZoVec *position);
void edanimPlaceSound(int index, const ZoVec *position);
void edanimSelectNearestSpecial(float limit);
void edanimSelectNearestParticle(float limit);
void edanimSelectNearestSound(float limit);
int edanimFindSpecialByName(const char *name, ZoGScn *scene);
float edanimProximity(int record);
void edanimSetCaptureCounter(int *counter);
int edanimReadFile(const char *name, ZoGScn *scene); // the set, or -1
int edanimWriteFile(const char *name);               // 1 or 0
void edanimUpdate(float ticks);

// ---- Access --------------------------------------------------------------
AnimRecord *edanimRecord(int index); // null out of range
AnimSet *edanimSet(int set);
int edanimInUse();
int edanimSearchPosition();
AnimEditorState *edanimEditorState();

// ---- The editor ----------------------------------------------------------
EditorDescriptor *edanimDescriptor(); // "Anim Editor", id "anim"; registered by no one
void edanimInit();
void edanimExit();
void edanimEnter();
int edanimEditorUpdate(ZoPad *pad, float seconds);
void edanimEditorDraw(int a, int b);
void edanimSaveParams();
void edanimLoadParams();
void edanimDumpCubeMap();
