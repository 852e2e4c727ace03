// Real time converts host nanoseconds to bus cycles in two parts (whole
// seconds, then the rest) so that the 64-bit products never overflow.
#include "platform/clock/clock.h"

namespace hw {

void Clock::Init(bool virtualTime) {
    virtual_ = virtualTime;
    lineCycles_ = kNtscLineCycles;
    Reset();
}

void Clock::Reset() {
    now_.store(0, std::memory_order_relaxed);
    base_ = std::chrono::steady_clock::now();
}

uint64_t Clock::RealNow() const {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - base_)
                  .count();
    if (ns < 0)
        return 0;
    uint64_t n = static_cast<uint64_t>(ns);
    return n / 1000000000 * kBusClockHz + n % 1000000000 * kBusClockHz / 1000000000;
}

void Clock::AdvanceTo(uint64_t cycle) {
    if (virtual_ && cycle > now_.load(std::memory_order_relaxed))
        now_.store(cycle, std::memory_order_relaxed);
}

Clock::HostTime Clock::HostTimeAt(uint64_t cycle) const {
    // Rounded up, so that the clock reads at least cycle once the host is there.
    uint64_t ns = cycle / kBusClockHz * 1000000000 +
                  (cycle % kBusClockHz * 1000000000 + kBusClockHz - 1) / kBusClockHz;
    return base_ + std::chrono::nanoseconds(static_cast<int64_t>(ns));
}

} // namespace hw
