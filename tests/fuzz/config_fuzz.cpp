// Configuration files as a host file, read plainly (first byte even) or as
// the condensed form (odd), with the game system's creature and level state
// fresh each time: whatever the file says, every record and list the
// sections fill stays inside its bounds and the pools inside theirs.
#include <cstdint>
#include <vector>

#include "game/framework/GlobalAllocator.h"
#include "game/framework/charattrib.h"
#include "game/creatures/creature.h"
#include "gameapi/charsys/charbase.h"
#include "game/framework/gamesys.h"
#include "harness.h"
#include "game/framework/lev.h"
#include "game/gameparts.h"
#include "game/main.h"
#include "game/framework/readcfg.h"

namespace {

constexpr uint32_t kPoolBytes = 1024 * 1024;
constexpr uint32_t kGamePoolBytes = 2 * 1024 * 1024;

void Check(uint32_t start, PoolRecord top, uint32_t end) {
    if (top < start || top > end)
        __builtin_trap();
    if (DataPoolGetUsed() < 0 || DataPoolGetUsed() >= DATAPOOL_SIZE)
        __builtin_trap();
    const LevelRecord &l = Level.record;
    if (Level.levelRead &&
        (l.startCount < 1 || l.startCount > LEVEL_STARTS || l.creatureCount > LEVEL_CREATURES ||
         l.areaCount < 1 || l.areaCount >= LEVEL_AREAS || l.extraThingCount > LEVEL_EXTRATHINGS ||
         l.radarCount > LEVEL_RADARS))
        __builtin_trap();
    if (const LevelList *list = Levels.list) {
        if (list->count < 0 || list->count > LEVELLIST_MAX || list->setCount < 0 ||
            list->setCount > LEVELLIST_SETS)
            __builtin_trap();
        LevelListAssignSets();
    }
    const CreatureDataList &defs = CreatureDefs;
    if (defs.count < 0 || defs.count > MAXCREATUREDEFS)
        __builtin_trap();
    for (int i = 0; i < defs.count; i++) {
        const CreatureDef *d = defs.defs[i];
        if (d->NumSubTargets > MAXSUBTARGETS || d->NumLookJoints > MAXLOOKJOINTS ||
            d->NumKeloParts > MAXKELOPARTS)
            __builtin_trap();
        for (const CreatureAttackDef &a : d->AttackSlots)
            if (a.AnimSet < -1 || a.AnimSet >= CREATURE_ANIM_SETS)
                __builtin_trap();
    }
    for (const CharAttrib &a : CharAttribs.attribs)
        for (const CharAttribWeapon &w : a.Weapons)
            if (w.MuzzleCount > CHARATTRIB_MUZZLES || w.MuzzleVfxCount > CHARATTRIB_MUZZLES ||
                w.MuzzlePtlCount > CHARATTRIB_MUZZLES)
                __builtin_trap();
}

void Run(bool condensed) {
    static std::vector<uint8_t> pool(kPoolBytes + 16);
    const uint32_t start =
        (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data())) + 15) & ~15u;
    const uint32_t end = start + kPoolBytes;
    PoolRecord top = start;
    // The game pool for the creature definitions and the character system's tables.
    static std::vector<uint8_t> gamePool(kGamePoolBytes + 16);
    PoolRecord gameTop =
        (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gamePool.data())) + 15) & ~15u;
    GameReset(); // the sections' tables and every folder's state as at start
    GlobalAllocatorInit(&gameTop, gameTop + kGamePoolBytes);
    InitCharBase();
    static CreatureDef defs[2]{};
    defs[0].Name = "1Skarel";
    defs[1].Name = "2Skarel";
    for (CreatureDef &d : defs)
        CreatureDefs.Add(&d);
    if (condensed)
        ReadConfigCondensed(&top, end, "host0:FUZZ.CFG");
    else
        ReadConfig(&top, end, "host0:FUZZ.CFG");
    Check(start, top, end);
    GlobalAllocator = GlobalAllocatorState{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const bool condensed = data[0] & 1;
    zofuzz::WriteHostFile(condensed ? "FUZZ.CFGc" : "FUZZ.CFG", data + 1, size - 1);
    zofuzz::OnConsole([condensed] { Run(condensed); });
    return 0;
}
