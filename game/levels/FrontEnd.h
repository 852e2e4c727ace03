#pragma once
// The front end: a small walkable level whose three rooms (areas served by
// the level manager's context moves) show the level sets on a map, the
// unlockable characters and masks in two galleries, and the bosses.
#include <cstdint>

#include "game/framework/things.h"
#include "game/framework/unlock.h"
#include "game/world/TargetManager.h"
#include "game/world/levelviews.h"
#include "gameapi/rtl/rtl.h"
#include "zomath.h"
#include "zospecial.h"

struct GUIWindow;
class GUIImage;
struct ZoGScn;
struct ZoMtl;
struct RuntimeSpline;
struct LevelContextMove;
class FrontEnd;
extern FrontEnd *TheFrontEnd; // null while none exists

constexpr int FRONTEND_SETS = 6;  // level sets 2 to 7 of the level list
constexpr int FRONTEND_LOOKS = 4; // per set: the row picked in its list
constexpr int FRONTEND_ROOMS = 3;
constexpr int FRONTEND_ARENAS = 3;
constexpr int FRONTEND_TEXT = 32;
constexpr int FRONTEND_INTEREST_SETS = 7;
// The map room's interest points pick these sets (index 0 is the exit).
extern const int32_t FrontEndInterestSet[FRONTEND_INTEREST_SETS];
constexpr uint32_t FRONTEND_ARENA_KB[FRONTEND_ARENAS] = {1800, 300, 200};
constexpr float UNLOCKGRID_SPACING = 1.25f, UNLOCKGRID_SELECTED_SCALE = 1.5f;
constexpr float UNLOCKGRID_CAMERA_DISTANCE = -18.0f;
constexpr int UNLOCKGRID_KIND_MASKS = 1, UNLOCKGRID_KIND_CHARACTERS = 2;

// One region of the level pool the rooms load their scenes into.
struct SceneArena {
    uint32_t start, cursor, limit;
};

// A gallery of unlockables: cells on a grid in front of its centre.
struct UnlockGrid {
    VuMtx matrix; // X, Y, Z axes and the centre
    char line1[FRONTEND_TEXT], line2[FRONTEND_TEXT];
    float *cellScales; // one per cell, from the pool
    ZoHSpecial *cells; // one per cell, from the pool
    ZoHSpecial locked; // drawn for a locked cell
    Target target;     // the cursor cell, offered to the target manager
    ZoVec boxMin, boxMax;
    VuMtx targetMatrix;
    VuVec cellPosition; // the cursor cell's
    ZoLightRec light;
    int32_t column, row;
    int32_t columns, rows;
    int32_t kind; // 1 masks, 2 characters; the unlock grid is kind - 1
    float distance;
    ZoGScn *scene;
    GUIWindow *info, *detail;

    // The pool arrays come from poolTop; the centre is a level-scene special.
    void Init(const char *detailWindow, const char *infoWindow, int columnCount, int rowCount,
              int gridKind, const char *centreName, int angle, float cameraDistance,
              LevelContextMove *move, PoolRecord *poolTop, uint32_t poolEnd);
    void Load(SceneArena *arena, const char *prefix, const char *sceneName);
    void Update(int active, struct GameControls *input, int32_t *zoom, LevelContextMove *move);
    void Render();
    void ReleaseScene();
    LockRecord *Record() const; // the cursor cell's lock record, null outside the tables
    void UpdateTexts();
};

struct FrontEndMapRoom {
    GUIWindow *windows[FRONTEND_SETS];
    LevelContextMove *move;
    ZoHSpecial models[FRONTEND_SETS];
    int32_t looks[FRONTEND_SETS]; // 0-3
    int32_t selectedSet;          // -1 none
    ZoMtl *materials[FRONTEND_SETS][FRONTEND_LOOKS];
    ZoGScn *scene;
    FrontEnd *owner;

    int Enter();
    int Leave();
    void Update(struct GameControls *input);
    static int LoadScene(struct DownloadJob *job);
};

struct FrontEndUnlockRoom {
    LevelContextMove *move;
    int32_t state;     // 0 outside, 1 entered, 2 loading, 3 ready
    int32_t zoomLevel; // -1 leaving, 0 choosing a gallery, 1 browsing, 2 one cell
    int32_t mode;      // the interest index: 0 exit, 1 masks, 2 characters
    UnlockGrid characters, masks;
    FrontEnd *owner;

    int Enter();
    int Leave();
    void Update(struct GameControls *input);
    static int LoadGalleries(struct DownloadJob *job);
    // Text line 1 or 2 of the gallery the mode shows; null otherwise.
    const char *GetBonusLine(int line) const;
    // The bonus record of the character gallery's cursor cell.
    UnlockBonusRecord *GetCurrentBonus() const;
};

struct FrontEndBossRoom {
    LevelContextMove *move;
    FrontEnd *owner;

    int Enter();
    int Leave();
    void Update(struct GameControls *input);
    static int ClearArena(struct DownloadJob *job);
};

// The rooms by name, with their areas and what entering and leaving do.
struct FrontEndRoom {
    const char *name;
    RuntimeSpline *area;
    int (*enter)(FrontEnd *);
    int (*leave)(FrontEnd *);
    int32_t inside;
};

class FrontEnd : public SoleThing<FrontEnd, TheFrontEnd>, public FrontEndView {
  public:
    // The level and the set argument are not used.
    explicit FrontEnd(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);
    ~FrontEnd() override;
    void PostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void Reset() override;
    void DebugDisplay() override {}

    void Init(int reset, PoolRecord *poolTop, uint32_t poolEnd);
    void AllocArenas(PoolRecord *poolTop, uint32_t poolEnd);
    // The texture of the interface image "heart_gold"; 0 without one.
    static int32_t GetCurSelTexture();

    FrontEndMapRoom mapRoom{};
    FrontEndUnlockRoom unlockRoom{};
    FrontEndBossRoom bossRoom{};
    ZoHSpecial aiCentre{}, masksCentre{};
    SceneArena *arenas{};
    int32_t arenaCount{};
    int32_t roomCount{};
    int32_t pendingApplied{};
    FrontEndRoom rooms[FRONTEND_ROOMS + 1]{};
};

// The interest-index steps every room shares: while the room's move is not
// current its exit request is 0 and its index -1 (answers 0); while it is,
// the index starts at first and LEFT and RIGHT step it with wrapping
// (answers 1).
int FrontEndRoomInterest(LevelContextMove *move, int first, const GameControls *input);
// Leaving a room: only while the player is held by the move.
void FrontEndRoomLeave(LevelContextMove *move);
