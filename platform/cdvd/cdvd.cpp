// The folder is scanned once per insertion; reads go to the host files
// through the same confinement as the host file service.
#include "platform/cdvd/cdvd.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/iop/hostpath.h"

namespace hw {

namespace {

// Only the ASCII letters a to z change, so the result does not depend on the host's locale.
std::string Upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// "\DIR\NAME;1", "DIR/NAME" ... -> "\DIR\NAME".
std::string KeyOf(const char *path) {
    // The key starts with its separator and a repeated one is dropped, so the leading one is
    // optional: "dir//a.bin;1" and "\DIR\A.BIN" both end as "\DIR\A.BIN".
    std::string key = "\\";
    for (const char *p = path; *p && *p != ';'; ++p) {
        char c = *p == '/' ? '\\' : *p;
        if (c == '\\' && key.back() == '\\')
            continue;
        key += c;
    }
    return Upper(key);
}

// Sectors a file takes; an empty file still has one.
uint32_t SectorsOf(uint32_t size) {
    // Rounds up: 2048 bytes give (2048 + 2047) / 2048 = 1 sector, 2049 give 2. The minimum of 1
    // keeps an empty file from sharing its first sector with the file after it.
    return std::max<uint32_t>(1, (size + kCdSectorSize - 1) / kCdSectorSize);
}

} // namespace

void Cdvd::SetRoot(const std::string &folder) {
    root_ = folder;
    Insert();
}

// A disc that is already in keeps its layout and counts no tray change; only a removed one is
// inserted, and so scanned, again.
void Cdvd::Reset() {
    busy_ = false;
    streamOn_ = streamSet_ = false;
    error_ = kCdErrNone;
    failReads_ = 0;
    faults_.Clear();
    if (!present_)
        Insert();
}

void Cdvd::Insert() {
    present_ = true;
    ++trayChanges_;
    Scan();
}

void Cdvd::Remove() {
    present_ = false;
    ++trayChanges_;
    // With no entries, EntryAt finds nothing until the next Insert scans again.
    entries_.clear();
}

void Cdvd::Scan() {
    namespace fs = std::filesystem;
    entries_.clear();
    std::error_code ec;
    std::vector<Entry> found;
    // A root that cannot be opened gives an empty disc, and an error while advancing ends the walk
    // with the files found so far.
    for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        // is_regular_file follows links, so a link to a file has to be ruled out by its own test.
        if (it->is_symlink() || !it->is_regular_file())
            continue;
        std::string rel = fs::relative(it->path(), root_, ec).generic_string();
        if (ec)
            break;
        Entry e;
        e.host = rel;
        e.key = KeyOf(rel.c_str());
        e.size = static_cast<uint32_t>(it->file_size(ec));
        e.sector = 0;
        found.push_back(e);
    }
    // Sorting by key makes the layout follow the disc paths, not the order in which the host lists
    // its folders.
    std::sort(found.begin(), found.end(),
              [](const Entry &a, const Entry &b) { return a.key < b.key; });
    // Files are packed without gaps: sizes 5000, 0 and 10 start at sectors 24, 27 and 28, since
    // 5000 bytes take 3 sectors and the empty file takes 1.
    uint32_t next = kCdFirstFileSector;
    for (Entry &e : found) {
        e.sector = next;
        next += SectorsOf(e.size);
    }
    entries_ = std::move(found);
}

// Relies on entries_ being in ascending sector order. upper_bound gives the first file that starts
// after the sector, so only the one before it can hold the sector; the last test turns away
// sectors beyond that file's run.
const Cdvd::Entry *Cdvd::EntryAt(uint32_t sector) const {
    auto it = std::upper_bound(entries_.begin(), entries_.end(), sector,
                               [](uint32_t s, const Entry &e) { return s < e.sector; });
    if (it == entries_.begin())
        return nullptr;
    --it;
    return sector < it->sector + SectorsOf(it->size) ? &*it : nullptr;
}

// An unknown medium gives 0 and leaves the current one as it was.
int Cdvd::SetMedium(int medium) {
    if (medium != kCdMediumCd && medium != kCdMediumDvd)
        return 0;
    medium_ = medium;
    return 1;
}

bool Cdvd::Search(const char *path, CdFile *file) {
    if (!present_ || !path)
        return false;
    // Scan builds the stored keys with the same KeyOf, so plain equality is enough here. A null
    // file just asks whether the path exists.
    std::string key = KeyOf(path);
    for (const Entry &e : entries_)
        if (e.key == key) {
            if (file)
                *file = CdFile{e.sector, e.size};
            return true;
        }
    return false;
}

int Cdvd::ReadFile(const CdFile &file, uint32_t offset, void *dst, int count) {
    // The sector serves as the file's identity and must be its first one. The size in the caller's
    // CdFile is not used; the scanned entry sets the limit.
    const Entry *e = EntryAt(file.sector);
    if (!present_ || !e || e->sector != file.sector || count < 0)
        return -1;
    // Take sets fault only when it returns true, so hit is tested before fault each time.
    ReadFaultKind fault;
    const bool hit = faults_.Take(e->key, offset, count, &fault);
    if (hit && fault == ReadFaultKind::kFail)
        return -1;
    if (hit && fault == ReadFaultKind::kShort)
        count = ReadFaults::Shortened(count);
    const int n = ReadHost(*e, offset, dst, count);
    if (hit && fault == ReadFaultKind::kFlip && n > 0)
        ReadFaults::Flip(dst, n);
    return n;
}

int Cdvd::ReadHost(const Entry &e, uint32_t offset, void *dst, int count) {
    // This test comes first so that e.size - offset below cannot wrap. With size 5000 and offset
    // 4096, a count of 2048 is cut to 904.
    if (offset >= e.size)
        return 0;
    count = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(count), e.size - offset));
    int root = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return -1;
    int fd = OpenBeneath(root, e.host, O_RDONLY, 0);
    // The root is needed only for the lookup; the opened file stays usable after it is closed.
    close(root);
    if (fd < 0)
        return -1;
    ssize_t n = pread(fd, dst, static_cast<size_t>(count), offset);
    close(fd);
    return n < 0 ? -1 : static_cast<int>(n);
}

// The data is copied before this returns. busy_ only marks the command as outstanding until Sync
// or Stop clears it.
bool Cdvd::Read(uint32_t sector, uint32_t count, void *dst, const CdReadMode &) {
    if (!present_) {
        error_ = kCdErrNoDisc;
        return false;
    }
    // A refusal while busy leaves error_ as the earlier command set it.
    if (busy_)
        return false;
    // Only reads that got past the disc and busy tests use up the count.
    if (failReads_ > 0) {
        --failReads_;
        error_ = kCdErrRead;
        return false;
    }
    error_ = kCdErrNone;
    // One host read for each run of sectors within one file; sectors of no
    // file, and a file's last sector past its end, read as zeros.
    auto *out = static_cast<uint8_t *>(dst);
    for (uint32_t i = 0; i < count;) {
        const Entry *e = EntryAt(sector + i);
        // With a 3-sector file at 24, a read of 8 sectors from 25 first takes min(8, 27 - 25) = 2,
        // then goes on at 27. A sector outside the files is a run of 1.
        uint32_t run = e ? std::min(count - i, e->sector + SectorsOf(e->size) - (sector + i)) : 1;
        size_t bytes = size_t{run} * kCdSectorSize;
        // Cleared before the host read, which stops at the end of the file and leaves the rest of
        // the last sector untouched.
        std::memset(out, 0, bytes);
        if (e) {
            uint32_t offset = (sector + i - e->sector) * kCdSectorSize;
            ReadFaultKind fault;
            const bool hit = faults_.Take(e->key, offset, int64_t(bytes), &fault);
            if (hit && fault == ReadFaultKind::kFail) {
                // Runs before this one are already in dst, but busy_ stays false, so a failed read
                // needs no Sync.
                error_ = kCdErrRead;
                return false;
            }
            // A short read leaves the second half of the run as zeros.
            const int want = hit && fault == ReadFaultKind::kShort
                                 ? ReadFaults::Shortened(static_cast<int>(bytes))
                                 : static_cast<int>(bytes);
            const int n = ReadHost(*e, offset, out, want);
            if (hit && fault == ReadFaultKind::kFlip && n > 0)
                ReadFaults::Flip(out, n);
        }
        i += run;
        out += bytes;
    }
    busy_ = true;
    return true;
}

// Setting up also halts a running stream, so StreamStart has to follow. The product of the two
// sizes is kept as the cap for one StreamRead.
bool Cdvd::StreamInit(uint32_t bufferSectors, uint32_t banks, uint32_t ringAddress) {
    if (!present_ || bufferSectors == 0 || banks == 0)
        return false;
    streamSet_ = true;
    streamOn_ = false;
    streamRing_ = bufferSectors * banks;
    (void)ringAddress; // the sectors go straight to the reader
    return true;
}

bool Cdvd::StreamStart(uint32_t sector) {
    // StreamStop clears streamSet_, so starting after a stop needs StreamInit again. A running
    // stream may be started anew at another sector.
    if (!streamSet_ || !present_)
        return false;
    streamOn_ = true;
    streamSector_ = sector;
    return true;
}

bool Cdvd::StreamSeek(uint32_t sector) {
    if (!streamOn_)
        return false;
    streamSector_ = sector;
    return true;
}

int Cdvd::StreamRead(uint32_t sectors, void *dst, int *error) {
    if (error)
        *error = kCdErrNone;
    if (!streamOn_ || sectors == 0)
        return 0;
    // A ring of 16 x 5 holds 80 sectors: asking for 100 returns 80 and moves the position by 80.
    const uint32_t n = std::min(sectors, streamRing_);
    // Read refuses while busy_ is set and sets it on success. Hiding and restoring the flag lets
    // the stream read beside an outstanding sector read without changing what Ready reports.
    const bool wasBusy = busy_;
    busy_ = false;
    const bool ok = Read(streamSector_, n, dst, CdReadMode{});
    busy_ = wasBusy;
    // The position does not move on failure, so the next call tries the same sectors.
    if (!ok) {
        if (error)
            *error = error_;
        return 0;
    }
    streamSector_ += n;
    return int(n);
}

// Tells whether a stream was running; one that was set up but never started gives false.
bool Cdvd::StreamStop() {
    const bool was = streamOn_;
    streamOn_ = streamSet_ = false;
    return was;
}

// A read completes at its first sync, waited for or asked.
int Cdvd::Sync(int) {
    busy_ = false;
    return 0;
}

int Cdvd::Ready(int) {
    return present_ && !busy_ ? kCdReady : kCdNotReady;
}

bool Cdvd::Stop() {
    busy_ = false;
    return true;
}

// Open rescans the folder, so files may get other sectors if its contents changed. An unknown
// request returns false and leaves changes unwritten.
bool Cdvd::Tray(int request, uint32_t *changes) {
    switch (request) {
    case kCdTrayOpen:
        Remove();
        Insert(); // the same disc goes back in: one change each way
        break;
    case kCdTrayClose:
    case kCdTrayQuery:
        break;
    default:
        return false;
    }
    // The count is reported as a flag: an open adds two changes, yet the answer is 1.
    if (changes)
        *changes = trayChanges_ ? 1 : 0;
    // Only a query clears the count, so a change seen through an open or close request is still
    // there for the next query.
    if (request == kCdTrayQuery)
        trayChanges_ = 0;
    return true;
}

} // namespace hw
