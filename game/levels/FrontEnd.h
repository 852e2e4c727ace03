#pragma once
// The front end's thing.
#include "game/framework/things.h"
#include "game/framework/unlock.h"
#include "game/world/levelviews.h"

class FrontEnd;
extern FrontEnd *TheFrontEnd; // null while none exists

// One gallery of the unlock room: its two text lines and the cursor.
struct UnlockGrid {
    char line1[32], line2[32];
    int32_t column, row; // the cursor, from 0
    int32_t columns, rows;
    int32_t kind; // 1 masks, 2 characters
};

struct FrontEndUnlockRoom {
    int32_t state; // 0 outside, 1 entered, 2 loading, 3 ready
    int32_t mode;  // the interest index: 0 exit, 1 masks, 2 characters
    UnlockGrid characters, masks;
    // Text line 1 (line 0) or 2 (line 1) of the gallery the mode shows; null for neither.
    const char *GetBonusLine(int line) const;
    // The bonus of the character gallery's cursor cell; null when none.
    UnlockBonusRecord *GetCurrentBonus() const;
};

class FrontEnd : public SoleThing<FrontEnd, TheFrontEnd>, public FrontEndView {
  public:
    explicit FrontEnd(LevelRecord *level, int setArgument, PoolRecord *poolTop, uint32_t poolEnd);

    FrontEndUnlockRoom unlockRoom{};
};
