/*
 * Clears VU0's memories and turns program starts into log lines that leave them untouched.
 */
#include "platform/vu0/vu0.h"

#include <cstring>

#include "platform/core/log.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"vu0"};
} // namespace

void Vu0::Reset() {
    std::memset(data_, 0, sizeof data_);
    std::memset(micro_, 0, sizeof micro_);
}

void Vu0::Start(uint32_t address, uint32_t, uint32_t) {
    Log(kLog, LogKind::kNotModelled, "VU0 micro program at 0x%03x", address);
}

// No program counter is kept, so no resume address can be logged.
void Vu0::Continue(uint32_t, uint32_t) {
    Log(kLog, LogKind::kNotModelled, "VU0 micro program continue");
}

} // namespace hw
