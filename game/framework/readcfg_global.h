#pragma once
// The GLOBAL section (render priorities, memory reserves, physics limits,
// the global cut-scene lists, rigid explosions and the difficulty remap of
// the creature families) and the UNLOCKBONUSBEGIN section.
#include <cstdint>

struct ZoFPar;
struct NameTableRow;

constexpr int CREATURE_FAMILIES = 3;
extern const NameTableRow CreatureFamilyNames[]; // "Skarel" 0, "Threnix" 1, "Dravo" 2

struct RigidExplosion {
    const char *name; // data pool: the scene special where it sits
    int32_t slot;     // the special's slot once resolved
    int32_t a, b;
    float values[5];
    RigidExplosion *next;
};
static_assert(sizeof(RigidExplosion) == 40);

struct GlobalConfigState {
    RigidExplosion *explosions; // in file order
    RigidExplosion *lastExplosion;
};
extern GlobalConfigState GlobalConfig;
void GlobalConfigReset();

void GlobalOpen(ZoFPar *parser);      // the GLOBAL keyword of the top table
void UnlockBonusOpen(ZoFPar *parser); // the UNLOCKBONUSBEGIN keyword
// The remap table completed: level 0 defaults to the difficulty itself,
// every later level to the one before.
void RemapComplete();

struct ZoFParCommand;
// The framework's rows of the GLOBAL and DIFFICULTYREMAP sections.
extern const ZoFParCommand CfgGlobalRows[];
extern const ZoFParCommand CfgRemapRows[];
