// Card requests are issued to the card service and, unless the caller asks
// not to, waited for. Four directory handles keep whole listings (at most 18
// records each), read in one request. The open-file records keep the entry
// each file had when it was opened, for its size.
//
// Critical sections hold the lock hooks for their span: the background-
// request thread runs only in slices while the main thread waits, and the
// hooks keep a slice from ending inside a section, so neither thread can
// enter a section while the other is inside one.
#include "ps2mc.h"
#include "ps2mc_local.h"

#include <cstring>
#include <memory>

#include "platform/api.h"
#include "zoerror.h"
#include "zostring.h"
#include "zothread.h"

namespace {

constexpr int kModeFlags[ZOFILE_MODE_CNT] = {
    hw::kMcRead,                                    // read
    hw::kMcWrite | hw::kMcCreate | hw::kMcTruncate, // write, create, truncate
    hw::kMcReadWrite | hw::kMcAppend,               // read-write, append
    hw::kMcRead | 0x8000,                           // read without waiting
    hw::kMcRead,
};

constexpr int kDirHandles = 4;
constexpr int kDirRecords = 18;
constexpr int kPresentMin = -9; // results from here up: a card is in the slot

struct DirListing {
    int open;
    int count;
    int cursor;
    hw::McDirRecord records[kDirRecords];
};

// The card layer's state: the directory record of each open file and the
// directory listings.
struct State {
    hw::McDirRecord openEntries[hw::kMcMaxFiles] = {};
    DirListing listings[kDirHandles] = {};
};
State st;

// The result of an issued request: waited for unless noWait. An issue the
// service refused has no result of its own to wait for.
int Finish(int issued, int noWait) {
    if (noWait || issued < 0)
        return issued;
    int result = issued;
    hw::mc::Sync(false, &result);
    return result;
}

int Info(int port, int slot, int *type, int *free, int *format) {
    return Finish(hw::mc::GetInfo(port, slot, type, free, format), 0);
}

void ConvertTime(const hw::McTime &t, ZoFileTime *out) {
    *out = ZoFileTime{t.sec, t.min, t.hour, t.day, t.month, 0, t.year};
}

// A typed read: count bytes into a zeroed buffer, so a failed read gives 0.
template <typename T> T ReadTyped(int fd) {
    T value{};
    ZoMcRead(fd, &value, sizeof value, 0);
    return value;
}

template <typename T> int WriteTyped(int fd, T value, int noWait) {
    return ZoMcWrite(fd, &value, sizeof value, noWait);
}

} // namespace

void ZoMcStateReset() {
    // Rebuilt in place: the record is too big for a temporary on a console
    // thread's stack.
    std::destroy_at(&st);
    std::construct_at(&st);
}

int ZoMcOpen(int port, int slot, const char *name, int mode, int noWait) {
    if (mode < 0 || mode >= ZOFILE_MODE_CNT)
        return hw::kMcErrDenied;
    int fd = Finish(hw::mc::Open(port, slot, name, kModeFlags[mode]), noWait);
    if (!noWait && fd >= 0 && fd < hw::kMcMaxFiles) {
        st.openEntries[fd] = hw::McDirRecord{};
        Finish(hw::mc::GetDir(port, slot, name, 1, &st.openEntries[fd]), 0);
    }
    return fd;
}

int ZoMcClose(int fd, int noWait) {
    return Finish(hw::mc::Close(fd), noWait);
}

int ZoMcRead(int fd, void *dst, int count, int noWait) {
    return Finish(hw::mc::Read(fd, dst, count), noWait);
}

int ZoMcWrite(int fd, const void *src, int count, int noWait) {
    return Finish(hw::mc::Write(fd, src, count), noWait);
}

int ZoMcSeek(int fd, int offset, int origin, int noWait) {
    return Finish(hw::mc::Seek(fd, offset, origin), noWait);
}

int ZoMcDelete(int port, int slot, const char *name, int noWait) {
    return Finish(hw::mc::Delete(port, slot, name), noWait);
}

int ZoMcRename(int port, int slot, const char *from, const char *to) {
    return Finish(hw::mc::Rename(port, slot, from, to), 0);
}

int ZoMcMkdir(int port, int slot, const char *path) {
    return Finish(hw::mc::Mkdir(port, slot, path), 0);
}

int ZoMcGetSize(int fd) {
    if (fd < 0 || fd >= hw::kMcMaxFiles)
        return 0;
    return static_cast<int>(st.openEntries[fd].size);
}

int ZoMcWriteFloat(int fd, float value, int noWait) {
    return WriteTyped(fd, value, noWait);
}
int ZoMcWriteInt(int fd, int32_t value, int noWait) {
    return WriteTyped(fd, value, noWait);
}
int ZoMcWriteWord(int fd, uint32_t value, int noWait) {
    return WriteTyped(fd, value, noWait);
}
int ZoMcWriteShort(int fd, int16_t value, int noWait) {
    return WriteTyped(fd, value, noWait);
}
int ZoMcWriteChar(int fd, int8_t value, int noWait) {
    return WriteTyped(fd, value, noWait);
}

float ZoMcReadFloat(int fd) {
    return ReadTyped<float>(fd);
}
int32_t ZoMcReadInt(int fd) {
    return ReadTyped<int32_t>(fd);
}
uint32_t ZoMcReadWord(int fd) {
    return ReadTyped<uint32_t>(fd);
}
int32_t ZoMcReadShort(int fd) {
    return ReadTyped<int16_t>(fd);
}
int32_t ZoMcReadChar(int fd) {
    return ReadTyped<int8_t>(fd);
}

bool ZoMcIsPresent(int port, int slot) {
    return Info(port, slot, nullptr, nullptr, nullptr) >= kPresentMin;
}

bool ZoMcIsPs2Card(int port, int slot) {
    int type = 0;
    return Info(port, slot, &type, nullptr, nullptr) >= kPresentMin && type == hw::kMcTypePs2;
}

bool ZoMcIsFormatted(int port, int slot) {
    int type = 0, format = 0;
    return Info(port, slot, &type, nullptr, &format) >= kPresentMin && type == hw::kMcTypePs2 &&
           format == 1;
}

int ZoMcGetFree(int port, int slot) {
    int type = 0, free = 0, format = 0;
    if (Info(port, slot, &type, &free, &format) >= kPresentMin && type == hw::kMcTypePs2 &&
        format == 1)
        return free;
    return 0;
}

bool ZoMcFormat(int port, int slot) {
    return Finish(hw::mc::Format(port, slot), 0) == 0;
}

int ZoMcGetSlotMax(int port) {
    return hw::mc::SlotMax(port);
}

int ZoMcOpenDir(int port, int slot, const char *path) {
    int h = 0;
    while (h < kDirHandles && st.listings[h].open)
        h++;
    if (h == kDirHandles)
        return -1;
    char pattern[256];
    if (!path)
        path = "";
    if (ZoStrLen(path) + 2 >= static_cast<int>(sizeof pattern)) {
        // Cut short, the pattern would list another directory.
        ZO_DEBUGMSG("ZoMcOpenDir - failed to open dir %s", path);
        return -1;
    }
    ZoStrCpy(pattern, path);
    ZoStrCat(pattern, "/*");
    DirListing &l = st.listings[h];
    int count = Finish(hw::mc::GetDir(port, slot, pattern, kDirRecords, l.records), 0);
    if (count < 0) {
        ZO_DEBUGMSG("ZoMcOpenDir - failed to open dir %s", path);
        return -1;
    }
    l.count = count;
    l.cursor = 0;
    l.open = 1;
    return h + 1;
}

int ZoMcReadDir(int handle, ZoDirEntry *entry) {
    if (handle < 1 || handle > kDirHandles || !st.listings[handle - 1].open) {
        ZO_DEBUGMSG("ZoMcReadDir - invalid handle");
        return 0;
    }
    DirListing &l = st.listings[handle - 1];
    if (l.cursor >= l.count)
        return 0;
    const hw::McDirRecord &r = l.records[l.cursor++];
    uint32_t attributes = 0;
    if (r.attr & hw::kMcAttrRead)
        attributes |= ZOFILE_ATTR_READ;
    if (r.attr & hw::kMcAttrWrite)
        attributes |= ZOFILE_ATTR_WRITE;
    if (r.attr & hw::kMcAttrExec)
        attributes |= ZOFILE_ATTR_EXEC;
    if (r.attr & hw::kMcAttrDir)
        attributes |= ZOFILE_ATTR_DIR;
    if (r.attr & hw::kMcAttrProtect)
        attributes |= ZOFILE_ATTR_PROTECT;
    entry->attributes = attributes;
    entry->size = r.size;
    ConvertTime(r.created, &entry->created);
    ConvertTime(r.modified, &entry->modified);
    char name[sizeof r.name + 1];
    std::memcpy(name, r.name, sizeof r.name);
    name[sizeof r.name] = 0; // the service's name need not be terminated
    return ZoStrNCpy(entry->name, name, sizeof entry->name);
}

void ZoMcCloseDir(int handle) {
    if (handle < 1 || handle > kDirHandles || !st.listings[handle - 1].open) {
        ZO_DEBUGMSG("ZoMcCloseDir - invalid handle");
        return;
    }
    st.listings[handle - 1].open = 0;
}

int ZoFileMcSize(ZoFileHandle handle) {
    return ZoMcGetSize(handle - ZOFILE_HANDLE_CARD);
}

ZoCritSection ZoCritSectionCreate() {
    return 1;
}

void ZoCritSectionBegin(ZoCritSection) {
    ZoLockHook();
}

void ZoCritSectionEnd(ZoCritSection) {
    ZoUnlockHook();
}
