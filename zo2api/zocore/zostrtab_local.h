#pragma once
// The string table's state: the loaded table; ZoStringTableVerbose names its
// report switch.
#include "zostrtab.h"

struct ZoStrTabState {
    int verbose = -1;                      // non-zero: the plain loader prints each entry
    ZoStringTableEntry *entries = nullptr; // in the caller's buffer
    int entryCount = 0;
    int lineCount = 0; // entries the table has room for
};
extern ZoStrTabState zostrtab;

// Back to the start state.
void ZoStrTabStateReset();
