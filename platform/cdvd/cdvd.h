#pragma once
// The disc drive. The disc is a host folder: when it is inserted every file
// below the folder gets a fixed run of 2048-byte sectors, in sorted path
// order, so a file's sectors never overlap another's and never move while
// the disc stays in. Files are found by their disc path ("\DIR\NAME;1",
// without regard to case, the version ";1" optional) and read by sector.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cdvd/readfault.h"

namespace hw {

constexpr int kCdSectorSize = 2048;
constexpr uint32_t kCdFirstFileSector = 24; // below: the volume's own records

// Disc types the drive reports.
constexpr int kCdTypeNone = 0x00;
constexpr int kCdTypeCd = 0x12;  // the console's CD
constexpr int kCdTypeDvd = 0x14; // the console's DVD

// Drive modes for the medium.
constexpr int kCdMediumCd = 1;
constexpr int kCdMediumDvd = 2;

// Ready answers.
constexpr int kCdReady = 2;
constexpr int kCdNotReady = 6;

// Tray requests.
constexpr int kCdTrayOpen = 0;
constexpr int kCdTrayClose = 1;
constexpr int kCdTrayQuery = 2;

// Error codes the drive reports.
constexpr int kCdErrNone = 0x00;
constexpr int kCdErrNoDisc = 0x01;
constexpr int kCdErrRead = 0x30;

struct CdFile {
    uint32_t sector; // first sector
    uint32_t size;   // bytes
};

struct CdReadMode {
    uint8_t tries;    // read attempts (0 means 256)
    uint8_t spindle;  // spindle control
    uint8_t dataSize; // 0: 2048-byte sectors
    uint8_t pad;
};

class Cdvd {
  public:
    void SetRoot(const std::string &folder); // the disc's folder; inserts it
    const std::string &Root() const { return root_; }
    void Reset(); // disc in, tray closed, nothing pending

    // Medium. Inserting rescans the folder and counts a tray change.
    void Insert();
    void Remove();
    int DiscType() const { return present_ ? type_ : kCdTypeNone; }
    void SetDiscType(int type) { type_ = type; } // tests: CD or DVD
    int SetMedium(int medium);                   // 1 when set
    int Medium() const { return medium_; }

    // Search by disc path; false when no such file.
    bool Search(const char *path, CdFile *file);
    // Issues a read of count sectors into dst; false when refused (no disc,
    // busy, or a failure a test asked for). The data is there once Sync says
    // the command is done.
    bool Read(uint32_t sector, uint32_t count, void *dst, const CdReadMode &mode);
    int Sync(int mode);  // 0 waits; 1 asks: 1 while the last command runs, else 0
    int Ready(int mode); // kCdReady or kCdNotReady
    bool Stop();         // issued
    int Error() const { return error_; }
    bool Tray(int request, uint32_t *changes); // changes: tray changes since the last query
    bool Busy() const { return busy_; }

    // Streaming: a ring of bufferSectors x banks sectors at ringAddress in
    // the sub-processor's memory is set up (false for a zero size or with no
    // disc), started at a sector, moved and read from without waiting: a
    // read gives up to the sectors the ring holds, all at once, and 0 while
    // the stream is not started. Stop ends it.
    bool StreamInit(uint32_t bufferSectors, uint32_t banks, uint32_t ringAddress);
    bool StreamStart(uint32_t sector);
    bool StreamSeek(uint32_t sector);
    int StreamRead(uint32_t sectors, void *dst, int *error); // sectors read
    bool StreamStop();
    bool Streaming() const { return streamOn_; }

    // Bytes of a file at an offset (the file service's disc device).
    int ReadFile(const CdFile &file, uint32_t offset, void *dst, int count);

    // Tests: the next n reads are refused.
    void FailReads(int n) { failReads_ = n; }
    // Tests: faults aimed at the reads of one disc file (sector reads and
    // file reads alike; a failed sector read is refused). Reset clears them.
    ReadFaults &Faults() { return faults_; }

  private:
    struct Entry {
        std::string key;  // "\DIR\NAME", upper case
        std::string host; // path below the root
        uint32_t sector;
        uint32_t size;
    };
    void Scan();
    const Entry *EntryAt(uint32_t sector) const;
    int ReadHost(const Entry &e, uint32_t offset, void *dst, int count);

    std::string root_ = "build/disc";
    std::vector<Entry> entries_; // in sector order
    bool present_ = true;
    bool busy_ = false;
    int type_ = kCdTypeDvd;
    int medium_ = 0;
    int error_ = kCdErrNone;
    int failReads_ = 0;
    ReadFaults faults_;
    uint32_t trayChanges_ = 0;
    bool streamSet_ = false, streamOn_ = false;
    uint32_t streamRing_ = 0, streamSector_ = 0;
};

} // namespace hw
