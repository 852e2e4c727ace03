#pragma once
// The game's global state put back around every test by the game's one
// reset (every folder's state as at start), and the pool, a buffer of the
// test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/player/Camera.h"
#include "game/player/FPSPlayer.h"
#include "game/player/GenWeapon.h"
#include "game/framework/DebugSettings.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "game/world/levedges.h"
#include "game/world/terrchar.h"
#include "game/framework/GlobalAllocator.h"
#include "fatal_trap.h"
#include "gameapi/charsys/charbase.h"
#include "game/framework/gamesys.h"
#include "game/main.h"
#include "gameapi/gamelib/debris.h"
#include "game/player/DownloadManager.h"
#include "game/framework/GameManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LoadingScreen.h"
#include "game/levels/loadingstatus.h"
#include "gameapi/edlevel/edspline.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/rtl/rtl.h"
#include "game/gameloop.h"
#include "game/gameparts.h"
#include "game/creatures/creature.h"
#include "game/creatures/gameaihooks.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreatureSounds.h"
#include "game/framework/readcfg.h"
#include "game/framework/screenshot.h"
#include "game/framework/support.h"
#include "game/framework/things.h"
#include "game/framework/unlock.h"
#include "game/framework/levcutscene.h"
#include "thingsscene.h"
#include "zotrig.h"

namespace gametest {

inline void ResetGameState() {
    GameReset();
}

class GameTest : public testing::Test {
  protected:
    static constexpr uint32_t kPoolBytes = 1024 * 1024;
    void SetUp() override {
        ResetGameState();
        ZoTrigInit();
        pool_.assign(kPoolBytes + 16, 0);
        top_ = (Address(pool_.data()) + 15) & ~15u;
        end_ = top_ + kPoolBytes;
    }
    void TearDown() override { ResetGameState(); }

    // For the cases of a table that each start afresh: the game's state as
    // at start and the pool empty again, as SetUp leaves them.
    void ResetGameAndPool() {
        ResetGameState();
        std::fill(pool_.begin(), pool_.end(), 0);
        top_ = (Address(pool_.data()) + 15) & ~15u;
    }

    // The game pool over the test's buffer.
    void UsePool() { GlobalAllocatorInit(&top_, end_); }
    static uint32_t Address(const void *p) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    }

    std::vector<uint8_t> pool_;
    PoolRecord top_ = 0;
    uint32_t end_ = 0;
};

// The things scene written to the host folder as "misc/things.gsc" and a
// global cut-scene set naming it, for tests that make the effects manager
// after the cut-scene manager.
inline void UseThingsScene() {
    static CutSceneLists set;
    static CutSceneSceneNode node;
    const std::vector<uint8_t> bytes = zotools::WriteThingsScene();
    std::filesystem::create_directories(zotest::HostRoot() + "/misc");
    zotest::WriteHostFile("misc/things.gsc", std::string(bytes.begin(), bytes.end()));
    set = CutSceneLists{};
    node = CutSceneSceneNode{};
    node.name = "misc/things.gsc";
    set.scenes.head = set.scenes.tail = &node;
    set.scenes.count = 1;
    CutScenes.global = &set;
}

// Runs f with fatal reports trapped and console output captured; the
// number of traps and the text.
template <class F> std::pair<int, std::string> Trapped(F f) {
    zotest::ConsoleCapture capture;
    zotest::FatalTrap trap;
    f();
    return {trap.count(), capture.text()};
}

} // namespace gametest
