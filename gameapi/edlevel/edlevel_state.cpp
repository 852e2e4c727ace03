#include "gameapi/edlevel/edlevel_state.h"

#include "gameapi/edlevel/edbase.h"
#include "gameapi/edlevel/edclass.h"
#include "gameapi/edlevel/edcontrol.h"
#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/edlevel/edspline.h"

void EdLevelStateReset() {
    EdRegistryReset();
    EdObjectReset();
    EdBlockWriterReset();
    EdDrawReset();
    EdRigidReset();
    EdLevelReset();
    EdControlReset();
    EdClassEditorReset();
    EdSplineReset();
}

const FrameworkServices EdLevelServices = {.library = FWLIB_EDLEVEL, .reset = EdLevelStateReset};
