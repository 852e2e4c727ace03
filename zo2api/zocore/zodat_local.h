#pragma once
// Inside the archive module: the directory as read from the file.
#include "zodat.h"

// Fills the record's directory fields from size bytes read from the file
// (entry offsets get base added). Counts, name offsets, child and sibling
// indices and entry fields are checked first; a bad directory is refused
// with a warning and 0, else 1. Node names become addresses in place.
int ZoDatParseDirectory(ZoDat *archive, void *directory, int size, int base);

// The archive module's state; ZoDatBaseOffset and ZoFileLock name two of its
// fields.
struct ZoDatState {
    int baseOffset = 0;       // where the archive begins inside its file
    int32_t fileLock = 0;     // the file layer's lock word
    ZoDat *current = nullptr; // the archive names are looked up in, or null
    ZoDatSlot slots[ZODAT_SLOTS] = {};
};
extern ZoDatState zodat;

// Back to the start state.
void ZoDatStateReset();
