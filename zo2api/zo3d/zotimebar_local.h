#pragma once
// Time bars' state: the set table, the switches and the drawers' counters.
#include "zotimebar.h"

struct ZoTimeBarState {
    int display = 0; // ZoTimeBarDisplay
    int style = 1;   // ZoTimeBarStyle
    ZoTimeBarSet *sets[ZOTIMEBAR_SETS] = {};
    int enabled = 0;                // nothing is timed before ZoTimeBarInit
    int countdown[2] = {1, 1};      // window countdowns per drawer: columns, rows
    int scaleFrames = 2;            // the scale bar: frames across
    int scaleUp = 0, scaleDown = 0; // and its counters
};
extern ZoTimeBarState ZoTimeBarData;
// The start state, as before start-up: no sets (nothing is freed), not
// enabled. ZoTimeBarShutdown destroys the sets first.
void ZoTimeBarModuleReset();
