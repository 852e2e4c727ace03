#pragma once
// The hub level's thing: exit areas that start the map mode, a new game and
// the arena; in map mode a cursor moves between the level nodes along their
// links and CROSS starts the current node's level. While it exists the
// pause menu is not offered.
#include <cstdint>

#include "game/framework/things.h"
#include "game/world/levelviews.h"
#include "zomath.h"
#include "zospecial.h"
#include "zostring.h"

struct RuntimeSpline;
struct ZoGScnSpline;
class Hub;
extern Hub *TheHub; // null while none exists

constexpr int HUB_STATUSES = 7; // by level status
constexpr int HUB_NODES = 35;
constexpr int HUB_FIXED_NODES = 5;
constexpr int HUB_EXITS = 6;
constexpr int HUB_DIRECTIONS = 4; // up, right, down, left
constexpr int HUB_TEAMS = 2, HUB_TEAM_MEMBERS = 3;
constexpr int HUB_SPAWNS = 6;
constexpr int HUB_NAME = 28;
constexpr ZoAngle HUB_MAP_PITCH = 0x2000;
constexpr float HUB_STATUS_SCALE = 3.0f, HUB_STATUS_HEIGHT = 1.5f;
constexpr int HUB_STATUS_SPIN = 0x38E, HUB_STATUS_TILT1 = 0xE39, HUB_STATUS_TILT2 = 0x71C;
constexpr int HUB_DEMO_SPIN = 22;

struct HubNode {
    VuVec position;
    int32_t exits[HUB_DIRECTIONS]; // node indices, -1 none
    const ZoGScnSpline *exitSplines[HUB_DIRECTIONS];
    int32_t level; // level-list index, -1 none
    char name[HUB_NAME];
};

// The exit areas: a spline name, its built area and what entering runs.
struct HubExitArea {
    const char *splineName;
    RuntimeSpline *area;
    void (*function)(Hub *);
};

class Hub : public SoleThing<Hub, TheHub>, public HubView {
  public:
    // distance: the map camera's, 0 for the default 30.
    explicit Hub(LevelRecord *level, int distance, PoolRecord *poolTop, uint32_t poolEnd);
    ~Hub() override = default;
    void PostLoad(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void Reset() override { Init(1, nullptr, 0); }
    void DebugDisplay() override {}

    void FindStatusSpecials();
    void BuildNodes();
    void AddExit(int node, int target, const ZoGScnSpline *spline);
    void FindArenaSpecials();
    void Init(int reset, PoolRecord *poolTop, uint32_t poolEnd);

    // What the interface's actions and values ask of the hub.
    void LevelSelected(int) {}
    void SetArenaTeam(int row) { selectedTeam = row; }
    void SetArenaTeamMember(int row) { selectedMember = row; }
    void SetArenaMemberCreature(int row);
    void EnterArena();
    void LeaveArena();
    const ZoWChar *GetArenaMemberCreatureName(int member);
    const ZoWChar *GetArenaCreatureName(int row);
    const ZoWChar *GetCreatureNameText(int index);
    const ZoWChar *GetArenaTeamName() const;
    void SelectZoneMenu(int node);

    // Exit functions.
    static void EnterMapMode(Hub *hub);
    static void StartNewGame(Hub *hub);
    static void OpenArenaMenu(Hub *hub);

    ZoHSpecial statusSpecials[HUB_STATUSES]{};
    HubNode nodes[HUB_NODES]{};
    int32_t currentNode = -1, nodeCount = 0;
    int32_t selectedSetFirst = -1;
    char selectMenu[64]{};
    int32_t mapMode = 0, arenaActive = 0, currentExit = -1;
    int32_t selectedTeam = -1, selectedMember = -1;
    int32_t memberCreatures[HUB_TEAMS][HUB_TEAM_MEMBERS]{}; // creature ids, 1-based; 0 none
    VuVec spawnPositions[HUB_SPAWNS]{};
    int32_t spawnCount = 0;
    void *spawned[HUB_SPAWNS]{}; // the creature manager's records, null none
    float mapDistance = 0;
    VuVec cameraFocus{};
    VuMtx cameraMatrix = ZoMtxIdentityConst;
    VuMtx arenaCamera{};
    int32_t demoSpin = 32768;
    const ZoWChar *noCreatureText = nullptr;
    HubExitArea exitAreas[HUB_EXITS]{};

  private:
    void Publish(); // the camera's view of the map mode and the arena
    void ControlsOn(int on);
    void RemoveSpawned();
};

// The status models' spin, one value for every hub.
extern int32_t HubStatusSpin;
void HubReset(); // the spin as at start
