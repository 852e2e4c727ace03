#pragma once
// Register tables: a unit with many registers keeps one table of them
// (offset, name, write mask), which decodes an access and names the
// register in the unit's reports.
#include <cstddef>
#include <cstdint>

#include "platform/core/log.h"

namespace hw {

struct RegisterInfo {
    uint32_t at;        // offset from the unit's base (or the console address)
    const char *name;   // as reports name it
    uint64_t writeMask; // bits a write may change; 0: read-only
};

// The row of a table at `at`, or null.
template <size_t N>
constexpr const RegisterInfo *FindRegister(const RegisterInfo (&table)[N], uint32_t at) {
    for (const RegisterInfo &r : table)
        if (r.at == at)
            return &r;
    return nullptr;
}

// The register a write at console address addr goes to, or null when there is
// none ("write of unknown <unit> register <addr>") or it is read-only ("write
// of read-only <prefix><name>"), both reported as misuse in the unit's log.
const RegisterInfo *WritableRegister(const LogCategory &log, const RegisterInfo *r, uint32_t addr,
                                     const char *unit, const char *prefix);
// The register a read at addr comes from, or null ("read of unknown <unit>
// register <addr>", reported as misuse).
const RegisterInfo *ReadableRegister(const LogCategory &log, const RegisterInfo *r, uint32_t addr,
                                     const char *unit);

} // namespace hw
