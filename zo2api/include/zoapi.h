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

void ZoApiInit();
void ZoFrameBegin();
float ZoFrameEnd();
float ZoFrameGetDelta();
void ZoFrameSetEndCallback(ZoFrameEndFn fn);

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
