// Script files: the input is the text of "f.txt", loaded into a small
// buffer (so that the room runs out) and every script run by name with and
// without a trigger instance.
#include <cstring>

#include "gcutscn.h"
#include "script.h"
#include "trigger.h"
#include "harness.h"
#include "zogscn.h"
#include "zomem.h"

namespace {

const uint8_t *input;
size_t inputSize;
constexpr int kPool = 4096;

void App(const char *) {}
const ScriptAppFunction kApp[] = {{"Go", App}, {"Null", nullptr}, {nullptr, nullptr}};

void Run() {
    TriggerStateReset();
    ScriptStateReset();
    ZoGCutSceneStateReset();
    ScriptSetAppFunctions(kApp);
    zofuzz::WriteHostFile("f.txt", input, inputSize);
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
    uint8_t *cursor = pool, *end = pool + kPool;
    Script *scripts = ScriptFileLoad("host0:f.txt", &cursor, end);
    TriggerRec records[2] = {};
    records[0].name = "a";
    records[1].name = "b";
    records[1].kind = 0;
    TriggerFile file{1, 0, 2, records};
    TriggerState states[2] = {};
    TriggerInstance inst{};
    inst.file = &file;
    inst.states = states;
    inst.scripts = scripts;
    ZoGScn scene{};
    int n = 0;
    for (Script *s = scripts; s && n < 64; s = s->next, n++) {
        ScriptRunByName(scripts, s->name, &scene, &inst);
        ScriptRunByName(scripts, s->name, nullptr, nullptr);
    }
    ScriptRunByName(scripts, "FnGo", nullptr, nullptr);
    ScriptStateReset();
    ZO_FREE(pool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
