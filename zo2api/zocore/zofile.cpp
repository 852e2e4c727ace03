// File devices, paths and handles. A name without a device prefix is built
// onto the current device (the built-in host record until the file system
// starts). Native files read straight through the console layer, or through
// a cache of four 1 KB blocks shared by every buffered file; a slot goes to
// the file that asks, taken from whichever file was given a slot longest
// ago. Native read, seek and size failures are retried without limit, each
// retry reported, through the one retried seek and read. A handle's kind is
// found from its range in one place, and every file call goes through that
// kind's table: native files here, memory files, archive entries and card
// files in their own layers.
#include "zofile.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ps2mc.h"
#include "zodat.h"
#include "zoerror.h"
#include "zoscoped.h"
#include "zomem.h"
#include "zofile_local.h"
#include "zofile_ps2.h"
#include "zofilepak.h"
#include "zomemfile.h"
#include "zostring.h"

namespace {

// Builds a device record in a constant expression, which is why the texts are copied character by
// character instead of through a library call. The value-initialised record supplies each text's
// terminating zero.
constexpr ZoFileDevice MakeDevice(int type, uint32_t flags, int status, char separator,
                                  int nameLimit, int extLimit, int entryLimit, const char *name,
                                  int matchLength, int prefixLength, const char *root,
                                  const char *description, ZoFilePoll poll) {
    ZoFileDevice d{};
    d.type = type;
    d.flags = flags;
    d.status = status;
    d.separator = separator;
    d.nameLimit = nameLimit;
    d.extLimit = extLimit;
    d.entryLimit = entryLimit;
    // No free space is known until a card is asked: ZoFileMcPoll and ZoFileGetDevices fill this
    // in.
    d.freeSpace = -1;
    for (int i = 0; name[i]; i++)
        d.name[i] = name[i];
    // matchLength is how many leading characters ZoFileFindDevice compares, so it may be shorter
    // than the name: with 4 for "host0:", a path starting "host:" finds the host as well.
    // prefixLength is what ZoFileOpen skips to reach a card file's own name.
    d.matchLength = matchLength;
    d.prefixLength = prefixLength;
    for (int i = 0; root[i]; i++)
        d.root[i] = root[i];
    for (int i = 0; description[i]; i++)
        d.description[i] = description[i];
    d.systemDir[0] = 's';
    d.systemDir[1] = 'y';
    d.systemDir[2] = 's';
    d.systemDir[3] = '\\';
    d.buildPath = ZoFileBuildDevicePath;
    d.poll = poll;
    return d;
}

constexpr int kPathSize = 256;
constexpr int kWorkPathMax = 511;
constexpr int kBlockSize = 1024;
constexpr int kBlockSlots = 4;

constexpr ZoFileDevice kHostDevice =
    MakeDevice(ZOFILE_DEVICE_HOST, 0x0E, 1, '\\', 1024, -1, -1, "host0:", 4, 6,
               "host0:", "Host pc filesystem", ZoFileHostPoll);

} // namespace

// A native file lent a cache slot; lent slots are taken back oldest first.
struct ZoFileBlockSlot {
    ZoNativeFile *owner; // may be null
    // The cache counter's value when the slot was lent; the smallest stamp marks the slot to take
    // next.
    int32_t stamp;
    uint8_t data[kBlockSize];
};

namespace {

struct ZoFileBlockCache {
    ZoFileBlockSlot slots[kBlockSlots];
    int32_t counter;
};

// The table of these is indexed by the descriptor itself, and ZoFileNative trusts the file part
// only while open is set.
struct NativeEntry {
    ZoNativeFile file;
    bool open;
};

// An open save: where its bytes go, where they end up, and the file's
// length and a sum of its bytes as written, checked against the file at the
// close. A writer that seeks back (to fill in a size) has its length checked.
struct SaveEntry {
    ZoFileHandle handle; // 0: free
    int port, slot;      // a card save's card; port -1 for the file system
    char name[256];
    char temporary[256];
    int32_t position; // where the next write goes
    // Grows only when a write ends past it: 100 bytes written, a seek to 4 and 4 more bytes leave
    // position 8 and bytes 100.
    int32_t bytes;    // the file's length
    uint32_t sum;     // of the bytes in order, while nothing was written over
    bool seeked;
    bool failed; // a write fell short
};

// The file layer's state; the public settings, the device table and the
// current device name its fields.
struct State {
    // Settings.
    int keepCase = 0;
    int directSectorReads = 1;
    // Looked at only when a file is opened for plain reading; changing it does not affect files
    // already open.
    int bufferedReads = 0;
    int packedFiles = 0;
    int writeByteSwap = 0;
    // An address that ZoFileRead reports when a read's destination covers it; -1 turns the watch
    // off.
    intptr_t watchAddress = -1;
    char iopImageName[32] = "IOPRP300.IMG";
    // The current device until the file system starts: a copy of the host
    // record the engine may change.
    ZoFileDevice builtinHost = kHostDevice;
    ZoFileDevice devices[ZOFILE_MAXDEVICES] = {};
    int deviceCount = 0;
    ZoFileDevice *currentDevice = &builtinHost;
    // Copies made by ZoFileGetAvailableDevices, overwritten by its next call.
    ZoFileDevice availableDevices[ZOFILE_MAXDEVICES] = {};
    // The counter starts above the slots' stamps, so a slot never lent is
    // always older than one lent already.
    ZoFileBlockCache blockCache = {{}, 1};
    NativeEntry nativeFiles[ZOFILE_NATIVE_MAX] = {};
    SaveEntry saves[ZOFILE_SAVE_MAX] = {};
};
State st;

} // namespace

// These public names are references bound to the state's fields. They stay good across
// ZoFileStateReset because the new state is built in the same storage.
int &ZoFileKeepCase = st.keepCase;
int &ZoFileDirectSectorReads = st.directSectorReads;
int &ZoFileBufferedReads = st.bufferedReads;
int &ZoFilePackedFiles = st.packedFiles;
int &ZoFileWriteByteSwap = st.writeByteSwap;
intptr_t &ZoFileWatchAddress = st.watchAddress;
char (&ZoFileIopImageName)[32] = st.iopImageName;
ZoFileDevice (&ZoFileDevices)[ZOFILE_MAXDEVICES] = st.devices;
int &ZoFileDeviceCount = st.deviceCount;
ZoFileDevice *&ZoFileCurrentDevice = st.currentDevice;

// Puts back every start value, including the current device, which points at the built-in host
// record again. It closes nothing: files and saves still open lose their records, so close them
// first.
void ZoFileStateReset() {
    // Rebuilt in place: the record is too big for a temporary on a console
    // thread's stack.
    std::destroy_at(&st);
    std::construct_at(&st);
}

namespace {

bool IsSep(char c) {
    return c == '\\' || c == '/';
}

// dst (capacity cap including the terminator) += src; false when cut short.
bool Append(char *dst, int cap, const char *src) {
    int n = ZoStrLen(dst);
    for (; *src; ++src) {
        // The last place is kept for the terminator. With cap 4 and "ab" in dst, adding "cd"
        // stores c, finds n at 3 and ends with "abc" and false. Text that fitted stays in dst even
        // then.
        if (n >= cap - 1) {
            dst[n] = 0;
            return false;
        }
        dst[n++] = *src;
    }
    dst[n] = 0;
    return true;
}

bool ArchiveCurrent() {
    return ZoDatGetCurrent() != nullptr;
}

// Close rule: a failed close is reported as fatal and tried again only if
// the report returns.
void CloseNative(int descriptor) {
    // The call sits in the loop condition, so each time the report returns the close is issued
    // again, until it succeeds.
    while (ZoFileClosePs2(descriptor) < 0) {
        ZO_DEBUGMSG("ZoFileClose - close failed, retrying");
        ZO_ERROR("ZoFileClose - close failed, retrying");
    }
}

// A file opened without waiting is let finish its request.
void WaitIdle(ZoFileHandle handle) {
    // Polls without pause. Handle 0 means there is nothing to wait for, which lets callers pass a
    // handle only for files opened without waiting.
    while (handle && ZoFileIsBusy(handle)) {
    }
}

// Serves a read out of the file's 1 KB block, refilling it as the position leaves it. The result
// counts the bytes copied, so a failed refill shows as a short count or 0, not as a negative
// value. The file's position is the reader's; devicePosition is where the descriptor really
// stands, and after a good refill it equals blockStart + blockLength.
int ReadBuffered(ZoNativeFile *f, uint8_t *dst, int count) {
    // A file has no slot before its first buffered read, or after another file has taken its slot.
    // Stamps below the counter are the lent or untouched ones: with stamps 3, 0, 0, 0 and the
    // counter at 4, slot 1 is chosen, the first of the equal lowest.
    if (!f->cacheSlot) {
        int best = 0;
        int32_t lowest = st.blockCache.counter;
        for (int i = 0; i < kBlockSlots; i++)
            if (st.blockCache.slots[i].stamp < lowest) {
                lowest = st.blockCache.slots[i].stamp;
                best = i;
            }
        ZoFileBlockSlot *slot = &st.blockCache.slots[best];
        // The former owner must lose its pointer, or it would read the new owner's bytes as its
        // own. It keeps blockStart and blockLength, from which it can fetch its block again when
        // it next gets a slot.
        if (slot->owner)
            slot->owner->cacheSlot = nullptr;
        slot->stamp = st.blockCache.counter++;
        slot->owner = f;
        f->cacheSlot = slot;
        // The descriptor stands at the end of the block last read, so stepping back by its length
        // and reading that much restores both the data and devicePosition. A block covering 1024
        // to 2047 leaves the device at 2048; it goes back to 1024 and ends at 2048 again.
        if (f->blockLength != 0) {
            // The block this file held is still what it last read: fetch it again.
            ZoFileSeekPs2(f->descriptor, -f->blockLength, ZOFILE_SEEK_CUR);
            int bytes = ZoFileReadPs2(f->descriptor, slot->data, f->blockLength);
            assert(bytes == f->blockLength && "bytes == info->buff_length");
            (void)bytes;
        }
    }
    uint8_t *block = f->cacheSlot->data;
    int result = 0;
    while (count > 0 && f->position < f->size) {
        // A blockLength of 0 puts every position outside the block, so a new file, or one whose
        // refill failed, goes to the device.
        if (f->position < f->blockStart || f->position >= f->blockStart + f->blockLength) {
            // Reading straight on needs no seek: after the block 0 to 1023 both positions are
            // 1024. Only a jump makes them differ.
            if (f->position != f->devicePosition) {
                ZoFileSeekPs2(f->descriptor, f->position, ZOFILE_SEEK_SET);
                f->devicePosition = f->position;
            }
            // The block starts at the wanted position, not at a multiple of 1024: a read at 1500
            // fetches 1500 to 2523 when the file is long enough.
            int n = ZoFileReadPs2(f->descriptor, block, kBlockSize);
            if (n <= 0) {
                f->blockLength = 0; // a failed refill leaves no valid block
                break;
            }
            f->blockLength = n;
            // The start must be taken before devicePosition moves past the bytes just read.
            f->blockStart = f->devicePosition;
            f->devicePosition += n;
        }
        // What is left of the block from the position on: start 1500, length 1024 and position
        // 2000 leave 524 bytes. A larger request takes these and goes round the loop for the next
        // block.
        int k = f->blockStart + f->blockLength - f->position;
        if (k > count)
            k = count;
        std::memcpy(dst, block + (f->position - f->blockStart), static_cast<size_t>(k));
        dst += k;
        f->position += k;
        result += k;
        count -= k;
    }
    return result;
}

} // namespace

const ZoFileDevice ZoFileHostDevice = kHostDevice;
const ZoFileDevice ZoFileCdDevice =
    MakeDevice(ZOFILE_DEVICE_CD, 0x0B, 1, '\\', 8, 3, 40, "cdrom0:", 5, 7, "cdrom0:\\",
               "CDROM device", ZoFileCdPoll);
// The root is empty and the name is only "mc". ZoFileOpen takes the port and slot from characters
// 2 and 3 of the built path and the card's file name from character 5, as in mc01:NAME.
const ZoFileDevice ZoFileMcDevice = MakeDevice(ZOFILE_DEVICE_MC, 0x02, 2, '/', 32, -1, 18, "mc", 2,
                                               5, "", "Memory card port %d slot %d", ZoFileMcPoll);

// ---- Devices ----

ZoFileDevice *ZoFileAddDevice(const ZoFileDevice *tmpl) {
    // A full table adds nothing and gives null if the report returns.
    if (ZoFileDeviceCount >= ZOFILE_MAXDEVICES) {
        ZO_ERROR("Too Many Devices - increase ZOFILE_MAXDEVICES");
        return nullptr;
    }
    ZoFileDevice *d = &ZoFileDevices[ZoFileDeviceCount++];
    const ZoFileDevice *cur = ZoFileCurrentDevice;
    // The new device takes over the current device's three directories, not the template's. They
    // are set aside first because the assignment from the template replaces the whole record.
    char current[128], system[128], alt[128];
    std::memcpy(current, cur->currentDir, sizeof current);
    std::memcpy(system, cur->systemDir, sizeof system);
    std::memcpy(alt, cur->altDir, sizeof alt);
    *d = *tmpl;
    std::memcpy(d->currentDir, current, sizeof current);
    std::memcpy(d->systemDir, system, sizeof system);
    std::memcpy(d->altDir, alt, sizeof alt);
    return d;
}

// Gives null for a plain name and also for a prefix that no device answers to; ZoFileOpen handles
// both as a name without a device.
ZoFileDevice *ZoFileFindDevice(const char *path) {
    if (!path)
        return nullptr;
    bool named = false;
    // Only a colon among the first eight characters makes a prefix; "cdrom0:" has it at index 6. A
    // colon further on is part of a plain name.
    for (int i = 0; i < 8 && path[i]; i++)
        if (path[i] == ':') {
            named = true;
            break;
        }
    if (!named)
        return nullptr;
    // The first match in table order wins, and case does not matter.
    for (int i = 0; i < ZoFileDeviceCount; i++)
        if (ZoStrNICmp(ZoFileDevices[i].name, path, ZoFileDevices[i].matchLength) == 0)
            return &ZoFileDevices[i];
    return nullptr;
}

// Type -3 stands for the current device, -1 and -2 for the disc. A negative unit accepts any unit
// of the type.
ZoFileDevice *ZoFileFindDeviceByType(int type, int unit) {
    if (type == -3)
        return ZoFileCurrentDevice;
    if (type == -1 || type == -2)
        type = ZOFILE_DEVICE_CD;
    for (int i = 0; i < ZoFileDeviceCount; i++)
        if (ZoFileDevices[i].type == type && (unit < 0 || ZoFileDevices[i].unit == unit))
            return &ZoFileDevices[i];
    return nullptr;
}

int ZoFileGetDevices(ZoFileDevice **table) {
    for (int i = 0; i < ZoFileDeviceCount; i++) {
        ZoFileDevice &d = ZoFileDevices[i];
        if (d.type != ZOFILE_DEVICE_MC)
            continue;
        // An absent card changes the entry's type, so later calls pass it over at the type test
        // above. The entry stays in the table and in the returned count, which keeps the other
        // entries at their indices.
        if (!ZoMcIsPresent(d.port, d.slot)) {
            d.type = ZOFILE_DEVICE_MISSING;
            continue;
        }
        if (ZoMcIsFormatted(d.port, d.slot))
            d.flags |= ZOFILE_DEVICE_CARD_READY;
        d.freeSpace = ZoMcGetFree(d.port, d.slot);
    }
    if (table)
        *table = ZoFileDevices;
    return ZoFileDeviceCount;
}

int ZoFileGetAvailableDevices(ZoFileDevice **table) {
    int n = 0;
    for (int i = 0; i < ZoFileDeviceCount; i++) {
        ZoFileDevice &d = ZoFileDevices[i];
        // The poll runs before the copy is made, so the copy carries the fresh status. Bit 2 of
        // the result means the device is not there; a device without a poll is left out. Changes a
        // caller makes to the copies do not reach the device table.
        if (d.poll && !(d.poll(&d) & 2))
            st.availableDevices[n++] = d;
    }
    if (table)
        *table = st.availableDevices;
    return n;
}

// ---- Directory settings ----

void ZoFileSetCurrentDir(const char *dir) {
    ZoFileDevice *d = ZoFileCurrentDevice;
    // A null or empty name sets the device's root as the directory.
    if (!dir || !*dir) {
        d->currentDir[0] = 0;
    } else {
        ZoStrNCpy(d->currentDir, dir, sizeof d->currentDir);
        int n = ZoStrLen(d->currentDir);
        // ZoFileBuildDevicePath puts the file name directly behind this text, so it has to end in
        // a separator. One is added only when both it and the terminator fit.
        if (!IsSep(d->currentDir[n - 1]) && n < static_cast<int>(sizeof d->currentDir) - 1) {
            d->currentDir[n] = static_cast<char>(d->separator);
            d->currentDir[n + 1] = 0;
        }
    }
    ZO_DEBUGMSG("Current directory set to: ");
    ZO_DEBUGMSG("%s", d->currentDir);
}

void ZoFileSetSystemDir(const char *dir) {
    ZoFileDevice *d = ZoFileCurrentDevice;
    char text[sizeof d->systemDir] = "";
    if (!dir || !*dir) {
        // "sys" and the image's version digits: IOPRP300.IMG gives sys300\.
        ZoStrCpy(text, "sys");
        int n = 3;
        // A name of five characters or fewer has no sixth character to start from and leaves plain
        // "sys". The limit of 126 keeps room for the backslash and the terminator in 128 bytes.
        if (ZoStrLen(ZoFileIopImageName) > 5)
            for (const char *p = ZoFileIopImageName + 5; *p && *p != '.' && n < 126; ++p)
                text[n++] = *p;
        text[n] = 0;
    } else {
        ZoStrNCpy(text, dir, sizeof text - 1);
    }
    Append(text, sizeof text, "\\");
    std::memcpy(d->systemDir, text, sizeof text);
    ZoFileNormalisePath(d, d->systemDir);
}

void ZoFileSetAltDir(const char *dir) {
    ZoFileDevice *d = ZoFileCurrentDevice;
    d->altDir[0] = 0;
    if (dir && *dir) {
        // Kept as given; ZoFileGetAltPath normalises it each time a path is made from it.
        ZoStrNCpy(d->altDir, dir, sizeof d->altDir - 1);
        Append(d->altDir, sizeof d->altDir, "\\");
    }
}

void ZoFileGetCurrentDir(char *out) {
    ZoStrCpy(out, ZoFileCurrentDevice->currentDir);
}

void ZoFileGetCurrentPath(char *out) {
    // The size passed does not describe out. The builder's work path sets the real limit, so out
    // needs room for 511 characters and the terminator.
    ZoFileCurrentDevice->buildPath(ZoFileCurrentDevice, out, "", 32767);
}

void ZoFileGetWorkingPath(char *out) {
    ZoFileGetCurrentPath(out);
}

void ZoFileGetAltPath(char *out) {
    ZoFileDevice *d = ZoFileCurrentDevice;
    ZoStrCpy(out, d->root);
    ZoStrCat(out, d->altDir);
    // Only the part behind the root is normalised, which leaves a device name such as host0: in
    // small letters. The current directory takes no part in this path.
    ZoFileNormalisePath(d, out + ZoStrLen(d->root));
}

// ---- Paths ----

bool ZoFileDevicePath(ZoFileDevice *device, const char *name, char *path, int size) {
    // For the disc a version suffix ;1 is added, which ISO 9660 file names carry, so size must
    // hold two characters more than the plain path. ZoFileBuildPath leaves the suffix out.
    if (!device->buildPath(device, path, name, size))
        return false;
    return device->type != ZOFILE_DEVICE_CD || Append(path, size, ";1");
}

bool ZoFileBuildPath(char *out, const char *name, int outSize) {
    return ZoFileCurrentDevice->buildPath(ZoFileCurrentDevice, out, name, outSize);
}

bool ZoFileBuildDevicePath(ZoFileDevice *device, char *out, const char *name, int outSize) {
    if (!device || !out || !name)
        return false;
    char work[kWorkPathMax + 1] = "";
    int nameLength = ZoStrLen(device->name);
    bool fits;
    // A separator right behind the device name makes the path absolute, and the current directory
    // is left out. host0:\A is absolute; host0:A is still taken from the current directory.
    if (ZoStrNICmp(device->name, name, nameLength) == 0 && IsSep(name[nameLength])) {
        fits = Append(work, sizeof work, name);
    } else {
        const char *rest =
            ZoStrNICmp(device->name, name, nameLength) == 0 ? name + nameLength : name;
        fits = Append(work, sizeof work, device->root) &&
               Append(work, sizeof work, device->currentDir) && Append(work, sizeof work, rest);
    }
    if (!fits)
        return false; // longer than a work path can be: it could not fit any out text
    // The root keeps its case. The length test keeps the start of the normalised part from lying
    // beyond the text's end.
    int rootLength = ZoStrLen(device->root);
    if (ZoStrLen(work) >= rootLength)
        ZoFileNormalisePath(device, work + rootLength);
    // This has to follow the normalising, because it recognises only the device's own separator.
    ZoFileResolveDots(device, work);
    int length = ZoStrLen(work);
    if (length >= outSize)
        return false;
    std::memcpy(out, work, static_cast<size_t>(length) + 1);
    return true;
}

// Works in place and keeps the length. A null device means the backslash, and only the letters a
// to z are capitalised.
void ZoFileNormalisePath(ZoFileDevice *device, char *text) {
    if (!text)
        return;
    char sep = device ? static_cast<char>(device->separator) : '\\';
    for (char *p = text; *p; ++p) {
        if (IsSep(*p))
            *p = sep;
        else if (!ZoFileKeepCase && *p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
    }
}

// Works in place: the write index w never passes the read index r, because each step copies one
// character or drops some.
void ZoFileResolveDots(ZoFileDevice *device, char *path) {
    if (!path)
        return;
    char sep = device ? static_cast<char>(device->separator) : '\\';
    int r = 0, w = 0;
    while (path[r]) {
        // Needs a separator on both sides, so a closing \.. stays as text. The tests run left to
        // right and stop at the terminator, which keeps them inside the string.
        if (path[r] == sep && path[r + 1] == '.' && path[r + 2] == '.' && path[r + 3] == sep) {
            // Walks back over the directory just written. For A\B\..\C, w is 3 at the second
            // separator and back stops at 1; writing goes on from 1 and reading from the separator
            // before C, which gives A\C.
            int back = w - 1;
            while (back >= 0 && path[back] != sep && path[back] != ':')
                back--;
            if (back < 0) {
                ZO_ERROR("\\..\\ without prior \\");
                path[w++] = path[r++]; // resumed: the text stays as it is
                continue;
            }
            // The directory came right after the device colon. The colon stays and the separator
            // behind the dots is dropped too: host0:A\..\B gives host0:B.
            if (path[back] == ':') {
                w = back + 1;
                r += 4;
            } else {
                w = back;
                r += 3;
            }
            continue;
        }
        path[w++] = path[r++];
    }
    path[w] = 0;
}

// Joins with a backslash whatever the device, also when dir is empty. Returns the length. out must
// not be the name buffer, since dir is copied over it first.
int ZoFileJoinPath(char *out, const char *dir, const char *name) {
    ZoStrCpy(out, dir);
    int n = ZoStrLen(out);
    if (n == 0 || out[n - 1] != '\\')
        ZoStrCat(out, "\\");
    ZoStrCat(out, name);
    return ZoStrLen(out);
}

// Keeps the closing backslash: A\B.C gives A\. A path without a backslash gives an empty text; a
// slash does not count as a separator here.
void ZoFileGetDirPart(char *out, const char *path) {
    const char *last = ZoStrRChr(path, '\\');
    int n = last ? static_cast<int>(last - path) + 1 : 0;
    std::memcpy(out, path, static_cast<size_t>(n));
    out[n] = 0;
}

int ZoFileGetNamePart(char *out, const char *path) {
    const char *last = ZoStrRChr(path, '\\');
    return ZoStrCpy(out, last ? last + 1 : path);
}

void ZoFileGetBaseName(char *out, const char *path) {
    const char *last = ZoStrRChr(path, '\\');
    const char *name = last ? last + 1 : path;
    const char *dot = ZoStrRChr(path, '.');
    // A dot counts only behind the last backslash: A.B\C gives C. With several dots the last one
    // ends the base name, so A\B.C.D gives B.C.
    int n = dot && dot >= name ? static_cast<int>(dot - name) : ZoStrLen(name);
    std::memcpy(out, name, static_cast<size_t>(n));
    out[n] = 0;
}

int ZoFileGetExtension(char *out, const char *path) {
    const char *dot = ZoStrRChr(path, '.');
    // A path without any dot comes back whole, not as an empty text.
    return ZoStrCpy(out, dot ? dot + 1 : path);
}

// ---- Polls ----

int ZoFileHostPoll(ZoFileDevice *device) {
    // Reports ready without asking the device. Bit 2 is clear, so ZoFileGetAvailableDevices lists
    // it.
    device->status = 1;
    return 1;
}

int ZoFileCdPoll(ZoFileDevice *device) {
    device->status = 1;
    return 1;
}

// Starts from "absent" and takes it back as the card answers: 2 is no card, 0 a card that is not
// formatted, 1 a card ready for use. Clearing the ready flag first means a removed card does not
// keep it.
int ZoFileMcPoll(ZoFileDevice *device) {
    device->status = 2;
    device->flags &= ~ZOFILE_DEVICE_CARD_READY;
    int port = device->port, slot = device->slot;
    // The port's slot count is checked first, so the card service is not asked about a slot the
    // port does not have.
    if (slot < ZoMcGetSlotMax(port) && ZoMcIsPresent(port, slot)) {
        device->status &= ~2;
        if (ZoMcIsFormatted(port, slot)) {
            device->status |= 1;
            device->flags |= ZOFILE_DEVICE_CARD_READY;
            device->freeSpace = ZoMcGetFree(port, slot);
        }
    }
    return device->status;
}

// ---- Handles ----

ZoFileTarget ZoFileTargetOf(ZoFileHandle handle) {
    // The ranges are tested from the highest base down, so each test needs only its lower bound. A
    // new kind must take its place in that order. The result says where a handle belongs, not
    // whether it is open.
    if (handle >= ZOFILE_HANDLE_CARD)
        return {ZOFILE_KIND_CARD, handle - ZOFILE_HANDLE_CARD};
    if (handle >= ZOFILE_HANDLE_ARCHIVE)
        return {ZOFILE_KIND_ARCHIVE, handle - ZOFILE_HANDLE_ARCHIVE};
    if (handle >= ZOFILE_HANDLE_MEMORY)
        return {ZOFILE_KIND_MEMORY, handle - ZOFILE_HANDLE_MEMORY};
    const int descriptor = handle - ZOFILE_HANDLE_NATIVE;
    if (descriptor < 0 || descriptor >= ZOFILE_NATIVE_MAX)
        return {ZOFILE_KIND_NONE, 0};
    return {descriptor < ZOFILE_SOUND_DESCRIPTOR_FIRST ? ZOFILE_KIND_NATIVE : ZOFILE_KIND_SOUND,
            descriptor};
}

ZoNativeFile *ZoFileNative(ZoFileHandle handle) {
    const ZoFileTarget t = ZoFileTargetOf(handle);
    const bool native = t.kind == ZOFILE_KIND_NATIVE || t.kind == ZOFILE_KIND_SOUND;
    // A native handle whose file is closed gives null, the same as a handle of another kind.
    return native && st.nativeFiles[t.index].open ? &st.nativeFiles[t.index].file : nullptr;
}

namespace {

// The calls of one kind of file.
struct FileOps {
    void (*close)(ZoFileHandle handle);
    int (*read)(ZoFileHandle handle, void *dst, int count);
    int (*write)(ZoFileHandle handle, const void *src, int count);
    int (*seek)(ZoFileHandle handle, int offset, int origin);
    int (*pos)(ZoFileHandle handle);
    int (*size)(ZoFileHandle handle);
    int (*busy)(ZoFileHandle handle);
};

int NoBusy(ZoFileHandle) {
    return 0;
}

// A handle with no open file behind it moves nothing.
const FileOps kNoFile = {
    [](ZoFileHandle) {},
    [](ZoFileHandle, void *, int) { return -1; },
    [](ZoFileHandle, const void *, int) { return 0; },
    [](ZoFileHandle, int, int) { return -1; },
    [](ZoFileHandle) { return -1; },
    [](ZoFileHandle) { return 0; },
    NoBusy,
};

// Console and sound-service files alike: the platform layer tells them apart
// by descriptor. Only open records are dispatched here.
const FileOps kNativeFile = {
    [](ZoFileHandle handle) {
        // The order matters: the descriptor is closed while the record still holds it, the cache
        // slot lets go of the record, and only then is the record cleared. A slot still naming
        // this record would take the cacheSlot away from a later file with the same descriptor.
        // The slot keeps its stamp and waits its normal turn.
        ZoNativeFile *f = ZoFileNative(handle);
        CloseNative(f->descriptor);
        if (f->cacheSlot)
            f->cacheSlot->owner = nullptr;
        st.nativeFiles[f->descriptor] = NativeEntry{};
    },
    [](ZoFileHandle handle, void *dst, int count) {
        ZoNativeFile *f = ZoFileNative(handle);
        if (!f->buffered)
            return ZoFileReadPs2(f->descriptor, dst, count);
        return ReadBuffered(f, static_cast<uint8_t *>(dst), count);
    },
    [](ZoFileHandle handle, const void *src, int count) {
        return ZoFileWritePs2(ZoFileNative(handle)->descriptor, src, count);
    },
    [](ZoFileHandle handle, int offset, int origin) {
        ZoNativeFile *f = ZoFileNative(handle);
        if (!f->buffered)
            return ZoFileSeekPs2(f->descriptor, offset, origin);
        // A buffered seek only moves the position and does no device work; the next read that
        // misses the block does that. From the end, the offset counts backwards: size 100 and
        // offset 10 give 90. The position is not held within the file.
        switch (origin) {
        case ZOFILE_SEEK_SET:
            f->position = offset;
            break;
        case ZOFILE_SEEK_CUR:
            f->position += offset;
            break;
        case ZOFILE_SEEK_END:
            f->position = f->size - offset;
            break;
        }
        return f->position;
    },
    [](ZoFileHandle handle) {
        const ZoNativeFile *f = ZoFileNative(handle);
        if (f->buffered)
            return f->position;
        // Asks the device by a seek of 0 bytes. On an open save this returns the position already
        // recorded, so the save is not marked as seeked.
        return ZoFileSeekRetried(handle, 0, ZOFILE_SEEK_CUR,
                                 "ZoFilePos - seek failed %d - retrying");
    },
    [](ZoFileHandle handle) { return ZoFileNative(handle)->size; },
    [](ZoFileHandle handle) {
        int32_t busy = 0;
        int err = ZoFileIoctlPs2(ZoFileNative(handle)->descriptor, 1, &busy);
        assert(!err && "!err");
        (void)err;
        return static_cast<int>(busy);
    },
};

const FileOps kMemoryFile = {ZoMemFileClose, ZoMemFileRead, ZoMemFileWrite, ZoMemFileSeek,
                             ZoMemFilePos,   ZoMemFileSize, NoBusy};

// Archive entries are read-only.
const FileOps kArchiveFile = {
    ZoDatFileClose, ZoDatFileRead, [](ZoFileHandle, const void *, int) { return 0; },
    ZoDatFileSeek,  ZoDatFilePos,  ZoDatFileSize,
    NoBusy};

// Card requests wait for the card service.
int Card(ZoFileHandle handle) {
    return ZoFileTargetOf(handle).index;
}

// A card close that fails is issued again: a descriptor left open would be
// one fewer for every later file.
bool CloseCard(int fd) {
    // Gives up after three tries. ZoFileSaveClose and ReadBack use the result; an ordinary close
    // ignores it.
    for (int tries = 0; tries < 3; tries++) {
        const int r = ZoMcClose(fd, 0);
        if (r >= 0)
            return true;
        ZO_DEBUGMSG("Card close failed %d - retrying", r);
    }
    return false;
}

const FileOps kCardFile = {
    [](ZoFileHandle handle) { CloseCard(Card(handle)); },
    [](ZoFileHandle handle, void *dst, int count) { return ZoMcRead(Card(handle), dst, count, 0); },
    [](ZoFileHandle handle, const void *src, int count) {
        return ZoMcWrite(Card(handle), src, count, 0);
    },
    [](ZoFileHandle handle, int offset, int origin) {
        return ZoMcSeek(Card(handle), offset, origin, 0);
    },
    [](ZoFileHandle handle) {
        // Unlike the native table, this makes one attempt and hands a negative result to the
        // caller.
        int r = ZoMcSeek(Card(handle), 0, ZOFILE_SEEK_CUR, 0);
        if (r < 0)
            ZO_DEBUGMSG("ZoFilePos - seek failed %d", r);
        return r;
    },
    [](ZoFileHandle handle) { return ZoMcGetSize(Card(handle)); },
    NoBusy,
};

const FileOps &OpsOf(ZoFileHandle handle) {
    switch (ZoFileKindOf(handle)) {
    case ZOFILE_KIND_NATIVE:
    case ZOFILE_KIND_SOUND:
        // The native functions use the record without testing for null, so a handle whose record
        // is not open must be turned away here. Memory, archive and card handles go to their
        // layers by range alone.
        return ZoFileNative(handle) ? kNativeFile : kNoFile;
    case ZOFILE_KIND_MEMORY:
        return kMemoryFile;
    case ZOFILE_KIND_ARCHIVE:
        return kArchiveFile;
    case ZOFILE_KIND_CARD:
        return kCardFile;
    case ZOFILE_KIND_NONE:
        break;
    }
    return kNoFile;
}

} // namespace

// Finds the device from the name's prefix, else uses the current archive for reads, else the
// current device. It then opens through the card service or the platform layer. Returns 0 for any
// failure; on success the handle is the descriptor plus its kind's base, so descriptor 0 remains
// distinct from failure.
ZoFileHandle ZoFileOpen(const char *name, int mode) {
    assert(mode < ZOFILE_MODE_CNT && "mode<ZOFILE_MODE_CNT");
    if (!name)
        return 0;
    ZoFileDevice *device = ZoFileFindDevice(name);
    if (!device) {
        // A current archive serves reads of plain names, and nothing else is tried.
        if (ArchiveCurrent() && mode != ZOFILE_MODE_WRITE && mode != ZOFILE_MODE_APPEND)
            return ZoDatFileOpen(ZoDatGetCurrent(), name, mode);
        device = ZoFileCurrentDevice;
    }
    char path[kPathSize];
    if (!ZoFileDevicePath(device, name, path, kPathSize)) {
        ZO_DEBUGMSG("!!!!!!!!!!!!!!!!!!! opening file %s failed!!!!!!!!!!!!!!!!!!!!1", name);
        return 0;
    }
    // Port and slot are one digit each. A card file gets no record in this layer; its handle alone
    // carries the descriptor.
    if (device->type == ZOFILE_DEVICE_MC) {
        int fd = ZoMcOpen(path[2] - '0', path[3] - '0', path + device->prefixLength, mode, 0);
        return fd < 0 ? 0 : fd + ZOFILE_HANDLE_CARD;
    }
    int fd = ZoFileOpenPs2(path, mode);
    // The descriptor becomes an index into the record table, so one beyond the table is refused
    // like a failed open.
    if (fd < 0 || fd >= ZOFILE_NATIVE_MAX) {
        ZO_DEBUGMSG("!!!!!!!!!!!!!!!!!!! opening file %s failed!!!!!!!!!!!!!!!!!!!!1", path);
        return 0;
    }
    ZoFileHandle h = fd + ZOFILE_HANDLE_NATIVE;
    ZO_DEBUGMSG("opening file %s ok!(%d)", path, h);
    NativeEntry &e = st.nativeFiles[fd];
    e.file = ZoNativeFile{};
    // This must come before the size seeks below. They go through OpsOf, which gives a record that
    // is not open the empty table; its seek returns -1 every time and the retry loop would not
    // end.
    e.open = true;
    ZoNativeFile &f = e.file;
    f.descriptor = fd;
    f.mode = mode;
    // A file opened for writing starts at size 0, and writing does not update it. ZoFileHandleSize
    // gives the size found here, not the length written so far.
    if (mode == ZOFILE_MODE_WRITE) {
        f.size = 0;
    } else if (ZoFileKindOf(h) == ZOFILE_KIND_NATIVE) {
        // Not buffered yet: these seeks go to the device.
        const ZoFileHandle wait = mode == ZOFILE_MODE_READ_NOWAIT ? h : 0;
        // The length is the position reached by seeking to the end. In the mode without waiting,
        // each seek has to finish before the next request is issued.
        f.size =
            ZoFileSeekRetried(h, 0, ZOFILE_SEEK_END, "ZoFileOpen - size seek failed - retrying");
        WaitIdle(wait);
        ZoFileSeekRetried(h, 0, ZOFILE_SEEK_SET,
                          "ZoFileOpen - size seek restore failed - retrying");
        WaitIdle(wait);
    } else {
        f.size = ZoFileSoundSize(fd);
    }
    // Set only after the seeks: a buffered seek to the end would work from f.size, which is still
    // being found. Other modes are not buffered.
    if (mode == ZOFILE_MODE_READ)
        f.buffered = ZoFileBufferedReads;
    if (ZoFileDirectSectorReads && device->type == ZOFILE_DEVICE_CD)
        f.discSector = ZoFileCdSearchPs2(path + ZoStrLen(device->root) - 1);
    return h;
}

void ZoFileClose(ZoFileHandle handle) {
    ZO_DEBUGMSG("closing file (%d)", handle);
    OpsOf(handle).close(handle);
}

int ZoFileRead(ZoFileHandle handle, void *dst, int count) {
    if (ZoFileWatchAddress != -1 && count >= 0) {
        // Unsigned: a range that crosses the middle of the address space
        // would overflow a signed end.
        uintptr_t from = reinterpret_cast<uintptr_t>(dst);
        uintptr_t watch = static_cast<uintptr_t>(ZoFileWatchAddress);
        // The subtraction is made only once watch is known not to lie below from. The address just
        // behind the last byte counts as covered too: from 1000 with count 16 reports 1016. The
        // read goes ahead either way.
        if (watch >= from && watch - from <= static_cast<uintptr_t>(count))
            ZO_DEBUGMSG("Overwriting %d", static_cast<int>(ZoFileWatchAddress));
    }
    return OpsOf(handle).read(handle, dst, count);
}

namespace {

// Free entries hold handle 0, so the test for a positive handle keeps a failed handle from
// matching one.
SaveEntry *SaveOf(ZoFileHandle handle) {
    for (SaveEntry &e : st.saves)
        if (handle > 0 && e.handle == handle)
            return &e;
    return nullptr;
}

constexpr uint32_t kSumStart = 2166136261u;

// Carries the sum on from an earlier call: summing a file in pieces gives the same value as in one
// go. That is why ReadBack's 1 KB chunks can be compared with writes of other sizes.
uint32_t Sum(uint32_t sum, const void *bytes, int count) {
    const uint8_t *b = static_cast<const uint8_t *>(bytes);
    for (int i = 0; i < count; i++)
        sum = (sum ^ b[i]) * 16777619u;
    return sum;
}

} // namespace

int ZoFileWrite(ZoFileHandle handle, const void *src, int count) {
    const int n = OpsOf(handle).write(handle, src, count);
    if (SaveEntry *e = SaveOf(handle)) {
        // A short write marks the whole save as failed; later good writes do not clear that, and
        // ZoFileSaveClose will refuse it.
        if (n != count || count < 0) {
            e->failed = true;
        } else {
            // Once the writer has moved, the sum no longer follows the file's byte order, so it is
            // left alone and only the length is compared.
            if (!e->seeked)
                e->sum = Sum(e->sum, src, count);
            e->position += count;
            if (e->position > e->bytes)
                e->bytes = e->position;
        }
    }
    return n;
}

int ZoFileSeek(ZoFileHandle handle, int offset, int origin) {
    const int r = OpsOf(handle).seek(handle, offset, origin);
    if (SaveEntry *e = SaveOf(handle)) {
        // One failed seek spoils a save even when ZoFileSeekRetried then succeeds. A seek that
        // ends where the next write would go anyway changes nothing.
        if (r < 0) {
            e->failed = true;
        } else if (r != e->position) {
            e->seeked = true;
            e->position = r;
        }
    }
    return r;
}

int ZoFilePos(ZoFileHandle handle) {
    return OpsOf(handle).pos(handle);
}

int ZoFileHandleSize(ZoFileHandle handle) {
    return OpsOf(handle).size(handle);
}

bool ZoFileEof(ZoFileHandle handle) {
    // A native handle that is not open has position -1 and size 0, so the answer is false; a loop
    // that waits for the end needs an open file.
    return ZoFilePos(handle) >= ZoFileHandleSize(handle);
}

int ZoFileIsBusy(ZoFileHandle handle) {
    return OpsOf(handle).busy(handle);
}

// Returns only once a seek succeeds, so the handle must be open: a closed native handle fails
// every time. A null seekFailed makes the retries silent. Otherwise it is a format text that gets
// the failed result, reported at the caller's file and line.
int ZoFileSeekRetried(ZoFileHandle handle, int offset, int origin, const char *seekFailed,
                      std::source_location at) {
    int position;
    while ((position = ZoFileSeek(handle, offset, origin)) < 0)
        if (seekFailed)
            ZoDebugMsgProlog(at.file_name(), int(at.line()))(seekFailed, position);
    return position;
}

int ZoFileReadRetried(ZoFileHandle handle, void *dst, int count, int offset,
                      const ZoFileRetry &retry, std::source_location at) {
    // The first round seeks only if asked to; each later round does, since a failed read may have
    // moved the position. Without seekFirst the file must already stand at offset, or a retry
    // would read another place.
    for (bool seek = retry.seekFirst;; seek = true) {
        if (seek) {
            if (retry.seeking)
                ZoDebugMsgProlog(at.file_name(), int(at.line()))("%s", retry.seeking);
            ZoFileSeekRetried(handle, offset, ZOFILE_SEEK_SET, retry.seekFailed, at);
        }
        // Waits on both sides of the read: the seek may still be running, and the data is not
        // there until the read has finished.
        WaitIdle(retry.waitFor);
        if (retry.reading)
            ZoDebugMsgProlog(at.file_name(), int(at.line()))("%s", retry.reading);
        const int n = ZoFileRead(handle, dst, count);
        WaitIdle(retry.waitFor);
        // Only negative results are tried again. Zero or fewer bytes than asked for are returned,
        // so the caller checks the count.
        if (n >= 0)
            return n;
        ZoDebugMsgProlog(at.file_name(), int(at.line()))(retry.readFailed, n);
    }
}

int ZoFileSize(const char *name) {
    // Buffering is off while the file is opened here, so the seek to the end reaches the device.
    // The setting returns to its former value on leaving.
    ZoScopedSetting<int> unbuffered(ZoFileBufferedReads, 0);
    const int entry = ArchiveCurrent() && name ? ZoDatFindFile(ZoDatGetCurrent(), name) : -1;
    // An archive entry's size comes from the archive's table, without opening anything.
    if (entry >= 0)
        return ZoDatGetCurrent()->entries[entry].size;
    if (!name || !*name)
        return -1;
    const ZoFileHandle h = ZoFileOpen(name, ZOFILE_MODE_READ);
    if (!h)
        return -1;
    const int size = ZoFileSeekRetried(h, 0, ZOFILE_SEEK_END, nullptr);
    ZoFileClose(h);
    return size;
}

bool ZoFileExists(const char *name) {
    // An empty file counts as missing, as does one that cannot be opened.
    return ZoFileSize(name) > 0;
}

// Returns the number of bytes loaded, or 0 when nothing was: the file is missing, empty, larger
// than the buffer or read short. The current archive is tried first.
int ZoFileLoadBuffer(const char *name, void *buffer, int size) {
    int result = ArchiveCurrent() ? ZoDatFileLoadBuffer(ZoDatGetCurrent(), name, buffer, size) : 0;
    // A name the archive holds is the archive's to load: opened plainly, a
    // packed entry would come back as its packed bytes.
    const bool archived = ArchiveCurrent() && name && ZoDatFindFile(ZoDatGetCurrent(), name) >= 0;
    if (result == 0 && !archived && ZoFileExists(name)) {
        if (ZoFileHandle h = ZoFileOpen(name, ZOFILE_MODE_READ)) {
            int fileSize = ZoFileHandleSize(h);
            // With ZoFilePackedFiles set, every file outside the archive goes through the
            // unpacking loader, which gets the buffer's size as its limit.
            if (ZoFilePackedFiles) {
                result = ZoPPLoadBuffer(h, buffer, size);
            } else if (fileSize > 0 && fileSize <= size) {
                const int n =
                    ZoFileReadRetried(h, buffer, fileSize, 0,
                                      {"ZoFileLoadBuffer - recoverable read failure - retrying",
                                       "ZoFileLoadBuffer - recoverable seek failure - retrying"});
                // Fewer bytes than the file holds is no load.
                if (n == fileSize)
                    result = fileSize;
                else
                    ZO_WARNING("ZoFileLoadBuffer \"%s\" - read %d of %d bytes", name, n, fileSize);
            }
            ZoFileClose(h);
        }
    }
    if (result == 0)
        return 0;
    ZO_DEBUGMSG("ZoFileLoadBuffer \"%s\" to %08x size %08x", name,
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(buffer)),
                static_cast<unsigned>(result));
    return result;
}

// Loads into the space between *cursor and *end and moves the cursor behind the data, so repeated
// calls pack files one after another. A failed load leaves the cursor in place. No alignment is
// added.
void ZoFileLoadAt(const char *name, uint8_t **cursor, uint8_t **end) {
    int n = ZoFileLoadBuffer(name, *cursor, static_cast<int>(*end - *cursor));
    *cursor += n;
}

// The buffer comes from ZO_MALLOC and belongs to the caller. Null means the file could not be
// opened, is empty, or no memory was left. Buffering is off so the data goes straight to its
// destination, not through the 1 KB blocks.
void *ZoFileLoad(const char *name) {
    ZoScopedSetting<int> unbuffered(ZoFileBufferedReads, 0);
    void *buffer = nullptr;
    if (ZoFileHandle h = ZoFileOpen(name, ZOFILE_MODE_READ)) {
        int size = ZoFileHandleSize(h);
        if (size > 0) {
            buffer = ZO_MALLOC(size);
            if (buffer)
                ZoFileRead(h, buffer, size);
        }
        ZoFileClose(h);
    }
    return buffer;
}

int ZoFileCopy(const char *dst, const char *src, void *buffer, int size) {
    ZoFileHandle in = ZoFileOpen(src, ZOFILE_MODE_READ);
    ZoFileHandle out = ZoFileOpen(dst, ZOFILE_MODE_WRITE);
    int copied = 0;
    if (in && out && size > 0) {
        int remaining = ZoFileHandleSize(in);
        while (remaining > 0) {
            // Asks for no more than the source still holds: 2500 bytes through a 1024-byte buffer
            // go as 1024, 1024 and 452. An early end or a read error stops the loop with the count
            // so far.
            int n = ZoFileRead(in, buffer, remaining < size ? remaining : size);
            if (n <= 0)
                break;
            ZoFileWrite(out, buffer, n);
            copied += n;
            remaining -= n;
        }
    }
    if (in)
        ZoFileClose(in);
    if (out)
        ZoFileClose(out);
    return copied;
}

int ZoFileCopyBuffered(const char *dst, const char *src) {
    uint8_t buffer[1024];
    return ZoFileCopy(dst, src, buffer, sizeof buffer);
}

int ZoFileCopyPs2(const char *dst, const char *src) {
    return ZoFileCopyBuffered(dst, src);
}

int ZoFileReadAt(ZoFileHandle handle, void *dst, int count, int offset) {
    constexpr int kSector = 2048;
    // Null for memory, archive and card files, which therefore take the seek and read below.
    ZoNativeFile *f = ZoFileNative(handle);
    // Only a run of whole sectors goes to the disc: a negative count would
    // read sectors without end into the destination.
    if (ZoFileDirectSectorReads && f && f->discSector && count > 0 && count % kSector == 0 &&
        offset % kSector == 0) {
        // Offset 4096 and count 2048 read one sector, two behind the file's first. This path
        // leaves the file's own position where it was, while the path below moves it. A failed
        // disc read gives 0.
        bool ok = ZoFileCdReadPs2(static_cast<uint32_t>(f->discSector + offset / kSector),
                                  static_cast<uint32_t>(count / kSector), dst);
        return ok ? count : 0;
    }
    ZoFileSeek(handle, offset, ZOFILE_SEEK_SET);
    return ZoFileRead(handle, dst, count);
}

namespace {

SaveEntry *FreeSave(const char *name) {
    // The name with its suffix and terminator must fit the 256 bytes of the temporary name, or no
    // save is started.
    if (!name || !*name || ZoStrLen(name) + ZoStrLen(ZOFILE_SAVE_SUFFIX) >= 256)
        return nullptr;
    for (SaveEntry &e : st.saves)
        if (!e.handle) {
            // The entry stays free until the caller stores a handle in it, so an open that fails
            // afterwards needs no cleaning up.
            e = SaveEntry{};
            e.port = -1;
            ZoStrNCpy(e.name, name, sizeof e.name);
            std::snprintf(e.temporary, sizeof e.temporary, "%s%s", name, ZOFILE_SAVE_SUFFIX);
            e.sum = kSumStart;
            return &e;
        }
    ZO_DEBUGMSG("File Save Error: %s - too many saves open", name);
    return nullptr;
}

// The saved file read back: true when it holds exactly what was written.
bool ReadBack(const SaveEntry &e) {
    uint8_t chunk[1024];
    int32_t bytes = 0;
    uint32_t sum = kSumStart;
    if (e.port >= 0) {
        const int fd = ZoMcOpen(e.port, e.slot, e.temporary, ZOFILE_MODE_READ, 0);
        if (fd < 0)
            return false;
        int n;
        while ((n = ZoMcRead(fd, chunk, sizeof chunk, 0)) > 0) {
            bytes += n;
            sum = Sum(sum, chunk, n);
        }
        const bool closed = CloseCard(fd);
        // The loop also ends on a read error; n == 0 tells the true end from that. The file is
        // closed before anything is compared, so a mismatch leaves no descriptor open, and a
        // failed close fails the check as well.
        return closed && n == 0 && bytes == e.bytes && (e.seeked || sum == e.sum);
    }
    // Unbuffered, a read error arrives as a negative count. Through the block cache it would look
    // like the end of the file.
    ZoScopedSetting<int> unbuffered(ZoFileBufferedReads, 0);
    const ZoFileHandle h = ZoFileOpen(e.temporary, ZOFILE_MODE_READ);
    if (!h)
        return false;
    int n;
    while ((n = ZoFileRead(h, chunk, sizeof chunk)) > 0) {
        bytes += n;
        sum = Sum(sum, chunk, n);
    }
    ZoFileClose(h);
    return n == 0 && bytes == e.bytes && (e.seeked || sum == e.sum);
}

// The card rename is given the file's name without its directory: A/B.C gives B.C. Either
// separator counts, and a path without one is returned whole.
const char *LeafOf(const char *path) {
    const char *leaf = path;
    for (const char *c = path; *c; c++)
        if (IsSep(*c))
            leaf = c + 1;
    return leaf;
}

} // namespace

// The writes go to a file named name plus the suffix; whatever stands under name is left alone
// until ZoFileSaveClose renames. The handle works with the ordinary write and seek calls, which
// keep the entry's totals.
ZoFileHandle ZoFileSaveOpen(const char *name) {
    SaveEntry *e = FreeSave(name);
    if (!e)
        return 0;
    const ZoFileHandle h = ZoFileOpen(e->temporary, ZOFILE_MODE_WRITE);
    if (h <= 0) {
        ZO_DEBUGMSG("File Save Error: %s - cannot open %s", name, e->temporary);
        return 0;
    }
    e->handle = h;
    return h;
}

ZoFileHandle ZoFileSaveOpenCard(int port, int slot, const char *name) {
    SaveEntry *e = FreeSave(name);
    if (!e)
        return 0;
    const int fd = ZoMcOpen(port, slot, e->temporary, ZOFILE_MODE_WRITE, 0);
    if (fd < 0) {
        ZO_DEBUGMSG("File Save Error: %s - cannot open %s on the card (%d)", name, e->temporary,
                    fd);
        return 0;
    }
    e->port = port;
    e->slot = slot;
    // Built here the way ZoFileOpen builds card handles, so the ordinary file calls find the card
    // service by its range. Storing it also claims the entry.
    e->handle = fd + ZOFILE_HANDLE_CARD;
    return e->handle;
}

// Returns 1 only when every write was complete, the close worked, the file read back as written
// and the rename succeeded. A handle that is not a save is simply closed and gives 0.
int ZoFileSaveClose(ZoFileHandle handle) {
    SaveEntry *found = SaveOf(handle);
    if (!found) {
        ZoFileClose(handle);
        return 0;
    }
    // The entry is copied and freed first. ReadBack may get the same handle value when it opens
    // the file again, and with the entry still claimed the seeks of that open would be counted
    // against this save.
    const SaveEntry e = *found;
    found->handle = 0;
    bool ok = !e.failed;
    if (e.port >= 0)
        ok = CloseCard(ZoFileTargetOf(handle).index) && ok;
    else
        ZoFileClose(handle);
    // Reading back has to follow the close and come before the rename: only checked contents take
    // the final name.
    ok = ok && ReadBack(e);
    if (ok && e.port >= 0)
        ok = ZoMcRename(e.port, e.slot, e.temporary, LeafOf(e.name)) >= 0;
    else if (ok)
        ok = ZoFileRename(e.temporary, e.name);
    if (ok)
        return 1;
    // The save did not go through, so the temporary file is removed from wherever it was written.
    if (e.port >= 0)
        ZoMcDelete(e.port, e.slot, e.temporary, 0);
    else
        ZoFileRemove(e.temporary);
    ZO_DEBUGMSG("File Save Error: %s", e.name);
    return 0;
}

void ZoFileSaveCancel(ZoFileHandle handle) {
    SaveEntry *found = SaveOf(handle);
    if (!found) {
        ZoFileClose(handle);
        return;
    }
    // The names are needed after the entry is given up, hence the copy. The file is closed before
    // it is deleted, and nothing is done to a file under the final name.
    const SaveEntry e = *found;
    found->handle = 0;
    if (e.port >= 0) {
        CloseCard(ZoFileTargetOf(handle).index);
        ZoMcDelete(e.port, e.slot, e.temporary, 0);
    } else {
        ZoFileClose(handle);
        ZoFileRemove(e.temporary);
    }
}

bool ZoFileFormat(const char *path) {
    ZoFileDevice *d = ZoFileFindDevice(path);
    // The path must carry a card prefix with the port and slot digits behind it. A plain name
    // finds no device and is refused, so the current device is not formatted by default.
    if (!d || d->type != ZOFILE_DEVICE_MC)
        return false;
    return ZoMcFormat(path[2] - '0', path[3] - '0');
}

void ZoFileObsolete() {
    ZO_ERROR("Obsolete - dont call");
}
