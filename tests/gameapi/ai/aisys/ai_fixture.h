#pragma once
// Shared by the AI script tests: a script buffer, script files written to
// the host folder behind "host0:", the reports each test caused, and a small
// table of conditions and actions registered as the game registers its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "gameapi/ai/aisys/aiscript.h"
#include "gameapi/ai/aisys/aisys.h"
#include "pakfile.h"
#include "zoerror.h"

namespace aitest {

// What the test rows saw and answer.
struct Rows {
    std::map<std::string, float> flags;   // the Flag condition's answer per argument
    std::map<std::string, int> evaluated; // Flag and Random calls per argument
    std::vector<float> randoms;           // the Random condition's answers, in turn
    std::vector<std::string> log;         // "word..." per Log call, "wait:first" per Wait call
    std::vector<std::string> parsed;      // arguments the Where condition parsed
};
extern Rows *rows;

using Files = std::map<std::string, std::string>; // name in "Scripts" -> text

class AIScriptTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the files (and "script.txt" listing every ".scp" among them,
    // in name order, unless given) under the folder dir.
    void Write(const Files &files, const std::string &dir = "SCRIPTS");
    // A pack of the files (with their list) at dir\ai.pak.
    void WritePak(const Files &files, const std::string &dir = "SCRIPTS");
    // Global scripts of "Scripts" into the buffer.
    void LoadGlobal() { AIScriptLoadAll("Scripts", &cursor, end, nullptr); }
    // Level scripts of dir (loose files) into the level.
    void LoadLevel(const char *dir = "Level") {
        AIScriptLoadList(nullptr, dir, &cursor, end, &level);
    }
    AIScript *Global(const char *name) { return AIScriptFind(nullptr, name, 0, 0, 1); }
    int Fatals() const { return trap.count(); }
    bool Saw(const std::string &text) const;
    std::string Reports() const;

    std::vector<uint8_t> memory;
    uint8_t *cursor = nullptr;
    uint8_t *end = nullptr;
    AILevelData level{};
    Rows seen;
    std::vector<std::string> lines; // every printed report line
    zotest::FatalTrap trap;
    zotest::ConsoleCapture quiet;
};

std::string Listing(const Files &files);
int CountList(const ZoList *list);

} // namespace aitest
