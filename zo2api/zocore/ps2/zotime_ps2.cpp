// The console's clocks: the bus-clock system time behind the time stamps,
// and processor timers 0 and 1 (scanline counters with one-shot alarms).
#include <cstdint>

#include "platform/api.h"
#include "platform/clock/clock.h"
#include "zoapi.h"
#include "zoerror.h"
#include "zotime_ps2_local.h"

// Turns the bus clock into time since a base and gives each of two timers one pending alarm at a
// time. ZoTimeInit sets the base that the time getters subtract. A timer must be installed before
// it can take an alarm or be masked: ZoTimerInstall hooks OnTimer, ZoTimerSetAlarm arms a compare
// value, and OnTimer disarms it and runs the callback. The record below is shared between this
// code and the interrupt handler.
ZoTimePs2State zotime_ps2;

void ZoTimePs2StateReset() {
    zotime_ps2 = ZoTimePs2State{};
}

namespace {

using Timer = ZoTimePs2State::Timer;

// Elapsed bus cycles since the base; a clock at or below the base becomes
// the new base.
void Elapsed(uint32_t *seconds, uint32_t *micros) {
    const uint64_t now = hw::kernel::SystemTime();
    uint64_t elapsed = 0;
    if (now <= zotime_ps2.timeBase) {
        ZO_DEBUGMSG("System clock error");
        zotime_ps2.timeBase = now;
    } else {
        elapsed = now - zotime_ps2.timeBase;
    }
    hw::CyclesToTime(elapsed, seconds, micros);
}

constexpr uint32_t kTimerRegs[2] = {0x10000000, 0x10000800}; // registers, not a VIF code
constexpr uint32_t kCount = 0x00, kMode = 0x10, kComp = 0x20;
constexpr uint32_t kCompareEnable = 0x100, kFlags = 0xC00;
constexpr int kCause[2] = {hw::kIntcTimer0, hw::kIntcTimer1};

inline int Index(int timer) {
    return timer ? 1 : 0;
}

int OnTimer(int, void *arg) {
    const int i = static_cast<int>(reinterpret_cast<uintptr_t>(arg));
    Timer &t = zotime_ps2.timers[i];
    // Timer 1 clears its flags as it disarms; timer 0 disarms only, so its
    // compare flag stays up until the next install.
    hw::IoWrite32(kTimerRegs[i] + kMode, i ? (t.mode | kFlags) : t.mode);
    // The alarm is cleared after its callback returns, so a callback that tries to set a new alarm
    // on the same timer is turned down.
    if (ZoTimerAlarmFn fn = t.alarm) {
        fn();
        t.alarm = nullptr;
    }
    return 1;
}

} // namespace

void ZoTimeInit() {
    zotime_ps2.timeBase = hw::kernel::SystemTime();
}

void ZoTimeGetMicro(uint32_t *low, uint32_t *high) {
    uint32_t s, us;
    Elapsed(&s, &us);
    // Widened before the multiply, which would pass 32 bits after 4294 seconds: 5000 s gives
    // 5000000000, returned as high 1 and low 705032704.
    const uint64_t v = uint64_t(s) * 1000000u + us;
    *low = static_cast<uint32_t>(v);
    *high = static_cast<uint32_t>(v >> 32);
}

void ZoTimeGet(ZoTime *t) {
    uint32_t high;
    ZoTimeGetMicro(&t->low, &high);
    t->high = static_cast<int32_t>(high);
    if (t->high < 0)
        ZO_ERROR("Timer wrap around.");
}

uint32_t ZoTimeGetMs() {
    uint32_t s, us;
    Elapsed(&s, &us);
    // Wraps with 32 bits after about 49 days, so compare two values by unsigned difference.
    return s * 1000 + us / 1000;
}

void ZoTimerInstall(int timer, uint32_t mode) {
    const int i = Index(timer);
    Timer &t = zotime_ps2.timers[i];
    t.mode = mode;
    hw::IoWrite32(kTimerRegs[i] + kMode, mode | kFlags);
    // A second install changes the mode but keeps the handler already hooked.
    if (t.handler >= 0)
        return;
    const int id = hw::kernel::AddIntcHandler(kCause[i], OnTimer,
                                              reinterpret_cast<void *>(uintptr_t(i)), false);
    if (id >= 0) {
        t.handler = id;
        hw::kernel::EnableIntc(kCause[i]);
    }
}

uint32_t ZoTimerRead(int timer) {
    return hw::IoRead32(kTimerRegs[Index(timer)] + kCount);
}

int ZoTimerSetAlarm(int timer, int counts, ZoTimerAlarmFn callback) {
    const int i = Index(timer);
    Timer &t = zotime_ps2.timers[i];
    // Refused without a handler or while an earlier alarm is pending; callers must check for 0
    // before waiting.
    if (t.handler < 0 || t.alarm)
        return 0;
    t.alarm = callback;
    const uint32_t ahead = counts > 2 ? uint32_t(counts) : 2u;
    // The counter is 16 bits wide, so the target wraps with it: count 0xFFF0 plus 0x20 gives
    // 0x0010. At least two counts ahead keeps the target from being passed before the compare is
    // enabled.
    hw::IoWrite32(kTimerRegs[i] + kComp, (ZoTimerRead(timer) + ahead) & 0xFFFF);
    hw::IoWrite32(kTimerRegs[i] + kMode, t.mode | kCompareEnable);
    return 1;
}

void ZoTimerIntrDisable(int timer) {
    Timer &t = zotime_ps2.timers[Index(timer)];
    if (t.handler < 0)
        return;
    // Calls nest: the first disable masks the interrupt and the matching last enable unmasks it.
    if (t.nest == 0)
        hw::kernel::DisableIntc(kCause[Index(timer)]);
    t.nest++;
}

void ZoTimerIntrEnable(int timer) {
    Timer &t = zotime_ps2.timers[Index(timer)];
    if (t.handler < 0 || t.nest == 0)
        return;
    if (--t.nest == 0)
        hw::kernel::EnableIntc(kCause[Index(timer)]);
}

void ZoTimerRemove(int timer) {
    const int i = Index(timer);
    Timer &t = zotime_ps2.timers[i];
    if (t.handler < 0)
        return;
    hw::kernel::DisableIntc(kCause[i]);
    hw::kernel::RemoveIntcHandler(kCause[i], t.handler);
    // Dropping the nesting too means that enables still owed by a caller do nothing afterwards.
    t.handler = -1;
    t.alarm = nullptr;
    t.nest = 0;
}

int ZoTimerInstalled(int timer) {
    return zotime_ps2.timers[Index(timer)].handler >= 0;
}
