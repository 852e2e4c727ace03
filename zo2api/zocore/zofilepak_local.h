#pragma once
// Inside the file layer: the checks a pack gets once its bytes are in memory.
#include "zofilepak.h"

// Steps after the load: size word, version, checksum (versions 2 and 3; the
// word stays 0 after a good check), refusal flag, and the layout (entry
// table, names and data inside the pack; data in table order, after the
// names; power-of-two alignments). The pack, or null with a report.
ZoFilePak *ZoFilePakCheck(void *pak, int loaded);
