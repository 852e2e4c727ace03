#pragma once
// The console's card library as the save code calls it: every request is
// issued without waiting and finished by McSync, so a caller may poll while
// frames run. Results are the card service's (negative: failure).
#include <cstdint>

constexpr int MC_OPEN_READ = 0x0001;
constexpr int MC_OPEN_CREATE = 0x0200; // creates (or empties) the file for writing
constexpr int MC_SYNC_WAIT = 0;
constexpr int MC_SYNC_POLL = 1;
constexpr int MC_TYPE_PS2 = 2;

// The library's 64-byte listing record.
struct McTime {
    uint8_t unused;
    uint8_t sec, min, hour, day, month;
    uint16_t year;
};
struct McDirEntry {
    McTime created;
    McTime modified;
    uint32_t size;
    uint16_t attr;
    uint16_t unused;
    uint32_t reserved[2];
    char name[32];
};
static_assert(sizeof(McDirEntry) == 64);

// Each returns 0 when the request was taken, else why not (negative).
int McGetInfo(int port, int slot, int *type, int *free, int *format);
int McOpen(int port, int slot, const char *name, int mode);
int McClose(int fd);
int McRead(int fd, void *buffer, int size);
int McWrite(int fd, const void *buffer, int size);
int McGetDir(int port, int slot, const char *name, int mode, int max, McDirEntry *table);
int McChdir(int port, int slot, const char *path);
int McMkdir(int port, int slot, const char *path);
int McDelete(int port, int slot, const char *name);
int McFormat(int port, int slot);
int McUnformat(int port, int slot);
// MC_SYNC_POLL: 0 while the request runs, 1 once it is done (its result
// stored), -1 with nothing pending. MC_SYNC_WAIT waits: 1, or -1.
int McSync(int mode, int *result);
