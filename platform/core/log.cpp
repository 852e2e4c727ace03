// The log belongs to the process, not to one unit: its counts and its sink
// are the only state, set once by the machine's assembly.
#include "platform/core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace hw {

namespace {
std::atomic<uint32_t> g_counts[kLogKinds];
std::atomic<LogSink> g_sink{nullptr};

const char *KindName(LogKind kind) {
    switch (kind) {
    case LogKind::kMisuse:
        return "engine misuse";
    case LogKind::kNotModelled:
        return "not modelled";
    case LogKind::kHost:
        return "host failure";
    default:
        return "program stopped";
    }
}

std::string Line(const LogCategory &cat, LogKind kind, const char *text) {
    g_counts[static_cast<int>(kind)]++;
    std::string line = std::string("hw ") + cat.unit + ": " + KindName(kind) + ": " + text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    return line;
}
} // namespace

void Log(const LogCategory &cat, LogKind kind, const char *format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    LogText(cat, kind, text);
}

void LogText(const LogCategory &cat, LogKind kind, const char *text) {
    const std::string line = Line(cat, kind, text);
    if (LogSink sink = g_sink.load()) {
        sink(line.c_str());
        return;
    }
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void LogFatal(const LogCategory &cat, LogKind kind, int status, const char *text) {
    const std::string line = Line(cat, kind, text);
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    _exit(status);
}

uint32_t LogCount(LogKind kind) {
    return g_counts[static_cast<int>(kind)].load();
}

LogSink SetLogSink(LogSink sink) {
    return g_sink.exchange(sink);
}

} // namespace hw
