#pragma once
// The VFX sequencer: effect descriptions found by name, instances started
// at a matrix, moved and stopped. Until descriptions are loaded no name is
// found and no instance starts.
#include "zomath.h"

int VFX_FindByName(const char *name);          // the description index, -1 when none
int VFX_GetNumDescriptions();                  // descriptions in the table, in table order
const char *VFX_GetDescriptionName(int index); // null out of range
// Starts description index at matrix; the instance handle, negative on failure.
int VFX_Trigger(int index, const VuMtx *matrix);
void VFX_SetMatrix(int handle, const VuMtx *matrix);
void VFX_Stop(int handle);
int VFX_IsPlaying(int handle); // non-zero while the instance runs; 0 for a negative handle
