#include "platform/core/regs.h"

namespace hw {

const RegisterInfo *WritableRegister(const LogCategory &log, const RegisterInfo *r, uint32_t addr,
                                     const char *unit, const char *prefix) {
    if (!r) {
        Log(log, LogKind::kMisuse, "write of unknown %s register 0x%08x", unit, addr);
        return nullptr;
    }
    if (!r->writeMask) {
        Log(log, LogKind::kMisuse, "write of read-only %s%s", prefix, r->name);
        return nullptr;
    }
    return r;
}

const RegisterInfo *ReadableRegister(const LogCategory &log, const RegisterInfo *r, uint32_t addr,
                                     const char *unit) {
    if (!r)
        Log(log, LogKind::kMisuse, "read of unknown %s register 0x%08x", unit, addr);
    return r;
}

} // namespace hw
