// The whole-frame effect sequence run after each view's scene: the queued
// overlay effects, the shadow set-up and pass, the effects' layout and
// full-target passes, and the underwater view, each in scenes of its own.
#include "zorndr.h"
#include "zorndr_local.h"
#include "zortfx.h"

using namespace zorndr;

void ZoRndrFrameEffects(int paused, const ZoVec *viewPosition) {
    // The target the view drew into, read once: the passes change it.
    const int target = ZoRndrGetColourTarget();
    int width = 0, height = 0;
    ZoRndrTargetSize(&width, &height);
    if (ZoRtFxAnyQueued()) {
        ZoRndrBeginScene(target, -2, 0);
        ZoRtFxStreakPass(paused, viewPosition);
        ZoRtFxOverlayPass(paused);
        ZoRtFxSpritePass(paused);
        ZoRtFxArcPass(paused);
        ZoRndrEndScenePlanes(0);
    }
    ZoRndrShadowSetup(paused, viewPosition);
    ZoRtFxLayoutPass(height);
    if (ZoRndrShadowsEnabled())
        ZoRndrShadowPass(paused, target, height);
    ZoRtFxLightPass(paused);
    ZoRtFxFogPass(paused, target, height);
    ZoRndrUnderwaterPass(paused);
    ZoRtFxForgetAreas();
}

// No shadow direction is chosen from the level's lights yet: the records
// keep the parameters' direction.
void ZoRndrShadowSetup(int, const ZoVec *) {}

// The shapes are not drawn yet; the pass's end empties the frame's records.
void ZoRndrShadowPass(int, int, int) {
    rndr.hgobj.shadowCount = 0;
}

// Nothing sets a water line yet, so there is no underwater view to draw.
void ZoRndrUnderwaterPass(int) {}
