#pragma once
// The creature system's entry points that the start-up calls.
#include <cstdint>

#include "VPAllocator.h"

struct ZoFPar;
struct CHARDEF;

void CreatureOnceInit(PoolRecord *poolTop, uint32_t poolEnd);
// Empty start-up calls of the creature sounds.
void CreatureSoundSetupA(PoolRecord *poolTop, uint32_t poolEnd, int one, int value);
void CreatureSoundSetupB(PoolRecord *poolTop, uint32_t poolEnd);
// The character system's application-data creator: null while the creature
// data's application records are switched off.
void *CreatureAppDataCreate();
// Reads a character script's application-data block up to "ENDAPPDATA".
void CreatureAppDataParse(ZoFPar *parser, void *definition);

// A creature definition: what the configuration reads of it. The creature
// reader fills the rest.
struct CreatureDef {
    const char *name;
    int32_t remapFamily;     // -1: takes no part in the difficulty remap
    int32_t remapDifficulty; // 0 easy, 1 hard
    CreatureDef *next;
    // What the download manager keeps of the definition's character.
    CHARDEF *charDef{};  // null: no character
    int32_t loadState{}; // CREATURE_LOAD_*
    uint32_t memStart{}, memEnd{};
};
enum CreatureLoadState : int32_t {
    CREATURE_LOAD_NONE = 0,   // not wanted
    CREATURE_LOAD_WANTED = 1, // its area was entered
    CREATURE_LOAD_AREA = 2,   // loaded into the creature area
    CREATURE_LOAD_FIXED = 3,  // loaded for the level or into a slot
};

// The creature definitions of the run, in the order they were read.
class CreatureDataList {
  public:
    void Init() { head = tail = nullptr; }
    void Add(CreatureDef *def);                   // appended; its remap family -1
    CreatureDef *FindDef(const char *name) const; // any case; null when none

    CreatureDef *head{}, *tail{};
};
extern CreatureDataList CreatureDefs;
