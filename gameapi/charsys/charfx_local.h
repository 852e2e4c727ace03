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

// A module's slot count and the per-instance block it asks for.
template <class Slot> void CharFxSetMaxSlots(int n, int *slots, CHARMODULE *module) {
    *slots = n > 0 ? n : 0;
    module->size = uint32_t(*slots) * sizeof(Slot);
}

// Each activation record of the module's handler (named by its fire
// function) in every character definition.
template <class Data, class F> void CharFxEachData(CharPoiFireFn fire, F f) {
    for (CHARDEF *def = charbaseNextCharDef(nullptr); def; def = charbaseNextCharDef(def)) {
        int16_t it[3] = {0, 0, 0};
        void *data = nullptr;
        while (charbaseNextPOIData(def, fire, it, &data))
            if (Data *d = static_cast<Data *>(data))
                f(d);
    }
}

// Frees the slots an instance's last draw did not fire: release ends what
// each one played.
template <class Slot, class Release>
void CharFxFreeStaleSlots(Slot *s, int count, Release release) {
    for (int i = 0; i < count; i++) {
        if (!(s[i].slotFlags & CHARSLOT_IN_USE))
            continue;
        if (s[i].slotFlags & CHARSLOT_REFRESHED) {
            s[i].slotFlags &= uint8_t(~CHARSLOT_REFRESHED);
            continue;
        }
        release(s[i]);
        s[i].slotFlags &= uint8_t(~CHARSLOT_IN_USE);
    }
}

// M: the POI matrix followed by the instance's.
void CharFxWorldMatrix(const CHARINST *inst, const VuMtx *poi, VuMtx *out);
// Takes the handler data of one activation (zero-filled), null on failure.
void *CharFxAllocData(int size);
// The same, typed and given to the activation.
template <class Data> Data *CharFxNewData(ACTIVEPOI *poi) {
    Data *d = static_cast<Data *>(CharFxAllocData(sizeof(Data)));
    poi->data = d;
    return d;
}
// A copy of a name through the string-copy callback.
char *CharFxCopy(const char *name);
// The words of the rest of the line, one at a time; null at its end.
const char *CharFxNextWord(ZoFPar *p);
