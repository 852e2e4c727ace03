#pragma once
// The main processor's four 16-bit timers. A timer counts bus cycles (whole,
// divided by 16 or by 256) or horizontal blanks; it can restart at the edges
// of the vertical blank (its gate), raise its interrupt-controller cause when
// it equals its compare value or wraps, and return to 0 on the compare.
//
// Counts are not stepped: a timer keeps the count it had at one cycle and
// derives the present count from the bus clock; one scheduler event per timer
// stands for its next compare or wrap, and only while that interrupt is
// enabled (the status flags are kept for enabled interrupts only). The cause
// is raised when a flag goes from 0 to 1; writing 1 to a flag clears it.
// Horizontal blanks fall on whole multiples of the clock's line length.
// Every register access is a call into the model (an interrupt point).
#include <cstdint>
#include <functional>

#include "platform/clock/scheduler.h"
#include "platform/core/bits.h"
#include "platform/core/bus.h"

namespace hw {

class Kernel;

constexpr int kTimerUnits = 4;
constexpr uint32_t kTimerBase = 0x10000000; // timer n at kTimerBase + n * kTimerStride
constexpr uint32_t kTimerStride = 0x800;
constexpr uint32_t kTimerCountReg = 0x00; // Tn_COUNT, 16 bits
constexpr uint32_t kTimerModeReg = 0x10;  // Tn_MODE
constexpr uint32_t kTimerCompReg = 0x20;  // Tn_COMP, 16 bits
constexpr uint32_t kTimerHoldReg = 0x30;  // Tn_HOLD (timers 0 and 1)

// Fields of Tn_MODE.
constexpr BitField kTimerClks{0, 2};  // what the timer counts: a TimerClock
constexpr BitField kTimerGate{2, 1};  // gate on
constexpr BitField kTimerGats{3, 1};  // gate signal: 0 horizontal, 1 vertical blank
constexpr BitField kTimerGatm{4, 2};  // 0 count while low, 1 restart at rise, 2 at fall, 3 both
constexpr BitField kTimerZret{6, 1};  // back to 0 on the compare
constexpr BitField kTimerCue{7, 1};   // counting
constexpr BitField kTimerCmpe{8, 1};  // compare interrupt enable
constexpr BitField kTimerOvfe{9, 1};  // overflow interrupt enable
constexpr BitField kTimerEquf{10, 1}; // compare flag (write 1 to clear)
constexpr BitField kTimerOvff{11, 1}; // overflow flag (write 1 to clear)
constexpr uint32_t kTimerModeWritable = 0x3FF;
enum class TimerClock : uint32_t { kBus = 0, kBus16 = 1, kBus256 = 2, kHblank = 3 };

class Timers : public IoDevice {
  public:
    // Counts follow the clock; compares and wraps are scheduler events; the
    // kernel is the interrupt point of every register access.
    void Init(Clock *clock, Scheduler *sched, Kernel *kernel);
    void Reset(); // stopped, counts and compares 0, no events

    std::function<void(int cause)> raiseIntc; // kIntcTimer0 + n

    uint32_t ReadCount(int timer);
    void WriteCount(int timer, uint32_t value);
    uint32_t ReadMode(int timer);
    void WriteMode(int timer, uint32_t value);
    uint32_t ReadComp(int timer);
    void WriteComp(int timer, uint32_t value);
    uint32_t ReadHold(int timer); // the hold latch is not modelled: 0

    // By console address, as the register bus reaches them.
    uint32_t IoRead32(uint32_t addr) override;
    void IoWrite32(uint32_t addr, uint32_t value) override;

    // Edges of the vertical blank, from the unit that makes the picture:
    // timers gated by the vertical blank restart there.
    void VblankStart();
    void VblankEnd();

  private:
    struct Unit {
        uint32_t mode = 0, comp = 0;
        uint32_t count0 = 0; // the count at cycle0
        uint64_t cycle0 = 0;
        EventHandle event = 0;
        bool dueCompare = false, dueOverflow = false; // what the event stands for
        Timers *owner = nullptr;
        int index = 0;
    };
    static void OnEvent(void *unit);
    uint64_t Divisor(const Unit &u) const;
    uint64_t TicksBetween(const Unit &u, uint64_t from, uint64_t to) const;
    uint32_t CountAt(const Unit &u, uint64_t now) const;
    void Sync(Unit &u, uint64_t now); // count0 = the count now
    void Reschedule(Unit &u);
    void Restart(int edge); // 1: start of the blank, 2: its end
    uint64_t Now();
    bool Valid(int timer, const char *what);

    Clock *clock_ = nullptr;
    Scheduler *sched_ = nullptr;
    Kernel *kernel_ = nullptr;
    Unit units_[kTimerUnits];
};

} // namespace hw
