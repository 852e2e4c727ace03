/*
 * Tests ZoHeapInitLargest and the start-up call ZoInitHardware with its token list. Each start-up
 * runs in a death-test child, which builds a memory pool, passes a list and then checks the
 * engine's globals, the addresses carved from the pool and the console text. The parent sees only
 * the exit status and standard error, so the child's verdict travels as kOk or kFailed and fatal
 * messages have to be sent to standard error. Since the services take their memory from the pool
 * one after another, comparing addresses also checks the order in which they start.
 */
#include "ps2api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "datfile.h"
#include "fatal_trap.h"
#include "iop_modules.h"
#include "platform/api.h"
#include "platform/machine.h"
#include "ps2video.h"
#include "zoanimbuf.h"
#include "zodat.h"
#include "zodlist.h"
#include "zoheap.h"
#include "zomem.h"
#include "zofxmtl.h"
#include "zomtl.h"
#include "zonormalmap.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zosound.h"
#include "zosysheap_ps2.h"
#include "zotex.h"
#include "zotimebar.h"
#include "zotrig.h"

namespace {

// In a child process: the heap it installs stays for the rest of the run.
TEST(HeapInitLargest, TakesNearlyAllOfTheSystemHeapOnce) {
    auto run = [] {
        hw::SysHeap &sys = hw::Current()->sysheap;
        size_t before = sys.FreeBytes();
        // The second call must also report success, though the heap is already there.
        bool ok = ZoHeapInitLargest() == 1 && ZoHeapInitLargest() == 1;
        size_t left = sys.FreeBytes();
        // 0x1E00000 is 30 MiB, so nearly the whole system heap has to change hands, with less than
        // 8 KiB left.
        ok = ok && left < 8192 && before - left > 0x1E00000;
        void *p = ZoMemAllocFileLine(1000, "t.cpp", 1);
        // A size of 0 means the system heap does not know this block: it came out of the engine's
        // heap.
        ok = ok && p && hw::IsConsoleAddress(p, 1000) && sys.SizeOf(p) == 0;
        // Ends the child at once, without running exit handlers or destructors of static objects
        // over the replaced heap.
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// Every start-up runs in a program of its own (a death-test child): it is
// the first and only start-up there, and its background thread, heap and
// services go with that program.
constexpr int kOk = 10, kFailed = 11;
constexpr uint32_t kPoolSize = 8 << 20;

// The start-up keeps its pool in 32-bit words, so addresses are compared in that width.
uint32_t Addr(const void *p) {
    return uint32_t(reinterpret_cast<uintptr_t>(p));
}

// The start-up moves top upwards as services take memory, while base keeps the starting point for
// the checks. The 256 extra bytes cover what aligning loses: a block at 0x1010 gives a base of
// 0x1100.
struct Pool {
    uint32_t top, end, base;
    Pool() {
        // 256-aligned, so that what the start-up carves does not depend on padding.
        base = (Addr(ZoSysAlloc(kPoolSize + 256)) + 255) & ~255u;
        top = base;
        end = base + kPoolSize;
    }
};

// The console's lines go where the death test reads them.
void ConsoleToStderr() {
    // Text still buffered for the old standard output has to leave before the descriptor is
    // replaced.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// Needs a local bool named ok where it is used. It notes a failure and carries on, so one run of
// the child lists every condition that did not hold.
#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "failed: %s\n", #cond);                                           \
            ok = false;                                                                            \
        }                                                                                          \
    } while (0)

void WriteArchive(const char *name) {
    const zotools::DatBuild dat = zotools::BuildDat({{"readme.txt", {'h', 'i'}, false}});
    zotest::WriteHostFile(name, std::string(dat.bytes.begin(), dat.bytes.end()));
}

TEST(InitHardware, GameListStartsEveryServiceInOrder) {
    auto run = [] {
        zotest::WriteIopModules();
        WriteArchive("tarnevox.dat");
        Pool pool;
        // 77 is a marker value: finding it unchanged later shows that the disc type was never
        // written.
        uint32_t discType = 77, timeBars = 0, pad0 = 0, pad1 = 0;
        zotest::ConsoleCapture console;
        testing::internal::CaptureStdout();
        // After the two pool words and the heap reserve, which is 0 here to use the caller's pool,
        // come tokens, each with its own number of arguments, up to ZOHW_END. A missing or extra
        // argument would shift everything read after it.
        const int r = ZoInitHardware(
            &pool.top, &pool.end, 0, ZOHW_DEVICE_MODE, 0, ZOHW_DEFAULT_ARCHIVE, "TARNEVOX.DAT",
            ZOHW_IOP_REBOOT, 0, ZOHW_PROFILER, 0, ZOHW_SOUND_ARCHIVE, "tarnevox.dat",
            ZOHW_PACKET_BUFFER_SIZE, 0x100000, ZOHW_VIDEO_MODE, 5, ZOHW_SCREEN_SIZE, 512, 224,
            ZOHW_TEXTURE_COUNT, 1538, ZOHW_DISPLAY_OFFSET, 8, 4, ZOHW_FACE_PATCH, 1,
            ZOHW_DISC_TYPE_OUT, &discType, ZOHW_TIME_BAR_SET, &timeBars, 0, ZOHW_SOUND, 0, 300, 0,
            0, ZOHW_SOUND_STREAMS, 4, ZOHW_SOUND_EX, 5, 8191, ZOHW_PAD0, &pad0, ZOHW_PAD1, &pad1,
            ZOHW_STREAM_BUFFER_MONO, 65536, ZOHW_STREAM_BUFFER_KIND3, 204800, ZOHW_SOUND_OPTION, 0,
            ZOHW_END);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string &out = console.text();
        bool ok = r == 1;
        // Only these two module lines go to standard output; the others are looked for in the
        // console text.
        CHECK(printed == "Loaded module libsd\nLoaded module sdrdrv\n");
        // The screen of video mode 5 is twice the height asked for.
        CHECK(ZoVideo.width == 512 && ZoVideo.height == 448 && ZoFrame.videoMode == 5);
        CHECK(ZoFrame.swapMode == 2 && ZoVideo.maxDepth == 0x7FFFFF);
        CHECK(discType == 77); // device mode 0 leaves it
        CHECK(timeBars > 0 && ZoTimeBarGetSet(int(timeBars)) != nullptr);
        // The pool in the order of the start-up: textures, the packet
        // buffer at 256, the joint buffer, then the one archive.
        void *packets = nullptr;
        int packetBytes = 0;
        ZoRndrPacketBufferGet(&packets, &packetBytes);
        // 1538 textures at 224 bytes make 344512, which rounds up to 344576, the next multiple of
        // 256.
        const uint32_t packetStart = (pool.base + 1538 * 224 + 255) & ~255u;
        // The buffer is twice the 0x100000 asked for, so the token gives the size of one half.
        CHECK(Addr(packets) == packetStart && packetBytes == 0x200000);
        CHECK(ZoQFntDefault && Addr(ZoQFntDefault) >= packetStart + 0x200000);
        // The display lists' default material after the renderer's tables.
        CHECK(Addr(ZoDListPS2DefaultMtl()) > Addr(ZoQFntDefault));
        CHECK(Addr(ZoAnimDefaultBuffer) > Addr(ZoDListPS2DefaultMtl()));
        ZoDat *current = ZoDatGetCurrent();
        // The list names the archive once in capitals and once in small letters, and both must
        // lead to the same open archive.
        CHECK(current && ZoSoundGetArchive() == current);
        CHECK(Addr(current) > Addr(ZoAnimDefaultBuffer) && Addr(current) < pool.top);
        CHECK(pool.top % 16 == 0 && pool.top <= pool.end);
        // Sound asked for, its module missing: the four music voices and
        // the sizes set while the list was read.
        CHECK(ZoSoundVoiceCount() == 4 && ZoSoundGetVoice(0)->iopSize == 65536);
        // The voices exist although the sound service itself did not come up.
        CHECK(!ZoSoundInitialised());
        CHECK(pad0 != 0 && pad1 != 0 && pad0 != pad1);
        CHECK(ZoRndrEffectTarget(0) && ZoRndrEffectTarget(18));
        CHECK(ZoNormalMapPaletteTexture() > 0 && ZoFxMtlScreenTexture() > 0);
        // 33 rows at a height of 448; the default screen of 224 lines in the next test has 17.
        CHECK(ZoRndrWobbleRows() == 33);
        const char *const inOrder[] = {
            "Loaded module sio2man\n",
            "Loaded module padman\n",
            "scePadInit result 1\n",
            "Loaded module mcman\n",
            "Loaded module mcserv\n",
            "sceMcInit result",
            "Can't load module zosnd3d.irx - sound services will be denied\n"};
        // Each search begins where the previous line was found, so a line that appears too early
        // counts as missing. Other output in between is allowed.
        size_t at = 0;
        for (const char *line : inOrder) {
            const size_t found = out.find(line, at);
            if (found == std::string::npos) {
                std::fprintf(stderr, "missing or out of order: %s", line);
                ok = false;
            } else {
                at = found;
            }
        }
        // The console text is captured, so without this a failing child would not show what the
        // start-up said.
        if (!ok)
            std::fprintf(stderr, "%s", out.c_str());
        hw::Exit(ok ? kOk : kFailed);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(kOk), "");
}

TEST(InitHardware, EmptyListGivesTheDefaults) {
    auto run = [] {
        zotest::WriteIopModules();
        Pool pool;
        zotest::ConsoleCapture console;
        bool ok = ZoInitHardware(&pool.top, &pool.end, 0, ZOHW_END) == 1;
        CHECK(ZoVideo.width == 640 && ZoVideo.height == 224);
        CHECK(ZoFrame.videoMode == 2 && ZoFrame.swapMode == 2);
        CHECK(ZoVideo.maxDepth == 0x7FFFFF); // the 32-bit depth format
        void *packets = nullptr;
        int packetBytes = 0;
        ZoRndrPacketBufferGet(&packets, &packetBytes);
        // The default of 1024 textures takes 229376 bytes, already a multiple of 256, so the
        // packet buffer follows without a gap.
        CHECK(Addr(packets) == pool.base + 1024 * 224 && packetBytes == 0x400000);
        CHECK(ZoSoundVoiceCount() == 0);
        CHECK(ZoDatGetCurrent() == nullptr); // "" opens nothing
        CHECK(ZoRndrWobbleRows() == 17);
        if (!ok)
            std::fprintf(stderr, "%s", console.text().c_str());
        hw::Exit(ok ? kOk : kFailed);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(kOk), "");
}

TEST(InitHardware, AHeapReserveCarvesThePoolFromTheEngineHeap) {
    auto run = [] {
        zotest::WriteIopModules();
        zotest::ConsoleCapture console;
        // With a reserve given, these two words are results: the start-up makes the pool itself
        // and stores its limits here.
        uint32_t top = 0, end = 0;
        bool ok = ZoInitHardware(&top, &end, 0x100000, ZOHW_END) == 1;
        CHECK(top % 16 == 0 && top < end);
        CHECK(hw::IsConsoleAddress(reinterpret_cast<void *>(uintptr_t(top)), end - top));
        // The lower limit is 16 MiB, while the reserve kept back is 1 MiB.
        CHECK(end - top > 16u << 20); // most of the machine's memory
        // What was kept back still serves tracked allocations.
        void *p = ZO_MALLOC(0x80000);
        CHECK(p != nullptr);
        hw::Exit(ok ? kOk : kFailed);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(kOk), "");
}

TEST(InitHardware, AReserveLargerThanTheHeapIsFatal) {
    auto run = [] {
        // EXPECT_EXIT matches its pattern against standard error only.
        ConsoleToStderr();
        uint32_t top = 0, end = 0;
        // Asks to keep 1 GiB back, so nothing can remain for a pool.
        ZoInitHardware(&top, &end, 0x40000000, ZOHW_END);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(hw::kTrapExitStatus),
                "ZoInitHardware : Insufficient buffer space");
}

TEST(InitHardware, ScreenSizeAndVideoModeTokens) {
    struct Case {
        uint32_t first, a, b, second, c, d;
        // The expected result. A height of 224 is treated as not chosen, so video mode 3 turns it
        // into 256, while 240 stays. In the last case the size comes after the mode and its 200 is
        // kept.
        int height;
    };
    // 18 after 31 keeps any height but 224; 31 after 18 wins.
    const Case cases[] = {
        {ZOHW_SCREEN_SIZE, 640, 240, ZOHW_VIDEO_MODE, 3, 0, 240},
        {ZOHW_SCREEN_SIZE, 640, 224, ZOHW_VIDEO_MODE, 3, 0, 256},
        {ZOHW_VIDEO_MODE, 3, ZOHW_SCREEN_SIZE, 640, 200, 0, 200},
    };
    for (const Case &c : cases) {
        auto run = [&c] {
            zotest::WriteIopModules();
            Pool pool;
            zotest::ConsoleCapture console;
            if (c.first == ZOHW_SCREEN_SIZE)
                ZoInitHardware(&pool.top, &pool.end, 0, c.first, c.a, c.b, c.second, c.c,
                               ZOHW_DEPTH_BITS, 16, ZOHW_END);
            else
                ZoInitHardware(&pool.top, &pool.end, 0, c.first, c.a, c.b, c.second, c.c,
                               ZOHW_DEPTH_BITS, 16, ZOHW_END);
            // A depth of 16 bits gives a maximum of 0x7FFF, against 0x7FFFFF in the tests that
            // leave the depth alone.
            hw::Exit(ZoVideo.height == c.height && ZoVideo.maxDepth == 0x7FFF ? kOk : kFailed);
        };
        EXPECT_EXIT(run(), testing::ExitedWithCode(kOk), "") << c.height;
    }
}

TEST(InitHardware, RejectedTokensAreFatal) {
    // Each number gets a child of its own, because the first one refused ends the program.
    for (uint32_t token : {1u, 2u, 3u, 13u, 27u, 41u}) {
        auto run = [token] {
            ConsoleToStderr();
            Pool pool;
            ZoInitHardware(&pool.top, &pool.end, 0, token, 0, ZOHW_END);
        };
        EXPECT_EXIT(run(), testing::ExitedWithCode(hw::kTrapExitStatus),
                    "Unknown token " + std::to_string(token) + " in ZoInitHardware")
            << token;
    }
}

TEST(InitHardware, ReservedStreamsAreMadeLastTokenFirst) {
    auto run = [] {
        zotest::WriteIopModules();
        zotest::ConsoleCapture console;
        Pool pool;
        // Ids are given from the end of the list: data gets 0, the pair takes 1 and 2, and mono
        // gets 3. That makes 4 voices, with no music voices added.
        int mono = -1, pair = -1, data = -1;
        ZoInitHardware(&pool.top, &pool.end, 0, ZOHW_RESERVE_STREAM, 0, &mono, ZOHW_RESERVE_STREAM,
                       1, &pair, ZOHW_RESERVE_STREAM, 3, &data, ZOHW_SOUND, 0, 0, 0, 0, ZOHW_END);
        // The music voices come only when nothing was reserved before.
        const bool ok = data == 0 && pair == 1 && mono == 3 && ZoSoundVoiceCount() == 4;
        hw::Exit(ok ? kOk : kFailed);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(kOk), "");
}

TEST(InitHardware, AReservedStreamNeedsAnInt) {
    auto run = [] {
        ConsoleToStderr();
        zotest::WriteIopModules();
        Pool pool;
        ZoInitHardware(&pool.top, &pool.end, 0, ZOHW_RESERVE_STREAM, 0, nullptr, ZOHW_SOUND, 0, 0,
                       0, 0, ZOHW_END);
    };
    // The pattern is a regular expression, so the asterisk of the message has to be escaped.
    EXPECT_EXIT(run(), testing::ExitedWithCode(hw::kTrapExitStatus),
                "You must provide a \\*int to receive the stream ID");
}

TEST(InitHardware, ANinthReservedStreamIsFatal) {
    auto run = [] {
        ConsoleToStderr();
        Pool pool;
        int id[9];
        // All nine have a valid place for their id, so it is the count that sets off the error,
        // not a null pointer.
        ZoInitHardware(&pool.top, &pool.end, 0, 33, 0, &id[0], 33, 0, &id[1], 33, 0, &id[2], 33, 0,
                       &id[3], 33, 0, &id[4], 33, 0, &id[5], 33, 0, &id[6], 33, 0, &id[7], 33, 0,
                       &id[8], ZOHW_END);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(hw::kTrapExitStatus),
                "Too many soundstreams reserved maximum = 8");
}

// What the renderer takes from a 256-aligned pool top.
uint32_t RendererTake(int halfSize) {
    // Repeats by hand what the renderer needs before it: trigonometry, video, textures and
    // materials. The difference in top across ZoRndrInit alone is then its share of a pool. The
    // start is aligned to 256 as in the real start-up, because padding would otherwise change the
    // result.
    Pool scratch;
    ZoTrigInit();
    ZoVideoInit(640, 224, 0, 0x30, 2);
    ZoTexInit(&scratch.top, 64);
    ZoMtlReset();
    scratch.top = (scratch.top + 255) & ~255u;
    const uint32_t start = scratch.top;
    ZoRndrInit(halfSize, &scratch.top, scratch.end);
    ZoQFntShutdown(); // the start-up makes the default font again
    return scratch.top - start;
}

TEST(InitHardware, MultiPurposeBufferMustEndAboveItsItems) {
    // With 0 to spare the limit equals the end of the items and is refused; 16 bytes more are
    // accepted. The limit therefore has to lie strictly above the items.
    for (int spare : {0, 16}) {
        auto run = [spare] {
            ConsoleToStderr();
            zotest::WriteIopModules();
            // The half size must match the packet buffer size passed below, or the measured amount
            // would not fit that start-up.
            const uint32_t taken = RendererTake(0x10000);
            Pool pool;
            uint32_t start = 0, end = 0;
            ZoInitHardware(&pool.top, &pool.end, 0, ZOHW_PACKET_BUFFER_SIZE, 0x10000,
                           ZOHW_MULTI_PURPOSE_BUFFER, &start, taken + spare, &end, ZOHW_END);
            // The items end at the end word; the caller's part follows up to the limit.
            const bool ok = start == pool.base + 1024 * 224 && end == start + taken &&
                            Addr(ZoAnimDefaultBuffer) >= start + taken + spare;
            hw::Exit(ok ? kOk : kFailed);
        };
        if (spare)
            EXPECT_EXIT(run(), testing::ExitedWithCode(kOk), "");
        else
            EXPECT_EXIT(run(), testing::ExitedWithCode(hw::kTrapExitStatus),
                        "MultiPurposeBuffer is smaller than items it contains");
    }
}

TEST(InitHardware, ThePoolOverflowIsFoundAtTheEnd) {
    auto run = [] {
        zotest::WriteIopModules();
        // Every service takes its tables past the pool's end (inside the
        // block behind it); the start-up goes on to its last check.
        Pool pool;
        // Only the limit shrinks, to 4 KiB. The block behind it is still 8 MiB, so writing past
        // the limit stays within allocated memory.
        pool.end = pool.base + 0x1000;
        // Counts fatal errors and lets the child go on, which the start-up needs in order to reach
        // its last check.
        zotest::FatalTrap trap;
        zotest::ConsoleCapture console;
        ZoInitHardware(&pool.top, &pool.end, 0, ZOHW_END);
        const std::string &out = console.text();
        const std::string last = "ZoInitHardware : Insufficient buffer space";
        // The message must be the last thing on the console, with only spaces and newlines after
        // it. An earlier report of the same error would not be enough.
        const bool ok =
            trap.count() >= 1 && out.rfind(last) != std::string::npos &&
            out.find_first_not_of(" \n", out.rfind(last) + last.size()) == std::string::npos;
        if (!ok)
            std::fprintf(stderr, "%s", out.c_str());
        hw::Exit(ok ? kOk : kFailed);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(kOk), "");
}

} // namespace
