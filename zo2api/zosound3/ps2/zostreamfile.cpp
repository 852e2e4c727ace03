// Stream files through a double buffer: with sound, loaded through the
// sound module's data stream; without, by the engine's no-wait file reads;
// from the current archive or the device.
#include "zostreamfile.h"

#include <cstring>

#include "platform/api.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"
#include "zosound.h"
#include "zostream.h"
#include "zostring.h"

namespace {

// One open stream. The caller supplies buffer and it is never freed here, so it must outlive the
// stream; name is a heap copy that StreamClose releases.
struct StreamFile {
    uint8_t *buffer;
    // cursor is an offset into buffer, while position (next byte to hand out) and readAhead (next
    // byte to request) are offsets into the file's data. base is where that data starts inside an
    // archive, or 0 for a plain file.
    int32_t bufferSize, cursor, position, readAhead, base, size;
    int32_t halfState[2]; // 0 empty, 1 loading, 2 ready
    // Zero or above selects the sound path, negative the direct file path; every later operation
    // branches on this sign.
    int32_t stream;
    ZoFileHandle file;
    char *name;
    int32_t inUse, endReached;
};

struct StreamFileState {
    StreamFile files[STREAMFILE_RECORDS];
    int last;
};
StreamFileState SF;

StreamFile *Get(int handle) {
    int i = handle - STREAMFILE_HANDLE;
    if (i < 0 || i >= STREAMFILE_RECORDS || !SF.files[i].inUse) {
        ZO_WARNING("Stream file handle %d is not open", handle);
        return nullptr;
    }
    return &SF.files[i];
}

// Works from the record's place in SF.files, so f must be an element of that array. Unlike Get it
// does not need inUse, which lets the open path use the handle early.
int Handle(const StreamFile &f) {
    return STREAMFILE_HANDLE + int(&f - SF.files);
}

// Starts loading the next stretch of the file into one half. The direct path passes no offset to
// the read, so it relies on the file position left by the open, StreamSeek or the previous
// request.
void Request(StreamFile &f, int half) {
    if (f.readAhead < f.size) {
        int length = f.size - f.readAhead;
        if (length > f.bufferSize / 2)
            length = f.bufferSize / 2;
        uint8_t *at = f.buffer + half * (f.bufferSize / 2);
        if (f.stream >= 0)
            ZoSoundStreamRead(Handle(f), f.stream, at, f.base + f.readAhead, length);
        else
            ZoFileRead(f.file, at, length);
    }
    // Set even when nothing was left to read: Busy then finds no read running and the half simply
    // becomes ready. readAhead moves a full half even for a short load, so with size 10000 and
    // halves of 4096 the loads are 4096, 4096 and 1808 bytes and readAhead ends at 12288.
    f.halfState[half] = 1;
    f.readAhead += f.bufferSize / 2;
}

// Non-zero while the record's read is still running (wait 0), else 0.
int Busy(StreamFile &f, int wait) {
    if (f.stream >= 0)
        return ZoSoundStreamWait(f.stream, wait);
    int busy;
    while ((busy = ZoFileIsBusy(f.file)) != 0)
        if (!wait)
            return busy;
    return 0;
}

// True once the half's load has finished.
bool Complete(StreamFile &f, int half, int wait) {
    if (Busy(f, wait))
        return false;
    // The flush runs once per load, on the change to ready; asking again about a ready half skips
    // it.
    if (f.halfState[half] != 2) {
        f.halfState[half] = 2;
        hw::kernel::FlushCache(0);
    }
    return true;
}

// Makes half h ready; false when it is not and wait is 0.
bool Ready(StreamFile &f, int h, int wait) {
    if (f.halfState[h] == 1)
        Complete(f, h, 0);
    if (f.halfState[h] == 0)
        Request(f, h);
    if (f.halfState[h] == 1)
        return Complete(f, h, wait);
    return true;
}

// The sound path of StreamOpen: the file is defined in the module under the
// record's handle and read through the data stream of the start-up.
bool OpenThroughSound(StreamFile &f, const char *name, const char *path) {
    const int voice = StreamOpenGetVoice();
    const ZoSoundVoice *v = ZoSoundGetVoice(voice);
    if (!v || v->stream < 0) {
        ZO_ERROR("ZoSound compatible streaming requires a ZoSound data stream");
        return false;
    }
    f.stream = v->stream;
    f.file = 0;
    const int handle = Handle(f);
    if (ZoDat *dat = ZoDatGetCurrent()) {
        const char *archive = dat->path ? dat->path : "";
        ZO_DEBUGMSG("StreamOpen - opening %s in %s", name, archive);
        const int entry = ZoDatFindFile(dat, name);
        if (entry < 0 || entry >= dat->entryCount) {
            ZO_DEBUGMSG("StreamOpen - failed to find %s in %s", name, archive);
            return false;
        }
        const int archiveSize = dat->firstSector ? ZoSoundStreamOpenAt(handle, dat->firstSector,
                                                                       ZoFileHandleSize(dat->file))
                                                 : ZoSoundStreamOpen(handle, archive, nullptr);
        // The size is tested against what remains after the offset, because adding the two could
        // overflow. In an archive of 1000 bytes, offset 900 with size 100 passes and size 101
        // fails.
        const ZoDatEntry &e = dat->entries[entry];
        // The entry must lie inside what the module found of its archive.
        if (archiveSize <= 0 || e.offset < 0 || e.storedSize < 0 || e.offset > archiveSize ||
            e.storedSize > archiveSize - e.offset) {
            ZO_WARNING("StreamOpen - %s lies outside its archive", name);
            ZoSoundStreamClose(handle);
            return false;
        }
        f.base = e.offset;
        f.size = e.storedSize;
    } else {
        f.size = ZoSoundStreamOpen(handle, path, nullptr);
        if (f.size <= 0) {
            ZoSoundStreamClose(handle);
            return false;
        }
    }
    return true;
}

int Opened(StreamFile &f, const char *name, int index) {
    int length = ZoStrLen(name);
    // A failed allocation is tolerated: the stream still opens, and later users of the name check
    // it for null.
    f.name = static_cast<char *>(ZoMemAllocFileLine(length + 1, "zostream", __LINE__));
    if (f.name)
        std::memcpy(f.name, name, static_cast<size_t>(length) + 1);
    // Set only once everything else has succeeded, so a failed open leaves the record free for the
    // next StreamOpen.
    f.inUse = 1;
    return STREAMFILE_HANDLE + index;
}

} // namespace

void StreamFileReset() {
    for (StreamFile &f : SF.files)
        if (f.inUse && f.file)
            ZoFileClose(f.file);
    SF = StreamFileState{};
}

int StreamOpen(const char *name, void *buffer, int bufferSize) {
    if (!name || !buffer || bufferSize < 2 * STREAMFILE_READ) {
        ZO_WARNING("StreamOpen - a buffer of %d bytes is too small for %s", bufferSize,
                   name ? name : "");
        return 0;
    }
    int index = -1;
    // The search starts after the slot chosen last and wraps round, so that slot is tried last of
    // all.
    for (int t = 1; t <= STREAMFILE_RECORDS; t++) {
        int i = (SF.last + t) % STREAMFILE_RECORDS;
        if (!SF.files[i].inUse) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return 0;
    SF.last = index;
    StreamFile &f = SF.files[index];
    char path[256];
    ZoFileBuildPath(path, name, sizeof path);
    f = StreamFile{};
    f.buffer = static_cast<uint8_t *>(buffer);
    // Rounded down to even so that two equal halves cover the buffer, for example 10001 becomes
    // 10000. The minimum checked above is itself even, so rounding cannot go below it.
    f.bufferSize = bufferSize & ~1;
    if (ZoSoundInitialised()) {
        if (!OpenThroughSound(f, name, path))
            return 0;
        return Opened(f, name, index);
    }
    // The cleared record holds 0 here, which would count as a sound stream.
    f.stream = -1;
    if (ZoDat *dat = ZoDatGetCurrent()) {
        int entry = ZoDatFindFile(dat, name);
        ZO_DEBUGMSG("StreamOpen(nosound) - opening %s in %s", name, dat->path ? dat->path : "");
        if (entry < 0 || entry >= dat->entryCount) {
            ZO_DEBUGMSG("StreamOpen(nosound) - failed to find %s in %s", name,
                        dat->path ? dat->path : "");
            return 0;
        }
        // The current archive is unset just for this open and put back before the result is
        // tested, so the failure exits leave it as it was.
        ZoDatSetCurrent(nullptr);
        f.file = dat->path ? ZoFileOpen(dat->path, 3) : 0;
        ZoDatSetCurrent(dat);
        if (!f.file) {
            ZO_DEBUGMSG("StreamOpen(nosound) - failed to open %s", path);
            return 0;
        }
        const ZoDatEntry &e = dat->entries[entry];
        int fileSize = ZoFileHandleSize(f.file);
        if (e.offset < 0 || e.storedSize < 0 || e.offset > fileSize ||
            e.storedSize > fileSize - e.offset) {
            ZO_WARNING("StreamOpen - %s lies outside its archive", name);
            ZoFileClose(f.file);
            f.file = 0;
            return 0;
        }
        f.base = e.offset;
        f.size = e.storedSize;
        // Request reads on from the file position, so it has to stand at the entry's first byte
        // before the first load.
        ZoFileSeek(f.file, f.base, 0);
    } else {
        // The first open only supplies the size and is closed again before the file is opened for
        // streaming.
        ZoFileHandle probe = ZoFileOpen(name, 0);
        if (probe) {
            f.size = ZoFileHandleSize(probe);
            ZoFileClose(probe);
            f.file = ZoFileOpen(name, 3);
        }
        if (!probe || !f.file || f.size < 0) {
            ZO_DEBUGMSG("StreamOpen(nosound) - failed to open %s", name);
            if (f.file)
                ZoFileClose(f.file);
            f.file = 0;
            return 0;
        }
    }
    return Opened(f, name, index);
}

// Loads half 0 without looking at its state, so it belongs right after StreamOpen; a second call
// would put the following stretch of the file there instead.
void StreamPrime(int handle, int wait) {
    StreamFile *f = Get(handle);
    if (!f)
        return;
    Request(*f, 0);
    Complete(*f, 0, wait);
}

void StreamSeek(int handle, int position) {
    StreamFile *f = Get(handle);
    if (!f)
        return;
    if (position < 0 || position > f->size) {
        ZO_WARNING("StreamSeek - position %d outside %s", position, f->name ? f->name : "");
        position = position < 0 ? 0 : f->size;
    }
    if (f->stream < 0) {
        // A running read must end before the file position is moved and the buffer reused.
        Busy(*f, 1);
        ZoFileSeek(f->file, f->base + position, 0);
    }
    // Buffered data is dropped and half 0 will hold the bytes from position onward. endReached is
    // left alone, which StreamRead depends on when it rewinds.
    f->readAhead = position;
    f->cursor = 0;
    f->position = position;
    f->halfState[0] = f->halfState[1] = 0;
    Request(*f, 0);
}

int StreamPoll(int handle) {
    StreamFile *f = Get(handle);
    if (!f)
        return 0;
    if (f->halfState[0] == 1 && Busy(*f, 0))
        return 1;
    if (f->halfState[0] != 2) {
        f->halfState[0] = 2;
        hw::kernel::FlushCache(0);
    }
    return 0;
}

int StreamWaitRead(int handle, int wait) {
    StreamFile *f = Get(handle);
    if (!f)
        return 0;
    // Busy answers for the whole record and not for one half, so once it returns 0 both loading
    // halves can be marked ready.
    if (const int busy = Busy(*f, wait))
        return busy;
    for (int32_t &state : f->halfState)
        if (state == 1) {
            state = 2;
            hw::kernel::FlushCache(0);
        }
    return 0;
}

void StreamClearEndFlag(int handle) {
    if (StreamFile *f = Get(handle))
        f->endReached = 0;
}

// A bad handle counts as ended, so a loop that runs until the end still stops.
int StreamAtEnd(int handle) {
    StreamFile *f = Get(handle);
    return f ? f->endReached : 1;
}

// Returns the bytes delivered, or 0 when the data is not ready or the call is refused. With size
// 5000 and reads of 2048, successive calls give 2048, 2048, 904, and then 2048 zero bytes each
// time until StreamClearEndFlag is called.
int StreamRead(int handle, void *dest, int count, int wait) {
    StreamFile *f = Get(handle);
    if (!f || !dest)
        return 0;
    const int B = f->bufferSize, half = B / 2;
    if (count > half) {
        ZO_ERROR("read too big for buffering system");
        return 0;
    }
    if (count != STREAMFILE_READ) {
        ZO_ERROR("!");
        return 0;
    }
    int n = f->size - f->position;
    if (n > count)
        n = count;
    if (n < 0)
        n = 0;
    // The end is noticed by the read after the last byte. The rewind already starts loading the
    // beginning, so playback can restart there once the flag is cleared.
    if (n == 0 && !f->endReached) {
        f->endReached = 1;
        StreamSeek(handle, 0);
    }
    if (f->endReached) {
        std::memset(dest, 0, static_cast<size_t>(count));
        return count;
    }
    const int h = f->cursor < half ? 0 : 1;
    const int lastByte = f->cursor + n - 1;
    // A read is no longer than a half, so it touches at most two. With B 5000 and reads of 2048,
    // cursor 2048 crosses into half 1, and cursor 4096 wraps: 904 bytes come from the end, 1144
    // from the start, and cursor becomes 1144.
    const bool crossing = h == 0 ? lastByte >= half : lastByte >= B;
    if (!Ready(*f, h, wait))
        return 0;
    uint8_t *out = static_cast<uint8_t *>(dest);
    if (!crossing) {
        std::memcpy(out, f->buffer + f->cursor, static_cast<size_t>(n));
        // The other half is requested only after the current one is ready, which keeps a record to
        // one running read.
        if (f->halfState[1 - h] == 0)
            Request(*f, 1 - h);
    } else {
        // Nothing has been consumed yet, so returning 0 here lets the caller repeat the same read
        // later.
        if (!Ready(*f, 1 - h, wait))
            return 0;
        if (h == 0) {
            std::memcpy(out, f->buffer + f->cursor, static_cast<size_t>(n));
        } else {
            const int first = B - f->cursor;
            std::memcpy(out, f->buffer + f->cursor, static_cast<size_t>(first));
            std::memcpy(out + first, f->buffer, static_cast<size_t>(n - first));
        }
    }
    f->position += n;
    f->cursor += n;
    if (f->cursor >= B)
        f->cursor -= B;
    // A half the cursor has left is spent; marking it empty lets a later read refill it.
    if ((f->cursor < half ? 0 : 1) != h)
        f->halfState[h] = 0;
    ZoSoundFlushIfIdle(0); // the read-ahead's request goes out now, not at the next update
    return n;
}

void StreamClose(int handle) {
    StreamFile *f = Get(handle);
    if (!f)
        return;
    if (f->stream >= 0) {
        ZoSoundStreamClose(handle);
    } else if (f->file) {
        // The running read still writes to the caller's buffer through this file, so it is waited
        // for before the close.
        Busy(*f, 1);
        ZoFileClose(f->file);
    }
    if (f->name)
        ZoMemFreeFileLine(f->name, "zostream", __LINE__);
    *f = StreamFile{};
}
