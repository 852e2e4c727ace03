// Paths are resolved one component at a time against the host folder, with
// a case-insensitive match for entries that exist; the final open goes
// through openat2 with RESOLVE_BENEATH, so no link can lead outside.
#include "platform/iop/hostfs.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace hw {

namespace {

int OpenBeneath(int dirfd, const std::string &rel, int flags, int mode) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? static_cast<uint64_t>(mode) : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(syscall(SYS_openat2, dirfd, rel.c_str(), &how, sizeof how));
}

// The entry of dir (relative to rootFd) whose name matches part ignoring case.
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

void HostFileService::SetRoot(const std::string &folder) {
    std::lock_guard<std::mutex> lock(mu_);
    root_ = folder;
    if (rootFd_ >= 0)
        close(rootFd_);
    rootFd_ = -1;
}

int HostFileService::OpenRoot() {
    if (rootFd_ < 0) {
        mkdir(root_.c_str(), 0777);
        rootFd_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return rootFd_;
}

void HostFileService::Reset() {
    std::lock_guard<std::mutex> lock(mu_);
    for (int &fd : fds_) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

bool HostFileService::Resolve(const char *path, bool, std::string *rel) {
    const char *colon = std::strchr(path, ':');
    const char *p = colon ? colon + 1 : path;
    std::vector<std::string> parts;
    std::string cur;
    for (;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (cur == "..") {
                if (parts.empty())
                    return false; // above the host folder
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
    if (parts.empty())
        return false;
    std::string dir;
    for (size_t i = 0; i < parts.size(); i++) {
        std::string name = MatchEntry(rootFd_, dir, parts[i]);
        dir = dir.empty() ? name : dir + "/" + name;
    }
    *rel = dir;
    return true;
}

int HostFileService::Open(const char *path, int flags) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!path)
        return kFioErrInvalid;
    int slot = -1;
    for (int i = 0; i < kMaxFiles; i++)
        if (fds_[i] < 0) {
            slot = i;
            break;
        }
    if (slot < 0)
        return kFioErrTooMany;
    if (OpenRoot() < 0)
        return kFioErrNoEntry;
    std::string rel;
    if (!Resolve(path, (flags & kFioCreate) != 0, &rel))
        return kFioErrAccess;
    int host = 0;
    switch (flags & kFioReadWrite) {
    case kFioRead: host = O_RDONLY; break;
    case kFioWrite: host = O_WRONLY; break;
    case kFioReadWrite: host = O_RDWR; break;
    default: return kFioErrInvalid;
    }
    if (flags & kFioAppend)
        host |= O_APPEND;
    if (flags & kFioCreate)
        host |= O_CREAT;
    if (flags & kFioTruncate)
        host |= O_TRUNC;
    int fd = OpenBeneath(rootFd_, rel, host, 0666);
    if (fd < 0)
        return errno == EXDEV ? kFioErrAccess : -errno;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return kFioErrInvalid;
    }
    fds_[slot] = fd;
    return slot;
}

int HostFileService::Close(int fd) {
    std::lock_guard<std::mutex> lock(mu_);
    if (fd < 0 || fd >= kMaxFiles || fds_[fd] < 0)
        return kFioErrBadFd;
    close(fds_[fd]);
    fds_[fd] = -1;
    return 0;
}

int HostFileService::Read(int fd, void *dst, int count) {
    std::lock_guard<std::mutex> lock(mu_);
    if (fd < 0 || fd >= kMaxFiles || fds_[fd] < 0)
        return kFioErrBadFd;
    if (count < 0)
        return kFioErrInvalid;
    ssize_t n = read(fds_[fd], dst, static_cast<size_t>(count));
    return n < 0 ? -errno : static_cast<int>(n);
}

int HostFileService::Write(int fd, const void *src, int count) {
    std::lock_guard<std::mutex> lock(mu_);
    if (fd < 0 || fd >= kMaxFiles || fds_[fd] < 0)
        return kFioErrBadFd;
    if (count < 0)
        return kFioErrInvalid;
    ssize_t n = write(fds_[fd], src, static_cast<size_t>(count));
    return n < 0 ? -errno : static_cast<int>(n);
}

int HostFileService::Lseek(int fd, int offset, int whence) {
    std::lock_guard<std::mutex> lock(mu_);
    if (fd < 0 || fd >= kMaxFiles || fds_[fd] < 0)
        return kFioErrBadFd;
    if (whence < 0 || whence > 2)
        return kFioErrInvalid;
    off_t r = lseek(fds_[fd], offset, whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END);
    return r < 0 ? -errno : static_cast<int>(r);
}

} // namespace hw
