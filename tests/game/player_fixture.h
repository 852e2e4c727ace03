#pragma once
// The player in the sample level: the level's scene (floor, a wall at
// x = 10) with its physics world, a start transform at (0, 1, -5) facing +Z,
// the six heroes' attributes, and the player made as the level's things
// make it, after whatever things a test adds first.
#include <gtest/gtest.h>

#include <vector>

#include "game/player/FPSPlayer.h"
#include "game/world/SceneMgr.h"
#include "game/framework/charattrib.h"
#include "creature_fixture.h"
#include "game/creatures/creaturedata.h"
#include "game/framework/lev.h"
#include "samplelevel.h"
#include "scene_fixture.h"
#include "game/framework/support.h"

namespace gametest {

class SamplePlayerFixture : public SceneLoadFixture {
  public:
    static constexpr float kWalk = 6.0f, kStrafe = 4.0f, kEye = 1.6f;

  protected:
    std::vector<uint8_t> SceneFile() const override { return zotools::SampleLevelScene(); }
    // The things made before the player, and the heroes' attributes set.
    virtual void AddThings() {}
    virtual void SetUpHeroes() {}
    void SetUp() override {
        SceneLoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        ZoMtxIdentity(&Level.record.startMatrix);
        Level.record.startMatrix.m[3][1] = 1;
        Level.record.startMatrix.m[3][2] = -5;
        AddCreatureDef(playerDef_, "player", 100, 1.2f);
        for (int id = 0; id < 6; id++) {
            CharAttrib *a = CharAttribGet(id);
            a->Id = id;
            a->WalkSpeed = kWalk;
            a->SideStepSpeed = kStrafe;
            a->TurnSpeed = 1.0f;
            a->StandHeight = kEye;
        }
        SetUpHeroes();
        FrameTimingInit(0);
        FrameTiming.dt = 1.0f / 30.0f;
        UpdateFrameTime();
        scenes_ = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
        uint32_t end = end_;
        scenes_->Load(&Level.record, &top_, &end);
        AddThings();
        player_ = static_cast<FPSPlayer *>(ThingsAdd(new FPSPlayer(&top_, end_)));
    }
    CreatureDef playerDef_{};
    SceneManager *scenes_ = nullptr;
    FPSPlayer *player_ = nullptr;
};

} // namespace gametest
