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

struct VuMtx;
struct ZoVec;
// The camera's hand-over to the renderer: heading (65536 per turn) and the
// world-to-screen, clip and guard clip matrices the camera packets carry.
void ZoRndrSetViewHeading(int heading);
int ZoRndrGetViewHeading();
void ZoRndrSetViewMatrices(const VuMtx *worldScreen, const VuMtx *clip, const VuMtx *guard);
const VuMtx *ZoRndrGetViewMatrix(int which); // 0 world-screen, 1 clip, 2 guard clip
// Specular state for the current camera; null keeps the stored eye or light.
void ZoRndrSetSpecular(const ZoVec *eye, const ZoVec *light);
void ZoRndrStatCameraChange();
int ZoRndrStatCameraChanges(); // camera changes counted since start
