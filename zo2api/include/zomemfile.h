#pragma once
// Memory files: a caller's buffer read and written through file handles
// 1024 to 2047 (1024 + slot, 20 slots). The buffer stays the caller's.
#include <cstdint>

#include "zofile.h"

constexpr int ZOMEMFILE_SLOTS = 20;
constexpr ZoFileHandle ZOMEMFILE_HANDLE_BASE = 1024;

struct ZoMemFile {
    uint8_t *start;
    uint8_t *last;    // start + size - 1
    uint8_t *current; // next byte to read or write; kept from start to last + 1
    int32_t mode;     // 0 read, 1 write (either allows both)
    int32_t inUse;
};
static_assert(sizeof(ZoMemFile) == 20);

// 0 for a size of 0 or less, a mode other than 0 and 1, or no free slot.
ZoFileHandle ZoMemFileOpen(void *buffer, int size, int mode);
void ZoMemFileClose(ZoFileHandle handle);
// Bytes moved: at most those from the position to the end (0 at or past it).
int ZoMemFileRead(ZoFileHandle handle, void *destination, int count);
int ZoMemFileWrite(ZoFileHandle handle, const void *source, int count);
// Origin 1: position + offset; 2: size - offset; else offset. The position is
// kept inside 0 to size. Returns the new position.
int ZoMemFileSeek(ZoFileHandle handle, int offset, int origin);
int ZoMemFilePos(ZoFileHandle handle);
void *ZoMemFileGetPtr(ZoFileHandle handle); // the current address; null for a closed handle
int ZoMemFileSize(ZoFileHandle handle);     // the buffer's byte count (the dispatch's handle size)
// Clears every slot (file-system start-up).
void ZoMemFileInit();
