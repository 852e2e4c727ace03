// An ordered map keyed by (cycle, handle) plus a handle index for cancels;
// the queue is short (a few devices' events), so nothing cleverer is needed.
#include "platform/clock/scheduler.h"

namespace hw {

void Scheduler::Init(Clock *clock) {
    clock_ = clock;
    Reset();
}

// next_ is not rewound, so a handle from before the reset cannot cancel a later event.
void Scheduler::Reset() {
    std::lock_guard<std::mutex> lk(mu_);
    queue_.clear();
    cycleOf_.clear();
    NoteEarliest();
}

void Scheduler::NoteEarliest() {
    // All ones for an empty queue makes the lock-free test in TakeDue fail for any lower time.
    earliest_.store(queue_.empty() ? ~uint64_t(0) : queue_.begin()->first.cycle,
                    std::memory_order_release);
}

EventHandle Scheduler::Add(uint64_t cycle, Entry entry) {
    std::lock_guard<std::mutex> lk(mu_);
    // Taken under the lock, so handles grow in the order of insertion, which breaks ties within
    // one cycle.
    EventHandle h = next_++;
    queue_.emplace(Key{cycle, h}, std::move(entry));
    cycleOf_.emplace(h, cycle);
    NoteEarliest();
    return h;
}

EventHandle Scheduler::ScheduleAt(uint64_t cycle, EventFn fn, void *arg) {
    return Add(cycle, Entry{fn, arg, {}});
}

EventHandle Scheduler::ScheduleAt(uint64_t cycle, std::function<void()> call) {
    return Add(cycle, Entry{nullptr, nullptr, std::move(call)});
}

bool Scheduler::Cancel(EventHandle handle) {
    std::lock_guard<std::mutex> lk(mu_);
    // The index supplies the cycle, the other half of the map's key. An event already taken has
    // left the index, so cancelling it gives false.
    auto it = cycleOf_.find(handle);
    if (it == cycleOf_.end())
        return false;
    queue_.erase(Key{it->second, handle});
    cycleOf_.erase(it);
    NoteEarliest();
    return true;
}

bool Scheduler::NextTime(uint64_t *cycle) const {
    std::lock_guard<std::mutex> lk(mu_);
    if (queue_.empty())
        return false;
    *cycle = queue_.begin()->first.cycle;
    return true;
}

size_t Scheduler::Count() const {
    std::lock_guard<std::mutex> lk(mu_);
    return queue_.size();
}

bool Scheduler::TakeDueLocked(uint64_t now, Due *out) {
    // TakeDue looked without the lock, so the queue is tested again here.
    std::lock_guard<std::mutex> lk(mu_);
    if (queue_.empty() || queue_.begin()->first.cycle > now)
        return false;
    auto it = queue_.begin();
    *out = Due{it->second.fn, it->second.arg, std::move(it->second.call), it->first.cycle};
    // The handle is read from the map node, so this must come before the node is erased.
    cycleOf_.erase(it->first.handle);
    queue_.erase(it);
    NoteEarliest();
    return true;
}

} // namespace hw
