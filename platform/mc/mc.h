#pragma once
// The memory-card service. Each card is a host folder of 8 MB counted in
// 1 KB clusters (every file takes its size rounded up to clusters, every
// directory one cluster). Requests are issued and then waited for with Sync,
// as the console's card service works: an issue is refused while the
// previous request's result has not been collected.
#include <cstddef>
#include <cstdint>
#include <string>

namespace hw {

constexpr int kMcPorts = 2;
constexpr int kMcSlotsPerPort = 4; // behind a multitap; a plain port has one
constexpr int kMcMaxFiles = 4;     // descriptors 0..3
constexpr int kMcClusterSize = 1024;
constexpr int kMcClusters = 8 * 1024; // 8 MB
constexpr int kMcTypePs2 = 2;         // the console's own card type

// Results.
constexpr int kMcOk = 0;
constexpr int kMcErrUnformatted = -2;
constexpr int kMcErrFull = -3; // no free clusters left
constexpr int kMcErrNoEntry = -4;
constexpr int kMcErrBadFd = -5;
constexpr int kMcErrTooMany = -7; // every descriptor in use
constexpr int kMcErrDenied = -8;  // outside the card, or not allowed
constexpr int kMcErrNoCard = -10; // the lowest result: no card in the slot
constexpr int kMcErrBusy = -11;   // issue refused: a result not collected

// Open flags (the file service's values).
constexpr int kMcRead = 0x0001;
constexpr int kMcWrite = 0x0002;
constexpr int kMcReadWrite = 0x0003;
constexpr int kMcCreate = 0x0200;
constexpr int kMcTruncate = 0x0400;
constexpr int kMcAppend = 0x0100;

// Listing attributes.
constexpr uint16_t kMcAttrRead = 0x0001;
constexpr uint16_t kMcAttrWrite = 0x0002;
constexpr uint16_t kMcAttrExec = 0x0004;
constexpr uint16_t kMcAttrProtect = 0x0008;
constexpr uint16_t kMcAttrDir = 0x0020;

struct McTime {
    uint8_t unused;
    uint8_t sec, min, hour, day, month;
    uint16_t year;
};
static_assert(sizeof(McTime) == 8);

// One record of a listing.
struct McDirRecord {
    McTime created;
    McTime modified;
    uint32_t size;
    uint16_t attr;
    uint16_t unused;
    uint32_t reserved[2];
    char name[32];
};
static_assert(sizeof(McDirRecord) == 64);
static_assert(offsetof(McDirRecord, created) == 0 && offsetof(McDirRecord, modified) == 8);
static_assert(offsetof(McDirRecord, size) == 16 && offsetof(McDirRecord, attr) == 20);
static_assert(offsetof(McDirRecord, name) == 32);

class McService {
  public:
    void SetRoot(const std::string &folder); // cards live in <folder>/mc<port><slot>
    void Reset();                            // closes every file; cards stay as they are
    int SlotMax(int port) const;

    // Issues; each returns 0 when accepted, else a negative result.
    int GetInfo(int port, int slot, int *type, int *free, int *format);
    int Open(int port, int slot, const char *name, int flags);
    int Close(int fd);
    int Read(int fd, void *dst, int count);
    int Write(int fd, const void *src, int count);
    int Seek(int fd, int offset, int origin);
    // Lists the entries matching the pattern ("DIR/*", "*", "DIR/NAME*"), sorted by name.
    int GetDir(int port, int slot, const char *pattern, int max, McDirRecord *table);
    int Mkdir(int port, int slot, const char *name);
    int Delete(int port, int slot, const char *name);
    // A file to a new name in its folder (to is a name, no folder); a file
    // of that name is replaced in the same step.
    int Rename(int port, int slot, const char *from, const char *to);
    int Format(int port, int slot);
    int Unformat(int port, int slot);
    // The card's current directory, from which relative names are taken;
    // kMcErrNoEntry when there is no such directory.
    int Chdir(int port, int slot, const char *path);
    // 1 with the result once done; 0 while running (only when noWait), -1 when nothing was issued.
    int Sync(bool noWait, int *result);

    // Tests. A card taken out frees the descriptors of its files.
    void SetPresent(int port, int slot, bool present);
    void SetFormatted(int port, int slot, bool formatted);
    void Fill(int port, int slot, int clusters); // that many clusters taken beyond the files
    std::string CardFolder(int port, int slot) const;
    // A card put back after it was out, or Swap, is another card: the next
    // information request answers -1 (formatted) or -2 (unformatted) once.
    void Swap(int port, int slot);
    // Each request is still running for this many polls that do not wait.
    void SetLatency(int polls);
    // Faults, counted in requests issued from now (1 = the next one): that
    // request fails without running; the card is taken out after request n;
    // the nth write from now stores only its first bytes, then the card is out.
    void FailRequest(int n);
    void PullAfter(int port, int slot, int n);
    void CutWrite(int nth, int bytes);
    void ClearFaults(); // faults and latency off

  private:
    int Reformat(int port, int slot, bool formatted);
    struct Card {
        bool present = false;
        bool formatted = false;
        bool changed = false;
        int filled = 0;
        std::string cwd; // relative to the card's root, empty at the root
    };
    struct File {
        bool open = false;
        int port = 0, slot = 0;
        int fd = -1;
    };
    Card *SlotAt(int port, int slot); // any slot of the model, for the test setters
    Card *CardAt(int port, int slot); // a slot the service offers
    File *FileAt(int fd);             // the open file fd names, else null
    int Ready(int port, int slot);    // kMcOk, or why the card cannot be used
    int CardRoot(int port, int slot);
    int UsedClusters(int port, int slot);
    int Finish(int result);
    int DoOpen(int port, int slot, const char *name, int flags);
    int DoGetDir(int port, int slot, const char *pattern, int max, McDirRecord *table);
    template <class Act> int OnEntry(int port, int slot, const char *name, Act act);
    int DoDelete(int port, int slot, const char *name);
    int DoRename(int port, int slot, const char *from, const char *to);
    bool Issue(); // counts a request; false when it is to fail
    std::string Full(int port, int slot, const char *name); // the name from the card's root

    std::string root_ = "build/mc";
    Card cards_[kMcPorts][kMcSlotsPerPort];
    File files_[kMcMaxFiles];
    bool pending_ = false;
    int result_ = 0;
    int running_ = 0; // polls until the pending request is done
    int latency_ = 0;
    int issued_ = 0;
    int failAt_ = 0, pullAt_ = -1, pullPort_ = 0, pullSlot_ = 0;
    int cutBytes_ = -1, cutWrites_ = 0;
};

} // namespace hw
