#pragma once
// Inside the archive module: the directory as read from the file.
#include "zodat.h"

// Fills the record's directory fields from size bytes read from the file
// (entry offsets get base added). Counts, name offsets, child and sibling
// indices and entry fields are checked first; a bad directory is refused
// with a warning and 0, else 1. Node names become addresses in place.
int ZoDatParseDirectory(ZoDat *archive, void *directory, int size, int base);
