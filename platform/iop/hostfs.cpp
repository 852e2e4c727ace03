// Host paths go through ResolveBeneath (case-insensitive, confined to the
// folder); disc paths through the drive's search, so "cdrom0:" files read
// the same bytes that sector reads give.
#include "platform/iop/hostfs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/iop/hostpath.h"

namespace hw {

namespace {

// Only the first five letters count, in either case, so "CDROM0:" and "cdrom1:" both go to the
// drive whatever unit number follows.
bool IsDiscPath(const char *path) {
    return strncasecmp(path, "cdrom", 5) == 0;
}

// The devices served here: the host ("host0:" ...) and the disc; a name
// without a device is the host's.
bool IsServed(const char *path) {
    // The test for a missing colon comes first, so a bare "save.dat" is served from the host
    // folder, while "hdd0:save.dat" has a device that matches neither prefix and is refused.
    return !std::strchr(path, ':') || strncasecmp(path, "host", 4) == 0 || IsDiscPath(path);
}

FioTime TimeOf(time_t t) {
    HostStamp s = StampOf(t);
    return FioTime{0, s.sec, s.min, s.hour, s.day, s.month, s.year};
}

void StatOf(const struct stat &st, FioStat *out) {
    *out = FioStat{};
    uint32_t mode = S_ISDIR(st.st_mode) ? kFioModeDir : kFioModeFile;
    if (st.st_mode & S_IRUSR)
        mode |= kFioModeRead;
    if (st.st_mode & S_IWUSR)
        mode |= kFioModeWrite;
    if (st.st_mode & S_IXUSR)
        mode |= kFioModeExec;
    out->mode = mode;
    out->attr = st.st_mode & 0777;
    // The size is split into two 32-bit halves. A file of 5368709120 bytes gives size 1073741824
    // and sizeHigh 1.
    out->size = static_cast<uint32_t>(st.st_size);
    out->sizeHigh = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) >> 32);
    out->created = TimeOf(st.st_ctime);
    out->accessed = TimeOf(st.st_atime);
    out->modified = TimeOf(st.st_mtime);
}

} // namespace

// The drive is kept as a plain pointer and never released here, so it has to outlive its use by
// this service. Null is accepted; every disc search then finds nothing.
void HostFileService::Init(const std::string &root, Cdvd *disc) {
    SetRoot(root);
    disc_ = disc;
}

// Only drops the cached descriptor; the next call that needs the folder opens the new one through
// OpenRoot. Slots already open hold descriptors of their own and go on working in the old folder.
void HostFileService::SetRoot(const std::string &folder) {
    std::lock_guard<std::mutex> lock(mu_);
    root_ = folder;
    if (rootFd_ >= 0)
        close(rootFd_);
    rootFd_ = -1;
}

// Opens the folder on first use and caches the descriptor until SetRoot. Callers already hold mu_,
// which is not recursive, so this must not lock it.
int HostFileService::OpenRoot() {
    if (rootFd_ < 0) {
        // The result is ignored because the folder usually exists already; if it could not be
        // made, the open below fails and reports that. Only the last part of the path is created,
        // not its parents.
        mkdir(root_.c_str(), 0777);
        rootFd_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return rootFd_;
}

void HostFileService::Reset() {
    std::lock_guard<std::mutex> lock(mu_);
    for (Slot &s : slots_) {
        // A directory slot is released through its stream alone, since closedir also closes the
        // descriptor beneath it.
        if (s.dir)
            closedir(s.dir);
        else if (s.fd >= 0)
            close(s.fd);
        s = Slot{};
    }
    failReads_ = failSeeks_ = 0;
    cutWrites_ = cutBytes_ = 0;
    faults_.Clear();
    dev9On_ = true;
}

int HostFileService::Devctl(const char *device, int command) {
    std::lock_guard<std::mutex> lock(mu_);
    const std::string name = device ? device : "";
    if (name == "dev9x:" || name == "pfs:") {
        // Each of the two devices accepts a single command; any other one is invalid even if the
        // other device knows it.
        const int expected = name == "pfs:" ? kDevctlPfsCloseAll : kDevctlDev9Off;
        if (command != expected)
            return kFioErrInvalid;
        if (command == kDevctlDev9Off)
            dev9On_ = false;
        return 0;
    }
    return kFioErrNoDevice;
}

int HostFileService::InUse() {
    std::lock_guard<std::mutex> lock(mu_);
    int n = 0;
    for (const Slot &s : slots_)
        n += s.kind != kFree;
    return n;
}

// Returns the lowest free slot without reserving it. The slot stays free until the caller sets its
// kind, so the lock must be held from here until then.
int HostFileService::SlotFor(const char *path) const {
    if (!path)
        return kFioErrInvalid;
    if (!IsServed(path))
        return kFioErrNoDevice;
    for (int i = 0; i < kMaxFiles; i++)
        if (slots_[i].kind == kFree)
            return i;
    return kFioErrTooMany;
}

bool HostFileService::FindOnDisc(const char *path, CdFile *file) const {
    const char *colon = std::strchr(path, ':');
    return disc_ && disc_->Search(colon ? colon + 1 : path, file);
}

// Handles fall into two groups, directories and everything else. Asking for kHostFile therefore
// also returns disc files, and callers that treat those differently must check the kind
// themselves.
HostFileService::Slot *HostFileService::Find(int fd, Kind kind) {
    if (fd < 0 || fd >= kMaxFiles)
        return nullptr;
    Slot &s = slots_[fd];
    if (s.kind == kFree || (kind == kHostDir) != (s.kind == kHostDir))
        return nullptr;
    return &s;
}

int HostFileService::OpenDisc(int slot, const char *path, int flags) {
    if ((flags & kFioReadWrite) != kFioRead)
        return kFioErrAccess; // the disc is read-only
    CdFile file;
    if (!FindOnDisc(path, &file))
        return kFioErrNoEntry;
    slots_[slot] = Slot{};
    slots_[slot].kind = kDiscFile;
    slots_[slot].disc = file;
    return slot;
}

int HostFileService::Open(const char *path, int flags) {
    std::lock_guard<std::mutex> lock(mu_);
    const int slot = SlotFor(path);
    if (slot < 0)
        return slot;
    if (IsDiscPath(path))
        return OpenDisc(slot, path, flags);
    if (OpenRoot() < 0)
        return kFioErrNoEntry;
    std::string rel;
    if (!ResolveBeneath(rootFd_, path, false, &rel))
        return kFioErrAccess;
    int host = HostOpenFlags(flags);
    if (host < 0)
        return kFioErrInvalid;
    int fd = OpenBeneath(rootFd_, rel, host, 0666);
    // Negative results go to the caller as they are, except -EXDEV, which is turned into the same
    // access error that a path refused by ResolveBeneath gets.
    if (fd < 0)
        return fd == -EXDEV ? kFioErrAccess : fd;
    struct stat st;
    // A read-only open of a directory succeeds on the host, so it has to be caught here;
    // directories are opened through Dopen. Checking the descriptor rather than the path tests the
    // very object that was opened.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return kFioErrInvalid;
    }
    slots_[slot] = Slot{};
    slots_[slot].kind = kHostFile;
    slots_[slot].fd = fd;
    // Kept as the caller wrote it, because Read passes it to the fault list to find the faults
    // meant for this file.
    slots_[slot].path = path;
    return slot;
}

int HostFileService::Close(int fd) {
    std::lock_guard<std::mutex> lock(mu_);
    Slot *s = Find(fd, kHostFile);
    if (!s)
        return kFioErrBadFd;
    if (s->fd >= 0)
        close(s->fd);
    *s = Slot{};
    return 0;
}

int HostFileService::Read(int fd, void *dst, int count) {
    std::lock_guard<std::mutex> lock(mu_);
    Slot *s = Find(fd, kHostFile);
    if (!s)
        return kFioErrBadFd;
    if (count < 0)
        return kFioErrInvalid;
    // A countdown shared by all handles: at 2, the next two reads with a good handle and count
    // fail and the third goes through. The position does not move on a failed one.
    if (failReads_ > 0) {
        --failReads_;
        return kFioErrIo;
    }
    if (s->kind == kDiscFile) {
        // Disc files have no host descriptor, so the position lives in the slot and advances by
        // what the drive delivered, not by what was asked for.
        int n = disc_ ? disc_->ReadFile(s->disc, s->pos, dst, count) : -1;
        if (n < 0)
            return kFioErrIo;
        s->pos += static_cast<uint32_t>(n);
        return n;
    }
    ReadFaultKind fault;
    // Seeking by zero from the current place reports the offset without moving it. A fault is
    // looked up by path, offset and length.
    const off_t at = lseek(s->fd, 0, SEEK_CUR);
    const bool hit = faults_.Take(s->path, at < 0 ? 0 : at, count, &fault);
    if (hit && fault == ReadFaultKind::kFail)
        return kFioErrIo;
    // The three faults act at different points: a failure returns before the file is touched, a
    // short read lowers the count so that the position advances only by what is delivered, and a
    // flip changes the caller's buffer after the read, leaving the file intact.
    if (hit && fault == ReadFaultKind::kShort)
        count = ReadFaults::Shortened(count);
    ssize_t n = read(s->fd, dst, static_cast<size_t>(count));
    if (n < 0)
        return -errno;
    if (hit && fault == ReadFaultKind::kFlip)
        ReadFaults::Flip(dst, static_cast<int>(n));
    return static_cast<int>(n);
}

int HostFileService::Write(int fd, const void *src, int count) {
    std::lock_guard<std::mutex> lock(mu_);
    Slot *s = Find(fd, kHostFile);
    if (!s)
        return kFioErrBadFd;
    if (s->kind == kDiscFile)
        return kFioErrAccess;
    if (count < 0)
        return kFioErrInvalid;
    // Once a write has been cut, this handle refuses all further ones, so nothing can land after
    // the torn end. Other handles, and the same file opened anew, are not affected.
    if (s->cut)
        return kFioErrIo;
    // Zero means off. With cutWrites_ at 3 and cutBytes_ at 100, two writes pass normally; a third
    // of 1000 bytes stores at most 100 and still reports an error.
    if (cutWrites_ > 0 && --cutWrites_ == 0) {
        ssize_t n = write(s->fd, src, static_cast<size_t>(std::min(count, cutBytes_)));
        (void)n;
        s->cut = true;
        return kFioErrIo;
    }
    ssize_t n = write(s->fd, src, static_cast<size_t>(count));
    return n < 0 ? -errno : static_cast<int>(n);
}

int HostFileService::Lseek(int fd, int offset, int whence) {
    std::lock_guard<std::mutex> lock(mu_);
    Slot *s = Find(fd, kHostFile);
    if (!s)
        return kFioErrBadFd;
    if (whence < 0 || whence > 2)
        return kFioErrInvalid;
    if (failSeeks_ > 0) {
        --failSeeks_;
        return kFioErrIo;
    }
    if (s->kind == kDiscFile) {
        int64_t base = whence == 0 ? 0 : whence == 1 ? s->pos : s->disc.size;
        // Computed in 64 bits so that a negative offset gives a negative result instead of
        // wrapping. For a file of 1000 bytes, whence 2 and offset -100 give 900; offset -1001
        // gives -1, which is refused with the position unchanged.
        int64_t pos = base + offset;
        if (pos < 0)
            return kFioErrInvalid;
        s->pos = static_cast<uint32_t>(pos);
        return static_cast<int>(pos);
    }
    off_t r = lseek(s->fd, offset, whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END);
    return r < 0 ? -errno : static_cast<int>(r);
}

int HostFileService::Ioctl(int fd, int request, void *arg) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!Find(fd, kHostFile))
        return kFioErrBadFd;
    if (request != kFioCtlBusy || !arg)
        return kFioErrInvalid;
    // Every request is complete by the time its call returns.
    *static_cast<int32_t *>(arg) = 0;
    return 0;
}

int HostFileService::Dopen(const char *path) {
    std::lock_guard<std::mutex> lock(mu_);
    const int slot = SlotFor(path);
    if (slot < 0)
        return slot;
    if (IsDiscPath(path))
        return kFioErrNoEntry; // the disc has no directory listing here
    std::string rel;
    if (OpenRoot() < 0 || !ResolveBeneath(rootFd_, path, true, &rel))
        return kFioErrAccess;
    int fd = OpenBeneath(rootFd_, rel, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0)
        return fd == -EXDEV ? kFioErrAccess : fd;
    // On success the stream owns the descriptor, which must then not be closed separately; on
    // failure it is still ours to close.
    DIR *d = fdopendir(fd);
    if (!d) {
        close(fd);
        return kFioErrNotDir;
    }
    slots_[slot] = Slot{};
    slots_[slot].kind = kHostDir;
    slots_[slot].dir = d;
    slots_[slot].dirRel = rel;
    return slot;
}

int HostFileService::Dread(int fd, FioDirent *entry) {
    std::lock_guard<std::mutex> lock(mu_);
    Slot *s = Find(fd, kHostDir);
    if (!s || !entry)
        return kFioErrBadFd;
    // Returns 1 for each entry delivered and 0 at the end. "." and ".." are passed on like other
    // names.
    while (dirent *e = readdir(s->dir)) {
        struct stat st;
        // The name is looked up relative to the open directory, and the link itself is examined
        // rather than its target, or S_ISLNK could never be true. An entry that vanished since it
        // was listed is skipped as well.
        if (fstatat(dirfd(s->dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
            continue; // links are not shown: they could lead outside
        StatOf(st, &entry->stat);
        // strncpy leaves no terminator when the name fills the space, so the last byte is set by
        // hand; longer names are cut.
        std::strncpy(entry->name, e->d_name, sizeof entry->name - 1);
        entry->name[sizeof entry->name - 1] = 0;
        return 1;
    }
    return 0;
}

int HostFileService::Dclose(int fd) {
    std::lock_guard<std::mutex> lock(mu_);
    Slot *s = Find(fd, kHostDir);
    if (!s)
        return kFioErrBadFd;
    closedir(s->dir);
    *s = Slot{};
    return 0;
}

int HostFileService::Mkdir(const char *path, int access) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!path || IsDiscPath(path))
        return kFioErrAccess;
    if (!IsServed(path))
        return kFioErrNoDevice;
    std::string rel;
    if (OpenRoot() < 0 || !ResolveBeneath(rootFd_, path, false, &rel))
        return kFioErrAccess;
    // The parent must be inside the folder; mkdirat does not follow a final link.
    std::string name;
    int dir = OpenParentBeneath(rootFd_, rel, &name);
    if (dir < 0)
        return dir == -EXDEV ? kFioErrAccess : dir;
    int r = mkdirat(dir, name.c_str(), static_cast<mode_t>(access & 0777));
    // Saved at once, since close may overwrite errno.
    int err = errno;
    close(dir);
    return r < 0 ? -err : 0;
}

int HostFileService::Getstat(const char *path, FioStat *stat) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!path || !stat)
        return kFioErrInvalid;
    if (!IsServed(path))
        return kFioErrNoDevice;
    if (IsDiscPath(path)) {
        CdFile file;
        if (!FindOnDisc(path, &file))
            return kFioErrNoEntry;
        *stat = FioStat{};
        // For a disc file only the mode and size are filled in; the times keep their initial
        // values.
        stat->mode = kFioModeFile | kFioModeRead;
        stat->size = file.size;
        return 0;
    }
    std::string rel;
    if (OpenRoot() < 0 || !ResolveBeneath(rootFd_, path, true, &rel))
        return kFioErrAccess;
    // O_PATH needs no read permission on the file, so one that cannot be opened for reading can
    // still be described.
    int fd = OpenBeneath(rootFd_, rel, O_PATH, 0);
    if (fd < 0)
        return fd == -EXDEV ? kFioErrAccess : fd;
    struct stat st;
    int r = fstat(fd, &st);
    close(fd);
    if (r != 0)
        return kFioErrIo;
    StatOf(st, stat);
    return 0;
}

// The parent folder of a host path inside the folder and the leaf's name in it.
int HostFileService::ParentOf(const char *path, std::string *leaf) {
    // Like OpenRoot, runs with mu_ already held. A result of zero or more is an open descriptor
    // that the caller must close; a negative one is the error to return.
    if (!path || IsDiscPath(path))
        return kFioErrAccess;
    if (!IsServed(path))
        return kFioErrNoDevice;
    std::string rel;
    if (OpenRoot() < 0 || !ResolveBeneath(rootFd_, path, false, &rel))
        return kFioErrAccess;
    int dir = OpenParentBeneath(rootFd_, rel, leaf);
    return dir == -EXDEV ? kFioErrAccess : dir;
}

int HostFileService::Rename(const char *from, const char *to) {
    std::lock_guard<std::mutex> lock(mu_);
    std::string fromLeaf, toLeaf;
    int fromDir = ParentOf(from, &fromLeaf);
    if (fromDir < 0)
        return fromDir;
    int toDir = ParentOf(to, &toLeaf);
    if (toDir < 0) {
        close(fromDir);
        return toDir;
    }
    struct stat st;
    // Tests run in order and stop at the first failure: the source must exist and be a regular
    // file, so directories and links are refused. An existing target file is replaced, as renameat
    // does. The error is taken before the descriptors are closed.
    int r = fstatat(fromDir, fromLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ? -errno
            : !S_ISREG(st.st_mode)                                            ? kFioErrInvalid
            : renameat(fromDir, fromLeaf.c_str(), toDir, toLeaf.c_str()) != 0 ? -errno
                                                                              : 0;
    close(fromDir);
    close(toDir);
    return r;
}

int HostFileService::Remove(const char *path) {
    std::lock_guard<std::mutex> lock(mu_);
    std::string leaf;
    int dir = ParentOf(path, &leaf);
    if (dir < 0)
        return dir;
    // With flags 0 directories are not removed, and a link is removed itself, not what it points
    // to.
    int r = unlinkat(dir, leaf.c_str(), 0) != 0 ? -errno : 0;
    close(dir);
    return r;
}

} // namespace hw
