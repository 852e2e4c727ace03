// Trigger files: the input is loaded as "f.trg", bound to a scene of two
// placed instances and a small script list, and a few positions are run
// through every test.
#include <cstring>

#include "script.h"
#include "trigger.h"
#include "harness.h"
#include "zogscn.h"
#include "zomem.h"

namespace {

const uint8_t *input;
size_t inputSize;
constexpr int kPool = 256 * 1024;

// Script text as host-file content. Script a names trigger b and reset_a names trigger a, so
// running a script can call back into the triggers of the input file.
const char kScripts[] = "SCRIPT a\nSETPARAM 0 1\nRESETTRIGGER b\nENDSCRIPT\n"
                        "SCRIPT reset_a\nSETTRIGGERFLAG 8 a OFF\nENDSCRIPT\n";

void Run() {
    // The process handles many inputs in turn, so both modules are reset before anything is loaded
    // from this one.
    TriggerStateReset();
    ScriptStateReset();
    zofuzz::WriteHostFile("f.trg", input, inputSize);
    zofuzz::WriteHostFile("s.txt", reinterpret_cast<const uint8_t *>(kScripts),
                          sizeof kScripts - 1);
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
    // The script loader, the trigger loader and both instance creations draw on this one range.
    // TriggerFileLoad gets the address of end as well as cursor, so the creations must use end as
    // that call leaves it.
    uint8_t *cursor = pool, *end = pool + kPool;
    Script *scripts = ScriptFileLoad("host0:s.txt", &cursor, end);
    ZoGScnInstance placed[2] = {};
    for (ZoGScnInstance &p : placed) {
        ZoMtxIdentity(&p.matrix);
        p.flags = 1;
    }
    // Moves the second instance to x = 4, the same place as the second test position below; the
    // first stays at the origin.
    placed[1].matrix.m[3][0] = 4;
    ZoGScn scene{};
    scene.instances = placed;
    scene.instanceCount = 2;
    if (TriggerFile *f = TriggerFileLoad("host0:f.trg", &cursor, &end)) {
        TriggerInstance *inst = TriggerInstanceCreate(f, &scene, scripts, &cursor, end, 0);
        TriggerInstance *passive = TriggerInstanceCreate(f, &scene, scripts, &cursor, end, 1);
        const ZoVec at[] = {{0, 0, 0}, {4, 0, 0}, {1, 1, 1}, {100, 0, 0}};
        for (int i = 0; i < 8; i++) {
            TriggerUpdate(at[i % 4], i & 1, float(i % 3));
            // The hit uses the position after the one just updated: at i = 3 the update is at x =
            // 100 and the hit wraps round to the origin.
            TriggerHit(at[(i + 1) % 4], i, 0.5f);
        }
        for (TriggerInstance *t : {inst, passive}) {
            // Creation can give null and a loaded file can have no table; either way there are no
            // entries to call by name.
            if (!t || !f->table)
                continue;
            for (int i = 0; i < f->count && i < 8; i++) {
                const char *name = f->table[i].name;
                TriggerTestByName(t, name, at[i % 4], 1, 1.0f);
                TriggerSetEnableFlag(t, name, i + 1, 0);
                TriggerEnable(t, name);
                TriggerPull(t, name);
                TriggerIsPulled(t, name);
                TriggerReset(t, name);
                // Takes the entry and its state directly instead of by name, so table and states
                // must share the same index.
                TriggerFire(t, &f->table[i], &t->states[i], i & 1);
            }
        }
    }
    // The scripts, file and instances were loaded into pool, so the trigger state is reset before
    // that memory goes.
    TriggerStateReset();
    ZO_FREE(pool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
