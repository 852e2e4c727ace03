#pragma once
#include <cstdint>
// The renderer's frame end.
typedef void (*ZoRndrCallback)();

// The frame end: waits for render DMA, runs the callback, swaps (shown unless
// target is -3) and starts the next frame's VU1 work. Returns the swap's result.
int ZoRndrFrameEnd(int target, ZoRndrCallback callback);
// Gives the background thread the rest of the frame as a slice; returns its
// budget in scanlines (0: no slice at this rate).
int ZoRndrBackgroundSlice();
extern int ZoRndrClearRequest; // debug: clear video memory to magenta at the next frame end
extern uint32_t ZoRndrSwayClock;
extern int ZoRndrSwayPause;
// The render stream data batches are appended to (null while none is open);
// its second word is the write position.
extern uint32_t *ZoRndrStream;
