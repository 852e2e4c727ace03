// Timer counts are a function of the bus clock: count0 at cycle0 plus the
// clock-source boundaries passed since (a boundary every divisor cycles,
// counted from cycle 0). A compare-and-return timer runs 0..compare, so its
// period is compare + 1 ticks; started above its compare it runs to the wrap
// first. The next compare or wrap is found by the same arithmetic.
#include "platform/timer/timer.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/regs.h"
#include "platform/kernel/kernel.h"

namespace hw {

namespace {
constexpr uint64_t kWrap = 0x10000;
// The two status bits together: WriteMode clears them selectively and OnEvent compares them before
// and after.
constexpr uint32_t kFlags = static_cast<uint32_t>(kTimerEquf.Mask() | kTimerOvff.Mask());
constexpr LogCategory kLog{"timer"};

// Each timer's registers, by offset from its base. COUNT and COMP are 16
// bits; the hold latch reads 0.
constexpr RegisterInfo kRegs[] = {
    {kTimerCountReg, "COUNT", 0xFFFF},
    {kTimerModeReg, "MODE", kTimerModeWritable | kFlags},
    {kTimerCompReg, "COMP", 0xFFFF},
    {kTimerHoldReg, "HOLD", 0},
};
} // namespace

void Timers::Init(Clock *clock, Scheduler *sched, Kernel *kernel) {
    clock_ = clock;
    sched_ = sched;
    kernel_ = kernel;
    for (int i = 0; i < kTimerUnits; ++i) {
        // The scheduler hands OnEvent only a Unit pointer; owner and index lead from it back to
        // this object and to the interrupt cause. Reset leaves both alone.
        units_[i].owner = this;
        units_[i].index = i;
    }
    Reset();
}

void Timers::Reset() {
    for (Unit &u : units_) {
        if (u.event && sched_)
            sched_->Cancel(u.event);
        u.mode = u.comp = u.count0 = 0;
        u.cycle0 = 0;
        u.event = 0;
        u.dueCompare = u.dueOverflow = false;
    }
}

// The interrupt point comes first and the clock is read after it, so the time returned includes
// whatever passed in the poll.
uint64_t Timers::Now() {
    kernel_->Poll();
    return clock_->Now();
}

bool Timers::Valid(int timer, const char *what) {
    if (timer >= 0 && timer < kTimerUnits)
        return true;
    Log(kLog, LogKind::kMisuse, "%s of timer %d, which does not exist", what, timer);
    return false;
}

uint64_t Timers::Divisor(const Unit &u) const {
    switch (kTimerClks.As<TimerClock>(u.mode)) {
    case TimerClock::kBus:
        return 1;
    case TimerClock::kBus16:
        return 16;
    case TimerClock::kBus256:
        return 256;
    case TimerClock::kHblank:
        break;
    }
    // TicksBetween and Reschedule divide by this, so the line length must not be 0.
    return clock_->LineCycles();
}

// Subtracts boundary numbers rather than dividing the elapsed time: with a divisor of 16, cycles
// 30 to 33 give 2 - 1 = 1 tick, although only 3 cycles passed.
uint64_t Timers::TicksBetween(const Unit &u, uint64_t from, uint64_t to) const {
    uint64_t d = Divisor(u);
    return to <= from ? 0 : to / d - from / d;
}

uint32_t Timers::CountAt(const Unit &u, uint64_t now) const {
    if (!kTimerCue.Get(u.mode))
        return u.count0;
    uint64_t ticks = TicksBetween(u, u.cycle0, now);
    uint64_t c0 = u.count0;
    if (!kTimerZret.Get(u.mode))
        return static_cast<uint32_t>((c0 + ticks) % kWrap);
    uint64_t cmp = u.comp, period = cmp + 1;
    uint64_t from0; // ticks counted from a count of 0
    if (c0 <= cmp) {
        if (c0 + ticks <= cmp)
            return static_cast<uint32_t>(c0 + ticks);
        // One period is taken off for the first return to 0. With compare 9, count0 3 and 20
        // ticks, from0 is 13, and the last line reduces it to 3.
        from0 = c0 + ticks - period;
    } else {
        if (ticks < kWrap - c0)
            return static_cast<uint32_t>(c0 + ticks);
        // The ticks up to the wrap are spent first: from 0xFFFE, 5 ticks leave a count of 3 if the
        // compare is at least 3.
        from0 = ticks - (kWrap - c0);
    }
    return static_cast<uint32_t>(from0 <= cmp ? from0 : (from0 - period) % period);
}

// Must run before mode or compare changes, because CountAt reads all ticks since cycle0 under the
// present settings. No part of a tick is lost, as boundaries are counted from cycle 0 and not from
// cycle0.
void Timers::Sync(Unit &u, uint64_t now) {
    u.count0 = CountAt(u, now);
    u.cycle0 = now;
}

// One event for whichever of the enabled compare and wrap comes first.
void Timers::Reschedule(Unit &u) {
    if (u.event) {
        sched_->Cancel(u.event);
        u.event = 0;
    }
    u.dueCompare = u.dueOverflow = false;
    bool cmpe = kTimerCmpe.Get(u.mode), ovfe = kTimerOvfe.Get(u.mode);
    if (!kTimerCue.Get(u.mode) || (!cmpe && !ovfe))
        return;
    uint64_t now = clock_->Now();
    uint64_t c = CountAt(u, now);
    uint64_t cmp = u.comp;
    bool zret = kTimerZret.Get(u.mode);
    uint64_t toCompare = 0, toWrap = 0;
    if (cmpe) {
        // A count already on the compare waits a full period, or the event would fall due again at
        // once. With compare 9, a count of 3 gives 6 ticks, 9 gives 10, and 0xFFFE gives 2 + 9 =
        // 11.
        if (zret)
            toCompare = c < cmp ? cmp - c : c == cmp ? cmp + 1 : kWrap - c + cmp;
        else
            toCompare = (cmp + kWrap - c) % kWrap ? (cmp + kWrap - c) % kWrap : kWrap;
    }
    if (ovfe && !(zret && c <= cmp))
        toWrap = kWrap - c;
    // A distance of 0 means not asked for, so when either is 0 the sum is simply the other one.
    uint64_t ticks = toCompare && toWrap ? std::min(toCompare, toWrap) : toCompare + toWrap;
    if (ticks == 0) // only a wrap asked for, and a returning count never wraps
        return;
    // Both can hold at once: with compare 0, a free-running count meets its compare on the very
    // tick it wraps.
    u.dueCompare = toCompare == ticks;
    u.dueOverflow = toWrap == ticks;
    uint64_t d = Divisor(u);
    // Lands exactly on a clock-source boundary: at cycle 100 with divisor 16, 3 ticks ahead is (6
    // + 3) * 16 = 144.
    u.event = sched_->ScheduleAt((now / d + ticks) * d, OnEvent, &u);
}

void Timers::OnEvent(void *p) {
    Unit &u = *static_cast<Unit *>(p);
    Timers &t = *u.owner;
    // This event has fired, so its handle is dropped before Reschedule could cancel it.
    u.event = 0;
    uint32_t before = u.mode & kFlags;
    if (u.dueCompare)
        u.mode = kTimerEquf.Set(u.mode, 1);
    if (u.dueOverflow)
        u.mode = kTimerOvff.Set(u.mode, 1);
    bool raise = (u.mode & kFlags) != before;
    // Clears the due marks, so it has to follow the tests above; the next event is in place before
    // the interrupt is raised.
    t.Reschedule(u);
    if (raise && t.raiseIntc)
        t.raiseIntc(kIntcTimer0 + u.index);
}

uint32_t Timers::ReadCount(int timer) {
    // Taken before the timer number is checked, so even a bad access is an interrupt point.
    uint64_t now = Now();
    return Valid(timer, "count read") ? CountAt(units_[timer], now) : 0;
}

void Timers::WriteCount(int timer, uint32_t value) {
    uint64_t now = Now();
    if (!Valid(timer, "count write"))
        return;
    Unit &u = units_[timer];
    // No Sync is needed, since the old count is replaced whole.
    u.count0 = value & 0xFFFF;
    u.cycle0 = now;
    Reschedule(u);
}

uint32_t Timers::ReadMode(int timer) {
    Now();
    return Valid(timer, "mode read") ? units_[timer].mode : 0;
}

void Timers::WriteMode(int timer, uint32_t value) {
    uint64_t now = Now();
    if (!Valid(timer, "mode write"))
        return;
    Unit &u = units_[timer];
    Sync(u, now);
    // Flags written as 1 drop out and the others stay: with both set, writing 0x400 leaves 0x800.
    // Writing back a mode just read therefore clears the flags it showed.
    uint32_t flags = u.mode & kFlags & ~(value & kFlags);
    u.mode = (value & kTimerModeWritable) | flags;
    Reschedule(u);
}

uint32_t Timers::ReadComp(int timer) {
    Now();
    return Valid(timer, "compare read") ? units_[timer].comp : 0;
}

void Timers::WriteComp(int timer, uint32_t value) {
    uint64_t now = Now();
    if (!Valid(timer, "compare write"))
        return;
    Unit &u = units_[timer];
    // The ticks so far belong to the old compare, which sets the period of a returning count.
    Sync(u, now);
    u.comp = value & 0xFFFF;
    Reschedule(u);
}

uint32_t Timers::ReadHold(int timer) {
    Now();
    // Called only for its log message; the result is 0 either way.
    Valid(timer, "hold read");
    return 0;
}

uint32_t Timers::IoRead32(uint32_t addr) {
    // Address 0x10000810 is offset 0x810: timer 1, register 0x10, MODE.
    int timer = static_cast<int>((addr - kTimerBase) / kTimerStride);
    const RegisterInfo *r = ReadableRegister(
        kLog, FindRegister(kRegs, (addr - kTimerBase) % kTimerStride), addr, "timer");
    if (!r)
        return 0;
    switch (r->at) {
    case kTimerCountReg:
        return ReadCount(timer);
    case kTimerModeReg:
        return ReadMode(timer);
    case kTimerCompReg:
        return ReadComp(timer);
    default: // HOLD
        return ReadHold(timer);
    }
}

void Timers::IoWrite32(uint32_t addr, uint32_t value) {
    int timer = static_cast<int>((addr - kTimerBase) / kTimerStride);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "T%d_", timer);
    const RegisterInfo *r = WritableRegister(
        kLog, FindRegister(kRegs, (addr - kTimerBase) % kTimerStride), addr, "timer", prefix);
    if (!r)
        return;
    // For MODE the mask keeps the two flag bits, so that a write of 1 reaches WriteMode and clears
    // them.
    value &= static_cast<uint32_t>(r->writeMask);
    switch (r->at) {
    case kTimerCountReg:
        WriteCount(timer, value);
        break;
    case kTimerModeReg:
        WriteMode(timer, value);
        break;
    default: // COMP
        WriteComp(timer, value);
        break;
    }
}

// Gate modes 1-3 restart the count at the blank's edges; gate mode 0 (count
// only outside the blank) and the horizontal-blank gate count freely.
void Timers::Restart(int edge) {
    uint64_t now = clock_->Now();
    for (Unit &u : units_) {
        if (!kTimerCue.Get(u.mode) || !kTimerGate.Get(u.mode) || !kTimerGats.Get(u.mode))
            continue;
        // The edge is a bit of the gate mode: 1 matches modes 1 and 3, 2 matches modes 2 and 3.
        if ((kTimerGatm.Get(u.mode) & edge) == 0)
            continue;
        u.count0 = 0;
        u.cycle0 = now;
        // The pending event was timed from the old count, so it is replaced.
        Reschedule(u);
    }
}

void Timers::VblankStart() {
    Restart(1);
}
void Timers::VblankEnd() {
    Restart(2);
}

} // namespace hw
