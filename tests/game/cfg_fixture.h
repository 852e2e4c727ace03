#pragma once
// Configuration files written to the host folder and read through the game
// pool of the test.
#include <string>

#include "fatal_trap.h"
#include "game_state.h"
#include "game/framework/lev.h"
#include "game/main.h"
#include "game/framework/readcfg.h"
#include "game/framework/support.h"

namespace gametest {

class CfgTest : public GameTest {
  protected:
    // Writes name and reads it as the main file; the traps and the console text.
    std::pair<int, std::string> Read(const std::string &name, const std::string &text) {
        zotest::WriteHostFile(name, text);
        return ReadFile("host0:" + name);
    }
    std::pair<int, std::string> ReadFile(const std::string &path) {
        int result = -1;
        auto out = Trapped([&] { result = ReadConfig(&top_, end_, path.c_str()); });
        EXPECT_EQ(result, 1) << path;
        return out;
    }
    // A LEVEL section around body.
    std::pair<int, std::string> ReadLevel(const std::string &body,
                                          const std::string &name = "Test1") {
        return Read("level.cfg", "LEVEL " + name + "\n" + body + "\nENDLEVEL\n");
    }
    const LevelRecord &Rec() const { return Level.record; }
};

// The same with the game pool in use and the character system started, as
// creature definitions need it.
class CharBaseCfgTest : public CfgTest {
  protected:
    void SetUp() override {
        CfgTest::SetUp();
        StartCharBase();
    }
    // The next case starts from the game's state as at start.
    void Restart() {
        ResetGameAndPool();
        StartCharBase();
    }

  private:
    void StartCharBase() {
        UsePool();
        SeekTableInit();
        auto [traps, text] = Trapped([] { InitCharBase(); });
        ASSERT_EQ(traps, 0) << text;
    }
};

} // namespace gametest
