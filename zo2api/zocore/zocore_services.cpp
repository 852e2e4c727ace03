// The foundation's own table: its state reset only.
#include "zoapi.h"
#include "zocore_state.h"

const ZoServices ZoCoreServices = {.library = ZOLIB_CORE, .reset = ZoCoreStateReset};
