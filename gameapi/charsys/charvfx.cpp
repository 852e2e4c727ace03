// The visual-effects module: "VFX" activations trigger an effect at the
// POI, or keep one effect per (description, POI) attached to it in the
// instance's slots, moved to the POI's matrix at every draw that fires it.
#include "gameapi/charsys/charfx_local.h"
#include "zostring.h"

namespace {

// Starts effects and follows them through the handles vfxTrigger returns. Parse stores the name
// and flags, charvfxResolveNames turns the name into an index, and Fire uses that index to trigger
// directly or through Attach. Stop is shared by charvfxUpdate, for slots that were not refreshed,
// and by charvfxStopSlots.
void Parse(ZoFPar *p, ACTIVEPOI *poi) {
    VFXPOIDATA *d = CharFxNewData<VFXPOIDATA>(poi);
    if (!d)
        return;
    while (const char *w = CharFxNextWord(p)) {
        if (ZoStrICmp(w, "ATTACHED") == 0)
            d->vfxFlags |= CHARVFX_ATTACHED;
        else if (ZoStrICmp(w, "ONCE") == 0)
            d->vfxFlags |= CHARVFX_ONCE;
        else
            d->vfxName = CharFxCopy(w);
    }
}

void Attach(CHARINST *inst, int vfx, int poi, const VuMtx *m, bool once) {
    VFXSLOT *s = CharFxAttachSlot(CharFxSlots<VFXSLOT>(inst, CharFx.vfxIndex), CharFx.vfxSlots,
                                  &VFXSLOT::vfx, &VFXSLOT::handle, vfx, poi, once);
    if (!s)
        return;
    const CharFxCalls &c = CharFx.calls;
    if ((s->slotFlags & CHARSLOT_ONCE) && s->handle == -1)
        c.vfxTrigger(vfx, m); // its handle is not kept
    // When the trigger gives -1 the handle stays unset, and the next Fire tries again.
    if (!(s->slotFlags & CHARSLOT_ONCE) && s->handle == -1)
        s->handle = c.vfxTrigger(vfx, m);
    if (s->handle >= 0)
        c.vfxSetMatrix(s->handle, m);
}

void Fire(CHARINST *inst, const VuMtx *poiMatrix, void *, ACTIVEPOI *poi) {
    const VFXPOIDATA *d = static_cast<const VFXPOIDATA *>(poi->data);
    if (!d || d->vfx < 0)
        return;
    VuMtx m;
    CharFxWorldMatrix(inst, poiMatrix, &m);
    if (d->vfxFlags & CHARVFX_ATTACHED)
        Attach(inst, d->vfx, poi->poi, &m, (d->vfxFlags & CHARVFX_ONCE) != 0);
    else
        CharFx.calls.vfxTrigger(d->vfx, &m);
}

void Stop(VFXSLOT &s) {
    if (s.handle >= 0)
        CharFx.calls.vfxStop(s.handle);
    // Resetting the handle keeps a second Stop from ending the same effect twice.
    s.handle = -1;
}

} // namespace

void charvfxSetMaxSlots(int n) {
    CharFxSetMaxSlots<VFXSLOT>(n, &CharFx.vfxSlots, &CharFx.vfxModule);
}

void charvfxInit(int index, uint32_t *, uint32_t) {
    CharFx.vfxIndex = index;
    charbaseAddPOIDataHandler("VFX", Parse, Fire);
}

void charvfxResolveNames() {
    CharFxEachData<VFXPOIDATA>(Fire, [](VFXPOIDATA *d) {
        // The -1 makes Fire skip an activation that has no name.
        d->vfx = d->vfxName ? CharFx.calls.vfxFindByName(d->vfxName) : -1;
    });
}

void charvfxUpdate(CHARINST *, void *slots) {
    CharFxFreeStaleSlots(static_cast<VFXSLOT *>(slots), CharFx.vfxSlots, Stop);
}

void charvfxClearSlots(CHARINST *, void *slots) {
    VFXSLOT *s = static_cast<VFXSLOT *>(slots);
    // Forgets the handles without stopping their effects; the slot flags stay as they are.
    for (int i = 0; i < CharFx.vfxSlots; i++)
        s[i].handle = -1;
}

void charvfxStopSlots(CHARINST *, void *slots) {
    VFXSLOT *s = static_cast<VFXSLOT *>(slots);
    // The in-use bits stay set, so an attached activation without ONCE that fires again finds its
    // slot with handle -1 and triggers a new effect there.
    for (int i = 0; i < CharFx.vfxSlots; i++)
        Stop(s[i]);
}
