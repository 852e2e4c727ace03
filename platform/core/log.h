#pragma once
// The console model's own reports, kept apart from the engine's: the engine
// misusing the modelled hardware, hardware behaviour not modelled yet, the
// host refusing what the model needs, and the program's own stop (a trap). Each unit names its
// category; a report is one line "hw <unit>: <kind>: <text>" (a report may carry more lines),
// counted by kind. The lines go to the sink the machine installs (the kernel print of the booted
// machine, which tests capture), standard output while none is. A fatal report goes to standard
// error, whatever the sink, and ends the process.
#include <cstdint>

namespace hw {

enum class LogKind : uint8_t { kMisuse, kNotModelled, kHost, kStop };
constexpr int kLogKinds = 4;

struct LogCategory {
    const char *unit; // "dmac", "vif1", ...
};

void Log(const LogCategory &cat, LogKind kind, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// The same for a text already composed (any length).
void LogText(const LogCategory &cat, LogKind kind, const char *text);
// Reports on standard error and ends the process with status.
[[noreturn]] void LogFatal(const LogCategory &cat, LogKind kind, int status, const char *text);

// Counts of reports since start, by kind (tests read them).
uint32_t LogCount(LogKind kind);

// Where report lines go; null: standard output. Returns the sink it replaces.
using LogSink = void (*)(const char *line);
LogSink SetLogSink(LogSink sink);

} // namespace hw
