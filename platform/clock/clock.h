#pragma once
// The bus clock: the console's system time, counted in bus cycles since boot.
// Real time reads the host's monotonic clock. Virtual time (tests) only moves
// when the model moves it: a fixed cost per call into the model, modelled
// durations, and jumps to the next event when every console thread waits.
// Only the thread that holds the kernel's baton moves virtual time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <emmintrin.h>

namespace hw {

constexpr uint64_t kBusClockHz = 147456000;
// Virtual time spent by one call into the model: lets a loop that only polls
// the model (a spin on a lock or a queue) reach the next event.
constexpr uint64_t kCallCycles = 64;
// One horizontal line in bus cycles: NTSC 15734.27 Hz, PAL 15625 Hz.
constexpr uint32_t kNtscLineCycles = 9372;
constexpr uint32_t kPalLineCycles = 9437;

class Clock {
  public:
    using HostTime = std::chrono::steady_clock::time_point;

    void Init(bool virtualTime);
    void Reset(); // back to cycle 0 (and to now for real time)
    bool IsVirtual() const { return virtual_; }

    // Bus cycles since boot; no cost of its own (virtual time read inline:
    // every interrupt point reads it).
    uint64_t Now() const { return virtual_ ? now_.load(std::memory_order_relaxed) : RealNow(); }
    void Tick() { Advance(kCallCycles); }
    // Virtual time only (real time moves by itself): a modelled duration.
    void Advance(uint64_t cycles) {
        if (!virtual_)
            return;
        uint64_t v = now_.load(std::memory_order_relaxed);
        // The sum in a vector register: on this 32-bit machine the value would
        // otherwise go out in two halves and come back whole, a stall every
        // interrupt point pays.
        const __m128i sum =
            _mm_add_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&v)),
                          _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&cycles)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(&v), sum);
        now_.store(v, std::memory_order_relaxed);
    }
    // Virtual time only: the jump to an event; never goes back.
    void AdvanceTo(uint64_t cycle);
    // Real time: the host instant at which the clock reads cycle.
    HostTime HostTimeAt(uint64_t cycle) const;

    // Horizontal-line length of the current video standard (NTSC at boot).
    uint32_t LineCycles() const { return lineCycles_; }
    void SetLineCycles(uint32_t cycles) { lineCycles_ = cycles ? cycles : kNtscLineCycles; }

  private:
    uint64_t RealNow() const;
    bool virtual_ = true;
    std::atomic<uint64_t> now_{0}; // virtual time
    HostTime base_{};              // real time: the host instant of cycle 0
    uint32_t lineCycles_ = kNtscLineCycles;
};

// Bus cycles to whole seconds and the microseconds beyond them.
constexpr void CyclesToTime(uint64_t cycles, uint32_t *seconds, uint32_t *micros) {
    *seconds = static_cast<uint32_t>(cycles / kBusClockHz);
    *micros = static_cast<uint32_t>((cycles % kBusClockHz) * 1000000 / kBusClockHz);
}
constexpr uint64_t MicrosToCycles(uint64_t micros) {
    return micros / 1000000 * kBusClockHz + micros % 1000000 * kBusClockHz / 1000000;
}

} // namespace hw
