// Read-only device files read through the sound module once it runs (so the
// disc's reads share the drive with the streams): handles 17-32, a 32 KB
// read-ahead for small reads, large aligned reads straight into the caller's
// buffer by DMA. Stream files load piece by piece into main memory.
#include <cstring>

#include "platform/api.h"
#include "ps2packet.h"
#include "ps2video.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zosound.h"
#include "zosound_local.h"
#include "zostream.h"
#include "zostring.h"
#include "zosysheap_ps2.h"

ZoSoundFileState zoSoundFile;

namespace {

ZoSoundFileState &F = zoSoundFile;
ZoSoundState &S = zoSound;

constexpr int kDmaAlign = 64;
constexpr int kSmallRead = 8192;
constexpr int kQuietWords = 256; // status requests only while the buffer is this empty
constexpr int kAnswerRounds = 1000;

int NextRequest() {
    F.requestId = (F.requestId + 1) & 0x40F;
    return F.requestId;
}

// A waiting flush under the layer's guard.
void WaitingFlush() {
    if (!S.initialised || S.flushing)
        return;
    S.flushing = 1;
    while (SOUND_IsRPCBusy())
        hw::kernel::Poll();
    SOUND_Flush(0);
    S.flushing = 0;
}

// One round of the answer loop: the module has answered once more; false
// when the command buffer was too full for a status request.
bool Answer() {
    ZoSoundWaitLoadCounter();
    ZoVBlankLock();
    const bool queued = SOUND_WriteIndex < kQuietWords;
    if (queued)
        SOUND_RequestStatus(SOUND_GetLastLoadedItem(), 0);
    ZoVBlankUnlock();
    ZoSoundLayerFlush(1);
    return queued;
}

uint32_t ReplyId() {
    return SOUND_FileReply[3] & 0xFFFFFF;
}

ZoSoundFileRecord *Record(int handle) {
    const int i = handle - ZoSoundFileState::kFirstHandle;
    if (i < 0 || i >= ZoSoundFileState::kRecords || !F.files[i].open)
        return nullptr;
    return &F.files[i];
}

uint8_t *Cache() {
    if (!F.cache)
        F.cache = static_cast<uint8_t *>(ZoSysMemAlign(kDmaAlign, ZoSoundFileState::kCacheBytes));
    return F.cache;
}

// Asks the module for bytes [from, readEnd) of the file into target and
// waits until they have arrived on the second data voice; false when they
// did not all arrive (the size of the last load falls short). A sample load
// that ends after this one hides its size: the read is then failed and
// read again.
bool Fetch(const ZoSoundFileRecord &f, int from, int readEnd, uint8_t *target) {
    const int id = NextRequest();
    const int voice = S.dataVoice[1];
    ZoVBlankLock();
    SOUND_CloseFile(uint32_t(id));
    const bool host = ZoStrNICmp(f.name, "host0:", 6) == 0;
    SOUND_DefineFile(uint32_t(id), uint32_t(f.location), uint32_t(readEnd), host ? 0 : 1,
                     uint32_t(from));
    if (host)
        SOUND_SendNameCommand(uint32_t(id), f.name);
    SOUND_SetEELoadAddress(ZoAddr(target));
    if (S.initialised && voice >= 0 && voice < S.voiceCount) {
        ZoSoundVoice &v = S.voices[voice];
        v.playing = id;
        S.fileId[voice] = int16_t(id);
        v.volumeLeft = v.volumeRight = v.pitch = 0;
        SOUND_PlayStream(uint32_t(id), v.stream, v.spuChannel < 0 ? 0 : v.spuChannel, 0, 0, 0, 126,
                         0, 0);
    }
    ZoVBlankUnlock();
    WaitingFlush();
    if (!S.initialised || voice < 0 || voice >= S.voiceCount)
        return false;
    const int stream = S.voices[voice].stream;
    for (;;) {
        if (!Answer())
            continue;
        SoundStreamInfo info{};
        SOUND_GetStreamInfo(stream, &info);
        if (info.playState == 0)
            break;
    }
    uint32_t load[44];
    SOUND_GetLoadInfo(load);
    return load[0] == uint32_t(readEnd - from);
}

} // namespace

void ZoSoundFileReset() {
    ZoSysFree(F.cache);
    F = ZoSoundFileState{};
}

int ZoSoundFileOpen(const char *path) {
    int index = -1;
    for (int i = 0; i < ZoSoundFileState::kRecords && index < 0; i++)
        if (!F.files[i].open)
            index = i;
    if (index < 0) {
        ZO_ERROR("to many files open simultaneously in ZoSound");
        return -1;
    }
    ZoSoundFileRecord &f = F.files[index];
    f = ZoSoundFileRecord{};
    ZoStrNCpy(f.name, path ? path : "", sizeof f.name);
    int id = NextRequest();
    if (uint32_t(id) == ReplyId())
        id = NextRequest();
    ZoVBlankLock();
    SOUND_CloseFile(uint32_t(id));
    SOUND_DefineFileByName(uint32_t(id), f.name, 0);
    ZoVBlankUnlock();
    WaitingFlush();
    // Only the answer to this request counts: an older reply names its own
    // id. A module that never names this one gets the file reported missing.
    for (int round = 0; S.initialised && !(Answer() && ReplyId() == uint32_t(id)); round++)
        if (round == kAnswerRounds) {
            ZO_WARNING("ZoSoundFile: no answer for %s", f.name);
            return -1;
        }
    f.location = int32_t(SOUND_FileReply[0]);
    f.size = int32_t(SOUND_FileReply[1]);
    f.position = 0;
    if (f.size <= 0 || ReplyId() != uint32_t(id)) {
        f.size = 0;
        return -1;
    }
    f.open = 1;
    return index + ZoSoundFileState::kFirstHandle;
}

int ZoSoundFileRead(int handle, void *buffer, int count) {
    ZoSoundFileRecord *f = Record(handle);
    if (!f) {
        ZO_ERROR("Attempted to Read ZoSoundFile with a closed file handle");
        return 0;
    }
    if (f->position >= f->size || count <= 0 || f->position < 0)
        return 0;
    if (reinterpret_cast<uintptr_t>(buffer) % kDmaAlign) {
        ZO_ERROR("Data MUST be 64 byte aligned for this function to work");
        return 0;
    }
    uint8_t *out = static_cast<uint8_t *>(buffer);
    const int end = count < f->size - f->position ? f->position + count : f->size;
    const int n = end - f->position;
    if (F.cache && F.cacheOwner == handle && F.cacheStart <= f->position && end < F.cacheEnd) {
        std::memcpy(out, F.cache + (f->position - F.cacheStart), size_t(n));
        f->position = end;
        return n;
    }
    uint8_t *cache = Cache();
    if (!cache) {
        ZO_WARNING("ZoSoundFile: no memory for the read-ahead of %s", f->name);
        return 0;
    }
    hw::kernel::FlushCache(0);
    int done = 0, readEnd;
    uint8_t *target;
    const bool cached = (n <= kSmallRead && end < f->size) ||
                        (n % kDmaAlign != 0 && n <= ZoSoundFileState::kCacheBytes);
    if (cached) {
        target = cache;
        F.cacheOwner = handle;
        F.cacheStart = f->position;
        F.cacheEnd = readEnd = f->size - f->position < ZoSoundFileState::kCacheBytes
                                   ? f->size
                                   : f->position + ZoSoundFileState::kCacheBytes;
    } else {
        target = out;
        readEnd = f->position + (n & ~(kDmaAlign - 1));
    }
    for (;;) {
        if (!Fetch(*f, f->position + done, readEnd, target)) {
            // Nothing of this read counts: the caller sees the failure and
            // may read again from the same position.
            F.cacheOwner = 0;
            ZO_DEBUGMSG("ZoSoundFileRead - read of %s at %d failed", f->name, f->position + done);
            return -1;
        }
        if (target != out || readEnd == end)
            break;
        // The tail shorter than a DMA unit goes through the cache.
        done = readEnd - f->position;
        F.cacheOwner = handle;
        F.cacheStart = f->position + done;
        F.cacheEnd = readEnd = end;
        target = cache;
    }
    hw::kernel::FlushCache(0);
    if (target != out)
        std::memcpy(out + done, target, size_t(n - done));
    f->position = end;
    return n;
}

int ZoSoundFileSeek(int handle, int offset, int whence) {
    ZoSoundFileRecord *f = Record(handle);
    if (!f) {
        ZO_ERROR("Attempted to Seek ZoSoundFile with a closed file handle");
        return -1;
    }
    f->position = whence == 1 ? f->position + offset : whence == 2 ? f->size - offset : offset;
    return f->position;
}

int ZoSoundFileSize(int handle) {
    ZoSoundFileRecord *f = Record(handle);
    if (!f) {
        ZO_ERROR("Attempted to FOpenSize ZoSoundFile with a closed file handle");
        return 0;
    }
    return f->size;
}

int ZoSoundFileClose(int handle) {
    ZoSoundFileRecord *f = Record(handle);
    if (!f) {
        ZO_ERROR("Attempted to close ZoSoundFile without open");
        return 1;
    }
    if (F.cacheOwner == handle)
        F.cacheOwner = 0;
    f->open = 0;
    return 1;
}

const ZoFileSoundService ZoSoundFileService = {&zoSound.initialised, ZoSoundFileOpen,
                                               ZoSoundFileRead,      ZoSoundFileSeek,
                                               ZoSoundFileSize,      ZoSoundFileClose};

// Stream files: defined in the module and loaded piece by piece into main
// memory through a stream channel.

int ZoSoundFlushIfIdle(int wait) {
    if (!S.initialised)
        return 0;
    if (S.flushing)
        return -1;
    return SOUND_Flush(wait ? 0 : 1);
}

int ZoSoundStreamOpen(int id, const char *path, int *outLocation) {
    if (!S.initialised)
        return 0;
    ZO_DEBUGMSG("ZoSoundStreamOpen(%d,%s)", id, path);
    ZO_DEBUGMSG("ZoSoundStream - opening %s", path);
    SOUND_DefineFileByName(uint32_t(id), path, 0);
    ZoSoundLayerFlush(0);
    if (outLocation)
        *outLocation = int(SOUND_FileReply[0]);
    if (SOUND_FileReply[1] == 0)
        ZO_DEBUGMSG("Failed to open %s", path);
    return int(SOUND_FileReply[1]);
}

int ZoSoundStreamOpenAt(int id, int location, int size) {
    if (!S.initialised)
        return 0;
    ZO_DEBUGMSG("ZoSoundStreamOpen(%d,%d,%d)", id, location, size);
    SOUND_DefineFile(uint32_t(id), uint32_t(location), uint32_t(size), 1, 0);
    ZoSoundLayerFlush(0);
    if (SOUND_FileReply[1] == 0)
        ZO_DEBUGMSG("Failed to open %d", id);
    return int(SOUND_FileReply[1]);
}

int ZoSoundStreamRead(int id, int stream, void *address, int offset, int length) {
    if (!S.initialised)
        return 0;
    SOUND_Command41(uint32_t(id), uint32_t(offset), uint32_t(length));
    SOUND_SetEELoadAddress(ZoAddr(address));
    SOUND_PlayStream(uint32_t(id), stream, 0, 0, 0, 0, 126, 0, 0);
    ZoSoundLayerFlush(1);
    return 1;
}

int ZoSoundStreamWait(int stream, int wait) {
    if (!S.initialised)
        return 0;
    for (;;) {
        ZoSoundWaitLoadCounter();
        SOUND_RequestStatus(SOUND_GetLastLoadedItem(), 0);
        ZoSoundLayerFlush(1);
        SOUND_CheckCDError();
        SoundStreamInfo info{};
        SOUND_GetStreamInfo(stream, &info);
        if (info.playState == 0)
            return 0;
        if (!wait)
            return 1;
    }
}

int ZoSoundStreamClose(int id) {
    SOUND_CloseFile(uint32_t(id));
    ZoSoundLayerFlush(0);
    return 1;
}
