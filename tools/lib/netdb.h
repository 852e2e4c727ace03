#pragma once
// The network configuration database writer ("net.db"): a 16-byte header
// {"NETD", entry count, default entry or -1, console id (0: any)} and 96-byte
// entries {name, ISP name, hardware (24 bytes each), address (16), status,
// interface type | device << 16}. Text longer than its field is cut.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct NetDbEntry {
    std::string name, isp, hardware, address;
    int32_t status = 0;
    uint16_t ifType = 2; // Ethernet
    uint16_t device = 3; // built-in adaptor
};

std::vector<uint8_t> WriteNetDb(const std::vector<NetDbEntry> &entries, int32_t defaultIndex,
                                uint32_t console = 0);

} // namespace zotools
