#pragma once
// The creature system's entry points that the start-up calls.
#include <cstdint>

#include "VPAllocator.h"

struct ZoFPar;

void CreatureOnceInit(PoolRecord *poolTop, uint32_t poolEnd);
// Empty start-up calls of the creature sounds.
void CreatureSoundSetupA(PoolRecord *poolTop, uint32_t poolEnd, int one, int value);
void CreatureSoundSetupB(PoolRecord *poolTop, uint32_t poolEnd);
// The character system's application-data creator: null while the creature
// data's application records are switched off.
void *CreatureAppDataCreate();
// Reads a character script's application-data block up to "ENDAPPDATA".
void CreatureAppDataParse(ZoFPar *parser, void *definition);
