// Semaphores: a count, a maximum and a first-come-first-served queue of
// waiting thread ids. A signal with waiters hands the count straight to the
// first waiter, so the count stays 0 while anyone waits.
#include "platform/kernel/kernel.h"

namespace hw {

Kernel::Sema *Kernel::FindSema(int id) {
    if (id < 1 || id >= kMaxSemas || !semas_[id].used)
        return nullptr;
    return &semas_[id];
}

int Kernel::CreateSema(int maxCount, int initCount) {
    Lock lk(mu_);
    if (!Enter(lk, "CreateSema"))
        return kErrContext;
    if (maxCount < 1 || initCount < 0 || initCount > maxCount)
        return kErrArgument;
    for (int id = 1; id < kMaxSemas; ++id) {
        Sema &s = semas_[id];
        if (s.used)
            continue;
        s.used = true;
        s.count = initCount;
        s.maxCount = maxCount;
        s.waiters.clear();
        return id;
    }
    return kErrFull;
}

int Kernel::DeleteSema(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "DeleteSema"))
        return kErrContext;
    Sema *s = FindSema(id);
    if (!s)
        return kErrUnknownId;
    for (int tid : s->waiters)
        Release(threads_[tid], kErrDeleted);
    s->waiters.clear();
    s->used = false;
    Preempt(lk);
    return id;
}

int Kernel::WaitSema(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "WaitSema"))
        return kErrContext;
    Sema *s = FindSema(id);
    if (!s)
        return kErrUnknownId;
    if (s->count > 0) {
        --s->count;
        return id;
    }
    if (intrDepth_ > 0 || !Running()) {
        Misuse("WaitSema", "a handler cannot wait");
        return kErrContext;
    }
    Thread &self = *Running();
    self.state = kThreadWaiting;
    self.waitKind = kWaitSema;
    self.waitId = id;
    s->waiters.push_back(self.id);
    GiveUp(lk, self);
    return self.waitResult;
}

int Kernel::SignalSema(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "SignalSema"))
        return kErrContext;
    Sema *s = FindSema(id);
    if (!s)
        return kErrUnknownId;
    if (!s->waiters.empty()) {
        int tid = s->waiters.front();
        s->waiters.pop_front();
        Release(threads_[tid], id);
    } else if (s->count >= s->maxCount) {
        return kErrOverflow;
    } else {
        ++s->count;
    }
    Preempt(lk); // nothing inside a handler: the switch waits for its end
    return id;
}

int Kernel::SignalSemaIntr(int id) {
    return SignalSema(id);
}

int Kernel::PollSema(int id) {
    Lock lk(mu_);
    if (!Enter(lk, "PollSema"))
        return kErrContext;
    Sema *s = FindSema(id);
    if (!s)
        return kErrUnknownId;
    if (s->count == 0)
        return kErrBusy;
    --s->count;
    return id;
}

int Kernel::ReferSemaStatus(int id, SemaInfo *info) {
    Lock lk(mu_);
    if (!Enter(lk, "ReferSemaStatus"))
        return kErrContext;
    Sema *s = FindSema(id);
    if (!s)
        return kErrUnknownId;
    if (info)
        *info = SemaInfo{s->count, s->maxCount, static_cast<int>(s->waiters.size())};
    return id;
}

} // namespace hw
