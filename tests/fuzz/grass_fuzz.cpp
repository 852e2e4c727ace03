// The grass file as a host file, read into a small pool with a scene of two
// specials: whatever the file says, the clumps stay in their slots, counts
// in range, nothing lands past the pool end, and a save reads back.
#include <cstdint>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra.h"
#include "zoobject.h"
#include "zowind.h"
#include "harness.h"
#include "zogscn.h"
#include "zospecial.h"

namespace {

void Check(uint32_t top, uint32_t end) {
    if (top > end || edgraClumpsInUse() < 0 || edgraClumpsInUse() > edgraClumpCount() ||
        edgraTablesInUse() < 0 || edgraTablesInUse() > 32 || edgraInstancesRegistered() > 4096)
        __builtin_trap();
    for (int i = 0; i < edgraClumpCount(); i++) {
        const GrassClump *c = edgraGetClump(i);
        if (c->count < 0 || c->count > EDGRA_CLUMP_LIMIT ||
            (c->count > 0 && c->mode == GRASS_MODE_INDIVIDUAL && c->count > 64))
            __builtin_trap();
    }
}

void Run() {
    static std::vector<uint8_t> pool;
    const uint32_t bytes = 3 * 1024 * 1024;
    if (pool.empty())
        pool.resize(bytes + 16);
    const uint32_t start =
        (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data())) + 15) & ~15u;
    uint32_t top = start, end = start + bytes;
    edgraReset();
    edbitsReset();
    edfileReset();
    ZoWindStateReset();
    ZoObjectStateReset();
    edgraSetup(&top, end, 64, 4, 64);
    static const char *names[2] = {"Tuft", "Flower"};
    ZoSpecialRec recs[2] = {};
    recs[0].name = names[0];
    recs[1].name = names[1];
    ZoGScn scene{};
    scene.specials = recs;
    scene.specialCount = 2;
    edSetLevelScene(&scene);
    const int set = edgraReadFile("host0:FUZZ.GRA", &scene, nullptr, &top, &end);
    Check(top, end);
    if (set >= 0) {
        edgraBuildSet(set);
        Check(top, end);
        edgraRebuildAll();
        if (edgraWriteFile("host0:FUZZOUT.GRA")) {
            edgraClearAll();
            edgraReadFile("host0:FUZZOUT.GRA", &scene, nullptr, &top, &end);
            Check(top, end);
        }
        edgraUnbuildSet(set);
    }
    edgraReset();
    edbitsReset();
    edfileReset();
    ZoWindStateReset();
    ZoObjectStateReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.GRA", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
