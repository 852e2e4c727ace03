// The unlock state. Its bonus name table has no rows yet, so no bonus has a
// record.
#include "unlock.h"

#include "support.h"

const NameTableRow UnlockBonusNames[] = {{-1, nullptr}};

UnlockState Unlock;

UnlockBonusRecord *UnlockState::Bonus(int id) const {
    if (id < 0 || id >= bonusCount || !bonuses)
        return nullptr;
    return &bonuses[id];
}
