// The platform layer's table: on registering it lends the foundation its
// vertical-blank masking, pads and packet tag; its reset is the layer's
// state reset.
#include "ps2api.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zoapi.h"
#include "zopad.h"
#include "zops2_state.h"

ZoPs2RndrHooks ZoPs2Rndr;

namespace {

void Attach() {
    ZoPlatform.vblankLock = ZoVBlankLock;
    ZoPlatform.vblankUnlock = ZoVBlankUnlock;
    ZoPlatform.inVBlank = ZoVideoInVBlank;
    ZoPlatform.swapModeHw = ZoVideoSwapModeHw;
    ZoPlatform.padOpen = ZoPadPlatformOpen;
    ZoPlatform.padInit = ZoPadPlatformInit;
    ZoPlatform.padClose = ZoPadPlatformClose;
    ZoPlatform.openTag = &ZoDmaOpenTag;
    ZoPlatform.openGifTag = &ZoGifOpenTag;
}

} // namespace

const ZoServices ZoPs2Services = {.library = ZOLIB_PS2, .attach = Attach, .reset = ZoPs2StateReset};
