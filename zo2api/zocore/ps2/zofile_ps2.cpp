// The console layer under the file layer: native descriptors 0-15 are the
// console file service's, 17-32 the sound system's file service's (used for
// reads once sound runs). Directories, status and disc reads go straight to
// the console's services. Each service call is one remote call to the
// sub-processor, which the calling thread waits for. File-system start-up
// reboots the sub-processor with its image, sets the drive up for the medium
// and loads sub-processor modules from a fixed list of places.
#include "zofile_ps2.h"

#include <cstdio>
#include <cstring>

#include "platform/iop/iop.h"
#include "platform/api.h"
#include "ps2mc.h"
#include "../zofile_local.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofiletype.h"
#include "zomemfile.h"
#include "zostring.h"

namespace {

// Console file-service flags per open mode.
constexpr int kModeFlags[ZOFILE_MODE_CNT] = {
    hw::kFioRead,                                      // read
    hw::kFioWrite | hw::kFioCreate | hw::kFioTruncate, // write
    hw::kFioReadWrite | hw::kFioAppend,                // append
    hw::kFioRead | hw::kFioNoWait,                     // read without waiting
    hw::kFioRead,
};

// Descriptors 0 to 15 are in range; ZoFileOpenPs2 reports an error from 16 up.
constexpr int kConsoleFiles = 16;
constexpr int kSoundAlign = 64;

// The console file layer's state.
struct State {
    // Borrowed from the caller of ZoFileSetSoundService, so it must stay valid while set. Null
    // means no sound service.
    const ZoFileSoundService *soundService = nullptr;
    int discWaitState = 0; // ZoCdWaitDiscStep's state, 0 to 5
};
State state;

void Convert(const hw::FioTime &t, ZoFileTime *out) {
    *out = ZoFileTime{t.sec, t.min, t.hour, t.day, t.month, 0, t.year};
}

} // namespace

// Also forgets the sound service, so files go to the console's service until it is set again.
void ZoFilePs2StateReset() {
    state = State{};
}

void ZoFileSetSoundService(const ZoFileSoundService *service) {
    state.soundService = service;
}

// The flag is read through the service's pointer at every call, so the choice of service follows
// it as soon as it changes. A missing service or a missing flag counts as not running.
bool ZoFileSoundRunning() {
    return state.soundService && state.soundService->started && *state.soundService->started;
}

int ZoFileSoundSize(int descriptor) {
    return ZoFileSoundRunning() ? state.soundService->size(descriptor) : 0;
}

// The mode is checked before it indexes the flag table. Opens with the write flag go to the
// console's service even while sound runs, since kSoundService cannot write.
int ZoFileOpenPs2(const char *path, int mode) {
    if (mode < 0 || mode >= ZOFILE_MODE_CNT)
        return -1;
    int flags = kModeFlags[mode];
    if (!ZoFileSoundRunning() || (flags & hw::kFioWrite)) {
        int fd = hw::fio::Open(path, flags);
        // The message is only a report: the descriptor or error code still goes back to the
        // caller.
        if (fd >= kConsoleFiles || fd == hw::kFioErrTooMany)
            ZO_ERROR("To many SCE files open");
        return fd;
    }
    return state.soundService->open(path);
}

namespace {

// The calls of one file service on its descriptors.
struct Service {
    // ServiceOf picks one of two such tables by descriptor, so close, read, write and seek need no
    // test of their own for which service holds the file.
    int (*close)(int descriptor);
    int (*read)(int descriptor, void *dst, int count);
    int (*write)(int descriptor, const void *src, int count);
    int (*seek)(int descriptor, int offset, int origin);
};

const Service kConsoleService = {hw::fio::Close, hw::fio::Read, hw::fio::Write, hw::fio::Lseek};

// The sound service reads only into 64-byte aligned memory: an unaligned
// head goes through a bounce buffer.
int SoundRead(int descriptor, void *dst, int count) {
    auto *out = static_cast<uint8_t *>(dst);
    // For an address 48 bytes past a boundary, head is 48 and first is 16: a read of 100 bytes
    // takes 16 through the buffer and 84 straight to out + 16, which is aligned again.
    int head = static_cast<int>(reinterpret_cast<uintptr_t>(out) % kSoundAlign);
    if (head == 0)
        return state.soundService->read(descriptor, out, count);
    alignas(kSoundAlign) uint8_t bounce[kSoundAlign];
    // A read that ends before the next boundary goes through the buffer whole.
    int first = kSoundAlign - head < count ? kSoundAlign - head : count;
    int got = state.soundService->read(descriptor, bounce, first);
    if (got <= 0)
        return got;
    std::memcpy(out, bounce, static_cast<size_t>(got));
    // A short head ends the read, because going on would leave a gap between the bytes got and out
    // + first.
    if (got < first || first == count)
        return got;
    // A failed rest fails the read, and the head goes back with it, so the
    // caller reads again from where the read began, whether it seeks or not.
    int rest = state.soundService->read(descriptor, out + first, count - first);
    if (rest < 0)
        state.soundService->seek(descriptor, -got, ZOFILE_SEEK_CUR);
    return rest < 0 ? rest : got + rest;
}

// These functions look the service up at each call and use it without a null test. They count on
// ServiceOf handing this table out only while sound runs.
const Service kSoundService = {
    [](int descriptor) { return state.soundService->close(descriptor); },
    SoundRead,
    [](int, const void *, int) {
        ZO_ERROR("Cannot write to a ZOSOUND file");
        return 0;
    },
    [](int descriptor, int offset, int origin) {
        return state.soundService->seek(descriptor, offset, origin);
    },
};

// A sound-service descriptor is served by the sound system while it runs;
// every other descriptor by the console.
const Service &ServiceOf(int descriptor) {
    // ZoFileKindOf sorts handles, not descriptors, so the native base is added first.
    const bool sound = ZoFileKindOf(descriptor + ZOFILE_HANDLE_NATIVE) == ZOFILE_KIND_SOUND;
    return sound && ZoFileSoundRunning() ? kSoundService : kConsoleService;
}

} // namespace

int ZoFileClosePs2(int descriptor) {
    return ServiceOf(descriptor).close(descriptor);
}

int ZoFileReadPs2(int descriptor, void *dst, int count) {
    return ServiceOf(descriptor).read(descriptor, dst, count);
}

int ZoFileWritePs2(int descriptor, const void *src, int count) {
    return ServiceOf(descriptor).write(descriptor, src, count);
}

int ZoFileSeekPs2(int descriptor, int offset, int origin) {
    return ServiceOf(descriptor).seek(descriptor, offset, origin);
}

// Goes to the console's service for every descriptor, without asking ServiceOf.
int ZoFileIoctlPs2(int descriptor, int request, void *arg) {
    return hw::fio::Ioctl(descriptor, request, arg);
}

// Returns the start sector, or 0 when the file is not found.
int ZoFileCdSearchPs2(const char *discPath) {
    hw::CdFile file;
    return hw::cd::Search(discPath, &file) ? static_cast<int>(file.sector) : 0;
}

bool ZoFileCdReadPs2(uint32_t sector, uint32_t count, void *dst) {
    hw::CdReadMode mode{255, 0, 0, 0};
    if (!hw::cd::Read(sector, count, dst, mode))
        return false;
    // The read goes on after the request is accepted, so dst may be used only once this wait is
    // over.
    hw::cd::Sync(0);
    return true;
}

void ZoFileCdWaitIdlePs2() {
    hw::cd::Sync(0);
}

void ZoFileInitDevicesPs2() {
    ZoFileDeviceCount = 0; // the table of available devices is rebuilt by each query
    ZoFileAddDevice(&ZoFileHostDevice);
    ZoFileAddDevice(&ZoFileCdDevice);
    for (int port = 0; port < 2; port++)
        for (int slot = 0; slot < 3; slot++) {
            ZoFileDevice *d = ZoFileAddDevice(&ZoFileMcDevice);
            // A null entry ends the set-up with the devices added so far.
            if (!d)
                return;
            // Gives each card place its own number: port 0 has 0, 2 and 4, port 1 has 1, 3 and 5.
            d->unit = port + 2 * slot;
            // Port and slot are one digit each, so every text fits its field.
            const char p = static_cast<char>('0' + port), s = static_cast<char>('0' + slot);
            std::snprintf(d->name, sizeof d->name, "mc%c%c:", p, s);
            std::snprintf(d->root, sizeof d->root, "mc%c%c:", p, s);
            std::snprintf(d->description, sizeof d->description, "Memory card port %c slot %c", p,
                          s);
            d->port = port;
            d->slot = slot;
            // Comes last, so that poll gets an entry with its port and slot filled in.
            d->poll(d);
        }
}

// ---- Directories ----

namespace {

// The device path of a name on its own device or the current one.
bool DevicePath(const char *name, char *path, int size, ZoFileDevice **device) {
    // The device is handed back even when the result is false. A null name always ends as false.
    ZoFileDevice *d = ZoFileFindDevice(name);
    if (!d)
        d = ZoFileCurrentDevice;
    *device = d;
    return name && ZoFileDevicePath(d, name, path, size);
}

} // namespace

int ZoFileOpenDir(const char *path) {
    char full[256];
    ZoFileDevice *d;
    if (!DevicePath(path, full, sizeof full, &d)) {
        ZO_DEBUGMSG("ZoFileOpenDir - failed to open dir %s", path ? path : "");
        return 0;
    }
    if (d->type == ZOFILE_DEVICE_MC) {
        // A card path starts like "mc12:", so characters 2 and 3 are port 1 and slot 2, and the
        // card layer gets the text after the prefix. MakeOne, ZoFileRename and ZoFileRemove take
        // paths apart the same way.
        int h = ZoMcOpenDir(full[2] - '0', full[3] - '0', full + d->prefixLength);
        return h < 0 ? 0 : h + ZOFILE_HANDLE_CARD;
    }
    int fd = hw::fio::Dopen(full);
    if (fd < 0) {
        ZO_DEBUGMSG("ZoFileOpenDir - failed to open dir %s", full);
        return 0;
    }
    // Moved up by one because 0 means failure here; ZoFileReadDir and ZoFileCloseDir take the one
    // off again.
    return fd + 1;
}

// Returns 0 both at the end of the directory and on an error, with entry untouched; only the debug
// message tells them apart.
int ZoFileReadDir(int handle, ZoDirEntry *entry) {
    const ZoFileTarget t = ZoFileTargetOf(handle);
    if (t.kind == ZOFILE_KIND_CARD)
        return ZoMcReadDir(t.index, entry);
    hw::FioDirent e;
    int r = hw::fio::Dread(handle - 1, &e);
    if (r < 0) {
        ZO_DEBUGMSG("ZoFileReadDir - error reading directory (%d)", r);
        return 0;
    }
    if (r == 0)
        return 0;
    // The service's mode bits are mapped one by one to the file layer's, so callers can test the
    // same attribute bits as for a card entry.
    uint32_t attributes = 0;
    if (e.stat.mode & hw::kFioModeRead)
        attributes |= ZOFILE_ATTR_READ;
    if (e.stat.mode & hw::kFioModeWrite)
        attributes |= ZOFILE_ATTR_WRITE;
    if (e.stat.mode & hw::kFioModeExec)
        attributes |= ZOFILE_ATTR_EXEC;
    if (e.stat.mode & hw::kFioModeDir)
        attributes |= ZOFILE_ATTR_DIR;
    entry->attributes = attributes;
    entry->size = e.stat.size;
    Convert(e.stat.created, &entry->created);
    Convert(e.stat.modified, &entry->modified);
    return ZoStrNCpy(entry->name, e.name, sizeof entry->name);
}

void ZoFileCloseDir(int handle) {
    const ZoFileTarget t = ZoFileTargetOf(handle);
    if (t.kind == ZOFILE_KIND_CARD) {
        ZoMcCloseDir(t.index);
        return;
    }
    if (hw::fio::Dclose(handle - 1) < 0)
        ZO_DEBUGMSG("ZoFileCloseDir - close failed!");
}

namespace {

bool MakeOne(ZoFileDevice *d, const char *full) {
    if (d->type == ZOFILE_DEVICE_MC)
        return ZoMcMkdir(full[2] - '0', full[3] - '0', full + d->prefixLength) >= 0;
    return hw::fio::Mkdir(full, 0x1FF) >= 0;
}

} // namespace

// Asks for just the last folder of the path; ZoFileMakePath also tries the ones above it.
bool ZoFileMakeDir(const char *path) {
    char full[256];
    ZoFileDevice *d;
    if (!DevicePath(path, full, sizeof full, &d))
        return false;
    return MakeOne(d, full);
}

// The result is 0 whatever happened, so it says nothing about success.
int ZoFileMakePath(const char *path) {
    char full[256];
    ZoFileDevice *d;
    if (!DevicePath(path, full, sizeof full, &d))
        return 0;
    // Every separator after the prefix ends a folder to make, down to a
    // one-letter first folder ("host0:A\B" makes host0:A).
    for (int i = d->prefixLength + 1; full[i]; i++) {
        if (full[i] != static_cast<char>(d->separator))
            continue;
        // The path is cut at the separator for one call and joined again after it: "host0:A\B\C"
        // gives host0:A, then host0:A\B, and the call after the loop makes the whole path. Results
        // are ignored, so a folder that cannot be made, perhaps because it exists, does not stop
        // the deeper ones.
        full[i] = 0;
        MakeOne(d, full);
        full[i] = static_cast<char>(d->separator);
    }
    MakeOne(d, full);
    return 0;
}

bool ZoFileRename(const char *from, const char *to) {
    char fromPath[256], toPath[256];
    ZoFileDevice *d, *e;
    // Both names must resolve to the same device entry; nothing is copied across devices.
    if (!DevicePath(from, fromPath, sizeof fromPath, &d) ||
        !DevicePath(to, toPath, sizeof toPath, &e) || d != e)
        return false;
    if (d->type == ZOFILE_DEVICE_MC) {
        // The card gets the new name without its folders: "mc00:DIR/NEW" is cut down to NEW.
        // Either kind of slash ends a folder.
        const char *leaf = toPath + d->prefixLength;
        for (const char *c = leaf; *c; c++)
            if (*c == '\\' || *c == '/')
                leaf = c + 1;
        return ZoMcRename(fromPath[2] - '0', fromPath[3] - '0', fromPath + d->prefixLength, leaf) >=
               0;
    }
    const int r = hw::fio::Rename(fromPath, toPath);
    if (r < 0)
        ZO_DEBUGMSG("ZoFileRename - %s to %s failed %d", fromPath, toPath, r);
    return r >= 0;
}

bool ZoFileRemove(const char *name) {
    char path[256];
    ZoFileDevice *d;
    if (!DevicePath(name, path, sizeof path, &d))
        return false;
    // The last argument makes ZoMcDelete wait, so the result is that of the deletion and not just
    // of the request.
    if (d->type == ZOFILE_DEVICE_MC)
        return ZoMcDelete(path[2] - '0', path[3] - '0', path + d->prefixLength, 0) >= 0;
    return hw::fio::Remove(path) >= 0;
}

bool ZoFileGetInfo(const char *name, ZoDirEntry *entry) {
    char full[256];
    ZoFileDevice *d;
    if (!DevicePath(name, full, sizeof full, &d))
        return false;
    hw::FioStat st;
    if (hw::fio::Getstat(full, &st) < 0)
        return false;
    entry->attributes = st.attr;
    entry->size = st.size;
    Convert(st.created, &entry->created);
    Convert(st.modified, &entry->modified);
    // The name is left empty, as the caller already has it.
    entry->name[0] = 0;
    return true;
}

void ZoFileWaitForRestart() {
    hw::ConsolePrint("Waiting for restart...\n");
    // Never returns: the loop puts the thread back to sleep whenever something wakes it.
    for (;;)
        hw::kernel::SleepThread();
}

namespace {

// The remote-call, disc and file-service client start-ups and the dual-layer
// query have nothing to set up on this machine; the steps stay in their places.
void StartServices() {}
void ResetFileClient() {}
void ReadDualLayer() {}

// Holds the calling thread until the drive reports ready, with no time limit.
void WaitDiscReady() {
    while (hw::cd::Ready(0) != hw::kCdReady) {
    }
}

// root + system directory + image name, the part after the root normalised.
void ImagePath(ZoFileDevice *device, char *out, bool disc) {
    char rest[256];
    ZoStrCpy(rest, device->systemDir);
    ZoStrCat(rest, ZoFileIopImageName);
    // Done before the root is joined on, so the root keeps its form.
    ZoFileNormalisePath(device, rest);
    ZoStrCpy(out, device->root);
    ZoStrCat(out, rest);
    // File names on an ISO 9660 disc carry a version number after a semicolon.
    if (disc)
        ZoStrCat(out, ";1");
}

// Asks until the reboot is accepted, then until it is done. Neither loop gives up, so a path that
// is never accepted holds the caller here.
void RebootIop(const char *path) {
    ZO_DEBUGMSG("Rebooting IOP - %s", path);
    while (!hw::iop::Reboot(path)) {
    }
    while (!hw::iop::RebootDone()) {
    }
    StartServices();
}

} // namespace

// The devices and the sub-processor are set up before the layers that follow. The result is
// deviceMode as passed in, not a sign of success.
int ZoFileInit(int deviceMode, int iopReboot, int discWait) {
    ZoFileInitPs2(deviceMode, iopReboot, discWait);
    ZoMemFileInit();
    ZoDatFileInit();
    ZoFileLock = ZoCritSectionCreate();
    ZoFileInitExtensions();
    return deviceMode;
}

int ZoFileInitReboot(int deviceMode) {
    return ZoFileInit(deviceMode, 1, 0);
}

void ZoFileInitPs2(int mode, int reboot, int wait) {
    ZoFileInitDevicesPs2();
    // With no device of that type, the current one stays.
    if (ZoFileDevice *d = ZoFileFindDeviceByType(mode, -1))
        ZoFileCurrentDevice = d;
    ZoFileDevice *disc = ZoFileFindDeviceByType(ZOFILE_DEVICE_CD, -1);
    // Here -1 stands for a DVD and -2 for a CD. Mode 2 asks the drive and takes whatever is not a
    // DVD for a CD; the answer is kept in the disc device's port.
    if (mode == 2 || mode == -1 || mode == -2) {
        if (mode == 2) {
            StartServices();
            mode = hw::cd::DiscType() == hw::kCdTypeDvd ? -1 : -2;
        }
        if (disc)
            disc->port = mode;
        const int medium = mode == -2 ? hw::kCdMediumCd : hw::kCdMediumDvd;
        StartServices();
        if (wait) {
            ResetFileClient();
            WaitDiscReady();
            int step;
            // Start-up goes on after a failed step (-1) just as after a finished change (2).
            do
                step = ZoCdWaitDiscStep();
            while (step != 2 && step != -1);
        }
        if (reboot && disc) {
            hw::cd::SetMedium(medium);
            ReadDualLayer();
            ResetFileClient();
            WaitDiscReady();
            char path[512];
            ImagePath(ZoFileCurrentDevice, path, true);
            RebootIop(path);
        }
        // Done with or without a reboot. After one, it repeats the set-up for the freshly started
        // sub-processor.
        hw::cd::SetMedium(medium);
        ReadDualLayer();
        ResetFileClient();
        WaitDiscReady();
        return;
    }
    // For the other modes the devices are enough unless a reboot is asked for.
    if (!reboot)
        return;
    char path[512];
    ImagePath(ZoFileCurrentDevice, path, false);
    RebootIop(path);
    ResetFileClient();
    WaitDiscReady();
    // A failure here is only logged, and start-up carries on.
    if (!hw::iop::HeapAlloc(0x10800))
        ZO_DEBUGMSG("Failed to alloc IOP mem");
}

// Takes one step per call and keeps its place in discWaitState. The shortest run returns 0, 0, 0,
// 1, 1, 2: 0 up to the tray change, 1 while waiting for the drive, 2 at the end. After -1 the next
// call starts again from state 0.
int ZoCdWaitDiscStep() {
    uint32_t changes = 0;
    switch (state.discWaitState) {
    case 0:
        // A refused stop counts as a failure only when the drive also reports an error.
        if (!hw::cd::Stop() && hw::cd::Error())
            return -1;
        state.discWaitState = 1;
        return 0;
    case 1:
        if (hw::cd::Sync(1) == 0)
            state.discWaitState = 2;
        return 0;
    case 2:
        if (!hw::cd::Tray(hw::kCdTrayOpen, &changes)) {
            state.discWaitState = 0;
            return -1;
        }
        state.discWaitState = 3;
        return 0;
    case 3:
        if (!hw::cd::Tray(hw::kCdTrayQuery, &changes)) {
            state.discWaitState = 0;
            return -1;
        }
        // Stays in this state until a query reports exactly one change.
        if (changes != 1)
            return 0;
        state.discWaitState = 4;
        return 1;
    case 4:
        // This call still returns 1; the next one returns 2 and clears the state for another run.
        if (hw::cd::Ready(1) == hw::kCdReady)
            state.discWaitState = 5;
        return 1;
    default:
        state.discWaitState = 0;
        return 2;
    }
}

// Tries the places in order and returns the first result that is not negative. If all fail, the
// caller gets the code of the last attempt.
int ZoFileLoadIopModule(const char *name, int argLength, const char *args) {
    // Paths are cut at the end of their buffers: a name that long is found nowhere.
    constexpr int kPath = 512;
    char paths[4][kPath];
    ZoFileDevice *d = ZoFileCurrentDevice;
    if (!name)
        name = "";
    std::snprintf(paths[0], kPath, "%s%s%s", d->root, d->systemDir, name);
    if (d->type == ZOFILE_DEVICE_CD) {
        ZoFileNormalisePath(d, paths[0] + ZoStrLen(d->root));
        const int n = ZoStrLen(paths[0]);
        // Written after the text into what is left of the buffer: with n = 40, that is 472 bytes.
        std::snprintf(paths[0] + n, static_cast<size_t>(kPath - n), ";1");
    }
    // The current device's path is tried twice before the two fixed directories.
    ZoStrCpy(paths[1], paths[0]);
    std::snprintf(paths[2], kPath, "/usr/local/sce/iop/modules/%s", name);
    std::snprintf(paths[3], kPath, "host0:/usr/local/sce/iop/modules/%s", name);
    int result = -1;
    for (int attempt = 0; attempt < 4; attempt++) {
        result = hw::iop::LoadModule(paths[attempt], argLength, args);
        if (result >= 0) {
            ZO_DEBUGMSG("Successfully loaded IRX Module: %s", paths[attempt]);
            return result;
        }
        ZO_DEBUGMSG("Unable to load SIF module \"%s\" on try %d because;", paths[attempt], attempt);
        // The code only chooses the message; every failure moves on to the next path.
        switch (result) {
        case -65537:
            ZO_DEBUGMSG("RPC to the IOP mailed");
            break;
        case -65536:
            ZO_DEBUGMSG("Binding the IOP module failed");
            break;
        case -65540:
            ZO_DEBUGMSG("The IOP module version does not match");
            break;
        default:
            ZO_DEBUGMSG("Unknown error code %d", result);
        }
    }
    return result;
}
