#pragma once
// The extension table's state; ZoFileExtensions names its rows.
#include "zofiletype.h"

struct ZoFileTypeState {
    ZoFileExtension extensions[ZOFILE_EXTENSION_ROWS] = {};
    bool ready = false; // the table is filled
    int rows = 0;       // rows in use
};
extern ZoFileTypeState zofiletype;

// Back to the start state.
void ZoFileTypeStateReset();
