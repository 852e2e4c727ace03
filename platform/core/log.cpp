#include "platform/core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/machine.h"

namespace hw {

namespace {
std::atomic<uint32_t> g_counts[2];
} // namespace

void Log(const LogCategory &cat, LogKind kind, const char *format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    char line[320];
    std::snprintf(line, sizeof line, "hw %s: %s: %s\n", cat.unit,
                  kind == LogKind::kMisuse ? "engine misuse" : "not modelled", text);
    g_counts[static_cast<int>(kind)]++;
    KernelPrint(line);
}

uint32_t LogCount(LogKind kind) {
    return g_counts[static_cast<int>(kind)].load();
}

} // namespace hw
