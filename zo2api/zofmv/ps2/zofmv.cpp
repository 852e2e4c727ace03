// The full-screen movie player: a blocking call that streams a movie from
// the disc, the archive or the host, decodes it on the main thread and shows
// each picture from the vertical-blank interrupt.
#include "zofmv.h"

#include <cstdarg>
#include <cstring>

#include "platform/api.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zodat.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofmv_local.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zosound.h"
#include "../../zosound3/ps2/zosound_local.h"
#include "zostring.h"
#include "zotex.h"
#include "zotrig.h"

// Plays one movie from start to finish inside ZoFmvPlayV, with ZoFmv as the state shared between
// the main thread and the interrupt. StreamInit opens the source and sets three function pointers,
// through which the decoder pulls its data by way of InitFn and ReadFn. The main loop decodes a
// picture into an upload chain and hands it to Queue; VBlank takes it from there, uploads it and
// draws it. Sound is fed from the same loop, and memory comes from the caller's pool or the
// renderer's stream buffer. The interrupt handler goes in after the first picture is decoded and
// must come out before the material and texture are released.
ZoFmvState ZoFmv;

// Sets the values that do not start at zero: sector -1 means no disc file is open, resetOnce 1
// arms ZoFmvResetOnce, and 128 is full brightness.
void ZoFmvStateReset() {
    ZoFmv = ZoFmvState{};
    ZoFmv.stream.sector = -1;
    ZoFmv.volume = 1.0f;
    ZoFmv.resetOnce = 1;
    ZoFmv.brightness = 128;
}

namespace {

constexpr int kReadBuffer = 16384;
// 80 sectors of 2048 bytes are 163840; the other 64 let OpenDisc round the start up to a multiple
// of 64.
constexpr uint32_t kDiscRing = 163904;
constexpr int kDiscSectors = 80, kDiscBanks = 5;
// What the renderer keeps of its own stream buffer while a movie uses the rest.
constexpr int kRndrKeep = 32 * 1024;
constexpr int kVBlankPriority = -5;
constexpr uint32_t kTexKindMovie = 14;

ZoFmvStream &St() {
    return ZoFmv.stream;
}

// ---- Stream functions ----

int DiscInit() {
    ZoFmvStream &s = St();
    if (s.sector < 0) {
        ZO_ERROR("File Init without open file");
        return 0;
    }
    hw::cd::StreamSeek(uint32_t(s.sector));
    s.position = 0;
    s.ended = 0;
    return 1;
}

int DiscRead(void *dst, int n) {
    ZoFmvStream &s = St();
    if (s.size > s.position + n) {
        int err = 0;
        // n should be a whole number of sectors, since the division drops a remainder. The
        // position moves by what arrived, which may be less than was asked for.
        const int sectors = hw::cd::StreamRead(uint32_t(n / hw::kCdSectorSize), dst, &err);
        s.position += sectors * hw::kCdSectorSize;
        return sectors * hw::kCdSectorSize;
    }
    // The last partial block reads as zeros; after it the end is reported.
    if (s.ended)
        return -1;
    std::memset(dst, 0, size_t(n));
    s.ended = 1;
    return n;
}

void DiscClose() {
    ZoFmvStream &s = St();
    // Streaming stops before the ring is freed, because the stream fills that memory. Sector -1
    // then makes DiscInit refuse until the next open.
    hw::cd::StreamStop();
    if (s.ring)
        hw::iop::HeapFree(s.ring);
    s.ring = 0;
    s.sector = -1;
}

int FileInit() {
    ZoFmvStream &s = St();
    ZoFileSeek(s.file, s.start, 0);
    while (ZoFileIsBusy(s.file))
        hw::kernel::Spend(256);
    // Forgets a block that was read but not yet handed out, so the stream starts again from its
    // first byte.
    s.position = 0;
    s.inFlight = 0;
    s.current = 0;
    s.ended = 0;
    return 1;
}

// Reads one block ahead: a call starts the next read and returns the block of the call before, 0
// meaning try again and -1 the end. With 40000 bytes and n 16384, the idle calls return 0, 16384,
// 16384, 7232 and then -1. n should stay the same from call to call, as the copy has the earlier
// call's size.
int FileRead(void *dst, int n) {
    ZoFmvStream &s = St();
    if (!s.file)
        return -1;
    // The block from the last call is complete just when the file is idle, so nothing may be
    // copied before that.
    if (ZoFileIsBusy(s.file))
        return 0;
    int m = s.size - s.position;
    if (m > n)
        m = n;
    if (m > kReadBuffer)
        m = kReadBuffer;
    // Count and buffer of the earlier read are saved first, because starting the next one replaces
    // inFlight and flips current.
    const int previous = s.inFlight;
    uint8_t *previousBuffer = s.buffer[s.current ^ 1];
    s.inFlight = 0;
    if (m > 0) {
        const int got = ZoFileRead(s.file, s.buffer[s.current], m);
        s.inFlight = got > 0 ? got : 0;
        s.position += m;
        s.current ^= 1;
    }
    if (previous > 0) {
        std::memcpy(dst, previousBuffer, size_t(previous));
        return previous;
    }
    // Nothing left to give: the end (zeros for ever would keep the decoder asking).
    if (s.position > 0 && m <= 0)
        return -1;
    return 0;
}

void FileClose() {
    ZoFmvStream &s = St();
    if (s.file) {
        // A read still running writes into the pool's buffers, so it has to finish before the file
        // is closed.
        while (ZoFileIsBusy(s.file))
            hw::kernel::Spend(256);
        ZoFileClose(s.file);
    }
    s.file = 0;
}

void InitFn(void *) {
    if (St().init)
        St().init();
}

// The decoder keeps this one function whatever the source. With no stream open it reports the end.
int ReadFn(void *dst, int bytes, void *) {
    return St().read ? St().read(dst, bytes) : -1;
}

bool StartsWith(const char *s, const char *prefix) {
    return ZoStrNICmp(s, prefix, ZoStrLen(prefix)) == 0;
}

bool OpenHost(const char *name, const char *path, uint32_t *poolTop, uint32_t poolEnd) {
    ZoFmvStream &s = St();
    for (int i = 0; i < 2; i++) {
        // Both buffers start on a multiple of 64. The caller's top moves behind them, so subtitles
        // and decoder memory cannot overlap them.
        const uint32_t at = (*poolTop + 63) & ~63u;
        if (at + kReadBuffer > poolEnd)
            return false;
        s.buffer[i] = ZoPtr<uint8_t>(at);
        *poolTop = at + kReadBuffer;
    }
    ZoDat *dat = ZoDatGetCurrent();
    if (dat) {
        ZO_DEBUGMSG("StreamInit - opening %s in %s", name, dat->path ? dat->path : "");
        const int entry = ZoDatFindFile(dat, name);
        if (entry < 0) {
            ZO_DEBUGMSG("StreamInit - failed to find %s in %s", name, dat->path ? dat->path : "");
            return false;
        }
        // The archive's own file must not be looked up inside the archive or under the current
        // folder, so both are set aside for the open. They are put back before the result is
        // tested, so a failure restores them too.
        char dir[256];
        ZoFileGetCurrentDir(dir);
        ZoDat *was = ZoDatSetCurrent(nullptr);
        ZoFileSetCurrentDir("");
        s.file = dat->path ? ZoFileOpen(dat->path, ZOFILE_MODE_READ_NOWAIT) : 0;
        ZoFileSetCurrentDir(dir);
        ZoDatSetCurrent(was);
        if (!s.file) {
            ZO_DEBUGMSG("StreamInit - failed to open %s", name);
            return false;
        }
        // The movie is a span of the archive file: FileInit seeks to start, and FileRead counts
        // its size from there.
        s.start = dat->entries[entry].offset;
        s.size = dat->entries[entry].storedSize;
        ZoFileSeek(s.file, s.start, 0);
    } else {
        // The path is built already: opened as it stands, not under the
        // current folder once more.
        const ZoFileHandle f = ZoDatOpenWholePath(path, ZOFILE_MODE_READ);
        if (!f) {
            ZO_DEBUGMSG("StreamOpen(nosound) - failed to open %s", path);
            return false;
        }
        // This first handle serves just to learn the size; the streaming handle is opened
        // separately in the mode that does not wait.
        s.size = ZoFileHandleSize(f);
        ZoFileClose(f);
        s.file = ZoDatOpenWholePath(path, ZOFILE_MODE_READ_NOWAIT);
        if (!s.file) {
            ZO_DEBUGMSG("StreamOpen(nosound) - failed to open %s", path);
            return false;
        }
        s.start = 0;
    }
    s.init = FileInit;
    s.read = FileRead;
    s.close = FileClose;
    return true;
}

bool OpenDisc(const char *name, const char *path) {
    ZoFmvStream &s = St();
    ZoDat *dat = ZoDatGetCurrent();
    hw::CdFile file = {};
    char disc[300];
    const int entry = dat ? ZoDatFindFile(dat, name) : -1;
    if (dat && entry >= 0 && dat->path) {
        const char *colon = std::strchr(dat->path, ':');
        // The device name up to the colon is dropped. The limit of 290 leaves room in the 300
        // bytes for the ";1" added below, the ISO 9660 version suffix.
        ZoStrNCpy(disc, colon ? colon + 1 : dat->path, 290);
        if (!std::strstr(disc, ";1"))
            ZoStrCat(disc, ";1");
        hw::cd::Sync(0);
        if (!hw::cd::Search(disc, &file)) {
            ZO_DEBUGMSG("sceCdSearchFile failed for '%s'", disc);
            return false;
        }
        ZO_DEBUGMSG("FMV Streaming: %s from %s", name, disc);
        s.size = dat->entries[entry].storedSize;
        // The division drops a remainder, so the entry has to begin on a sector boundary: with
        // 2048-byte sectors, offset 6144 is 3 sectors into the archive.
        s.sector = int(file.sector) + dat->entries[entry].offset / hw::kCdSectorSize;
    } else {
        if (dat)
            ZO_DEBUGMSG("Unable to find %s in datfile", name);
        const char *colon = std::strchr(path, ':');
        ZoStrNCpy(disc, colon ? colon + 1 : path, 290);
        ZoStrCat(disc, ";1");
        if (!hw::cd::Search(disc, &file)) {
            if (dat)
                ZO_DEBUGMSG("sceCdSearchFile failed for '%s' err=%d", disc, hw::cd::Error());
            else
                ZO_DEBUGMSG("sceCdSearchFile failed for '%s'", disc);
            return false;
        }
        ZO_DEBUGMSG("FMV Streaming: %s", disc);
        s.size = int(file.size);
        s.sector = int(file.sector);
    }
    s.ring = hw::iop::HeapAlloc(kDiscRing);
    // Rounds up to 64, 0x1010 to 0x1040, for the stream. s.ring keeps the unrounded address, which
    // is the one that must go back to HeapFree.
    const uint32_t ring = (s.ring + 63) & ~63u;
    if (!s.ring || !hw::cd::StreamInit(kDiscSectors, kDiscBanks, ring)) {
        if (s.ring)
            hw::iop::HeapFree(s.ring);
        s.ring = 0;
        ZO_ERROR("unable to create ring buffer");
        return false;
    }
    hw::cd::StreamStart(uint32_t(s.sector));
    // Set after the last step that can fail, so a failed open leaves no close function behind.
    s.init = DiscInit;
    s.read = DiscRead;
    s.close = DiscClose;
    return true;
}

// ---- Display ----

int VBlank() {
    const int field = ZoVideoGetField();
    ZoVideoSetDisplayField(field ^ 1);
    // One step per vertical blank takes the full fade from 128 to 0 in 128 fields, a little over
    // two seconds at 60 Hz.
    if (ZoFmv.abortFade && ZoFmv.brightness > 0)
        ZoFmv.brightness = ZoFmv.brightness - 1;
    uint32_t upload = 0;
    // A picture is taken on even fields, so it stays up for at least two. The second entry moves
    // to the front, and showing stays set so that the last picture is redrawn while the queue is
    // empty.
    if (!(field & 1) && ZoFmv.queued > 0) {
        upload = ZoFmv.queue[0];
        ZoFmv.queue[0] = ZoFmv.queue[1];
        ZoFmv.queued = ZoFmv.queued - 1;
        ZoFmv.showing = 1;
    }
    if (ZoFmv.showing) {
        if (ZoRndrBeginSceneTarget(-1)) {
            ZoRndrClear(0x100, 0x80000000u, 1.0f);
            // The new picture's upload runs in this frame's own chain, ahead
            // of the rectangle that shows it: the graphics channel is the
            // video layer's while its frames run.
            if (upload) {
                ZoRndrStream *s = ZoRndr2DStream;
                ZoPacketChainLink(s);
                s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, ZoPtr<void>(upload)));
                ZoRndrStreamClose(s);
            }
            // The same value in red, green and blue dims the picture evenly; 128 gives 0x80808080.
            const uint32_t b = uint32_t(ZoFmv.brightness);
            ZoRndr2DTexRect(int(ZoFmv.x), int(ZoFmv.y), int(ZoFmv.width), int(ZoFmv.height),
                            0x80u << 24 | b << 16 | b << 8 | b, ZoFmv.mtl, ZoFmv.u0, ZoFmv.v0,
                            ZoFmv.u1, ZoFmv.v1);
            // Called from the interrupt with the scene still open, so its drawing lands on top of
            // the picture and it has to be short.
            if (ZoFmv.frameFn)
                ZoFmv.frameFn();
            ZoRndrEndScene();
        }
        ZoRndrFrameEnd(-1, nullptr);
    }
    // Counts new pictures, not redrawn ones, so the hook gets 1 for the first.
    if (upload) {
        ZoFmv.shown++;
        if (ZoFmv.shownHook)
            ZoFmv.shownHook(ZoFmv.shown);
    }
    return 1;
}

void Queue(uint32_t chain) {
    // The queue holds two chains and VBlank empties it, so this wait paces the decoder to the
    // display. The handler must be installed before a third chain is queued, or the wait has no
    // end.
    while (ZoFmv.queued >= 2)
        ZoVideoRunWaitCallback();
    // VBlank shifts the same entries. Were it to run between reading queued as 1 and storing, the
    // chain would land in the second place while the count pointed to the first.
    hw::kernel::DisableInterrupts();
    ZoFmv.queue[ZoFmv.queued] = chain;
    ZoFmv.queued = ZoFmv.queued + 1;
    hw::kernel::EnableInterrupts();
}

void PollWait(void *) {
    // Runs while the player waits for the display, so that the decoder keeps moving.
    shellMpegPoll();
    hw::kernel::Spend(1024);
}

const char *Ordinal(int n) {
    const int d = n % 10;
    return d == 1 ? "st" : d == 2 ? "nd" : d == 3 ? "rd" : "th";
}

void GiveRendererBack(uint8_t *start, int size) {
    // The old stream memory may still be in transfer, so the channel has to be idle before the
    // buffer changes. The display lists and the stream are then switched over to the restored
    // range.
    while (ZoDmaVif1Poll()) {
    }
    ZoRndrSetStreamBuffer(start, size);
    ZoDisplayListsFixUp();
    ZoDisplayListsFlipBuffers();
    ZoRndrStreamSwap();
}

} // namespace

ZoFmvPlace ZoFmvPlacement(int mode, int w, int h) {
    const int W = ZoVideo.width, H = ZoVideo.height;
    ZoFmvPlace p = {};
    // The picture fills just part of a texture with power-of-two sides: 640 of 1024 gives u1
    // 0.625, and 448 of 512 gives v1 0.875.
    p.u1 = float(w) / float(ZoNextPow2(w));
    p.v1 = float(h) / float(ZoNextPow2(h));
    auto half = [](int v) { return v >> 1; }; // rounds down
    switch (mode) {
    case 1:
        // Places and sizes are in sixteenths of a pixel, hence the factor 16. Halving before
        // multiplying keeps the picture on whole pixels, and a movie larger than the screen gets a
        // negative start.
        p = {float(half(W - w) * 16),
             float(half(H - h) * 16),
             float(w * 16),
             float(h * 16),
             0,
             0,
             p.u1,
             p.v1};
        break;
    case 2:
        // Full width and three quarters of the height: with H 448 the picture starts at 56 and is
        // 336 high, which leaves 56 below it.
        p = {0, float(H / 8 * 16), float(W * 16), float(H * 9 / 12 * 16), 0, 0, p.u1, p.v1};
        break;
    case 3: {
        // Stretches the height by 4/3, so 336 lines become 448.
        const int h2 = h * 48 / 36;
        p = {float(half(W - w) * 16),
             float(half(H - h2) * 16),
             float(w * 16),
             float(h2 * 16),
             0,
             0,
             p.u1,
             p.v1};
        break;
    }
    case 4:
        p = {0, float(half(H - h) * 16), float(W * 16), float(h * 16), 0, 0, p.u1, p.v1};
        break;
    default:
        p = {0, 0, float(W * 16), float(H * 16), 0, 0, p.u1, p.v1};
        break;
    }
    return p;
}

// The hardware is reset for the first movie after ZoFmvStateReset; later calls do nothing.
void ZoFmvResetOnce() {
    if (ZoFmv.resetOnce) {
        shellMpegResetHardware();
        ZoFmv.resetOnce = 0;
    }
}

// The count runs on from movie to movie, as ZoFmvPlayV does not clear it.
int ZoFmvPicturesShown() {
    return ZoFmv.shown;
}

// The hook is called from the vertical-blank interrupt and stays set until it is replaced or the
// state is reset.
void ZoFmvSetShownHook(void (*hook)(int picture)) {
    ZoFmv.shownHook = hook;
}

bool StreamInit(const char *name, uint32_t *poolTop, uint32_t poolEnd) {
    char path[256];
    ZoFmvStream &s = St();
    // Overwrites the whole stream record, so an earlier stream must have been closed or its file
    // and ring are lost.
    s = ZoFmvStream{};
    s.sector = -1;
    if (!name)
        return false;
    // A name with its own device is a device path already.
    if (std::strchr(name, ':'))
        ZoStrNCpy(path, name, int(sizeof path));
    else if (!ZoFileBuildPath(path, name, int(sizeof path)))
        return false;
    if (StartsWith(path, "host0:"))
        return OpenHost(name, path, poolTop, poolEnd);
    if (StartsWith(path, "cdrom0:") || StartsWith(path, "cdrom1:"))
        return OpenDisc(name, path);
    return false;
}

// Takes tokens, each followed by its own argument if it has one, up to ZOFMV_PLAYTOK_END. The
// arguments must have exactly the types read here. The result is 0 whether the movie ran or not.
int ZoFmvPlayV(int token, ...) {
    va_list ap;
    va_start(ap, token);
    const char *fileName = nullptr, *subtitles = nullptr;
    ZoQFnt *font = nullptr;
    ZoFmvAbortFn abortFn = nullptr;
    uint32_t *poolTop = nullptr;
    uint32_t poolEnd = 0;
    bool audio = false, useRndr = false, buffer = false, doubleBuffer = false;
    int mode = 0, channel = 0;
    ZoDat *archive = nullptr;
    bool haveArchive = false;
    // Cleared for each call, so that a frame function from an earlier movie does not carry over.
    ZoFmv.frameFn = nullptr;
    for (int position = 1; token != ZOFMV_PLAYTOK_END; position++, token = va_arg(ap, int)) {
        switch (token) {
        case 0:
        case 13:
            break;
        case ZOFMV_PLAYTOK_FILENAME:
            fileName = va_arg(ap, const char *);
            break;
        case ZOFMV_PLAYTOK_AUDIO:
            audio = true;
            break;
        case ZOFMV_PLAYTOK_MODE:
            mode = va_arg(ap, int);
            break;
        case ZOFMV_PLAYTOK_SUBTITLES:
            subtitles = va_arg(ap, const char *);
            break;
        case ZOFMV_PLAYTOK_SUBTITLEFONT:
            font = va_arg(ap, ZoQFnt *);
            break;
        case ZOFMV_PLAYTOK_ABORTFN:
            abortFn = va_arg(ap, ZoFmvAbortFn);
            break;
        case ZOFMV_PLAYTOK_BUFFER:
            poolTop = va_arg(ap, uint32_t *);
            poolEnd = va_arg(ap, uint32_t);
            buffer = true;
            break;
        case ZOFMV_PLAYTOK_USERNDRSTREAMBUFFER:
            useRndr = true;
            break;
        case ZOFMV_PLAYTOK_DOUBLEBUFFER:
            doubleBuffer = true;
            break;
        case ZOFMV_PLAYTOK_AUDIOCHANNEL:
            channel = va_arg(ap, int);
            break;
        case ZOFMV_PLAYTOK_ARCHIVE:
            archive = va_arg(ap, ZoDat *);
            haveArchive = true;
            break;
        case ZOFMV_PLAYTOK_FRAMEFN:
            ZoFmv.frameFn = va_arg(ap, ZoFmvFrameFn);
            break;
        // The arguments of an unknown token cannot be skipped, so parsing ends here, before sound
        // or renderer has been touched.
        default:
            va_end(ap);
            ZO_ERROR("Invalid %d%s token '%d' for ZoFmvPlayV", position, Ordinal(position), token);
            return 0;
        }
    }
    va_end(ap);
    if (!fileName) {
        ZO_ERROR("A Filename must be supplied");
        return 0;
    }
    ZoSoundSuspend(1, 1);
    ZoSoundStopAllAndWait();
    uint8_t *rndrStart = nullptr;
    int rndrSize = 0;
    uint32_t top = 0, end = 0;
    // This choice wins when a buffer is given as well. The renderer goes on with the first 32 KB
    // of its stream buffer, and the pool runs from there to the buffer's old end.
    if (useRndr) {
        while (ZoDmaVif1Poll()) {
        }
        ZoRndrGetStreamBuffer(&rndrStart, &rndrSize);
        ZoRndrSetStreamBuffer(rndrStart, kRndrKeep);
        ZoDisplayListsFixUp();
        ZoDisplayListsFlipBuffers();
        ZoRndrStreamSwap();
        top = ZoAddr(rndrStart) + kRndrKeep;
        end = ZoAddr(rndrStart) + uint32_t(rndrSize);
    } else if (!buffer || !poolTop) {
        ZO_ERROR("Either specify ZOFMV_PLAYTOK_USERNDRSTREAMBUFFER or ZOFMV_PLAYTOK_BUFFER");
        ZoSoundSuspend(0, 0);
        return 0;
    } else {
        // A copy: the caller's own top is not moved, so the whole pool is free again on return.
        top = *poolTop;
        end = poolEnd;
    }
    ZoFmv.abortFade = 0;
    ZoFmv.brightness = 128;
    ZoFmv.queued = 0;
    ZoFmv.showing = 0;
    ZoVideoPushWaitCallback(PollWait, nullptr);
    ZoDat *previousArchive = haveArchive ? ZoDatSetCurrent(archive) : nullptr;
    // Undoes the set-up on both the failed and the normal way out: the wait callback, the
    // renderer's buffer, the sound and the current archive.
    auto finish = [&]() {
        ZoVideoPopWaitCallback();
        if (useRndr)
            GiveRendererBack(rndrStart, rndrSize);
        ZoSoundSuspend(0, 0);
        if (haveArchive)
            ZoDatSetCurrent(previousArchive);
    };
    const int ready = zoSound.initialised;
    // Zero just while the stream is opened; the saved value goes back at once and later decides
    // whether the movie has sound.
    zoSound.initialised = 0;
    const bool opened = StreamInit(fileName, &top, end);
    zoSound.initialised = ready;
    if (!opened) {
        finish();
        return 0;
    }
    // Subtitles take their share of the pool first, behind the file buffers, and the decoder's
    // memory is what remains.
    SubtitleLoad(subtitles, &top, end, font);
    shellMemInit(top, end);
    ZoFmvResetOnce();
    // A .m2v file is a bare video stream: there is nothing to split and no sound in it, so both
    // are switched off.
    const bool elementary = ZoStrIStr(fileName, ".m2v") != nullptr;
    const bool sound = audio && ready && !elementary;
    FmvAudioInit(sound ? 1 : 0);
    ShellMpeg mpeg;
    int tex = 0;
    if (shellMpegCreate(&mpeg, !elementary, 2, sound ? 1 : 0, channel, InitFn, ReadFn,
                        const_cast<char *>(fileName), doubleBuffer, 0, 256)) {
        // Rounds the width up to 64, since the buffer width is counted in units of 64 pixels: 720
        // becomes 768, which is 12.
        const int w64 = (mpeg.width + 63) & ~63;
        mpeg.bufferWidth = w64 / 64;
        ZoTexDesc desc = {};
        desc.type = kTexKindMovie;
        desc.width = w64;
        desc.height = mpeg.height;
        tex = ZoTexCreateEmpty(&desc);
        const uint32_t vram = 32 * ZoVideoGetFreeVramPage();
        if (tex && !vram)
            ZO_DEBUGMSG("ZoFmvPlay - unable to reserve %d bytes of VRAM", w64 * mpeg.height * 4);
        if (tex && vram) {
            ZoTexSetVramAddress(tex, vram);
            // One material, drawing the picture's texture.
            ZoMtl *mtl = ZoMtlCreate(1);
            if (mtl) {
                mtl->texture = tex;
                uint64_t a = mtl->attr;
                a |= 3ull << 46;
                a &= ~(0xFull << 32) & ~(3ull << 36) & ~(3ull << 48);
                a |= 2ull << 48;
                mtl->attr = a;
                ZoMtlUpdate(mtl);
                ZoFmv.mtl = mtl;
                const ZoFmvPlace p = ZoFmvPlacement(mode, mpeg.width, mpeg.height);
                ZoFmv.x = p.x;
                ZoFmv.y = p.y;
                ZoFmv.width = p.width;
                ZoFmv.height = p.height;
                ZoFmv.u0 = p.u0;
                ZoFmv.v0 = p.v0;
                ZoFmv.u1 = p.u1;
                ZoFmv.v1 = p.v1;
                uint32_t chain = 0, held = 0;
                // Two pictures are decoded before the display starts: one waits in the queue and
                // the other is held, so the loop begins with a picture in hand.
                if (shellMpegDecode(&chain, vram) && shellChainToVif(chain))
                    Queue(chain);
                const bool second = shellMpegDecode(&held, vram) && shellChainToVif(held);
                // Sound is collected until there is enough to start, or until the stream ends, so
                // that a short movie does not wait for ever.
                while (!shellMpegIsEnd() && !FmvAudioIsPrimed()) {
                    shellMpegPoll();
                    shellMpegAudio(FmvAudioFeed, nullptr);
                    hw::kernel::Spend(1024);
                }
                // The display and the sound start one right after the other, which keeps them
                // together; an earlier handler would show pictures during the wait above.
                ZoFmv.vblank = ZoVBlankCallback{nullptr, nullptr, VBlank, kVBlankPriority};
                ZoVBlankAddHandler(&ZoFmv.vblank);
                FmvAudioStart();
                FmvAudioSetVolume(ZoFmv.volume);
                bool have = second;
                // A held picture is queued first and the next one decoded after it, so the loop
                // goes round once more when the decoder has ended but a picture is left.
                while (!shellMpegIsEnd() || have) {
                    if (have)
                        Queue(held);
                    have = shellMpegDecode(&held, vram) && shellChainToVif(held);
                    if (!have && shellMpegIsEnd())
                        break;
                    if (abortFn) {
                        // 1 stops decoding at once, 2 starts the fade and lets the movie run on,
                        // and other values have no effect.
                        const int r = abortFn();
                        if (r == 1)
                            break;
                        if (r == 2)
                            ZoFmv.abortFade = 1;
                    }
                    ZoFmv.pictures++;
                    // VBlank lowers the brightness during a fade; once it reaches 0 the movie is
                    // over.
                    if (ZoFmv.brightness != 0) {
                        shellMpegAudio(FmvAudioFeed, nullptr);
                        // The volume follows the picture down: 0.0078125 is 1/128, so brightness
                        // 64 gives half the volume.
                        if (ZoFmv.brightness < 128)
                            FmvAudioSetVolume(ZoFmv.volume * float(ZoFmv.brightness) * 0.0078125f);
                    } else {
                        break;
                    }
                }
                // The queued pictures are shown before the display goes.
                while (ZoFmv.queued > 0 && ZoFmv.brightness > 0)
                    ZoVideoRunWaitCallback();
                // VBlank draws with this material, so the handler has to be gone before the
                // material and then the texture are released.
                ZoVBlankRemoveHandler(&ZoFmv.vblank);
                ZoMtlRelease(mtl);
                ZoFmv.mtl = nullptr;
            }
        }
    }
    ZoTexRelease(tex);
    // The decoder goes before the stream, because it reads through the stream's functions.
    shellMpegDelete();
    if (St().close)
        St().close();
    // InitFn then does nothing and ReadFn reports the end until another stream is opened.
    St().init = nullptr;
    St().read = nullptr;
    St().close = nullptr;
    FmvAudioEnd();
    ZoFmv.showing = 0;
    ZoFmv.queued = 0;
    finish();
    return 0;
}

// The plain form of ZoFmvPlayV for a movie that runs in the caller's pool. The sound token has no
// argument to switch it off, so there is one call with it and one without.
int ZoFmvPlay(const char *name, bool audio, int mode, const char *subtitles, ZoQFnt *font,
              ZoFmvAbortFn abortFn, uint32_t *poolTop, uint32_t poolEnd) {
    if (audio)
        return ZoFmvPlayV(ZOFMV_PLAYTOK_FILENAME, name, ZOFMV_PLAYTOK_AUDIO, ZOFMV_PLAYTOK_MODE,
                          mode, ZOFMV_PLAYTOK_SUBTITLES, subtitles, ZOFMV_PLAYTOK_SUBTITLEFONT,
                          font, ZOFMV_PLAYTOK_ABORTFN, abortFn, ZOFMV_PLAYTOK_BUFFER, poolTop,
                          poolEnd, ZOFMV_PLAYTOK_END);
    return ZoFmvPlayV(ZOFMV_PLAYTOK_FILENAME, name, ZOFMV_PLAYTOK_MODE, mode,
                      ZOFMV_PLAYTOK_SUBTITLES, subtitles, ZOFMV_PLAYTOK_SUBTITLEFONT, font,
                      ZOFMV_PLAYTOK_ABORTFN, abortFn, ZOFMV_PLAYTOK_BUFFER, poolTop, poolEnd,
                      ZOFMV_PLAYTOK_END);
}
