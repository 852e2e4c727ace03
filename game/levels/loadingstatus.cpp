// The loading screen's unlock steps over the unlock state.
#include "loadingstatus.h"

#include "LoadingScreen.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/unlock.h"

// Plays out queued unlocks one call at a time, with the caller holding the step number and waiting
// the returned seconds. Steps 0 and 1 each drain one queue, step 2 applies the pending level, and
// step 3 reports opened levels and is not left again. LoadingStatus keeps the latest mask and
// level for the notices.
LoadingStatusState LoadingStatus = {-1, -1};

void LoadingStatusReset() {
    LoadingStatus = {-1, -1};
}

namespace {
constexpr int kCharacterSlot = 9, kMaskSlot = 10, kLevelSlot = 11;
constexpr float kPartSeconds = 0.5f, kNoticeSeconds = 2.5f;

// Shows the slot's notice; false when the page lacks that window.
bool Notice(int slot) {
    GUIWindow *w = Loading.windows[slot];
    if (!w)
        return false;
    w->SetState(1);
    return true;
}
} // namespace

float LoadingUnlockStep(int *step) {
    switch (*step) {
    case 0:
    case 1: {
        int grid = *step;
        UnlockQueueEntry *e = Unlock.NextQueued(grid);
        if (!e) {
            (*step)++;
            return 0.0f;
        }
        UnlockResult out{-1, -1};
        int old = 0;
        float next = 0.0f;
        int opened = Unlock.ApplyQueuedEntry(e, &out, &old);
        // A shown notice overrides this shorter wait: 2.5 seconds with the window present, 0.5
        // without it.
        if (old == 0)
            next = kPartSeconds;
        if (opened) {
            if (grid == UNLOCK_GRID_MASKS)
                LoadingStatus.lastMask = out.index;
            if (Notice(grid == UNLOCK_GRID_MASKS ? kMaskSlot : kCharacterSlot))
                next = kNoticeSeconds;
        }
        return next;
    }
    case 2:
        Unlock.ApplyPendingLevel();
        *step = 3;
        return 0.0f;
    default:
        if (Unlock.newLevelCount > 0) {
            // Entries come off the end: a count of 2 reads element 1 and leaves 1. The entry is
            // used up even if the window is missing.
            LoadingStatus.lastLevel = Unlock.newLevels[--Unlock.newLevelCount];
            if (Notice(kLevelSlot))
                return kNoticeSeconds;
        }
        return 0.0f;
    }
}
