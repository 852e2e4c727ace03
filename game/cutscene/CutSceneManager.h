#pragma once
// The cut-scene manager: reads the level's cut-scene set (scenes, object
// files and cut-scene images) into the game pool, makes an instance of each
// cut-scene, plays them by name and drives the runtime every frame; while a
// cut-scene's camera runs (state 3) the default view takes that camera.
#include "game/framework/levcutscene.h"
#include "game/framework/things.h"

struct ZoCamera;
struct ZoGCutSceneInst;
struct ZoGCutSceneData;
struct ZoGScn;

class CutSceneManager;
constexpr int32_t CUTSCENE_DRIVES_VIEW = 3; // the manager's state while its camera drives the view
extern CutSceneManager *TheCutSceneManager; // null while none exists

// The camera the default view takes while a cut-scene camera runs.
class CutSceneCamera : public CameraThing {
  public:
    CutSceneCamera();
    ~CutSceneCamera() override;
    void ApplyView(int editorActive) override;
    ZoCamera *camera;
    float viewport[16];
};

// Character kinds the fix-up hook gives (byte 95 of a character record).
constexpr uint8_t CUTSCENE_CHAR_MODEL = 1, CUTSCENE_CHAR_LIVE = 2;
constexpr int CUTSCENE_BINDINGS = 32;
struct CutSceneBinding {
    void *creature;
    void *model;
    const char *name;
    uint32_t flags; // bit 0 made, bit 1 drawn without a creature
};

// ---- cut-scene controllers ----
// A controller plays a cut-scene and sets an AI message after a trigger and
// a delay. AI scripts fill them in; the manager steps them every frame.
constexpr int CUTSCENE_DELAYED_PLAYS = 8;
constexpr int CUTSCENE_LOCK_SLOTS = 4;
constexpr int CUTSCENE_NAME_SIZE = 16; // 15 characters and the terminator

// What the controllers ask of the creatures and the AI; the creatures'
// folder installs them, and a null entry answers none.
struct CutSceneControllerLinks {
    void *(*creatureSet)(int number);    // the creature manager's set 1 to 32, else null
    int (*setComplete)(const void *set); // active with every placement alive
    void (*setMessage)(const char *name, float value);
};
extern CutSceneControllerLinks CutSceneControllerHooks;
void CutSceneControllerHooksReset();

struct CutSceneController {
    float delay;     // seconds; 0: never armed
    float countdown; // seconds; 0: not running
    float messageValue;
    ZoGCutSceneInst *cutScene;
    ZoGCutSceneInst *waitFinish;
    void *creatureSet; // null none
    char messageName[CUTSCENE_NAME_SIZE];
    char uniqueName[CUTSCENE_NAME_SIZE];
    uint32_t state; // bit 0 the last creature-set test, bit 1 the last wait-finish test
    // The cut-scene's "aiLock" and "aiQuery" locators: rest matrices and numbers (-1 none).
    float lockMtx[CUTSCENE_LOCK_SLOTS][4][4];
    int16_t lockIndex[CUTSCENE_LOCK_SLOTS];
    float queryMtx[4][4];
    int16_t queryIndex;

    bool InUse() const { return cutScene || waitFinish || uniqueName[0]; }
    void Clear();
    void SetCutScene(const char *name, float delay);
    void SetWaitFinish(const char *name);
    void SetCreatureSet(int number);
    void SetMessage(const char *name, float value);
};

class CutSceneManager : public SoleThing<CutSceneManager, TheCutSceneManager> {
  public:
    CutSceneManager();
    ~CutSceneManager() override;
    Thing *CameraThing() { return &embeddedCamera; }
    // The cut-scene's camera drives the view.
    bool DrivesView() const { return state == CUTSCENE_DRIVES_VIEW; }
    // A cinematic is counting down or a script has just started one.
    int CinematicBusy() const { return cinematicCountdown != 0 || scriptStarted != 0; }

    void Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void Unload(LevelRecord *level, int) override;
    void PreUpdate(GameControls *, ZoPad **) override;
    void Update(GameControls *, ZoPad **) override;
    void RenderLate(uint32_t) override;
    void Reset() override;

    // Reads a set: its scenes, object files and images; with a default
    // scene each cut-scene gets its instance.
    void ReadSet(CutSceneLists *set, int pending, ZoGScn *defaultScene);
    ZoGCutSceneInst *GetCutSceneInstance(const char *name);
    int PlayInstance(ZoGCutSceneInst *inst, int unused, int forward, int holdAtEnd, int reset);
    int PlayByName(const char *name, int unused, int forward, int holdAtEnd, int reset);
    void SetCurrent(ZoGCutSceneInst *inst);
    void ClearBindings();
    CutSceneBinding *FindBinding(const char *name);
    void *FindObject(const char *name);

    int32_t state; // the cinematic countdown as the other folders read it
    int32_t cinematicCountdown{};
    int32_t scriptStarted{}; // set by the script command, cleared by the update
    CutSceneLists *currentSet{};
    PoolRecord *windowTop{}; // the set's memory window: the game pool
    uint32_t windowEnd{};
    CutSceneCamera embeddedCamera;
    ZoGCutSceneInst *currentCinematic{};
    const char *signalName{};
    CutSceneBinding bindings[CUTSCENE_BINDINGS]{};
    int32_t bindingCount{};
    int32_t setReady{};
    int32_t enabled{};

    // The cut-scene controllers.
    CutSceneController *FreeController();                 // null when all are in use
    CutSceneController *FindController(const char *name); // in use, by unique name (any case)
    void StepControllers(float frameTime);
    void ClearControllers();
    CutSceneController controllers[CUTSCENE_DELAYED_PLAYS]{};
};

// A record's loaded image and instance (the node's two trailing words).
ZoGCutSceneData *&CutSceneImage(CutSceneNode *node);
ZoGCutSceneInst *&CutSceneInstance(CutSceneNode *node);
constexpr uint32_t CUTSCENE_USABLE = 1;
