#pragma once
// The attachment modules' one state record, and the attach step they share.
#include "gameapi/charsys/charbase_local.h"
#include "gameapi/charsys/charfx.h"

struct CharFxState {
    CHARMODULE sfxModule, ptlModule, vfxModule;
    int sfxSlots, ptlSlots, vfxSlots;
    int sfxIndex, ptlIndex, vfxIndex; // -1 until registered
    int sfxValue;
    CharFxCalls calls;
};
extern CharFxState CharFx;

// The instance's slots of a module (null when it is not registered).
template <class Slot> Slot *CharFxSlots(CHARINST *inst, int index) {
    return index >= 0 && index < CharBase.moduleCount
               ? static_cast<Slot *>(CharModuleData(inst, index))
               : nullptr;
}

// The slot of (effect, poi), refreshed; else the first free one taken with
// the given once bit (its handle -1); null when all are in use.
template <class Slot, class Index>
Slot *CharFxAttachSlot(Slot *slots, int count, Index Slot::*effect, int32_t Slot::*handle,
                       int index, int poi, bool once) {
    if (!slots)
        return nullptr;
    for (int i = 0; i < count; i++) {
        Slot &s = slots[i];
        if ((s.slotFlags & CHARSLOT_IN_USE) && s.*effect == Index(index) && s.poi == uint8_t(poi)) {
            s.slotFlags |= CHARSLOT_REFRESHED;
            return &s;
        }
    }
    for (int i = 0; i < count; i++) {
        Slot &s = slots[i];
        if (s.slotFlags & CHARSLOT_IN_USE)
            continue;
        s.*effect = Index(index);
        s.poi = uint8_t(poi);
        if (handle)
            s.*handle = -1;
        s.slotFlags = uint8_t(CHARSLOT_IN_USE | CHARSLOT_REFRESHED | (once ? CHARSLOT_ONCE : 0));
        return &s;
    }
    return nullptr;
}

// M: the POI matrix followed by the instance's.
void CharFxWorldMatrix(const CHARINST *inst, const VuMtx *poi, VuMtx *out);
// Takes the handler data of one activation (zero-filled), null on failure.
void *CharFxAllocData(int size);
// A copy of a name through the string-copy callback.
char *CharFxCopy(const char *name);
// The words of the rest of the line, one at a time; null at its end.
const char *CharFxNextWord(ZoFPar *p);
