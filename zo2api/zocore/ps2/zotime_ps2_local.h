#pragma once
// The console clocks' state: the base of the system time and the two
// processor timers.
#include <cstdint>

#include "zoapi.h"

struct ZoTimePs2State {
    struct Timer {
        uint32_t mode;
        int handler; // -1: none
        ZoTimerAlarmFn alarm;
        int nest;
    };
    uint64_t timeBase = 0; // bus cycles at ZoTimeInit
    Timer timers[2] = {{0, -1, nullptr, 0}, {0, -1, nullptr, 0}};
};
extern ZoTimePs2State zotime_ps2;

// Back to the start state.
void ZoTimePs2StateReset();
