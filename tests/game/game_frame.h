#pragma once
// The game's state put back around a test that runs whole frames: a small
// display with a started renderer, the display lists carved, the game pool
// over a buffer of the test's own.
#include <vector>

#include "frame_fixture.h"
#include "game_state.h"
#include "zodlist.h"

namespace gametest {

class GameFrameTest : public zotest::FrameSystem {
  protected:
    static constexpr uint32_t kPoolBytes = 2 * 1024 * 1024;
    GameFrameTest() : FrameSystem(64, 32, true) {}
    void SetUp() override {
        ResetGameState();
        ZoTrigInit();
        ZoDisplayListsInit();
        FrameSystem::SetUp();
        pool_.assign(kPoolBytes + 16, 0);
        top_ = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool_.data())) + 15) & ~15u;
        end_ = top_ + kPoolBytes;
        GlobalAllocatorInit(&top_, end_);
        FrameTimingInit(0);
    }
    void TearDown() override {
        ResetGameState();
        FrameSystem::TearDown();
        ZoDisplayListsInit();
    }
    std::vector<uint8_t> pool_;
    PoolRecord top_ = 0;
    uint32_t end_ = 0;
};

} // namespace gametest
