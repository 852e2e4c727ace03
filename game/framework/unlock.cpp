// The unlock state and the unlockable characters by name: id = family x 6 +
// colour, one bonus record per id, filled by the configuration's UNLOCKBONUS
// lines before the game manager resets the rest of the state.
#include "unlock.h"

#include "support.h"

const NameTableRow UnlockBonusNames[] = {
    {0, "Skarel Red"},     {1, "Skarel Blue"},    {2, "Skarel Green"},   {3, "Skarel White"},
    {4, "Skarel Brown"},   {5, "Skarel Black"},   {6, "Threnix Red"},    {7, "Threnix Blue"},
    {8, "Threnix Green"},  {9, "Threnix White"},  {10, "Threnix Brown"}, {11, "Threnix Black"},
    {12, "Mordesh Red"},   {13, "Mordesh Blue"},  {14, "Mordesh Green"}, {15, "Mordesh White"},
    {16, "Mordesh Brown"}, {17, "Mordesh Black"}, {18, "Boss1 Red"},     {19, "Boss1 Blue"},
    {20, "Boss1 Green"},   {21, "Boss1 White"},   {22, "Boss1 Brown"},   {23, "Boss1 Black"},
    {24, "Boss2 Red"},     {25, "Boss2 Blue"},    {26, "Boss2 Green"},   {27, "Boss2 White"},
    {28, "Boss2 Brown"},   {29, "Boss2 Black"},   {30, "Boss3 Red"},     {31, "Boss3 Blue"},
    {32, "Boss3 Green"},   {33, "Boss3 White"},   {34, "Boss3 Brown"},   {35, "Boss3 Black"},
    {-1, nullptr}};

namespace {
UnlockBonusRecord BonusRecords[UNLOCK_BONUSES];

UnlockState Initial() {
    UnlockState s{};
    s.bonuses = BonusRecords;
    s.bonusCount = UNLOCK_BONUSES;
    return s;
}
} // namespace

UnlockState Unlock = Initial();

void UnlockBonusReset() {
    for (UnlockBonusRecord &r : BonusRecords)
        r = UnlockBonusRecord{};
}

UnlockBonusRecord *UnlockState::Bonus(int id) const {
    if (id < 0 || id >= bonusCount || !bonuses)
        return nullptr;
    return &bonuses[id];
}
