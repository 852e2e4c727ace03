#pragma once
// The download manager: owns the memory regions into which character models
// are streamed during play, and the one queue through which those loads (and
// a few loads of other managers) go to the background thread. At most one
// job is in flight: each frame the best job offered since the last frame is
// kept, posted two frames later, and whatever is offered meanwhile is
// dropped; producers offer again until a state word shows their job ran.
#include <cstdint>

#include "charattrib.h"
#include "things.h"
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
// character system. Each may be null: no attributes or no loader yet, and
// then nothing is loaded (a missing character still moves every chain on).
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
    void Init();
};

struct DownloadSpine {
    DownloadManager *owner;
    CHARINST *instance;
    CHARDEF **wanted; // the SPINECHAR field of an attribute record
    CHARDEF **loaded;
    void Init();
};

// The player's model record, as far as the streaming of the seventh-slot
// character needs it.
struct PlayerToy {
    uint32_t regionStart, regionCursor, regionEnd; // start 0: no player region
    int32_t currentId, pendingId, requestedId;
    int32_t busy;           // 1 while a kind-3 job runs
    int32_t chain;          // ToyChainState
    int32_t materialWanted; // 1 from the chain's start until its kind-3 job runs
    ZoGScn *colourScene;
    ZoMtl *materials[CHAR_IDS];
    int32_t used[CHAR_IDS];
    int32_t peak;
    VuMtx headAttach[1], weaponAttach[1];

    void Init(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateLoading(DownloadManager *manager);
};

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
