#pragma once
// The console model's own reports, kept apart from the engine's: the engine
// misusing the modelled hardware, and hardware behaviour not modelled yet.
// Each unit names its category; lines go to the kernel print of the booted
// machine ("hw <unit>: <kind>: <text>"), which tests capture.
#include <cstdint>

namespace hw {

enum class LogKind : uint8_t { kMisuse, kNotModelled };

struct LogCategory {
    const char *unit; // "dmac", "vif1", ...
};

void Log(const LogCategory &cat, LogKind kind, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Counts of reports since start, by kind (tests read them).
uint32_t LogCount(LogKind kind);

} // namespace hw
