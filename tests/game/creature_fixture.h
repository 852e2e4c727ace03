#pragma once
// The creature pool in a test's game pool; and over it a level's creature
// manager with one definition (id 0) that a test fills in before it makes
// creatures.
#include <gtest/gtest.h>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/creature.h"
#include "game_state.h"

namespace gametest {

// def filled with a name, health and radius (the rest zero) and listed with
// the creature definitions.
inline void AddCreatureDef(CreatureDef &def, const char *name, int32_t health, float radius) {
    def = CreatureDef{};
    def.Name = name;
    def.Health = health;
    def.Radius = radius;
    CreatureDefs.Add(&def);
}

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
        AddCreatureDef(def_, "Skarel", 10, 0.5f);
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
