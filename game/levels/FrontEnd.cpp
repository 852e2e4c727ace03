// The front end's thing.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added; the unlock room answers the
// interface's questions about its galleries.
#include "FrontEnd.h"

FrontEnd *TheFrontEnd;

FrontEnd::FrontEnd(LevelRecord *, int, PoolRecord *, uint32_t) : SoleThing(this, QF_FRONTEND) {
    unlockRoom.characters = {"Line 1", "Line 2", 0, 0, 6, 6, 2};
    unlockRoom.masks = {"Line 1", "Line 2", 0, 0, 10, 10, 1};
}

const char *FrontEndUnlockRoom::GetBonusLine(int line) const {
    const UnlockGrid *g = mode == 1 ? &masks : mode == 2 ? &characters : nullptr;
    if (!g)
        return nullptr;
    return line == 0 ? g->line1 : g->line2;
}

UnlockBonusRecord *FrontEndUnlockRoom::GetCurrentBonus() const {
    return Unlock.Bonus(characters.row * characters.columns + characters.column);
}
