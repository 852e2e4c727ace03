#pragma once
// The unlock state: the unlock bonuses by name and their two texts.
#include <cstdint>

struct NameTableRow;
extern const NameTableRow UnlockBonusNames[]; // ended by a row with a null name

constexpr int UNLOCK_BONUSES = 36; // one per unlockable character id
constexpr int UNLOCKBONUS_TEXT = 32;
struct UnlockBonusRecord {
    char text1[UNLOCKBONUS_TEXT]; // the description key
    char text2[UNLOCKBONUS_TEXT];
};
static_assert(sizeof(UnlockBonusRecord) == 64, "two 32-character texts");
// Empties every bonus record's texts (what the configuration filled).
void UnlockBonusReset();

// An unlockable mask or character and its collected parts.
struct LockRecord {
    int32_t locked; // 1 while one of the counted parts is 0
    int32_t parts[5];
    int32_t partCount; // 1-5
};

constexpr int UNLOCK_GRID_MASKS = 0, UNLOCK_GRID_CHARACTERS = 1;
constexpr int UNLOCK_CHAR_ROWS = 6, UNLOCK_MASK_ROWS = 10;
constexpr int UNLOCK_LEVEL_IDS = 48;
constexpr int UNLOCK_QUEUE_MAX = 20;
constexpr int UNLOCK_HINTS = 24;
constexpr int UNLOCK_NEWLEVELS_MAX = 50;

struct UnlockQueueEntry {
    int32_t grid, column, row, part, value;
};
struct UnlockResult {
    int32_t grid, index; // index: row x 6 + column (characters), row x 10 + column (masks)
};

// The player's progress for the whole run, and the bonus records (one per
// row of UnlockBonusNames).
struct UnlockState {
    UnlockBonusRecord *bonuses;
    int bonusCount;
    // The bonus's record of that id, null when the table has none.
    UnlockBonusRecord *Bonus(int id) const;

    LockRecord characters[UNLOCK_CHAR_ROWS][UNLOCK_CHAR_ROWS];
    LockRecord masks[UNLOCK_MASK_ROWS][UNLOCK_MASK_ROWS];
    int32_t completed[UNLOCK_LEVEL_IDS];
    int32_t unlocked[UNLOCK_LEVEL_IDS];
    int32_t abilityUpgrade[6];
    int32_t weaponUpgrade[6];
    int32_t characterSwitch[7];
    int32_t queueCount;
    int32_t completedCount;
    UnlockQueueEntry queue[UNLOCK_QUEUE_MAX];
    int32_t pendingLevel;
    int32_t queueCursor[3];
    int32_t hintCounters[UNLOCK_HINTS];
    // The level-list indices of levels opened since the list was emptied,
    // which the loading screen shows last first.
    int32_t newLevels[UNLOCK_NEWLEVELS_MAX];
    int32_t newLevelCount;

    void Reset();
    // Null for a grid, row or column outside its table.
    LockRecord *GetRecord(int grid, int row, int column);
    int SetPart(int grid, int row, int column, int part, int value, int apply, UnlockResult *out);
    static void SetAllParts(LockRecord *record, int locked);
    void SetAllPartsAt(int grid, int row, int column, int locked);
    void SetRecordParts(int grid, int row, int column, int partCount, int locked);
    static int CountPartsSet(const LockRecord *record);
    UnlockQueueEntry *NextQueued(int grid);
    int ApplyQueuedEntry(const UnlockQueueEntry *entry, UnlockResult *out, int *oldValue);
    void SetLevelComplete(int id, int value, int apply);
    void ApplyPendingLevel();
    void ApplyPending();
    void ApplyPendingAfterLoad();
    void UpdateUnlockedLevels();
    void CountCompletedLevels();
};
extern UnlockState Unlock;
void UnlockReset(); // the whole record zero, as at program start
