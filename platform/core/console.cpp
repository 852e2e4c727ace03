#include "platform/core/console.h"

#include <cstdio>
#include <utility>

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

void Console::Print(const char *text) {
    Write(text);
}
void Console::KernelPrint(const char *text) {
    Write(text);
}

Console::Sink Console::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(mu_);
    std::swap(sink_, sink);
    return sink;
}

void Console::Type(const std::string &keys) {
    std::lock_guard<std::mutex> lock(mu_);
    keys_ += keys;
}

int Console::ReadKey() {
    std::lock_guard<std::mutex> lock(mu_);
    if (keys_.empty())
        return -1;
    const int key = static_cast<unsigned char>(keys_[0]);
    keys_.erase(0, 1);
    return key;
}

} // namespace hw
