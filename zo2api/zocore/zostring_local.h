#pragma once
// The string module's state.

struct ZoStringState {
    int strCmpCount = 0; // ZoStrCmpCounted's running count of equal pairs
};
extern ZoStringState zostring;

// Back to the start state.
void ZoStringStateReset();
