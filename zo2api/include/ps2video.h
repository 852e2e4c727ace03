#pragma once
// The display layer: interrupt handlers and vertical-blank callbacks, the
// display set-up in video memory, the buffer swap, screenshots and capture.
#include <cstdint>

#include "zoapi.h"

// ---- Interrupts and vertical-blank callbacks ----------------------------

struct ZoVBlankCallback {
    ZoVBlankCallback *next, *prev;
    int (*function)(); // non-zero stops the walk for this blank
    int priority;      // ascending; equal priorities keep their order of adding
};

typedef void (*ZoDmaKindHandler)(uint32_t tagAddress);
typedef void (*ZoVideoWaitFn)(void *user);

extern volatile int &ZoVideoVBlankCount;
extern ZoTime &ZoVideoRenderDmaStart;    // stamp of the render chain's start
extern ZoTime &ZoVideoRenderDmaDuration; // its last duration
// Tags of kinds 27 and 28 (never set by the engine).
extern ZoDmaKindHandler (&ZoDmaKindHandlers)[2];

void ZoVideoInstallHandlers();
void ZoVideoRemoveHandlers();
int ZoVideoHandlersInstalled(); // 1 from the install until the removal
void ZoVBlankStartAdd(ZoVBlankCallback *node);
void ZoVBlankStartRemove(ZoVBlankCallback *node);
void ZoVBlankEndAdd(ZoVBlankCallback *node);
void ZoVBlankEndRemove(ZoVBlankCallback *node);
// A handler of every vertical blank (its start), in the list by priority.
void ZoVBlankAddHandler(ZoVBlankCallback *node);
void ZoVBlankRemoveHandler(ZoVBlankCallback *node);

// Nested masking of one interrupt, once its handler is installed.
void ZoVBlankStartLock();
void ZoVBlankStartUnlock();
void ZoVBlankEndLock();
void ZoVBlankEndUnlock();
void ZoVBlankLock();   // end, then start
void ZoVBlankUnlock(); // start, then end

void ZoVideoPushWaitCallback(ZoVideoWaitFn fn, void *user);
void ZoVideoPopWaitCallback();
void ZoVideoRunWaitCallback();
int ZoVideoInVBlank();
int ZoVideoSwapOnVBlankBegin();
void ZoVideoSwapOnVBlankEnd();
int ZoVideoLinesSinceSwap();
uint32_t ZoVideoTimer0();
int ZoVideoGetField();
void ZoVideoSetField(int field);
void ZoVideoSetDisplayField(int field); // the field the display shows next

// ---- Display set-up and swap -------------------------------------------

struct ZoVideoState {
    int videoMode;
    int width, height;
    int centreX, centreY;
    uint32_t maxDepth;
    int drawPsm, dispPsm, depthPsm;
    int linesPerFrame;
    int refreshRate;
    int frameMode;
    uint32_t buf0Page, buf1Page, depthPage;
    uint32_t frameWidth; // in 64 pixels
    uint32_t firstFreeBlock;
    int drawIndex, dispIndex;
    uint32_t swapCounter;
    int field;
    int halfOffsetField;    // the field the renderer draws for
    uint32_t lastSwapCount; // timer 1 at the last swap
    int linesBetweenSwaps;
    int lastMode4Count; // vertical-blank count at the last swap in mode 4
    int hwSwapMode;
    int governor; // 1: one picture per field
};
extern ZoVideoState &ZoVideo;
// The screen's size in pixels.
int ZoScreenWidth();
int ZoScreenHeight();

// A drawing-environment block: a GIF tag and both contexts' eight A+D pairs.
struct alignas(16) ZoVideoDrawBlock {
    uint64_t giftag[2];
    uint64_t ctx1[16];
    uint64_t ctx2[16];
};
static_assert(sizeof(ZoVideoDrawBlock) == 272, "one GIF packet of 17 quadwords");
extern ZoVideoDrawBlock *&ZoVideoDraw; // two blocks in main memory
// Display records: PMODE, SMODE2, DISPFB2, DISPLAY2, BGCOLOR, DISPFB1, DISPLAY1.
extern uint64_t (&ZoVideoDisp)[2][7];

void ZoVideoResetDevices();
void ZoVideoInit(int width, int height, int drawPsm, int depthPsm, int videoMode);
int ZoVideoSwap(int show);
float ZoVideoFrameTime(int minLines, int switchLine, int fiftyHz);
void ZoVideoSwapModeHw(int mode);
void ZoVideoSetDisplayOffset(int x, int y);
void ZoVideoClearVram(int r, int g, int b);
void ZoVideoBuildPresent();
void *ZoVideoCopyDrawFrame(void *p);
void *ZoVideoCopyDispFrame(void *p);
void *ZoVideoCopyDrawZbuf(void *p);
void ZoVideoGetDrawFrameReg(uint64_t *v);
void ZoVideoGetDispFrameReg(uint64_t *v);
void ZoVideoGetDrawZbufReg(uint64_t *v);
void ZoVideoGetDrawZbufRegB(uint64_t *v);
void ZoVideoGetFreeVram(uint32_t *firstBlock, uint32_t *freeBytes);
uint32_t ZoVideoGetFreeVramPage(); // the first 8 KB page the display buffers leave free
int ZoVideoGetDepthPage();
void ZoVideoFillViewport(void *record);
void ZoVideoSetDither(); // sends the dither matrix on its own
void *ZoGifTagOpen(void *p, uint32_t nloop, uint32_t eop, uint32_t pre, uint32_t prim, uint32_t flg,
                   uint32_t nreg, uint64_t regs);
extern uint64_t *&ZoGifOpenTag; // the packet builder's one open GIF tag (ps2dma's record)

// ---- Screenshots and capture ---------------------------------------------

void ZoVideoScreenshot(const char *base, int bothFields, int index, float gamma, float gain);
// One step of a picture assembled from tiles x tiles zoomed views; 1 while
// under way, 0 when the file is complete.
int ZoVideoScreenshotTiled(const char *base, int tiles, int index, float a, float b, float c);
int ZoAviOpen(int source, const char *name, int width, int height, int rate, int scale, int fields,
              float gamma, float gain);
int ZoAviFrame();
void ZoAviClose();
int ZoAviCapturing();
int ZoAviFieldToggle(); // the field the swap takes while capturing
int ZoAviMaxFrames();

// The screen window of the viewport transform: scales and offsets applied to
// every view (and the text shifts of the fonts), for pictures assembled from
// zoomed tiles. Neutral: scales 1, the rest 0.
struct ZoScreenWindow {
    float scaleX, scaleY;   // base scales
    float offsetX, offsetY; // base offsets
    float shiftX, shiftY;   // text moves, in half screen sizes
};
