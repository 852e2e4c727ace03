#pragma once
// The stored network configurations ("net.db"). Layout, little-endian: a
// 16-byte header {"NETD", entry count, default entry (-1 none), console id
// (0: any console)} and the entries, 96 bytes each: name, ISP name and
// hardware (24 bytes each), address (16), status (i32), then a word whose
// low half is the interface type (0..4) and high half the device (1 USB
// Ethernet, 2 modem, 3 built-in adaptor).
// Text fields need not be terminated in the file; they are cut to their field.
#include <cstddef>
#include <cstdint>

namespace hw {

constexpr int kNetCnfMax = 16; // entries a database may hold
constexpr int kNetCnfHeaderSize = 16;
constexpr int kNetCnfEntrySize = 96;
constexpr uint32_t kNetCnfConsoleId = 0x5A4F3031; // this console's id
constexpr int kNetCnfOtherConsole = -15;          // made on another console
constexpr int kNetCnfBad = -2;                    // not a database, or cut short
constexpr int kNetCnfNotFound = -1;

struct NetCnfEntry {
    char name[25];
    char isp[25];
    char hardware[25];
    char address[17];
    int32_t status;
    uint32_t ifType;
    uint32_t device;
};

struct NetCnfList {
    int count;
    int defaultIndex; // -1: none
    NetCnfEntry entries[kNetCnfMax];
};

// The entry count, or a negative result; *out is filled only on success.
int NetCnfRead(const uint8_t *data, size_t size, NetCnfList *out);

} // namespace hw
