// The parts table the program installs, and the stages walked over it.
#include "gamepart.h"

#include "readcfg.h"
#include "zostring.h"

// Keeps the tables the program installs and walks the parts in table order, so that each stage
// reaches a folder through optional function pointers. The install comes first: it stores the
// tables and builds the configuration sections from the parts' rows. Until then this static object
// is all zero, so the walks and lookups run over nothing and give null, 0 or an empty text.
GamePartsState GameParts;

void GamePartsInstall(const GamePart *const *parts, const ThingSet *sets, int setCount,
                      const GameProgramHooks &program) {
    GameParts.parts = parts;
    GameParts.sets = sets;
    GameParts.setCount = setCount;
    GameParts.program = program;
    // The reset stands before the loop so that a repeated install does not add its rows on top of
    // those from the last one.
    CfgSectionsReset();
    for (const GamePart *const *p = parts; p && *p; p++)
        for (const CfgRows *c = (*p)->config; c && c->rows; c++)
            CfgSectionAddRows(c->section, c->rows);
}

namespace {
template <class Fn> void ForParts(Fn fn) {
    for (const GamePart *const *p = GameParts.parts; p && *p; p++)
        fn(**p);
}
} // namespace

void GamePartsReset() {
    ForParts([](const GamePart &p) {
        if (p.reset)
            p.reset();
    });
}

const ThingMaker *GamePartsFindMaker(int32_t type) {
    const ThingMaker *found = nullptr;
    // The first match in table order wins: once found is set, the inner loop ends at once for the
    // remaining parts.
    ForParts([&](const GamePart &p) {
        for (const ThingMaker *m = p.things; !found && m && m->make; m++)
            if (m->type == type)
                found = m;
    });
    return found;
}

// A null name skips the loop and gives null. The result points into the program's own table.
const ThingSet *GamePartsFindSet(const char *name) {
    for (int i = 0; name && i < GameParts.setCount; i++)
        if (ZoStrICmp(GameParts.sets[i].name, name) == 0)
            return &GameParts.sets[i];
    return nullptr;
}

void GamePartsCreatePermanent(PoolRecord *poolTop, uint32_t poolEnd) {
    ForParts([&](const GamePart &p) {
        if (p.createPermanent)
            p.createPermanent(poolTop, poolEnd);
    });
}

void GamePartsStartLevel() {
    ForParts([](const GamePart &p) {
        if (p.startLevel)
            p.startLevel();
    });
}

int GamePartsFrameControls(int frozen, ZoPad *pad0, ZoPad *pad1) {
    int freeze = 0;
    ForParts([&](const GamePart &p) {
        // The answers are OR-ed, with no early return, so a part still runs its controls in a
        // frame that another part freezes.
        if (p.frameControls)
            freeze |= p.frameControls(frozen, pad0, pad1);
    });
    return freeze;
}

void GamePartsLevelThings() {
    ForParts([](const GamePart &p) {
        if (p.levelThings)
            p.levelThings();
    });
}

void GamePartsSoakLog(int32_t file) {
    ForParts([=](const GamePart &p) {
        if (p.soakLog)
            p.soakLog(file);
    });
}

void ProgramCountFrame() {
    if (GameParts.program.countFrame)
        GameParts.program.countFrame();
}

void ProgramReadPads() {
    if (GameParts.program.readPads)
        GameParts.program.readPads();
}

const char *ProgramBuildString() {
    return GameParts.program.buildString ? GameParts.program.buildString() : "";
}

void ProgramReportShot(const Target *owner, const Target *hit, const VuVec &at) {
    if (GameParts.program.reportShot)
        GameParts.program.reportShot(owner, hit, at);
}
