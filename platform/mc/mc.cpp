// A request runs when it is issued and its result waits for Sync. Card
// contents are the folder's files; presence, format state and extra fill are
// kept here, so tests can take a card out or fill it without touching files.
#include "platform/mc/mc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/iop/hostfs.h"
#include "platform/iop/hostpath.h"

namespace hw {

namespace {

// Card open modes are the file service's.
static_assert(kMcRead == kFioRead && kMcWrite == kFioWrite && kMcReadWrite == kFioReadWrite &&
              kMcCreate == kFioCreate && kMcTruncate == kFioTruncate && kMcAppend == kFioAppend);

// Rounds up, so any started cluster counts whole: 0 bytes take 0 clusters, 1 byte takes 1, and
// kMcClusterSize + 1 bytes take 2.
int Clusters(int64_t bytes) {
    return static_cast<int>((bytes + kMcClusterSize - 1) / kMcClusterSize);
}

McTime TimeOf(time_t t) {
    HostStamp s = StampOf(t);
    return McTime{0, s.sec, s.min, s.hour, s.day, s.month, s.year};
}

} // namespace

// Slot 0 of each port starts with a formatted card and the other slots with a default Card. No
// folder is made here; CardRoot creates it when a request first needs it.
void McService::SetRoot(const std::string &folder) {
    root_ = folder;
    for (int port = 0; port < kMcPorts; port++) {
        for (int slot = 0; slot < kMcSlotsPerPort; slot++)
            cards_[port][slot] = Card{};
        cards_[port][0].present = true;
        cards_[port][0].formatted = true;
    }
    ClearFaults();
}

// Closes the host descriptors and forgets the current folders. Presence, format marks, extra fill
// and armed faults stay as they were.
void McService::Reset() {
    for (File &f : files_) {
        if (f.fd >= 0)
            close(f.fd);
        f = File{};
    }
    for (auto &port : cards_)
        for (Card &c : port)
            c.cwd.clear();
    // An uncollected result is dropped here; otherwise the next request would be refused with
    // kMcErrBusy.
    pending_ = false;
    running_ = 0;
}

// Requests reach only slot 0 of a valid port, because CardAt checks against this, although cards_
// may hold more slots.
int McService::SlotMax(int port) const {
    return port >= 0 && port < kMcPorts ? 1 : 0;
}

// With root "build/mc", port 1 and slot 0 give "build/mc/mc10".
std::string McService::CardFolder(int port, int slot) const {
    return root_ + "/mc" + std::to_string(port) + std::to_string(slot);
}

// Accepts any slot in the table and serves the test controls; requests go through CardAt, which is
// narrower.
McService::Card *McService::SlotAt(int port, int slot) {
    if (port < 0 || port >= kMcPorts || slot < 0 || slot >= kMcSlotsPerPort)
        return nullptr;
    return &cards_[port][slot];
}

McService::Card *McService::CardAt(int port, int slot) {
    // A negative slot passes the SlotMax test and is turned away by the range check in SlotAt.
    return slot < SlotMax(port) ? SlotAt(port, slot) : nullptr;
}

// The gate for requests that use card contents. A missing card is reported before a missing
// format, so kMcErrUnformatted implies that a card is there.
int McService::Ready(int port, int slot) {
    Card *c = CardAt(port, slot);
    if (!c || !c->present)
        return kMcErrNoCard;
    return c->formatted ? kMcOk : kMcErrUnformatted;
}

// The caller owns the returned descriptor and must close it. The folder is created first, so a
// card that has no folder yet reads as empty; if creating it fails, the open fails too.
int McService::CardRoot(int port, int slot) {
    std::error_code ec;
    std::filesystem::create_directories(CardFolder(port, slot), ec);
    return open(CardFolder(port, slot).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Sums the extra fill, one cluster per folder and each file's size rounded up: a fill of 10, one
// folder and a 1-byte file make 12. The card's own folder is not counted. The indices are not
// checked, so callers must have had kMcOk from Ready first.
int McService::UsedClusters(int port, int slot) {
    namespace fs = std::filesystem;
    int used = cards_[port][slot].filled;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(CardFolder(port, slot), ec), end; !ec && it != end;
         it.increment(ec)) {
        // Links go first, because is_directory and is_regular_file would follow them and count
        // what they point at.
        if (it->is_symlink())
            continue;
        if (it->is_directory())
            used += 1;
        else if (it->is_regular_file())
            used += Clusters(static_cast<int64_t>(it->file_size(ec)));
    }
    return used;
}

// The fd here is an index into files_, the handle Open gave out, not a host descriptor. A closed
// or out-of-range handle gives null.
McService::File *McService::FileAt(int fd) {
    return fd >= 0 && fd < kMcMaxFiles && files_[fd].open ? &files_[fd] : nullptr;
}

// Callers have refused the issue already when a result is uncollected.
int McService::Finish(int result) {
    // The return of 0 says only that the request was accepted. Success and failure alike travel in
    // result_ and reach the caller through Sync; kMcErrBusy alone is returned directly.
    pending_ = true;
    result_ = result;
    running_ = latency_;
    return 0;
}

// Counts the request and fires the armed faults, each once. It must run before a request looks up
// its file or card, so that a pull is already visible to it. With issued_ at 5, PullAfter(0, 0, 2)
// sets pullAt_ to 7: requests 6 and 7 still find the card, and request 8 does not.
bool McService::Issue() {
    issued_++;
    if (pullAt_ >= 0 && issued_ > pullAt_) {
        pullAt_ = -1;
        SetPresent(pullPort_, pullSlot_, false);
    }
    if (failAt_ > 0 && issued_ == failAt_) {
        failAt_ = 0;
        return false;
    }
    return true;
}

// Puts the card's current folder before a relative name: with cwd "A", "B" becomes "A/B", while
// "/B" stays as it is. A null name becomes the empty string.
std::string McService::Full(int port, int slot, const char *name) {
    Card *c = SlotAt(port, slot);
    if (!name || !c || c->cwd.empty() || name[0] == '/' || name[0] == '\\')
        return name ? name : "";
    return c->cwd + "/" + name;
}

// Returns -1 with nothing pending, 0 while the request still runs and 1 once the result is handed
// over. With a latency of 2, two noWait calls return 0 and the third returns 1; a waiting call
// skips the remaining polls.
int McService::Sync(bool noWait, int *result) {
    if (!pending_)
        return -1;
    if (noWait && running_ > 0) {
        running_--;
        return 0;
    }
    // Collecting frees the service for the next request, even when the caller passes no place for
    // the result.
    pending_ = false;
    if (result)
        *result = result_;
    return 1;
}

// The outputs are written at once, before Sync. An unformatted card still reports its type, with
// format and free at 0; a missing card leaves the outputs untouched.
int McService::GetInfo(int port, int slot, int *type, int *free, int *format) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    int r = Ready(port, slot);
    if (r == kMcErrNoCard)
        return Finish(r);
    if (type)
        *type = kMcTypePs2;
    if (format)
        *format = r == kMcOk ? 1 : 0;
    // Fill can claim more clusters than the card has, hence the floor of 0.
    if (free)
        *free = r == kMcOk ? std::max(0, kMcClusters - UsedClusters(port, slot)) : 0;
    Card *c = CardAt(port, slot);
    // The first query after an insertion or Swap answers -1 for a formatted card or -2 for an
    // unformatted one, and clears the mark. Later queries answer kMcOk. The card cannot be null
    // here, since Ready found it.
    if (c->changed) {
        c->changed = false;
        return Finish(r == kMcOk ? -1 : -2);
    }
    return Finish(kMcOk);
}

int McService::DoOpen(int port, int slot, const char *name, int flags) {
    if (int r = Ready(port, slot); r != kMcOk)
        return r;
    // A free entry is found before the host file is touched, so a full table cannot leave a
    // created or truncated file behind.
    int fdSlot = -1;
    for (int i = 0; i < kMcMaxFiles; i++)
        if (!files_[i].open) {
            fdSlot = i;
            break;
        }
    if (fdSlot < 0)
        return kMcErrTooMany;
    int root = CardRoot(port, slot);
    std::string rel;
    int host = HostOpenFlags(flags);
    std::string full = Full(port, slot, name);
    // Flags that HostOpenFlags turns down are treated like a refused name, and both end as
    // kMcErrDenied.
    bool inside = ResolveBeneath(root, full.c_str(), false, &rel) && host >= 0;
    int fd = inside ? OpenBeneath(root, rel, host, 0666) : -EACCES;
    close(root);
    if (fd < 0)
        return fd == -ENOENT ? kMcErrNoEntry : kMcErrDenied;
    struct stat st;
    // A folder can be opened read-only on the host, so it is refused here and its descriptor
    // closed.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return kMcErrDenied;
    }
    files_[fdSlot] = File{true, port, slot, fd};
    return fdSlot;
}

int McService::Open(int port, int slot, const char *name, int flags) {
    // The order is the same in each request: busy check, Issue, then the work. A call refused as
    // busy therefore does not advance the fault counters.
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    return Finish(DoOpen(port, slot, name, flags));
}

int McService::Close(int fd) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    File *f = FileAt(fd);
    if (!f)
        return Finish(kMcErrBadFd);
    close(f->fd);
    *f = File{};
    return Finish(kMcOk);
}

int McService::Read(int fd, void *dst, int count) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    File *f = FileAt(fd);
    // A negative count must stop here, as the cast to size_t would turn it into a huge length.
    if (!f || count < 0)
        return Finish(kMcErrBadFd);
    // Taking a card out closes its files, so this catches a card whose format mark SetFormatted
    // cleared while the file was open.
    if (Ready(f->port, f->slot) != kMcOk)
        return Finish(kMcErrNoCard);
    ssize_t n = read(f->fd, dst, static_cast<size_t>(count));
    return Finish(n < 0 ? kMcErrDenied : static_cast<int>(n));
}

int McService::Write(int fd, const void *src, int count) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    File *f = FileAt(fd);
    if (!f || count < 0)
        return Finish(kMcErrBadFd);
    if (Ready(f->port, f->slot) != kMcOk)
        return Finish(kMcErrNoCard);
    struct stat st;
    off_t pos = lseek(f->fd, 0, SEEK_CUR);
    if (fstat(f->fd, &st) != 0 || pos < 0)
        return Finish(kMcErrDenied);
    // Only growth needs room. For a 100-byte file at position 50, writing 20 bytes leaves the end
    // at 100 and needs no more clusters. A write that does not fit is refused whole.
    int64_t end = std::max<int64_t>(st.st_size, static_cast<int64_t>(pos) + count);
    int more = Clusters(end) - Clusters(st.st_size);
    if (more > kMcClusters - UsedClusters(f->port, f->slot))
        return Finish(kMcErrFull);
    // Counts only writes that passed the checks above. After CutWrite(2, 10) the first write is
    // complete, and the second stores at most 10 bytes and then loses the card.
    if (cutWrites_ > 0 && --cutWrites_ == 0) {
        // The card leaves in the middle of the write.
        ssize_t n = write(f->fd, src, static_cast<size_t>(std::min(count, cutBytes_)));
        (void)n;
        cutBytes_ = -1;
        // Must follow the write, since it closes the file's descriptor and clears the entry f
        // points to.
        SetPresent(f->port, f->slot, false);
        return Finish(kMcErrNoCard);
    }
    ssize_t n = write(f->fd, src, static_cast<size_t>(count));
    return Finish(n < 0 ? kMcErrDenied : static_cast<int>(n));
}

int McService::Seek(int fd, int offset, int origin) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    File *f = FileAt(fd);
    // An unknown origin gives the same error as a bad handle. On success the result is the new
    // offset from the file's start.
    if (!f || origin < 0 || origin > 2)
        return Finish(kMcErrBadFd);
    off_t r = lseek(f->fd, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
    return Finish(r < 0 ? kMcErrDenied : static_cast<int>(r));
}

int McService::DoGetDir(int port, int slot, const char *pattern, int max, McDirRecord *table) {
    if (int r = Ready(port, slot); r != kMcOk)
        return r;
    if (!pattern || max < 0 || (max > 0 && !table))
        return kMcErrDenied;
    std::string text = Full(port, slot, pattern);
    std::string dirPart, wild = text;
    if (size_t cut = text.rfind('/'); cut != std::string::npos) {
        dirPart = text.substr(0, cut);
        wild = text.substr(cut + 1);
    }
    int root = CardRoot(port, slot);
    std::string rel;
    int fd = ResolveBeneath(root, dirPart.c_str(), true, &rel)
                 ? OpenBeneath(root, rel, O_RDONLY | O_DIRECTORY, 0)
                 : -EACCES;
    close(root);
    if (fd < 0)
        return fd == -ENOENT ? kMcErrNoEntry : kMcErrDenied;
    // On success the stream owns fd and closedir releases it; only the failure path closes it by
    // hand.
    DIR *d = fdopendir(fd);
    if (!d) {
        close(fd);
        return kMcErrDenied;
    }
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        if (fnmatch(wild.c_str(), e->d_name, FNM_CASEFOLD) == 0)
            names.push_back(e->d_name);
    }
    // The host returns entries in no fixed order. Sorting before the cut at max makes a short
    // table hold the first names each time.
    std::sort(names.begin(), names.end());
    int count = 0;
    for (const std::string &name : names) {
        if (count >= max)
            break;
        struct stat st;
        // Links and entries that vanished since the scan are passed over before count moves, so
        // they leave no gap in the table.
        if (fstatat(dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
            continue;
        McDirRecord &r = table[count++];
        r = McDirRecord{};
        r.created = TimeOf(st.st_ctime);
        r.modified = TimeOf(st.st_mtime);
        r.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(st.st_size);
        r.attr = kMcAttrRead | kMcAttrWrite;
        if (S_ISDIR(st.st_mode))
            r.attr |= kMcAttrDir | kMcAttrExec;
        // The record was just cleared and the last byte is never written, so a longer name is cut
        // but still ends in a null.
        std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
    }
    closedir(d);
    return count;
}

int McService::GetDir(int port, int slot, const char *pattern, int max, McDirRecord *table) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    return Finish(DoGetDir(port, slot, pattern, max, table));
}

int McService::Mkdir(int port, int slot, const char *name) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    if (int r = Ready(port, slot); r != kMcOk)
        return Finish(r);
    // A new folder costs one cluster, matching what UsedClusters charges for it.
    if (kMcClusters - UsedClusters(port, slot) < 1)
        return Finish(kMcErrFull);
    int root = CardRoot(port, slot);
    std::string rel;
    int r = kMcErrDenied;
    std::string full = Full(port, slot, name);
    if (ResolveBeneath(root, full.c_str(), false, &rel)) {
        std::string leaf;
        int dir = OpenParentBeneath(root, rel, &leaf);
        if (dir >= 0) {
            // An existing entry of that name is kMcErrDenied; other failures of mkdirat count as
            // kMcErrNoEntry. Missing parent folders are not created.
            r = mkdirat(dir, leaf.c_str(), 0777) == 0 ? kMcOk
                : errno == EEXIST                     ? kMcErrDenied
                                                      : kMcErrNoEntry;
            close(dir);
        } else {
            r = dir == -ENOENT ? kMcErrNoEntry : kMcErrDenied;
        }
    }
    close(root);
    return Finish(r);
}

// Finds the entry a card name stands for, beneath the card's folder, and
// acts on it through its parent folder: no entry is kNoEntry, a refused
// act or name is kDenied.
template <class Act> int McService::OnEntry(int port, int slot, const char *name, Act act) {
    int root = CardRoot(port, slot);
    std::string rel;
    int r = kMcErrDenied;
    std::string full = Full(port, slot, name);
    if (ResolveBeneath(root, full.c_str(), false, &rel)) {
        std::string leaf;
        int dir = OpenParentBeneath(root, rel, &leaf);
        struct stat st;
        // The entry is looked at without following a link, so act gets the link's own type. If act
        // returns false, r keeps kMcErrDenied.
        if (dir < 0 || fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            r = kMcErrNoEntry;
        else if (act(dir, leaf.c_str(), st))
            r = kMcOk;
        if (dir >= 0)
            close(dir);
    }
    close(root);
    return r;
}

int McService::DoDelete(int port, int slot, const char *name) {
    if (int r = Ready(port, slot); r != kMcOk)
        return r;
    // A folder needs AT_REMOVEDIR, which removes only an empty one; a folder with contents stays
    // and gives kMcErrDenied.
    return OnEntry(port, slot, name, [](int dir, const char *leaf, const struct stat &st) {
        return unlinkat(dir, leaf, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0;
    });
}

int McService::Delete(int port, int slot, const char *name) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    return Finish(DoDelete(port, slot, name));
}

int McService::DoRename(int port, int slot, const char *from, const char *to) {
    if (int r = Ready(port, slot); r != kMcOk)
        return r;
    // The new name is a bare name in the same folder, never a path, and must fit a directory
    // record's name with its terminating null.
    if (!to || !*to || std::strchr(to, '/') || std::strchr(to, '\\') ||
        std::strlen(to) >= sizeof(McDirRecord{}.name))
        return kMcErrDenied;
    return OnEntry(port, slot, from, [to](int dir, const char *leaf, const struct stat &st) {
        return S_ISREG(st.st_mode) && renameat(dir, leaf, dir, to) == 0;
    });
}

int McService::Rename(int port, int slot, const char *from, const char *to) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    return Finish(DoRename(port, slot, from, to));
}

// Formatting and unformatting both empty the card; only the mark differs.
int McService::Reformat(int port, int slot, bool formatted) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    // Ready is not used here, because it would refuse the unformatted card that Format is meant to
    // accept.
    Card *c = CardAt(port, slot);
    if (!c || !c->present)
        return Finish(kMcErrNoCard);
    // Handles on this card are closed before its folder is emptied, so none goes on using a
    // deleted file.
    for (File &f : files_)
        if (f.open && f.port == port && f.slot == slot) {
            close(f.fd);
            f = File{};
        }
    std::error_code ec;
    std::filesystem::remove_all(CardFolder(port, slot), ec);
    std::filesystem::create_directories(CardFolder(port, slot), ec);
    c->formatted = formatted;
    c->filled = 0;
    c->cwd.clear();
    return Finish(kMcOk);
}

int McService::Format(int port, int slot) {
    return Reformat(port, slot, true);
}

int McService::Unformat(int port, int slot) {
    return Reformat(port, slot, false);
}

int McService::Chdir(int port, int slot, const char *path) {
    if (pending_)
        return kMcErrBusy;
    if (!Issue())
        return Finish(kMcErrDenied);
    if (int r = Ready(port, slot); r != kMcOk)
        return Finish(r);
    Card *c = CardAt(port, slot);
    std::string full = Full(port, slot, path);
    int root = CardRoot(port, slot);
    std::string rel;
    int r = kMcErrNoEntry;
    // cwd changes only when the target is an existing folder; otherwise it stays and the result is
    // kMcErrNoEntry. The card's root is kept as an empty cwd, which Full takes as no prefix.
    if (ResolveBeneath(root, full.c_str(), true, &rel)) {
        struct stat st;
        if (rel == ".") {
            c->cwd.clear();
            r = kMcOk;
        } else if (fstatat(root, rel.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISDIR(st.st_mode)) {
            c->cwd = rel;
            r = kMcOk;
        }
    }
    close(root);
    return Finish(r);
}

// Marks a change only when an absent card is put in, for GetInfo to report. Taking a card out
// closes its files, so their handles then give kMcErrBadFd; the host folder is left alone, and the
// contents return with the card.
void McService::SetPresent(int port, int slot, bool present) {
    if (Card *c = SlotAt(port, slot)) {
        if (present && !c->present)
            c->changed = true;
        if (!present) {
            c->cwd.clear();
            for (File &f : files_)
                if (f.open && f.port == port && f.slot == slot) {
                    close(f.fd);
                    f = File{};
                }
        }
        c->present = present;
    }
}

// Makes the next GetInfo report a changed card while presence and the folder's contents stay the
// same.
void McService::Swap(int port, int slot) {
    if (Card *c = SlotAt(port, slot)) {
        c->changed = true;
        c->cwd.clear();
    }
}

// The number of noWait Sync calls that answer 0 before the result comes. It applies from the next
// request that finishes.
void McService::SetLatency(int polls) {
    latency_ = std::max(0, polls);
}

// An n of 1 fails the next request; 0 or less disarms the fault.
void McService::FailRequest(int n) {
    failAt_ = n > 0 ? issued_ + n : 0;
}

// An n of 0 takes the card out as the next request is issued, before it runs; a negative n disarms
// the fault.
void McService::PullAfter(int port, int slot, int n) {
    pullAt_ = n >= 0 ? issued_ + n : -1;
    pullPort_ = port;
    pullSlot_ = slot;
}

void McService::CutWrite(int nth, int bytes) {
    cutWrites_ = nth > 0 ? nth : 0;
    cutBytes_ = bytes < 0 ? 0 : bytes;
}

// issued_ keeps its count, since later faults are set relative to it. Issue tests pullAt_ >= 0, so
// -1 is its off value, while 0 is off for failAt_.
void McService::ClearFaults() {
    latency_ = 0;
    failAt_ = 0;
    pullAt_ = -1;
    cutBytes_ = -1;
    cutWrites_ = 0;
}

// Changes the mark alone: files and open handles stay, unlike Unformat, which empties the card.
void McService::SetFormatted(int port, int slot, bool formatted) {
    if (Card *c = SlotAt(port, slot))
        c->formatted = formatted;
}

// Adds clusters that UsedClusters counts without any host file; kMcClusters leaves no room at all.
// The next format clears it.
void McService::Fill(int port, int slot, int clusters) {
    if (Card *c = SlotAt(port, slot))
        c->filled = clusters;
}

} // namespace hw
