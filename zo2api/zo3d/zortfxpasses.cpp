// The queued-effect passes of each view's effect steps. Only the arc queue
// and the point-light requests exist so far: the arc pass empties its queue
// without drawing, and the light pass does what it does around its drawing.
#include "zortfx.h"
#include "zortfx_local.h"

int ZoRtFxAnyQueued() {
    return ZoRtFxData.arcQueue.count > 0;
}

void ZoRtFxStreakPass(int, const ZoVec *) {}

void ZoRtFxOverlayPass(int) {}

void ZoRtFxSpritePass(int) {}

void ZoRtFxArcPass(int paused) {
    ZoRtFxArcQueue &q = ZoRtFxData.arcQueue;
    if (!paused)
        q.frameCounter++;
    else
        q.count = q.savedCount;
    q.savedCount = ZoRtFxData.strips[0].material ? q.count : 0;
    q.count = 0;
}

void ZoRtFxLightPass(int) {
    ZoRtFxEndLightFrame();
}
