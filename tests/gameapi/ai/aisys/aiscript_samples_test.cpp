// The sample scripts of data/Scripts load cleanly, from their pack and as
// loose files, and run.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ai_fixture.h"

namespace aitest {
namespace {

// Binary mode keeps the line endings as they are on disk. The key is the bare file name, which is
// the form the writers below take, and subdirectories are not descended into.
Files SampleFiles() {
    Files files;
    for (const auto &entry : std::filesystem::directory_iterator(ZO_DATA_DIR "/Scripts")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files[entry.path().filename().string()] = text.str();
    }
    return files;
}

// The distance is whatever the test last stored under "range"; the creature's own position plays
// no part.
float Range(AILevelData *, AIScriptInst *, AICreature *, const char *, uint32_t) {
    return rows->flags["range"];
}

float Timer(AILevelData *, AIScriptInst *inst, AICreature *, const char *, uint32_t) {
    return inst->timer;
}

// Finishes in its first call, so none of these actions can hold a state up.
int Done(AILevelData *, AIScriptInst *, AICreature *, char **, int, int, float) {
    return 1;
}

const AIConditionRow kSampleConditions[] = {
    {"PlayerRange", Range, nullptr},      {"Timer", Timer, nullptr},   {"Random", nullptr, nullptr},
    {"PreviousResult", nullptr, nullptr}, {nullptr, nullptr, nullptr},
};
const AIActionRow kSampleActions[] = {
    {"Idle", Done},         {"FollowPath", Done},         {"ResetTimer", Done},
    {"FacePlayer", Done},   {"SetState", Done},           {"FollowPlayer", Done},
    {"SetInterrupt", Done}, {"MoveAwayFromPlayer", Done}, {nullptr, nullptr},
};

// The parameter picks the source: true writes the samples into a pack, false writes them as loose
// files.
class AISampleScripts : public AIScriptTest, public testing::WithParamInterface<bool> {};

TEST_P(AISampleScripts, LoadWithoutAReportAndRun) {
    const Files files = SampleFiles();
    ASSERT_TRUE(files.count("script.txt"));
    if (GetParam())
        WritePak(files);
    else
        Write(files);
    // Both tables go in before LoadGlobal, because names are looked up while the scripts are read:
    // an unknown condition is reported and an unknown action is dropped.
    AIScriptSetGameConditions(kSampleConditions);
    AIScriptSetGameActions(kSampleActions);
    LoadGlobal();
    AIScriptBindLevel(&level);
    EXPECT_EQ(Fatals(), 0) << Reports();
    EXPECT_FALSE(Saw("Partial match")) << Reports();
    for (const char *name : {"default", "patrol", "guard", "flee"})
        EXPECT_NE(Global(name), nullptr) << name;
    AIScript *patrol = Global("patrol");
    ASSERT_NE(patrol, nullptr);
    EXPECT_NE(AIScriptFindState("Stunned", patrol), nullptr); // from the included file
    ASSERT_NE(patrol->baseState, nullptr);
    ASSERT_EQ(CountList(&patrol->baseState->refs), 1);
    EXPECT_EQ(static_cast<AIScriptRef *>(ZoListGetHead(&patrol->baseState->refs))->script,
              Global("flee"));

    // A close player lets flee take over; far away again, its Run state
    // ends at its Base and patrol goes on.
    AICreature ai{};
    ai.placed_index = 255;
    AIScriptInstInit(&level, &ai.inst, nullptr, "patrol", nullptr, 1, nullptr, nullptr);
    seen.flags["range"] = 2.0f;
    AIScriptUpdate(&level, &ai, &ai.inst, 0.1f);
    EXPECT_EQ(ai.inst.script, Global("flee"));
    EXPECT_STREQ(ai.inst.state->name, "Run");
    seen.flags["range"] = 50.0f;
    // refDepth falls to 0 once the referenced script has handed control back, which ends the loop
    // early. The bound of three updates makes a flee that never returns fail the check below,
    // where an open loop would hang.
    for (int i = 0; i < 3 && ai.inst.refDepth; i++)
        AIScriptUpdate(&level, &ai, &ai.inst, 5.0f);
    EXPECT_EQ(ai.inst.script, patrol);
}

INSTANTIATE_TEST_SUITE_P(AIScript, AISampleScripts, testing::Values(true, false));

} // namespace
} // namespace aitest
