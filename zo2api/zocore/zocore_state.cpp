// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zocore_state.h"

#include "ps2/ps2mc_local.h"
#include "ps2/zothread_local.h"
#include "ps2/zotime_ps2_local.h"
#include "zoapi_local.h"
#include "zodat_local.h"
#include "zodll_local.h"
#include "zoerror_local.h"
#include "zofile_local.h"
#include "zofiletype_local.h"
#include "zofpar_local.h"
#include "zomem_local.h"
#include "zomemfile_local.h"
#include "zomemhi_local.h"
#include "zostring_local.h"
#include "zostrtab_local.h"
#include "zotime_local.h"

void ZoCoreStateReset() {
    ZoErrorStateReset();
    ZoMemStateReset();
    ZoMemHiStateReset();
    ZoStringStateReset();
    ZoFileStateReset();
    ZoFilePs2StateReset();
    ZoFileTypeStateReset();
    ZoMemFileStateReset();
    ZoDatStateReset();
    ZoMcStateReset();
    ZoFParStateReset();
    ZoStrTabStateReset();
    ZoDllStateReset();
    ZoThreadStateReset();
    ZoTimeStateReset();
    ZoTimePs2StateReset();
    ZoApiStateReset();
}
