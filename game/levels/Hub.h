#pragma once
// The hub level's thing; while it exists the pause menu is not offered.
#include "game/framework/things.h"
#include "game/world/levelviews.h"
#include "zostring.h"

class Hub;
extern Hub *TheHub; // null while none exists

constexpr int HUB_TEAMS = 2, HUB_TEAM_MEMBERS = 3, HUB_SPAWNS = 6;

class Hub : public SoleThing<Hub, TheHub>, public HubView {
  public:
    explicit Hub(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);

    // The arena menus' operations, called by the interface actions and values.
    void LevelSelected(int row);
    void SetArenaTeam(int row);
    void SetArenaTeamMember(int row);
    void SetArenaMemberCreature(int row); // needs a team (0-1) and a member (0-2)
    void EnterArena();
    void LeaveArena();
    const ZoWChar *GetArenaMemberCreatureName(int member);
    const ZoWChar *GetArenaCreatureName(int row);
    const ZoWChar *GetCreatureNameText(int index);
    const ZoWChar *GetArenaTeamName() const;

    int32_t arenaActive = 0;
    int32_t selectedTeam = -1, selectedMember = -1;
    int32_t memberCreatures[HUB_TEAMS][HUB_TEAM_MEMBERS]{}; // creature ids from 1, 0 none
    int32_t spawnCount = 0;
    const ZoWChar *noCreatureText = nullptr; // "ARENA_CREATURE_NONE"
};
