// The player's progress record: completed and open levels, the lock records
// of masks and characters, and the queue of changes waiting to be shown.
#include <cstring>

#include "things.h"
#include "gamesys.h"
#include "lev.h"
#include "unlock.h"
#include "zoerror.h"

namespace {
// Keeps the lock records, the completed levels and the open levels in step with each other after
// each change. A lock change enters through SetPart, which writes it at once or queues it, and
// ApplyPending later replays the queue through that same method. A finished level is stored at
// once or parked as one id in pendingLevel; either way the open levels are rebuilt before the
// completed count is taken.
void Recompute(LockRecord *r) {
    r->locked = 0;
    // Parts past partCount do not count: parts {1, 1, 0} are unlocked with a partCount of 2 and
    // locked with 3.
    int n = r->partCount > 5 ? 5 : r->partCount;
    for (int i = 0; i < n; i++)
        if (r->parts[i] == 0)
            r->locked = 1;
}

bool ValidLevelId(int id) {
    // Id 0 is no level: unlockBy uses it for open from the start, pendingLevel for nothing
    // pending.
    return id > 0 && id < UNLOCK_LEVEL_IDS;
}
} // namespace

void UnlockReset() {
    // The bonus table is attached once at program start, so its pointer and count must survive the
    // memset; otherwise Bonus would return null for each id.
    UnlockBonusRecord *bonuses = Unlock.bonuses;
    int bonusCount = Unlock.bonusCount;
    std::memset(static_cast<void *>(&Unlock), 0, sizeof Unlock);
    Unlock.bonuses = bonuses;
    Unlock.bonusCount = bonusCount;
}

LockRecord *UnlockState::GetRecord(int grid, int row, int column) {
    if (grid == UNLOCK_GRID_CHARACTERS && row >= 0 && row < UNLOCK_CHAR_ROWS && column >= 0 &&
        column < UNLOCK_CHAR_ROWS)
        return &characters[row][column];
    if (grid == UNLOCK_GRID_MASKS && row >= 0 && row < UNLOCK_MASK_ROWS && column >= 0 &&
        column < UNLOCK_MASK_ROWS)
        return &masks[row][column];
    ZO_WARNING("unlock record %d (%d, %d) out of range", grid, row, column);
    return nullptr;
}

int UnlockState::SetPart(int grid, int row, int column, int part, int value, int apply,
                         UnlockResult *out) {
    LockRecord *r = GetRecord(grid, row, column);
    if (!r || part < 0 || part >= 5)
        return 0;
    // With 20 entries already waiting, a deferred change falls through and is applied at once
    // instead of being lost.
    if (!apply && queueCount < UNLOCK_QUEUE_MAX) {
        queue[queueCount++] = {grid, column, row, part, value};
        return 0;
    }
    r->parts[part] = value;
    // Read before Recompute overwrites it: the result is 1 only for the change that turns a locked
    // record into an unlocked one.
    int wasLocked = r->locked;
    Recompute(r);
    if (r->locked || !wasLocked)
        return 0;
    // Row 2, column 3 gives 15 for a character and 23 for a mask.
    if (out)
        *out = {grid, grid == UNLOCK_GRID_CHARACTERS ? row * UNLOCK_CHAR_ROWS + column
                                                     : row * UNLOCK_MASK_ROWS + column};
    return 1;
}

void UnlockState::SetAllParts(LockRecord *r, int locked) {
    if (!r)
        return;
    for (int i = 0; i < r->partCount && i < 5; i++)
        r->parts[i] = !locked;
    Recompute(r);
}

void UnlockState::SetAllPartsAt(int grid, int row, int column, int locked) {
    SetAllParts(GetRecord(grid, row, column), locked);
}

void UnlockState::SetRecordParts(int grid, int row, int column, int partCount, int locked) {
    LockRecord *r = GetRecord(grid, row, column);
    if (!r)
        return;
    // The clamp keeps partCount within parts[5] and above 0, as a record without parts would
    // compute as unlocked.
    r->partCount = partCount < 1 ? 1 : partCount > 5 ? 5 : partCount;
    SetAllParts(r, locked);
}

int UnlockState::CountPartsSet(const LockRecord *r) {
    int n = 0;
    for (int i = 0; r && i < r->partCount && i < 5; i++)
        n += r->parts[i] != 0;
    return n;
}

UnlockQueueEntry *UnlockState::NextQueued(int grid) {
    // A grid outside 0 to 2 rewinds the three cursors, which is how a new walk over the queue
    // begins.
    if (grid < 0 || grid > 2) {
        queueCursor[0] = queueCursor[1] = queueCursor[2] = 0;
        return nullptr;
    }
    for (int i = queueCursor[grid]; i < queueCount; i++)
        if (queue[i].grid == grid) {
            queueCursor[grid] = i + 1;
            return &queue[i];
        }
    // Parked at the end, so an entry queued later is still found by the next call.
    queueCursor[grid] = queueCount;
    return nullptr;
}

int UnlockState::ApplyQueuedEntry(const UnlockQueueEntry *e, UnlockResult *out, int *oldValue) {
    LockRecord *r = e ? GetRecord(e->grid, e->row, e->column) : nullptr;
    if (!r || e->part < 0 || e->part >= 5) {
        if (oldValue)
            *oldValue = 0;
        return 0;
    }
    // Taken before SetPart overwrites the part.
    if (oldValue)
        *oldValue = r->parts[e->part];
    // Applied directly, so the entry is not queued again while ApplyPending walks the queue.
    return SetPart(e->grid, e->row, e->column, e->part, e->value, 1, out);
}

void UnlockState::SetLevelComplete(int id, int value, int apply) {
    if (!apply) {
        pendingLevel = id;
        return;
    }
    if (ValidLevelId(id))
        completed[id] = value;
    UpdateUnlockedLevels();
    CountCompletedLevels();
}

void UnlockState::ApplyPendingLevel() {
    if (!pendingLevel)
        return;
    if (ValidLevelId(pendingLevel))
        completed[pendingLevel] = 1;
    UpdateUnlockedLevels();
    CountCompletedLevels();
    pendingLevel = 0;
}

void UnlockState::ApplyPending() {
    ApplyPendingLevel();
    for (int i = 0; i < queueCount; i++)
        ApplyQueuedEntry(&queue[i], nullptr, nullptr);
    queueCount = 0;
}

void UnlockState::ApplyPendingAfterLoad() {
    if (ThingsFind(QF_FRONTEND))
        return; // the front end applies them on its first update
    ApplyPending();
}

void UnlockState::UpdateUnlockedLevels() {
    const LevelList *list = GameSys.levelList;
    // Built apart from unlocked, which still holds the former state that shows which levels are
    // newly open.
    int32_t open[UNLOCK_LEVEL_IDS] = {};
    int count = list ? (list->count < LEVELLIST_MAX ? list->count : LEVELLIST_MAX) : 0;
    for (int i = 0; list && i < LEVELLIST_MAX; i++) {
        int c = list->completeId[i], u = list->unlockBy[i];
        if (!ValidLevelId(c))
            continue;
        // With unlockBy 7 the level opens once completed[7] is set; if several entries share an
        // id, one that passes is enough.
        if (u == 0 || (ValidLevelId(u) && completed[u]))
            open[c] = 1;
    }
    for (int id = 1; id < UNLOCK_LEVEL_IDS; id++) {
        if (open[id] && !unlocked[id] && newLevelCount < UNLOCK_NEWLEVELS_MAX)
            for (int i = 0; i < count && newLevelCount < UNLOCK_NEWLEVELS_MAX; i++)
                if (list->completeId[i] == id)
                    newLevels[newLevelCount++] = i;
        unlocked[id] = open[id];
    }
    unlocked[0] = 1;
}

void UnlockState::CountCompletedLevels() {
    completedCount = 0;
    for (int id = 1; id < UNLOCK_LEVEL_IDS; id++)
        completedCount += completed[id] != 0;
}

void UnlockState::Reset() {
    UnlockReset();
    UpdateUnlockedLevels();
    // The update above has just listed the starting levels as new, so the list is emptied after
    // it.
    newLevelCount = 0;
    for (int32_t &s : characterSwitch)
        s = 1;
    for (auto &row : masks)
        for (LockRecord &r : row)
            r = {1, {}, 1};
    for (auto &row : characters)
        for (LockRecord &r : row)
            r = {1, {}, 5};
    for (int32_t &h : hintCounters)
        h = 1000;
}
