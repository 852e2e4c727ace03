// A thin layer over the card service: the console library's calls and open
// modes, the service's records.
#include "libmc.h"

#include <cstddef>
#include <cstring>

#include "platform/api.h"

namespace {

// Forwards card calls to the service, changing only open modes, the sync mode and directory
// records on the way. These checks hold the caller's entry and the service's record to one layout,
// which the raw copy in McGetDir depends on.
static_assert(sizeof(McDirEntry) == sizeof(hw::McDirRecord));
static_assert(offsetof(McDirEntry, size) == offsetof(hw::McDirRecord, size));
static_assert(offsetof(McDirEntry, name) == offsetof(hw::McDirRecord, name));
static_assert(sizeof(McTime) == sizeof(hw::McTime));

constexpr int kMaxListed = 32;

int ServiceFlags(int mode) {
    // The create bit is taken out and replaced by the service's create, write and truncate
    // together; other bits pass unchanged.
    int flags = mode & ~MC_OPEN_CREATE;
    if (mode & MC_OPEN_CREATE)
        flags |= hw::kMcCreate | hw::kMcWrite | hw::kMcTruncate;
    return flags;
}

} // namespace

int McGetInfo(int port, int slot, int *type, int *free, int *format) {
    return hw::mc::GetInfo(port, slot, type, free, format);
}

int McOpen(int port, int slot, const char *name, int mode) {
    return hw::mc::Open(port, slot, name, ServiceFlags(mode));
}

int McClose(int fd) {
    return hw::mc::Close(fd);
}

int McRead(int fd, void *buffer, int size) {
    return hw::mc::Read(fd, buffer, size);
}

int McWrite(int fd, const void *buffer, int size) {
    return hw::mc::Write(fd, buffer, size);
}

int McGetDir(int port, int slot, const char *name, int, int max, McDirEntry *table) {
    // The service fills the table when it takes the request.
    hw::McDirRecord records[kMaxListed];
    // A longer table is filled only up to 32 entries.
    if (max > kMaxListed)
        max = kMaxListed;
    // Without a table nothing is asked for, and the copy below moves 0 bytes.
    if (max < 0 || !table)
        max = 0;
    std::memset(records, 0, sizeof records);
    int r = hw::mc::GetDir(port, slot, name, max, records);
    // Entries the service did not fill come out as zeros. Any result but 0 leaves the caller's
    // table as it was.
    if (r == 0)
        std::memcpy(table, records, sizeof records[0] * static_cast<size_t>(max));
    return r;
}

int McChdir(int port, int slot, const char *path) {
    return hw::mc::Chdir(port, slot, path);
}

int McMkdir(int port, int slot, const char *path) {
    return hw::mc::Mkdir(port, slot, path);
}

int McDelete(int port, int slot, const char *name) {
    return hw::mc::Delete(port, slot, name);
}

int McFormat(int port, int slot) {
    return hw::mc::Format(port, slot);
}

int McUnformat(int port, int slot) {
    return hw::mc::Unformat(port, slot);
}

// Every mode but MC_SYNC_POLL waits.
int McSync(int mode, int *result) {
    return hw::mc::Sync(mode == MC_SYNC_POLL, result);
}
