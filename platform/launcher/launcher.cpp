// The demo-disc launcher's interface. The launcher itself is not modelled:
// control "returns" to it by the program ending after End, which the model
// records and reports.
#include "platform/launcher/launcher.h"

#include <cstdlib>

#include "platform/core/log.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"launcher"};
} // namespace

void Launcher::Init() {
    Reset();
}

void Launcher::Reset() {
    ended_ = false;
    reason_ = 0;
}

int Launcher::Start(int argc, const char *const *argv, uint16_t *const values[kLauncherParams]) {
    if (argc < kLauncherParams + 1 || !argv)
        return 1;
    for (int i = 0; i < kLauncherParams; i++) {
        const char *word = argv[i + 1];
        long v = word ? std::strtol(word, nullptr, 10) : 0;
        if (values[i])
            *values[i] = static_cast<uint16_t>(v);
    }
    return 0;
}

void Launcher::End(int reason) {
    if (ended_)
        Log(kLog, LogKind::kMisuse, "end called again (reason %d after %d)", reason, reason_);
    ended_ = true;
    reason_ = reason;
    Log(kLog, LogKind::kNotModelled, "the program handed control back with reason %d", reason);
}

} // namespace hw
