// The anim file as a host file, read over a scene of three specials:
// whatever the file says, the records in use name specials of the scene
// and keep their counts within their tables, the in-use count matches
// them, the run time takes a few steps, and what is written back reads.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/edanim.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "harness.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zotrig.h"

namespace {

const char *const kNames[3] = {"Fan", "Gate", "Wheel"};

void Check() {
    int used = 0;
    for (int i = 0; i < ANIM_MAX_RECORDS; i++) {
        const AnimRecord *r = edanimRecord(i);
        if (r->special == -1)
            continue;
        used++;
        if (r->special < 0 || r->special > 2 || r->particleCount < 0 ||
            r->particleCount > ANIM_MAX_PARTICLES || r->soundCount < 0 ||
            r->soundCount > ANIM_MAX_SOUNDS || r->set < 0 || r->set >= ANIM_SETS ||
            r->switchId < -1 || r->switchId >= OBJT_SWITCH_COUNT)
            __builtin_trap();
    }
    if (used != edanimInUse())
        __builtin_trap();
}

void Run() {
    ZoTrigInit();
    alignas(16) static ZoGScnInstance instances[3];
    static ZoSpecialRec specials[3];
    alignas(16) static ObjtAnimState states[3];
    for (int i = 0; i < 3; i++) {
        instances[i] = ZoGScnInstance{};
        instances[i].flags = 1;
        states[i] = ObjtAnimState{};
        instances[i].external = reinterpret_cast<VuMtx *>(&states[i]);
        specials[i] = ZoSpecialRec{};
        specials[i].name = kNames[i];
        specials[i].instance = reinterpret_cast<ZoSpecialInstRec *>(&instances[i]);
    }
    ZoGScn scene{};
    scene.specials = specials;
    scene.specialCount = 3;
    scene.instances = instances;
    scene.instanceCount = 3;
    edfileReset();
    edbitsReset();
    edanimReset();
    edSetLevelScene(&scene);
    edanimReadFile("host0:FUZZ.ANM", &scene);
    Check();
    edanimActivateAll();
    for (int k = 0; k < 3; k++)
        edanimUpdate(2.0f);
    Check();
    if (edanimWriteFile("host0:FUZZOUT.ANM")) {
        edanimClearAll();
        for (int s = 0; s < ANIM_SETS; s++)
            *edanimSet(s) = AnimSet{};
        if (edanimReadFile("host0:FUZZOUT.ANM", &scene) < 0)
            __builtin_trap(); // what is written reads back
        Check();
    }
    edanimReset();
    edbitsReset();
    edfileReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.ANM", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
