/*
 * Reads and writes a file as nested, named blocks through matching calls, so one serialising
 * routine can serve both directions. A block is a 32-bit size counted from its own first byte, a
 * length-prefixed name, then the body. BeginBlock and EndBlock keep a stack of open blocks and
 * must pair up. On input the innermost open block limits what can be read, and a short read yields
 * zeros instead of running into the next block. On output the size is filled in only when the
 * block closes. A bump allocator supplies memory for strings whose length is known only from the
 * stream.
 */
#include "gameapi/edlevel/edstream.h"

#include <cstring>

#include "zoerror.h"
#include "zomemfile.h"
#include "zostring.h"

void *EdMemPoolAlloc(EdMemPool *pool, int n) {
    if (!pool || !pool->top) {
        ZO_ERROR("Uninitialised Memory Pool");
        return nullptr;
    }
    // Rounds up to 16 bytes, so a top of 0x1004 gives a block at 0x1010.
    uintptr_t top = (*pool->top + 15) & ~uintptr_t(15);
    // The comparison is strict: a request for exactly the bytes left is refused. Checking top
    // against end first keeps the unsigned subtraction from wrapping.
    if (n < 0 || top > pool->end || uintptr_t(n) >= pool->end - top)
        return nullptr;
    void *p = reinterpret_cast<void *>(top);
    memset(p, 0, size_t(n));
    *pool->top = top + uintptr_t(n);
    // The counters take the requested bytes only, not the alignment padding, so they can drift
    // from the real distance between top and end.
    pool->used += n;
    pool->free -= n;
    return p;
}

// --- Input ---------------------------------------------------------------------

const char *EdInputStream::BlockName() const {
    if (!blocks.count)
        return "";
    return names + blocks.entries[blocks.count - 1].nameOffset;
}

EdFileInputStream::EdFileInputStream() {
    direction = EDSTREAM_INPUT;
}
EdFileInputStream::EdFileInputStream(EdMemPool *objects) : EdFileInputStream() {
    objectPool = objects;
}
EdFileInputStream::EdFileInputStream(EdMemPool *objects, EdMemPool *file)
    : EdFileInputStream(objects) {
    filePool = file;
}

// The file offset where reading must stop: the end of the innermost open block, or of the file if
// that comes first.
int EdFileInputStream::Limit() {
    int end = ZoFileHandleSize(handle);
    if (blocks.count) {
        const EdBlockEntry &b = blocks.entries[blocks.count - 1];
        if (b.start + b.size < end)
            end = b.start + b.size;
    }
    return end < 0 ? 0 : end;
}

int EdFileInputStream::Remaining() {
    int n = handle ? Limit() - ZoFilePos(handle) : 0;
    return n > 0 ? n : 0;
}

// Parks the position at the limit, so later reads in the same block find no room and also give
// zeros.
void EdFileInputStream::PastEnd() {
    ZO_DEBUGMSG("EdInputStream::BeginBlock - Past end of block %s", BlockName());
    ZoFileSeek(handle, Limit(), 0);
}

// Returns the bytes really read, but fills all n: with 3 bytes left and n = 8, the last 5 become
// zero.
int EdFileInputStream::ReadRaw(void *data, int n) {
    int room = Limit() - ZoFilePos(handle);
    int want = n < room ? n : (room > 0 ? room : 0);
    int got = want ? ZoFileRead(handle, data, want) : 0;
    if (got < 0)
        got = 0;
    if (got < n) {
        memset(static_cast<uint8_t *>(data) + got, 0, size_t(n - got));
        PastEnd();
    }
    return got;
}

// String lengths include the terminator, so 1 is the smallest valid value. A length that overruns
// the block abandons the rest of it and leaves *n unset.
int EdFileInputStream::ReadLength(int *n) {
    int32_t v = 0;
    if (ReadRaw(&v, 4) != 4)
        return 0;
    if (v < 1 || v > Limit() - ZoFilePos(handle)) {
        PastEnd();
        return 0;
    }
    *n = v;
    return 1;
}

int EdFileInputStream::Skip(int size, int count) {
    if (!handle) {
        ZO_ERROR("Skip call with no file handle!");
        return 0;
    }
    // Widened to 64 bits so that a large size times count can't overflow before the range check.
    int64_t n = int64_t(size) * count;
    int pos = ZoFilePos(handle);
    int limit = Limit();
    if (n < 0 || n > limit - pos) {
        PastEnd();
        // The distance actually moved, which is less than what was asked for.
        return limit > pos ? limit - pos : 0;
    }
    ZoFileSeek(handle, pos + int(n), 0);
    return int(n);
}

int EdFileInputStream::Serialise(void *data, int size, int count) {
    if (!handle) {
        ZO_ERROR("Serialise call with no file handle!");
        return 0;
    }
    int64_t n = int64_t(size) * count;
    if (n <= 0)
        return 0;
    if (n > 0x7FFFFFFF) {
        PastEnd();
        return 0;
    }
    return ReadRaw(data, int(n));
}

int EdFileInputStream::SerialiseString(char *buffer, int capacity) {
    int n = 0;
    if (capacity < 1) {
        ZO_DEBUGMSG("EdInputStream::SerialiseString - No room for string in %s", BlockName());
        // The string is still stepped over, so that the next field is read from the right place.
        if (ReadLength(&n))
            ZoFileSeek(handle, ZoFilePos(handle) + n, 0);
        return 0;
    }
    buffer[0] = 0;
    if (!handle) {
        ZO_ERROR("Serialise call with no file handle!");
        return 0;
    }
    if (!ReadLength(&n))
        return 0;
    if (n <= capacity) {
        int got = ReadRaw(buffer, n);
        // Forces a terminator even if the stored text lacks one or the read fell short.
        buffer[n - 1] = 0;
        return got;
    }
    char temp[256];
    if (n >= 256) {
        ZO_ERROR("String too long!");
        ReadRaw(temp, 255);
        temp[255] = 0;
        // Only 255 bytes were consumed; this passes the rest. For n = 300 it moves on another 45.
        ZoFileSeek(handle, ZoFilePos(handle) + n - 255, 0);
        ZoStrNCpy(buffer, temp, capacity);
        return capacity;
    }
    ReadRaw(temp, n);
    temp[n - 1] = 0;
    ZoStrNCpy(buffer, temp, capacity);
    ZO_DEBUGMSG("String %s is longer than supplied buffer, truncated string \"%s\"", temp, buffer);
    return capacity;
}

int EdFileInputStream::SerialiseAlloc(char **string) {
    *string = nullptr;
    if (!handle) {
        ZO_ERROR("Serialise call with no file handle!");
        return 0;
    }
    int n = 0;
    if (!ReadLength(&n))
        return 0;
    char *p = static_cast<char *>(EdMemPoolAlloc(objectPool, n));
    if (!p) { // no room: the string is passed over
        ZoFileSeek(handle, ZoFilePos(handle) + n, 0);
        return 0;
    }
    int got = ReadRaw(p, n);
    p[n - 1] = 0;
    *string = p;
    return got;
}

int EdFileInputStream::SerialiseStringPtr(char **string, int capacity) {
    // A non-null pointer is taken as a buffer of the given capacity; a null one is replaced by
    // pool memory.
    if (*string)
        return SerialiseString(*string, capacity);
    return SerialiseAlloc(string);
}

// Opens the next block if its name matches, ignoring case, or whatever block comes next if name is
// null. On a mismatch the parsed header stays pending, so a caller can try several names in turn
// without the file being reread.
const char *EdFileInputStream::BeginBlock(const char *name) {
    if (!handle) {
        ZO_ERROR("BeginBlock call with no file handle!");
        return nullptr;
    }
    int pos = ZoFilePos(handle);
    if (blocks.count && pos >= Limit()) {
        ZO_DEBUGMSG("EdInputStream::BeginBlock - Past end of block %s", BlockName());
        return nullptr;
    }
    if (!pending) {
        // A header must fit inside its parent: size field, name length, name.
        int limit = Limit();
        int32_t size = 0, n = 0;
        if (limit - pos < 9 || ZoFileRead(handle, &size, 4) != 4 || size < 9 ||
            size > limit - pos || ZoFileRead(handle, &n, 4) != 4 || n < 1 || n > size - 8 ||
            namesUsed >= EDSTREAM_NAMES) {
            PastEnd();
            return nullptr;
        }
        // Names are packed one after another in a shared buffer; one that doesn't fit is cut
        // short, and its remaining bytes are skipped in the file.
        int room = EDSTREAM_NAMES - namesUsed;
        int keep = n < room ? n : room;
        char *dst = names + namesUsed;
        ZoFileRead(handle, dst, keep);
        dst[keep - 1] = 0;
        if (keep < n)
            ZoFileSeek(handle, ZoFilePos(handle) + n - keep, 0);
        pendingHeader = {pos, size, namesUsed};
        namesUsed += int32_t(strlen(dst)) + 1;
        pending = 1;
    }
    const char *found = names + pendingHeader.nameOffset;
    if (name && ZoStrICmp(name, found) != 0) {
        ZO_DEBUGMSG("EdInputStream::BeginBlock - Expected block %s, found block %s", name, found);
        return nullptr;
    }
    if (!blocks.Push(pendingHeader))
        return nullptr;
    pending = 0;
    return found;
}

// Jumps to the block's end however much of the body was read, so unread trailing data is harmless.
// A block at 100 with size 40 resumes at 140.
void EdFileInputStream::EndBlock() {
    if (!handle) {
        ZO_ERROR("EndBlock call with no file handle!");
        return;
    }
    EdBlockEntry b;
    if (!blocks.Pop(&b))
        return;
    if (ZoFilePos(handle) != b.start + b.size)
        ZoFileSeek(handle, b.start + b.size, 0);
    // Releases this block's name and those nested in it, so a pointer returned by BeginBlock
    // should not be kept beyond this call.
    namesUsed = b.nameOffset;
    pending = 0; // a header read inside the block went with it
}

void EdFileInputStream::Open(ZoFileHandle h, int expectedVersion) {
    handle = h;
    version = 0;
    // If the first block has another name, version stays 0 and that header remains pending for the
    // next BeginBlock.
    if (BeginBlock("StreamInfo")) {
        Serialise(&version, 4, 1);
        EndBlock();
    }
    if (version != expectedVersion)
        ZO_DEBUGMSG("Opening old stream version %d, current stram version %d", version,
                    expectedVersion);
}

// --- Output --------------------------------------------------------------------

EdFileOutputStream::EdFileOutputStream() {
    direction = EDSTREAM_OUTPUT;
}

int EdFileOutputStream::Skip(int, int) {
    return 0;
}

int EdFileOutputStream::Serialise(void *data, int size, int count) {
    if (!handle) {
        ZO_ERROR("Serialise call with no file handle!");
        return 0;
    }
    int n = size * count;
    return n > 0 ? ZoFileWrite(handle, data, n) : 0;
}

// Null is written as an empty string: length 1, then the terminator. The result counts the 4
// length bytes too, unlike the input side.
int EdFileOutputStream::SerialiseString(char *buffer, int) {
    const char *s = buffer ? buffer : "";
    int32_t n = int32_t(strlen(s)) + 1;
    int written = Serialise(&n, 4, 1);
    return written + Serialise(const_cast<char *>(s), n, 1);
}

int EdFileOutputStream::SerialiseAlloc(char **string) {
    return SerialiseString(*string, 0);
}

int EdFileOutputStream::SerialiseStringPtr(char **string, int) {
    return SerialiseString(*string, 0);
}

const char *EdFileOutputStream::BeginBlock(const char *name) {
    if (!handle) {
        ZO_ERROR("BeginBlock call with no file handle!");
        return nullptr;
    }
    int32_t pos = ZoFilePos(handle);
    if (!blocks.Push(pos))
        return nullptr;
    // A placeholder that reserves the size field; EndBlock overwrites it.
    Serialise(&pos, 4, 1);
    SerialiseString(const_cast<char *>(name), 0);
    return name;
}

void EdFileOutputStream::EndBlock() {
    if (!handle) {
        ZO_ERROR("EndBlock call with no file handle!");
        return;
    }
    int32_t start;
    if (!blocks.Pop(&start))
        return;
    // Goes back to patch the size, then returns to the end to continue writing. A block begun at
    // 100 and named "A", with a 4-byte body, ends at 114 and stores 14.
    int end = ZoFilePos(handle);
    ZoFileSeek(handle, start, 0);
    ZoFileWriteInt(handle, end - start);
    ZoFileSeek(handle, end, 0);
}

// Writes the version block that the input stream's Open looks for first.
void EdFileOutputStream::Open(ZoFileHandle h, int v) {
    handle = h;
    version = v;
    BeginBlock("StreamInfo");
    Serialise(&version, 4, 1);
    EndBlock();
}
