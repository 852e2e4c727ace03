#pragma once
// The lock hooks: called around every change of data shared by the main and
// the background thread. They nest. The pair in force is chosen by the
// background-request module; at start it is the vertical-blank masking pair.
typedef void (*ZoLockFn)();

extern ZoLockFn &ZoLockHook;
extern ZoLockFn &ZoUnlockHook;

// 1 while the background thread is resumed for a slice; 1 while background
// work runs. Both stay 0 until the background thread exists.
extern volatile int &bgSliceActive;
extern volatile int &bgOnThread;

// The background-request queue. Requests run in posting order on the
// background thread, which runs only inside the frame end's slice; with the
// thread switched off the slice runs them to completion on the caller.
#include <cstdint>

struct BackgroundRequest;
typedef void (*BgRequestFn)(BackgroundRequest *request);

struct BackgroundRequest {
    BgRequestFn work;
    BgRequestFn done;
    uint32_t flags; // BGREQ_STARTED, BGREQ_CANCELLED; other bits kept
    uint32_t spare;
    uint8_t data[256];
    uint32_t *args; // {token, value} pairs at the start of data (V form)
    int argCount;
};
static_assert(sizeof(BackgroundRequest) == 280, "background request layout");

constexpr uint32_t BGREQ_STARTED = 1;
constexpr uint32_t BGREQ_CANCELLED = 2;
constexpr int BG_REQUESTS = 32;
constexpr int BG_DATA_SIZE = 256;
constexpr int BG_MIN_SLICE = 5;

// Argument tokens of bgPostRequestV: words, a float, a copied string, the end.
enum BgToken : int {
    BGARG_WORD = 1,
    BGARG_FLOAT = 2,
    BGARG_STRING = 3,
    BGARG_WORD4 = 4,
    BGARG_WORD5 = 5,
    BGARG_WORD6 = 6,
    BGARG_END = 7,
};

extern int &bgThreadEnabled;  // 0 ("NOBGLOAD"): requests run inline
extern int &bgLastSliceLines; // 0 when the last slice found the queue empty
extern int &bgLargestSliceLines;

void bgProcStart();
BackgroundRequest *bgPostRequest(BgRequestFn work, BgRequestFn done, const void *data, int size);
BackgroundRequest *bgPostRequestV(BgRequestFn work, BgRequestFn done, ...);
void bgProcRunSlice(int lines);
void bgCancelAll();
void bgAssertOnThread();
void bgEmptyHook();
void bgProc();
void bgSliceTimerCallback();
int bgQueueLength();
// A point where the machine may switch threads, for a background loader's
// spin on state the main thread changes (the console preempts it anyway).
void bgWaitPoint();

void ZoThreadSetTriggerMethod(int method);
void ZoThreadTimerLock();
void ZoThreadTimerUnlock();
void ZoThreadSavePacketContext(uint32_t save[3]);
void ZoThreadRestorePacketContext(const uint32_t save[3]);
