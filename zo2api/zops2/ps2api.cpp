// Hardware start-up. The token list only records settings (three buffer
// sizes of the sound system apart, which are set at once); the services then
// start in one fixed order, each carving its fixed tables from the caller's
// pool, and the pool is checked for overflow only at the very end. The
// libraries above this layer (renderer, sound) start at their stages through
// the services they registered. The engine heap spans what the system heap
// can give between the program's static data and the main thread's stack.
#include "ps2api.h"

#include <cstdarg>
#include <cstdint>

#include "ps2packet.h"
#include "ps2video.h"
#include "vu1man.h"
#include "zoapi.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofile_ps2.h"
#include "zoheap.h"
#include "zomem.h"
#include "zopad.h"
#include "zostring.h"
#include "zosysheap_ps2.h"
#include "zothread.h"
#include "zotrig.h"

#include "ps2api_local.h"

// Brings the console up from a caller's token list. ZoInitHardware turns the list into a settings
// record, uses the caller's memory pool or takes one from the engine heap, and then runs device
// start-up and the registered services' stages one after another. The pool is a pair of addresses
// whose top moves up as parts are carved from it, so the order of the steps shapes the memory
// layout as well. The engine heap and the two archive names live in ps2api and outlast the call.
Ps2ApiState ps2api;

namespace {

constexpr uint32_t kMemBoundary = 0x2000000; // 32 MB
constexpr uint32_t kMainStack = 0x10000;     // the main thread's 64 KB
constexpr uint32_t kStep = 256;
constexpr uint32_t kSpare = 4096;

void ReadTokens(ZoHwSettings &s, ZoHwStart &hw, va_list ap) {
    for (;;) {
        // Each token must take exactly the arguments that belong to it: one too few or too many
        // and an argument would be read as the next token. Addresses travel as 32-bit words too.
        const uint32_t token = va_arg(ap, uint32_t);
        auto word = [&] { return va_arg(ap, uint32_t); };
        auto integer = [&] { return static_cast<int>(va_arg(ap, uint32_t)); };
        switch (token) {
        case ZOHW_END:
            return;
        case ZOHW_DEVICE_MODE:
            s.deviceMode = integer();
            break;
        case ZOHW_DISC_TYPE_OUT:
            s.discTypeOut = word();
            break;
        case ZOHW_IOP_REBOOT:
            s.iopReboot = integer();
            break;
        case ZOHW_DISC_WAIT:
            s.discWait = integer();
            break;
        case ZOHW_PACKET_BUFFER_SIZE:
            s.packetBufferSize = integer();
            break;
        case ZOHW_TIME_BAR_SET:
            s.timeBarOut = word();
            s.timeBarValue = word(); // passed on unread
            break;
        case ZOHW_SOUND:
            s.soundOn = 1;
            s.sound[0] = word();
            s.sound[1] = word();
            s.requestTable = word();
            s.requestLength = word();
            break;
        case ZOHW_SOUND_EX:
            s.sound[2] = word();
            s.sound[3] = word();
            break;
        case ZOHW_SOUND_OPTION:
            s.sound[4] = word();
            break;
        case ZOHW_PAD0:
        case ZOHW_PAD1:
            // The token's distance from ZOHW_PAD0 is the port number, so the two token values must
            // stay consecutive.
            s.padOut[token - ZOHW_PAD0] = word();
            break;
        case ZOHW_PAD2:
        case ZOHW_PAD3:
            word();
            break;
        case ZOHW_VIDEO_MODE:
            s.videoMode = integer();
            // Only a height still at 224 is raised, so the order of tokens matters. With 224 set,
            // mode 3 gives 256; a height of 448 read earlier is kept, and a ZOHW_SCREEN_SIZE read
            // later replaces the 256.
            if (s.height == 224 && (s.videoMode == 3 || s.videoMode == 4))
                s.height = 256;
            break;
        case ZOHW_MULTI_PURPOSE_BUFFER:
            s.mpbStart = word();
            s.mpbSize = word();
            s.mpbEnd = word();
            break;
        case ZOHW_DISPLAY_OFFSET:
            s.offsetX = integer();
            s.offsetY = integer();
            break;
        case ZOHW_FACE_PATCH:
            s.facePatch = integer();
            break;
        case ZOHW_DEFAULT_ARCHIVE:
            ps2api.defaultArchiveName = ZoPtr<const char>(word());
            break;
        case ZOHW_SOUND_ARCHIVE:
            ps2api.soundArchiveName = ZoPtr<const char>(word());
            break;
        case ZOHW_TEXTURE_COUNT:
            s.textureCount = integer();
            break;
        case ZOHW_TEXTURE_OPTION:
            s.textureOption = integer();
            break;
        case ZOHW_NO_SOUND:
            // Takes the same four words as ZOHW_SOUND and drops them, so a caller can swap one
            // token for the other without touching the arguments. Whichever of the two comes last
            // decides soundOn.
            for (int i = 0; i < 4; i++)
                word();
            s.soundOn = 0;
            break;
        case 28:
            word();
            word();
            break;
        case ZOHW_PROFILER:
            ZoIopProfiler = integer();
            break;
        case ZOHW_RENDER_TARGETS:
            s.renderTargets = integer();
            break;
        case ZOHW_SCREEN_SIZE:
            s.width = integer();
            s.height = integer();
            break;
        case ZOHW_SWAP_MODE:
            s.swapMode = integer();
            break;
        case ZOHW_RESERVE_STREAM: {
            const int kind = integer();
            const uint32_t out = word();
            // Both arguments have been read by now, so a refused stream still leaves the list at
            // the next token.
            if (s.reservedCount >= ZOHW_MAX_RESERVED_STREAMS) {
                ZO_ERROR("Too many soundstreams reserved maximum = %d", ZOHW_MAX_RESERVED_STREAMS);
                break;
            }
            s.reserved[s.reservedCount++] = {kind, out};
            break;
        }
        case ZOHW_SOUND_STREAMS:
            s.soundStreams = integer();
            break;
        case ZOHW_MATERIAL_COUNT:
            s.materialCount = integer();
            break;
        case ZOHW_DEPTH_BITS:
            s.depthBits = integer();
            break;
        case ZOHW_STREAM_BUFFER_STEREO:
            // The size goes to the services while the list is still being read, before any other
            // stage has run; hw.value is reused by the next such token.
            hw.value = integer();
            ZoServicesHwStart(ZOHW_STAGE_STEREO_BUFFER, &hw);
            break;
        case ZOHW_STREAM_BUFFER_MONO:
            hw.value = integer();
            ZoServicesHwStart(ZOHW_STAGE_MONO_BUFFER, &hw);
            break;
        case ZOHW_STREAM_BUFFER_KIND3:
            hw.value = integer();
            ZoServicesHwStart(ZOHW_STAGE_DATA_BUFFER, &hw);
            break;
        case 40:
            word();
            break;
        default:
            // 1, 2, 3, 13, 27 and anything above 40. The list cannot be read
            // on past a token whose arguments are unknown.
            ZO_ERROR("Unknown token %d in ZoInitHardware", static_cast<int>(token));
            return;
        }
    }
}

// The pool from the engine heap, leaving reserve bytes of it for tracked allocations.
void PoolFromHeap(uint32_t *poolTop, uint32_t *poolEnd, uint32_t reserve) {
    ZoHeapInitLargest();
    // Without an engine heap both figures are 0, which makes the wanted size negative and leads to
    // the failure branch below.
    const uint32_t freeBytes = ps2api.engineHeap ? ZoHeapFreeBytes(ps2api.engineHeap) : 0;
    const uint32_t used = ps2api.engineHeap ? ZoHeapUsedBytes(ps2api.engineHeap) : 0;
    // Bytes already in use count towards the reserve. With 1000000 free, 500 used and a reserve of
    // 100000, the pool gets 1000000 - (100000 + 32 - 500) = 900468 bytes.
    const int64_t wanted = int64_t(freeBytes) - (int64_t(reserve) + 32 - int64_t(used));
    // A reserve the heap cannot leave gives no pool rather than a wrapped size.
    const uint32_t size = wanted > 0 && wanted <= INT32_MAX ? uint32_t(wanted) : 0;
    void *pool = nullptr;
    if (size)
        pool = ZoHeapAllocAligned(ps2api.engineHeap, size, 16);
    if (!pool) {
        ZO_ERROR("ZoInitHardware : Insufficient buffer space");
        *poolTop = *poolEnd = 0;
        return;
    }
    *poolTop = ZoAddr(pool);
    *poolEnd = ZoAddr(pool) + size;
}

// The archive opened at the pool top, which then passes it (16-aligned).
ZoDat *OpenArchive(const char *name, uint32_t *poolTop) {
    // The open advances a local cursor past what it took. A cursor left at 0x100234 makes the new
    // pool top 0x100240.
    uint8_t *cursor = ZoPtr<uint8_t>(*poolTop);
    ZoDat *dat = ZoDatOpen(name, &cursor, nullptr);
    *poolTop = ZoAlignUp(ZoAddr(cursor), 16);
    return dat;
}

} // namespace

int ZoHeapInitLargest() {
    // The heap is made once; later calls return 1 without searching. A failed search leaves
    // heapCreated at 0, so a later call tries again.
    if (ps2api.heapCreated)
        return ps2api.heapCreated;
    // The frame itself, not a local's address: a checked build may keep locals
    // off the stack.
    uint32_t sp = ZoAddr(__builtin_frame_address(0));
    // Rounds the stack pointer up to the 32 MB boundary and steps below the main stack: 0x1FFF000
    // gives 0x2000000 - 0x10000 = 0x1FF0000.
    uint32_t top = ((sp + kMemBoundary - 1) & ~(kMemBoundary - 1)) - kMainStack;
    // With static data ending at 0x400000 and top at 0x1FF0000, the first request is 0x1BF0000 -
    // 0x1000 = 0x1BEF000. The value is signed so that static data reaching past top gives a
    // negative request and the search is skipped.
    int32_t request = static_cast<int32_t>(((top - ZoSysStaticDataEnd()) & ~(kStep - 1)) - kSpare);
    // Keep a little back while searching, so the runtime has room afterwards.
    void *spare = ZoSysAlloc(kSpare);
    void *block = nullptr;
    while (request > 0) {
        block = ZoSysAlloc(static_cast<size_t>(request));
        // This also runs after a successful allocation, so the heap is created 256 bytes smaller
        // than the block: a block of 0x1BEF000 gives a heap of 0x1BEEF00.
        request -= kStep;
        if (block)
            break;
    }
    ZoSysFree(spare);
    if (!block)
        return 0;
    uint32_t cursor = ZoAddr(block);
    ps2api.engineHeap = ZoHeapCreate(&cursor, 0, static_cast<uint32_t>(request));
    ZoMemSetHeap(ps2api.engineHeap);
    ps2api.heapCreated = 1;
    return ps2api.heapCreated;
}

int ZoInitHardware(uint32_t *poolTop, uint32_t *poolEnd, uint32_t heapReserve, ...) {
    ZoApiInit();
    ZoHwSettings s;
    ZoHwStart hw = {&s, poolTop, poolEnd, 0, nullptr};
    // ps2api keeps its values between calls, so names from an earlier start must be replaced
    // before the tokens are read.
    ps2api.defaultArchiveName = "";
    ps2api.soundArchiveName = nullptr;
    va_list ap;
    va_start(ap, heapReserve);
    ReadTokens(s, hw, ap);
    va_end(ap);

    // With a reserve of 0 the caller's own poolTop and poolEnd are used as passed in; otherwise
    // both are overwritten here.
    if (heapReserve)
        PoolFromHeap(poolTop, poolEnd, heapReserve);
    const int zFormat = s.depthBits == 16 ? 0x32 : 0x30;
    ZoServicesHwStart(ZOHW_STAGE_STATE_PACKETS, &hw);
    const int mode = ZoFileInit(s.deviceMode, s.iopReboot, s.discWait);
    // Only two results are reported: -1 stores 1 and -2 stores 0. For any other result the
    // caller's word keeps its old value.
    if (s.discTypeOut && (mode == -1 || mode == -2))
        *ZoPtr<uint32_t>(s.discTypeOut) = mode == -1 ? 1 : 0;
    ZoVideoResetDevices();
    ZoIopLoadModules();
    ZoTimeInit();
    ZoServicesHwStart(ZOHW_STAGE_TIME_BARS, &hw);
    ZoVideoInit(s.width, s.height, 0, zFormat, s.videoMode);
    ZoVideoSetSwapMode(s.swapMode);
    ZoVideoSetMode(s.videoMode);
    ZoVu1LoadDefault();
    ZoTrigInit();
    ZoServicesHwStart(ZOHW_STAGE_RENDERER, &hw);
    ZoVideoSetDisplayOffset(s.offsetX, s.offsetY);
    ZoServicesHwStart(ZOHW_STAGE_TIME_BAR_SET, &hw);
    ZoDat *soundArchive = nullptr;
    // The archive must be opened before the sound stage, which receives it through hw. If none is
    // named, hw.soundArchive stays null.
    if (ps2api.soundArchiveName && ps2api.soundArchiveName[0]) {
        soundArchive = OpenArchive(ps2api.soundArchiveName, poolTop);
        hw.soundArchive = soundArchive;
        ZoServicesHwStart(ZOHW_STAGE_SOUND_ARCHIVE, &hw);
    }
    if (s.soundOn)
        ZoServicesHwStart(ZOHW_STAGE_SOUND, &hw);
    if (ps2api.defaultArchiveName) {
        // When both names match, ignoring case, the archive already open is shared, which spares
        // the pool a second opening.
        ZoDat *dat =
            soundArchive && ZoStrICmp(ps2api.soundArchiveName, ps2api.defaultArchiveName) == 0
                ? soundArchive
                : OpenArchive(ps2api.defaultArchiveName, poolTop);
        if (dat)
            ZoDatSetCurrent(dat);
    }
    for (int port = 0; port < 2; port++) {
        if (!s.padOut[port])
            continue;
        // A port that fails to open stores 0 in the caller's word, and the loop goes on to the
        // next port.
        ZoPad *pad = ZoPadOpen(port, 0);
        *ZoPtr<uint32_t>(s.padOut[port]) = ZoAddr(pad);
        if (!pad)
            ZO_ERROR("Unable to initialise pad library");
    }
    ZoServicesHwStart(ZOHW_STAGE_FONT, &hw);
    bgProcStart();
    // A pool filled exactly to its end passes; only a top beyond the end is reported.
    if (*poolEnd < *poolTop)
        ZO_ERROR("ZoInitHardware : Insufficient buffer space");
    return 1;
}
