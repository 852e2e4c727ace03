#pragma once
// The game's sound-effect table: named entries of the audio configuration,
// looked up by name and played by index. Until the audio configuration is
// read the table is empty.
#include "zomath.h"

int Audio_FindSfx(const char *name); // -1 when no entry has the name
void Audio_MarkSfxNeeded(int index); // keeps the entry's sample loaded
// Plays the entry at the position (null: without position) with a loudness factor.
void Audio_PlaySfxVol(int index, const VuVec *position, float loudness);
int Audio_SfxCount();
