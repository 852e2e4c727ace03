// Batch loads of samples and the sample masks: a batch asks the sound module
// for its samples through the request table, and they stay asked for once
// the pending mask has been copied into the active one.
#include <cstring>

#include "audio.h"
#include "audio_local.h"
#include "zosound.h"

static_assert(sizeof AudioS.pendingMask == 114, "a sample mask is 114 bytes");

namespace {

bool MaskBit(int index) {
    return index >= 0 && index < AUDIO_MAX_SFX;
}

} // namespace

void Audio_SampleMaskSet(uint16_t *mask, int index) {
    if (mask && MaskBit(index))
        mask[index >> 4] = static_cast<uint16_t>(mask[index >> 4] | (1u << (index & 15)));
}

void Audio_SampleMaskClear(uint16_t *mask, int index) {
    if (mask && MaskBit(index))
        mask[index >> 4] = static_cast<uint16_t>(mask[index >> 4] & ~(1u << (index & 15)));
}

void Audio_SampleMaskCopy() {
    std::memcpy(AudioS.activeMask, AudioS.pendingMask, sizeof AudioS.activeMask);
}

const uint16_t *Audio_GetPendingMask() {
    return AudioS.pendingMask;
}

const uint16_t *Audio_GetActiveMask() {
    return AudioS.activeMask;
}

void Audio_LoadSamples(const int32_t *list, void (*callback)(int index)) {
    if (!list)
        return;
    // The list is the caller's: at most one entry per table slot is read, so
    // a list without its -1 cannot run on.
    for (int i = 0; i < AUDIO_MAX_SFX && list[i] != -1; i++) {
        if (callback)
            callback(list[i]);
        Audio_SetSfxBit(AudioS.pendingMask, list[i]);
        Audio_SetSfxBit(AudioS.live, list[i]);
    }
    if (!AudioS.soundOff)
        ZoSoundUpdate(); // the module hears of them now, not at the next frame
}
