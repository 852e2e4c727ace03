// The sound module: "SFX" activations play a sound at the POI's world
// position once, or, for a looped sound, keep it in the instance's slot,
// whose position the sound system reads, played again at every draw.
#include "gameapi/charsys/charfx_local.h"

namespace {

// Plays sounds by the number that Parse or charsfxResolveNames looked up from the name. Fire
// chooses between a position on the stack and a slot taken through CharFxAttachSlot, and
// charsfxUpdate gives back the slots that Fire did not refresh since the update before.
void Parse(ZoFPar *p, ACTIVEPOI *poi) {
    SFXPOIDATA *d = CharFxNewData<SFXPOIDATA>(poi);
    if (!d)
        return;
    d->sfx = -1;
    if (const char *w = CharFxNextWord(p)) {
        d->soundName = CharFxCopy(w);
        if (d->soundName)
            d->sfx = CharFx.calls.audioFindSfx(d->soundName);
    }
}

void Fire(CHARINST *inst, const VuMtx *poiMatrix, void *, ACTIVEPOI *poi) {
    const SFXPOIDATA *d = static_cast<const SFXPOIDATA *>(poi->data);
    if (!d || d->sfx < 0)
        return;
    // Just the POI's translation matters to a sound, so one point is transformed instead of
    // building the whole world matrix.
    const ZoVec local = {poiMatrix->m[3][0], poiMatrix->m[3][1], poiMatrix->m[3][2]};
    ZoVec at;
    ZoVecMtxTransform(&at, &local, &inst->matrix);
    const CharFxCalls &c = CharFx.calls;
    if (c.audioIsSfxLooped(d->sfx) != 1) {
        const VuVec position = {at.x, at.y, at.z, 1.0f};
        c.audioPlaySfx(d->sfx, &position);
        return;
    }
    SFXSLOT *s = CharFxAttachSlot(CharFxSlots<SFXSLOT>(inst, CharFx.sfxIndex), CharFx.sfxSlots,
                                  &SFXSLOT::sfx, static_cast<int32_t SFXSLOT::*>(nullptr), d->sfx,
                                  poi->poi, false);
    // With no slot to be had the loop is skipped for this draw, and the next Fire tries again.
    if (!s)
        return;
    s->pos[0] = at.x;
    s->pos[1] = at.y;
    s->pos[2] = at.z;
    // The cast relies on SFXSLOT starting with three floats and being 16 bytes, 16-aligned. The
    // fourth word holds sfx, poi and the flags, not a w of 1.
    c.audioPlaySfx(d->sfx, reinterpret_cast<const VuVec *>(s));
}

} // namespace

void charsfxSetMaxSlots(int n) {
    CharFxSetMaxSlots<SFXSLOT>(n, &CharFx.sfxSlots, &CharFx.sfxModule);
}

void charsfxInit(int index, uint32_t *, uint32_t) {
    CharFx.sfxIndex = index;
    charbaseAddPOIDataHandler("SFX", Parse, Fire);
}

void charsfxResolveNames() {
    CharFxEachData<SFXPOIDATA>(Fire, [](SFXPOIDATA *d) {
        d->sfx = d->soundName ? CharFx.calls.audioFindSfx(d->soundName) : -1;
    });
}

void charsfxSetValue(int value) {
    CharFx.sfxValue = value;
}

void charsfxUpdate(CHARINST *, void *slots) {
    SFXSLOT *s = static_cast<SFXSLOT *>(slots);
    // Freeing a slot makes no call to the sound system; it lets CharFxAttachSlot hand the slot out
    // again.
    for (int i = 0; i < CharFx.sfxSlots; i++) {
        if (s[i].slotFlags & CHARSLOT_REFRESHED)
            s[i].slotFlags &= uint8_t(~CHARSLOT_REFRESHED);
        else
            s[i].slotFlags &= uint8_t(~CHARSLOT_IN_USE);
    }
}
