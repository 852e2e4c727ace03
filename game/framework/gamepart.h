#pragma once
// What each folder of the game lends the framework, as each engine library
// lends its services: the things it makes, the configuration rows it reads,
// its state reset and the game system's stages it takes part in. The
// program holds the table of parts and the thing sets (which things a set
// makes, in which order); the framework walks them and names no folder
// above it.
#include <cstdint>

#include "VPAllocator.h"
#include "zofpar.h"

class Thing;
struct LevelRecord;
struct ZoPad;
struct Target;
struct VuVec;

struct ThingMakeArgs {
    LevelRecord *level;
    const char *setName;
    int setArgument;
    PoolRecord *poolTop;
    uint32_t poolEnd;
};

// One kind of thing a folder can make.
struct ThingMaker {
    int32_t type;      // QF_...
    const char *label; // the memory-watch label; null: the set's name
    bool (*wanted)();  // null: always made
    Thing *(*make)(const ThingMakeArgs &args);
};

// A set of things made together, by type, in order.
struct ThingSet {
    const char *name; // "Permanent", or a name a level's EXTRATHING gives
    const int32_t *types;
    int count;
};

// Configuration rows a folder adds to a section: "" is the top table (the
// sections' opening keywords), else the section's own keyword.
struct CfgRows {
    const char *section;
    const ZoFParCommand *rows; // ended by a null keyword
};

struct GamePart {
    const char *name = nullptr;
    void (*reset)() = nullptr;          // the folder's state as at program start
    const ThingMaker *things = nullptr; // ended by a null make; may be null
    const CfgRows *config = nullptr;    // ended by a null rows; may be null
    // Before the permanent things are made (once per run).
    void (*createPermanent)(PoolRecord *poolTop, uint32_t poolEnd) = nullptr;
    // A level starts (before the things' Reset).
    void (*startLevel)() = nullptr;
    // Every frame before the things' update: non-zero freezes the game.
    int (*frameControls)(int frozen, ZoPad *pad0, ZoPad *pad1) = nullptr;
    // On the loader's thread, before the level's own things are made.
    void (*levelThings)() = nullptr;
    // Lines the part adds to the soak test's log.
    void (*soakLog)(int32_t file) = nullptr;
};

// What the program itself lends the layers below it: the frame count the
// loop keeps (the loading screen's frames count too), its pad read, its
// build line and the host run's shot report.
struct GameProgramHooks {
    void (*countFrame)();
    void (*readPads)();
    const char *(*buildString)();
    void (*reportShot)(const Target *owner, const Target *hit, const VuVec &at);
};

struct GamePartsState {
    const GamePart *const *parts; // ended by null
    const ThingSet *sets;
    int setCount;
    GameProgramHooks program;
};
extern GamePartsState GameParts;

// Installs the program's tables: the parts' configuration rows join their
// sections. Called once at start-up (and by every test's reset).
void GamePartsInstall(const GamePart *const *parts, const ThingSet *sets, int setCount,
                      const GameProgramHooks &program);
void GamePartsReset(); // every part's reset, in table order
const ThingMaker *GamePartsFindMaker(int32_t type);
const ThingSet *GamePartsFindSet(const char *name);
// Each stage over the parts that take part, in table order.
void GamePartsCreatePermanent(PoolRecord *poolTop, uint32_t poolEnd);
void GamePartsStartLevel();
int GamePartsFrameControls(int frozen, ZoPad *pad0, ZoPad *pad1);
void GamePartsLevelThings();
void GamePartsSoakLog(int32_t file);

// The program's hooks; each does nothing (the build line is "") before the
// install.
void ProgramCountFrame();
void ProgramReadPads();
const char *ProgramBuildString();
void ProgramReportShot(const Target *owner, const Target *hit, const VuVec &at);
