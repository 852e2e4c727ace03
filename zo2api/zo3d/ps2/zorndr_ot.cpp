// The ordering table of depth-sorted triangle blocks. Until a table is made
// (ZoRndrOtInit) no item is ever added, so a flush has nothing to draw.
#include "zorndr.h"

void ZoRndrOtFlush() {}
