#pragma once
// The player thing: the hero the pad steers. One exists at most, made with
// the level's "Standard" things and reached through thePlayer. It owns a
// creature record of its own, so terrain, creatures, targets and weapons
// treat it as any other character, and keeps on top of it the hero's own
// state: heroes and masks, health, counters, look and view, the HUD and a
// short history of where it stood.
#include <cstdint>

#include "Camera.h"
#include "game/creatures/creature.h"
#include "game/creatures/hero.h"
#include "game/world/terrchar.h"
#include "game/framework/things.h"
#include "PickupManager.h"
#include "zomath.h"

struct GUIWindow;
struct CharAttrib;
class GenWeapon;
struct Target;
struct PlayerMoveIntent;

class FPSPlayer;
extern FPSPlayer *thePlayer; // null while no level with a player is loaded

constexpr int PLAYER_SLOTS = 7;         // HeroSlot 0..6
constexpr int PLAYER_NO_CHARACTER = 13; // an empty slot's character id
constexpr int PLAYER_HISTORY = 32;
constexpr int PLAYER_SLIDES = 7;
constexpr int PLAYER_SOUNDS = 11;
constexpr int PLAYER_MORE_WINDOWS = 6;

enum HeroSlot : int32_t {
    HERO_RED,
    HERO_BLUE,
    HERO_GREEN,
    HERO_WHITE,
    HERO_BROWN,
    HERO_BLACK,
    HERO_SEVENTH
};

// One position sample, taken at most every history interval.
struct HistorySample {
    VuVec position;
    VuVec velocity;
    float time; // the game system's play time when taken
};

// A held mask's icon on the hero bar.
struct MaskIcon {
    int32_t state;  // 0 at rest, 1 placed, 2 appearing, -1 lost
    float position; // place along the bar
    float fade;     // 0..1
    float draw;     // the bar's drawing code reads and changes it; 1.0 at reset
};
static_assert(sizeof(MaskIcon) == 16);

// The eleven sound ids looked up at every reset.
enum PlayerSound : int {
    PSND_KELO_COUNT,   // "ui_cogrins_count"
    PSND_HEALTH,       // "ui_health"
    PSND_MASK_COLLECT, // "ui_mask_collect"
    PSND_MASK_WEAR,    // "ui_mask_wear"
    PSND_SILVERGOLD,   // "pu_silvergold"
    PSND_BLUE,         // "pu_blue"
    PSND_COUNTER,      // "pu_counter"
    PSND_CANISTER,     // "ui_canister_collect"
    PSND_HEARTBEAT,    // "HeartBeat"
    PSND_GOLDMODE,     // "ui_GoldMode"
    PSND_MASKLOSE,     // "ui_masklose"
};

// Angles of the look and view, ZoAngle units.
enum PlayerAngle : int {
    PANG_PITCH,
    PANG_TERRAIN_PITCH,
    PANG_TARGET_PITCH,
    PANG_LOSS_TILT,
    PANG_ROLL,
    PANG_PITCH_MIN,
    PANG_PITCH_MAX,
    PANG_PITCH_VEL,
    PANG_YAW_VEL,
    PANG_COUNT = 10
};

// Bits of the player's creature move state: the free-move request of this
// frame and the last. A free move also holds off the weapons' recoil.
constexpr uint64_t PLAYER_STATE_FREEMOVE = 1ull << 22;
constexpr uint64_t PLAYER_STATE_FREEMOVE_PREV = 1ull << 23;

// Movement tuning.
constexpr float PLAYER_SCALE = 1.0f;
constexpr float PLAYER_RADIUS = 1.2f, PLAYER_HEIGHT = 1.7f;
constexpr float PLAYER_CLIMB_SIZE = 1.12f, PLAYER_CLIMB_EYE = 1.2f;
constexpr float PLAYER_ELLIPSE_THIRD = 3.0f;
constexpr float PLAYER_GRAVITY = -19.6f;
constexpr float PLAYER_DECELERATION = 10.0f;
constexpr float PLAYER_BACKWARD = 0.5f;
constexpr float PLAYER_BOOST = 5.0f;
constexpr float PLAYER_STRAFE_LIMIT = 6.0f;
constexpr float PLAYER_TURN_SPEED = 21845.0f;
constexpr float PLAYER_LOOK_RATE = 10923.0f;
constexpr float PLAYER_LOOK_LIMIT = 6000.0f;
constexpr float PLAYER_PITCH_LIMIT = 6400.0f;
constexpr float PLAYER_RUN_SQ = 20.25f;
constexpr float PLAYER_WALK_SQ = 0.2025f;
constexpr float PLAYER_TURN_IN_PLACE = 0.3f;
constexpr int PLAYER_LAUNCH_PITCH = 4096;
constexpr float PLAYER_LAUNCH_LOWEST_VY = -40.0f;

// What the aiming steps keep from frame to frame (the rest of their state
// is in the player's own fields: look, lock and aim targets, lock time and
// blend, timing flag and level, lock weight and request, scope state).
struct PlayerAimState {
    Target *prevAimTarget, *actionTarget, *whiteTarget, *scopeTarget;
    int32_t autoStrafe; // lock request, a guide rail, or climbing with an objective
    float lockDelay, releaseTimer;
    int32_t lookChanged;
    float timeOnLook, timeOnLock, timeOnAim;
    float lockCone;     // seeks 0.2
    float lockDistance; // 20.0 while nothing is locked
    int32_t targetFound;
    int32_t lockFlag;
    float scopeWeight, scopeWeightTarget;
    VuVec scopeDir;
    float swayTimer; // negative: a pause
    float swayTarget[2], swayVel[2], swayOffset[2];
    VuMtx aim[3]; // at the aim target, the weapon's aim, and a copy
};

// What a launch aims at: an action area's target point and direction.
struct LaunchTarget {
    VuVec point, direction;
    int32_t objective; // 0 none
    const void *item;  // what the objective list moves past; null none
};

class FPSPlayer : public Thing, public HeroInterface {
  public:
    explicit FPSPlayer(PoolRecord *poolTop, uint32_t poolEnd);
    ~FPSPlayer() override;
    bool RemoveDependancies(int kind, void *object) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void RenderOverlay(uint32_t viewFlags) override;
    void Reset() override;
    void DebugDisplay() override;
    // What the creatures ask of the hero.
    Creature *HeroRecord() override { return &character; }
    VuVec HeroEye() const override;
    const Target *HeroLockTarget() const override {
        return static_cast<const Target *>(lockTarget);
    }
    int HeroFireRequest() const override { return fireRequest; }
    const Target *HeroAutoTarget() const override { return static_cast<const Target *>(aimTarget); }
    int HeroCanGoGold() const override { return goldModeAvailable; }
    int HeroIsGold() const override { return goldModeActive; }
    float HeroHealth() const override { return health; }
    void HeroTakeHealth(float value) override { SetHealth(value, 0); }
    void HeroMarkHit() override { hurtSoundRequest = 1; }
    void HeroResetIdleTimer() override;
    void HeroPastPosition(float secondsAgo, VuVec *out) const override {
        GetPastPosition(secondsAgo, 1.0f, out);
    }

    // 0 full (construction), 1 level restart, 2 respawn.
    void ResetPlayer(int mode);

    // Pipeline steps, in the order Update calls them.
    void UpdateBodySize();
    void UpdateMovement(GameControls *controls);
    void UpdateContextMove(GameControls *controls);
    void MoveThroughWorld();
    void UpdateLook(GameControls *controls);
    void UpdateView();
    void SetCollisionSize(); // the standing ellipse at once

    // HUD and windows.
    void ShowHud(int show);
    void ShowLetterbox(int show);
    void PingHud() { hudShowTimer = 1.0f; }
    void ShowBarWindow();
    void UpdateMaskIcons();

    // Health, masks and checkpoints.
    void SetHealth(float value, int force); // a decrease waits out the hurt cool-down unless forced
    void SetFlash(int kind);                // 0 off, 1 gold, 2 health, 3 hurt
    void ShowHitDirection();                // a copy of "hit_zone" turned to the last hit
    void LoseMask();
    void UpdateMaskLoss();
    void UpdateLowHealth();
    void UpdateLevelExit();
    void HurtByFixedAmount();                 // 10 off the health
    void RestartAtCheckpoint(int checkpoint); // -1 the level's current one
    void PlaceAt(const VuMtx *transform);
    // The construction stage the camera turns to while the hero builds it.
    void LookAtConstruction(const void *stage) { lookAtStage = stage; }

    // Heroes, masks, pickups and abilities.
    void InitHeroes(int mode);
    int ResetMasks(int checkpoint); // -2 the level's start; the selected slot or -1
    int RotateMaskOrder(int slot);  // +1 when the count of held masks grew, else -1
    void RestoreMask(int slot);
    void SelectHero(int slot);
    void SwitchHeroByButtons(GameControls *controls);
    void Collect(int category, int index);
    void SetInteraction(void *object);
    void UpdateGoldMode(const GameControls *controls);
    void UpdateAbilities(const GameControls *controls);
    void UpdateLaunch(const LaunchTarget *target); // null: no action area; the request is cleared
    int AbilityAllowed(int heroNumber) const;
    void EnterAbilityArea(int heroNumber); // 1 Red, 2 Blue: raises the hero's ability flag
    void DropLostItems(int kelo, int pelzo);

    // Aiming.
    void UpdateScopeSway(GameControls *controls);
    void UpdateAutoPitch();
    void UpdateLockOn(GameControls *controls);
    void UpdateScope(GameControls *controls);

    // Queries. Where the player stood `secondsAgo` seconds ago, moved on by
    // its velocity then for (elapsed x scale); out is left alone when no
    // sample is old enough.
    void GetPastPosition(float secondsAgo, float scale, VuVec *out) const;
    float GetHealthFraction() const;
    const CharAttrib *GetCharAttrib(int slot) const; // -1 current; null for an empty slot
    int GetSlotCharacter(int slot) const;            // -1 current; 13 empty
    void RecordHistory();

    bool AnotherHeroAvailable() const; // a slot other than the current one is held and available

    // The body: the terrain character's transform rows.
    TerrChar &Terr() { return character.terr; }
    const TerrChar &Terr() const { return character.terr; }
    const VuMtx &Transform() const { return character.terr.orient; }
    const VuVec &Position() const { return character.terr.centre; }
    const VuVec &Forward() const { return character.terr.orientRows[2]; }

    Creature character; // the player's own creature record (id PLAYERID)

    VuMtx safeTransform;
    int32_t goldModeActive, goldModeAvailable;
    int32_t restoreMusic;
    int32_t goldModeStartCount; // Kelo count when Gold mode started; -1 off
    int32_t flashKind;          // 0 none, 1 gold, 2 health, 3 hurt
    float flashTimer;           // seconds
    VuVec slideVectors[PLAYER_SLIDES];
    float slideTimers[PLAYER_SLIDES];
    float forwardSpeed, turnRate, strafeSpeed;
    float yawInput, slowYawInput;
    const CharAttrib *charAttrib; // the current hero's; may be null
    const uint8_t *options;       // first byte non-zero: the vertical look is not inverted
    void *interaction;            // cleared near the end of every Update
    float lockTime, lockBlend;
    int32_t timingFlag, timingLevel;
    int32_t wasOnGround;
    int32_t maxHealthCopy;  // the creature's maximum health at the last reset
    float landingDelay;     // seconds
    VuVec platformVelocity; // of the ground stood on
    VuVec externalPush;     // cleared every frame
    int32_t collideObjects; // 0 during a launch
    float hurtCoolDown;
    float collisionRadius, collisionHeight;
    float maskLossDuration;
    float respawnTimer;
    int32_t dying;
    int32_t currentSlot;
    int32_t slotCharacters[PLAYER_SLOTS];
    float health;
    float slotUnavailable[PLAYER_SLOTS]; // 0 available, else seconds until it returns
    uint8_t slotMarks[PLAYER_SLOTS];
    float lossFade;
    float airTime;
    float levelExitTimer;
    float aimSway[4];
    void *abilityArea, *launchArea;
    float keloCount, keloTotal;
    int32_t pelzoCount;
    GUIWindow *barWindow, *canisterSilver, *canisterGold, *tintWindow;
    GUIWindow *moreWindows[PLAYER_MORE_WINDOWS]; // never set: the hints read them
    GUIWindow *heroWindow, *healthPulseWindow, *letterboxWindow;
    float fireHold;
    int32_t heroSwitchLock; // set again every frame by a level feature
    void *lookTarget, *lockTarget, *forcedTarget, *aimTarget, *actionArea;
    int32_t lookRelease;
    Target *fireBlocker;                // always none
    int32_t contextResult, contextMode; // mode 0 none, 1 pulled to a rail, 2 held on it
    void *nearbyObject, *usedObjects[2];
    const void *lookAtStage{}; // the stage the camera looks at, null none
    int32_t building{};        // set each frame the action is held at a stage
    int32_t walkState;         // 0 idle .. 6 strafe right
    int32_t hurtSoundRequest, dead, maskLost, fireRequest;
    float sizeScale;
    float maskLossTimer;
    float heartbeatTimer, goldPulseTimer;
    float launchBlend, pushBlend;
    float hudShowTimer;
    int32_t healthSegments; // 0..9
    VuMtx viewWork, viewPrevious, view;
    VuVec railPoint, railDirection, railSpare;
    VuMtx cameraMatrix;
    CameraPlayerView cameraView; // what the game camera follows
    VuVec eyeOffset;
    VuVec launchVelocity, localVelocity, launchDirection, pushVector, launchSpare;
    float actionCoolDown;
    int32_t actionObjective; // the climb's strafe kind; 0 none
    int32_t climbRunning;    // climbing, and the climb was not started this frame
    VuMtx climbFrame;        // the climbing guide, kept from frame to frame
    GenWeapon *weapons[PLAYER_SLOTS];
    HistorySample history[PLAYER_HISTORY];
    float historyInterval; // 0.1 s
    int32_t historyIndex;  // the newest sample
    float moveDampTimer;
    float lockWeight, turnFactor, yawDelta;
    int32_t lockRequest;
    uint8_t freeLookRequest, freeLook, stationaryLook;
    float freeLookWeight, freeLookTarget, freeLookSmooth;
    int16_t angles[PANG_COUNT];
    int32_t launchInProgress, scopeState;
    float lookScale, lookRateScale, thirdScale;
    int32_t soundIds[PLAYER_SOUNDS];
    int32_t scopeActive;
    float pitchRate, yawRate; // of the free look
    float turnYawRate;        // of the walking turn: its own, so the look cannot keep it spinning
    int32_t active;           // 0: Update does nothing
    int32_t hurtSound;
    int32_t loseMaskRequest;
    int32_t launchRequest;
    int32_t maskOrder[PLAYER_SLOTS]; // slots in switching order, -1 none
    MaskIcon maskIcons[PLAYER_SLOTS];
    float maskScroll;
    int32_t vortexLevel = -1; // the level a vortex jump leads to; -1 none
    PlayerAimState aim{};
    PickupDrop lastDrop{}; // the counts of the last mask loss's drop, as asked for
    // The last hit's marker: its turn in degrees and its distance from the
    // screen centre, for the window's drawing.
    float hitAngle = 0, hitOffset = 0;

  private:
    // Update's own steps.
    void TakeFrameRequests(GameControls *controls);
    void CountDownCoolDowns();
    void SetPitchLimits();
    void UpdateLanding();
    void UpdateWideScreen();
    void FireWeapons(const GameControls *controls);
    void PlayHurtSound();
    void ShowGameOverWithoutHeroes();
    void UpdateBarWindow(bool cutScene);
    void UpdateHudTimer(bool cutScene);

    // UpdateMovement's steps.
    bool SeekMoveSpeeds();
    void TakeSticks(const GameControls *controls, PlayerMoveIntent &in);
    void FreeLookTurn(const GameControls *controls, PlayerMoveIntent &in);
    void AutoStrafe(PlayerMoveIntent &in);
    void TurnOntoClimb();
    float TurnThisFrame(const PlayerMoveIntent &in);
    VuMtx BodyAxes(float yaw) const;
    void FallOrLand(float gravity);
    VuVec WalkVelocity(const VuMtx &axes, float forward);
    void SeekStrafe(PlayerMoveIntent &in, const VuMtx &axes, VuVec *velocity) const;
    void SetBodyMotion(const VuVec &velocity, const VuMtx &axes);
    void UpdateWalkState(const PlayerMoveIntent &in, const GameControls *controls);

    // UpdateLockOn's steps.
    void *LookCandidate(float range);
    void SelectActionTarget(float range);
    void FollowLookTarget(void *candidate, float range);
    void PitchTowardsLock();
    void AimFreeLook(const VuMtx &muzzle);
};

// What the mask icons remember from one frame to the next.
struct PlayerHudState {
    int32_t previousOrder[PLAYER_SLOTS];
    int32_t previousCount;
    int32_t direction;   // of the last count change: +1, -1 or 0
    int32_t rotateCount; // held masks at the last rotation of the order
};
extern PlayerHudState PlayerHud;
void PlayerReset(); // thePlayer none and the HUD state as at start
// 0 at no health, 9 at full, else 1 + the ninths held.
int PlayerHealthSegments(float health, float maxHealth);
