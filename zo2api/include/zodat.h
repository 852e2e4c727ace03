#pragma once
// The data archive: one file holding a directory of entries and a tree of
// names; entries are plain bytes or packed files. While an archive is
// current, read-mode opens, loads and size queries of names without a device
// prefix are served by it first.
#include <cstddef>
#include <cstdint>

#include "zofile.h"

constexpr int ZODAT_SLOTS = 20;
constexpr ZoFileHandle ZODAT_HANDLE_BASE = 2048;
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

ZoDat *ZoDatSetCurrent(ZoDat *archive); // the previous current archive
ZoDat *ZoDatGetCurrent();
// Entry index of a path ('/' or '\' between folders, case ignored; a leading
// '@' and the three characters after it are dropped), or -1 for a missing
// name, a folder, or a path that continues below a file.
int ZoDatFindFile(const ZoDat *archive, const char *name);
