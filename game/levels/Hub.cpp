// The hub level's thing; while it exists the pause menu is not offered.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added; the arena menus'
// operations work on the state that exists so far.
#include "Hub.h"

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/creatures/creaturedata.h"
#include "game/player/FPSPlayer.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "zostrtab.h"

Hub *TheHub;

Hub::Hub(LevelRecord *, int, PoolRecord *, uint32_t) : SoleThing(this, QF_HUB) {}

void Hub::LevelSelected(int) {}

void Hub::SetArenaTeam(int row) {
    selectedTeam = row;
}

void Hub::SetArenaTeamMember(int row) {
    selectedMember = row;
}

void Hub::SetArenaMemberCreature(int row) {
    if (selectedTeam < 0 || selectedTeam >= HUB_TEAMS || selectedMember < 0 ||
        selectedMember >= HUB_TEAM_MEMBERS)
        return;
    memberCreatures[selectedTeam][selectedMember] = row;
}

// No spawn points are found yet, so nothing is spawned.
void Hub::EnterArena() {
    if (g_guiMaker)
        g_guiMaker->SetWindowState("ArenaSelectMenu", 0);
    GameSys.RequestPause(0);
    arenaActive = 1;
}

void Hub::LeaveArena() {
    arenaActive = 0;
    if (thePlayer)
        thePlayer->ShowHud(1);
}

const ZoWChar *Hub::GetCreatureNameText(int index) {
    const LevelRecord *level = LevelWorld;
    if (!level || index < 0 || index >= level->creatureCount || index >= LEVEL_CREATURES ||
        !level->creatures[index] || !level->creatures[index]->Name)
        return nullptr;
    const char *key = level->creatures[index]->Name;
    if (const ZoWChar *text = ZoStringTableFind(key))
        return text;
    if (!g_guiMaker)
        return nullptr;
    ZoWChar *slot = g_guiMaker->ScratchText();
    int i = 0;
    for (; key[i] && i < 31; i++)
        slot[i] = ZoWChar(uint8_t(key[i]));
    slot[i] = 0;
    return slot;
}

const ZoWChar *Hub::GetArenaMemberCreatureName(int member) {
    if (selectedTeam < 0 || selectedTeam >= HUB_TEAMS || member < 0 || member >= HUB_TEAM_MEMBERS)
        return nullptr;
    const int id = memberCreatures[selectedTeam][member];
    if (id == 0)
        return noCreatureText;
    return g_guiMaker ? GetCreatureNameText(id - 1) : nullptr;
}

const ZoWChar *Hub::GetArenaCreatureName(int row) {
    if (row == 0)
        return noCreatureText;
    return g_guiMaker ? GetCreatureNameText(row - 1) : nullptr;
}

const ZoWChar *Hub::GetArenaTeamName() const {
    if (selectedTeam == 0)
        return ZoStringTableFind("ARENA_TEAM_A");
    if (selectedTeam == 1)
        return ZoStringTableFind("ARENA_TEAM_B");
    return nullptr;
}
