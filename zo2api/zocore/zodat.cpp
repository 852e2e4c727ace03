// The data archive. The directory is read whole into one block with the
// record and parsed in place: node name offsets become addresses, entry
// offsets absolute. A directory is untrusted until every count, index and
// name offset in it has been checked; a name lookup then walks at most one
// step per node, so even a tree with loops ends.
#include "zodat.h"

#include <cstring>

#include "zoapi.h"
#include "zodat_local.h"
#include "zoerror.h"
#include "ps2mc.h"
#include "zofile_ps2.h"
#include "zofilepak.h"
#include "zomem.h"
#include "zoscoped.h"
#include "zostring.h"

// Serves the named entries of an opened archive either as file handles or as loads of a whole
// entry into a buffer. ZoDatOpenEx builds the ZoDat record that the other calls need;
// ZoDatFileOpen looks a name up and ties a slot to the entry, and the read, seek and close calls
// find that slot again from the handle. An archive has one underlying file, so it allows one open
// entry at a time. ZoDatFileLoadBuffer tries whole disc sectors first where they are enabled, then
// goes through a handle, and unpacks packed entries inside the caller's buffer.
ZoDatState zodat;

void ZoDatStateReset() {
    // Forgets slots and the current archive without closing files or freeing archive blocks.
    zodat = ZoDatState{};
}

namespace {

// Maps a handle back to its slot by subtracting the base; a handle out of range or already closed
// gives null, which each caller must handle.
ZoDatSlot *Slot(ZoFileHandle h) {
    const int slot = h - ZODAT_HANDLE_BASE;
    if (slot < 0 || slot >= ZODAT_SLOTS || !zodat.slots[slot].inUse)
        return nullptr;
    return &zodat.slots[slot];
}

// Reads count bytes of the archive file at offset, retrying device errors;
// false for a short read (the file is not what its directory says). A file
// opened without waiting is let finish each request first.
bool ReadAt(ZoFileHandle file, int mode, int offset, void *dst, int count) {
    const ZoFileRetry retry = {.readFailed = "ZoDatOpenEx - recoverable read error, retrying",
                               .seekFailed = "ZoDatOpenEx - recoverable seek error, retrying",
                               .seekFirst = true,
                               .waitFor = mode == ZOFILE_MODE_READ_NOWAIT ? file : 0};
    return ZoFileReadRetried(file, dst, count, offset, retry) == count;
}

// The packed file now at packed (stored bytes) decodes to exactly size bytes.
bool PackedFits(const uint8_t *packed, int stored, int size) {
    // Checked first because the fields below are read from the header bytes.
    if (stored < ZOPP_HEADER_SIZE) // the header itself is not there
        return false;
    uint32_t word;
    std::memcpy(&word, packed, 4);
    // The sizes are stored high byte first: bytes 00 00 12 34 mean 0x1234, or 4660.
    const uint32_t unpacked =
        uint32_t(packed[4]) << 24 | packed[5] << 16 | packed[6] << 8 | packed[7];
    const uint32_t length =
        uint32_t(packed[8]) << 24 | packed[9] << 16 | packed[10] << 8 | packed[11];
    // The length is widened so that a huge value cannot wrap round and pass. Stored bytes beyond
    // the packed data are accepted.
    return word == ZOPP_SIGNATURE && unpacked == uint32_t(size) &&
           int64_t(length) + ZOPP_HEADER_SIZE <= stored;
}

constexpr int kNameMax = 255;

// The archive's first sector: "\" + current directory + name + ";1",
// normalised, searched on the disc.
int32_t DiscFirstSector(const char *name) {
    char path[512] = "\\";
    ZoFileGetCurrentDir(path + 1);
    const int used = ZoStrLen(path);
    // The 3 leaves room for ";1" and the terminator. A result of 0 turns direct sector reads off
    // for the archive.
    if (used + ZoStrLen(name) + 3 > int(sizeof path))
        return 0;
    ZoStrCat(path, name);
    ZoFileNormalisePath(nullptr, path);
    ZoStrCat(path, ";1");
    return ZoFileCdSearchPs2(path);
}

int32_t Word(const uint8_t *p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool Refuse(const char *what, int value) {
    ZO_WARNING("ZoDat - bad archive directory: %s (%d) - refused", what, value);
    return false;
}

// Every field of the directory checked before any of it is changed.
bool DirectorySound(const uint8_t *d, int64_t size, int64_t base) {
    // The areas follow one another, each count placing the next. With 2 entries and 3 nodes the
    // entries start at 8, the node count is at 40, the nodes at 44, the name size at 68 and the
    // names at 72. Each count is therefore checked against the size before anything behind it is
    // read, in 64 bits so that the products cannot overflow.
    if (size < 8)
        return Refuse("directory too small", int(size));
    const int64_t n = Word(d + 4);
    if (n < 0 || 8 + 16 * n + 4 > size)
        return Refuse("entry count", int(n));
    const uint8_t *entries = d + 8;
    const int64_t m = Word(d + 8 + 16 * n);
    // Nodes refer to each other by signed 16-bit index, hence the upper limit; the lower one asks
    // for the root and at least one node below it.
    if (m < 2 || m > 32767 || 12 + 16 * n + 8 * m + 4 > size)
        return Refuse("node count", int(m));
    const uint8_t *nodes = d + 12 + 16 * n;
    const int64_t nameSize = Word(nodes + 8 * m);
    if (nameSize < 1 || 16 + 16 * n + 8 * m + nameSize > size)
        return Refuse("name area size", int(nameSize));
    const uint8_t *names = nodes + 8 * m + 4;
    // With a zero in the last byte, a name starting anywhere in the area ends inside it.
    if (names[nameSize - 1] != 0)
        return Refuse("name area not terminated", int(nameSize));
    for (int64_t k = 0; k < n; k++) {
        const uint8_t *e = entries + 16 * k;
        const int64_t offset = Word(e), stored = Word(e + 4), loaded = Word(e + 8);
        // The base counts in the sum because parsing later adds it to the offset in a plain int.
        if (offset < 0 || stored < 0 || loaded < 0 || offset + base + stored > INT32_MAX)
            return Refuse("entry", int(k));
        if ((Word(e + 12) & ZODAT_ENTRY_PACKED) && stored > 0 && stored < 18)
            return Refuse("packed entry shorter than its header", int(k));
    }
    for (int64_t k = 0; k < m; k++) {
        int16_t child, sibling;
        std::memcpy(&child, nodes + 8 * k, 2);
        std::memcpy(&sibling, nodes + 8 * k + 2, 2);
        const int64_t name = Word(nodes + 8 * k + 4);
        // A positive child is the index of a folder's first node; zero or a negative one is a
        // file, its entry number negated. So -5 means entry 5 and 0 means entry 0.
        if (child > 0 ? child >= m : -int64_t(child) >= n)
            return Refuse("node child", int(k));
        // Sibling 0 is valid and ends the chain, since the root is nobody's sibling.
        if (sibling < 0 || sibling >= m)
            return Refuse("node sibling", int(k));
        // The root's name is exempt because parsing replaces it with null and lookups start at its
        // child.
        if (k > 0 && (name < 0 || name >= nameSize))
            return Refuse("node name", int(k));
    }
    // Lookups start from the root's child as a node index, so it has to be positive.
    int16_t rootChild;
    std::memcpy(&rootChild, nodes, 2);
    if (rootChild <= 0)
        return Refuse("root is not a folder", rootChild);
    return true;
}

} // namespace

// Fills dat with pointers into the directory, which must stay in memory as long as dat is used.
// Returns 0 with both untouched if the check fails. Run it once per loaded directory: it
// overwrites name offsets with addresses and adds the base to the entry offsets, so a second pass
// would start from changed values.
int ZoDatParseDirectory(ZoDat *dat, void *directory, int size, int base) {
    auto *d = static_cast<uint8_t *>(directory);
    if (!DirectorySound(d, size, base))
        return 0;
    dat->firstWord = Word(d);
    dat->entryCount = Word(d + 4);
    dat->entries = reinterpret_cast<ZoDatEntry *>(d + 8);
    dat->nodeCount = Word(d + 8 + 16 * dat->entryCount);
    dat->nodes = reinterpret_cast<ZoDatNode *>(d + 12 + 16 * dat->entryCount);
    dat->nameSize = Word(d + 12 + 16 * dat->entryCount + 8 * dat->nodeCount);
    dat->names = reinterpret_cast<char *>(d + 16 + 16 * dat->entryCount + 8 * dat->nodeCount);
    dat->nodes[0].name = nullptr;
    for (int k = 1; k < dat->nodeCount; k++)
        dat->nodes[k].name = dat->names + dat->nodes[k].nameOffset;
    if (base)
        for (int k = 0; k < dat->entryCount; k++)
            dat->entries[k].offset += base;
    dat->openEntry = 0;
    dat->sharedPosition = 0;
    return 1;
}

// These names refer to fields of the state record; a reset assigns to that record in place, so
// they stay valid.
int &ZoDatBaseOffset = zodat.baseOffset;
ZoCritSection &ZoFileLock = zodat.fileLock;

void ZoDatFileInit() {
    // Every handle given out before this call stops being valid.
    std::memset(zodat.slots, 0, sizeof zodat.slots);
}

// Opens an archive that may start at ZoDatBaseOffset inside a larger file. Record, path and
// directory share one block, taken from the caller's memory at *cursor or, with no cursor, from
// the heap. sizeOut is written for cursor memory alone. Returns null when the archive is refused.
ZoDat *ZoDatOpenEx(const char *name, uint8_t **cursor, int *sizeOut, int mode) {
    const ZoScopedSetting<int> buffered(ZoFileBufferedReads);
    ZoDat *result = nullptr;
    const ZoFileHandle file = ZoFileOpen(name, mode);
    if (!file)
        return nullptr;
    const int base = ZoDatBaseOffset;
    int32_t header[2];
    if (!ReadAt(file, mode, base, header, 8))
        header[0] = -1; // too short to be an archive
    const int64_t fileSize = ZoFileHandleSize(file);
    // The directory offset counts from the archive's start: 4096 with a base of 2048 means byte
    // 6144 of the file. The first 8 bytes are this header, so a smaller offset is refused.
    const int64_t dirOffset = int64_t(header[0]) + base, dirSize = header[1];
    if (header[0] < 8 || dirSize < 8 || dirOffset + dirSize > fileSize) {
        ZO_WARNING("ZoDatOpenEx - %s is not an archive (directory at %d, %d bytes) - refused", name,
                   int(dirOffset), int(dirSize));
        ZoFileClose(file);
        return nullptr;
    }
    char path[256];
    if (!ZoFileBuildPath(path, name, sizeof path))
        path[0] = 0;
    // Rounds the path and its terminator up to 16 bytes, which keeps the directory behind it
    // aligned: 15 characters take 16 bytes, 16 take 32.
    const int pathSpace = (ZoStrLen(path) + 16) & ~15;
    const int space = int(sizeof(ZoDat)) + pathSpace + int(dirSize);
    uint8_t *block;
    if (cursor) {
        // The cursor moves on before the directory is read, whatever the outcome.
        block = *cursor;
        *cursor += space;
        if (sizeOut)
            *sizeOut = space;
    } else {
        block = static_cast<uint8_t *>(ZO_MALLOC(space));
    }
    if (block) {
        auto *dat = reinterpret_cast<ZoDat *>(block);
        std::memset(dat, 0, sizeof *dat);
        dat->path = reinterpret_cast<char *>(block + sizeof(ZoDat));
        ZoStrCpy(dat->path, path);
        uint8_t *directory = block + sizeof(ZoDat) + pathSpace;
        const bool read = ReadAt(file, mode, int(dirOffset), directory, int(dirSize));
        bool fits = read && ZoDatParseDirectory(dat, directory, int(dirSize), base);
        // Parsing has made the offsets absolute, so they compare directly with the size of the
        // whole file.
        for (int k = 0; fits && k < dat->entryCount; k++)
            if (int64_t(dat->entries[k].offset) + dat->entries[k].storedSize > fileSize) {
                ZO_WARNING("ZoDatOpenEx - entry %d lies outside %s - refused", k, name);
                fits = false;
            }
        if (fits) {
            dat->file = file;
            dat->mode = int16_t(mode);
            // ZoDatClose frees the block by this mark; cursor memory stays the caller's.
            dat->owned = cursor ? 0 : 1;
            dat->firstSector = 0;
            if (ZoFileDirectSectorReads && ZoFileCurrentDevice &&
                ZoFileCurrentDevice->type == ZOFILE_DEVICE_CD)
                dat->firstSector = DiscFirstSector(name);
            result = dat;
        } else {
            if (!read)
                ZO_WARNING("ZoDatOpenEx - %s shorter than its directory - refused", name);
            if (!cursor)
                ZO_FREE(block);
        }
    }
    // On success the record keeps the file open until ZoDatClose.
    if (!result)
        ZoFileClose(file);
    return result;
}

ZoDat *ZoDatOpen(const char *name, uint8_t **cursor, int *sizeOut) {
    return ZoDatOpenEx(name, cursor, sizeOut, ZOFILE_MODE_READ);
}

void ZoDatClose(ZoDat *dat) {
    ZoFileClose(dat->file);
    // Clears the slot of an entry still open, so its handle cannot reach the record once it is
    // freed. One slot is enough, as an archive has at most one entry open.
    if (ZoDatSlot *slot = Slot(dat->openEntry))
        *slot = ZoDatSlot{};
    dat->openEntry = 0;
    if (zodat.current == dat)
        zodat.current = nullptr;
    // Freed last, because the steps above still read the record.
    if (dat->owned)
        ZO_FREE(dat);
}

ZoDat *ZoDatSetCurrent(ZoDat *archive) {
    // The previous archive is returned so that a caller can put it back.
    ZoDat *previous = zodat.current;
    zodat.current = archive;
    return previous;
}

ZoDat *ZoDatGetCurrent() {
    return zodat.current;
}

// Returns the entry index for a path, or -1. The path is cut into zero-terminated components and
// the tree is walked one node at a time: along the siblings while names differ, down to the child
// on a match.
int ZoDatFindFile(const ZoDat *dat, const char *name) {
    // '@' and the three characters after it name a prefix, never more than
    // the name itself.
    if (name[0] == '@') {
        int skip = 0;
        while (skip < 4 && name[skip])
            skip++;
        name += skip;
    }
    // Keep case off: upper case and '\' between folders; on: only '/' changes.
    char path[kNameMax + 1];
    int length = 0;
    // Characters beyond the 255th are dropped from the name.
    for (; name[length] && length < kNameMax; length++) {
        char c = name[length];
        if (c >= 'a' && c <= 'z' && !ZoFileKeepCase)
            c = char(c - 32);
        else if (c == '/')
            c = '\\';
        // Each separator becomes a terminator: "DATA\A.TXT" turns into "DATA" and "A.TXT" in the
        // same array, with length still 10.
        path[length] = c == '\\' ? 0 : c;
    }
    path[length] = 0;
    const char *component = path;
    const char *end = path + length;
    int node = dat->nodes[0].child;
    // A walk that ends visits no node twice, so the node count is a sufficient limit.
    for (int steps = 0; steps < dat->nodeCount && node > 0; steps++) {
        const ZoDatNode &n = dat->nodes[node];
        if (ZoStrICmp(n.name, component) != 0) {
            node = n.sibling;
            continue;
        }
        // In the example above, "DATA" gives position 5, inside the path, so the walk goes down;
        // "A.TXT" gives 11, past the end at 10, so it was the last component.
        const char *next = component + ZoStrLen(component) + 1;
        // A folder as the last component is not a file, and a file before the last cannot be
        // entered; both give -1.
        if (next > end) // no component left
            return n.child <= 0 ? -n.child : -1;
        if (n.child <= 0)
            return -1;
        component = next;
        node = n.child;
    }
    return -1;
}

int ZoDatGetFileLocation(const ZoDat *dat, const char *name, int *location, int *size) {
    const int index = ZoDatFindFile(dat, name);
    if (index < 0)
        return -1;
    const ZoDatEntry &e = dat->entries[index];
    // The location has two units: a disc sector when sectors are read directly, otherwise a byte
    // offset in the archive file. With a first sector of 300, offset 6144 gives sector 303.
    if (location)
        *location = ZoFileDirectSectorReads && dat->firstSector ? dat->firstSector + e.offset / 2048
                                                                : e.offset;
    if (size)
        *size = e.storedSize;
    return index;
}

namespace {

// Opened through the console's file service before sound started: from now
// on the archive goes through the sound system's. A reopen that failed left
// no file and is tried again.
bool NeedsReopen(const ZoDat *dat) {
    return ZoFileSoundRunning() && (!dat->file || ZoFileKindOf(dat->file) == ZOFILE_KIND_NATIVE);
}

void Reopen(ZoDat *dat) {
    const ZoScopedLock lock;
    const ZoScopedCritSection section(ZoFileLock);
    ZO_DEBUGMSG(
        "Warning: dat file was opened before sound was initialised - recreating file handles");
    ZoFileClose(dat->file);
    ZoDatSetCurrent(nullptr);
    // The open can fail and leave 0 here, so the caller tests dat->file afterwards.
    dat->file = ZoDatOpenWholePath(dat->path, dat->mode);
    ZoDatSetCurrent(dat);
}

enum EntryOpen { kOpened, kNoSlot, kNotFound, kEmpty };

// Inside the section: a free slot for the named entry, the archive file
// sought to the entry's start.
EntryOpen TakeSlot(ZoDat *dat, const char *name, ZoFileHandle *handle) {
    const ZoScopedCritSection section(ZoFileLock);
    int slot = 0;
    while (slot < ZODAT_SLOTS && zodat.slots[slot].inUse)
        slot++;
    if (slot == ZODAT_SLOTS)
        return kNoSlot;
    // The slot is not marked used until the lookup has succeeded, so the early returns leave
    // nothing to undo.
    const int index = ZoDatFindFile(dat, name);
    if (index < 0)
        return kNotFound;
    const ZoDatEntry &e = dat->entries[index];
    if (e.storedSize == 0)
        return kEmpty;
    // Start and position both begin at the entry's offset; positions are kept as offsets in the
    // archive file, not in the entry.
    zodat.slots[slot] = {
        dat, e.offset, e.offset, e.storedSize, e.size, 1, e.flags & ZODAT_ENTRY_PACKED};
    ZoFileSeekRetried(dat->file, e.offset, ZOFILE_SEEK_SET,
                      "ZoDatFileOpen - recoverable seek error - retrying");
    *handle = ZODAT_HANDLE_BASE + slot;
    // Marks the archive busy: ZoDatFileOpen refuses another entry until this one is closed.
    dat->openEntry = *handle;
    dat->sharedPosition = e.offset;
    return kOpened;
}

} // namespace

// Returns 0 for every refusal: a mode other than plain reading, an entry already open, no free
// slot, an unknown name or an empty entry.
ZoFileHandle ZoDatFileOpen(ZoDat *dat, const char *name, int mode) {
    if (NeedsReopen(dat)) {
        Reopen(dat);
        if (!dat->file) {
            ZO_WARNING("ZoDatFileOpen - %s cannot be reopened", dat->path);
            return 0;
        }
    }
    if (!dat->file)
        return 0;
    if (mode != ZOFILE_MODE_READ || dat->openEntry)
        return 0;
    ZoFileHandle handle = 0;
    switch (TakeSlot(dat, name, &handle)) {
    case kOpened:
        ZO_DEBUGMSG("ZoDatFileOpen - opened %s", name);
        return handle;
    case kNoSlot:
        ZO_DEBUGMSG("ZoDatFileOpen - No free dat handles");
        return 0;
    case kNotFound:
        ZO_DEBUGMSG("ZoDatFileOpen - File %s not found in datfile", name);
        return 0;
    case kEmpty:
        break;
    }
    return 0;
}

int ZoDatFileRead(ZoFileHandle handle, void *destination, int count) {
    const ZoScopedCritSection section(ZoFileLock);
    ZoDatSlot *s = Slot(handle);
    if (!s)
        return 0;
    ZoDat *dat = s->archive;
    if (s->position != dat->sharedPosition)
        ZoFileSeek(dat->file, s->position, ZOFILE_SEEK_SET);
    // The bytes left in the entry limit the read: start 4096, stored size 100 and position 4160
    // leave 36.
    int n = s->start + s->storedSize - s->position;
    if (count < n)
        n = count;
    if (n <= 0)
        return 0;
    const int result = ZoFileRead(dat->file, destination, n);
    // A failed read passes its negative code on and leaves the position where it was.
    if (result >= 0)
        s->position += result;
    return result;
}

int ZoDatFileSeek(ZoFileHandle handle, int offset, int origin) {
    const ZoScopedCritSection section(ZoFileLock);
    ZoDatSlot *s = Slot(handle);
    if (!s)
        return 0;
    int64_t to;
    // From the end, the offset counts backwards: with start 4096 and stored size 100, an offset of
    // 10 goes to 4186 and the call returns 90.
    if (origin == ZOFILE_SEEK_CUR)
        to = int64_t(s->position) + offset;
    else if (origin == ZOFILE_SEEK_END)
        to = int64_t(s->start) + s->storedSize - offset;
    else
        to = int64_t(s->start) + offset;
    // Inside the entry: an entry never reads its neighbours.
    if (to < s->start)
        to = s->start;
    if (to > int64_t(s->start) + s->storedSize)
        to = int64_t(s->start) + s->storedSize;
    const int at = ZoFileSeek(s->archive->file, int(to), ZOFILE_SEEK_SET);
    // A failed seek leaves both recorded positions as they were.
    if (at < 0)
        return at;
    s->position = s->archive->sharedPosition = at;
    return at - s->start;
}

int ZoDatFilePos(ZoFileHandle handle) {
    ZoDatSlot *s = Slot(handle);
    return s ? s->position - s->start : 0;
}

int ZoDatFileSize(ZoFileHandle handle) {
    ZoDatSlot *s = Slot(handle);
    // Packed entries report their stored size, since reads through a handle deliver the packed
    // bytes.
    return s ? s->storedSize : 0;
}

// Frees the slot and lets the archive open its next entry; the archive file itself stays open. A
// handle with no slot in use is ignored.
void ZoDatFileClose(ZoFileHandle handle) {
    const ZoScopedCritSection section(ZoFileLock);
    if (ZoDatSlot *s = Slot(handle)) {
        if (s->archive->openEntry == handle)
            s->archive->openEntry = 0;
        *s = ZoDatSlot{};
    }
}

// Loads a whole entry and returns its usable size, unpacked if it was packed, or 0 on failure. A
// packed entry needs a buffer 256 bytes larger than its unpacked size.
int ZoDatFileLoadBuffer(ZoDat *dat, const char *name, void *buffer, int bufferSize) {
    if (ZoFileDirectSectorReads && dat->firstSector) {
        // Any result from 0 up is final; a negative one goes on to the handle path below.
        const int n = ZoDatFileLoadSectors(dat, name, buffer, bufferSize);
        if (n >= 0)
            return n;
        ZO_DEBUGMSG("ZoDatFileLoadBuffer \"%s\"- LSN Buffer Overrun - falling back to HFS", name);
    }
    const ZoFileHandle h = ZoDatFileOpen(dat, name, ZOFILE_MODE_READ);
    if (!h)
        return 0;
    // Copied by value because the fields are still needed after the handle has been closed.
    const ZoDatSlot s = *Slot(h);
    auto *out = static_cast<uint8_t *>(buffer);
    // The entry read whole from its start; a short read is a file that is
    // not what its directory says.
    const ZoFileHandle wait = dat->mode == ZOFILE_MODE_READ_NOWAIT ? dat->file : 0;
    auto readAll = [&](uint8_t *to) {
        const ZoFileRetry retry = {
            .readFailed = "ZoDatFileLoadBuffer - recoverable read error, retrying",
            .seekFailed = "ZoDatFileLoadBuffer - recoverable seek error, retrying",
            .waitFor = wait};
        return ZoFileReadRetried(h, to, s.storedSize, 0, retry) == s.storedSize;
    };
    if (!(s.flags & ZODAT_ENTRY_PACKED)) {
        const int size = s.storedSize;
        const bool ok = size > 0 && size <= bufferSize && readAll(out);
        ZoFileClose(h);
        return ok ? size : 0;
    }
    const int size = s.size;
    // The stored bytes end 256 beyond the unpacked size and start inside the buffer.
    if (size <= 0 || int64_t(size) + ZOPP_MARGIN > bufferSize ||
        s.storedSize > size + ZOPP_MARGIN) {
        ZoFileClose(h);
        return 0;
    }
    // The packed bytes go to the end of the buffer space and unpack towards its start. With 1000
    // bytes unpacked and 400 stored they start at 1256 - 400 = 856, and the buffer must hold 1256.
    uint8_t *packed = out + size + ZOPP_MARGIN - s.storedSize;
    const bool ok = readAll(packed);
    ZoFileClose(h);
    // Checked before unpacking, because the space was laid out from the directory's size and the
    // packed header must agree with it.
    if (!ok || !PackedFits(packed, s.storedSize, size)) {
        ZO_WARNING("ZoDatFileLoadBuffer \"%s\" - packed entry does not match its directory", name);
        return 0;
    }
    ZO_DEBUGMSG("ZoDatFileLoadBuffer \"%s\" - Unpacking", name);
    const uint32_t framesBefore = ZoFrame.frameCount;
    const int unpacked = ZoPPUnpack(packed, out);
    ZO_DEBUGMSG("Unpack took %d frames", int(ZoFrame.frameCount - framesBefore));
    return unpacked < 0 ? 0 : size;
}

// Reads an entry straight from its disc sectors. Returns the loaded size, 0 for a failure that
// ZoDatFileLoadBuffer takes as final, or -1 to have it try the handle path.
int ZoDatFileLoadSectors(ZoDat *dat, const char *name, void *buffer, int bufferSize) {
    if (!ZoFileDirectSectorReads || !dat->firstSector || bufferSize < 2048 || dat->openEntry)
        return 0;
    const int index = ZoDatFindFile(dat, name);
    if (index < 0)
        return 0;
    const ZoDatEntry &e = dat->entries[index];
    // Sector reads start on a 2048-byte boundary, so the entry must too.
    if (e.offset & 2047) {
        ZoAssert(__FILE__, __LINE__, "(offset & 2047) == 0");
        return -1; // resumed: the entry path still reads it whole
    }
    // A command still running would make the drive refuse the read.
    ZoFileCdWaitIdlePs2();
    auto *out = static_cast<uint8_t *>(buffer);
    // The drive delivers whole sectors: 5000 stored bytes become 6144, or 3 sectors, and the
    // buffer must have room for all of them.
    const int64_t sectorBytes = (int64_t(e.storedSize) + 2047) & ~int64_t(2047);
    const uint32_t first = uint32_t(dat->firstSector) + uint32_t(e.offset) / 2048;
    const int count = int(sectorBytes / 2048);
    if (!(e.flags & ZODAT_ENTRY_PACKED)) {
        if (bufferSize < sectorBytes)
            return -1;
        ZO_DEBUGMSG("ZoDatFileLoadBuffer - LSN Reading file %s (%d)", name, e.storedSize);
        if (reinterpret_cast<uintptr_t>(out) & 63)
            ZO_DEBUGMSG("ZoDatFileLoadBuffer - not 64 byte aligned");
        if (!ZoFileCdReadPs2(first, uint32_t(count), out))
            return -1;
        return e.storedSize;
    }
    // The distance from the buffer's start to the packed bytes. A negative one would place them
    // before the buffer.
    int64_t gap = int64_t(e.size) - e.storedSize + ZOPP_MARGIN;
    if (gap < 0)
        return -1;
    // Moves the read target up to a 64-byte boundary. For 10000 bytes unpacked and 5000 stored,
    // the gap of 5256 becomes 5312 in an aligned buffer, which then needs 5312 + 6144 = 11456
    // bytes.
    while ((reinterpret_cast<uintptr_t>(out) + gap) & 63)
        gap++;
    if (bufferSize < sectorBytes + gap)
        return -1;
    ZO_DEBUGMSG("ZoDatFileLoadBuffer - LSN Reading Packed file %s (%d->%d)", name, e.storedSize,
                e.size);
    if (!ZoFileCdReadPs2(first, uint32_t(count), out + gap))
        return -1;
    // The header check has to come first, as it confirms the size the gap was computed from.
    if (!PackedFits(out + gap, e.storedSize, e.size) || ZoPPUnpack(out + gap, out) < 0) {
        ZO_WARNING("ZoDatFileLoadBuffer \"%s\" - packed entry does not match its directory", name);
        return 0;
    }
    return e.size;
}

// The stored path is a whole device path. On a device whose root is its bare
// name ("host0:") the path builder would put it under the current directory
// again, so it is named with a separator after the device: taken as it is.
ZoFileHandle ZoDatOpenWholePath(const char *path, int mode) {
    const ZoFileDevice *d = ZoFileFindDevice(path);
    if (!d)
        d = ZoFileCurrentDevice; // as the open itself takes it
    const int n = ZoStrLen(d->name);
    const char next = ZoStrLen(path) > n ? path[n] : 0;
    // A path with another prefix, or with a separator or nothing after the device name, is opened
    // unchanged. Otherwise a separator goes in: "host0:data" becomes "host0:\data".
    if (ZoStrNICmp(d->name, path, n) != 0 || !next || next == '\\' || next == '/')
        return ZoFileOpen(path, mode);
    char name[300];
    // The 2 covers the added separator and the terminator; a longer path gives 0, like a failed
    // open.
    if (ZoStrLen(path) + 2 > int(sizeof name))
        return 0;
    ZoStrNCpy(name, path, n + 1);
    ZoStrCat(name, "\\");
    ZoStrCat(name, path + n);
    return ZoFileOpen(name, mode);
}
