// Whether any of the queued-effect passes of a view's effect steps has
// something to draw.
#include "zortfx.h"
#include "zortfx_local.h"

int ZoRtFxAnyQueued() {
    return ZoRtFxData.arcQueue.count + ZoRtFxData.beamQueue.count > 0;
}

void ZoRtFxStreakPass(int, const ZoVec *) {}

void ZoRtFxSpritePass(int) {}
