// What the attachment modules share: their descriptors, slot counts and
// indexes in one record, and the calls they make into the particle, sound
// and VFX systems, which tests may replace to watch them.
#include <cstring>

#include "gameapi/charsys/charfx_local.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zostring.h"

namespace {

// The entries are matched to the members of CharFxCalls by position, so both must keep the same
// order.
const CharFxCalls kEngineCalls = {
    DebrisFindTypeInList,
    DebrisKeyStart,
    DebrisKeyInit,
    DebrisKeySetMatrix,
    DebrisKeyRelease,
    DebrisBurstRotatedSimple,
    Audio_FindSfx,
    Audio_IsSfxLooped,
    Audio_PlaySfx,
    VFX_FindByName,
    VFX_Trigger,
    VFX_SetMatrix,
    VFX_Stop,
};

// The data size is the slot count times the size of one slot, so eight PTL slots ask for 8 *
// sizeof(PTLSLOT) bytes.
CHARMODULE Descriptor(const char *name, int slots, uint32_t slotSize, CharModuleInitFn init,
                      CharModuleInstFn create, CharModuleInstFn destroy, CharModuleInstFn update) {
    return {name, uint32_t(slots) * slotSize, 15, init, create, destroy, update, 0};
}

CharFxState Defaults() {
    CharFxState s{};
    // The counts have to be set before the descriptors are built, since each size is worked out
    // once from them; changing a count later does not resize its module.
    s.sfxSlots = 1;
    s.ptlSlots = 8;
    s.vfxSlots = 8;
    s.sfxModule = Descriptor("SFX", s.sfxSlots, sizeof(SFXSLOT), charsfxInit, nullptr, nullptr,
                             charsfxUpdate);
    s.ptlModule = Descriptor("PTL", s.ptlSlots, sizeof(PTLSLOT), charptlInit, charptlCreate,
                             charptlDestroy, charptlUpdate);
    s.vfxModule = Descriptor("VFX", s.vfxSlots, sizeof(VFXSLOT), charvfxInit, nullptr, nullptr,
                             charvfxUpdate);
    // -1 cannot be a real index, whereas the zero left by the initialiser could be.
    s.sfxIndex = s.ptlIndex = s.vfxIndex = -1;
    s.sfxValue = 0;
    s.calls = kEngineCalls;
    return s;
}

} // namespace

CharFxState CharFx = Defaults();
// These references name members inside CharFx. charfxReset assigns over the record in place, so
// they stay valid and show the new values.
CHARMODULE &charsfxModule = CharFx.sfxModule;
CHARMODULE &charptlModule = CharFx.ptlModule;
CHARMODULE &charvfxModule = CharFx.vfxModule;

// Also puts the engine calls back, dropping any table given to charfxSetCalls.
void charfxReset() {
    CharFx = Defaults();
}

// The table is copied whole, so the caller need not keep it alive; null restores the engine's
// calls.
void charfxSetCalls(const CharFxCalls *calls) {
    CharFx.calls = calls ? *calls : kEngineCalls;
}

void CharFxWorldMatrix(const CHARINST *inst, const VuMtx *poi, VuMtx *out) {
    ZoMtxMulAffine(out, poi, &inst->matrix);
}

// Returns zero-filled memory, or null when no allocator is set or the allocation fails.
void *CharFxAllocData(int size) {
    void *data = CharBase.alloc ? CharBase.alloc(size, 4) : nullptr;
    if (data)
        std::memset(data, 0, size_t(size));
    return data;
}

char *CharFxCopy(const char *name) {
    return CharBase.stringAlloc ? CharBase.stringAlloc(name) : nullptr;
}

// Null means the words have run out or a word starting with ';' was met, which ends reading like a
// comment. The result points at the parser's own word, so a caller that wants to keep it past the
// next read needs a copy.
const char *CharFxNextWord(ZoFPar *p) {
    if (ZoFParGetWord(p) <= 0 || p->word[0] == ';')
        return nullptr;
    return p->word;
}
