// AI script files: the input's first byte picks the load (bit 0: a level's
// scripts, read without the partial-match check; bit 1: from a pack in
// memory, else loose host files; bit 2: the text is also the list
// "script.txt"), the rest is the text of "fuzz.scp", which may INCLUDE
// itself. The scripts are then bound and one instance runs a few updates
// through rows whose answers come from the input, so that every path of the
// run time (chains, sub-scripts, interrupts) can be reached.
#include <cstring>
#include <string>
#include <vector>

#include "gameapi/ai/aisys/aiscript.h"
#include "gameapi/ai/aisys/aisys.h"
#include "harness.h"
#include "pakfile.h"

namespace {

std::vector<uint8_t> input;
size_t turn;

float Answer() {
    if (input.empty())
        return 0.0f;
    return static_cast<float>(input[turn++ % input.size()] % 16);
}

float Value(AILevelData *, AIScriptInst *, AICreature *, const char *, uint32_t parsed) {
    return Answer() + static_cast<float>(parsed);
}

uint32_t Parse(AILevelData *, const char *arg) {
    return arg ? static_cast<uint32_t>(std::strlen(arg)) : 0u;
}

int Run(AILevelData *, AIScriptInst *inst, AICreature *, char **params, int count, int, float) {
    const float v = count > 0 ? AIScriptParamFloat(nullptr, inst, params[0]) : 0.0f;
    if (count > 2)
        AISysRaiseInterrupt(inst, static_cast<int>(v), 1, params[1], Answer() / 4.0f);
    if (count > 1 && Answer() > 12.0f)
        AIScriptGotoState(inst, params[1]);
    return Answer() > 4.0f;
}

const AIConditionRow kConditions[] = {
    {"Timer", Value, nullptr},
    {"PlayerRange", Value, Parse},
    {"Random", Value, nullptr},
    {"LocatorRange", Value, Parse},
    {"PreviousResult", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};
const AIActionRow kActions[] = {
    {"Idle", Run},         {"FollowPath", Run},         {"ResetTimer", Run},
    {"FacePlayer", Run},   {"SetState", Run},           {"FollowPlayer", Run},
    {"SetInterrupt", Run}, {"MoveAwayFromPlayer", Run}, {nullptr, nullptr},
};

alignas(16) uint8_t buffer[1 << 18];

void Load() {
    const uint8_t mode = input[0];
    const std::string text(input.begin() + 1, input.end());
    const std::string list = mode & 4 ? text : "fuzz\n";
    AIScriptReset();
    AISysResetHooks();
    AIScriptSetGameConditions(kConditions);
    AIScriptSetGameActions(kActions);
    AILevelData level{};
    uint8_t *cursor = buffer;
    uint8_t *end = buffer + sizeof buffer;
    std::vector<uint32_t> pakWords;
    ZoFilePak *pak = nullptr;
    if (mode & 2) {
        const std::vector<uint8_t> bytes =
            zotools::WritePak(2, {{"script.txt", {list.begin(), list.end()}},
                                  {"fuzz.scp", {text.begin(), text.end()}}});
        zofuzz::CopyAligned(bytes.data(), bytes.size(), &pakWords);
        pak = reinterpret_cast<ZoFilePak *>(pakWords.data());
    } else {
        zofuzz::WriteHostFile("SCRIPT.TXT", reinterpret_cast<const uint8_t *>(list.data()),
                              list.size());
        zofuzz::WriteHostFile("FUZZ.SCP", reinterpret_cast<const uint8_t *>(text.data()),
                              text.size());
    }
    if (mode & 1) {
        AIScriptLoadList(pak, ".", &cursor, end, &level);
    } else if (pak) {
        AIScriptLoadList(pak, ".", &cursor, end, nullptr);
    } else {
        AIScriptLoadAll(".", &cursor, end, nullptr);
    }
    AIScriptBindLevel(&level);
    AICreature ai{};
    ai.placed_index = 255;
    AIScriptInstInit(&level, &ai.inst, nullptr, "fuzz", nullptr, 1, nullptr, nullptr);
    for (int i = 0; i < 16; i++)
        AIScriptUpdate(&level, &ai, &ai.inst, 0.25f);
    AIScriptSetState(&ai.inst, "Base");
    AIScriptUpdate(&level, &ai, &ai.inst, 0.25f);
    AIScriptReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    input.assign(data, data + size);
    turn = 0;
    zofuzz::OnConsole(Load);
    return 0;
}
