#pragma once
// The unlock state: the unlock bonuses by name and their two texts.
#include <cstdint>

struct NameTableRow;
extern const NameTableRow UnlockBonusNames[]; // ended by a row with a null name

constexpr int UNLOCKBONUS_TEXT = 64;
struct UnlockBonusRecord {
    char text1[UNLOCKBONUS_TEXT];
    char text2[UNLOCKBONUS_TEXT];
};

// One record per row of UnlockBonusNames.
struct UnlockState {
    UnlockBonusRecord *bonuses;
    int bonusCount;
    // The bonus's record of that id, null when the table has none.
    UnlockBonusRecord *Bonus(int id) const;
};
extern UnlockState Unlock;
