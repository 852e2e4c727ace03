// Display layer: vertical-blank interrupt masking. The handlers themselves
// are installed by the display set-up; until then nothing is masked.
#include "ps2video.h"

namespace {

struct VBlankList {
    int installed; // handler in the interrupt chain
    int nest;      // lock nesting count
};

VBlankList vblankStart;
VBlankList vblankEnd;

void Lock(VBlankList &l) {
    if (!l.installed)
        return;
    // Masking itself arrives with the interrupt handlers.
    l.nest++;
}

void Unlock(VBlankList &l) {
    if (!l.installed)
        return;
    l.nest--;
}

} // namespace

void ZoVBlankStartLock() { Lock(vblankStart); }
void ZoVBlankStartUnlock() { Unlock(vblankStart); }
void ZoVBlankEndLock() { Lock(vblankEnd); }
void ZoVBlankEndUnlock() { Unlock(vblankEnd); }

void ZoVBlankLock() {
    ZoVBlankEndLock();
    ZoVBlankStartLock();
}

void ZoVBlankUnlock() {
    ZoVBlankStartUnlock();
    ZoVBlankEndUnlock();
}
