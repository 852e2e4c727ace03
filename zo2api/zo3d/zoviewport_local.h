#pragma once
// State of the viewport shared by its portable half and the console's
// matrix and scale builder: the module's record.
#include "zomath.h"
#include "zoviewport.h"

struct ZoViewportState {
    ZoViewport current = {}, defaults = {};
    VuMtx matrix = ZoMtxIdentityConst; // the viewport matrix, rebuilt by ZoViewportUpdate
    int changed = 1;                   // set by every write of the current record
    ZoScreenWindow window = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // ZoViewportWindow
};
extern ZoViewportState ZoViewportData;
// The start state, as before start-up: neutral window, empty records.
// ZoViewportReset is the current record's return to the defaults.
void ZoViewportModuleReset();
