#pragma once
// Memory files: a caller's buffer read and written through file handles
// 1024 to 2047 (1024 + slot, 20 slots). The buffer stays the caller's.
// Close, read, seek, position and size also take archive handles (2048 to
// 4095) and pass them to the archive.
#include <cstdint>

#include "zofile.h"

constexpr int ZOMEMFILE_SLOTS = 20;
constexpr ZoFileHandle ZOMEMFILE_HANDLE_BASE = ZOFILE_HANDLE_MEMORY;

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

// Typed reads on any handle, little-endian; 0 when nothing was read.
float ZoFileReadFloat(ZoFileHandle handle);
int32_t ZoFileReadInt(ZoFileHandle handle);
int32_t ZoFileReadWord(ZoFileHandle handle);
int16_t ZoFileReadShort(ZoFileHandle handle);
uint16_t ZoFileReadUShort(ZoFileHandle handle);
int8_t ZoFileReadChar(ZoFileHandle handle);

// Typed writes; 4- and 2-byte values reversed while the write byte-swap
// setting is on. Results: bytes written as the backend reports them.
int ZoFileWriteFloat(ZoFileHandle handle, float value);
int ZoFileWriteInt(ZoFileHandle handle, int32_t value);
int ZoFileWriteWord(ZoFileHandle handle, int32_t value);
int ZoFileWriteShort(ZoFileHandle handle, int16_t value);
int ZoFileWriteChar(ZoFileHandle handle, char value);
int ZoFileWriteString(ZoFileHandle handle, const char *text); // without the terminator
int ZoFilePrintf(ZoFileHandle handle, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int ZoFileAlign(ZoFileHandle handle, int mask); // 0xFE filler until position & mask is 0; the count

// Block chunks: {id, size including the 8-byte header and the filler to 16}.
constexpr int ZOFILE_BLOCK_ALIGN = 16;
constexpr int ZOFILE_BLOCK_DEPTH = 1024; // frame 0 unused: 1023 levels

struct ZoBlockFrame {
    int32_t id;
    int32_t size;  // reading: the block's size; writing: its sign, +1 or -1
    int32_t start; // file position of the header
};
static_assert(sizeof(ZoBlockFrame) == 12);

// The id read, or 0 when the enclosing block is exhausted (the depth then
// stays). An id other than a nonzero expected one is fatal.
int ZoFileBeginBlkRead(ZoFileHandle handle, int expectedId);
void ZoFileendBlockRead(ZoFileHandle handle);                    // seeks to the block's end
void ZoFileBeginBlkWrite(ZoFileHandle handle, int id, int flag); // flag 1: size stored negated
void ZoFileEndBlkWrite(ZoFileHandle handle);                     // fills and patches the size
// Blocks open for reading, plus one (1: none). A reader leaves it as it found
// it on every way out (ZoScopedBlockRead).
int ZoFileBlockReadDepth();

// Address tables: pointers written, objects written; fixed into offsets.
struct FILE_ADDRESS {
    int32_t address;
    int32_t position;
};
static_assert(sizeof(FILE_ADDRESS) == 8);
extern int &MAX_FILE_ADDRESS;

void ZoFileAddressTableInit(int rows);
void ZoFileAddressTableFree();
void ZoFileWriteAddress(ZoFileHandle handle, const void *address); // a zero word in its place
void ZoFileSetAddress(ZoFileHandle handle,
                      const void *address);   // the object at address starts here
void ZoFileFixAddresses(ZoFileHandle handle); // each pointer word := object position - its position
