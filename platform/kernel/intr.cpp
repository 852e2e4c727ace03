// Interrupts, alarms, timed events and host posts: everything the kernel runs
// at an interrupt point. Order at a point: host posts, due events (both are
// the model's own work and run even while the thread has interrupts
// disabled), then, with interrupts enabled, controller causes in cause order,
// DMA channels in channel order and due alarms in the order they came due.
// Handlers are called with the kernel's mutex released.
#include "platform/kernel/kernel.h"

namespace hw {

void Kernel::Reset() {
    Lock lk(mu_);
    for (Sema &s : semas_) {
        s.used = false;
        s.waiters.clear();
    }
    for (Alarm &a : alarms_) {
        if (a.used && a.event)
            sched_->Cancel(a.event);
        a.used = false;
        a.event = 0;
    }
    dueAlarms_.clear();
    for (auto &c : intc_)
        c.clear();
    for (auto &c : dmac_)
        c.clear();
    intcMask_ = intcPending_ = dmacMask_ = dmacPending_ = 0;
    posts_.clear();
}

bool Kernel::IntrEnabledHere() {
    if (intrDepth_ > 0)
        return false;
    Thread *cur = Running();
    return !cur || cur->intrEnabled;
}

void Kernel::CallInInterrupt(Lock &lk, void (*fn)(void *), void *arg) {
    ++intrDepth_;
    lk.unlock();
    fn(arg);
    lk.lock();
    --intrDepth_;
}

bool Kernel::RunInterrupts(Lock &lk) {
    if (intrDepth_ > 0)
        return false;
    bool ran = false;
    for (;;) {
        if (!posts_.empty()) {
            Post p = posts_.front();
            posts_.pop_front();
            CallInInterrupt(lk, p.fn, p.arg);
            ran = true;
            continue;
        }
        Scheduler::Due due;
        if (sched_->TakeDue(clock_->Now(), &due)) {
            CallInInterrupt(
                lk, [](void *d) { static_cast<Scheduler::Due *>(d)->Run(); }, &due);
            ran = true;
            continue;
        }
        if (IntrEnabledHere() && Deliver(lk)) {
            ran = true;
            continue;
        }
        return ran;
    }
}

// Delivers one pending interrupt (cause, channel or alarm); false when none.
bool Kernel::Deliver(Lock &lk) {
    if (uint32_t ready = intcPending_ & intcMask_) {
        int cause = __builtin_ctz(ready);
        intcPending_ &= ~(1u << cause);
        RunChain(lk, intc_[cause], cause);
        return true;
    }
    if (uint32_t ready = dmacPending_ & dmacMask_) {
        int channel = __builtin_ctz(ready);
        dmacPending_ &= ~(1u << channel);
        RunChain(lk, dmac_[channel], channel);
        return true;
    }
    if (!dueAlarms_.empty()) {
        Alarm &a = alarms_[dueAlarms_.front()];
        dueAlarms_.pop_front();
        // Freed first, so that the handler may set the next alarm.
        a.used = false;
        a.event = 0;
        AlarmHandler fn = a.handler;
        void *arg = a.arg;
        int id = a.id;
        ++intrDepth_;
        lk.unlock();
        fn(id, arg);
        lk.lock();
        --intrDepth_;
        return true;
    }
    return false;
}

// Handlers removed by an earlier handler of the same chain are skipped.
void Kernel::RunChain(Lock &lk, std::vector<Handler> &chain, int cause) {
    std::vector<Handler> snapshot = chain;
    for (const Handler &h : snapshot) {
        bool live = false;
        for (const Handler &c : chain)
            live |= c.id == h.id;
        if (!live)
            continue;
        ++intrDepth_;
        lk.unlock();
        int stop = h.fn(cause, h.arg);
        lk.lock();
        --intrDepth_;
        if (stop != 0)
            break;
    }
}

int Kernel::AddHandler(const char *call, std::vector<Handler> *chains, int count, int index,
                       IntrHandler fn, void *arg, bool first) {
    Lock lk(mu_);
    if (!Enter(lk, call))
        return kErrContext;
    if (index < 0 || index >= count || !fn)
        return kErrArgument;
    std::vector<Handler> &chain = chains[index];
    Handler h{nextHandlerId_++, fn, arg};
    if (first)
        chain.insert(chain.begin(), h);
    else
        chain.push_back(h);
    return h.id;
}

int Kernel::RemoveHandler(const char *call, std::vector<Handler> *chains, int count, int index,
                          int handlerId) {
    Lock lk(mu_);
    if (!Enter(lk, call))
        return kErrContext;
    if (index < 0 || index >= count)
        return kErrArgument;
    std::vector<Handler> &chain = chains[index];
    for (auto it = chain.begin(); it != chain.end(); ++it) {
        if (it->id == handlerId) {
            chain.erase(it);
            return handlerId;
        }
    }
    return kErrUnknownId;
}

// Unmasking is an interrupt point of its own: a cause pending meanwhile is
// taken before the call returns.
int Kernel::SetMask(const char *call, uint32_t &mask, int count, int bit, bool enable) {
    Lock lk(mu_);
    if (!Enter(lk, call))
        return kErrContext;
    if (bit < 0 || bit >= count)
        return kErrArgument;
    const uint32_t b = 1u << bit;
    const bool was = (mask & b) != 0;
    if (!enable) {
        mask &= ~b;
        return was ? 1 : 0;
    }
    mask |= b;
    RunInterrupts(lk);
    Preempt(lk);
    return was ? 0 : 1;
}

int Kernel::AddIntcHandler(int cause, IntrHandler handler, void *arg, bool first) {
    return AddHandler("AddIntcHandler", intc_, kIntcCauseCount, cause, handler, arg, first);
}

int Kernel::RemoveIntcHandler(int cause, int handlerId) {
    return RemoveHandler("RemoveIntcHandler", intc_, kIntcCauseCount, cause, handlerId);
}

int Kernel::AddDmacHandler(int channel, IntrHandler handler, void *arg, bool first) {
    return AddHandler("AddDmacHandler", dmac_, kDmaChannels, channel, handler, arg, first);
}

int Kernel::RemoveDmacHandler(int channel, int handlerId) {
    return RemoveHandler("RemoveDmacHandler", dmac_, kDmaChannels, channel, handlerId);
}

int Kernel::EnableIntc(int cause) {
    return SetMask("EnableIntc", intcMask_, kIntcCauseCount, cause, true);
}

int Kernel::DisableIntc(int cause) {
    return SetMask("DisableIntc", intcMask_, kIntcCauseCount, cause, false);
}

int Kernel::EnableDmac(int channel) {
    return SetMask("EnableDmac", dmacMask_, kDmaChannels, channel, true);
}

int Kernel::DisableDmac(int channel) {
    return SetMask("DisableDmac", dmacMask_, kDmaChannels, channel, false);
}

// Only recorded: a unit raising in the middle of its own work is not called
// back by a handler before it has finished; the next interrupt point delivers.
void Kernel::Raise(int cause) {
    Lock lk(mu_);
    if (!Admit(lk, "Raise") || cause < 0 || cause >= kIntcCauseCount)
        return;
    intcPending_ |= 1u << cause;
}

void Kernel::RaiseDmac(int channel) {
    Lock lk(mu_);
    if (!Admit(lk, "RaiseDmac") || channel < 0 || channel >= kDmaChannels)
        return;
    dmacPending_ |= 1u << channel;
}

bool Kernel::IsPending(int cause) {
    Lock lk(mu_);
    return cause >= 0 && cause < kIntcCauseCount && (intcPending_ >> cause & 1) != 0;
}

int Kernel::DisableInterrupts() {
    Lock lk(mu_);
    if (!Enter(lk, "DisableInterrupts"))
        return kErrContext;
    Thread *cur = Running();
    if (intrDepth_ > 0 || !cur)
        return 0;
    int was = cur->intrEnabled ? 1 : 0;
    cur->intrEnabled = false;
    return was;
}

void Kernel::EnableInterrupts() {
    Lock lk(mu_);
    if (!Admit(lk, "EnableInterrupts"))
        return;
    Thread *cur = Running();
    if (intrDepth_ > 0 || !cur)
        return;
    cur->intrEnabled = true;
    clock_->Tick();
    RunInterrupts(lk);
    Preempt(lk);
}

bool Kernel::InInterrupt() {
    Lock lk(mu_);
    return intrDepth_ > 0;
}

void Kernel::AlarmDue(void *p) {
    Alarm &a = *static_cast<Alarm *>(p);
    Kernel &k = *a.kernel;
    Lock lk(k.mu_);
    a.event = 0;
    if (a.used)
        k.dueAlarms_.push_back(a.id);
}

int Kernel::SetAlarm(uint64_t cycles, AlarmHandler handler, void *arg) {
    Lock lk(mu_);
    if (!Enter(lk, "SetAlarm"))
        return kErrContext;
    if (!handler)
        return kErrArgument;
    for (int id = 1; id <= kMaxAlarms; ++id) {
        Alarm &a = alarms_[id];
        if (a.used)
            continue;
        a.used = true;
        a.handler = handler;
        a.arg = arg;
        a.event = sched_->ScheduleAfter(cycles, AlarmDue, &a);
        return id;
    }
    return kErrFull;
}

int Kernel::SetAlarmLines(uint32_t lines, AlarmHandler handler, void *arg) {
    return SetAlarm(static_cast<uint64_t>(lines) * clock_->LineCycles(), handler, arg);
}

int Kernel::CancelAlarm(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "CancelAlarm"))
        return kErrContext;
    if (id < 1 || id > kMaxAlarms || !alarms_[id].used)
        return kErrUnknownId;
    Alarm &a = alarms_[id];
    if (a.event)
        sched_->Cancel(a.event);
    for (auto it = dueAlarms_.begin(); it != dueAlarms_.end(); ++it) {
        if (*it == id) {
            dueAlarms_.erase(it);
            break;
        }
    }
    a.used = false;
    a.event = 0;
    return id;
}

// Host threads may read the time too (without the interrupt point).
uint64_t Kernel::SystemTime() {
    Lock lk(mu_);
    if (ownerValid_ && pthread_equal(owner_, pthread_self()))
        Enter(lk, "SystemTime");
    return clock_->Now();
}

void Kernel::Poll() {
    Lock lk(mu_);
    if (ownerValid_ && pthread_equal(owner_, pthread_self()) && intrDepth_ == 0) {
        clock_->Tick();
        RunInterrupts(lk);
        Preempt(lk);
    }
}

void Kernel::Spend(uint64_t cycles) {
    Lock lk(mu_);
    if (!Admit(lk, "Spend"))
        return;
    clock_->Advance(cycles);
    if (intrDepth_ == 0) {
        RunInterrupts(lk);
        Preempt(lk);
        return;
    }
    // A handler spending time on a device: the device goes on meanwhile (its
    // due events run), while the interrupts it raises wait for the handler's end.
    Scheduler::Due due;
    while (sched_->TakeDue(clock_->Now(), &due))
        CallInInterrupt(
            lk, [](void *d) { static_cast<Scheduler::Due *>(d)->Run(); }, &due);
}

void Kernel::PostFromHost(HostCallback fn, void *arg) {
    if (!fn)
        return;
    Lock lk(mu_);
    posts_.push_back(Post{fn, arg});
    idleCv_.notify_all();
}

void Kernel::HostWorkBegin() {
    Lock lk(mu_);
    ++hostWork_;
}

void Kernel::HostWorkEnd() {
    HostWorkEnd(nullptr, nullptr);
}

void Kernel::HostWorkEnd(HostCallback fn, void *arg) {
    Lock lk(mu_);
    if (fn)
        posts_.push_back(Post{fn, arg});
    if (hostWork_ > 0)
        --hostWork_;
    // Woken after the lock is let go, the console need not wait for it.
    lk.unlock();
    idleCv_.notify_all();
}

} // namespace hw
