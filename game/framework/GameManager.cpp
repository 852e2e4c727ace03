// The game manager: puts the unlock state into the new-game state and, at
// the end of every level, opens the levels of the zone progression.
#include "GameManager.h"

#include <initializer_list>

#include "gamesys.h"
#include "unlock.h"

// Keeps one availability flag per level and turns more of them on when a level unloads with end
// equal to 1. The flags sit in GameMgr, outside the manager object, and share the level list's
// indices, so an opening first turns a set and position into an index; a pair that is not in the
// list opens nothing. OnceInit overwrites the flags from the initial words, and Unload then only
// adds to them.
GameManager *TheGameManager;
GameManagerState GameMgr;

void GameManagerReset() {
    GameMgr = {};
}

namespace {
constexpr int ZONE_INTRO = 1, ZONE_FIRST = 3, ZONE_LAST = 8;
constexpr int FINAL_SET = 9;

void OpenLevel(int set, int position) {
    int i = GameManagerFindLevel(set, position);
    if (i >= 0)
        GameMgr.available[i] = 1;
}

bool Available(int set, int position) {
    int i = GameManagerFindLevel(set, position);
    return i >= 0 && GameMgr.available[i];
}
} // namespace

int GameManagerFindLevel(int set, int position) {
    const LevelList *l = GameSys.levelList;
    if (!l || set < 0 || set >= l->setCount || set >= LEVELLIST_SETS)
        return -1;
    // A set's levels run up to the first level of the next set, or to the list's end for the last
    // set.
    int last =
        set + 1 < l->setCount && set + 1 < LEVELLIST_SETS ? l->sets[set + 1].first : l->count;
    if (last > LEVELLIST_MAX)
        last = LEVELLIST_MAX;
    for (int i = l->sets[set].first < 0 ? 0 : l->sets[set].first; i < last; i++)
        if (l->setIndex[i] == set && l->indexInSet[i] == position)
            return i;
    return -1;
}

GameManager::GameManager() : SoleThing(this, QF_GAMEMANAGER) {
    Unlock.Reset();
}

void GameManager::NewGame(int flag) {
    if (flag == 0)
        Unlock.Reset();
}

void GameManager::OnceInit() {
    for (int i = 0; i < LEVELLIST_MAX; i++)
        GameMgr.available[i] = GameMgr.initial[i];
}

void GameManager::Unload(LevelRecord *, int end) {
    const LevelList *l = GameSys.levelList;
    if (end == 1 && l) {
        int current = l->current, set = -1;
        int sets = l->setCount < LEVELLIST_SETS ? l->setCount : LEVELLIST_SETS;
        for (int k = 0; k < sets; k++)
            if (current >= l->sets[k].first && current < l->sets[k].first + l->sets[k].levelCount) {
                set = k;
                break;
            }
        if (set >= 0 && current >= 0 && current < LEVELLIST_MAX) {
            int zone = l->sets[set].zone, position = l->indexInSet[current];
            if (zone == ZONE_INTRO)
                OpenLevel(3, 0);
            if (zone == ZONE_FIRST && position == 0)
                for (int s : {7, 4, 6, 5, 8})
                    OpenLevel(s, 0);
            // In a set of four levels, position 2 opens position 3, and position 3 opens nothing
            // further here.
            if (zone >= ZONE_FIRST && zone <= ZONE_LAST && position < l->sets[set].levelCount - 1)
                OpenLevel(set, position + 1);
            // This runs after the openings above, so one made in this same call counts. Testing k
            // < sets first keeps the lookup inside the set table, and a list too short to hold
            // sets 3 to 8 leaves the final set closed.
            if (!Available(FINAL_SET, 0)) {
                bool all = true;
                for (int k = 3; k <= 8; k++)
                    all = all && k < sets && Available(k, l->sets[k].levelCount - 1);
                if (all)
                    OpenLevel(FINAL_SET, 0);
            }
        }
    }
    GameSys.inactivityTime = 0;
}
