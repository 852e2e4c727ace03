#pragma once
// The cut-scene manager: the global, level and character cut-scene sets
// read into the game pool, their look-ups and instances, playing, the
// cinematic countdown (letterbox, head-up display, the signal message,
// the fade-out and the level music), the bindings of live characters, the
// sound locators and the locator events; while a cut-scene camera runs
// (countdown 3) the default view takes that camera.
#include "game/framework/levcutscene.h"
#include "game/framework/things.h"
#include "zomath.h"

struct AIMessageBoard;
struct BackgroundRequest;
struct ZoCamera;
struct ZoGCutChar;
struct ZoGCutCharEntry;
struct ZoGCutLocator;
struct ZoGCutLocatorEntry;
struct ZoGCutLocatorSys;
struct ZoGCutLocatorType;
struct ZoGCutSceneInst;
struct ZoGCutSceneData;
struct ZoGScn;
struct ZoHGobj;
struct VuMtx;

class CutSceneManager;
constexpr int32_t CUTSCENE_DRIVES_VIEW = 3; // the countdown while its camera drives the view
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
constexpr uint32_t CUTSCENE_BINDING_MADE = 1, CUTSCENE_BINDING_UNBOUND_DRAWN = 2;
struct CutSceneBinding {
    void *creature; // the creature bound to the name, null until bound
    ZoHGobj *model;
    const char *name; // the character's own name, not copied
    uint32_t flags;   // CUTSCENE_BINDING_*
};
// A creature's record flag while a cut-scene poses it.
constexpr uint32_t CUTSCENE_POSED_CREATURE = 0x4000000;

// What the manager asks of the folders above it; the program fills these
// in. A null link, or one that finds its thing absent, does nothing.
struct CutSceneLinks {
    int (*hasPlayer)();
    void (*showLetterbox)(int show);
    void (*showHud)(int show);
    float (*hudTimer)(); // the player's own head-up-display timer
    AIMessageBoard *(*messageBoard)();
    float (*levelComplete)(); // the AI message "LevelComplete"
    void (*playLevelMusic)();
    void (*requestSample)(int index); // through the sound manager, when there is one
    int (*particleList)();            // the effects manager's particle list, 0 without one
    // The arc slot playing the instance (owner number + 1, 0 none) and its
    // segment matrices for a joint count (the count, 0 none).
    int (*findArcOfInstance)(ZoGCutSceneInst *inst);
    int (*getArcJoints)(int slot, int count, VuMtx **out);
    // The model of the AI system's creature of a name; a creature's model;
    // the creature placed at a matrix (and lit for drawing when asked).
    ZoHGobj *(*aiCreatureModel)(const char *name);
    ZoHGobj *(*creatureModel)(void *creature);
    void (*poseCreature)(void *creature, const VuMtx *matrix, int light);
};
extern CutSceneLinks CutSceneGame;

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
    void *(*findCreature)(const char *name); // the live creature of that name, else null
    void (*placeCreature)(void *creature, const VuMtx *matrix);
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
    void *lockCreature[CUTSCENE_LOCK_SLOTS]; // "aiLock_1".."aiLock_4" once found

    bool InUse() const { return cutScene || waitFinish || uniqueName[0]; }
    void Clear();
    void SetCutScene(const char *name, float delay);
    void SetWaitFinish(const char *name);
    void SetCreatureSet(int number);
    void SetMessage(const char *name, float value);
    void SetName(const char *name);
    void Update(float frameTime);
    void FollowLocators();
};

// A locator the AI scripts name, found again in each level's cut-scenes.
constexpr int CUTSCENE_NAMED_LOCATORS = 8;
struct CutSceneNamedLocator {
    char name[CUTSCENE_NAME_SIZE];
    ZoVec position;
    int32_t set; // the locator's number in its cut-scene; -1 unset
};

class CutSceneManager : public SoleThing<CutSceneManager, TheCutSceneManager> {
  public:
    CutSceneManager();
    ~CutSceneManager() override;
    Thing *CameraThing() { return &embeddedCamera; }
    // The cut-scene's camera drives the view.
    bool DrivesView() const { return state == CUTSCENE_DRIVES_VIEW; }
    // A cinematic is counting down or a script has just started one.
    int CinematicBusy() const { return state != 0 || scriptStarted != 0; }

    void Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void Unload(LevelRecord *level, int) override;
    void PreUpdate(GameControls *, ZoPad **) override;
    void Update(GameControls *, ZoPad **) override;
    void RenderLate(uint32_t) override;
    void Reset() override;

    // The sets.
    void Init();
    void LoadSet(CutSceneLists *set, ZoGScn *defaultScene);
    // Reads a set: its scenes, object files and images; with a default
    // scene each cut-scene gets its instance.
    void ReadSet(CutSceneLists *set, int pending, ZoGScn *defaultScene);
    // One record's image read into a window and fixed up, no instance.
    void ReadCutScene(CutSceneNode *record, CutSceneWindow *window);
    void PostLoadSet(CutSceneLists *set);
    static void BackgroundReadSet(BackgroundRequest *request);
    static void BackgroundReadDone(BackgroundRequest *request);
    void ReleaseSet(CutSceneLists *set);
    void ResetSetInstances(CutSceneLists *set);
    CutSceneLists *CreateCharacterSet(uint32_t start, uint32_t end);
    CutSceneNode *AddCharacterCutScene(const char *name, const char *path, const char *sceneName,
                                       uint32_t start, uint32_t end);
    int RemoveCharacterCutScene(CutSceneNode *record);

    // Look-ups: the global set, then the current one, then the characters'.
    ZoGCutSceneData *FindCutSceneData(const char *name);
    ZoGScn *FindScene(const char *name);
    // Only the current set; the instance made on first use.
    ZoGCutSceneInst *GetCutSceneInstance(const char *name);
    ZoGCutSceneInst *CreateInstance(CutSceneNode *record);
    ZoGCutSceneInst *CreateInstanceInBuffer(CutSceneNode *record, uint8_t **cursor);
    static ZoGCutLocator *FindLocator(ZoGCutSceneInst *inst, const char *text);
    CutSceneNode *RecordByIndex(int n);
    const char *GetCutSceneNameByIndex(int n);
    ZoGCutSceneData *GetCutSceneDataByIndex(int n);

    // Playing.
    int PlayInstance(ZoGCutSceneInst *inst, int unused, int forward, int holdAtEnd, int reset);
    int PlayByName(const char *name, int unused, int forward, int holdAtEnd, int reset);
    int PlayBackward(ZoGCutSceneInst *inst);
    void StopInstance(ZoGCutSceneInst *inst);
    void SetCurrent(ZoGCutSceneInst *inst);
    void SetEnabled(int flag) { enabled = flag; }

    // Live characters.
    void ClearBindings();
    CutSceneBinding *FindBinding(const char *name);
    CutSceneBinding *AddBinding(const char *name); // null, with a message, when the table is full
    int BindCreature(const char *name, void *creature);
    void RefreshBindingModels();
    static ZoHGobj *FindCreatureModel(const char *name);
    void *FindObject(const char *name, int gameCreated);

    int32_t state; // the cinematic countdown: 3 while a cut-scene camera runs, then 2, 1, 0
    int32_t scriptStarted{}; // set by the script command, cleared by the update
    BackgroundRequest *pendingRequest{};
    CutSceneLists *currentSet{};
    CutSceneLists *characterSet{};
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
    CutSceneController *FindCueByInstance(const ZoGCutSceneInst *inst); // in use, playing it
    CutSceneController *FindOrAddCue(const char *name); // in use by name, else a free one named
    CutSceneController *GetCue(int n);                  // null when n is not 0 to 7
    void StepControllers(float frameTime);
    void ClearControllers();
    CutSceneController controllers[CUTSCENE_DELAYED_PLAYS]{};

    // The named locators: the record of a name, else a new one (null when
    // all eight hold other names); resolved again after every level load.
    CutSceneNamedLocator *LookupLocator(const char *name);
    void ResolveLocators();
    void ResolveLocator(CutSceneNamedLocator *l);
    CutSceneNamedLocator namedLocators[CUTSCENE_NAMED_LOCATORS]{};
};

// A record's loaded image and instance (the node's two trailing words).
ZoGCutSceneData *&CutSceneImage(CutSceneNode *node);
ZoGCutSceneInst *&CutSceneInstance(CutSceneNode *node);
constexpr uint32_t CUTSCENE_USABLE = 1;

// A set's scenes, objects, images and instances given back to the runtime.
void ReleaseCutSceneAssets(CutSceneLists *set);
// The VFX system's view of the cut-scenes: the global set, then the
// characters' set.
int CutSceneCount();
void CutSceneEnumerate(int n, char **name, void **image);

// The runtime's hooks and the game's locator types.
extern const ZoGCutLocatorType CutSceneLocatorTypes[];
void CutSceneCharFixUp(ZoGCutSceneData *image);
void *CutSceneCharCreate(ZoGCutChar *record, ZoGCutCharEntry *entry, uint8_t **cursor);
void CutSceneCharReset(ZoGCutSceneInst *inst);
void CutSceneCharUpdate(ZoGCutSceneInst *inst, ZoGCutSceneData *image, ZoGCutCharEntry *entry,
                        ZoGCutChar *record, float t);
void CutSceneCharDraw(ZoGCutSceneInst *inst, ZoGCutSceneData *image, ZoGCutCharEntry *entry,
                      ZoGCutChar *record, int hold, float t);
uint16_t CutSceneSoundLookup(const char *name);
void CutSceneSoundUpdate(ZoGCutLocatorSys *table, ZoGCutLocatorEntry *entry, ZoGCutLocator *locator,
                         const VuMtx *parent, int hold, float t);
