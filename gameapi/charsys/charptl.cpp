// The particle module: "PTL" activations burst or start debris keys at the
// POI, or keep one key per (type, POI) attached to it in the instance's
// slots, moved to the POI's matrix at every draw that fires it.
#include "gameapi/charsys/charfx_local.h"
#include "zostring.h"

namespace {

// Carries a particle activation from script text to a running effect. Parse fills a PTLPOIDATA
// when the activation is read, Fire turns it into a call to the particle system or hands it to
// Attach, and charptlUpdate releases the keys whose activation has stopped. The slot loops trust
// the count in CharFx to match the module's block size, so charptlSetMaxSlots sets both together.
PTLSLOT *Slots(CHARINST *inst) {
    return CharFxSlots<PTLSLOT>(inst, CharFx.ptlIndex);
}

void Parse(ZoFPar *p, ACTIVEPOI *poi) {
    PTLPOIDATA *d = CharFxNewData<PTLPOIDATA>(poi);
    if (!d)
        return;
    d->particleType = -1;
    d->count = 1;
    // Words may come in any order, and one that is no keyword becomes the name, the last one
    // winning. COUNT keeps the low 8 bits, so 300 is stored as 44.
    while (const char *w = CharFxNextWord(p)) {
        if (ZoStrICmp(w, "ATTACHED") == 0)
            d->ptlFlags |= CHARPTL_ATTACHED;
        else if (ZoStrICmp(w, "LOOPING") == 0)
            d->ptlFlags |= CHARPTL_LOOPING;
        else if (ZoStrICmp(w, "ONCE") == 0)
            d->ptlFlags |= CHARPTL_ONCE;
        else if (ZoStrICmp(w, "COUNT") == 0)
            d->count = uint8_t(ZoFParEvalInt(p));
        else
            d->particleName = CharFxCopy(w);
    }
    if (d->particleName)
        d->particleType = int16_t(CharFx.calls.debrisFindTypeInList(d->particleName, 0));
}

void Attach(CHARINST *inst, int type, int poi, const VuMtx *m, bool once) {
    PTLSLOT *s = CharFxAttachSlot(Slots(inst), CharFx.ptlSlots, &PTLSLOT::type, &PTLSLOT::key, type,
                                  poi, once);
    if (!s)
        return; // every slot in use: dropped
    const ZoVec at = {m->m[3][0], m->m[3][1], m->m[3][2]};
    const CharFxCalls &c = CharFx.calls;
    // A key is asked for only while the slot has none, so later draws just move it. It is tested
    // again below because the start calls get a pointer to it.
    if ((s->slotFlags & CHARSLOT_ONCE) && s->key == -1)
        c.debrisKeyStart(&s->key, type, &at, -1);
    if (!(s->slotFlags & CHARSLOT_ONCE) && s->key == -1)
        c.debrisKeyInit(&s->key, type, at.x, at.y, at.z);
    if (s->key != -1)
        c.debrisKeySetMatrix(s->key, &m->m[0][0]);
}

void Fire(CHARINST *inst, const VuMtx *poiMatrix, void *, ACTIVEPOI *poi) {
    const PTLPOIDATA *d = static_cast<const PTLPOIDATA *>(poi->data);
    if (!d || d->particleType < 0)
        return;
    VuMtx m;
    CharFxWorldMatrix(inst, poiMatrix, &m);
    const ZoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
    const CharFxCalls &c = CharFx.calls;
    int key = -1;
    // ATTACHED is tested first, then ONCE, then LOOPING, so an attached activation ignores LOOPING
    // and COUNT.
    if (d->ptlFlags & CHARPTL_ATTACHED)
        Attach(inst, d->particleType, poi->poi, &m, (d->ptlFlags & CHARPTL_ONCE) != 0);
    else if (d->ptlFlags & CHARPTL_ONCE)
        c.debrisKeyStart(&key, d->particleType, &at, 1);
    else if (d->ptlFlags & CHARPTL_LOOPING)
        c.debrisKeyStart(&key, d->particleType, &at, d->count);
    else
        c.debrisBurstRotatedSimple(d->particleType, &at, d->count, 0, 0);
}

} // namespace

void charptlSetMaxSlots(int n) {
    CharFxSetMaxSlots<PTLSLOT>(n, &CharFx.ptlSlots, &CharFx.ptlModule);
}

void charptlInit(int index, uint32_t *, uint32_t) {
    CharFx.ptlIndex = index;
    charbaseAddPOIDataHandler("PTL", Parse, Fire);
}

void charptlResolveNames() {
    CharFxEachData<PTLPOIDATA>(Fire, [](PTLPOIDATA *d) {
        d->particleType =
            int16_t(d->particleName ? CharFx.calls.debrisFindTypeInList(d->particleName, 0) : -1);
    });
}

void charptlCreate(CHARINST *, void *slots) {
    PTLSLOT *s = static_cast<PTLSLOT *>(slots);
    // charptlDestroy looks at the key and not at the in-use bit, so a slot not yet taken must hold
    // -1, or its zero would be released as a key.
    for (int i = 0; i < CharFx.ptlSlots; i++)
        s[i].key = -1;
}

void charptlDestroy(CHARINST *, void *slots) {
    PTLSLOT *s = static_cast<PTLSLOT *>(slots);
    for (int i = 0; i < CharFx.ptlSlots; i++)
        if (s[i].key != -1)
            CharFx.calls.debrisKeyRelease(&s[i].key);
}

void charptlUpdate(CHARINST *, void *slots) {
    // The first update after a slot's last fire just clears its refreshed bit; the one after that
    // releases it.
    CharFxFreeStaleSlots(static_cast<PTLSLOT *>(slots), CharFx.ptlSlots, [](PTLSLOT &s) {
        if (s.key != -1)
            CharFx.calls.debrisKeyRelease(&s.key);
        s.key = -1;
    });
}
