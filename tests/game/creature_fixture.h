#pragma once
// The creature pool in a test's game pool; and over it a level's creature
// manager with one definition (id 0) that a test fills in before it makes
// creatures.
#include <gtest/gtest.h>

#include "CreatureManager.h"
#include "creature.h"
#include "game_state.h"

namespace gametest {

class CreaturePoolFixture : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        SeekTableInit();
        auto [traps, text] = Trapped([&] { CreatureOnceInit(&top_, end_); });
        ASSERT_EQ(traps, 0) << text;
    }
};

class CreatureMgrFixture : public CreaturePoolFixture {
  protected:
    void SetUp() override {
        CreaturePoolFixture::SetUp();
        if (HasFatalFailure())
            return;
        def_ = CreatureDef{};
        def_.Name = "Skarel";
        def_.Health = 10;
        def_.Radius = 0.5f;
        CreatureDefs.Add(&def_);
        mgr_ = new CreatureManager();
    }
    void TearDown() override {
        delete mgr_;
        GameTest::TearDown();
    }
    Creature *New() { return CreatureManager::NewCreature(mgr_, 0); }
    CreatureDef def_{};
    CreatureManager *mgr_{};
};

} // namespace gametest
