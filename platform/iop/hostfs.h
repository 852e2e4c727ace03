#pragma once
// The console's file service: "host0:" (and the other host devices) is one
// host folder standing for the development host's file system, "cdrom0:" is
// the disc. A host name can never reach outside its folder: no absolute host
// paths, no ".." past its root, no links leading out. Names match existing
// entries without regard to case, as on the development host; new entries
// take the case they are given. Files and directories share the descriptors.
#include <cstdint>
#include <dirent.h>
#include <mutex>
#include <string>

#include "platform/cdvd/cdvd.h"

namespace hw {

// Open flags of the console's file service.
constexpr int kFioRead = 0x0001;
constexpr int kFioWrite = 0x0002;
constexpr int kFioReadWrite = 0x0003;
constexpr int kFioNoWait = 0x8000;
constexpr int kFioAppend = 0x0100;
constexpr int kFioCreate = 0x0200;
constexpr int kFioTruncate = 0x0400;

constexpr int kFioErrNoEntry = -2; // no such file or directory
constexpr int kFioErrIo = -5;      // the device failed
constexpr int kFioErrBadFd = -9;
constexpr int kFioErrAccess = -13; // outside the host folder
constexpr int kFioErrExists = -17;
constexpr int kFioErrNoDevice = -19; // a device this service does not serve
constexpr int kFioErrNotDir = -20;
constexpr int kFioErrInvalid = -22;
constexpr int kFioErrTooMany = -24; // every descriptor in use

// Mode word of a status record.
constexpr uint32_t kFioModeExec = 0x0040;
constexpr uint32_t kFioModeWrite = 0x0080;
constexpr uint32_t kFioModeRead = 0x0100;
constexpr uint32_t kFioModeDir = 0x1000;
constexpr uint32_t kFioModeFile = 0x2000;

// Device control requests.
constexpr int kFioCtlBusy = 1; // writes the busy word (int32) of a no-wait file

struct FioTime {
    uint8_t unused;
    uint8_t sec, min, hour, day, month;
    uint16_t year;
};
static_assert(sizeof(FioTime) == 8);

struct FioStat {
    uint32_t mode; // kFioMode... bits
    uint32_t attr; // the host's permission bits
    uint32_t size;
    FioTime created;
    FioTime accessed;
    FioTime modified;
    uint32_t sizeHigh;
};
static_assert(sizeof(FioStat) == 40);

struct FioDirent {
    FioStat stat;
    char name[256];
};
static_assert(sizeof(FioDirent) == 296);

class HostFileService {
  public:
    static constexpr int kMaxFiles = 16;

    // root: the host folder that "host0:" names; disc: "cdrom0:".
    void Init(const std::string &root, Cdvd *disc);
    // The host folder; created if missing.
    void SetRoot(const std::string &folder);
    const std::string &Root() const { return root_; }
    void Reset(); // closes every descriptor
    int InUse();  // descriptors open (files and directories)

    // path: a device path such as "host0:DIR\FILE.TXT" or "cdrom0:\DIR\F.BIN;1".
    // Returns a descriptor 0..15 or a negative error.
    int Open(const char *path, int flags);
    int Close(int fd);
    int Read(int fd, void *dst, int count);
    int Write(int fd, const void *src, int count);
    int Lseek(int fd, int offset, int whence); // 0 start, 1 current, 2 end; new position
    int Ioctl(int fd, int request, void *arg);
    int Dopen(const char *path);         // descriptor or negative
    int Dread(int fd, FioDirent *entry); // 1 an entry, 0 at the end, negative error
    int Dclose(int fd);
    int Mkdir(const char *path, int access); // 0 or negative
    int Getstat(const char *path, FioStat *stat);
    // Both names on the host; a file of the new name is replaced in one step.
    int Rename(const char *from, const char *to); // 0 or negative
    int Remove(const char *path);                 // a file; 0 or negative

    // Device control. "dev9x:" kDevctlDev9Off switches the expansion device
    // off; "pfs:" kDevctlPfsCloseAll closes every partition (none is ever open
    // here). 0, kFioErrNoDevice for another device, kFioErrInvalid for another
    // command.
    static constexpr int kDevctlDev9Off = 17410;
    static constexpr int kDevctlPfsCloseAll = 20483;
    int Devctl(const char *device, int command);
    bool Dev9On() const { return dev9On_; } // on at reset

    // Tests: the next n reads, or seeks, fail with kFioErrIo.
    void FailReads(int n) { failReads_ = n; }
    void FailSeeks(int n) { failSeeks_ = n; }
    // Tests: the nth write from now (1 = the next) stores only its first
    // bytes and fails with kFioErrIo, and so does every later write of that
    // file, as when the host goes away in the middle of a save.
    void CutWrite(int nth, int bytes) {
        cutWrites_ = nth > 0 ? nth : 0;
        cutBytes_ = bytes < 0 ? 0 : bytes;
    }
    // Tests: faults aimed at the reads of one host file (files on the disc
    // take the drive's faults). Reset clears them.
    ReadFaults &Faults() { return faults_; }

  private:
    enum Kind { kFree, kHostFile, kHostDir, kDiscFile };
    struct Slot {
        Kind kind = kFree;
        int fd = -1;
        DIR *dir = nullptr;
        std::string dirRel; // below the root, for entry status
        CdFile disc{};
        uint32_t pos = 0;
        std::string path; // of a host file, as opened
        bool cut = false; // a write of it was cut: later writes fail
    };
    int OpenRoot();
    int ParentOf(const char *path, std::string *leaf); // a folder descriptor, or negative
    // The free slot a new open of path takes, or the error that refuses it.
    int SlotFor(const char *path) const;
    bool FindOnDisc(const char *path, CdFile *file) const; // a "cdrom0:" path's file
    Slot *Find(int fd, Kind kind);
    int OpenDisc(int slot, const char *path, int flags);

    std::string root_ = "build/disc";
    int rootFd_ = -1;
    Cdvd *disc_ = nullptr;
    Slot slots_[kMaxFiles];
    int failReads_ = 0;
    int failSeeks_ = 0;
    int cutWrites_ = 0, cutBytes_ = 0;
    ReadFaults faults_;
    bool dev9On_ = true;
    std::mutex mu_;
};

} // namespace hw
