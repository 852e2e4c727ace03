#pragma once
// Host folders standing for the console's media (the host file system, the
// disc, the memory cards): a device path is taken one component at a time
// below the folder, matching existing entries without regard to case, and
// every open goes through openat2 with RESOLVE_BENEATH, so neither "..", an
// absolute path nor a link can reach outside.
#include <cstdint>
#include <ctime>
#include <string>

namespace hw {

// openat2 below dirfd; -errno on failure (EXDEV when the path leads out).
int OpenBeneath(int dirfd, const std::string &rel, int flags, int mode);

// Opens the folder holding rel (below dirfd) and sets *leaf to rel's last
// name: the folder's descriptor, or -errno as OpenBeneath.
int OpenParentBeneath(int dirfd, const std::string &rel, std::string *leaf);

// The host path below rootFd for the part of path after its first ':' (the
// whole path when it has none), with '\' and '/' both separators. False when
// it climbs above the root, or names the root itself unless allowRoot (then
// rel is ".").
bool ResolveBeneath(int rootFd, const char *path, bool allowRoot, std::string *rel);

// Host open flags for a console open mode (the file and the card services
// share its bits, see kFioRead ...); -1 when it asks neither to read nor to
// write.
int HostOpenFlags(int mode);

// A console time stamp: second, minute, hour, day, month, year (local time).
struct HostStamp {
    uint8_t sec, min, hour, day, month;
    uint16_t year;
};
HostStamp StampOf(time_t t);

} // namespace hw
