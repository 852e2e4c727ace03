#pragma once
// The level manager: lights, burnouts, shadows and the level's features.
#include "things.h"
#include "zomath.h"
#include "zospecial.h"

struct RuntimeSpline;
struct ZoMemBlk;
struct LightSet;

class LevelManager;
extern LevelManager *TheLevelManager; // null while none exists

struct LevelQuitState {
    int returnLevel; // the level left for the hub; -1 none
};
extern LevelQuitState LevelQuit;
// Remembers the current level and asks for the level "FrontEnd_Hub".
void QuitLevel();

// A checkpoint: its area and where the player restarts.
struct alignas(16) CheckpointRecord {
    VuMtx startFrame;
    RuntimeSpline *area; // null: the spline did not build
    int32_t startCharacter; // -1 none
    uint32_t allowedCharacters;
};

enum ObjectiveKind : int16_t { OBJECTIVE_SHOOTABLE = 0, OBJECTIVE_ELEMENTRAY = 1, OBJECTIVE_CONSTRUCTION = 2 };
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
constexpr uint32_t LEVELMGR_SHADOW_COLOUR = 0x17000000; // shadow alpha 0x17: not a VIF code
constexpr float LEVELMGR_SHADOW_NEAR = 25.0f, LEVELMGR_SHADOW_FAR = 40.0f;

class LevelManager : public SoleThing<LevelManager, TheLevelManager> {
  public:
    explicit LevelManager(PoolRecord *poolTop, uint32_t poolEnd);
    ~LevelManager() override;
    void PostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void Unload(LevelRecord *level, int end) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void PreUpdate(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t flags) override;
    void Reset() override;

    void Setup(int resetOnly, PoolRecord *poolTop, uint32_t poolEnd);
    void ResetPart();

    // Shadows.
    void SetupShadows();
    void ResetShadows();
    void ApplyShadowSettings();

    // Checkpoints.
    void SetupCheckpoints(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateCheckpoints();
    void ResetCheckpoints();
    CheckpointRecord *GetCheckpoint(int index);
    int GetCurrentCheckpoint() const { return currentCheckpoint; }

    // Level progress.
    void SetupLevelProgress(PoolRecord *poolTop, uint32_t poolEnd);
    int UpdateLevelProgress(const VuVec &position, int last);
    int StepBackProgress(int index, int n) const;
    void GetProgressFrame(VuMtx *out, int index) const;

    // Objectives.
    void ClearObjectives();
    int AddObjective(void *item, int16_t kind, int16_t progress);
    void SortObjectives();
    void AdvanceObjective(const void *item);
    ObjectiveNode *GetCurrentObjective() const { return currentObjective; }
    void SetCurrentObjective(ObjectiveNode *node) { currentObjective = node ? node : objectives.head; }
    const ObjectiveList &Objectives() const { return objectives; }

    // Level complete and auto-pickup areas.
    void SetupLevelComplete(PoolRecord *poolTop, uint32_t poolEnd);
    int CheckLevelComplete(const VuVec &position);
    void SetupAutoPickupAreas(PoolRecord *poolTop, uint32_t poolEnd);
    int InAutoPickupArea(const VuVec &position) const;
    void LoadCollectedCounts();

    // The level record's path with one "/" at its end, in a static buffer
    // that the next call overwrites; its scene name; the level's light set.
    static const char *GetLevelPath();
    static const char *GetSceneName();
    LightSet *GetLightSet() const { return lightSet; }

    // Build halo: requested by the features each frame, fading in and out.
    int32_t haloRequest{};
    float haloAlpha{};

    // Shadow state, handed to the renderer every frame.
    int32_t shadowsOn{};
    VuVec shadowDir{};
    uint32_t shadowColour{};
    float shadowNear{}, shadowFar{};

    // Oscillator.
    int32_t oscAngle{};
    float sin2{}, sin1{}, sin3{};
    float hudValues[4]{};

    ZoHSpecial maskGreen{};
    int32_t maskGreenCount{};

    // Checkpoints.
    int32_t checkpointCount{};
    CheckpointRecord *checkpoints{};
    CheckpointRecord *checkpointHere{};
    int32_t currentCheckpoint = -1;
    int32_t checkpointArea = -1;
    int32_t checkpointCursor{};

    // Level progress.
    RuntimeSpline **progressSplines{};
    int32_t progressCount{};
    int32_t progressTotal{};
    RuntimeSpline **excludeAreas{};
    int32_t excludeCount{};

    RuntimeSpline *levelCompleteArea{};
    void *levelCompleteMessage{}; // stays null
    RuntimeSpline **autoPickupAreas{};
    int32_t autoPickupCount{};

    ObjectiveList objectives{};
    ObjectiveNode *currentObjective{};

    LightSet *lightSet{};
    void *burnouts{};
    int16_t setupDone{};
    int32_t collected[2][5]{};

  private:
    // Splits a global point index into (spline, local point); false for none.
    bool Decompose(int index, int *spline, int *local) const;
};

// The objective nodes' block pool (null while no level manager exists).
struct LevelManagerState {
    ZoMemBlk *objectivePool;
    int dumpSplines; // the one spline-list dump of the program run is still due
};
extern LevelManagerState LevelMgr;
void LevelManagerReset();

int GetCheckpointStartCharacter(int index);
uint32_t GetCheckpointCharacterMask(int index);
