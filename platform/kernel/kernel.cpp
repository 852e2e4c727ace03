// Threads and the baton. One mutex guards all kernel state; each thread
// waits on its own condition variable until running_ names it. The mutex is
// held only for the kernel's own bookkeeping and released around every call
// out (handlers, events, posts, thread entries), so a handler may call back
// in. Ready queues are implicit: a ready thread carries its priority and a
// position (head inserts count down, tail inserts count up), and the next
// thread is the ready one with the lowest (priority, position); the tables
// are small, so a scan is cheap.
#include "platform/kernel/kernel.h"

#include <cstdio>
#include <string>

#include "platform/core/log.h"
#include "platform/mem/memory.h"

namespace hw {

namespace {

constexpr LogCategory kLog{"kernel"};

thread_local bool tl_console = false; // this host thread is a console thread

// Thrown on a terminated thread's host thread when it wakes: it unwinds the
// thread's stack (each kernel frame's lock lets the mutex go) up to HostEntry.
struct Terminated {};

const char *StateName(int state) {
    switch (state) {
    case kThreadRunning:
        return "running";
    case kThreadReady:
        return "ready";
    case kThreadWaiting:
        return "waiting";
    case kThreadSuspended:
        return "suspended";
    case kThreadWaiting | kThreadSuspended:
        return "waiting, suspended";
    default:
        return "dormant";
    }
}

bool StackInMainMemory(const void *stack, uint32_t size) {
    uintptr_t a = reinterpret_cast<uintptr_t>(stack);
    return a >= kMainMemBase && size <= kStackGuard && a <= kStackGuard - size;
}

} // namespace

Kernel::Kernel() : threads_(new Thread[kMaxThreads]) {}

Kernel::~Kernel() {
    bool parked = false;
    for (int i = 0; i < kMaxThreads; ++i) {
        Thread &t = threads_[i];
        if (t.hostLive && t.state != kThreadDormant)
            parked = true;
        else if (t.hostLive)
            pthread_detach(t.host);
    }
    if (!parked)
        delete[] threads_;
}

void Kernel::Init(Clock *clock, Scheduler *sched) {
    clock_ = clock;
    sched_ = sched;
    for (int i = 0; i < kMaxThreads; ++i) {
        threads_[i].id = i;
        threads_[i].kernel = this;
    }
    for (int i = 0; i <= kMaxAlarms; ++i) {
        alarms_[i].id = i;
        alarms_[i].kernel = this;
    }
    Reset();
}

void Kernel::Misuse(const char *call, const char *what) {
    Log(kLog, LogKind::kMisuse, "%s: %s", call, what);
}

// Only the baton holder (or the host thread idling for everyone) may call in.
bool Kernel::Admit(Lock &, const char *call) {
    if (ownerValid_ && pthread_equal(owner_, pthread_self()))
        return true;
    Misuse(call, tl_console ? "called by a console thread that does not run"
                            : "called from a host thread outside the console");
    return false;
}

bool Kernel::Enter(Lock &lk, const char *call) {
    if (!Admit(lk, call))
        return false;
    if (intrDepth_ == 0) {
        clock_->Tick();
        RunInterrupts(lk);
        Preempt(lk);
    }
    return true;
}

Kernel::Thread *Kernel::Find(int id) {
    if (id == kThreadSelf)
        return Running();
    if (id < 1 || id >= kMaxThreads || !threads_[id].used)
        return nullptr;
    return &threads_[id];
}

Kernel::Thread *Kernel::BestReady() {
    Thread *best = nullptr;
    for (int i = 0; i <= topId_; ++i) {
        Thread &t = threads_[i];
        if (!t.used || t.state != kThreadReady)
            continue;
        if (!best || t.priority < best->priority ||
            (t.priority == best->priority && t.readyOrder < best->readyOrder))
            best = &t;
    }
    return best;
}

void Kernel::MakeReady(Thread &t) {
    t.state = kThreadReady;
    t.readyOrder = ++orderTail_;
}

void Kernel::Release(Thread &t, int result) {
    t.waitKind = kWaitNone;
    t.waitId = 0;
    t.waitResult = result;
    if (t.state & kThreadSuspended)
        t.state = kThreadSuspended;
    else
        MakeReady(t);
}

void Kernel::Dispatch(Thread &t) {
    t.state = kThreadRunning;
    running_ = t.id;
    owner_ = t.host;
    ownerValid_ = true;
    t.cv.notify_one();
}

void Kernel::WaitBaton(Lock &lk, Thread &self) {
    self.cv.wait(lk, [&] { return running_ == self.id || self.terminated; });
    if (self.terminated)
        throw Terminated{};
}

// A more urgent ready thread takes the baton at once; the caller keeps its
// place at the head of its priority.
void Kernel::Preempt(Lock &lk) {
    Thread *cur = Running();
    if (intrDepth_ > 0 || !cur)
        return;
    Thread *best = BestReady();
    if (!best || best->priority >= cur->priority)
        return;
    cur->state = kThreadReady;
    cur->readyOrder = --orderHead_;
    Dispatch(*best);
    WaitBaton(lk, *cur);
}

// The caller has blocked, been suspended or ended: hand the baton on, idling
// on this host thread while nothing is ready, then wait to be run again.
void Kernel::GiveUp(Lock &lk, Thread &self) {
    running_ = 0;
    for (;;) {
        if (Thread *next = BestReady()) {
            Dispatch(*next);
            break;
        }
        Idle(lk);
    }
    if (self.state == kThreadDormant)
        return;
    WaitBaton(lk, self);
}

// One round of the idle loop: run whatever is due, else wait for host work
// or move to the next event.
void Kernel::Idle(Lock &lk) {
    if (RunInterrupts(lk))
        return;
    Clock &clock = *clock_;
    uint64_t next = 0;
    bool haveEvent = sched_->NextTime(&next);
    auto posted = [&] { return !posts_.empty() || hostWork_ == 0; };
    if (hostWork_ > 0) {
        if (clock.IsVirtual() || !haveEvent)
            idleCv_.wait(lk, posted);
        else
            idleCv_.wait_until(lk, clock.HostTimeAt(next), posted);
        return;
    }
    if (haveEvent) {
        if (clock.IsVirtual())
            clock.AdvanceTo(next);
        else
            idleCv_.wait_until(lk, clock.HostTimeAt(next), [&] { return !posts_.empty(); });
        return;
    }
    if (!posts_.empty())
        return;
    Deadlock();
}

void Kernel::Deadlock() {
    char line[160];
    std::snprintf(line, sizeof line,
                  "deadlock: every console thread waits and no event is scheduled (cycle %llu)\n",
                  static_cast<unsigned long long>(clock_->Now()));
    std::string text = line;
    for (int i = 0; i <= topId_; ++i) {
        const Thread &t = threads_[i];
        if (!t.used)
            continue;
        std::snprintf(line, sizeof line, "  thread %d priority %d: %s", t.id, t.priority,
                      StateName(t.state));
        text += line;
        if (t.waitKind == kWaitSema) {
            std::snprintf(line, sizeof line, " on semaphore %d", t.waitId);
            text += line;
        } else if (t.waitKind == kWaitSleep) {
            text += " in sleep";
        }
        text += '\n';
    }
    LogFatal(kLog, LogKind::kMisuse, kDeadlockExitStatus, text.c_str());
}

void *Kernel::HostEntry(void *p) {
    Thread &t = *static_cast<Thread *>(p);
    Kernel &k = *t.kernel;
    tl_console = true;
    try {
        {
            Lock lk(k.mu_);
            k.WaitBaton(lk, t);
        }
        t.entry(t.arg);
    } catch (const Terminated &) {
        return nullptr; // TerminateThread has done the bookkeeping
    }
    Lock lk(k.mu_);
    k.FinishThread(lk, t);
    return nullptr;
}

bool Kernel::SpawnHost(Thread &t) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    bool ok = pthread_attr_setstack(&attr, t.stack, t.stackSize) == 0 &&
              pthread_create(&t.host, &attr, HostEntry, &t) == 0;
    pthread_attr_destroy(&attr);
    t.hostLive = ok;
    return ok;
}

void Kernel::JoinHost(Thread &t) {
    if (!t.hostLive)
        return;
    pthread_join(t.host, nullptr);
    t.hostLive = false;
}

// Thread 1 ends the program: it keeps the baton, so nothing else runs again.
void Kernel::FinishThread(Lock &lk, Thread &self) {
    self.state = kThreadDormant;
    self.waitKind = kWaitNone;
    if (self.isMain) {
        running_ = 0;
        ownerValid_ = false;
        return;
    }
    GiveUp(lk, self);
}

void Kernel::MainEntry(void *p) {
    MainCall &c = static_cast<Kernel *>(p)->main_;
    c.status = c.entry(c.argc, c.argv);
}

int Kernel::RunMain(int (*entry)(int, char **), int argc, char **argv) {
    Thread &t = threads_[kMainThreadId];
    {
        Lock lk(mu_);
        if (t.used && t.state != kThreadDormant) {
            Misuse("RunMain", "the main thread runs already");
            return kErrState;
        }
        main_ = MainCall{entry, argc, argv, 0};
        t.used = true;
        t.isMain = true;
        if (topId_ < kMainThreadId)
            topId_ = kMainThreadId;
        t.entry = MainEntry;
        t.arg = this;
        t.stack = reinterpret_cast<void *>(static_cast<uintptr_t>(kMainStackBase));
        t.stackSize = kMainStackSize;
        t.priority = t.initPriority = kMainThreadPriority;
        t.waitKind = kWaitNone;
        t.wakeupCount = 0;
        t.intrEnabled = true;
        if (!SpawnHost(t))
            LogFatal(kLog, LogKind::kHost, 2, "cannot start the main console thread");
        Dispatch(t);
    }
    pthread_join(t.host, nullptr);
    Lock lk(mu_);
    t.hostLive = false;
    t.state = kThreadDormant;
    if (running_ == kMainThreadId) {
        running_ = 0;
        ownerValid_ = false;
    }
    return main_.status;
}

int Kernel::CreateThread(ThreadEntry entry, void *stack, uint32_t stackSize, int priority,
                         void *arg) {
    Lock lk(mu_);
    if (!Enter(lk, "CreateThread"))
        return kErrContext;
    if (!entry || priority < kPriorityHighest || priority > kPriorityLowest)
        return kErrArgument;
    if (reinterpret_cast<uintptr_t>(stack) % 16 != 0 || stackSize < kMinThreadStack ||
        !StackInMainMemory(stack, stackSize)) {
        Misuse("CreateThread", "the stack must be 16-byte aligned main memory of 16 KB or more");
        return kErrArgument;
    }
    for (int id = kMainThreadId + 1; id < kMaxThreads; ++id) {
        Thread &t = threads_[id];
        if (t.used)
            continue;
        JoinHost(t); // a deleted thread's host thread is gone already
        t.used = true;
        t.isMain = false;
        if (id > topId_)
            topId_ = id;
        t.state = kThreadDormant;
        t.entry = entry;
        t.arg = arg;
        t.stack = stack;
        t.stackSize = stackSize;
        t.priority = t.initPriority = priority;
        t.waitKind = kWaitNone;
        t.waitId = 0;
        t.wakeupCount = 0;
        return id;
    }
    return kErrFull;
}

int Kernel::StartThread(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "StartThread"))
        return kErrContext;
    if (intrDepth_ > 0)
        return kErrContext;
    Thread *t = Find(id);
    if (!t || id == kThreadSelf)
        return kErrUnknownId;
    if (t->state != kThreadDormant)
        return kErrState;
    JoinHost(*t); // the last run's host thread has handed the baton on already
    t->priority = t->initPriority;
    t->waitKind = kWaitNone;
    t->wakeupCount = 0;
    t->intrEnabled = true;
    if (!SpawnHost(*t)) {
        Misuse("StartThread", "the host refused a thread on this stack");
        return kErrFull;
    }
    MakeReady(*t);
    Preempt(lk);
    return id;
}

int Kernel::ExitThread() {
    {
        Lock lk(mu_);
        if (!Enter(lk, "ExitThread"))
            return kErrContext;
        if (intrDepth_ > 0)
            return kErrContext;
        FinishThread(lk, *Running());
    }
    pthread_exit(nullptr);
}

int Kernel::TerminateThread(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "TerminateThread"))
        return kErrContext;
    if (intrDepth_ > 0)
        return kErrContext;
    Thread *t = Find(id);
    if (!t || id == kThreadSelf || t->isMain)
        return kErrUnknownId;
    if (t->state == kThreadDormant || t->state == kThreadRunning)
        return kErrState;
    if (t->waitKind == kWaitSema)
        if (Sema *s = FindSema(t->waitId))
            for (auto it = s->waiters.begin(); it != s->waiters.end(); ++it)
                if (*it == t->id) {
                    s->waiters.erase(it);
                    break;
                }
    t->state = kThreadDormant;
    t->waitKind = kWaitNone;
    t->waitId = 0;
    t->wakeupCount = 0;
    t->terminated = true;
    t->cv.notify_one();
    // The host thread needs the mutex to wake and unwind; it never runs
    // console code again, so nothing else changes meanwhile.
    lk.unlock();
    pthread_join(t->host, nullptr);
    lk.lock();
    t->hostLive = false;
    t->terminated = false;
    return t->id;
}

int Kernel::DeleteThread(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "DeleteThread"))
        return kErrContext;
    Thread *t = Find(id);
    if (!t || id == kThreadSelf || t->isMain)
        return kErrUnknownId;
    if (t->state != kThreadDormant)
        return kErrState;
    if (intrDepth_ == 0)
        JoinHost(*t);
    t->used = false;
    return id;
}

int Kernel::SuspendThread(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "SuspendThread"))
        return kErrContext;
    Thread *t = Find(id);
    if (!t)
        return kErrUnknownId;
    if (t->state & (kThreadDormant | kThreadSuspended))
        return kErrState;
    int tid = t->id;
    if (t->state == kThreadRunning) {
        if (intrDepth_ > 0)
            return kErrContext;
        t->state = kThreadSuspended;
        GiveUp(lk, *t);
    } else if (t->state == kThreadReady) {
        t->state = kThreadSuspended;
    } else {
        t->state |= kThreadSuspended;
    }
    return tid;
}

int Kernel::ResumeThread(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "ResumeThread"))
        return kErrContext;
    Thread *t = Find(id);
    if (!t)
        return kErrUnknownId;
    if (!(t->state & kThreadSuspended))
        return kErrState;
    if (t->state == kThreadSuspended)
        MakeReady(*t);
    else
        t->state = kThreadWaiting;
    Preempt(lk);
    return t->id;
}

int Kernel::ChangeThreadPriority(int id, int priority) {
    Lock lk(mu_);
    if (!Enter(lk, "ChangeThreadPriority"))
        return kErrContext;
    Thread *t = Find(id);
    if (!t)
        return kErrUnknownId;
    if (priority < kPriorityHighest || priority > kPriorityLowest)
        return kErrArgument;
    int old = t->priority;
    t->priority = priority;
    if (t->state == kThreadReady && old != priority)
        t->readyOrder = ++orderTail_; // joins the tail of its new priority
    Preempt(lk);
    return old;
}

int Kernel::GetThreadId() {
    Lock lk(mu_);
    if (!Enter(lk, "GetThreadId"))
        return kErrContext;
    return running_;
}

int Kernel::SleepThread() {
    Lock lk(mu_);
    if (!Enter(lk, "SleepThread") || intrDepth_ > 0)
        return kErrContext;
    Thread &self = *Running();
    if (self.wakeupCount > 0) {
        --self.wakeupCount;
        return self.id;
    }
    self.state = kThreadWaiting;
    self.waitKind = kWaitSleep;
    self.waitId = 0;
    GiveUp(lk, self);
    return self.id;
}

int Kernel::WakeupThread(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "WakeupThread"))
        return kErrContext;
    Thread *t = Find(id);
    if (!t)
        return kErrUnknownId;
    if (t->state == kThreadDormant)
        return kErrState;
    if ((t->state & kThreadWaiting) && t->waitKind == kWaitSleep)
        Release(*t, t->id);
    else
        ++t->wakeupCount;
    Preempt(lk);
    return t->id;
}

int Kernel::RotateThreadReadyQueue(int priority) {
    Lock lk(mu_);
    if (!Enter(lk, "RotateThreadReadyQueue"))
        return kErrContext;
    if (priority < kPriorityHighest || priority > kPriorityLowest)
        return kErrArgument;
    Thread *cur = Running();
    if (cur && cur->priority == priority && intrDepth_ == 0) {
        Thread *best = BestReady();
        if (best && best->priority == priority) {
            MakeReady(*cur);
            Dispatch(*best);
            WaitBaton(lk, *cur);
        }
        return priority;
    }
    Thread *head = nullptr;
    for (int i = 0; i <= topId_; ++i) {
        Thread &t = threads_[i];
        if (t.used && t.state == kThreadReady && t.priority == priority &&
            (!head || t.readyOrder < head->readyOrder))
            head = &t;
    }
    if (head)
        head->readyOrder = ++orderTail_;
    return priority;
}

int Kernel::ReferThreadStatus(int id, ThreadInfo *info) {
    Lock lk(mu_);
    if (!Enter(lk, "ReferThreadStatus"))
        return kErrContext;
    Thread *t = Find(id);
    if (!t)
        return kErrUnknownId;
    if (info)
        *info = ThreadInfo{t->state,       t->priority, t->initPriority, t->waitKind, t->waitId,
                           t->wakeupCount, t->entry,    t->stack,        t->stackSize};
    return t->id;
}

} // namespace hw
