#pragma once
// Files: devices and paths, and the one integer handle every module reads
// and writes through. A handle's range tells the file's kind: 1-1023 native
// files on a device, 1024-2047 memory files, 2048-4095 files inside an
// archive, 4096 and up files on a memory card; 0 is failure.
#include <cstddef>
#include <cstdint>
#include <source_location>

typedef int32_t ZoFileHandle;

enum {
    ZOFILE_MODE_READ = 0,
    ZOFILE_MODE_WRITE = 1, // create, truncate
    ZOFILE_MODE_APPEND = 2,
    ZOFILE_MODE_READ_NOWAIT = 3,
    ZOFILE_MODE_CNT = 5,
};

enum { ZOFILE_SEEK_SET = 0, ZOFILE_SEEK_CUR = 1, ZOFILE_SEEK_END = 2 };

constexpr ZoFileHandle ZOFILE_HANDLE_NATIVE = 1;
constexpr ZoFileHandle ZOFILE_HANDLE_MEMORY = 1024;
constexpr ZoFileHandle ZOFILE_HANDLE_ARCHIVE = 2048;
constexpr ZoFileHandle ZOFILE_HANDLE_CARD = 4096;
constexpr int ZOFILE_NATIVE_MAX = 33;             // descriptors 0-15 (file service), 17-32 (sound)
constexpr int ZOFILE_SOUND_DESCRIPTOR_FIRST = 17; // the sound service's first descriptor

// What a handle is, found from its range in this one place: every file call
// dispatches on it. A native descriptor below 17 is the console file
// service's (16 is never handed out), 17-32 the sound system's file service's.
enum ZoFileKind {
    ZOFILE_KIND_NONE,    // 0, negative, or a native descriptor no service hands out
    ZOFILE_KIND_NATIVE,  // the console's file service
    ZOFILE_KIND_SOUND,   // the sound system's file service
    ZOFILE_KIND_MEMORY,  // a memory file
    ZOFILE_KIND_ARCHIVE, // an entry of an archive
    ZOFILE_KIND_CARD,    // a file on a memory card
};
struct ZoFileTarget {
    ZoFileKind kind;
    int32_t index; // native and sound: descriptor; memory, archive: slot; card: card descriptor
};
ZoFileTarget ZoFileTargetOf(ZoFileHandle handle);
inline ZoFileKind ZoFileKindOf(ZoFileHandle handle) {
    return ZoFileTargetOf(handle).kind;
}

// ---- Devices and paths ----

constexpr int ZOFILE_MAXDEVICES = 16;

enum {
    ZOFILE_DEVICE_MISSING = -1, // a card device whose card was found missing
    ZOFILE_DEVICE_HOST = 0,
    ZOFILE_DEVICE_MC = 1,
    ZOFILE_DEVICE_CD = 2,
};
constexpr uint32_t ZOFILE_DEVICE_CARD_READY = 8; // flags: a formatted card is present

struct ZoFileDevice;
typedef bool (*ZoFilePathBuilder)(ZoFileDevice *device, char *out, const char *name, int outSize);
typedef int (*ZoFilePoll)(ZoFileDevice *device);

struct ZoFileDevice {
    int32_t type;      // ZOFILE_DEVICE_...
    int32_t unit;      // cards: port + 2 x slot
    uint32_t flags;    // host 0x0E, disc 0x0B, card 0x02 (+ ZOFILE_DEVICE_CARD_READY)
    int32_t status;    // last poll: 1 usable; cards 2 no card, 0 not usable
    int32_t separator; // '\' or '/'
    int32_t nameLimit; // for callers of the table only
    int32_t extLimit;
    int32_t entryLimit;
    int32_t freeSpace; // cards: free space of a formatted card; else -1
    int32_t port;      // cards: port; disc: medium kind (-1 DVD, -2 CD)
    int32_t slot;
    char name[16];        // "host0:", "cdrom0:", "mc%d%d:"
    int32_t matchLength;  // characters compared when a prefix is matched
    int32_t prefixLength; // length of the name
    char root[32];
    char description[64];
    char currentDir[128]; // relative to the root; empty or ending in a separator
    char systemDir[128];
    char altDir[128];
    ZoFilePathBuilder buildPath;
    ZoFilePoll poll;
};
static_assert(offsetof(ZoFileDevice, name) == 44 && offsetof(ZoFileDevice, root) == 68);
static_assert(offsetof(ZoFileDevice, currentDir) == 164 &&
              offsetof(ZoFileDevice, buildPath) == 548);
static_assert(sizeof(ZoFileDevice) == 556);

// The device templates the start-up fills the table from.
extern const ZoFileDevice ZoFileHostDevice, ZoFileCdDevice, ZoFileMcDevice;

extern ZoFileDevice (&ZoFileDevices)[ZOFILE_MAXDEVICES];
extern int &ZoFileDeviceCount;
extern ZoFileDevice *&ZoFileCurrentDevice; // the built-in host record until start-up picks one

// Settings of the file layer.
extern int &ZoFileKeepCase;            // 0: path texts are upper-cased (a-z)
extern int &ZoFileDirectSectorReads;   // 1: archive entries on the disc are read by sector
extern int &ZoFileBufferedReads;       // copied into each file opened for reading
extern int &ZoFilePackedFiles;         // 1: ZoFileLoadBuffer goes through the packed-file loader
extern int &ZoFileWriteByteSwap;       // 1: typed 32/16-bit writes reverse their bytes
extern intptr_t &ZoFileWatchAddress;   // -1: none; else reads covering it are reported
extern char (&ZoFileIopImageName)[32]; // "IOPRP300.IMG"

ZoFileDevice *ZoFileAddDevice(const ZoFileDevice *tmpl);  // a 17th device is fatal
ZoFileDevice *ZoFileFindDevice(const char *path);         // by prefix; null when none
ZoFileDevice *ZoFileFindDeviceByType(int type, int unit); // type -3: current; unit < 0: any
int ZoFileGetDevices(ZoFileDevice **table);               // refreshes the card devices; count
int ZoFileGetAvailableDevices(ZoFileDevice **table);      // polls; the usable ones
void ZoFileSetCurrentDir(const char *dir);
void ZoFileSetSystemDir(const char *dir);
void ZoFileSetAltDir(const char *dir);
void ZoFileGetCurrentDir(char *out);
void ZoFileGetCurrentPath(char *out); // root + current directory
void ZoFileGetWorkingPath(char *out);
void ZoFileGetAltPath(char *out);
bool ZoFileBuildPath(char *out, const char *name, int outSize);
// The builder of every device: false (out untouched) when the path does not fit.
bool ZoFileBuildDevicePath(ZoFileDevice *device, char *out, const char *name, int outSize);
void ZoFileNormalisePath(ZoFileDevice *device, char *text);
void ZoFileResolveDots(ZoFileDevice *device, char *path); // "\..\" with nothing before is fatal
int ZoFileJoinPath(char *out, const char *dir, const char *name);
void ZoFileGetDirPart(char *out, const char *path);
int ZoFileGetNamePart(char *out, const char *path);
void ZoFileGetBaseName(char *out, const char *path);
int ZoFileGetExtension(char *out, const char *path);
int ZoFileHostPoll(ZoFileDevice *device);
int ZoFileCdPoll(ZoFileDevice *device);
int ZoFileMcPoll(ZoFileDevice *device);

// ---- Handles ----

struct ZoFileTime {
    uint8_t sec, min, hour, day, month;
    uint8_t pad;
    uint16_t year;
};
static_assert(sizeof(ZoFileTime) == 8);

enum {
    ZOFILE_ATTR_READ = 1,
    ZOFILE_ATTR_WRITE = 2,
    ZOFILE_ATTR_EXEC = 4,
    ZOFILE_ATTR_DIR = 8,
    ZOFILE_ATTR_PROTECT = 16, // cards only
};

struct ZoDirEntry {
    uint32_t attributes; // ZOFILE_ATTR_...
    uint32_t size;
    ZoFileTime created;
    ZoFileTime modified;
    char name[256];
};
static_assert(sizeof(ZoDirEntry) == 280);

ZoFileHandle ZoFileOpen(const char *name, int mode); // 0 on failure
void ZoFileClose(ZoFileHandle handle);
int ZoFileRead(ZoFileHandle handle, void *dst, int count);        // bytes; negative: device error
int ZoFileWrite(ZoFileHandle handle, const void *src, int count); // bytes written
int ZoFileSeek(ZoFileHandle handle, int offset, int origin); // new position; negative: device error
int ZoFilePos(ZoFileHandle handle);
int ZoFileHandleSize(ZoFileHandle handle);
bool ZoFileEof(ZoFileHandle handle);
int ZoFileIsBusy(ZoFileHandle handle); // nonzero while a no-wait native file is busy
int ZoFileSize(const char *name);      // -1 when missing
bool ZoFileExists(const char *name);
int ZoFileLoadBuffer(const char *name, void *buffer, int size); // bytes, 0 on failure
void ZoFileLoadAt(const char *name, uint8_t **cursor, uint8_t **end);
void *ZoFileLoad(const char *name); // a new tracked block, or null
int ZoFileCopy(const char *dst, const char *src, void *buffer, int size);
int ZoFileCopyBuffered(const char *dst, const char *src);
int ZoFileCopyPs2(const char *dst, const char *src);
int ZoFileReadAt(ZoFileHandle handle, void *dst, int count, int offset);

// Retried reads. A read that fails (negative) is reported and tried again
// after a seek back to the offset, without limit; each failed seek is
// reported and tried again. Messages may print the error with one %d; they
// are reported as from the caller's line.
struct ZoFileRetry {
    const char *readFailed;        // reported for each failed read
    const char *seekFailed;        // reported for each failed seek; null: silent
    bool seekFirst = false;        // seek to the offset before the first read too
    ZoFileHandle waitFor = 0;      // a no-wait file let finish before and after each read; 0: none
    const char *seeking = nullptr; // reported before each seek; null: none
    const char *reading = nullptr; // reported before each read; null: none
};
// The new position (never negative).
int ZoFileSeekRetried(ZoFileHandle handle, int offset, int origin, const char *seekFailed,
                      std::source_location at = std::source_location::current());
// The first read that did not fail: bytes read, fewer than count at the end.
int ZoFileReadRetried(ZoFileHandle handle, void *dst, int count, int offset,
                      const ZoFileRetry &retry,
                      std::source_location at = std::source_location::current());
bool ZoFileFormat(const char *path);                 // card devices only
bool ZoFileRename(const char *from, const char *to); // a file; one of the new name is replaced
bool ZoFileRemove(const char *name);                 // a file

// Saves. A save never loses the file it replaces: its bytes go to a new file
// beside the old one (the name with ZOFILE_SAVE_SUFFIX appended, on the host
// or on a card), and the close reads that file back, checks it against the
// bytes written, and only then gives it the old one's name. A save that fails
// (an open, a write or the close falls short, the read-back differs) removes
// the new file, keeps the old one as it was and reports "File Save Error".
// Writes go through ZoFileWrite and its typed forms.
constexpr int ZOFILE_SAVE_MAX = 4; // saves open at a time
constexpr const char *ZOFILE_SAVE_SUFFIX = "~";
ZoFileHandle ZoFileSaveOpen(const char *name);                         // 0 on failure
ZoFileHandle ZoFileSaveOpenCard(int port, int slot, const char *name); // a card file's handle
int ZoFileSaveClose(ZoFileHandle handle);   // 1 when the new contents replaced the old, else 0
void ZoFileSaveCancel(ZoFileHandle handle); // closes and removes the new file; the old one stays
void ZoFileObsolete();
void ZoFileWaitForRestart(); // never returns

// Directories: handles below 4096 are the file service's, 4096 and up a card's.
int ZoFileOpenDir(const char *path);              // 0 on failure
int ZoFileReadDir(int handle, ZoDirEntry *entry); // name length, 0 at the end
void ZoFileCloseDir(int handle);
bool ZoFileMakeDir(const char *path);
int ZoFileMakePath(const char *path); // every missing directory on the way; 0
bool ZoFileGetInfo(const char *name, ZoDirEntry *entry);
