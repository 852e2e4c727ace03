#pragma once
// The VFX sequencer's module state.
#include "gameapi/vfx/vfx_sys.h"

struct VfxState {
    VfxSystem *sys;
    int loaded;
    // The parse state of the file being read.
    VfxDescription *open;
    VuMtx current;
    int pendingFlags;
    int editorMode;
    int faceOnEnabled = 1;
    int statsEnabled;
};
extern VfxState vfx;

bool VfxHooksInstalled(int countSlot);
int VfxHookCount(int countSlot);
// Entry i of an installed hook list: its data, and its name through name.
void *VfxHookEntry(int countSlot, int i, char **name);
// Fires a Cutscene or Special key of an instance.
void VfxFireCutscene(VfxInstance *inst, const VfxKey &k, int index, VuMtx *world);
void VfxFireSpecial(VfxInstance *inst, const VfxKey &k, int index);
void VfxBlendParams(VfxInstance *inst, const VfxDescription &d);
// The description an active instance plays; null when inactive or its index is out of range.
VfxDescription *VfxPlaying(VfxSystem *s, const VfxInstance &in);
// Cut-scene and special slots; true when any is still busy.
bool VfxUpdateCutscenes(VfxInstance *inst, const VfxDescription &d);
bool VfxUpdateSpecials(VfxInstance *inst, const VfxDescription &d);
void VfxReleaseCutscenes(VfxInstance *inst);
// Empties an instance's cut-scene, particle and special slots.
void VfxClearSlots(VfxInstance &in);
