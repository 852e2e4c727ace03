#pragma once
// State of the viewport shared by its portable half and the console's
// matrix and scale builder.
#include "zomath.h"
#include "zoviewport.h"

struct ZoViewportState {
    ZoViewport current, defaults;
    VuMtx matrix; // the viewport matrix, rebuilt by ZoViewportUpdate
    int changed;  // set by every write of the current record
};
extern ZoViewportState ZoViewportData;
