// The queued-effect passes of each view's effect steps. Only the arc queue
// and the point-light requests exist so far: the arc pass empties its queue
// without drawing, and the light pass does what it does around its drawing.
#include "zortfx.h"
#include "zortfx_local.h"

int ZoRtFxAnyQueued() {
    return ZoRtFxData.arcQueue.count + ZoRtFxData.beamQueue.count > 0;
}

void ZoRtFxStreakPass(int, const ZoVec *) {}

void ZoRtFxSpritePass(int) {}

void ZoRtFxLightPass(int) {
    ZoRtFxEndLightFrame();
}
