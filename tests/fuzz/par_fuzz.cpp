// A PART list as a host file, read as a General and then as a Level list:
// whatever the file says, the types, emitters and pages stay consistent,
// every index in range, the emitters run, and a save reads back.
#include <cstdint>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/edbits.h"
#include "harness.h"

namespace {

void Check() {
    if (PartEmittersUsed() != PartCountEmitters() || PartEmittersUsed() < 0 ||
        PartEmittersUsed() > PART_MAX_EMITTERS || PartTypeCount() < 0 ||
        PartTypeCount() > PART_MAX_TYPES)
        __builtin_trap();
    for (int i = 0; i < PART_MAX_TYPES; i++) {
        const PartType *t = PartGetType(i);
        if (!t)
            continue;
        if (t->name[PART_NAME] != 0 || t->impactPartName[PART_NAME] != 0 || t->page < 0 ||
            t->page >= PART_PAGES || t->numInstances > PART_SLOTS || t->distribution < 0 ||
            t->distribution > 1)
            __builtin_trap();
        for (int s = 0; s < PART_SOUNDS; s++)
            if (t->soundControl[s] < 0 || t->soundControl[s] > 4)
                __builtin_trap();
    }
    for (int e = 0; e < PART_MAX_EMITTERS; e++) {
        const PartEmitter *m = PartGetEmitter(e);
        if (m->type == -1)
            continue;
        if (m->type < 0 || m->type >= PART_MAX_TYPES || !PartGetType(m->type) ||
            m->name[PART_NAME] != 0 || m->switchId < -1 || m->switchId >= 128)
            __builtin_trap();
    }
}

void Run() {
    static std::vector<uint8_t> pool;
    const uint32_t bytes = 200 * sizeof(PartInstance);
    if (pool.empty())
        pool.resize(bytes + 16);
    uint32_t top = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data())) + 15) & ~15u;
    PartReset();
    edfileReset();
    edbitsReset();
    InitParts(110, &top, top + bytes);
    PartLoadList("host0:FUZZ.PAR", PART_LIST_GENERAL, nullptr);
    Check();
    const int page = PartLoadList("host0:FUZZ.PAR", PART_LIST_LEVEL, nullptr);
    Check();
    PartStartPage(page);
    for (int f = 0; f < 4; f++) // ignoring terrain or not, nothing is cast without a scene
        PartEmitterResetTiming(f, 0.0f);
    if (PartSaveList("host0:FUZZOUT.PAR", PART_LIST_LEVEL)) {
        PartUnloadPage(page);
        Check();
        PartLoadList("host0:FUZZOUT.PAR", PART_LIST_LEVEL, nullptr);
        Check();
    }
    PartReset();
    edfileReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.PAR", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
