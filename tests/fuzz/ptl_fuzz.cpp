// The particle file as a host file, read as a Level list over a set-up
// debris system: whatever the file says, the types stay in their slots with
// their indices in range, the emitters in their table, and a save reads back.
// The same bytes on the card read no further than the card file's end.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/ptlfile.h"
#include "harness.h"
#include "platform/machine.h"

namespace {

void Check() {
    if (PtlTypeSlotsUsed < 1 || PtlTypeSlotsUsed > DebrisTypeCount() || PtlEmittersInUse() < 0 ||
        PtlEmittersInUse() > PTL_MAX_EMITTERS)
        __builtin_trap();
    for (int i = 1; i < DebrisTypeCount(); i++) {
        const DebrisType *t = DebrisGetType(i);
        if (!t)
            continue;
        if (t->genSort > 12 || t->genCode > 6 || t->renderKind > 7 || t->drawFlag > 4 ||
            t->numSpheres > 8 || t->name[15] != 0)
            __builtin_trap();
        for (const DebrisSound &s : t->sounds)
            if (s.sound < -1 || s.control < 0 || s.control > 4)
                __builtin_trap();
    }
}

void CheckEmitters() {
    for (int i = 0; i < PTL_MAX_EMITTERS; i++) {
        const PtlEmitter *e = PtlGetEmitter(i);
        if (e->name[16] != 0 ||
            (e->key != -1 && e->typeIndex != -1 && !DebrisGetType(e->typeIndex)))
            __builtin_trap();
    }
}

void Run() {
    static std::vector<uint8_t> pool;
    const int bytes = 1024 * 1024;
    if (pool.empty())
        pool.resize(bytes + 16);
    const uint32_t start =
        (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data())) + 15) & ~15u;
    uint32_t top = start;
    zofuzz::StartRenderer();
    zofuzz::TextureSlots slots(4);
    DebrisReset();
    PtlReset();
    edfileReset();
    DebrisInitEx(&top, start + bytes, nullptr, 0xFFFFFFFFu, "nothing", 16, 16, 64);
    const int page = PtlReadFile("host0:FUZZ.PTL", PTL_LIST_LEVEL, nullptr);
    Check();
    // The emitter section as a level load and unload use it.
    PtlStartList(page);
    PtlRecountDuplicates();
    PtlStopList(page);
    PtlStartList(page);
    Check();
    CheckEmitters();
    const int used = PtlTypeSlotsUsed;
    if (PtlWriteFile("host0:FUZZOUT.PTL", PTL_LIST_LEVEL)) {
        PtlStopList(page);
        PtlFreeList(page);
        Check();
        PtlReadFile("host0:FUZZOUT.PTL", PTL_LIST_LEVEL, nullptr);
        Check();
        (void)used; // the types freed with the page are read again
    }
    PtlReset();
    DebrisReset();
    edfileReset();
    // From the card, as a character list.
    top = start;
    DebrisInitEx(&top, start + bytes, nullptr, 0xFFFFFFFFu, "nothing", 16, 16, 64);
    PtlSetCardMode(1);
    PtlReadFile("fuzz.ptl", PTL_LIST_CHAR, nullptr);
    PtlSetCardMode(0);
    Check();
    PtlReset();
    DebrisReset();
    edfileReset();
}

void WriteCardFile(const uint8_t *data, size_t size) {
    const std::string folder = hw::Current()->mc.CardFolder(0, 0);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/fuzz.ptl", std::ios::binary)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.PTL", data, size);
    WriteCardFile(data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
