#include "platform/iop/hostpath.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "platform/iop/hostfs.h"

namespace hw {

namespace {

// The entry of dir (relative to rootFd) whose name matches part ignoring
// case; an exact match wins; part itself when none matches.
std::string MatchEntry(int rootFd, const std::string &dir, const std::string &part) {
    int fd = OpenBeneath(rootFd, dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0)
        return part;
    std::string found = part;
    if (DIR *d = fdopendir(fd)) {
        bool exact = false;
        std::string folded;
        while (dirent *e = readdir(d)) {
            if (part == e->d_name) {
                exact = true;
                break;
            }
            if (folded.empty() && strcasecmp(part.c_str(), e->d_name) == 0)
                folded = e->d_name;
        }
        if (!exact && !folded.empty())
            found = folded;
        closedir(d);
    } else {
        close(fd);
    }
    return found;
}

} // namespace

int OpenBeneath(int dirfd, const std::string &rel, int flags, int mode) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? static_cast<uint64_t>(mode) : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(syscall(SYS_openat2, dirfd, rel.c_str(), &how, sizeof how));
    return fd < 0 ? -errno : fd;
}

int OpenParentBeneath(int dirfd, const std::string &rel, std::string *leaf) {
    std::string parent = ".";
    *leaf = rel;
    if (size_t cut = rel.rfind('/'); cut != std::string::npos) {
        parent = rel.substr(0, cut);
        *leaf = rel.substr(cut + 1);
    }
    return OpenBeneath(dirfd, parent, O_RDONLY | O_DIRECTORY, 0);
}

bool ResolveBeneath(int rootFd, const char *path, bool allowRoot, std::string *rel) {
    if (!path || rootFd < 0)
        return false;
    const char *colon = std::strchr(path, ':');
    const char *p = colon ? colon + 1 : path;
    std::vector<std::string> parts;
    std::string cur;
    for (;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (cur == "..") {
                if (parts.empty())
                    return false; // above the folder
                parts.pop_back();
            } else if (!cur.empty() && cur != ".") {
                parts.push_back(cur);
            }
            cur.clear();
            if (*p == 0)
                break;
        } else {
            cur += *p;
        }
    }
    if (parts.empty()) {
        if (!allowRoot)
            return false;
        *rel = ".";
        return true;
    }
    std::string dir;
    for (const std::string &part : parts) {
        std::string name = MatchEntry(rootFd, dir, part);
        dir = dir.empty() ? name : dir + "/" + name;
    }
    *rel = dir;
    return true;
}

int HostOpenFlags(int mode) {
    int host = 0;
    switch (mode & kFioReadWrite) {
    case kFioRead:
        host = O_RDONLY;
        break;
    case kFioWrite:
        host = O_WRONLY;
        break;
    case kFioReadWrite:
        host = O_RDWR;
        break;
    default:
        return -1;
    }
    if (mode & kFioAppend)
        host |= O_APPEND;
    if (mode & kFioCreate)
        host |= O_CREAT;
    if (mode & kFioTruncate)
        host |= O_TRUNC;
    return host;
}

HostStamp StampOf(time_t t) {
    tm parts{};
    localtime_r(&t, &parts);
    HostStamp s;
    s.sec = static_cast<uint8_t>(parts.tm_sec);
    s.min = static_cast<uint8_t>(parts.tm_min);
    s.hour = static_cast<uint8_t>(parts.tm_hour);
    s.day = static_cast<uint8_t>(parts.tm_mday);
    s.month = static_cast<uint8_t>(parts.tm_mon + 1);
    s.year = static_cast<uint16_t>(parts.tm_year + 1900);
    return s;
}

} // namespace hw
