#include "platform/core/console.h"

#include <cstdio>

namespace hw {

void Console::Write(const char *text) {
    std::lock_guard<std::mutex> lock(mu_);
    if (sink_) {
        sink_(text);
        return;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void Console::Print(const char *text) { Write(text); }
void Console::KernelPrint(const char *text) { Write(text); }

void Console::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(mu_);
    sink_ = std::move(sink);
}

} // namespace hw
