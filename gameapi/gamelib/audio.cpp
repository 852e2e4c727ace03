// The sound-effect table. Nothing fills it yet: every lookup misses and an
// index outside the table plays nothing.
#include "audio.h"

namespace {
constexpr int kSfxCount = 0;
}

int Audio_SfxCount() {
    return kSfxCount;
}

int Audio_FindSfx(const char *) {
    return -1;
}

void Audio_MarkSfxNeeded(int) {}

void Audio_PlaySfxVol(int, const VuVec *, float) {}
