#pragma once
// The game's state put back around a test that runs whole frames: a small
// display with a started renderer, the display lists carved, the game pool
// over a buffer of the test's own in console memory (what the frame's DMA
// reads must lie there: a host address with bit 31 set reaches the
// scratchpad instead).
#include "frame_fixture.h"
#include "game_state.h"
#include "zodlist.h"
#include "zomem.h"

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
        pool_ = ConsoleMemory(kPoolBytes + 16);
        top_ = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool_)) + 15) & ~15u;
        end_ = top_ + kPoolBytes;
        GlobalAllocatorInit(&top_, end_);
        FrameTimingInit(0);
    }
    void TearDown() override {
        ResetGameState();
        FrameSystem::TearDown();
        ZoDisplayListsInit();
        if (pool_)
            ZO_FREE(pool_);
        pool_ = nullptr;
    }
    // A zeroed buffer in console memory; the caller frees it with ZO_FREE.
    static uint8_t *ConsoleMemory(uint32_t bytes) {
        return static_cast<uint8_t *>(ZO_MALLOC(int(bytes)));
    }
    uint8_t *pool_ = nullptr;
    PoolRecord top_ = 0;
    uint32_t end_ = 0;
};

} // namespace gametest
