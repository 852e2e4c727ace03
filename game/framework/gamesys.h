#pragma once
// The game system: the one game-state object. It holds the settings the
// argument words produce, the game flags, the pause state, the level-change
// countdown and the quit flag, the game clocks, camera shake, fog and
// burnout defaults, the input recording, the memory-watch records, and the
// wrappers through which the main loop reaches the thing broadcasts.
#include <cstdint>

#include "VPAllocator.h"
#include "support.h"

struct ZoPad;
struct ZoMtl;
struct LevelRecord;
struct ViewRecord;
struct LevelList;
struct CreatureDef;

// Game flags: one byte per id, set by name.
enum GenFlagId : int {
    GF_NoAmaGlow = 1,
    GF_NoFreeLookStick = 16,
    GF_RayCastSplashDamage = 17,
    GF_AllowAviDump = 47,
    GF_NoJiggy = 49,
    GF_Demo = 51,
    GF_FMV = 52,
    GF_Editors = 53,
    GF_CreEdit = 54,
    GF_LevEdit = 55,
    GF_RtlEdit = 56,
    GF_Grass = 80,
    GF_FxEdit = 110,
    GF_Music = 64,
    GF_TestStatusLoad = 85,
    GF_SoakTest = 86,
    GF_AllowSkip = 87,
    GF_NoPostFX = 88,
    GF_NoVorsek = 90,
    GF_Hints = 95,
    GF_NoAmbSfx = 96,
    GF_AmbSfxDebug = 97,
    GF_NoStatus = 98,
    GF_ATTRACT_STATE = 100, // no name: the demo attract window (0 none, 1 opening, 2 show, 3 shown)
    GF_PLAYABLE_INACTIVITY_TIMEOUT = 104,
    GF_PLAYABLE_GAMEPLAY_TIMEOUT = 105,
    GF_NoGui = 112,
    // The player's.
    GF_NoPlayerDeath = 2,
    GF_DieNow = 4,
    GF_AllAma = 5,
    GF_ClockDeath = 6,
    GF_CheckPointDeath = 7,
    GF_NoFreeLookMove = 9,
    GF_NoAutoMaskSelect = 10,
    GF_RenderContextMovement = 14,
    GF_Coords = 22,
    GF_ContextWideScreen = 24,
    GF_NoRadar = 41,
    GF_SeeAllRadar = 23,
    GF_NoRadarMap = 73,
    GF_Border = 42,
    GF_DontCombineKeloFire = 46,
    GF_NoAbilityRetHint = 35,
    GF_InitialHelp = 36,
    GF_ShowNumPartKeys = 20,
    GF_NoToy = 48,
    GF_CreatureSphere = 57,
    GF_CreatureGeom = 58,
    GF_CreatureFacing = 65,
    GF_CreatureLocator = 66,
    GF_LotsKelo = 69,
    GF_NoVykDeath = 71,
    GF_HealthPickup = 72,
    GF_MaskInfo = 75,
    GF_NoHeadDeath = 76,
    GF_PlayerShadow = 82,
    GF_OldPelzoWin = 113,
    GF_AutoSelectAma = 15,
    GF_OldKeloMode = 74,
    GF_PermGoldMode = 77,
    GF_PickUnlocks = 83,
    // The weapons'.
    GF_OverHeat = 19,
    // The player model's and the aiming's.
    GF_DrawActiveTargets = 40,
    GF_LaserCross = 50,
    GF_DrawBodyBitsPoi = 70,
    GF_DrawSpinePoi = 89,
    GF_OldAnims = 111,
    // The creature manager's.
    GF_CreatureSet = 26,
    GF_AiOnScreenToShoot = 28,
    GF_NotAiOnScreenToDamage = 29,
    GF_DrawPathsSolid = 30,
    GF_DrawPathsAll = 31,
    GF_DrawPathsLevelPath = 32,
    GF_CreatureDebug1 = 12,
    GF_CreatureMoveP = 93,
    GF_CreatureGoalP = 94,
};
constexpr int INITGENFLAGS_BUFFMAX = 120;
extern uint8_t GenFlags[INITGENFLAGS_BUFFMAX];
extern const NameTableRow GenFlagNames[]; // ended by the row with id -1 and no name

// The controls record built from pad 0 every frame and handed to every
// thing's Update; the first 56 bytes are what the input recording keeps.
struct GameControls {
    float playTime; // seconds, from the game system
    uint32_t unused1[3];
    int32_t frameCount; // the level frame count
    uint32_t unused5[3];
    float moveX, moveY; // left stick, -1..1, up positive
    float analogue;     // second pressure value less the first, -1..1
    float lookX, lookY; // right stick, -1..1, up positive
    uint32_t buttons;   // CONTROL_ bits
    uint32_t rest[14];
};
static_assert(sizeof(GameControls) == 112);
static_assert(__builtin_offsetof(GameControls, frameCount) == 16);
static_assert(__builtin_offsetof(GameControls, moveX) == 32);
static_assert(__builtin_offsetof(GameControls, buttons) == 52);
constexpr int CONTROLS_RECORDED_BYTES = 56;
constexpr int RECORDING_FRAMES = 5400;
constexpr int RECORDING_BYTES = RECORDING_FRAMES * CONTROLS_RECORDED_BYTES; // 302400
// The controls record's button bits, each set by ReadControls from pad 0
// ("pressed": in the frame the button goes down).
constexpr uint32_t CONTROL_NEXT_HERO = 0x1;        // R2 or triangle pressed
constexpr uint32_t CONTROL_PREV_HERO = 0x2;        // L2 pressed
constexpr uint32_t CONTROL_FIRE = 0x4;             // cross held (not across a pause)
constexpr uint32_t CONTROL_BOOST = 0x20;           // down held, in debug mode only
constexpr uint32_t CONTROL_UP = 0x40;              // up pressed
constexpr uint32_t CONTROL_RIGHT = 0x80;           // right pressed
constexpr uint32_t CONTROL_DOWN = 0x100;           // down pressed
constexpr uint32_t CONTROL_LEFT = 0x200;           // left pressed
constexpr uint32_t CONTROL_CROSS = 0x400;          // cross pressed
constexpr uint32_t CONTROL_TRIANGLE = 0x800;       // triangle pressed
constexpr uint32_t CONTROL_CIRCLE_SQUARE = 0x1000; // square pressed while circle is held
constexpr uint32_t CONTROL_ACTION_HELD = 0x2000;   // circle held
constexpr uint32_t CONTROL_ACTION = 0x4000;        // circle pressed; a reader may take it
constexpr uint32_t CONTROL_STICKS = 0x8000;        // a stick is off centre
constexpr uint32_t CONTROL_GOLD = 0x10000;         // square pressed; kept without a pad 0
constexpr uint32_t CONTROL_PAD_BITS = 0x7FFF;      // cleared without a pad 0
constexpr uint32_t CONTROL_FROM_PAD = CONTROL_PAD_BITS | CONTROL_GOLD; // rebuilt from pad 0
// The controls latch: set while halted, cleared once cross is up after it.
constexpr uint32_t CONTROLS_LATCH_HALTED = 0x1;

// Memory watch.
struct MemWatchRecord {
    char label[16];
    int32_t used;
    uint32_t start, end;
};
constexpr int MEMWATCH_MAX = 64;

struct MovieSlot {
    char name[64];
    int32_t kind;
    int16_t skippable;
};

class GameSystem {
  public:
    GameSystem();
    virtual ~GameSystem() = default;

    void Init(PoolRecord *poolTop);
    int SetGenFlag(const char *name, int value); // 0 for an unknown name
    void RequestPause(int state) { requestedPause = state; }
    int IsPaused() const { return paused; }
    void ApplyPause() { paused = requestedPause; }
    // Unless a change or a quit is pending: the target and a 10-frame countdown.
    void RequestLevelChange(int level);
    void UpdateTimers();
    void Update(GameControls *controls, ZoPad **pads, int frozen);
    void StartLevel();
    void CreatePermanentThings(PoolRecord *poolTop, uint32_t poolEnd);
    // Waits for the loading screen's fade, then creates the level's things.
    void AddLevelThings(PoolRecord *poolTop, uint32_t poolEnd);
    void RemoveLevelThings();
    // Splash pictures of the loading screen, in slots 0 and 1, kept in an
    // area taken below the pool end.
    void LoadSplashImage(const char *fileName, PoolRecord *poolTop, uint32_t poolEnd, int slot);
    void ReleaseSplashImages(uint32_t poolEnd);
    void LoadThings(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd);
    void PostLoadThings(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd);
    void UnloadThings(LevelRecord *level, int flag);
    void OnceInitThings();
    bool RemoveThingDependancies(int kind, void *object);
    void RenderThings(const ViewRecord *view);
    void RenderOverlayThings(const ViewRecord *view);
    void RenderLateThings(const ViewRecord *view);
    void RenderFxThings();
    void DebugDisplayThings();
    void MemWatchBegin();
    void MemWatchEnd(const char *label);
    void ReadControls(GameControls *controls, ZoPad **pads);
    int Random(); // 16 bits: value x 9421 + 1
    // Back to the demo-disc launcher with the reason (a PLAYABLE_ or ATTRACT_ flag id).
    [[noreturn]] void ExitDemo(int reason);

    int32_t paused{};
    int32_t requestedPause{};
    uint32_t controlsLatch{}; // CONTROLS_LATCH_HALTED: held cross does not count
    ZoMtl *splashMtl[2]{};
    int32_t splashTex[2]{};
    uint32_t splashStart{}, splashCursor{}, splashSavedEnd{}; // 0: no splash area
    int32_t softReset{};
    int32_t roomCount{};
    uint8_t *roomVis{};
    const char *configFileName{};
    const char *startLevelName{};
    const char *levelsAvailName{};
    uint8_t *genFlags{};
    int16_t genFlagCount{};
    int32_t instantWeaponSwitch{}, targetCollision{}, weapon0Off{}, weapon1Off{};
    int32_t difficultyLevel{};
    int32_t levelCounters[2]{};
    int32_t scriptPrint{}, aiOff{};
    int32_t debugFaceLoad{}, debugWeaponLoad{}, debugCharacterLoad{};
    int32_t displayFps{}, aviPad1{};
    int32_t halted{};
    int32_t runWhileHalted{};       // effects go on while the game is halted
    int32_t levelChangeCountdown{}; // frames
    int32_t quit{};
    int32_t targetLevel{};
    int32_t emergency{}; // the big buffer is the 4 MB fallback
    int32_t noAutoLook{}, hudOff{};
    float fogAlpha{}; // the weather fade: while above 0 the frame sets the rain
    int32_t rainOn{};
    float rainAmount{};
    const char *startPosName{};
    int32_t onceDone{}, loading{}, levelMayPause{};
    int32_t loadingHold{}; // the loader's hand-over waits while it is set
    int32_t demoEnd{}, demoCompleted{};
    int32_t buildInfoFrames{};
    uint32_t texAnimSwitches{};
    uint16_t texAnimPaused{}, texAnimRunning{};
    uint32_t mtlWordPaused{}, mtlWordRunning{};
    int32_t screenTintOn{};
    uint32_t screenTint{};
    int32_t soakFrames{}, soakLevels{};
    int32_t burnoutOn{};
    float burnoutThreshold{}, burnoutIntensity{}, burnoutThird{};
    float cameraShake{};
    uint32_t clearColour{};
    int32_t soundOff{};
    uint8_t fogColour[4]{};
    float fogNear{}, fogFar{};
    int32_t guiScriptMode{}, languageChosen{};
    int32_t condensedConfig{}, creatureDebug{}, noPak{}, forcePak{}, creaturePhysics{};
    int32_t recordMode{};        // 0 off, 1 record, 2 play
    const char *recordingName{}; // the recording's file; null: "Test.Rec"
    int32_t levelFrameCount{};
    int32_t fixedFrameTime{}; // the frame step is fixed; the debug drop of the hero is off
    int32_t levelRunning{};
    int32_t recordSize{};
    uint8_t *recordBuffer{};
    char aiFileName[64]{};
    float playTime{}, demoGameplayTime{}, inactivityTime{};
    int32_t levelWon{};
    int32_t levelComplete{};  // 1 once the player reaches the level's exit
    int32_t completedLevel{}; // the level list index of the level completed
    int32_t creatureFactor{};
    // The GLOBAL section's values.
    int32_t skyDomeSortPriority{}, horizonSortPriority{}, specularSortPriority{};
    int32_t permCharacterMem[3]{}; // per creature family; 0: no difficulty remap
    int32_t permWeaponMem[7]{};    // twice the file's values
    int32_t vorsekMem{};
    int32_t evReserve{};
    // Creature definition index per remap level, family and difficulty (0 easy, 1 hard).
    int32_t remapLevels[32][3][2]{};
    CreatureDef *remapDefs[3][6]{};
    CreatureDef *remapByDigit[3][2]{};
    const char *remapNames[3][2]{};
    LevelList *levelList{}; // once the main configuration is read
    MovieSlot movies[3]{};
    int32_t memWatchCount{}, memWatchSaved{};
    MemWatchRecord memWatch[MEMWATCH_MAX]{};
    uint32_t memWatchMark{};
    const char *testText{};
    int32_t frameNumber{};
    uint16_t randomValue{};
    int32_t forcedDayNight = -1; // the day/night state held by force; -1 none
    int32_t debugDisplay{};      // set while a debug display asks for it
    int32_t debugTextOff{};      // the managers' debug text stays off
    int32_t shotsFired{};        // rounds the player's weapons have fired
    int32_t weaponOverlayOff{};  // non-zero: the weapons do not draw in the player's passes
    int32_t haloSizeOverride{};  // non-zero: the two sizes replace the build halo's own
    float haloOverrideSizes[2]{};
};
extern GameSystem GameSys;

// Named float parameters of the game system.
int GameParamCount();
int GameParamGet(int index, const char **name, float **pointer); // 0 past the end
int GameParamFind(const char *name, float **pointer);            // 5 when found, else 0

// Folds UTF-8 full-width forms and the ideographic space to ASCII, in place.
void FoldFullWidth(char *text);

// What the editors set while they own the pad.
extern int EditorActive;
