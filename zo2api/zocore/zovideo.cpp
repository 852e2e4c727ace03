// Video and swap modes: the mode fixes the field rate, the swap mode how many
// fields one picture stays up, and the two together the frame rate.
#include "zoapi.h"
#include "zoerror.h"

void ZoVideoSetMode(int mode) {
    ZoFrame.videoMode = mode;
    switch (mode) {
    case 2:
    case 5:
    case 6:
        ZoFrame.fiftyHz = 0;
        break;
    case 3:
    case 4:
        ZoFrame.fiftyHz = 1;
        break;
    default:
        ZO_ERROR("Unknown video mode.");
    }
}

int ZoVideoGetMode() {
    return ZoFrame.videoMode;
}

int ZoVideoSetSwapMode(int mode) {
    const int previous = ZoFrame.swapMode;
    ZoFrame.swapMode = mode;
    switch (mode) {
    case 1:
    case 2:
    case 5:
        ZoFrame.frameRate = ZoFrame.fiftyHz ? 50.0f : 60.0f;
        break;
    case 3:
    case 4:
        ZoFrame.frameRate = ZoFrame.fiftyHz ? 25.0f : 30.0f;
        break;
    default:
        ZO_ERROR("Unknown video swap mode.");
    }
    if (ZoPlatform.swapModeHw)
        ZoPlatform.swapModeHw(mode);
    return previous;
}
