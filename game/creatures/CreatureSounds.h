#pragma once
// Creature sounds: the application data a creature's character carries,
// the sounds its animations can play, so that their samples stay loaded
// while such creatures are near the player.
#include <cstdint>

struct CHARDEF;

struct ZoFPar;

constexpr int CREATURESOUNDS_MAX = 32; // ids one character collects

// One per character that has application data, in the configuration pool.
struct CreatureAppData {
    int32_t NumSounds;
    int16_t *Sounds; // NumSounds ids in the same pool
};
static_assert(sizeof(CreatureAppData) == 8);

// The ids of the block being read.
struct CreatureSoundsState {
    int16_t ids[CREATURESOUNDS_MAX];
    int32_t count;
};
extern CreatureSoundsState CreatureSoundsRead;
void CreatureSoundsReset();

// The character system's application-data creator: an empty block while a
// creature definition is read, else null.
void *CreatureAppDataAlloc();
// Reads a character script's application-data lines up to "ENDAPPDATA".
void ReadCreatureAppData(ZoFPar *parser, CHARDEF *definition);
// The block takes a copy of the ids; false (reported) when the pool is full.
bool CreatureSoundsInit(CreatureAppData *block, const int16_t *ids, int count);
// Every id but -1 is kept loaded for this frame.
void CreatureSoundsMarkNeeded(const CreatureAppData *block);
