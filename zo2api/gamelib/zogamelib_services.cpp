// The engine's game library's table: its state reset only. The framework's
// hooks start null.
#include "zoapi.h"
#include "zogamelib.h"
#include "zogamelib_state.h"

ZoGameLibFrameworkHooks ZoGameLibFramework = {};

const ZoServices ZoGameLibServices = {.library = ZOLIB_GAMELIB, .reset = ZoGameLibStateReset};
