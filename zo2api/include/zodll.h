#pragma once
// Memory fill and copy, relocation of data images, loadable code modules.
#include <cstddef>
#include <cstdint>

#include "zofile.h"

struct ZoDat;

// A byte copy that accepts overlapping ranges.
void ZoMemCopy(void *destination, const void *source, int count);
// count x 16 bytes of value; destination 16-byte aligned.
void ZoMemFillQuad(void *destination, int value, int count);
// count x 16 bytes; both 16-byte aligned; no overlap unless destination is below source.
void ZoMemCopyQuad(void *destination, const void *source, int count);
// count x 8 bytes; both 8-byte aligned.
void ZoMemCopyQWords(void *destination, const void *source, int count);

// A relocatable data image: word 0 is the offset T of the relocation table,
// the data follows; at T the entry count, then one self-relative offset per
// word to relocate. Relocation adds each listed word's address to its value.
//
// Relocates the image of size bytes in place; words holding 0 stay 0. The
// table, its count, each listed word (inside the data, before the table) and
// each relocated address (inside the image) are checked first; a bad image is
// refused with a warning and left as it was. Returns image + 4, or null.
void *ZoRelocateImage(void *image, int size);
// The image at a memory file's current address, up to the file's end; every
// listed word is relocated, 0 included. Same checks and result.
void *ZoMemFileRelocate(ZoFileHandle memoryFile);

// A loaded code module: the code follows at the next 128-byte boundary at
// least 76 bytes after the record's start.
struct ZoDllRecord {
    uint32_t reserved; // left alone here
    void *code;
    int32_t size; // bytes loaded
    char name[64];
};
static_assert(sizeof(ZoDllRecord) == 76);
static_assert(offsetof(ZoDllRecord, name) == 12);

int ZoDllInit(ZoDat *archive); // the module runtime's result (0: none failed)
// Lays the record at *cursor and the module after it; the record, or 0.
// This machine has no module runtime: every load reports "Could not load DLL".
ZoDllRecord *ZoDllLoad(const char *name, int unused, void **cursor, void **end);
int ZoDllRelease(ZoDllRecord *record); // loaded count after the release
void ZoDllReportError(int code, const char *file, int line);
