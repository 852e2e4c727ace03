// The networking library's table: its state reset only.
#include "zoapi.h"
#include "zonet.h"
#include "zonet_state.h"

const ZoServices ZoNetServices = {.library = ZOLIB_NET, .reset = ZoNetStateReset};
