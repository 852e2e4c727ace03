// The renderer's frame end: the swap and the hand-over to VU1.
#include "zorndr.h"

#include "ps2dma.h"
#include "ps2video.h"
#include "zoapi.h"
#include "zomath.h"
#include "zothread.h"

int ZoRndrClearRequest;
uint32_t ZoRndrSwayClock;
int ZoRndrSwayPause;

namespace {
ZoTime swapStamp;
uint32_t swapLines;
} // namespace

int ZoRndrBackgroundSlice() {
    const int lines = ZoVideoLinesSinceSwap();
    int target;
    if (ZoFrame.frameRate == 60.0f)
        target = 255;
    else if (ZoFrame.frameRate == 50.0f)
        target = 305;
    else if (ZoFrame.frameRate == 30.0f)
        target = 480;
    else if (ZoFrame.frameRate == 25.0f)
        target = 580;
    else
        return 0;
    const int budget = target - lines > 20 ? target - lines : 20;
    bgProcRunSlice(budget);
    return budget;
}

int ZoRndrFrameEnd(int target, ZoRndrCallback callback) {
    const int inVBlank = ZoVideoInVBlank();
    ZoVideoSwapOnVBlankEnd();
    if (!inVBlank)
        ZoRndrBackgroundSlice();
    while (ZoDmaVif1Poll()) {
    }
    if (callback)
        callback();
    if (ZoFrame.swapMode == 5) {
        if (ZoFrame.fiftyHz)
            ZoVideoFrameTime(290, 290, 1);
        else
            ZoVideoFrameTime(240, 240, 0);
    }
    const int result = ZoVideoSwap(target != -3);
    ZoTimeGet(&swapStamp);
    swapLines = ZoTimerRead(1);
    if (ZoRndrClearRequest) {
        ZoRndrClearRequest = 0;
        ZoVideoClearVram(255, 0, 255);
    }
    if (!ZoRndrSwayPause)
        ZoRndrSwayClock++;
    return result;
}
