// Lock hooks and the background-request thread. Until the background thread
// starts the hooks mask the two vertical-blank interrupts (nested); after it
// they mask timer 1, whose alarm alone ends a slice, so the background thread
// is never stopped inside a locked section.
#include "zothread.h"
#include "zothread_local.h"

#include <cstdarg>
#include <cstring>

#include "platform/api.h"
#include "ps2packet.h"
#include "zoapi.h"
#include "zodll.h"
#include "zoerror.h"
#include "zolistman.h"
#include "zostring.h"
#include "zosysheap_ps2.h"

namespace {

// The vertical-blank pair is the platform layer's; until it registers, the
// hooks reach it through these.
void VBlankLock() {
    if (ZoPlatform.vblankLock)
        ZoPlatform.vblankLock();
}

void VBlankUnlock() {
    if (ZoPlatform.vblankUnlock)
        ZoPlatform.vblankUnlock();
}

constexpr uint32_t kStackSize = 0x10000;
constexpr int kMainPriority = 1;
constexpr int kBackgroundPriority = 2;
constexpr int kSliceTimer = 1;

// The lock hooks' and the background-request thread's state; the public
// hook and bg... names are its fields.
struct State {
    ZoLockFn lockHook = VBlankLock;
    ZoLockFn unlockHook = VBlankUnlock;
    volatile int sliceActive = 0;
    volatile int onThread = 0;
    int threadEnabled = 1;
    int lastSliceLines = 0;
    int largestSliceLines = 0;
    int started = 0;
    ZoListMan *requests = nullptr; // the queue, made at start-up
    BackgroundRequest *volatile current = nullptr;
    int mainThread = 0, backgroundThread = 0, sliceSema = 0;
    uint32_t packetContext[3] = {};
    int inlineState = 0;
};
State st;

} // namespace

ZoLockFn &ZoLockHook = st.lockHook;
ZoLockFn &ZoUnlockHook = st.unlockHook;

volatile int &bgSliceActive = st.sliceActive;
volatile int &bgOnThread = st.onThread;

int &bgThreadEnabled = st.threadEnabled;
int &bgLastSliceLines = st.lastSliceLines;
int &bgLargestSliceLines = st.largestSliceLines;

void ZoThreadStateReset() {
    st = State{};
}

namespace {

// Requests run inline when the thread is switched off or does not exist.
bool Inline() {
    return !bgThreadEnabled || st.backgroundThread <= 0;
}

void ThreadEntry(void *) {
    for (;;)
        bgProc();
}

BackgroundRequest *Take(BgRequestFn work, BgRequestFn done) {
    if (!st.requests)
        return nullptr;
    auto *r = static_cast<BackgroundRequest *>(ZoListManAllocTail(st.requests));
    if (!r)
        return nullptr;
    r->work = work;
    r->done = done;
    r->flags &= ~(BGREQ_STARTED | BGREQ_CANCELLED);
    r->args = nullptr;
    r->argCount = 0;
    return r;
}

// Gives a request back after a fatal report on posting (reached when a
// debugger resumes the program).
BackgroundRequest *Refuse(BackgroundRequest *r) {
    ZoListManFree(r);
    return nullptr;
}

// The open-packet markers are lent by the libraries that keep them; one not
// registered has no marker to keep.
template <typename T> uint32_t MarkerWord(T **marker) {
    return marker ? ZoAddr(*marker) : 0;
}
template <typename T> void SetMarker(T **marker, uint32_t word) {
    if (marker)
        *marker = ZoPtr<T>(word);
}

BackgroundRequest *First() {
    return static_cast<BackgroundRequest *>(ZoListManGetNext(st.requests, nullptr));
}

} // namespace

void ZoThreadTimerLock() {
    ZoTimerIntrDisable(kSliceTimer);
}

void ZoThreadTimerUnlock() {
    ZoTimerIntrEnable(kSliceTimer);
}

void ZoThreadSetTriggerMethod(int method) {
    if (method == 0) {
        ZoLockHook = ZoThreadTimerLock;
        ZoUnlockHook = ZoThreadTimerUnlock;
    } else if (method == 1) {
        ZoLockHook = ZoPlatform.vblankLock ? ZoPlatform.vblankLock : VBlankLock;
        ZoUnlockHook = ZoPlatform.vblankUnlock ? ZoPlatform.vblankUnlock : VBlankUnlock;
    } else {
        ZO_ERROR("Unknown trigger method");
    }
}

// One order for both directions: open VIF direct code, open DMA tag, open
// GIF tag, so a packet the background thread left open between slices is
// neither closed nor extended by the main thread's markers.
void ZoThreadSavePacketContext(uint32_t save[3]) {
    save[0] = MarkerWord(ZoPlatform.openDirect);
    save[1] = MarkerWord(ZoPlatform.openTag);
    save[2] = MarkerWord(ZoPlatform.openGifTag);
}

void ZoThreadRestorePacketContext(const uint32_t save[3]) {
    SetMarker(ZoPlatform.openDirect, save[0]);
    SetMarker(ZoPlatform.openTag, save[1]);
    SetMarker(ZoPlatform.openGifTag, save[2]);
}

void bgProcStart() {
    if (st.started)
        return;
    st.started = 1;
    st.mainThread = hw::kernel::GetThreadId();
    bgSliceActive = 0;
    if (bgThreadEnabled)
        hw::kernel::ChangeThreadPriority(hw::kThreadSelf, kMainPriority);
    st.sliceSema = hw::kernel::CreateSema(1, 0);
    ZoThreadSetTriggerMethod(0);
    if (bgThreadEnabled) {
        // The stack comes from main memory, not the program's static data.
        void *stack = ZoSysAlloc(kStackSize);
        st.backgroundThread =
            hw::kernel::CreateThread(ThreadEntry, stack, kStackSize, kBackgroundPriority, nullptr);
        bgOnThread = 0;
        if (st.backgroundThread > 0 && hw::kernel::StartThread(st.backgroundThread) > 0) {
            hw::kernel::SuspendThread(st.backgroundThread);
            // A flush on the main thread may find this thread suspended
            // inside one: the sound channel resumes it until it is out.
            ZoServicesBgThreadStarted(st.backgroundThread);
        } else {
            st.backgroundThread = 0;
        }
    }
    st.requests = ZoListManCreate(BG_REQUESTS, sizeof(BackgroundRequest));
}

BackgroundRequest *bgPostRequest(BgRequestFn work, BgRequestFn done, const void *data, int size) {
    BackgroundRequest *r = Take(work, done);
    if (!r)
        return nullptr;
    if (data && size) {
        if (size > BG_DATA_SIZE || size < 0) {
            ZO_ERROR("Data size too big for bgPostRequest - max %d", BG_DATA_SIZE);
            return Refuse(r);
        }
        ZoMemCopy(r->data, data, size);
    }
    return r;
}

BackgroundRequest *bgPostRequestV(BgRequestFn work, BgRequestFn done, ...) {
    BackgroundRequest *r = Take(work, done);
    if (!r) {
        ZO_ERROR("bgPostRequest - queue overflow");
        return nullptr;
    }
    r->args = reinterpret_cast<uint32_t *>(r->data);
    uint8_t *entry = r->data;
    uint8_t *strings = r->data + BG_DATA_SIZE;
    va_list ap;
    va_start(ap, done);
    for (int token = va_arg(ap, int); token != BGARG_END; token = va_arg(ap, int)) {
        if (token < BGARG_WORD || token > BGARG_END) {
            va_end(ap);
            ZO_ERROR("Invalid token %d for bgPostRequestV", token);
            return Refuse(r);
        }
        // Room for this entry, and for a string below the cursor, before any copy.
        const char *text = token == BGARG_STRING ? va_arg(ap, const char *) : nullptr;
        const int length = text ? ZoStrLen(text) + 1 : 0;
        if (strings - entry < 8 + length) {
            va_end(ap);
            ZO_ERROR("Too many arguments or data size too big for bgPostRequestV");
            return Refuse(r);
        }
        uint32_t value;
        if (token == BGARG_STRING) {
            strings -= length;
            ZoStrCpy(reinterpret_cast<char *>(strings), text);
            value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(strings));
        } else if (token == BGARG_FLOAT) {
            const float f = static_cast<float>(va_arg(ap, double));
            std::memcpy(&value, &f, 4);
        } else {
            value = va_arg(ap, uint32_t);
        }
        const uint32_t pair[2] = {uint32_t(token), value};
        std::memcpy(entry, pair, 8);
        entry += 8;
        r->argCount++;
    }
    va_end(ap);
    return r;
}

void bgProc() {
    for (;;) {
        if (!Inline() || st.inlineState != 1)
            ZO_DEBUGMSG("bgProc - Entering wait state");
        ZoLockHook();
        st.current = First();
        while (!st.current) {
            ZoUnlockHook();
            if (Inline() && hw::kernel::GetThreadId() != st.backgroundThread) {
                st.inlineState = 1;
                return;
            }
            // Spins until the slice's alarm takes the processor back.
            ZoLockHook();
            st.current = First();
        }
        st.current->flags |= BGREQ_STARTED;
        ZoUnlockHook();
        BackgroundRequest *r = st.current;
        ZO_DEBUGMSG("bgProc - Entering process %d", int(reinterpret_cast<uintptr_t>(r)));
        if (!r)
            continue;
        if (r->work)
            r->work(r);
        if (r->done)
            r->done(r);
        ZoLockHook();
        ZoListManFree(r);
        st.current = nullptr;
        ZoUnlockHook();
    }
}

void bgProcRunSlice(int lines) {
    if (!st.requests) { // before start-up there is no queue
        bgLastSliceLines = 0;
        return;
    }
    // Without a thread (switched off before start-up, or refused by the
    // kernel) the requests run inline.
    if (Inline()) {
        bgOnThread = 1;
        bgProc();
        bgOnThread = 0;
        ZoDebugPoll("An error has occurred on the background thread");
        return;
    }
    if (!First()) {
        bgLastSliceLines = 0;
        return;
    }
    bgLastSliceLines = lines;
    if (lines > bgLargestSliceLines)
        bgLargestSliceLines = lines;
    const int budget = lines > BG_MIN_SLICE ? lines : BG_MIN_SLICE;
    ZoThreadRestorePacketContext(st.packetContext);
    bgOnThread = 1;
    bgSliceActive = 1;
    hw::kernel::ResumeThread(st.backgroundThread);
    // Without an armed alarm nothing would ever signal the semaphore.
    if (ZoTimerSetAlarm(kSliceTimer, budget, bgSliceTimerCallback))
        hw::kernel::WaitSema(st.sliceSema);
    hw::kernel::SuspendThread(st.backgroundThread);
    bgSliceActive = 0;
    ZoThreadSavePacketContext(st.packetContext);
    bgOnThread = 0;
    ZoDebugPoll("An error has occurred on the background thread");
}

void bgSliceTimerCallback() {
    hw::SemaInfo info;
    if (hw::kernel::ReferSemaStatus(st.sliceSema, &info) < 0) {
        ZO_ERROR("Plop!");
        return;
    }
    if (info.count == 0)
        hw::kernel::SignalSemaIntr(st.sliceSema);
}

void bgCancelAll() {
    if (!st.requests)
        return;
    BackgroundRequest *r = st.current;
    void *next = ZoListManGetNext(st.requests, r);
    while (next) {
        auto *q = static_cast<BackgroundRequest *>(next);
        next = ZoListManGetNext(st.requests, q);
        q->flags |= BGREQ_CANCELLED;
        if (q->done)
            q->done(q);
        ZoListManFree(q);
    }
    if (r)
        r->flags |= BGREQ_CANCELLED;
}

void bgAssertOnThread() {
    if (!bgOnThread)
        ZO_ERROR("Not on BG thread");
}

void bgEmptyHook() {}

void bgWaitPoint() {
    hw::kernel::Poll();
}

int bgQueueLength() {
    return st.requests ? st.requests->usedCount : 0;
}
