// The math library's table: its state reset only.
#include "zoapi.h"
#include "zomath.h"
#include "zomath_state.h"

const ZoServices ZoMathServices = {.library = ZOLIB_MATH, .reset = ZoMathStateReset};
