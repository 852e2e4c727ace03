// The movie material: a silent movie whose pictures become the texture of a
// material; each update decodes one picture and hands its upload to the
// material's packet chain.
#include <cstring>

#include "platform/api.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "ps2txtr.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofmv.h"
#include "zofmv_local.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zostreamfile.h"
#include "zostring.h"
#include "zotex.h"
#include "zotrig.h"

namespace {
// Bytes set aside behind each record for its stream; ZoFmvMtlInit fails if the pool can't hold
// both.
constexpr uint32_t kStreamBuffer = 256 * 1024;
constexpr int kEngineFileLimit = 0x10000;
constexpr uint32_t kTexKindMovie = 14;

bool IsStreamHandle(int h) {
    return h >= STREAMFILE_HANDLE;
}

// Each handle is tested first, so this also undoes a half-finished ZoFmvMtlCreate. The decoder
// goes before the stream its load callback reads from.
void Release(FMVMtl *f) {
    if (f->mtl)
        ZoMtlRelease(f->mtl);
    if (f->vramNumber)
        ZoTexUnReserve(&f->vramNumber);
    if (f->tex)
        ZoTexRelease(f->tex);
    if (f->mpeg.decoder) {
        ShellMpeg *was = shellMpegSelect(&f->mpeg);
        shellMpegDelete();
        // The earlier selection is put back, unless it was this decoder, which has just been
        // deleted.
        shellMpegSelect(was == &f->mpeg ? nullptr : was);
    }
    if (f->stream) {
        if (IsStreamHandle(f->stream))
            StreamClose(f->stream);
        else
            ZoFileClose(f->stream);
    }
}
} // namespace

FMVMtl *ZoFmvMtlInit(const char *name, uint32_t *poolTop, uint32_t poolEnd) {
    const uint32_t saved = *poolTop;
    const uint32_t at = (*poolTop + 63) & ~63u;
    // Record and buffer both start on 64-byte boundaries: a pool top of 0x1001 puts the record at
    // 0x1040. The caller's top moves only once the stream has opened.
    const uint32_t buffer = (at + sizeof(FMVMtl) + 63) & ~63u;
    // The sum is taken in 64 bits so that it can't wrap past poolEnd.
    if (uint64_t(buffer) + kStreamBuffer > poolEnd)
        return nullptr;
    FMVMtl *f = ZoPtr<FMVMtl>(at);
    std::memset(f, 0, sizeof *f);
    std::memset(ZoPtr<uint8_t>(buffer), 0xFF, kStreamBuffer);
    f->stream = StreamOpen(name, ZoPtr<uint8_t>(buffer), int(kStreamBuffer));
    if (!f->stream) {
        *poolTop = saved;
        return nullptr;
    }
    *poolTop = buffer + kStreamBuffer;
    // Kept for ZoFmvMtlUpdate, which builds the decoder from this range once the stream has been
    // primed.
    f->poolTop = *poolTop;
    f->poolEnd = poolEnd;
    f->elementary = ZoStrIStr(name, ".m2v") != nullptr;
    f->firstInit = 1;
    StreamPrime(f->stream, 0);
    ZO_DEBUGMSG("Initialised FMVMtl %s", name);
    return f;
}

void FileInitFn(void *record) {
    FMVMtl *f = static_cast<FMVMtl *>(record);
    if (!f->stream) {
        ZO_ERROR("Missing file handle");
        return;
    }
    // ZoFmvMtlInit has already primed the stream from its start, so the first call must leave it
    // alone; later calls rewind.
    if (f->firstInit) {
        f->firstInit = 0;
        return;
    }
    if (IsStreamHandle(f->stream)) {
        StreamSeek(f->stream, 0);
        StreamClearEndFlag(f->stream);
    } else {
        ZoFileSeek(f->stream, 0, 0);
    }
}

int FileLoadFn(void *dst, int size, void *record) {
    FMVMtl *f = static_cast<FMVMtl *>(record);
    if (!f->stream)
        return -1;
    int n;
    if (!IsStreamHandle(f->stream) && f->stream < kEngineFileLimit) {
        n = ZoFileRead(f->stream, dst, size);
        // A file read of zero bytes becomes -1, so both kinds of source report their end alike.
        if (n == 0)
            n = -1;
    } else {
        // Past its end a stream gives zeros until rewound: that is the end.
        n = StreamAtEnd(f->stream) ? -1 : StreamRead(f->stream, dst, size, 1);
        if (n > 0 && StreamAtEnd(f->stream))
            n = -1;
    }
    if (n < 0)
        ZO_DEBUGMSG("FileLoadFn - Error!");
    return n;
}

// Builds decoder, texture, video memory and material in that order, since the picture size comes
// from the decoder. On success this decoder stays selected; on failure the record is wiped, its
// stream closed, and pool top and selection restored.
FMVMtl *ZoFmvMtlCreate(FMVMtl *f, bool elementary, uint32_t *poolTop, uint32_t poolEnd) {
    const uint32_t saved = *poolTop;
    *poolTop = (*poolTop + 15) & ~15u;
    shellMemInit(*poolTop, poolEnd);
    ZoFmvResetOnce();
    ShellMpeg *was = shellMpegSelect(&f->mpeg);
    auto fail = [&](const char *message) -> FMVMtl * {
        ZO_DEBUGMSG("%s", message);
        Release(f);
        std::memset(f, 0, sizeof *f);
        *poolTop = saved;
        shellMpegSelect(was == &f->mpeg ? nullptr : was);
        return nullptr;
    };
    if (!shellMpegCreate(&f->mpeg, !elementary, 2, 0, 0, FileInitFn, FileLoadFn, f, true, 0, 256))
        return fail("ZoFmvMtlCreate - failed to initialise MPEG system");
    const int w = f->mpeg.width, h = f->mpeg.height;
    // Width is rounded up to 64 pixels: 720 gives 768 and a bufferWidth of 12. u1 and v1 still use
    // the true size, so the padding isn't shown.
    const int w64 = (w + 63) & ~63;
    f->descKind = kTexKindMovie;
    f->descWidth = uint32_t(w64);
    f->descHeight = uint32_t(h);
    f->bufferWidth = w64 / 64;
    f->u1 = float(w) / float(ZoNextPow2(w));
    f->v1 = float(h) / float(ZoNextPow2(h));
    f->mpeg.bufferWidth = f->bufferWidth;
    ZoTexDesc desc = {};
    desc.type = kTexKindMovie;
    desc.width = w64;
    desc.height = h;
    f->tex = ZoTexCreateEmpty(&desc);
    if (!f->tex)
        return fail("ZoFmvMtlCreate - failed to create texture");
    f->vram = ZoTexReserve(uint32_t(h) * uint32_t(w64) * 4, &f->vramNumber);
    if (!f->vram) {
        f->vramNumber = 0;
        return fail("ZoFmvMtlCreate - failed to reserve sufficient texture memory");
    }
    ZoTexSetVramAddress(f->tex, f->vram);
    f->mtl = ZoMtlCreate(1);
    if (!f->mtl)
        return fail("ZoFmvMtlCreate - failed to create material");
    f->mtl->texture = f->tex;
    uint64_t a = f->mtl->attr;
    // The fields are cleared before the new values are ORed in, or old bits would mix with them.
    a &= ~(3ull << 46) & ~(3ull << 36) & ~(3ull << 48) & ~(0xFull << 32);
    a |= 2ull << 48 | 1ull << 32;
    f->mtl->attr = a;
    ZoMtlUpdate(f->mtl);
    shellMemGetTop(poolTop);
    return f;
}

// Returns 0 to carry on, 1 at the end and 2 on failure. Calls made while the stream is still
// priming, and the one that creates the material, return 0 without decoding a picture.
int ZoFmvMtlUpdate(FMVMtl *f) {
    if (!f)
        return 2;
    if (!f->mtl) {
        if (StreamPoll(f->stream))
            return 0;
        uint32_t top = f->poolTop;
        return ZoFmvMtlCreate(f, f->elementary, &top, f->poolEnd) ? 0 : 2;
    }
    // The shell calls act on the selected decoder, and another movie may have been selected since
    // the last update.
    shellMpegSelect(&f->mpeg);
    if (shellMpegIsEnd()) {
        ZO_DEBUGMSG("ZoFmvMtlUpdate - END");
        return 1;
    }
    uint32_t chain = 0;
    if (!shellMpegDecode(&chain, f->vram)) {
        ZO_DEBUGMSG("ZoFmvMtlUpdate - ERROR");
        return 2;
    }
    f->picture = chain;
    // The upload goes through the vector interface: each tag carries a
    // direct transfer of its quadwords.
    if (!shellChainToVif(chain))
        return 2;
    ZoRndrStream *s = &f->mtl->stream;
    ZoPacketChainLink(s);
    // The call tag is written at the stream's tail, and the returned position becomes the new tail
    // before the stream is closed.
    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, ZoPtr<void>(chain)));
    ZoRndrStreamClose(s);
    return 0;
}

void ZoFmvMtlRewind(FMVMtl *f) {
    ZO_DEBUGMSG("ZoFmvMtlRewind");
    // Before the material exists no picture has been decoded, so there is nothing to rewind.
    if (!f || !f->mtl)
        return;
    shellMpegSelect(&f->mpeg);
    shellMpegRestart();
}

void ZoFmvMtlDestroy(FMVMtl *f) {
    if (!f)
        return;
    Release(f);
    // Zeroed handles make a second call harmless. The record's own memory belongs to the caller's
    // pool and isn't freed here.
    std::memset(f, 0, sizeof *f);
}
