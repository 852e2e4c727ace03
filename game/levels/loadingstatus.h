#pragma once
// The loading screen's status page: the unlocks a level earned, played out
// one notice at a time.

// What the notices name.
struct LoadingStatusState {
    int lastMask;  // row x 10 + column of the last unlocked mask; -1 none
    int lastLevel; // level-list index of the last opened level; -1 none
};
extern LoadingStatusState LoadingStatus;
void LoadingStatusReset();

// Runs unlock step *step (0 masks, 1 characters, 2 the completed level, 3
// the opened levels) and moves *step on; the seconds until the next step.
float LoadingUnlockStep(int *step);
