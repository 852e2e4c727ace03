#pragma once
// The level manager: lights, burnouts, shadows and the level's features.
#include "game/framework/levcontrol.h"
#include "game/framework/things.h"
#include "zomath.h"
#include "zospecial.h"
#include "game/world/levelworld.h"
#include "game/world/TargetManager.h"
#include "levamb.h"

struct RuntimeSpline;
struct ZoMemBlk;
struct Target;
class Geom;
class Rigid;
class SpecialObject;
struct RtlLightSet;
struct Burnset;

class LevelManager;
extern LevelManager *TheLevelManager; // null while none exists

enum ObjectiveKind : int16_t {
    OBJECTIVE_SHOOTABLE = 0,
    OBJECTIVE_ELEMENTRAY = 1,
    OBJECTIVE_CONSTRUCTION = 2
};
struct ObjectiveNode {
    ObjectiveNode *next;
    ObjectiveNode *prev;
    void *item;
    int16_t kind;
    int16_t progress;
};
static_assert(sizeof(ObjectiveNode) == 16);

struct ObjectiveList {
    ObjectiveNode *head, *tail;
    int32_t count;
};

constexpr int LEVELMGR_OBJECTIVES = 64;
constexpr int LEVELMGR_SPLINES_MAX = 256;
constexpr int LEVELMGR_DYNAMIC_LIGHTS = 8;
constexpr uint32_t LEVELMGR_SHADOW_COLOUR = 0x17000000; // shadow alpha 0x17: not a VIF code
constexpr float LEVELMGR_SHADOW_NEAR = 25.0f, LEVELMGR_SHADOW_FAR = 40.0f;

// Day/night fade groups and the tint layers drawn over the screen.
constexpr int LIGHTFADE_GROUPS = 10;
constexpr int LIGHTFADE_STATES = 8;
constexpr int LIGHTFADE_LAYERS = 4;
struct ZoMtl;
struct LightFadeState {
    ZoMtl *tintMtl[LIGHTFADE_LAYERS];
    float groupWeight[LIGHTFADE_GROUPS];
    int32_t groupCount[LIGHTFADE_GROUPS];
    ZoHSpecial *groups[LIGHTFADE_GROUPS]; // level pool
    float tintBlend;                      // zones against the base tint, 0..1
    float firstTest;                      // 0 at set-up
    int32_t state;                        // 0..7
    float timers[LIGHTFADE_STATES];       // seconds left; -1 never ends
    uint32_t tintActive;                  // bit r: tint record r is active this frame
};

// Areas of the level: a name, its closed spline and what it stands for.
struct Puzzle;
struct PuzzleStage;
struct ActionArea {
    const char *name;
    RuntimeSpline *area; // null: did not build
    int32_t damage;      // the name holds "Dam"
    Puzzle *construction;
};
constexpr int LEVEL_CUTSCENE_AREAS = 32;
struct CreatureArea {
    const char *name;
    RuntimeSpline *area;
    int32_t index; // 1..n
};
struct ContextCamera;
struct ContextCameraArea {
    const char *name;
    RuntimeSpline *area;
    RuntimeSpline *path; // null: none
    int32_t noPath;
    ContextCamera *record;
};

// A target record that a level feature announces, with the matrix and box
// it points at.
struct alignas(16) FeatureTarget {
    VuMtx matrix;
    ZoVec boxMin, boxMax;
    Target target;
    LevelFeature feature; // what the target's featureOwner names
};

// The run-time record of a CONTEXTMOVE block.
struct ContextMove;
struct EdgeSpline;
struct AIMessage;
struct ShootableInstance;
enum ContextMoveKind : int32_t { CONTEXT_CORRIDOR = 0, CONTEXT_CENTRE = 1, CONTEXT_POINT = 2 };
struct LevelContextMove {
    const char *name;
    RuntimeSpline *bounds, *front, *back, *point, *interest, *centre, *target;
    EdgeSpline *edge;
    AIMessage *messages[3]; // SetMessage, WaitStartMessage, WaitEndMessage caches
    int32_t interestCount;
    FeatureTarget *interestTargets; // one per Interest point after the first
    ShootableInstance *targetShootable;
    int32_t interestIndex; // -1 none
    int32_t exitRequest;
    int32_t initialEnabled, enabled;
    int32_t kind; // ContextMoveKind
    int32_t ownTargetsOff;
    float doneTimer;
    ContextMove *record;
};

// Ability edges block a move unless the mover has the matching ability.
constexpr uint64_t EDGE_NOT_WATER = 0x100000000ull, EDGE_ONLY_WATER = 0x200000000ull,
                   EDGE_NOT_FIRE = 0x400000000ull, EDGE_ONLY_FIRE = 0x800000000ull,
                   EDGE_WALL = 0x2000000000ull, EDGE_DAMAGE = 0x8000000000ull;
struct AbilityEdge {
    EdgeSpline *edge;
    uint64_t flags;
    ShootableInstance *shootable; // may be null
    Puzzle *construction;         // may be null
};

// Element rays: points and areas where a hero's element works.
struct AbilityPlace;
enum ElementKind : int32_t {
    ELEMENT_NONE = 0,
    ELEMENT_FIRE = 1,
    ELEMENT_WATER = 2,
    ELEMENT_JUMP = 3,
    ELEMENT_CLIMB = 6
};
struct alignas(16) ElementRay {
    VuMtx frame;
    RuntimeSpline *area; // null: a point ray
    int32_t element;     // ElementKind
    ShootableInstance *shootable;
    Puzzle *construction;
    RuntimeSpline *rails[2];
    AbilityPlace *record;      // may be null
    FeatureTarget *jumpTarget; // jump rays only, else null
    const char *name;
    uint64_t flags; // ELEMENTRAY_USED
};
constexpr uint64_t ELEMENTRAY_USED = 1;
struct ElementRayState {
    int32_t rayTypes[6]; // debris types "ray_red" .. "ray_black"; -1 none
    int32_t effect;      // -1 none
    int32_t exitCount;
    RuntimeSpline **exitAreas;
};

// Camera points of interest.
constexpr uint32_t CAMPOINT_ACTIVE = 1, CAMPOINT_VISIBLE = 2, CAMPOINT_NORAY = 4;
struct alignas(16) CameraPoint {
    float position[3];
    uint32_t flags; // CAMPOINT_*; the room (signed) in the third byte
    const char *name;
    RuntimeSpline *area; // may be null
};

struct GlintRecord {
    ZoHSpecial special;
    uint16_t spin; // ZoAngle units
    uint8_t kind;  // 0 face the camera, 1 "Glint", 2 "Pulse"
    uint8_t room;  // low byte of the room; 0xff none
};
static_assert(sizeof(GlintRecord) == 16);

constexpr int LEVEL_HALOS = 64;
struct alignas(16) HaloInstance {
    float timer; // seconds left
    int32_t special;
    VuMtx matrix;
    uint32_t flags; // bit 0 active
};

constexpr int LEVEL_SKYDOMES = 30;
constexpr int VORTEX_COLOURS = 7;
struct VortexState {
    int32_t loop, grow, shot, smartBomb; // effect description indices; -1 absent
    int32_t colourLoop[VORTEX_COLOURS], colourEnd[VORTEX_COLOURS], colourBomb[VORTEX_COLOURS];
};

class LevelManager : public SoleThing<LevelManager, TheLevelManager, true>,
                     public LevelWorldInterface {
  public:
    explicit LevelManager(PoolRecord *poolTop, uint32_t poolEnd);
    ~LevelManager() override;
    void PostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void Unload(LevelRecord *level, int end) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void PreUpdate(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t flags) override;
    void Reset() override;
    void DebugDisplay() override;

    void Setup(int resetOnly, PoolRecord *poolTop, uint32_t poolEnd);
    void ResetPart();

    // Shadows.
    void SetupShadows();
    void ResetShadows();
    void ApplyShadowSettings() override;

    // Checkpoints.
    void SetupCheckpoints(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateCheckpoints();
    void ResetCheckpoints();
    CheckpointRecord *GetCheckpoint(int index) override;
    int GetCurrentCheckpoint() const override { return currentCheckpoint; }
    const CheckpointRecord *FindCheckpoint(int index) const override;
    void SendCheckpointMessage(int index);
    void ResetObjectsForCheckpoint(int index);
    void DrawCheckpointDebug();

    // Level progress.
    void SetupLevelProgress(PoolRecord *poolTop, uint32_t poolEnd);
    int UpdateLevelProgress(const VuVec &position, int last);
    int StepBackProgress(int index, int n) const;
    void GetProgressFrame(VuMtx *out, int index) const;
    void DrawLevelProgressDebug();

    // Objectives.
    void ClearObjectives();
    int AddObjective(void *item, int16_t kind, int16_t progress);
    void SortObjectives();
    void AdvanceObjective(const void *item) override;
    ObjectiveNode *GetCurrentObjective() const { return currentObjective; }
    void SetCurrentObjective(ObjectiveNode *node) {
        currentObjective = node ? node : objectives.head;
    }
    const ObjectiveList &Objectives() const { return objectives; }

    // Level complete and auto-pickup areas.
    void SetupLevelComplete(PoolRecord *poolTop, uint32_t poolEnd);
    int CheckLevelComplete(const VuVec &position);
    void SetupAutoPickupAreas(PoolRecord *poolTop, uint32_t poolEnd);
    int InAutoPickupArea(const VuVec &position) const;
    void LoadCollectedCounts();

    // Day/night fades and tint zones.
    void SetupLightFades(LightFadeState *fades, PoolRecord *poolTop, uint32_t poolEnd);
    void SetupTintZones(LightFadeState *fades, PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateTintZones(LightFadeState *fades);
    void DrawLightFades(LightFadeState *fades);
    void UpdateDayNight(LightFadeState *fades);
    void DrawTintOverlay(LightFadeState *fades);

    // Level areas.
    void SetupActionAreas(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateActionAreas();
    void SetupNoRadarAreas(PoolRecord *poolTop, uint32_t poolEnd);
    void SetupNoRespawnAreas(PoolRecord *poolTop, uint32_t poolEnd);
    int InNoRespawnArea(const VuVec &position) const override;
    void SetupCutSceneAreas(PoolRecord *poolTop, uint32_t poolEnd);
    int UpdateCutSceneAreas(const VuVec &position) override;
    int IsExitReached(const VuVec &position) override { return CheckLevelComplete(position); }
    const void *FindContextMoveRecord(const char *name) override { return FindContextMove(name); }
    int IsCurrentContextMove(const void *record) const override {
        return record && record == currentContextMove && currentContextMove->enabled ? 1 : 0;
    }
    void ResetPuzzle(const char *name) override {
        if (Puzzle *p = FindConstruction(name))
            ResetConstruction(p);
    }
    void MarkCutScenePlayed(const char *name);
    void ResetCutSceneAreas();
    void SetupCreatureAreas(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateCreatureAreas();
    void ResetCreatureAreas();
    void DrawCreatureAreaDebug();
    void ResetContextCameras();
    void UpdateContextCameras();
    float GetContextCameraValue() const override;
    int GetContextMoveKind() const override {
        return currentContextMove ? currentContextMove->kind : -1;
    }
    float GetContextMoveBlend() const override { return currentContextMove ? contextMoveBlend : 0; }
    // Up to n (below 100) ground points along the selected context camera's
    // path, spacing apart, ahead of or behind the matrix as it faces; -1
    // when no ground lies under the path at the matrix, 0 without a path.
    int GetContextCameraPath(const VuMtx *matrix, VuVec *out, int n, float spacing) override;
    void DrawContextCameraDebug();

    // Sky domes, glints, halos and the display values.
    void SetupSkyDomes();
    void DrawSkyDomes();
    void SetupGlints(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateGlints();
    void OrientGlint(GlintRecord *glint);
    void DrawGlintDebug() {}
    void SetupHaloShaft();
    void SetShaftTarget(const VuVec *position);
    void FindHaloSpecials();
    void ClearHalos();
    void AddHalo(const VuMtx &matrix);
    void UpdateHalos();
    void DrawHalos();
    void UpdateHudAngles();

    // Feature look-ups and resets.
    LevelContextMove *FindContextMove(const char *name);
    void ResetContextMoves();
    int InExitAbilityArea(const VuVec &position, int kind) const override;
    void ResetElementRays();
    CameraPoint *NextCameraPoint(int restart);
    void ResetCameraPoints();
    static Puzzle *FindConstruction(const char *name);
    static Puzzle *FindRefOnlyConstruction(const char *name);
    void ResetAllConstructions();
    ShootableInstance *FindShootableInstance(const char *name);
    int CollectTemplateConstructions(Puzzle **out, int capacity) const;
    // One pointer per BOSSVORTEX record, the first instances of such records;
    // fewer instances than records is fatal.
    void SetupBossVortices(PoolRecord *poolTop, uint32_t poolEnd);
    // 1 when a boss vortex not hidden by a standing shootable has a health
    // above 0 and below the player's whole Kelo count.
    int BossVortexBreakable() override;

    // Ability edges, context moves and cameras, no-radar areas.
    void SetupAbilityEdges(PoolRecord *poolTop, uint32_t poolEnd);
    void SetupContextMoves(PoolRecord *poolTop, uint32_t poolEnd);
    void SetupContextCameras(PoolRecord *poolTop, uint32_t poolEnd);
    void CrossAbilityEdges(const VuVec *boxMin, const VuVec *boxMax,
                           const TerrChar *mover) override;
    void AbilityEdgeStopped(const EdgeSpline *spline) override;
    void UpdateContextMoves();
    // 1 when the current context move set the out matrix.
    int ApplyContextMove(const VuMtx &player, VuMtx *out) override;
    void DrawContextMoveDebug();
    void UpdateRadarZones();

    // Element rays.
    void SetupElementRays(PoolRecord *poolTop, uint32_t poolEnd);
    // The last usable ray that holds the position, or null.
    ElementRay *FindElementRayAt(const VuVec &position) override;
    ElementRay *FindElementRayByTarget(const Target *target) override;
    int GetElementRayView(const ElementRay *ray, ElementRayView *out) const override;
    int UseElementRay(ElementRay *ray) override;
    // The climbing frame for the strafe kind; 1 when it was written.
    // A clamped climber moves along the frame's X in *player.
    int GetClimbFrame(VuMtx *player, const ElementRay *ray, int strafe, VuMtx *frame) override;
    void DrawElementRayDebug();

    // Camera points, build halo and light shaft.
    void SetupCameraPoints(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateCameraPoints();
    void DrawBuildHalo();
    void UpdateLightShaft();
    void DrawLightShaft();

    // Constructions.
    void SetupConstructionCutScenes(PoolRecord *poolTop, uint32_t poolEnd);
    void SetupTemplateConstructions(PoolRecord *poolTop, uint32_t poolEnd);
    void SetupConstructions(PoolRecord *poolTop, uint32_t poolEnd);
    void OrderRefOnlyConstructions();
    void UpdateConstructions(GameControls *input);
    void UpdateWaitingStage(Puzzle *construction, PuzzleStage *stage, GameControls *input);
    void UpdateBuildingStage(Puzzle *construction, PuzzleStage *stage, GameControls *input);
    void FinishConstructionStage(Puzzle *construction, PuzzleStage *stage);
    void DropStageReward(PuzzleStage *stage);
    void SpawnStageCritters(PuzzleStage *stage);
    void PlayConstructionSound(int which, const VuVec &at);
    void ApplyStageTriggers(PuzzleStage *stage);
    void ResetConstruction(Puzzle *construction);
    void ReleaseConstructionEffects();
    void MarkConstructionSounds();
    void DrawConstructionDebug();

    // Shootables.
    void SetupShootables(PoolRecord *poolTop, uint32_t poolEnd);
    void PostLoadShootables();
    void UpdateShootables();
    void ResetShootables();
    void ResetShootable(ShootableInstance *instance);
    void HideShootable(ShootableInstance *instance, int hide);
    // Fills one instance; the wildcard text replaces the record name's '*'.
    void InitShootable(Shootable *record, const char *wild, PuzzleStage *source,
                       PoolRecord *poolTop, uint32_t poolEnd, ShootableInstance *slot,
                       const VuVec *position);
    // One instance per special matching the record's first object name; the slot after them.
    int InstanceShootableSpecials(Shootable *record, PoolRecord *poolTop, uint32_t poolEnd,
                                  int slot);
    Rigid *MakeShootablePartDynamic(SpecialObject *special, float mass);
    // The copy of the template construction that the instance becomes, or null.
    Puzzle *InstanceConstruction(const char *name, const VuVec &position,
                                 ShootableInstance *instance, PoolRecord *poolTop, uint32_t poolEnd,
                                 ShootableInstance *slot);
    void UpdateShootableEffect(ShootableInstance *instance, int active);
    Shootable *FindShootableRecord(const char *name);
    // Takes the default record out of the level record's list: the level
    // records outlive the level manager that holds it.
    void ForgetDefaultShootable();
    static void ShootableDamageCallback(Target *target, int damage, void *context, int part,
                                        void *source, int kinds, const VuVec *impulse);
    void DamageShootable(ShootableInstance *instance, int damage, uint32_t kinds, void *source,
                         const VuVec *impulse);
    void DestroyShootable(ShootableInstance *instance, void *source);
    void DropShootable(ShootableInstance *instance);
    void RenderShootables();
    void RenderShootableExtras();
    void SetShootableLights(ShootableInstance *instance);
    int IsShootablePart(ShootableInstance *instance, const ZoHSpecial *special);
    int IsHitOnShootable(ShootableInstance *instance, const Geom *geom);

    // Vortices and reflection boxes.
    void SetupVortices();
    void SetupReflectionBoxes(PoolRecord *poolTop, uint32_t poolEnd);
    int MirrorInReflectionBox(const VuVec &position, const VuMtx &source,
                              VuMtx *out) const override;
    int MirrorPointInReflectionBox(const VuVec &position, VuVec *out) const override;

    // The level record's path with one "/" at its end, in a static buffer
    // that the next call overwrites; its scene name; the level's light set.
    static const char *GetLevelPath();
    static const char *GetSceneName();
    RtlLightSet *GetLightSet() const override { return lightSet; }

    // Fields in the order of the level's features.
    RtlLightSet *lightSet{}; // null: none loaded
    Burnset *burnouts{};
    ZoHSpecial maskGreen{};
    int32_t maskGreenCount{};
    ZoHSpecial skyDomes[LEVEL_SKYDOMES]{};
    int32_t skyDomeCount{}, skyDomesDrawn{}, skyDomesScaled{};
    LightFadeState fades{};
    AmbientActiveList ambient{};
    ElementRayState rayState{};
    // Oscillator.
    int32_t oscAngle{};
    float sin2{}, sin1{}, sin3{};
    float hudValues[4]{}; // three rotations in degrees, one fade
    VortexState vortex{};
    int32_t constructionSounds[4]{};
    int32_t constructionInterruptPlayed{}; // "constr_interrupt" sounded since the last start
    int32_t constructionsOrdered{};        // the templates stand last in the list
    // Build halo: requested by the features each frame, fading in and out.
    int32_t haloRequest{};
    float haloAlpha{};
    float haloSizeA{}, haloSizeB{};
    ZoHSpecial halo1{}, halo2{}, lightShaft{};
    VuMtx haloMatrix{};
    void *levelCompleteMessage{}; // stays null
    int32_t elementRayCount{};
    ElementRay *elementRays{};
    int32_t contextMoveCount{};
    LevelContextMove *contextMoves{};
    LevelContextMove *currentContextMove{};
    int32_t contextMoveIndex = -1;
    int32_t contextMoveCursor{};
    float contextMoveBlend{};
    int32_t contextCameraCount{};
    ContextCameraArea *contextCameras{};
    ContextCameraArea *contextCameraHere{};
    int32_t contextCameraIndex = -1;
    int32_t contextCameraCursor{};
    int32_t actionAreaCount{};
    ActionArea *actionAreas{};
    // Ability edges.
    AbilityEdge *abilityEdges{};
    int32_t abilityEdgeCount{};
    AbilityEdge *wallEdges{};
    int32_t wallEdgeCount{};
    AbilityEdge *currentEdge{};
    float edgeTimer{};
    // No-radar areas.
    RuntimeSpline **noRadarAreas{};
    int32_t noRadarCount{};
    uint32_t radarZone{}; // bit 0 inside now, bit 1 inside last frame, bit 2 the radar showed
    // Level progress.
    RuntimeSpline **progressSplines{};
    int32_t progressCount{};
    int32_t progressTotal{};
    RuntimeSpline **excludeAreas{};
    int32_t excludeCount{};
    // Checkpoints.
    int32_t checkpointCount{};
    CheckpointRecord *checkpoints{};
    CheckpointRecord *checkpointHere{};
    int32_t currentCheckpoint = -1;
    int32_t checkpointArea = -1;
    int32_t checkpointCursor{};
    int32_t noRespawnCount{};
    RuntimeSpline **noRespawnAreas{};
    int32_t creatureAreaCount{};
    CreatureArea *creatureAreas{};
    CreatureArea *creatureAreaHere{};
    int32_t creatureAreaIndex = -1;
    int32_t creatureAreaCursor{};
    RuntimeSpline *levelCompleteArea{};
    RuntimeSpline **autoPickupAreas{};
    int32_t autoPickupCount{};
    // Camera points.
    CameraPoint *cameraPoints{};
    int32_t cameraPointCount{};
    int32_t cameraPointCursor{};
    uint16_t *cameraPointRooms{};
    // Glints.
    GlintRecord *glints{};
    int32_t glintCount{};
    uint16_t *glintRooms{};
    // Shootable instances and boss vortices: none until the shootable set-up fills them.
    ShootableInstance *shootables{};
    int32_t shootableSize{}, shootableCount{};
    Shootable *editorShootables{}; // records of the editor's Shootable objects
    int32_t editorShootableCount{};
    ShootableInstance **bossVortices{};
    int32_t bossVortexCount{};
    int16_t cutSceneAreaCount{};
    RuntimeSpline *cutSceneAreas[LEVEL_CUTSCENE_AREAS]{};
    const char *cutSceneNames[LEVEL_CUTSCENE_AREAS]{};
    int16_t cutScenePlayed[LEVEL_CUTSCENE_AREAS]{};
    // Reflection boxes.
    ZoHSpecial *reflectionBoxes{};
    int32_t reflectionBoxCount{};
    VuVec *reflectionMin{}, *reflectionMax{};
    HaloInstance halos[LEVEL_HALOS]{};
    ZoHSpecial haloSpecials[4]{};
    // Shadow state, handed to the renderer every frame.
    int32_t shadowsOn{};
    VuVec shadowDir{};
    uint32_t shadowColour{};
    float shadowNear{}, shadowFar{};
    ObjectiveList objectives{};
    ObjectiveNode *currentObjective{};
    // Light shaft.
    VuVec shaftTarget{}, shaftOldTarget{};
    float shaftFade{}, shaftOldFade{}, shaftWidth{}, shaftOldWidth{}, shaftTimer{};
    int32_t constructionBuilding{}, shaftTargetSet{};
    int16_t setupDone{};
    int32_t glintDebrisType = -1;
    Shootable shootableDefault{}; // the "Default*" record
    int32_t collected[2][5]{};

  private:
    // Splits a global point index into (spline, local point); false for none.
    bool Decompose(int index, int *spline, int *local) const;
};

// The objective nodes' block pool (null while no level manager exists).
struct LevelManagerState {
    ZoMemBlk *objectivePool = nullptr;
    int dumpSplines = 1; // the one spline-list dump of the program run is still due
    int contextCameraDebug = 0, creatureAreaDebug = 0; // debug drawing switches
    int cameraPathRays = 1;                            // the camera path's debug rays
    int hudCounterAnimating = 0;                       // the collectible counter is animating
    float hudLastHeading = 0, hudCounterFade = 0;      // the display values' own state
    int cameraPointWalk = 0;                           // NextCameraPoint's cursor, for every walk
    // The vortex cages and the shootables' effect objects of the things scene.
    ZoHSpecial vortexCage{}, bombCage{}, plinth{}, spinningArms{}, core{};
    int shootableInstances = 0; // every instance made, for the whole run
    // Told of every destroyed shootable (the program's run report); may be null.
    void (*onShootableDestroyed)(const ShootableInstance *instance) = nullptr;
    // The level editor's Shootable objects, which the game offers: how many
    // there are, and object i as a SHOOTABLE record (its name copies stay
    // the object's); null: none.
    int (*editorShootableCount)() = nullptr;
    void (*editorShootableRecord)(int index, Shootable *out) = nullptr;
};
extern LevelManagerState LevelMgr;
void LevelManagerReset();
