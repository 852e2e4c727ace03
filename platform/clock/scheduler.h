#pragma once
// The one queue of timed events of the console model (vertical blanks,
// alarms, transfer ends, card replies ...), on the bus-cycle time base.
// Events due at one cycle run in the order they were scheduled. The kernel
// runs due events at interrupt points, in interrupt context, on the thread
// that holds the baton (or while every console thread waits); a callback may
// raise interrupts, signal semaphores with the interrupt-safe call and
// schedule further events. Scheduling is for the console side: a host thread
// (a sub-processor service) posts through Kernel::PostFromHost instead.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/clock/clock.h"

namespace hw {

using EventFn = void (*)(void *arg);
using EventHandle = uint64_t; // 0: no event

class Scheduler {
  public:
    void Init(Clock *clock);
    void Reset(); // drops every event

    uint64_t Now() const { return clock_->Now(); }
    // Runs fn(arg) once the clock reads at least cycle (a past cycle: at the
    // next interrupt point). Returns the event's handle (never 0).
    EventHandle ScheduleAt(uint64_t cycle, EventFn fn, void *arg);
    EventHandle ScheduleAfter(uint64_t delay, EventFn fn, void *arg) {
        return ScheduleAt(Now() + delay, fn, arg);
    }
    // The same for a unit that keeps its events as closures.
    EventHandle ScheduleAt(uint64_t cycle, std::function<void()> call);
    EventHandle ScheduleAfter(uint64_t delay, std::function<void()> call) {
        return ScheduleAt(Now() + delay, std::move(call));
    }
    bool Cancel(EventHandle handle); // false when it ran already or never was
    // Cycle of the earliest event; false when none is scheduled.
    bool NextTime(uint64_t *cycle) const;
    size_t Count() const;

    // For the kernel: removes the earliest event due at or before now.
    struct Due {
        EventFn fn; // null: call holds the closure
        void *arg;
        std::function<void()> call;
        uint64_t cycle;
        void Run() {
            if (fn)
                fn(arg);
            else
                call();
        }
    };
    bool TakeDue(uint64_t now, Due *out) {
        return earliest_.load(std::memory_order_acquire) <= now && TakeDueLocked(now, out);
    }

  private:
    struct Key {
        uint64_t cycle;
        EventHandle handle; // handles grow, so they order events of one cycle
        bool operator<(const Key &o) const {
            return cycle != o.cycle ? cycle < o.cycle : handle < o.handle;
        }
    };
    struct Entry {
        EventFn fn;
        void *arg;
        std::function<void()> call;
    };
    EventHandle Add(uint64_t cycle, Entry entry);
    bool TakeDueLocked(uint64_t now, Due *out);
    void NoteEarliest(); // under mu_, after every change of the queue
    Clock *clock_ = nullptr;
    EventHandle next_ = 1;
    std::map<Key, Entry> queue_;
    std::unordered_map<EventHandle, uint64_t> cycleOf_;
    mutable std::mutex mu_;
    // The earliest event's cycle (all ones: none), kept beside the queue so
    // that an interrupt point with nothing due (nearly every one) need not
    // take the lock. A host thread's event reaches the kernel through its
    // mutex, which orders the store before the kernel's next look.
    std::atomic<uint64_t> earliest_{~uint64_t(0)};
};

} // namespace hw
