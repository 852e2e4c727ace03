#pragma once
// The download manager: owns the memory regions into which character models
// are streamed during play, and the one queue through which those loads (and
// a few loads of other managers) go to the background thread. At most one
// job is in flight: each frame the best job offered since the last frame is
// kept, posted two frames later, and whatever is offered meanwhile is
// dropped; producers offer again until a state word shows their job ran.
#include <cstdint>

#include "gameapi/rtl/rtl.h"
#include "game/framework/charattrib.h"
#include "game/framework/things.h"
#include "zospecial.h"
#include "zomath.h"

struct CHARDEF;
struct CHARINST;
struct CreatureDef;
struct ZoGScn;
struct ZoMtl;
struct GUIWindow;
struct BackgroundRequest;
class DownloadManager;

// Character ids (CharacterId); 13 is none.
constexpr int CHAR_NONE = 13;
constexpr int CHAR_IDS = 13;

// The player model's sizes.
constexpr int TOY_BODIES = 2; // 0 the heroes' body, 1 the Vorsek body
constexpr int TOY_BONES = 21; // spine bone matrices; the names give 0 to 19
constexpr int TOY_SPINE_BONES = 20;
constexpr int TOY_BITS = 13;  // body bits
constexpr int TOY_PARTS = 7;  // body-part kinds
constexpr int TOY_ATTACH = 7; // head and weapon matrices, by user value and 7
constexpr float TOY_IDLE_TIME = 30.0f;
constexpr uint64_t TOY_PERFORMING = 1ull << 32; // in the faces' flag word

const char *CharacterColourName(int id); // "Red" ... "7th"; null outside 0 to 12

struct DownloadJob;
typedef int (*DownloadJobFn)(DownloadJob *job);
// Copied whole into the background request.
struct DownloadJob {
    DownloadJobFn function; // called with the job's own address
    int32_t kind;           // 1 to 6 the manager's own, 7 other managers', 0 none
    uintptr_t arg0, arg1;
};
static_assert(sizeof(DownloadJob) == 16);

enum DownloadJobKind : int32_t {
    DLJOB_NONE = 0,
    DLJOB_FACE = 1,
    DLJOB_SPINE = 2,
    DLJOB_MATERIAL = 3,
    DLJOB_WEAPON = 4,
    DLJOB_AREA_CREATURE = 5,
    DLJOB_SLOT_CREATURE = 6,
    DLJOB_OTHER = 7,
};

// The seventh-slot chain: 0 idle, then each job's step done.
enum ToyChainState : int32_t {
    TOYCHAIN_IDLE,
    TOYCHAIN_MATERIAL,
    TOYCHAIN_WEAPON,
    TOYCHAIN_SPINE,
    TOYCHAIN_FACE,
};

// A weapon entry of a character's attributes: the weapon character and the
// three names of its CUTSCENE line.
struct WeaponEntry {
    CHARDEF *character;
    const char *cutScenes[3];
};

// What the download manager reads of the character attributes and the
// character system; the reset installs the real ones, tests their own. A
// null hook loads nothing (a missing character still moves every chain on).
struct DownloadCharacterHooks {
    WeaponEntry *(*weaponEntry)(int character, int level); // null: no entry
    CHARDEF **(*faceChar)(int character);                  // the FACECHAR field
    CHARDEF **(*spineChar)(int character);                 // the SPINECHAR field
    int (*loadAssets)(CHARDEF *def, uint32_t *cursor, uint32_t end);
    CHARINST *(*createInstance)(CHARDEF *def);
    void (*destroyInstance)(CHARINST *inst);
    // Resolves a creature definition's names once its character is loaded.
    void (*resolveCreature)(CreatureDef *def);
    // The uses left after a release; null: DeleteCharacterInstance.
    int (*releaseCharacter)(CHARDEF *def);
};
extern DownloadCharacterHooks DownloadHooks;
int DownloadReleaseCharacter(CHARDEF *def); // through the hook
void DownloadManagerReset();                // the hooks as at start

struct WeaponRecord {
    uint32_t start, cursor, end; // start 0: no region of its own
    CHARINST *instance;
    WeaponEntry *wanted;
    WeaponEntry *loaded;
    void *cutScene;
    int32_t used, peak;
    int32_t countdown; // 10000 while its job runs
};

struct DownloadWeapons {
    DownloadManager *owner;
    WeaponRecord records[7];
    VuMtx placement;
    int32_t settled;

    int UpdateAnim(); // 0 without the active slot's instance
    int Draw(ZoMtl *overrideMtl);
    void RequestAll();
    void Update();
    int LoadRecord(int level, int character);
};

struct FaceEntry {
    CHARINST *instance;
    CHARDEF **wanted; // the FACECHAR field of an attribute record
    CHARDEF **loaded;
};

struct DownloadFaces {
    DownloadManager *owner;
    VuMtx placement;
    FaceEntry entries[7];
    uint64_t flags; // bit 32: the player model performs
    VuMtx link;
    // Look-at of the face and its eye beams.
    VuVec lookPoint, lookTarget, lookDir;
    float lookBlend, beam;
    VuMtx saved;     // the first pass's placement
    VuMtx spineBase; // link x the face placement, for the spine
    void Init();
    static int CurrentEntry(); // the current character below 6, else 6
    int UpdateAnim();
    int Draw(ZoMtl *overrideMtl, int secondPass);
};

struct DownloadSpine {
    DownloadManager *owner;
    CHARINST *instance;
    CHARDEF **wanted; // the SPINECHAR field of an attribute record
    CHARDEF **loaded;
    VuMtx offset[TOY_SPINE_BONES];
    void Init();
    int Draw(ZoMtl *overrideMtl, int pass);
    void Solve();
    void SolveChain(int chain);
};

// The player's model: the shared body of its side, recoloured by one
// material per character, with the face, weapon and (seventh slot only)
// spine placed at the attach points its animations report; and the small
// action machine that chooses the body's animation.
// Action codes of the machine.
enum ToyAction : int32_t {
    TOYACT_IDLE = 0,
    TOYACT_RUN = 1,
    TOYACT_RUN_BACK = 2,
    TOYACT_WALK = 4,
    TOYACT_WALK_BACK = 5,
    TOYACT_STRAFE_LEFT = 6,
    TOYACT_STRAFE_RIGHT = 7,
    TOYACT_CLIMB = 8,
    TOYACT_CLIMB_BACK = 9,
    TOYACT_CLIMB_LEFT = 10,
    TOYACT_CLIMB_RIGHT = 11,
    TOYACT_CLIMB_IDLE = 12,
    TOYACT_LAND = 21,
    TOYACT_JUMP = 22,
    TOYACT_JUMP_IDLE = 23,
    TOYACT_JUMP_TO_IDLE = 25,
    TOYACT_VORTEX = 26,
};

struct PlayerToy {
    DownloadManager *owner;
    uint32_t regionStart, regionCursor, regionEnd; // start 0: no player region
    int32_t currentId, pendingId, requestedId;
    int32_t busy;            // 1 while a kind-3 job runs
    int32_t chain;           // ToyChainState
    int32_t materialWanted;  // 1 from the chain's start until its kind-3 job runs
    ZoGScn *heroMaterials;   // "Toys\Ama\Ama_Materials.Gsc", null when missing
    ZoGScn *vorsekGoldScene; // the Vorsek gold material scene, null when missing
    ZoGScn *colourScene;
    ZoMtl *materials[CHAR_IDS]; // colour material by character id
    ZoMtl *goldMaterial[TOY_BODIES];
    ZoMtl *goldFace;
    ZoHSpecial bodyPart[TOY_PARTS]; // zeroed: the kind's special is missing
    int32_t used[CHAR_IDS];
    int32_t peak;
    CHARINST *body[TOY_BODIES];
    VuMtx bone[TOY_BONES];
    int32_t bitSeen[TOY_BITS];
    VuMtx bit[TOY_BITS];
    VuMtx base; // rows 0 to 2 the smoothed orientation times the scale, row 3 the position
    VuVec orient[3];
    VuVec position;
    VuMtx head[TOY_ATTACH], weapon[TOY_ATTACH];
    const CharBodyModel *bodyWanted[TOY_BODIES], *bodyLoaded[TOY_BODIES];
    VuVec rootDelta; // the root's motion of the last evaluation, in world directions
    VuVec rootRef[2];
    float rootTime[2];
    const CHARANIMENTRY *rootEntry[2];
    float idleTimer;    // seconds until the idle show
    int32_t action;     // ToyAction
    int32_t idleChoice; // -1 not chosen; 0 the tap show, 1 the football show
    ZoLightRec light;   // the body's lights, filled every update

    void Init(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateLoading(DownloadManager *manager);

    // Assembly.
    // Materials and bodies into the permanent pool (a null pool loads nothing new).
    void InitModel(PoolRecord *poolTop, uint32_t poolEnd);
    void LoadAmaMaterials(PoolRecord *poolTop, uint32_t poolEnd);
    void LoadGoldMaterial(PoolRecord *poolTop, uint32_t poolEnd);
    void LoadColourMaterial();
    void LoadBodies(PoolRecord *poolTop, uint32_t poolEnd);
    void LoadHeroFaces(PoolRecord *poolTop, uint32_t poolEnd);
    int Update(); // 0 when the active body does not exist
    // The model comes apart into loose body pieces (the whole body, or the
    // face and weapon only); nothing without the pickup manager.
    void BurstApart(int slot, int wholeBody);
    int DrawBody(ZoMtl *overrideMtl);
    ZoMtl *BodyMaterial(ZoMtl *overrideMtl) const; // what DrawBody draws the body with
    int ActiveBody() const;                        // 1 while the seventh slot is active
    CHARINST *ActiveInstance() const;

    // Animation.
    void ResetIdleTimer() { idleTimer = TOY_IDLE_TIME; }
    void SetIdle() { action = TOYACT_IDLE; }
    void SetMoveAction(int direction); // 1 to 6
    void SetClimbAction(int state);    // 0 to 4
    void StartJump();
    void Land();
    void StartVortexJump();
    void UpdateAction();
    static int AddWeaponVariant(int slot, int level); // the offset 0 to 6
    void PlayKey(int key);
    float Phase() const; // of the active body's current animation; 0 without one
    void SetPerforming(int on);
    int Performing() const;
};
// The attach handlers' data and lookups; names in any case, -1 when not in the table.
int ToySpineBoneId(const char *name);
int ToyBodyBitId(const char *name);
int ToyBodyBitKind(int id); // -1 outside 0 to 12
extern const char *const ToyBodyPartNames[TOY_PARTS];

struct CreatureSlot {
    uint32_t start, cursor, end;
    CreatureDef *loaded;
    CreatureDef *wanted;
    int32_t used, peak;
    int32_t busy;
};

constexpr int DOWNLOAD_FAMILIES = 3;
constexpr int DOWNLOAD_SLOTS = 6; // slot s: family s / 2, index s % 2

struct DownloadCreatures {
    DownloadManager *owner;
    uint32_t areaStart, areaCursor, areaEnd;
    CreatureSlot slots[DOWNLOAD_SLOTS];
    GUIWindow *debugMenu;
    int32_t debugShown;
    int32_t currentArea, wantedArea; // -1: none
    int32_t searchDone;
    float refreshTimer;
    int32_t refresh;
    int32_t areaOverride; // -1 normally; else replaces the wanted area

    void Init(PoolRecord *poolTop, uint32_t poolEnd);
    void Load(LevelRecord *level, PoolRecord *poolTop);
    void AssignSlots();
    void Update();
    int LoadSlot(CreatureSlot *slot);
    int LoadAreaCreature(CreatureDef *def);
};

class DownloadManager;
extern DownloadManager *TheDownloadManager; // null while none exists

class DownloadManager : public SoleThing<DownloadManager, TheDownloadManager> {
  public:
    DownloadManager(PoolRecord *poolTop, uint32_t poolEnd);
    void Init(int resetOnly, PoolRecord *poolTop, uint32_t poolEnd);

    void Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void PreUpdate(GameControls *controls, ZoPad **pads) override;
    void Reset() override { pendingPriority = -1; }

    int QueueRequest(int priority, const DownloadJob &job);
    static int QueueRequestGlobal(int priority, const DownloadJob &job);
    int QueueJob(int priority, int kind, uintptr_t arg0, uintptr_t arg1);
    int IsBusy() const;
    static int IsVorsekActive();
    static int RunJob(DownloadJob *job);
    static void RegisterPOIHandlers();

    PlayerToy toy;
    DownloadSpine spine;
    DownloadFaces faces;
    DownloadWeapons weapons;
    DownloadCreatures creatures;
    BackgroundRequest *jobHandle;
    int32_t synchronous;
    int32_t postDelay;
    int32_t pendingPriority; // -1: no pending job
    DownloadJob pendingJob;
    DownloadJob postedJob;
};

// Carves a region from the pool: start = top rounded up to 16, top = start + size.
uint32_t DownloadCarve(PoolRecord *poolTop, uint32_t size, uint32_t *end);
