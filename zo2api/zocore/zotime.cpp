// Time stamps: 64-bit microsecond counts kept as two words.
#include "zoapi.h"
#include "zotime_local.h"

// Subtracts and scales two-word stamps, and measures milliseconds from one shared mark that
// ZoTimeMarkMs sets.
ZoTimeState zotime;

void ZoTimeStateReset() {
    zotime = ZoTimeState{};
}

void ZoTimeDiff(ZoTime *out, const ZoTime *a, const ZoTime *b) {
    // High 1, low 0 less high 0, low 1 borrows and gives high 0, low 0xFFFFFFFF.
    const uint32_t borrow = a->low < b->low ? 1 : 0;
    out->low = a->low - b->low;
    out->high = static_cast<int32_t>(static_cast<uint32_t>(a->high) -
                                     static_cast<uint32_t>(b->high) - borrow);
}

float ZoTimeToSeconds(const ZoTime *t) {
    return (float(t->high) * 4294967296.0f + float(t->low)) * 0.000001f;
}

float ZoTimeToLines(const ZoTime *t) {
    return (float(t->high) * 4294967296.0f + float(t->low)) * 0.01632f;
}

uint32_t ZoTimeMarkMs() {
    zotime.markMs = ZoTimeGetMs();
    return zotime.markMs;
}

int ZoTimeSinceMarkMs() {
    // Unsigned subtraction stays right across a wrap of the millisecond count.
    return static_cast<int>(ZoTimeGetMs() - zotime.markMs);
}
