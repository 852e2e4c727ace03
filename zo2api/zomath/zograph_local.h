#pragma once
// The graph module's state: the shared curve and the current graph's control
// points, under their public zograph... names.
#include "zograph.h"

struct ZoGraphState {
    ZoVec *curvePoints = nullptr; // the shared curve, or null
    int curveCount = 0;
    ZoVec *ctrlPoints = nullptr; // the current graph's control points as (x, y, 0)
};
extern ZoGraphState zograph;

// Back to the start state: no curve (the blocks of one are forgotten, not
// freed).
void ZoGraphStateReset();
