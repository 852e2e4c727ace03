// Memory files, typed reads and writes, block chunks and address tables.
// Twenty process-wide memory-file slots, unlocked: one loader or writer uses
// them at a time. Positions never leave the buffer, so a seek before the start
// or past the end cannot lead a later read or write outside it. The typed
// layers work on any handle through the file dispatch. Block sizes read from
// a file are untrusted: a block always ends after its header and inside its
// enclosing block, so a reader's loop over blocks always moves on.
#include "zomemfile.h"
#include "zomemfile_local.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "zodat.h"
#include "zoerror.h"
#include "zomem.h"

// One record serves every handle: the file slots, the stacks of open read and write blocks, and
// the address tables. Begin and end calls must therefore nest across all handles, not per file. A
// depth of 1 or less counts as no block open, so frame 0 is never popped.
ZoMemFileState zomemfile;

void ZoMemFileStateReset() {
    // Rebuilt in place: the record is too big for a temporary on a console
    // thread's stack.
    std::destroy_at(&zomemfile);
    // The record has to stay at the same address, because MAX_FILE_ADDRESS is a reference to one
    // of its members.
    std::construct_at(&zomemfile);
}

namespace {

// A handle is the base plus the slot number, with nothing to tell one opening from the next. After
// a close, the same number can come back for another buffer, so old handles must be dropped.
ZoMemFile *Slot(ZoFileHandle h) {
    const int slot = h - ZOMEMFILE_HANDLE_BASE;
    if (slot < 0 || slot >= ZOMEMFILE_SLOTS || !zomemfile.files[slot].inUse)
        return nullptr;
    return &zomemfile.files[slot];
}

// Here last is the final valid byte, hence the + 1. In a 10-byte buffer at position 7, a request
// for 5 bytes gets 3; a zero or negative request, or a position at the end, gets 0.
int Available(const ZoMemFile &f, int count) {
    const intptr_t left = f.last + 1 - f.current;
    if (count <= 0 || left <= 0)
        return 0;
    return count < left ? count : int(left);
}

} // namespace

// Forgets every open memory file without touching the buffers; open blocks and address tables stay
// as they are.
void ZoMemFileInit() {
    std::memset(zomemfile.files, 0, sizeof zomemfile.files);
}

// The buffer stays the caller's and must outlive the handle. A result of 0 means a bad size, a bad
// mode or no free slot.
ZoFileHandle ZoMemFileOpen(void *buffer, int size, int mode) {
    if (size <= 0 || (mode != 0 && mode != 1))
        return 0;
    for (int k = 0; k < ZOMEMFILE_SLOTS; k++) {
        ZoMemFile &f = zomemfile.files[k];
        if (f.inUse)
            continue;
        f.start = static_cast<uint8_t *>(buffer);
        f.last = f.start + size - 1;
        f.current = f.start;
        f.mode = mode;
        f.inUse = 1;
        return ZOMEMFILE_HANDLE_BASE + k;
    }
    return 0;
}

namespace {
// Archive handles go to the archive, except for writes.
bool Archive(ZoFileHandle handle) {
    return ZoFileKindOf(handle) == ZOFILE_KIND_ARCHIVE;
}
} // namespace

void ZoMemFileClose(ZoFileHandle handle) {
    if (Archive(handle))
        return ZoDatFileClose(handle);
    // Clearing the slot also clears inUse, which makes it available to the next open.
    if (ZoMemFile *f = Slot(handle))
        *f = ZoMemFile{};
}

int ZoMemFileRead(ZoFileHandle handle, void *destination, int count) {
    if (Archive(handle))
        return ZoDatFileRead(handle, destination, count);
    ZoMemFile *f = Slot(handle);
    if (!f)
        return 0;
    const int n = Available(*f, count);
    std::memcpy(destination, f->current, size_t(n));
    f->current += n;
    return n;
}

int ZoMemFileWrite(ZoFileHandle handle, const void *source, int count) {
    ZoMemFile *f = Slot(handle);
    if (!f)
        return 0;
    const int n = Available(*f, count);
    std::memcpy(f->current, source, size_t(n));
    f->current += n;
    return n;
}

// The sum is done in 64 bits so a large offset cannot wrap before it is clamped. From the end, the
// offset counts backwards: in a 100-byte file, 10 leads to 90. An unknown origin counts from the
// start. The position equal to the size is allowed, and reads there return 0 bytes.
int ZoMemFileSeek(ZoFileHandle handle, int offset, int origin) {
    if (Archive(handle))
        return ZoDatFileSeek(handle, offset, origin);
    ZoMemFile *f = Slot(handle);
    if (!f)
        return 0;
    const int64_t size = f->last + 1 - f->start;
    int64_t to;
    if (origin == ZOFILE_SEEK_CUR)
        to = (f->current - f->start) + int64_t(offset);
    else if (origin == ZOFILE_SEEK_END)
        to = size - offset;
    else
        to = offset;
    if (to < 0)
        to = 0;
    if (to > size)
        to = size;
    f->current = f->start + to;
    return int(to);
}

int ZoMemFilePos(ZoFileHandle handle) {
    if (Archive(handle))
        return ZoDatFilePos(handle);
    ZoMemFile *f = Slot(handle);
    return f ? int(f->current - f->start) : 0;
}

// Gives the current position, not the start of the buffer, and does not advance it. Access through
// the pointer bypasses the clamping in read and write, so the caller must keep to the bytes that
// remain. Handles without an open slot get null.
void *ZoMemFileGetPtr(ZoFileHandle handle) {
    ZoMemFile *f = Slot(handle);
    return f ? f->current : nullptr;
}

int ZoMemFileSize(ZoFileHandle handle) {
    if (Archive(handle))
        return ZoDatFileSize(handle);
    ZoMemFile *f = Slot(handle);
    return f ? int(f->last + 1 - f->start) : 0;
}

namespace {

// A short read may have filled part of the value, so it is reset to zero. Callers cannot tell that
// from a stored zero. Bytes are taken in the order they lie in the file, without swapping.
template <typename T> T ReadValue(ZoFileHandle handle) {
    T value{};
    if (ZoFileRead(handle, &value, sizeof value) != int(sizeof value))
        value = T{};
    return value;
}

// Swaps a copy from both ends towards the middle: bytes 1 2 3 4 become 4 3 2 1 in two exchanges.
// The result is the count from ZoFileWrite.
template <typename T> int WriteSwapped(ZoFileHandle handle, T value) {
    uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    if (ZoFileWriteByteSwap)
        for (size_t k = 0; k < sizeof value / 2; k++) {
            const uint8_t t = bytes[k];
            bytes[k] = bytes[sizeof value - 1 - k];
            bytes[sizeof value - 1 - k] = t;
        }
    return ZoFileWrite(handle, bytes, sizeof value);
}

// The low 32 bits are the key in both address tables; pointers and objects must go through this
// same conversion to match.
int32_t AddressWord(const void *address) {
    return int32_t(reinterpret_cast<uintptr_t>(address));
}

// Lowest byte first, so 0x44434241 gives ABCD. There is no terminator, which is why the messages
// print four single characters.
void IdText(int id, char out[4]) {
    for (int k = 0; k < 4; k++)
        out[k] = char((uint32_t(id) >> (8 * k)) & 0xFF);
}

} // namespace

int &MAX_FILE_ADDRESS = zomemfile.maxFileAddress;

float ZoFileReadFloat(ZoFileHandle handle) {
    return ReadValue<float>(handle);
}
int32_t ZoFileReadInt(ZoFileHandle handle) {
    return ReadValue<int32_t>(handle);
}
int32_t ZoFileReadWord(ZoFileHandle handle) {
    return ReadValue<int32_t>(handle);
}
int16_t ZoFileReadShort(ZoFileHandle handle) {
    return ReadValue<int16_t>(handle);
}
uint16_t ZoFileReadUShort(ZoFileHandle handle) {
    return ReadValue<uint16_t>(handle);
}
int8_t ZoFileReadChar(ZoFileHandle handle) {
    return ReadValue<int8_t>(handle);
}

int ZoFileWriteFloat(ZoFileHandle handle, float value) {
    return WriteSwapped(handle, value);
}
int ZoFileWriteInt(ZoFileHandle handle, int32_t value) {
    return WriteSwapped(handle, value);
}
int ZoFileWriteWord(ZoFileHandle handle, int32_t value) {
    return WriteSwapped(handle, value);
}
int ZoFileWriteShort(ZoFileHandle handle, int16_t value) {
    return WriteSwapped(handle, value);
}
int ZoFileWriteChar(ZoFileHandle handle, char value) {
    return ZoFileWrite(handle, &value, 1);
}

// The terminating zero is not written, so a reader needs another way to find the length.
int ZoFileWriteString(ZoFileHandle handle, const char *text) {
    return ZoFileWrite(handle, text, int(std::strlen(text)));
}

int ZoFilePrintf(ZoFileHandle handle, const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return 0;
    // vsnprintf returns the length the full text would have had. For 1500 characters the buffer
    // holds just 1023, and writing 1500 would read beyond it.
    if (n > int(sizeof text) - 1)
        n = int(sizeof text) - 1;
    return ZoFileWrite(handle, text, n);
}

// The mask is the alignment minus one, with the alignment a power of two. At position 13 with mask
// 15, three filler bytes lead to 16 and 3 is returned.
int ZoFileAlign(ZoFileHandle handle, int mask) {
    int count = 0;
    const char filler = char(0xFE);
    while (ZoFilePos(handle) & mask) {
        if (ZoFileWrite(handle, &filler, 1) != 1)
            break; // the file takes no more bytes
        count++;
    }
    return count;
}

// A block starts with its id and its size, four bytes each, and the size counts this header. The
// early returns of 0 leave readDepth alone, so those calls need no matching end.
int ZoFileBeginBlkRead(ZoFileHandle handle, int expectedId) {
    const int d = zomemfile.readDepth;
    if (d >= ZOFILE_BLOCK_DEPTH) {
        ZO_ERROR("ZoFileBeginBlkRead : blocks nested too deep");
        return 0;
    }
    const int position = ZoFilePos(handle);
    const ZoBlockFrame *outer = d > 1 ? &zomemfile.readFrames[d - 1] : nullptr;
    // The enclosing block has been used up; this ends a loop over its inner blocks before bytes of
    // the next outer block are taken for a header.
    if (outer && position >= outer->start + outer->size)
        return 0;
    int32_t header[2];
    if (ZoFileRead(handle, header, 8) != 8)
        return 0; // no block left in the file
    // Zero filler after the last block (an enclosing block is padded to 16):
    // the enclosing block is exhausted, not a block of id 0.
    if (header[0] == 0 && !expectedId) {
        // Steps back over the header just read, so the position is where the caller left it.
        ZoFileSeek(handle, position, ZOFILE_SEEK_SET);
        return 0;
    }
    ZoBlockFrame &f = zomemfile.readFrames[d];
    f.start = position;
    f.id = header[0];
    // A negative size is a mark set by the writer's flag; its magnitude is the length. Negating in
    // 64 bits also handles the lowest 32-bit value, which has no positive counterpart in 32 bits.
    int64_t size = header[1] < 0 ? -int64_t(header[1]) : header[1];
    // A block ends after its header and inside the block around it; the
    // outermost one where a file position can still count.
    const int64_t limit =
        outer ? int64_t(outer->start) + outer->size - position : int64_t(INT32_MAX) - position;
    if (size < 8 || size > limit) {
        ZO_WARNING("ZoFileBeginBlkRead : block size %lld out of range - cut to fit",
                   static_cast<long long>(size));
        // With an outer block at 100 of size 64, a block at 140 may take 24 bytes, so a size of 40
        // becomes 24 and a size of 3 becomes 8. The minimum of 8 is applied last and wins over the
        // limit, so that a reader always gets past the header.
        size = std::max<int64_t>(std::min(size, limit), 8);
    }
    f.size = int32_t(size);
    zomemfile.readDepth = d + 1;
    // A mismatch is reported, yet the block stays open and still needs its end call.
    if (expectedId && expectedId != f.id)
        ZO_ERROR("ZoFileBeginBlkRead : Block header mismatch!");
    return f.id;
}

void ZoFileendBlockRead(ZoFileHandle handle) {
    if (zomemfile.readDepth <= 1) {
        ZO_ERROR("ZoFileendBlockRead : no block open");
        return;
    }
    const ZoBlockFrame &f = zomemfile.readFrames[--zomemfile.readDepth];
    const int end = f.start + f.size;
    const int position = ZoFilePos(handle);
    if (position != end) {
        if (position > end)
            ZO_DEBUGMSG("ZoFileendBlockRead : read past end of block");
        // Works in both directions: unread contents are skipped, and a reader that went too far is
        // brought back. The next sibling's header is expected exactly here.
        ZoFileSeek(handle, end, ZOFILE_SEEK_SET);
    }
}

int ZoFileBlockReadDepth() {
    return zomemfile.readDepth;
}

void ZoFileBeginBlkWrite(ZoFileHandle handle, int id, int flag) {
    if (zomemfile.writeDepth >= ZOFILE_BLOCK_DEPTH) {
        ZO_ERROR("ZoFileBeginBlkWrite : blocks nested too deep");
        return;
    }
    ZoBlockFrame &f = zomemfile.writeFrames[zomemfile.writeDepth++];
    f.id = id;
    // Until the block is closed, size holds just the sign that the final length will get.
    f.size = flag == 1 ? -1 : 1;
    f.start = ZoFilePos(handle);
    ZoFileWriteInt(handle, id);
    // The second id fills the size field for now; ZoFileEndBlkWrite replaces it once the length is
    // known.
    ZoFileWriteInt(handle, id);
    char c[4];
    IdText(id, c);
    ZO_DEBUGMSG("ZoFileBeginBlkWrite : writing block... (id %c%c%c%c)", c[0], c[1], c[2], c[3]);
}

void ZoFileEndBlkWrite(ZoFileHandle handle) {
    if (zomemfile.writeDepth <= 1) {
        ZO_ERROR("ZoFileEndBlkWrite : no block open");
        return;
    }
    const ZoBlockFrame &f = zomemfile.writeFrames[--zomemfile.writeDepth];
    int length = ZoFilePos(handle) - f.start;
    // Padding follows the length of the block, not the file position. With an alignment of 16, a
    // length of 21 gets 11 zeros and becomes 32, while a length of 32 yields a filler of 16,
    // meaning none is needed.
    const int filler = ZOFILE_BLOCK_ALIGN - length % ZOFILE_BLOCK_ALIGN;
    if (filler != ZOFILE_BLOCK_ALIGN) {
        static const uint8_t zeros[ZOFILE_BLOCK_ALIGN] = {};
        ZoFileWrite(handle, zeros, filler);
        length += filler;
    }
    // Taken after padding, so the stored size covers the filler and a reader lands on the next
    // block.
    const int32_t size = f.size < 0 ? -length : length;
    ZoFileSeek(handle, f.start + 4, ZOFILE_SEEK_SET);
    ZoFileWrite(handle, &size, 4);
    // Returns from the patched size field to the end of the block, where writing continues.
    ZoFileSeek(handle, f.start + length, ZOFILE_SEEK_SET);
    char c[4];
    IdText(f.id, c);
    ZO_DEBUGMSG("ZoFileEndBlkWrite : ...close block (id %c%c%c%c, size %d)", c[0], c[1], c[2], c[3],
                size);
}

// Call before each output, because rows left from an earlier one hold positions in that file.
// Tables of the requested size are kept and just emptied.
void ZoFileAddressTableInit(int rows) {
    if (rows != MAX_FILE_ADDRESS) {
        ZoFileAddressTableFree();
        if (rows > 0) {
            zomemfile.pointerRows =
                static_cast<FILE_ADDRESS *>(ZO_MALLOC(rows * int(sizeof(FILE_ADDRESS))));
            zomemfile.objectRows =
                static_cast<FILE_ADDRESS *>(ZO_MALLOC(rows * int(sizeof(FILE_ADDRESS))));
            // Both tables are needed. If either allocation failed, a capacity of 0 makes later
            // additions report an error instead of writing through null.
            MAX_FILE_ADDRESS = zomemfile.pointerRows && zomemfile.objectRows ? rows : 0;
        }
    }
    zomemfile.pointerCount = zomemfile.objectCount = 0;
}

void ZoFileAddressTableFree() {
    if (zomemfile.pointerRows)
        ZO_FREE(zomemfile.pointerRows);
    if (zomemfile.objectRows)
        ZO_FREE(zomemfile.objectRows);
    zomemfile.pointerRows = zomemfile.objectRows = nullptr;
    MAX_FILE_ADDRESS = 0;
    zomemfile.pointerCount = zomemfile.objectCount = 0;
}

// The position is recorded before the placeholder is written, so it names the word to patch. The
// zero goes out even for a null address or a full table, which keeps the file's layout the same.
void ZoFileWriteAddress(ZoFileHandle handle, const void *address) {
    if (address) {
        if (zomemfile.pointerCount >= MAX_FILE_ADDRESS)
            ZO_ERROR("ZoFileWriteAddress:- Need to expand MAX_FILE_ADDRESS");
        else
            zomemfile.pointerRows[zomemfile.pointerCount++] = {AddressWord(address),
                                                               ZoFilePos(handle)};
    }
    ZoFileWriteInt(handle, 0);
}

// Call when the file stands where the object's data will begin. Registering the same address again
// replaces its position, so each address has one row and ZoFileFixAddresses finds at most one
// match.
void ZoFileSetAddress(ZoFileHandle handle, const void *address) {
    if (!address)
        return;
    const int32_t a = AddressWord(address);
    int row = 0;
    while (row < zomemfile.objectCount && zomemfile.objectRows[row].address != a)
        row++;
    if (row == zomemfile.objectCount) {
        if (zomemfile.objectCount >= MAX_FILE_ADDRESS) {
            ZO_ERROR("ZoFileSetAddress:- Need to expand MAX_FILE_ADDRESS");
            return;
        }
        zomemfile.objectCount++;
    }
    zomemfile.objectRows[row] = {a, ZoFilePos(handle)};
}

// Run once the pointers and objects are all written. Each matched word receives the distance from
// itself to its object: a pointer at 40 to an object at 200 stores 160, the reverse -160. A
// pointer whose object was never registered keeps its 0.
void ZoFileFixAddresses(ZoFileHandle handle) {
    for (int p = 0; p < zomemfile.pointerCount; p++)
        for (int q = 0; q < zomemfile.objectCount; q++) {
            if (zomemfile.objectRows[q].address != zomemfile.pointerRows[p].address)
                continue;
            const int32_t offset =
                zomemfile.objectRows[q].position - zomemfile.pointerRows[p].position;
            ZoFileSeek(handle, zomemfile.pointerRows[p].position, ZOFILE_SEEK_SET);
            ZoFileWrite(handle, &offset, 4);
        }
    // Patching moved the position around, so it goes back to the end for further writing.
    ZoFileSeek(handle, 0, ZOFILE_SEEK_END);
}
