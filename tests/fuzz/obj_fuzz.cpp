// The scenery-object file as a host file, read over a scene of three
// specials: whatever the file says, every slot in use names a special of the
// scene and keeps its counts within its tables, the objects run a few
// updates, and what is written back reads again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "harness.h"
#include "zoanim.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zotrig.h"

namespace {

const char *const kNames[3] = {"Door", "Lift", "Crate"};

void Check() {
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++) {
        if (!edobjtInUse(i))
            continue;
        const ObjtRecord *r = edobjtRecord(i);
        if (r->special < 0 || r->special > 2 || r->waypointCount < 1 ||
            r->waypointCount > OBJT_MAX_WAYPOINTS || r->particleCount < 0 ||
            r->particleCount > OBJT_MAX_PARTICLES || r->soundCount < 0 ||
            r->soundCount > OBJT_MAX_SOUNDS || r->switchId < -1 || r->switchId >= OBJT_SWITCH_COUNT)
            __builtin_trap();
        for (int j = 0; j < r->particleCount; j++)
            if (r->particleName[j][OBJT_NAME_SIZE - 1] != 0)
                __builtin_trap();
    }
}

void Run() {
    static std::vector<uint8_t> pool;
    const int bytes = 256 * 1024;
    if (pool.empty())
        pool.resize(bytes + 16);
    uint32_t top = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data())) + 15) & ~15u;
    ZoTrigInit();
    ZoAnimInit(1, &top, top + bytes);
    alignas(16) static ZoGScnInstance instances[3];
    static ZoSpecialRec specials[3];
    for (int i = 0; i < 3; i++) {
        instances[i] = ZoGScnInstance{};
        instances[i].objectIndex = int16_t(i);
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
    edobjtReset();
    edobjtSetScene(&scene);
    edobjtReadFile("host0:FUZZ.OBJ");
    Check();
    for (int k = 0; k < 3; k++)
        edobjtUpdate(1.5f);
    Check();
    if (edobjtWriteFile("host0:FUZZOUT.OBJ")) {
        edobjtDeleteAll();
        if (!edobjtReadFile("host0:FUZZOUT.OBJ"))
            __builtin_trap(); // what is written reads back
        Check();
    }
    edobjtDeleteAll();
    edobjtReset();
    edfileReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.OBJ", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
