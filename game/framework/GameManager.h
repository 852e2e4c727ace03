#pragma once
// The game manager: the permanent thing of the game's own rules; it opens
// the next levels at the end of each level.
#include "lev.h"
#include "things.h"

class GameManager;
extern GameManager *TheGameManager; // null while none exists

class GameManager : public SoleThing<GameManager, TheGameManager, true> {
  public:
    explicit GameManager();
    void Unload(LevelRecord *level, int end) override;
    void OnceInit() override;
    static void NewGame(int flag);
};

// The index of level (set, position) in the level list; -1 for none.
int GameManagerFindLevel(int set, int position);

// The per-level progress flags (1 = available) and the words OnceInit
// starts them from.
struct GameManagerState {
    int32_t available[LEVELLIST_MAX];
    int32_t initial[LEVELLIST_MAX];
};
extern GameManagerState GameMgr;
void GameManagerReset();
