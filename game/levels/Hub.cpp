// The hub level's thing: its nodes and their links, the exit areas, the map
// cursor and the arena's two teams of spawned creatures.
#include "Hub.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/creaturedata.h"
#include "game/framework/debugdraw.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "game/player/FPSPlayer.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "levelmgr_local.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zospline.h"
#include "zostrtab.h"

// Builds the hub level's map graph from named scene specials and splines, then drives its play
// modes: walking between exit areas, moving a cursor over the map, and watching arena teams. The
// constructor finds the nodes first, because Init reads them for the camera. Update changes
// mapMode, arenaActive and currentExit from the pad and the player's position, and Publish hands
// the flags and camera matrices to the view. The arena menu fills memberCreatures, EnterArena
// turns them into spawned creatures, and RemoveSpawned takes those away again. Render reads the
// same state to draw the status icons and debug marks.
Hub *TheHub;
// Kept outside the class, so a new Hub goes on from the old angle unless HubReset is called.
int32_t HubStatusSpin;

void HubReset() {
    HubStatusSpin = 0;
}

namespace {
// Indexed by the status LevelListGetStatus returns. Statuses 3 and 4 share one special, and so do
// 5 and 6.
constexpr const char *StatusNames[HUB_STATUSES] = {
    "FE_Cross", "FE__Tick", "cursor", "FE_Brick", "FE_Brick", "FE_HourGlass", "FE_HourGlass"};
// The order fixes the node indexes: HUB_MAIN is 1 because "HubMain" stands second.
constexpr const char *FixedNodes[HUB_FIXED_NODES] = {"Intro", "HubMain", "HubLeft", "HubRight",
                                                     "BigBad"};
// Both ends are inclusive, and each number between them needs a row in the Zones table of
// BuildNodes.
constexpr int ZONE_FIRST = 3, ZONE_LAST = 8;
constexpr int LINKS_PER_NODE = 6;
constexpr int HUB_MAIN = 1;
// Negative because Update uses it as the camera's offset along z from its focus.
constexpr float DEFAULT_DISTANCE = -30.0f;
// The demo camera stands at this point itself, since Update adds no distance to it in the demo.
constexpr VuVec DEMO_FOCUS = {9.7f, 1.5f, 2.5f, 1.0f};
constexpr const char *DEMO_LEVEL = "Water3";
constexpr float MAP_CAMERA_SEEK = 0.1f;

// Template that Init copies into exitAreas before filling in the areas. An entry with a null
// function only sets currentExit when the player walks in.
const HubExitArea ExitTable[HUB_EXITS] = {
    {"mapSpline", nullptr, Hub::EnterMapMode},
    {"saveSpline", nullptr, nullptr},
    {"loadSpline", nullptr, nullptr},
    {"newSpline", nullptr, Hub::StartNewGame},
    {"arenaSpline", nullptr, Hub::OpenArenaMenu},
    {"optionsSpline", nullptr, nullptr},
};

GUIMaker *Gui() {
    return GuiMaker.maker;
}

bool Demo() {
    return GenFlags[GF_Demo] != 0;
}

// Steps by bytes, as the stride may exceed one point. A stride of 0 means packed triples of
// floats, so point 2 then starts at byte 24. The index is not checked here; AddExit keeps it
// within the count.
VuVec Point(const ZoGScnSpline *s, int i) {
    const auto *p = reinterpret_cast<const float *>(reinterpret_cast<const uint8_t *>(s->points) +
                                                    i * (s->stride ? s->stride : 12));
    return {p[0], p[1], p[2], 1};
}

const ZoWChar *TableText(const char *key) {
    return ZoStringTableFind(key);
}

// Compares addresses, not names, so only a pointer into CreatureDefs gets an index. The result is
// the type number SpawnCreature takes; -1 covers both null and a foreign definition.
int DefIndex(const CreatureDef *def) {
    for (int i = 0; def && i < CreatureDefs.count && i < MAXCREATUREDEFS; i++)
        if (CreatureDefs.defs[i] == def)
            return i;
    return -1;
}

// The index counts from 0, while the ids in memberCreatures count from 1, so callers subtract 1
// first.
const CreatureDef *LevelCreature(int index) {
    const LevelRecord *l = LevelWorld;
    if (!l || index < 0 || index >= l->creatureCount || index >= LEVEL_CREATURES)
        return nullptr;
    return l->creatures[index];
}
} // namespace

Hub::Hub(LevelRecord *, int distance, PoolRecord *poolTop, uint32_t poolEnd)
    : SoleThing(this, QF_HUB) {
    // Half a turn, at 65536 units to the full turn.
    demoSpin = 32768;
    // An argument of 45 becomes -45, and 0 selects the default of -30.
    mapDistance = distance ? -float(distance) : DEFAULT_DISTANCE;
    FindStatusSpecials();
    BuildNodes();
    FindArenaSpecials();
    Init(0, poolTop, poolEnd);
}

void Hub::FindStatusSpecials() {
    for (int i = 0; i < HUB_STATUSES; i++) {
        // Cleared first so a failed search leaves no stale handle; Render asks ZoSpecialExists
        // before it draws one.
        ZoSpecialClear(&statusSpecials[i]);
        ZoSpecialFind(LevelScene(), &statusSpecials[i], StatusNames[i], 0);
    }
}

namespace {
// A node at the special of that name; false when the scene has none.
bool FillNode(HubNode *n, const char *name) {
    ZoHSpecial h{};
    // The node is untouched on failure, which lets BuildNodes offer the same slot to the next
    // name.
    if (!ZoSpecialFind(LevelScene(), &h, name, 0))
        return false;
    const VuMtx m = LevelSpecialMatrix(&h);
    // The fourth row of the matrix holds the translation.
    n->position = VuVec{m.m[3][0], m.m[3][1], m.m[3][2], 1};
    for (int d = 0; d < HUB_DIRECTIONS; d++) {
        // -1 marks a free direction, because 0 is a real node index.
        n->exits[d] = -1;
        n->exitSplines[d] = nullptr;
    }
    n->level = LevelListLookup(name);
    ZoStrNCpy(n->name, name, sizeof n->name);
    return true;
}

// Holds the place of a fixed node the scene lacks, so the nodes after it keep their indexes. Its
// name stays empty, and the linking pass skips such nodes both as source and as target.
void EmptyNode(HubNode *n) {
    *n = HubNode{};
    n->position.w = 1;
    // No links and no level: the same "none" the links and levels use.
    for (int d = 0; d < HUB_DIRECTIONS; d++)
        n->exits[d] = -1;
    n->level = -1;
}
} // namespace

// Works in two passes, nodes before links, because a link can only be stored once both of its ends
// have an index.
void Hub::BuildNodes() {
    ZoGScn *scene = LevelScene();
    ZoSpecialListDump(scene);
    for (int i = 0; i < HUB_FIXED_NODES; i++)
        if (!FillNode(&nodes[i], FixedNodes[i]))
            EmptyNode(&nodes[i]);
    nodeCount = HUB_FIXED_NODES;
    static const NameTableRow Zones[] = {{3, "Volcano"},    {4, "Water"},  {5, "Desert"},
                                         {6, "Stronghold"}, {7, "Jungle"}, {8, "Mountain"},
                                         {-1, nullptr}};
    for (int zone = ZONE_FIRST; zone <= ZONE_LAST; zone++) {
        const char *z = NameTableGetName(Zones, zone);
        char name[HUB_NAME];
        // Tries six names per zone; for zone 4 these are "Water", "Water1" to "Water4" and
        // "WaterTest".
        for (int k = 0; k <= 5; k++) {
            if (k == 0)
                std::snprintf(name, sizeof name, "%s", z);
            else if (k <= 4)
                std::snprintf(name, sizeof name, "%s%d", z, k);
            else
                std::snprintf(name, sizeof name, "%sTest", z);
            if (nodeCount >= HUB_NODES)
                break;
            if (FillNode(&nodes[nodeCount], name)) {
                ZO_DEBUGMSG("Got Location %s\n", name);
                // Counted only when found, so the zone nodes lie without gaps behind the fixed
                // ones.
                nodeCount++;
            }
        }
    }
    ZoSplineListDump(scene);
    if (!scene)
        return;
    for (int n = 0; n < nodeCount; n++) {
        const char *own = nodes[n].name;
        const int len = int(std::strlen(own));
        if (len == 0)
            continue;
        ZoSplineRec *found[LINKS_PER_NODE] = {};
        const int count = ZoSplineFindMulti(scene, own, found, LINKS_PER_NODE);
        for (int i = 0; i < count; i++) {
            const char *sname = found[i] ? found[i]->name : nullptr;
            // A link spline is named after its two nodes, as in "Water_Desert". The underscore
            // test stops node "Water" from claiming "Water1_Desert", whose character at index 5 is
            // '1'. Reading sname[len] stays inside the string because the first len characters
            // have just matched.
            if (!sname || ZoStrNICmp(sname, own, len) != 0 || sname[len] != '_')
                continue;
            const char *other = sname + len + 1;
            for (int m = 0; m < nodeCount; m++)
                if (nodes[m].name[0] && ZoStrICmp(nodes[m].name, other) == 0) {
                    // One spline serves both directions: AddExit works out for each node which end
                    // of it is the near one.
                    AddExit(n, m, found[i]);
                    AddExit(m, n, found[i]);
                    break;
                }
        }
    }
}

// Chooses the direction slot from the way the spline leaves the node, so pressing that way on the
// map follows the path. Fewer than two points give no direction, and the call does nothing.
void Hub::AddExit(int node, int target, const ZoGScnSpline *spline) {
    if (!spline || spline->count < 2 || node < 0 || node >= nodeCount)
        return;
    if (spline->count == 2)
        ZO_DEBUGMSG("Should have > 2 points in spline really!");
    const VuVec &at = nodes[node].position;
    const VuVec first = Point(spline, 0), last = Point(spline, spline->count - 1);
    auto dist2 = [&](const VuVec &p) {
        const float x = p.x - at.x, y = p.y - at.y, z = p.z - at.z;
        return x * x + y * y + z * z;
    };
    // Squared distances are enough for comparing. On a tie the last point counts as the near end.
    const bool fromFirst = dist2(first) < dist2(last);
    const VuVec end = fromFirst ? first : last;
    const VuVec next = fromFirst ? Point(spline, 1) : Point(spline, spline->count - 2);
    const float dx = next.x - end.x, dz = next.z - end.z;
    // Slots 0 to 3 are up, right, down and left, the order of Directions in Update. The larger of
    // dx and dz decides: dx 3, dz -1 gives 1, and dx 1, dz 4 gives 2. An exact diagonal such as dx
    // 2, dz 2 passes none of the strict tests and stays at 0.
    int slot = 0;
    if (std::fabs(dz) < dx)
        slot = 1;
    else if (dx < -std::fabs(dz))
        slot = 3;
    else if (std::fabs(dx) < dz)
        slot = 2;
    HubNode &n = nodes[node];
    // The first spline to claim a direction keeps it; a later one is reported and dropped.
    if (n.exits[slot] != -1) {
        ZO_ERROR("Exit already used");
        return;
    }
    n.exits[slot] = target;
    n.exitSplines[slot] = spline;
}

void Hub::FindArenaSpecials() {
    ZoHSpecial h{};
    if (ZoSpecialFind(LevelScene(), &h, "arenaCam", 0))
        arenaCamera = LevelSpecialMatrix(&h);
    spawnCount = 0;
    for (int i = 1; i <= HUB_SPAWNS; i++) {
        char name[24];
        std::snprintf(name, sizeof name, "spawn%d", i);
        if (ZoSpecialFind(LevelScene(), &h, name, 0)) {
            const VuMtx m = LevelSpecialMatrix(&h);
            // Missing numbers close up: with only spawn1 and spawn3 present, spawn3 gets index 1
            // and spawnCount is 2.
            spawnPositions[spawnCount++] = VuVec{m.m[3][0], m.m[3][1], m.m[3][2], 1};
        }
    }
    for (void *&s : spawned)
        s = nullptr;
}

// A reset of 0 means the first call, which also builds the exit areas. Any other value keeps those
// areas and only restores the starting state.
void Hub::Init(int reset, PoolRecord *poolTop, uint32_t poolEnd) {
    if (!reset) {
        ZoGScn *scene = LevelScene();
        ZoSplineListDump(scene);
        std::memcpy(static_cast<void *>(exitAreas), ExitTable, sizeof exitAreas);
        // SplineBuildFromScene takes this cursor by address, so the areas are built one after
        // another from the pool. LevelCommit has to follow the loop to receive the final position.
        uint8_t *cursor = poolTop ? LevelCursor(poolTop) : nullptr;
        for (HubExitArea &e : exitAreas) {
            e.area = nullptr;
            // Room for two results, so that a second spline of the same name is noticed. Such an
            // exit is left without an area.
            ZoSplineRec *found[2] = {};
            const int n = scene ? ZoSplineFindMulti(scene, e.splineName, found, 2) : 0;
            if (n > 1) {
                ZO_ERROR("nSubSplines > 1");
                continue;
            }
            if (n == 1 && cursor)
                e.area = SplineBuildFromScene(found[0], 0, 1, 0, &cursor, 0.0f);
            if (!e.area)
                ZO_DEBUGMSG("ZoSplineFindAllSub failed for spline %s\n", e.splineName);
        }
        if (poolTop)
            LevelCommit(poolTop, poolEnd, cursor, "Hub");
    }
    cameraFocus = nodeCount > HUB_MAIN ? nodes[HUB_MAIN].position : VuVec{0, 0, 0, 1};
    currentExit = -1;
    currentNode = HUB_MAIN;
    selectMenu[0] = 0;
    selectedSetFirst = -1;
    mapMode = 0;
    arenaActive = 0;
    // Must come after the focus was set from the main node, which it replaces.
    if (Demo())
        cameraFocus = DEMO_FOCUS;
    GameSys.levelWon = 1;
    Publish();
}

void Hub::PostLoad(LevelRecord *, PoolRecord *, uint32_t *) {
    if (!Demo())
        return;
    GameSys.startLevelName = DEMO_LEVEL;
    GameSys.targetLevel = LevelListFind(DEMO_LEVEL);
}

// The view holds copies, so a change to a mode or camera matrix reaches it only at the next call.
// Index 0 is the map and 1 the arena.
void Hub::Publish() {
    viewFlag[0] = mapMode;
    viewFlag[1] = arenaActive;
    viewMatrix[0] = cameraMatrix;
    viewMatrix[1] = arenaCamera;
}

void Hub::ControlsOn(int on) {
    if (!thePlayer)
        return;
    thePlayer->ShowHud(on);
    thePlayer->active = on;
}

// Slots are nulled as they are emptied, so a second call finds nothing to remove.
void Hub::RemoveSpawned() {
    for (void *&s : spawned) {
        if (s && TheCreatureManager)
            CreatureManager::RemoveCreature(TheCreatureManager, static_cast<Creature *>(s));
        s = nullptr;
    }
}

void Hub::Update(GameControls *controls, ZoPad **) {
    const uint32_t b = controls ? controls->buttons : 0;
    // With no player there is nobody to walk around, so the map is forced open on each update,
    // except in the demo.
    if (!thePlayer && !Demo())
        mapMode = 1;
    if (!mapMode && !arenaActive) {
        // An entered exit stays latched until the player leaves its area, and no other exit is
        // tested meanwhile. This makes the exit's function run once per visit and not once per
        // frame.
        if (currentExit >= 0) {
            const RuntimeSpline *area = exitAreas[currentExit].area;
            if (area && thePlayer && !SplinePointInside(area, &thePlayer->Position()))
                currentExit = -1;
        } else if (thePlayer) {
            for (int i = 0; i < HUB_EXITS; i++) {
                HubExitArea &e = exitAreas[i];
                if (e.area && SplinePointInside(e.area, &thePlayer->Position())) {
                    // Set before the call and kept through map mode: a player who closes the map
                    // inside the area does not reopen it at once.
                    currentExit = i;
                    if (e.function)
                        e.function(this);
                    break;
                }
            }
        }
    }
    if (arenaActive && (b & CONTROL_TRIANGLE)) {
        RemoveSpawned();
        arenaActive = 0;
        ControlsOn(1);
    }
    if (mapMode && currentNode >= 0 && currentNode < nodeCount) {
        static constexpr uint32_t Directions[HUB_DIRECTIONS] = {CONTROL_UP, CONTROL_RIGHT,
                                                                CONTROL_DOWN, CONTROL_LEFT};
        // Takes at most one step per update, and up wins over right, down and left when several
        // are held. The break also keeps the new node's exits from being tested in the same pass.
        for (int d = 0; d < HUB_DIRECTIONS; d++)
            if ((b & Directions[d]) && nodes[currentNode].exits[d] >= 0) {
                currentNode = nodes[currentNode].exits[d];
                break;
            }
        SeekVector(&cameraFocus, &nodes[currentNode].position, MAP_CAMERA_SEEK);
        ZoMtxRotationX(&cameraMatrix, HUB_MAP_PITCH);
        const ZoVec offset{0, 0, mapDistance};
        ZoVec rotated{};
        // Turning the offset by the camera's own pitch keeps the focus in the middle of the view.
        // The rotation fills the matrix first, and the translation row is written after it.
        ZoVecMtxRotate(&rotated, &offset, &cameraMatrix);
        cameraMatrix.m[3][0] = cameraFocus.x + rotated.x;
        cameraMatrix.m[3][1] = cameraFocus.y + rotated.y;
        cameraMatrix.m[3][2] = cameraFocus.z + rotated.z;
        cameraMatrix.m[3][3] = 1;
        if (b & CONTROL_CROSS) {
            const int level = nodes[currentNode].level;
            if (level >= 0 && LevelListGetStatus(level) != LEVEL_NOTSTARTED)
                RequestLevelChange(level);
            else
                ZO_DEBUGMSG("Invalid level");
        }
        // Closing the map needs a player to return to; without one it would be forced open again
        // on the next update.
        if ((b & CONTROL_TRIANGLE) && thePlayer) {
            mapMode = 0;
            ControlsOn(1);
        }
    }
    if (Demo()) {
        demoSpin += HUB_DEMO_SPIN;
        // Replaces whatever the map branch put into the matrix, so in the demo the turning camera
        // wins.
        ZoMtxRotationY(&cameraMatrix, ZoAngle(demoSpin));
        cameraMatrix.m[3][0] = cameraFocus.x;
        cameraMatrix.m[3][1] = cameraFocus.y;
        cameraMatrix.m[3][2] = cameraFocus.z;
        cameraMatrix.m[3][3] = 1;
    }
    Publish();
}

void Hub::EnterMapMode(Hub *hub) {
    if (thePlayer)
        hub->ControlsOn(0);
    hub->mapMode = 1;
    hub->Publish();
}

void Hub::StartNewGame(Hub *) {
    RequestLevelChangeByName("intro");
}

// Starts each visit with empty teams and no selection. The pause requested here is lifted by
// EnterArena, and the player's controls come back only when the arena is left.
void Hub::OpenArenaMenu(Hub *hub) {
    hub->selectedTeam = hub->selectedMember = -1;
    std::memset(hub->memberCreatures, 0, sizeof hub->memberCreatures);
    hub->noCreatureText = TableText("ARENA_CREATURE_NONE");
    if (!Gui()) {
        ZO_ERROR("No GuiMaker");
        return;
    }
    Gui()->SetWindowState("ArenaSelectMenu", 1);
    GameSys.RequestPause(1);
    hub->ControlsOn(0);
}

// The row is stored as given; LevelCreature later rejects ids beyond the level's list.
void Hub::SetArenaMemberCreature(int row) {
    // Nothing is stored while no team or no member is selected.
    if (selectedTeam < 0 || selectedTeam >= HUB_TEAMS || selectedMember < 0 ||
        selectedMember >= HUB_TEAM_MEMBERS)
        return;
    memberCreatures[selectedTeam][selectedMember] = row;
}

void Hub::EnterArena() {
    if (Gui())
        Gui()->SetWindowState("ArenaSelectMenu", 0);
    GameSys.RequestPause(0);
    arenaActive = 1;
    if (TheCreatureManager)
        for (int i = 0; i < HUB_TEAMS * HUB_TEAM_MEMBERS && i < spawnCount; i++) {
            // Spawn points are dealt out team by team: point 4 belongs to team 1, member 1. With
            // fewer than six points the last members are not spawned.
            const int id = memberCreatures[i / HUB_TEAM_MEMBERS][i % HUB_TEAM_MEMBERS];
            const CreatureDef *def = id > 0 ? LevelCreature(id - 1) : nullptr;
            const int type = DefIndex(def);
            if (!def || type < 0)
                continue;
            ZO_DEBUGMSG("Spawning creature %s (ID %d) at spawn point %d\n",
                        def->Name ? def->Name : "", type, i);
            const ZoVec at{spawnPositions[i].x, spawnPositions[i].y, spawnPositions[i].z};
            // The pointer is kept so RemoveSpawned can find the creature again.
            spawned[i] = CreatureManager::SpawnCreature(TheCreatureManager, type, &at, 0, "default",
                                                        nullptr, nullptr, 1, 0);
        }
    Publish();
}

void Hub::LeaveArena() {
    if (TheCreatureManager)
        RemoveSpawned();
    arenaActive = 0;
    ControlsOn(1);
    // Needed here because the call can come from outside Update, which publishes on its own.
    Publish();
}

// Looks the name up in the string table first and falls back to the raw name, widened into a
// scratch slot of the GUI maker. The caller does not own that slot.
const ZoWChar *Hub::GetCreatureNameText(int index) {
    const CreatureDef *def = LevelCreature(index);
    if (!def || !def->Name)
        return nullptr;
    if (const ZoWChar *t = TableText(def->Name))
        return t;
    GUIMaker *gui = Gui();
    if (!gui)
        return nullptr;
    ZoWChar *slot = gui->ScratchText();
    char key[32];
    ZoStrNCpy(key, def->Name, sizeof key);
    ZoAscToWStr(slot, key);
    return slot;
}

const ZoWChar *Hub::GetArenaMemberCreatureName(int member) {
    // A team and a member in range are needed; otherwise nothing is named.
    if (selectedTeam < 0 || selectedTeam >= HUB_TEAMS || member < 0 || member >= HUB_TEAM_MEMBERS)
        return nullptr;
    const int id = memberCreatures[selectedTeam][member];
    if (id == 0)
        return noCreatureText;
    if (!Gui())
        return nullptr;
    return GetCreatureNameText(id - 1);
}

// Row 0 is the "none" entry, so row 3 names the level's creature 2.
const ZoWChar *Hub::GetArenaCreatureName(int row) {
    if (row == 0)
        return noCreatureText;
    if (!Gui())
        return nullptr;
    return GetCreatureNameText(row - 1);
}

const ZoWChar *Hub::GetArenaTeamName() const {
    if (selectedTeam == 0)
        return TableText("ARENA_TEAM_A");
    if (selectedTeam == 1)
        return TableText("ARENA_TEAM_B");
    return nullptr;
}

// Looks for the level set named like the node, ignoring case, and opens its window: node "Water"
// leads to "WaterSelectMenu". A node without a set opens nothing and requests no pause.
void Hub::SelectZoneMenu(int node) {
    const LevelList *list = GameSys.levelList;
    if (!list || node < 0 || node >= nodeCount)
        return;
    for (int s = 0; s < list->setCount && s < LEVELLIST_SETS; s++) {
        if (!list->sets[s].name || ZoStrICmp(list->sets[s].name, nodes[node].name) != 0)
            continue;
        selectedSetFirst = list->sets[s].first;
        std::snprintf(selectMenu, sizeof selectMenu, "%sSelectMenu", nodes[node].name);
        if (!Gui()) {
            ZO_ERROR("No GuiMaker");
            return;
        }
        Gui()->SetWindowState(selectMenu, 1);
        GameSys.RequestPause(1);
        return;
    }
}

void Hub::Render(uint32_t) {
    VuMtx spin{}, step{};
    ZoMtxRotationY(&spin, 0x4000);
    const ZoAngle turns[4] = {ZoAngle(HUB_STATUS_TILT1), ZoAngle(HubStatusSpin),
                              ZoAngle(HUB_STATUS_TILT2), ZoAngle(-HubStatusSpin)};
    // Tilts about x and spins about y take turns, and the second spin runs backwards. The order
    // matters because rotations do not commute.
    for (int i = 0; i < 4; i++) {
        if (i % 2 == 0)
            ZoMtxRotationX(&step, turns[i]);
        else
            ZoMtxRotationY(&step, turns[i]);
        VuMtx out{};
        ZoMtxMulRot(&out, &spin, &step);
        spin = out;
    }
    // Only the 3x3 part is scaled, as the translation is written per node further down.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            spin.m[r][c] *= HUB_STATUS_SCALE;
    HubStatusSpin += HUB_STATUS_SPIN;
    if (mapMode) {
        for (int n = 0; n < nodeCount; n++) {
            const int level = nodes[n].level;
            if (level < 0)
                continue;
            const int status = LevelListGetStatus(level);
            // The range test must come first, as the status is used as an index straight after it.
            if (status < 0 || status >= HUB_STATUSES || !ZoSpecialExists(&statusSpecials[status]))
                continue;
            VuMtx m = spin;
            m.m[3][0] = nodes[n].position.x;
            m.m[3][1] = nodes[n].position.y + HUB_STATUS_HEIGHT;
            m.m[3][2] = nodes[n].position.z;
            m.m[3][3] = 1;
            ZoSpecialDrawAt(&statusSpecials[status], &m);
        }
        if (currentNode >= 0 && currentNode < nodeCount)
            DebugDrawCross(&nodes[currentNode].position, 0xff0000, 0, 0, 1.0f, 100.0f);
    } else if (arenaActive) {
        for (int i = 0; i < spawnCount; i++) {
            const VuVec to{spawnPositions[i].x, spawnPositions[i].y + 2.0f, spawnPositions[i].z, 1};
            DebugDrawLine(&spawnPositions[i], &to, 0xffff00, 0, 0, 100.0f);
        }
    } else if (currentExit >= 0 && GameSys.debugDisplay) {
        const RuntimeSpline *area = exitAreas[currentExit].area;
        ZO_DEBUGMSG("%d %s", currentExit, area && area->name ? area->name : "");
    }
}
