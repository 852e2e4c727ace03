#pragma once
// A scene read into memory of its own and made the level's scene, over a
// game pool of the test's own; the physics and terrain state put back after.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/framework/GlobalAllocator.h"
#include "game_state.h"
#include "game/framework/lev.h"
#include "mtl_fixture.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zomem.h"
#include "zotrig.h"

namespace gametest {

class SceneLoadFixture : public zotest::MtlSystem {
  protected:
    static constexpr uint32_t kPoolBytes = 8 << 20;
    static constexpr int kSceneBytes = 1 << 20;
    // The scene file's bytes; read by SetUp.
    virtual std::vector<uint8_t> SceneFile() const = 0;
    void SetUp() override {
        MtlSystem::SetUp();
        ResetGameState();
        ZoDisplayListsInit();
        ZoTrigInit();
        pool_.assign(kPoolBytes + 16, 0);
        top_ = (uint32_t(uintptr_t(pool_.data())) + 15) & ~15u;
        end_ = top_ + kPoolBytes;
        GlobalAllocatorInit(&top_, end_);
        sceneMemory_ = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
        uint32_t sceneTop = uint32_t(uintptr_t(sceneMemory_));
        const std::vector<uint8_t> file = SceneFile();
        scene_ =
            ZoGScnReadFromMem(&sceneTop, sceneTop + kSceneBytes, file.data(), int32_t(file.size()));
        ASSERT_NE(scene_, nullptr);
        Level.record.scene = scene_;
        LevelWorld = &Level.record;
    }
    void TearDown() override {
        ResetGameState();
        if (scene_)
            ZoGScnDestroy(scene_);
        ZO_FREE(sceneMemory_);
        ZoDisplayListsInit();
        MtlSystem::TearDown();
    }
    std::vector<uint8_t> pool_;
    PoolRecord top_ = 0;
    uint32_t end_ = 0;
    uint8_t *sceneMemory_ = nullptr;
    ZoGScn *scene_ = nullptr;
};

} // namespace gametest
