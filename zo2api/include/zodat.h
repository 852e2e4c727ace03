#pragma once
// The data archive: one file holding a directory of entries and a tree of
// names; entries are plain bytes or packed files. While an archive is
// current, read-mode opens, loads and size queries of names without a device
// prefix are served by it first.
#include <cstddef>
#include <cstdint>

#include "zofile.h"

constexpr int ZODAT_SLOTS = 20;
constexpr ZoFileHandle ZODAT_HANDLE_BASE = ZOFILE_HANDLE_ARCHIVE;
constexpr uint32_t ZODAT_ENTRY_PACKED = 1;

struct ZoDatEntry {
    int32_t
        offset; // from the archive's start (absolute once loaded); 2048-aligned for sector reads
    int32_t storedSize; // bytes in the archive (a packed entry's whole packed file)
    int32_t size;       // bytes once loaded (unpacked)
    uint32_t flags;     // ZODAT_ENTRY_PACKED
};
static_assert(sizeof(ZoDatEntry) == 16);

struct ZoDatNode {
    int16_t child;   // above 0: a folder's first child node; else a file, entry -child
    int16_t sibling; // next node in the same folder; 0: none
    union {
        int32_t nameOffset; // in the file: into the name area
        const char *name;   // once loaded; null for the root
    };
};
static_assert(sizeof(ZoDatNode) == 8);

struct ZoDat {
    int32_t firstWord; // the directory's first word, not interpreted
    int32_t entryCount;
    ZoDatEntry *entries;
    int32_t nodeCount;
    ZoDatNode *nodes;
    int32_t nameSize;
    char *names;
    ZoFileHandle openEntry; // 2048 + slot of the entry open in this archive; 0: none
    ZoFileHandle file;      // the archive file itself
    int16_t owned;          // 1: allocated by the engine, freed on close
    int16_t mode;           // the archive file's open mode
    int32_t firstSector;    // first disc sector when sector reads apply, else 0
    char *path;             // device path, kept for reopening
    int32_t sharedPosition; // the archive file's position as last set by an entry
};
static_assert(sizeof(ZoDat) == 52);
static_assert(offsetof(ZoDat, openEntry) == 28);
static_assert(offsetof(ZoDat, sharedPosition) == 48);

// An open entry: handle = 2048 + slot.
struct ZoDatSlot {
    ZoDat *archive;
    int32_t start;      // absolute offset of the entry's data
    int32_t position;   // absolute offset of the next byte; kept from start to start + stored size
    int32_t storedSize; // bytes in the archive
    int32_t size;       // bytes once loaded
    int32_t inUse;
    uint32_t flags; // bit 0: packed
};
static_assert(sizeof(ZoDatSlot) == 28);

extern int &ZoDatBaseOffset; // where the archive begins inside its file (0)

void ZoDatFileInit();       // clears the entry slots (file-system start-up)
extern int32_t &ZoFileLock; // the file layer's lock word (ZoCritSectionCreate at start-up)

// Opens an archive: its directory is read into one block with the record,
// at *cursor (advanced; the space through sizeOut) or tracked when cursor is
// null. A directory or entry that does not fit the file is refused. Null on failure.
ZoDat *ZoDatOpenEx(const char *name, uint8_t **cursor, int *sizeOut, int mode);
ZoDat *ZoDatOpen(const char *name, uint8_t **cursor, int *sizeOut);
void ZoDatClose(ZoDat *archive);
// Opens a whole device path as the path it is, not under the current folder
// once more (a reopened archive's, a movie's built path).
ZoFileHandle ZoDatOpenWholePath(const char *path, int mode);
ZoDat *ZoDatSetCurrent(ZoDat *archive); // the previous current archive
ZoDat *ZoDatGetCurrent();
// Entry index of a path ('/' or '\' between folders, case ignored; a leading
// '@' and the three characters after it are dropped), or -1 for a missing
// name, a folder, or a path that continues below a file.
int ZoDatFindFile(const ZoDat *archive, const char *name);
// Entry index or -1; location: the absolute offset, or with sector reads the
// disc sector; size: the stored size.
int ZoDatGetFileLocation(const ZoDat *archive, const char *name, int *location, int *size);

ZoFileHandle ZoDatFileOpen(ZoDat *archive, const char *name, int mode); // mode 0 only; 0 on failure
int ZoDatFileRead(ZoFileHandle handle, void *destination, int count);   // negative: device error
int ZoDatFileSeek(ZoFileHandle handle, int offset, int origin); // kept inside the entry; position
int ZoDatFilePos(ZoFileHandle handle);
int ZoDatFileSize(ZoFileHandle handle); // the stored size
void ZoDatFileClose(ZoFileHandle handle);
// A named entry into buffer, unpacked when packed (buffer: size + 256); bytes
// loaded, 0 when not served. Sector reads first where they apply.
int ZoDatFileLoadBuffer(ZoDat *archive, const char *name, void *buffer, int bufferSize);
// By disc sectors: bytes, 0 not served, -1 buffer too small (or the entry unfit for sectors).
int ZoDatFileLoadSectors(ZoDat *archive, const char *name, void *buffer, int bufferSize);
