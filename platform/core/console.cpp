#include "platform/core/console.h"

#include <cstring>
#include <unistd.h>
#include <utility>

#include "platform/core/log.h"

namespace hw {

namespace {

constexpr LogCategory kLog{"console"};

// A line of the engine's debug reporter: its count, then the reporter's name.
bool IsDebugLine(const char *text) {
    const char *c = text;
    while (*c >= '0' && *c <= '9')
        c++;
    return c != text && std::strncmp(c, " ZoDebugMsg", 11) == 0;
}

} // namespace

Console::Console() : terminal_(isatty(STDOUT_FILENO) == 1) {}

Console::~Console() {
    if (log_)
        std::fclose(log_);
}

void Console::ClearStatusLocked() {
    if (!statusShown_)
        return;
    std::fputs("\r\033[K", stdout);
    std::fflush(stdout);
    statusShown_ = false;
}

void Console::Write(const char *text) {
    std::string failed;
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (sink_) {
            sink_(text);
            return;
        }
        if (!logPath_.empty() && IsDebugLine(text)) {
            if (!log_ && !logFailed_) {
                log_ = std::fopen(logPath_.c_str(), "w");
                logFailed_ = !log_;
                if (logFailed_)
                    failed = logPath_;
            }
            if (log_) {
                std::fputs(text, log_);
                std::fflush(log_);
                return;
            }
        }
        ClearStatusLocked();
        std::fputs(text, stdout);
        std::fflush(stdout);
        if (const size_t n = std::strlen(text))
            lineStart_ = text[n - 1] == '\n';
    }
    // Reported outside the lock: the report itself is a kernel print.
    if (!failed.empty())
        Log(kLog, LogKind::kHost, "cannot write %s: debug messages stay on the terminal",
            failed.c_str());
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

void Console::SetDebugLog(const std::string &path) {
    std::lock_guard<std::mutex> lock(mu_);
    if (log_)
        std::fclose(log_);
    log_ = nullptr;
    logFailed_ = false;
    logPath_ = path;
}

void Console::Status(const char *text) {
    std::lock_guard<std::mutex> lock(mu_);
    if (sink_ || !terminal_ || !(lineStart_ || statusShown_))
        return;
    std::fputs("\r", stdout);
    std::fputs(text, stdout);
    std::fputs("\033[K", stdout);
    std::fflush(stdout);
    statusShown_ = true;
}

void Console::ClearStatus() {
    std::lock_guard<std::mutex> lock(mu_);
    ClearStatusLocked();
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
