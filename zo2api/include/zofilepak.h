#pragma once
// Packed files (signature "JQV", method 2, unpacked in place) and pack files
// (many named files in one block, used in place and compacted).
#include <cstddef>
#include <cstdint>

#include "zofile.h"

// Packed-file header: big-endian fields.
constexpr int ZOPP_HEADER_SIZE = 18;
constexpr uint32_t ZOPP_SIGNATURE = 0x0256514A; // 'J' 'Q' 'V' 2 as a little-endian word
constexpr int ZOPP_MARGIN = 256; // bytes the in-place buffer holds beyond the unpacked size

// Decodes the stream 18 bytes after header into destination. Reads at most the
// header's packed size and writes at most its unpacked size; a stream that
// would go past either, copy from before the output's start, end short of the
// unpacked size, or (in place) overwrite bytes it has still to read is refused
// with a warning. Returns the unpacked size, or -1 when refused.
int ZoPPUnpack(const void *header, void *destination);
// Loads an open file into buffer, unpacking it in place when it is packed
// (then the buffer needs the unpacked size + 256 bytes). Returns the bytes in
// the buffer; 0 when the file does not fit (fatal report), is truncated or
// its stream is refused.
int ZoPPLoadBuffer(ZoFileHandle handle, void *buffer, int bufferSize);
// Unpacked size of a packed file, else the handle's size; the position is kept.
int ZoPPGetSize(ZoFileHandle handle);

// Pack files.
constexpr uint32_t ZOFILEPAK_VERSION1 = 0x12345678;
constexpr uint32_t ZOFILEPAK_VERSION2 = 0x12345679;
constexpr uint32_t ZOFILEPAK_VERSION3 = 0x1234567A;
constexpr int FILEPAK_MAX_ALIGN = 2048;

constexpr uint32_t ZOFILEPAK_ENTRY_KEEP = 1;
constexpr uint32_t ZOFILEPAK_ENTRY_DISCARDED = 2;
constexpr uint32_t ZOFILEPAK_FLAG_REFUSED = 1; // version 3 flags bit 0

struct ZoFilePakEntry {
    uint32_t nameOffset; // from the pack's start
    uint32_t dataOffset; // from the pack's start
    uint32_t dataSize;
    uint32_t align; // a power of two, at least 1
    uint32_t flags; // ZOFILEPAK_ENTRY_...
    uint32_t reserved[2];
};
static_assert(sizeof(ZoFilePakEntry) == 28);
static_assert(offsetof(ZoFilePakEntry, flags) == 16);

// The pack's header; the entry table follows at 12, 20 or 24 by version.
struct ZoFilePak {
    uint32_t version; // ZOFILEPAK_VERSION...
    uint32_t count;   // entries
    uint32_t size;    // bytes of the whole pack
    uint32_t checksum;
    uint32_t flags; // version 3
    uint32_t reserved;
};
static_assert(sizeof(ZoFilePak) == 24);
static_assert(offsetof(ZoFilePak, checksum) == 12);

// Loads the pack named at *cursor rounded up to alignment (at least 4, at
// most FILEPAK_MAX_ALIGN) and checks it; the cursor advances by the bytes
// loaded even when the pack is refused. The pack, or null.
ZoFilePak *ZoFilePakLoad(const char *name, uint8_t **cursor, uint8_t *end, int alignment);
// Entry number: 1-based; 0 = none.
int ZoFilePakFind(const ZoFilePak *pak, const char *name);
int ZoFilePakGetEntry(const ZoFilePak *pak, int entry, void **data, int *size); // 1, or 0
int ZoFilePakSetKeep(ZoFilePak *pak, int entry, int keep); // 1, or 0 out of range
int ZoFilePakCompact(ZoFilePak *pak);                      // bytes freed at the pack's end
void ZoFilePakCopy(const ZoFilePak *pak, void *destination);
