#pragma once
// Frames, clocks, timers and video modes.
#include <cstdint>

struct ZoTime {
    uint32_t low;
    int32_t high;
};
static_assert(sizeof(ZoTime) == 8, "two words");

typedef void (*ZoFrameEndFn)();
typedef void (*ZoTimerAlarmFn)();

// Frame state.
struct ZoFrameState {
    int videoMode;
    int swapMode;
    int fiftyHz;
    float frameRate;
    int depth;
    ZoTime lastEnd;
    ZoTime afterFrame;
    float frameTime;
    uint32_t frameCount;
};
extern ZoFrameState &ZoFrame;

// Services. The frame cycle, the hardware start-up and the engine reset call
// what each library registers, never a module above the foundation by name;
// a program registers the tables of the libraries it links before it starts
// the hardware.
struct ZoHwStart; // one stage's view of the hardware start-up (ps2api.h)
struct ZoPad;
struct ZoDmaTag;
typedef void (*ZoLockFn)();

// The engine's libraries, each with one slot. Start-up stages and frames go
// through the slots foundation first; the engine reset goes modules above
// first and the foundation last, so a reset never finds a library below it
// already reset.
enum ZoLibrary {
    ZOLIB_CORE,
    ZOLIB_MATH,
    ZOLIB_PS2,
    ZOLIB_NET,
    ZOLIB_3D,
    ZOLIB_SOUND3,
    ZOLIB_GAMELIB,
    ZOLIB_COUNT
};

// What one library lends the engine; any entry may be null.
struct ZoServices {
    int library = 0;            // its ZoLibrary slot
    void (*attach)() = nullptr; // once, when registered: fills the hooks below it
    void (*reset)() = nullptr;  // the library's state reset
    void (*hwStart)(int stage, ZoHwStart *hw) = nullptr; // one stage (ZoHwStage) of ZoInitHardware
    void (*frameBegin)() = nullptr;                      // in ZoFrameBegin
    void (*frameUpdate)(float lastFrameTime) = nullptr;  // in ZoFrameEnd, before the frame is timed
    void (*frameEnd)(ZoFrameEndFn callback) = nullptr;   // in ZoFrameEnd, after it is timed
    void (*bgThreadStarted)(int threadId) = nullptr;     // the background thread exists, suspended
};

// Registering a library again is harmless; a second table for a slot replaces the first.
void ZoServicesRegister(const ZoServices *services);
void ZoServicesHwStart(int stage, ZoHwStart *hw);
void ZoServicesBgThreadStarted(int threadId);
// Every registered library's state reset, modules above first, the foundation last.
void ZoEngineReset();

extern const ZoServices ZoCoreServices;

// What the console platform layer lends the foundation below it, filled in
// when that layer registers; null until then.
struct ZoPlatformHooks {
    ZoLockFn vblankLock; // nested masking of the two vertical-blank interrupts
    ZoLockFn vblankUnlock;
    int (*inVBlank)();
    void (*swapModeHw)(int mode);
    void (*padOpen)(ZoPad *pad);
    void (*padInit)(ZoPad *pad);
    void (*padClose)(ZoPad *pad);
    ZoDmaTag **openTag;    // the packet builder's most recently opened tag
    uint64_t **openGifTag; // the GIF tag still to be closed
    uint32_t **openDirect; // the VIF DIRECT code whose size is still to be patched (the renderer's)
};
extern ZoPlatformHooks ZoPlatform;

void ZoApiInit();
void ZoFrameBegin();
float ZoFrameEnd();
float ZoFrameGetDelta();
void ZoFrameSetEndCallback(ZoFrameEndFn fn);
// The one frame-end hook (a later call replaces it), run at every ZoFrameEnd.
void ZoSetFrameEndHook(void (*fn)());

void ZoVideoSetMode(int mode);
int ZoVideoGetMode();
int ZoVideoSetSwapMode(int mode);

void ZoTimeInit();
void ZoTimeGetMicro(uint32_t *low, uint32_t *high);
void ZoTimeGet(ZoTime *t);
void ZoTimeDiff(ZoTime *out, const ZoTime *a, const ZoTime *b);
float ZoTimeToSeconds(const ZoTime *t);
float ZoTimeToLines(const ZoTime *t);
uint32_t ZoTimeGetMs();
uint32_t ZoTimeMarkMs();
int ZoTimeSinceMarkMs();

// Processor timers 0 and 1 (any non-zero timer argument is timer 1).
void ZoTimerInstall(int timer, uint32_t mode);
uint32_t ZoTimerRead(int timer);
int ZoTimerSetAlarm(int timer, int counts, ZoTimerAlarmFn callback);
void ZoTimerIntrDisable(int timer);
void ZoTimerIntrEnable(int timer);
void ZoTimerRemove(int timer);
int ZoTimerInstalled(int timer);
