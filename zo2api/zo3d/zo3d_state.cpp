// The modules' resets, in a fixed order: a module's reset never depends on
// another module of this library having been reset first.
#include "zo3d_state.h"

#include "ps2/zo3d_ps2_state.h"
#include "zoanim_local.h"
#include "zoanimbuf_local.h"
#include "zoanimv3_local.h"
#include "zocamera_local.h"
#include "zodebugdraw_local.h"
#include "zodlist_local.h"
#include "zofpatch_local.h"
#include "zofxmtl_local.h"
#include "zogobj_local.h"
#include "zogscn_local.h"
#include "zohtml_local.h"
#include "zomtl_local.h"
#include "zonoise_local.h"
#include "zonormalmap_local.h"
#include "zoprelit_local.h"
#include "zoportal_local.h"
#include "zoqfnt_local.h"
#include "zortblur_local.h"
#include "zortfx_local.h"
#include "zortfxrain_local.h"
#include "zoscreencopy_local.h"
#include "zospecial_local.h"
#include "zosphere_local.h"
#include "zotex_local.h"
#include "zotexanm_local.h"
#include "zotimebar_local.h"
#include "zoviewport_local.h"
#include "zovis_local.h"

// Returns the library's static records to their start values by calling one reset per module;
// Zo3dServices hands this function out as its reset entry. The resets shown, for the sphere and
// for animation, go through Zo3dStateRenew, which rebuilds a record where it lies, so references
// into it stay bound. Such a renewal runs no destructor and frees nothing: pointers held in the
// record are simply dropped. A new module with static state needs its call here, or its old values
// survive an engine reset.
void Zo3dStateReset() {
    ZoDlistModuleReset();
    ZoSpecialModuleReset();
    ZoCameraModuleReset();
    ZoViewportModuleReset();
    ZoVisModuleReset();
    ZoPortalModuleReset();
    ZoTimeBarModuleReset();
    ZoDebugDrawModuleReset();
    ZoQFntModuleReset();
    ZoTexAnimModuleReset();
    ZoHtmlModuleReset();
    ZoGScnModuleReset();
    ZoGobjModuleReset();
    ZoMtlModuleReset();
    ZoFxMtlModuleReset();
    ZoTexModuleReset();
    ZoNormalMapModuleReset();
    ZoScreenCopyModuleReset();
    ZoRtFxModuleReset();
    ZoRtFxRainModuleReset();
    ZoRtBlurModuleReset();
    ZoAnimModuleReset();
    ZoAnimBufferModuleReset();
    ZoAnimV3ModuleReset();
    ZoFPatchModuleReset();
    ZoNoiseModuleReset();
    ZoPrelitModuleReset();
    ZoSphereModuleReset();
    Zo3dPs2StateReset();
}
