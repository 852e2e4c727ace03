#pragma once
// The main processor's kernel: threads, semaphores, alarms, interrupt and
// DMA-completion handlers, the global interrupt switch and the system time.
//
// One core, one baton. Every console thread is a host thread whose stack is
// the caller's memory inside main memory, but only the thread that holds the
// baton runs; the others wait on their own condition variable. The baton
// changes hands only inside kernel calls: when the running thread blocks
// (wait, sleep, suspend of itself, exit), or when a call makes a more urgent
// thread ready, which then preempts it at once. Threads of one priority run
// first come first served, without time slicing. A preempted thread goes back
// to the head of its priority's queue; a thread made ready goes to the tail.
//
// Interrupt points: every kernel call and Poll(). At each, the kernel runs the
// host posts and the scheduler's due events, then, when the running thread
// has interrupts enabled, the handlers of every pending unmasked interrupt
// cause (in cause order), of every pending unmasked DMA channel (in channel
// order) and of every due alarm (in due order), all in interrupt context on
// the running thread. Kernel calls made there never switch threads: a thread
// a handler makes ready takes over when the handlers are done. When every
// console thread waits, the waiting thread that gave the baton up runs these
// as the console's idle loop would, with interrupts enabled; virtual time then
// jumps to the next event. Nothing to wait for (no event, no host work) is a
// deadlock: a fatal report on stderr and the process ends with kDeadlockExitStatus.
//
// Every call into the model is an interrupt point and costs kCallCycles of
// virtual time: the engine-facing calls and the units given the kernel call
// Poll() at their entries, Spend() for durations they model inline, and the
// scheduler for anything that completes later. The units' interrupt lines
// end at Raise()/RaiseDmac(), connected by the machine.
// Code that spins on memory a handler changes must call Poll() in the loop.
//
// Results: ids are positive, failures are the negative KernelResult codes.
// Thread calls take kThreadSelf (0) for the calling thread.
//
// Host threads (the sub-processor's services) never call the kernel except
// PostFromHost, HostWorkBegin/HostWorkEnd and SystemTime, which are
// thread-safe (Poll from a host thread does nothing): a posted
// callback runs at the next interrupt point in interrupt context, so it may
// signal a semaphore (SignalSemaIntr), raise an interrupt or schedule an
// event. While host work is outstanding, virtual time does not jump (the
// console waits for the service's post, so runs stay deterministic; a post
// that arrives while a console thread runs is taken at whichever interrupt
// point comes next).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <vector>

#include "platform/clock/scheduler.h"
#include "platform/dmac/dmac.h"

namespace hw {

// Interrupt-controller causes.
enum IntcCause : int {
    kIntcGs = 0,
    kIntcSbus = 1,
    kIntcVblankStart = 2,
    kIntcVblankEnd = 3,
    kIntcVif0 = 4,
    kIntcVif1 = 5,
    kIntcVu0 = 6,
    kIntcVu1 = 7,
    kIntcIpu = 8,
    kIntcTimer0 = 9,
    kIntcTimer1 = 10,
    kIntcTimer2 = 11,
    kIntcTimer3 = 12,
};
constexpr int kIntcCauseCount = 13;

enum KernelResult : int {
    kKernelOk = 0,
    kErrArgument = -1, // bad priority, count, stack, cause, handler ...
    kErrUnknownId = -2,
    kErrState = -3,    // the thread is not in a state the call acts on
    kErrFull = -4,     // no free thread, semaphore or alarm (or no host thread)
    kErrOverflow = -5, // signal of a semaphore at its maximum count
    kErrDeleted = -6,  // the semaphore waited on was deleted
    kErrContext = -7,  // not allowed here: interrupt context, or a host thread
    kErrBusy = -8,     // poll of a semaphore whose count is 0
};

// Thread states (flags: a suspended waiting thread has both).
constexpr int kThreadRunning = 1;
constexpr int kThreadReady = 2;
constexpr int kThreadWaiting = 4;
constexpr int kThreadSuspended = 8;
constexpr int kThreadDormant = 16;
enum ThreadWait : int { kWaitNone = 0, kWaitSleep = 1, kWaitSema = 2 };

constexpr int kThreadSelf = 0;
constexpr int kPriorityHighest = 0; // lower number: more urgent
constexpr int kPriorityLowest = 127;
constexpr int kMainThreadId = 1;
constexpr int kMainThreadPriority = 64;
constexpr uint32_t kMinThreadStack = 0x4000; // the host thread needs 16 KB
constexpr int kMaxThreads = 256;             // ids 1..255
constexpr int kMaxSemas = 256;               // ids 1..255
constexpr int kMaxAlarms = 64;               // ids 1..64
constexpr int kDeadlockExitStatus = 4;

using ThreadEntry = void (*)(void *arg);
using IntrHandler = int (*)(int cause,
                            void *arg); // DMA: cause is the channel; non-zero ends the chain
using AlarmHandler = void (*)(int alarm, void *arg);
using HostCallback = void (*)(void *arg);

struct ThreadInfo {
    int state;        // kThread... flags
    int priority;     // current
    int initPriority; // given at creation, restored by each start
    int waitKind;     // ThreadWait
    int waitId;       // semaphore waited on
    int wakeupCount;  // wake-ups banked for later sleeps
    ThreadEntry entry;
    void *stack;
    uint32_t stackSize;
};

struct SemaInfo {
    int count;
    int maxCount;
    int waiters; // threads waiting on it
};

class Kernel {
  public:
    Kernel();
    // Threads still parked (suspended or waiting when the program ended) keep
    // waiting on their records, so those are then left allocated.
    ~Kernel();
    Kernel(const Kernel &) = delete;
    Kernel &operator=(const Kernel &) = delete;

    // The kernel keeps the time and runs the scheduler's events.
    void Init(Clock *clock, Scheduler *sched);
    // Drops semaphores, alarms, handlers, masks, pending interrupts and
    // posts; threads stay as they are.
    void Reset();

    // Runs entry as thread 1 on the top 64 KB of main memory; the calling
    // host thread waits and gets its status. The program ends with thread 1:
    // the other threads never run again.
    int RunMain(int (*entry)(int, char **), int argc, char **argv);

    // Threads. The stack is [stack, stack + size) in main memory (never the
    // program's static data or the host heap: every console thread's stack
    // has a console address), 16-byte aligned, at least kMinThreadStack,
    // clear of the main thread's.
    int CreateThread(ThreadEntry entry, void *stack, uint32_t stackSize, int priority, void *arg);
    int StartThread(int id); // dormant -> ready, at its initial priority
    int ExitThread();        // ends the caller (dormant); returns only on failure
    // Ends another thread wherever it stands (ready, waiting, suspended): it
    // leaves its semaphore's queue, is dormant and may be started or deleted.
    // Its stack is unwound on its own host thread before the call returns.
    // Not for the caller itself, thread 1, or from interrupt context; nor for
    // a thread waiting on a sub-processor request (its stack holds the request).
    int TerminateThread(int id);
    int DeleteThread(int id);  // dormant only
    int SuspendThread(int id); // not nested: a second suspend fails with kErrState
    int ResumeThread(int id);
    int ChangeThreadPriority(int id, int priority); // the previous priority
    int GetThreadId();        // in a handler: the interrupted thread, 0 when idle
    int SleepThread();        // takes a banked wake-up, else waits for one
    int WakeupThread(int id); // wakes a sleeper, else banks the wake-up
    // Moves the first ready thread of the priority behind the others; when
    // the caller has that priority, it yields to the next one.
    int RotateThreadReadyQueue(int priority);
    int ReferThreadStatus(int id, ThreadInfo *info);

    // Semaphores. Waiters are woken first come first served (not by
    // priority). A woken waiter that is also suspended keeps the count and
    // stays suspended until resumed.
    int CreateSema(int maxCount, int initCount);
    int DeleteSema(int id); // its waiters return kErrDeleted
    int WaitSema(int id);   // the id once the count was taken
    int SignalSema(int id);
    int SignalSemaIntr(int id); // the interrupt-handler form: same effect
    int PollSema(int id);       // kErrBusy when the count is 0
    int ReferSemaStatus(int id, SemaInfo *info);

    // Alarms: one-shot, the handler runs in interrupt context once the delay
    // has passed (deferred while the running thread has interrupts disabled;
    // not subject to the controller's masks). Ids 1..kMaxAlarms.
    int SetAlarm(uint64_t cycles, AlarmHandler handler, void *arg);
    int SetAlarmLines(uint32_t lines, AlarmHandler handler, void *arg); // horizontal lines
    int CancelAlarm(int id); // kErrUnknownId when it ran or never was

    // Interrupt handlers: chains per cause, called in registration order
    // (first: put at the head). Returns the handler id. Every cause and DMA
    // channel starts masked.
    int AddIntcHandler(int cause, IntrHandler handler, void *arg, bool first);
    int RemoveIntcHandler(int cause, int handlerId);
    int EnableIntc(int cause);  // 1 when this unmasked it, 0 when it was unmasked
    int DisableIntc(int cause); // 1 when this masked it, 0 when it was masked
    int AddDmacHandler(int channel, IntrHandler handler, void *arg, bool first);
    int RemoveDmacHandler(int channel, int handlerId);
    int EnableDmac(int channel);
    int DisableDmac(int channel);
    // Devices: the cause is pending until delivered at the next interrupt
    // point (never inside the raise itself); a masked cause stays pending
    // until unmasked. Pending is one bit: two raises, one delivery.
    void Raise(int cause);
    void RaiseDmac(int channel);
    bool IsPending(int cause);
    // The running thread's interrupt switch (each thread has its own; a new
    // thread starts enabled). Inside a handler interrupts are off anyway and
    // both calls do nothing. Disable returns 1 when they were enabled.
    int DisableInterrupts();
    void EnableInterrupts();
    bool InInterrupt(); // true inside handlers, alarms, events and posts

    // Time.
    uint64_t SystemTime();       // bus cycles since boot; host threads may read it
    void Poll();                 // an interrupt point for long loops
    void Spend(uint64_t cycles); // a modelled duration (virtual time), then an interrupt point

    // Host threads (thread-safe, see above).
    void PostFromHost(HostCallback fn, void *arg);
    void HostWorkBegin();
    void HostWorkEnd();
    // Both at once (fn posted, then the work ended): one wake-up of an idle
    // console instead of two.
    void HostWorkEnd(HostCallback fn, void *arg);

  private:
    using Lock = std::unique_lock<std::mutex>;
    struct Thread {
        bool used = false;
        bool isMain = false;
        int id = 0;
        int state = kThreadDormant;
        int priority = 0, initPriority = 0;
        ThreadEntry entry = nullptr;
        void *arg = nullptr;
        void *stack = nullptr;
        uint32_t stackSize = 0;
        int waitKind = kWaitNone, waitId = 0, waitResult = 0;
        int wakeupCount = 0;
        int64_t readyOrder = 0;
        bool intrEnabled = true;
        bool hostLive = false;   // a host thread exists (joined before a restart)
        bool terminated = false; // its host thread unwinds at its next wake
        pthread_t host{};
        std::condition_variable cv;
        Kernel *kernel = nullptr;
    };
    struct Sema {
        bool used = false;
        int count = 0, maxCount = 0;
        std::deque<int> waiters;
    };
    struct Alarm {
        bool used = false;
        int id = 0;
        AlarmHandler handler = nullptr;
        void *arg = nullptr;
        EventHandle event = 0;
        Kernel *kernel = nullptr;
    };
    struct Handler {
        int id;
        IntrHandler fn;
        void *arg;
    };
    struct Post {
        HostCallback fn;
        void *arg;
    };

    static void *HostEntry(void *thread);
    bool SpawnHost(Thread &t); // t's host thread on t's own stack; false when refused
    void JoinHost(Thread &t);  // reaps a host thread that has handed the baton on
    static void AlarmDue(void *alarm);
    static void MainEntry(void *kernel);

    bool Admit(Lock &lk, const char *call);
    bool Enter(Lock &lk, const char *call); // admit, then an interrupt point
    bool RunInterrupts(Lock &lk);
    bool Deliver(Lock &lk);
    void RunChain(Lock &lk, std::vector<Handler> &chain, int cause);
    void CallInInterrupt(Lock &lk, void (*fn)(void *), void *arg);
    void Preempt(Lock &lk);
    void GiveUp(Lock &lk, Thread &self); // self has left the running state
    void Idle(Lock &lk);
    [[noreturn]] void Deadlock();
    void Dispatch(Thread &t);
    void WaitBaton(Lock &lk, Thread &self);
    void MakeReady(Thread &t);
    void Release(Thread &t, int result); // ends a wait
    void FinishThread(Lock &lk, Thread &self);
    Thread *BestReady();
    Thread *Running() { return running_ ? &threads_[running_] : nullptr; }
    Thread *Find(int id); // kThreadSelf: the running thread
    Sema *FindSema(int id);
    bool IntrEnabledHere();
    int AddHandler(const char *call, std::vector<Handler> *chains, int count, int index,
                   IntrHandler fn, void *arg, bool first);
    int RemoveHandler(const char *call, std::vector<Handler> *chains, int count, int index,
                      int handlerId);
    // The Enable/Disable calls: 1 when the bit changed, 0 when it already
    // stood so, else an error.
    int SetMask(const char *call, uint32_t &mask, int count, int bit, bool enable);
    void Misuse(const char *call, const char *what);

    Clock *clock_ = nullptr;
    Scheduler *sched_ = nullptr;
    std::mutex mu_;
    std::condition_variable idleCv_; // host posts and the end of host work
    Thread *threads_;                // kMaxThreads records, see ~Kernel
    int topId_ = 0;                  // highest id ever used: scans stop there
    Sema semas_[kMaxSemas];
    Alarm alarms_[kMaxAlarms + 1];
    std::deque<int> dueAlarms_;
    std::vector<Handler> intc_[kIntcCauseCount];
    std::vector<Handler> dmac_[kDmaChannels]; // completion interrupts, by channel
    uint32_t intcMask_ = 0, intcPending_ = 0; // bit per cause; mask bit 1: enabled
    uint32_t dmacMask_ = 0, dmacPending_ = 0;
    int nextHandlerId_ = 1;
    std::deque<Post> posts_;
    int hostWork_ = 0;
    int running_ = 0;   // baton holder; 0 while idle or before thread 1
    pthread_t owner_{}; // the host thread allowed to call in
    bool ownerValid_ = false;
    int intrDepth_ = 0;
    int64_t orderHead_ = 0, orderTail_ = 0; // ready-queue positions
    struct MainCall {
        int (*entry)(int, char **);
        int argc;
        char **argv;
        int status;
    } main_{};
};
} // namespace hw
