// Whether any of the queued-effect passes of a view's effect steps has
// something to draw.
#include "zortfx.h"
#include "zortfx_local.h"

int ZoRtFxAnyQueued() {
    const ZoRtFxState &d = ZoRtFxData;
    int live = 0;
    for (const ZoRtFxSprite &s : d.sprites)
        live = live || s.life != 0;
    return d.streakQueue.count + d.beamQueue.count + live + d.arcQueue.count > 0;
}
