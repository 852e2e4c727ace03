/*
 * Drives the video, vertical blank, timer and screen capture code on an emulated machine whose
 * clock advances when the tests spend cycles, poll or wait. The Video fixture sets up a small 64
 * by 32 display, and the tests compare engine state, emulated registers and video memory with
 * values worked out by hand. Callbacks given to the engine are plain function pointers without
 * captures, so they report through the globals order, waits and alarms, which each test using them
 * resets first. The Capture fixture adds a host file device and a known picture in both buffers,
 * then checks the BMP and AVI files byte by byte.
 */
#include "ps2video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fatal_trap.h"
#include "golden.h"
#include "platform/machine.h"
#include "ps2dma.h"
#include "ps2txtr.h"
#include "vu1man.h"
#include "zoapi.h"
#include "zorndr_vu1.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zogscn.h"
#include "zoviewport.h"
#include "zosysheap_ps2.h"

namespace {

// One emulated second in the cycles that Spend takes, so kSecond / 4 is a quarter of a second and
// one sixtieth is 2,457,600 cycles.
constexpr uint64_t kSecond = 147456000;

// A display set up in video mode 2 on a small screen; everything it
// installed is removed again.
class Video : public testing::Test {
  protected:
    void SetUp() override {
        // The video set-up comes last, after the engine and its clock have been started again.
        // Tests that need another mode call ZoVideoInit a second time on top of this one.
        ZoApiInit();
        ZoTimeInit();
        ZoVideoInit(64, 32, 0, 0, 2);
    }
    void TearDown() override {
        // The swap mode outlives a new ZoVideoInit, so it is put back to 2 by hand; otherwise a
        // test that chose mode 4 would slow the frames of the next one. Handlers and timers go
        // before the engine is started again.
        ZoVideoSwapModeHw(2);
        ZoVideoRemoveHandlers();
        ZoTimerRemove(0);
        ZoTimerRemove(1);
        ZoApiInit();
    }
    static hw::GsMemory &Vram() { return hw::Current()->gs.memory(); }
};

TEST_F(Video, FramesRunInVirtualTimeAtTheFieldRate) {
    float first = 0;
    for (int i = 0; i < 300; i++) {
        // Each Begin must be matched by an End, and End returns the frame's time in seconds. The
        // tolerance of 1.2 ms is far below one field of 16.7 ms, so a single missed or doubled
        // blank fails the check.
        ZoFrameBegin();
        const float t = ZoFrameEnd();
        if (i == 0)
            first = t;
        else
            EXPECT_NEAR(t, 1.0f / 60.0f, 0.0012f) << "frame " << i;
    }
    EXPECT_GT(first, 0.0f); // measured from the time base
    EXPECT_LE(first, 0.1f);
    EXPECT_EQ(ZoFrame.frameCount, 300u);
    EXPECT_EQ(ZoVideo.swapCounter, 300u);
}

// The same frames on every run: after the same set-up, every frame takes the
// same blanks and the same time (to the microsecond the clock is read in).
TEST_F(Video, FramesRepeatAfterTheSameSetUp) {
    std::vector<float> times[2];
    std::vector<int> blanks[2];
    for (int run = 0; run < 2; run++) {
        // Both runs repeat the whole set-up, so that neither inherits counters or a clock phase
        // from the other. Swap mode 4 is chosen after it and holds each picture for two blanks,
        // which is why the last frame takes about 1/30 s.
        ZoApiInit();
        ZoTimeInit();
        ZoVideoInit(64, 32, 0, 0, 2);
        ZoVideoSetSwapMode(4);
        for (int i = 0; i < 40; i++) {
            // The blank count is read before the frame opens, so the difference covers every blank
            // the frame waited for. These counts must match exactly, while the times may differ by
            // two microseconds.
            const int before = ZoVideoVBlankCount;
            ZoFrameBegin();
            times[run].push_back(ZoFrameEnd());
            blanks[run].push_back(ZoVideoVBlankCount - before);
        }
    }
    EXPECT_EQ(blanks[0], blanks[1]);
    for (size_t i = 1; i < times[0].size(); i++) // the first measures from the time base
        EXPECT_NEAR(times[0][i], times[1][i], 0.000002f) << "frame " << i;
    EXPECT_NEAR(times[0].back(), 1.0f / 30.0f, 0.002f);
}

TEST_F(Video, ALongFrameIsClampedToATenth) {
    ZoFrameBegin();
    ZoFrameEnd();
    ZoFrameBegin();
    // A quarter of a second passes inside the open frame. End must report 0.1 instead of 0.25, and
    // ZoFrameGetDelta must hand out the same clamped value.
    hw::kernel::Spend(kSecond / 4);
    EXPECT_FLOAT_EQ(ZoFrameEnd(), 0.1f);
    EXPECT_FLOAT_EQ(ZoFrameGetDelta(), 0.1f);
}

TEST_F(Video, FramesOutOfOrderAreFatal) {
    // With the trap in place a fatal error is counted and control comes back, which lets one test
    // provoke two of them.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    ZoFrameBegin();
    ZoFrameBegin();
    EXPECT_NE(out.text().find("ZoFrameBegin called twice without closing previous call with "
                              "ZoFrameEnd."),
              std::string::npos);
    // Starting the engine again forgets the frame left open above. Without this the End below
    // would close that frame and raise no error.
    ZoApiInit();
    ZoFrameEnd();
    EXPECT_NE(out.text().find("ZoFrameEnd called without first calling ZoFrameBegin."),
              std::string::npos);
    EXPECT_EQ(trap.count(), 2);
}

TEST_F(Video, FrameModeLayoutOfVideoMemory) {
    ZoVideoInit(512, 224, 0, 0, 5);
    EXPECT_EQ(ZoVideo.height, 448);
    // Pages are 64 pixels wide, and 64 lines high at 16 bits or 32 at 32 bits. Buffer 0 is 16-bit:
    // 8 x 7 = 56 pages. Buffer 1 is 32-bit: 8 x 14 = 112 pages, so depth starts at 56 + 112 = 168.
    EXPECT_EQ(ZoVideo.buf1Page, 56u);
    EXPECT_EQ(ZoVideo.depthPage, 168u);
    uint32_t block = 0, bytes = 0;
    ZoVideoGetFreeVram(&block, &bytes);
    // Depth takes another 112 pages and ends at page 280, which is block 280 x 32 = 8960. Of the
    // 16384 blocks in 4 MB, 7424 remain, and at 256 bytes each that makes 1900544 bytes.
    EXPECT_EQ(block, 8960u);
    EXPECT_EQ(bytes, 1900544u);
    // Either result may be left out: null pointers must be accepted.
    ZoVideoGetFreeVram(nullptr, nullptr);
    EXPECT_EQ(ZoVideoGetDepthPage(), 168);
    ZoVideoInit(64, 32, 0, 0x32, 2);
    EXPECT_EQ(ZoVideo.maxDepth, 0x7FFFu);
    EXPECT_EQ(ZoVideo.depthPsm, 0x30);
}

TEST_F(Video, ASwapModeChosenBeforeTheSetUpStays) {
    // Init must keep a mode picked earlier, so callers may choose it before or after the set-up.
    ZoVideoSetSwapMode(4);
    ZoVideoInit(64, 32, 0, 0, 2);
    EXPECT_EQ(ZoVideo.hwSwapMode, 4);
}

TEST_F(Video, DrawingBlocksAndDisplayRecordsPointAtTheirBuffers) {
    ZoVideoInit(512, 224, 0, 0, 5);
    for (int n = 0; n < 2; n++) {
        const ZoVideoDrawBlock &b = ZoVideoDraw[n];
        // The tag announces 16 loops of one register and marks the end of the packet with bit 15.
        // Descriptor 0xE means address-and-data, so each following pair holds a value and then the
        // register it goes to.
        EXPECT_EQ(b.giftag[0], 16u | 1u << 15 | 1ull << 60);
        EXPECT_EQ(b.giftag[1], 0xEu);
        const uint64_t page = n ? 56 : 0, psm = n ? 0 : 2; // block 0: the 16-bit display buffer
        // FRAME holds the base page in its low bits, the width in units of 64 pixels from bit 16
        // (8 for 512) and the pixel format from bit 24. Registers 0x4C and 0x4D are the same
        // setting for drawing contexts 1 and 2.
        EXPECT_EQ(b.ctx1[0], page | 8ull << 16 | psm << 24);
        EXPECT_EQ(b.ctx1[1], 0x4Cu);
        EXPECT_EQ(b.ctx2[0], b.ctx1[0]);
        EXPECT_EQ(b.ctx2[1], 0x4Du);
        EXPECT_EQ(b.ctx1[2] & 0x1FF, 168u); // the one depth buffer
        EXPECT_EQ(ZoVideoDisp[n][2] & 0x1FF, page);
        EXPECT_EQ(ZoVideoDisp[n][0] & 0xFF01, 0x8001u); // both circuits, equal weight
        // Bit 43 is the unit of the start line in DISPFB and bit 44 the unit of the height in
        // DISPLAY. One circuit therefore reads one line lower than the other and shows one line
        // fewer, so both end on the same buffer line.
        EXPECT_EQ(ZoVideoDisp[n][5], ZoVideoDisp[n][2] + (1ull << 43));
        EXPECT_EQ(ZoVideoDisp[n][6], ZoVideoDisp[n][3] - (1ull << 44));
    }
    uint8_t pair[16];
    EXPECT_EQ(ZoVideoCopyDrawFrame(pair), pair + 16);
    EXPECT_EQ(std::memcmp(pair, ZoVideoDraw[1].ctx1, 16), 0); // frame modes always draw into 1
    int32_t viewport[16];
    ZoVideoFillViewport(viewport);
    // Coordinates carry four fraction bits, hence the factor 16, and the picture is centred on
    // 2048. For 512 x 448 the corner is 2048 - 256 = 1792 across and 2048 - 224 = 1824 down.
    EXPECT_EQ(viewport[0], (2048 - 256) * 16);
    EXPECT_EQ(viewport[1], (2048 - 224) * 16);
    EXPECT_EQ(viewport[2], 512 * 16);
    EXPECT_EQ(viewport[3], 448 * 16);
    float depth;
    // The fifth slot holds the bits of a float in an integer array, so it is copied out instead of
    // converted.
    std::memcpy(&depth, &viewport[4], 4);
    EXPECT_FLOAT_EQ(depth, float(0x7FFFFF));
}

// In the frame modes the engine draws into buffer 1 and the swap copies it,
// dithered to 16 bits, into buffer 0, which is shown.
// The screen's buffers are whole 64-pixel pages wide: a 480-wide screen is
// read as a texture with 8 pages a row, not 7.
TEST_F(Video, AVideoBufferIsReadWithTheFramesPageWidth) {
    // The width is rounded up to whole pages: 480 / 64 = 7.5 becomes 8, the same as for 512.
    // Rounding down would make each texture row start too early and shear the picture.
    for (const auto &[width, pages] : {std::pair{640, 10u}, {512, 8u}, {480, 8u}}) {
        ZoVideoInit(width, 224, 0, 0, 5);
        alignas(16) uint8_t packet[64] = {};
        const uint8_t *end = static_cast<uint8_t *>(ZoTexWriteFrameTex0(packet, -1));
        ASSERT_EQ(end - packet, 48);
        uint64_t tex0 = 0, reg = 0;
        // The value lies 16 bytes into the packet and its register number 8 bytes further on. The
        // texture's page width sits in bits 14 to 19 of TEX0.
        std::memcpy(&tex0, packet + 16, 8);
        std::memcpy(&reg, packet + 24, 8);
        EXPECT_EQ(reg, 0x06u); // TEX0_1
        EXPECT_EQ((tex0 >> 14) & 0x3F, pages) << width;
    }
}

TEST_F(Video, FrameModeSwapPresentsTheDrawingBuffer) {
    ZoVideoInit(64, 32, 0, 0, 5);
    // Mode 5 doubles the 32 lines asked for, so 64 rows are filled. Red follows x and green
    // follows y, which makes a shifted or swapped pixel visible. A page number times 32 gives the
    // block address WritePixel takes.
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++)
            Vram().WritePixel(0, ZoVideo.buf1Page * 32, 1, x, y,
                              (x * 4) | (y * 4) << 8 | 0x80u << 16);
    ZoVideoSwap(1);
    int far = 0;
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) {
            // Format 2 packs five bits a channel, so each is shifted up by 3 to compare it with 8
            // bits. At x = 63 red 252 is stored undithered as 31 and comes back as 248. The margin
            // of 8 covers this rounding and the dither.
            const uint32_t v = Vram().ReadPixel(2, 0, 1, x, y);
            const int r = int(v & 31) << 3, g = int((v >> 5) & 31) << 3,
                      b = int((v >> 10) & 31) << 3;
            far += std::abs(r - int(x * 4)) > 8 || std::abs(g - int(y * 4)) > 8 ||
                   std::abs(b - 0x80) > 8;
        }
    EXPECT_EQ(far, 0);
}

TEST_F(Video, ClearFillsAllOfVideoMemory) {
    ZoVideoClearVram(10, 20, 30);
    const hw::GsMemory &m = Vram();
    size_t wrong = 0;
    // Red is the lowest byte, so 10, 20, 30 reads as 0x1E140A. The mask leaves the top byte
    // unchecked.
    for (uint32_t a = 0; a < hw::kGsMemSize / 4; a++)
        wrong += (m.Word(a) & 0xFFFFFF) != 0x1E140A;
    EXPECT_EQ(wrong, 0u);
}

// Lines between swaps count across the timer's wrap.
TEST_F(Video, LinesSinceSwapCountAcrossTheWrap) {
    const uint32_t now = ZoTimerRead(1);
    // Adding 65000 modulo 65536 puts the last swap 536 counts behind the present one: (now - last)
    // & 0xFFFF = 536. A plain subtraction would give a large negative number or a wrong count. One
    // more line may pass before the call, hence 537.
    ZoVideo.lastSwapCount = (now + 65000) & 0xFFFF;
    const int lines = ZoVideoLinesSinceSwap();
    EXPECT_GE(lines, 536);
    EXPECT_LE(lines, 537);
}

// Tags of the blank callbacks in the order they ran. Blanks run them while a test waits, so a test
// clears the list before it adds its nodes.
std::vector<int> order;
int Call(int tag, int result) {
    order.push_back(tag);
    return result;
}

TEST_F(Video, CallbacksRunInPriorityOrder) {
    order.clear();
    // The last member is the priority, and lower numbers run first. The nodes a and c share
    // priority 5 and must keep the order they were added in, which gives 2, 1, 3.
    ZoVBlankCallback a{nullptr, nullptr, [] { return Call(1, 0); }, 5};
    ZoVBlankCallback b{nullptr, nullptr, [] { return Call(2, 0); }, 1};
    ZoVBlankCallback c{nullptr, nullptr, [] { return Call(3, 0); }, 5};
    ZoVBlankStartAdd(&a);
    ZoVBlankStartAdd(&b);
    ZoVBlankStartAdd(&c);
    hw::kernel::WaitVsync();
    hw::kernel::Poll();
    // The nodes are linked into the engine's list and live on this stack frame, so they have to be
    // taken out before the test returns.
    ZoVBlankStartRemove(&b);
    ZoVBlankStartRemove(&a);
    ZoVBlankStartRemove(&c);
    ASSERT_GE(order.size(), 3u);
    // The list may hold more than one blank's worth of tags, so the comparison covers just the
    // first three.
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{2, 1, 3}));
}

TEST_F(Video, ACallbackReturningOneStopsTheWalk) {
    order.clear();
    // This node has the lower priority number but is added second, so it runs first because of its
    // priority. Its result of 1 ends the walk, and tag 2 must not appear in any blank.
    ZoVBlankCallback a{nullptr, nullptr, [] { return Call(1, 1); }, 0};
    ZoVBlankCallback b{nullptr, nullptr, [] { return Call(2, 0); }, 1};
    ZoVBlankEndAdd(&b);
    ZoVBlankEndAdd(&a);
    const int blanks = ZoVideoVBlankCount;
    while (ZoVideoVBlankCount < blanks + 2)
        hw::kernel::Poll();
    ZoVBlankEndRemove(&a);
    ZoVBlankEndRemove(&b);
    ASSERT_FALSE(order.empty());
    for (int tag : order)
        EXPECT_EQ(tag, 1);
}

TEST_F(Video, TheLockNestsAndMasksBothBlanks) {
    // Two locks need two unlocks. The tenth of a second spent after the first unlock spans about
    // six fields, yet the blank count must stand still until the second unlock.
    ZoVBlankLock();
    ZoVBlankLock();
    ZoVBlankUnlock();
    const int blanks = ZoVideoVBlankCount;
    hw::kernel::Spend(kSecond / 10);
    EXPECT_EQ(ZoVideoVBlankCount, blanks);
    ZoVBlankUnlock();
    hw::kernel::Spend(kSecond / 10);
    EXPECT_GT(ZoVideoVBlankCount, blanks);
}

int waits[2];
TEST_F(Video, WaitCallbacksKeepOneSavedPair) {
    waits[0] = waits[1] = 0;
    // The second push saves the first pair and makes the second current. The pop brings the first
    // back, so the run raises waits[0] and leaves waits[1] at 0.
    ZoVideoPushWaitCallback([](void *u) { ++*static_cast<int *>(u); }, &waits[0]);
    ZoVideoPushWaitCallback([](void *u) { ++*static_cast<int *>(u); }, &waits[1]);
    ZoVideoPopWaitCallback();
    ZoVideoRunWaitCallback();
    EXPECT_EQ(waits[0], 1);
    EXPECT_EQ(waits[1], 0);
    ZoVideoPushWaitCallback(nullptr, nullptr);
    ZoVideoPopWaitCallback();
    // Ends the test with the null callback as the current one, so no later wait calls into this
    // test.
    ZoVideoPushWaitCallback(nullptr, nullptr);
}

TEST_F(Video, WaitCallbacksDoNothingInsideABlank) {
    waits[0] = 0;
    ZoVideoPushWaitCallback([](void *u) { ++*static_cast<int *>(u); }, &waits[0]);
    order.clear();
    ZoVBlankCallback node{nullptr, nullptr,
                          [] {
                              // Inside a blank the wait callback must be skipped, so waits[0]
                              // stays 0. The tag recorded is the in-blank flag itself: two blanks
                              // give 1, 1, and the flag is back at 0 outside.
                              ZoVideoRunWaitCallback();
                              return Call(ZoVideoInVBlank(), 0);
                          },
                          0};
    ZoVBlankStartAdd(&node);
    const int blanks = ZoVideoVBlankCount;
    while (ZoVideoVBlankCount < blanks + 2)
        hw::kernel::Poll();
    ZoVBlankStartRemove(&node);
    EXPECT_EQ(order, (std::vector<int>{1, 1}));
    ZoVideoPopWaitCallback();
    EXPECT_EQ(waits[0], 0);
    EXPECT_EQ(ZoVideoInVBlank(), 0);
}

TEST_F(Video, BlankEndSwapsWhileSwitchedOn) {
    // Switching on twice is allowed and reports 1 both times. The single End below must still
    // switch it off.
    ASSERT_EQ(ZoVideoSwapOnVBlankBegin(), 1);
    EXPECT_EQ(ZoVideoSwapOnVBlankBegin(), 1);
    const uint32_t swaps = ZoVideo.swapCounter;
    const int blanks = ZoVideoVBlankCount;
    while (ZoVideoVBlankCount < blanks + 6)
        hw::kernel::Poll();
    ZoVideoSwapOnVBlankEnd();
    // Six blanks pass but five swaps are enough, which leaves room for the one at either edge of
    // the loop.
    EXPECT_GE(ZoVideo.swapCounter - swaps, 5u);
    const uint32_t after = ZoVideo.swapCounter;
    const int later = ZoVideoVBlankCount;
    while (ZoVideoVBlankCount < later + 3)
        hw::kernel::Poll();
    EXPECT_EQ(ZoVideo.swapCounter, after);
}

TEST_F(Video, SwapNotLeavesTheDisplayAlone) {
    zotest::ConsoleCapture out;
    const uint32_t swaps = ZoVideo.swapCounter;
    // Swapping with 0 still returns 1, so the return value does not tell whether a picture was
    // presented; the swap counter does.
    EXPECT_EQ(ZoVideoSwap(0), 1);
    EXPECT_EQ(ZoVideo.swapCounter, swaps);
    EXPECT_NE(out.text().find("swap not"), std::string::npos);
}

TEST_F(Video, DefaultMicroprogramsLoadInOrder) {
    zotest::ConsoleCapture out;
    ZoVu1LoadDefault();
    // The upload runs by DMA. Micro memory and the VIF registers hold their final values once the
    // channel is idle, so nothing is checked before that.
    while (ZoDmaVif1Poll()) {
    }
    int qwc[2];
    const void *first = ZoVu1DefaultChain(0, &qwc[0]);
    const void *second = ZoVu1DefaultChain(1, &qwc[1]);
    EXPECT_EQ(qwc[0], 350);
    EXPECT_EQ(qwc[1], 284);
    EXPECT_EQ(ZoDmaPrevVif1Chain, first);
    EXPECT_EQ(ZoDmaLastVif1Chain, second);
    // These two registers set up double buffering in VU1 data memory: one buffer starts at 0x100
    // and the other at 0x100 + 0x180 = 0x280. Two buffers of 0x180 quadwords end exactly at 0x400,
    // the size of that memory.
    EXPECT_EQ(hw::IoRead32(hw::kVif1RegBase + hw::kVifBase), 0x100u);
    EXPECT_EQ(hw::IoRead32(hw::kVif1RegBase + hw::kVifOfst), 0x180u);
    // They are the renderer's start-up programs: each region names its block.
    const auto *micro = reinterpret_cast<const uint32_t *>(hw::Current()->vu1.MicroMemory());
    EXPECT_EQ(micro[0], ZORNDR_PROGRAM_MARK);
    EXPECT_EQ(micro[1], uint32_t(ZORNDR_PROGRAM_DEFAULT_LOWER));
    // An instruction is 64 bits, or two of these words, so an instruction address is doubled to
    // index the array.
    EXPECT_EQ(micro[2 * ZORNDR_PROGRAM_UPPER], ZORNDR_PROGRAM_MARK);
    EXPECT_EQ(micro[2 * ZORNDR_PROGRAM_UPPER + 1], uint32_t(ZORNDR_PROGRAM_DEFAULT_UPPER));
    EXPECT_NE(out.text().find("Loaded default mpg"), std::string::npos);
    EXPECT_EQ(out.text().find("VIF"), std::string::npos) << out.text();
}

// The dumps read what a program left in the registers, one line each.
TEST_F(Video, RegisterDumpsShowWhatAProgramLeft) {
    constexpr uint32_t kAt = 0x7F8; // clear of every engine program
    // Registers a throwaway program, runs it once to fill one float and one integer register with
    // known values, and removes it again.
    const auto leave = [](float f, uint32_t i) {
        hw::vu1::RegisterProgram(kAt, [f, i](hw::Vu1::Context &c) {
            const float v[4] = {1.5f * f, -2.0f * f, 0.25f * f, 8.0f * f};
            std::memcpy(c.Vf(7), v, sizeof v);
            c.ViQword(3)[0] = i;
        });
        hw::Current()->vu1.Start(kAt, 0, 0);
        hw::vu1::UnregisterProgram(kAt);
    };
    leave(1, 0xBEEF);
    std::string text;
    {
        zotest::ConsoleCapture out;
        ZoVu1DumpFloatRegs();
        ZoVu1DumpIntRegs();
        text = out.text();
    }
    // Clears the two registers again after the text has been taken, so later tests do not meet
    // these values.
    leave(0, 0);
    for (const char *line :
         {"vf00:0.000000 0.000000 0.000000 1.000000", "vf07:1.500000 -2.000000 0.250000 8.000000",
          "vf31:0.000000 0.000000 0.000000 0.000000", "vs03 : 0000beef 00000000 00000000 00000000",
          "vs15 : 00000000 00000000 00000000 00000000"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The float dump stops at vf31 and the integer dump at vs15, so one line too many would show
    // up here.
    EXPECT_EQ(text.find("vf32"), std::string::npos);
    EXPECT_EQ(text.find("vs16"), std::string::npos);
}

TEST_F(Video, DitherMatrixGoesOnItsOwn) {
    ZoVideoSetDither();
    // 0x44 is the dither matrix register of the graphics chip. The call is followed by no frame or
    // swap, so it has to send the value itself.
    EXPECT_EQ(hw::Current()->gs.Register(0x44), 0x6071243571603524ull);
}

// A render chain that reaches a marked point with its interrupt bit waits
// there until the texture chain reaches its own marked point.
TEST_F(Video, RenderWaitsForTheTextureChainAtMarkedPoints) {
    uint8_t *mem = static_cast<uint8_t *>(ZoSysAlloc(64));
    // One block holds both chains, each made of two 16-byte tags: the marked one and an end tag.
    // The mark goes into byte 2 of the tag, and bit 7 of byte 3 requests the interrupt.
    uint8_t *vif = mem, *gif = mem + 32;
    ZoDmaTagOpenCnt(vif);
    vif[2] = ZODMA_FREE;
    vif[3] |= 0x80; // interrupt on this tag
    ZoDmaTagOpenEnd(vif + 16);
    ZoDmaTagOpenCnt(gif);
    gif[2] = ZODMA_TEXSYNC;
    gif[3] |= 0x80;
    ZoDmaTagOpenEnd(gif + 16);
    ZoDmaVif1SendChain(vif, 1);
    hw::kernel::Spend(10000);
    EXPECT_EQ(ZoDmaVif1Poll(), 1u); // stopped at the marked point
    ZoDmaGifSendChain(gif);
    hw::kernel::Spend(10000);
    EXPECT_EQ(ZoDmaVif1Poll(), 0u);
    EXPECT_EQ(ZoDmaGifPoll(), 0u);
    // Both channels have to be idle by now, since the DMA reads its tags straight from this
    // memory.
    ZoSysFree(mem);
}

// Two blanks a picture: a short frame waits for the second blank, a long one
// for the next blank only.
TEST_F(Video, SwapModeFourKeepsTwoBlanksBetweenPictures) {
    ZoVideoSwapModeHw(4);
    // This first swap sets the point from which the next one counts its two blanks.
    ZoVideoSwap(1);
    int before = ZoVideoVBlankCount;
    ZoVideoSwap(1);
    EXPECT_EQ(ZoVideoVBlankCount - before, 2);
    hw::kernel::Spend(kSecond / 60 * 3); // three fields late
    // Read again after the delay, so the blanks that passed during it are left out. Two have gone
    // by already, and the swap waits just for the next one.
    before = ZoVideoVBlankCount;
    ZoVideoSwap(1);
    EXPECT_EQ(ZoVideoVBlankCount - before, 1);
    ZoVideoSwapModeHw(2);
}

// ---- Timers ---------------------------------------------------------------

int alarms;
TEST_F(Video, AnAlarmArmsTwoCountsAheadOnce) {
    alarms = 0;
    const uint32_t count = ZoTimerRead(1);
    ASSERT_EQ(ZoTimerSetAlarm(1, 1, [] { alarms++; }), 1);
    // 0x10000820 is the compare register of timer 1. An alarm asked for 1 count ahead is set to
    // count + 2, wrapped to 16 bits: 0xFFFF becomes 1.
    EXPECT_EQ(hw::IoRead32(0x10000820), (count + 2) & 0xFFFF);
    // While one alarm is pending a second is refused with 0 and must not replace it, as the single
    // count below shows.
    EXPECT_EQ(ZoTimerSetAlarm(1, 5, [] { alarms++; }), 0);
    hw::kernel::Spend(kSecond / 100);
    EXPECT_EQ(alarms, 1);
    // Bit 8 of the mode register enables the compare interrupt. It must be off after firing, and
    // then the timer accepts a new alarm.
    EXPECT_EQ(hw::IoRead32(0x10000810) & 0x100, 0u); // one-shot
    EXPECT_EQ(ZoTimerSetAlarm(1, 1, [] { alarms++; }), 1);
    hw::kernel::Spend(kSecond / 100);
    EXPECT_EQ(alarms, 2);
}

TEST_F(Video, TimerInterruptMaskingNests) {
    alarms = 0;
    // Two disables need two enables. The alarm comes due while still masked, stays pending, and is
    // delivered at the first poll after the last enable instead of being lost.
    ZoTimerIntrDisable(1);
    ZoTimerIntrDisable(1);
    ZoTimerIntrEnable(1);
    ZoTimerSetAlarm(1, 2, [] { alarms++; });
    hw::kernel::Spend(kSecond / 100);
    EXPECT_EQ(alarms, 0);
    ZoTimerIntrEnable(1);
    hw::kernel::Poll();
    EXPECT_EQ(alarms, 1);
}

// ---- Screenshots and capture ----------------------------------------------

class Capture : public Video {
  protected:
    void SetUp() override {
        // The display must exist first, because the page numbers of both buffers used below come
        // from its set-up.
        Video::SetUp();
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        ZoFileSetCurrentDir("");
        // The same picture in both buffers: red across, green down, blue fixed.
        for (uint32_t page : {ZoVideo.buf0Page, ZoVideo.buf1Page})
            for (uint32_t y = 0; y < 32; y++)
                for (uint32_t x = 0; x < 64; x++)
                    Vram().WritePixel(0, page * 32, 1, x, y, Pixel(x, y));
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave a capture open. It is closed while the
        // host device is still selected and the display still stands.
        if (ZoAviCapturing()) {
            zotest::ConsoleCapture quiet;
            ZoAviClose();
        }
        ZoFileCurrentDevice = saved_;
        Video::TearDown();
    }
    // Every position gets its own colour, with red up to 252 and green up to 248, so a misplaced
    // or mirrored pixel cannot go unnoticed.
    static uint32_t Pixel(uint32_t x, uint32_t y) { return (x * 4) | (y * 8) << 8 | 0x55 << 16; }
    // Rows of blue-green-red bytes from the bottom row up.
    static std::string Rows() {
        std::string s;
        for (int y = 31; y >= 0; y--)
            for (int x = 0; x < 64; x++) {
                const uint32_t p = Pixel(uint32_t(x), uint32_t(y));
                s += char(p >> 16), s += char(p >> 8), s += char(p);
            }
        return s;
    }
    ZoFileDevice *saved_ = nullptr;
};

// The low n bytes of v, lowest first: Le(54, 4) is 36 00 00 00 in hex. n must not exceed 4, the
// width of v.
std::string Le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += char(v >> (8 * i));
    return s;
}

TEST_F(Capture, ScreenshotIsTheBmpOfThePicture) {
    ZoVideoScreenshot("SHOT", 0, 7, 1.0f, 1.0f);
    // A 14-byte file header and a 40-byte info header make 54 bytes. The picture adds 64 x 32 x 3
    // = 6144, so the size field reads 6198.
    const std::string header = std::string("BM") + Le(54 + 64 * 32 * 3, 4) + Le(0, 4) + Le(54, 4) +
                               Le(40, 4) + Le(64, 4) + Le(32, 4) + Le(1, 2) + Le(24, 2) + Le(0, 4) +
                               Le(64 * 32 * 3, 4) + Le(1, 4) + Le(1, 4) + Le(0, 4) + Le(0, 4);
    const std::string bmp = zotest::ReadHostFile("SHOT7.BMP");
    ASSERT_EQ(bmp.size(), 54u + 64 * 32 * 3);
    EXPECT_EQ(bmp.substr(0, 54), header);
    EXPECT_TRUE(bmp.substr(54) == Rows());
    // And byte for byte the kept picture (ZO_REBASELINE=1 rewrites it).
    EXPECT_GOLDEN("screenshot.bmp", bmp);
}

TEST_F(Capture, UnnumberedScreenshotsTakeTheFirstFreeName) {
    zotest::WriteHostFile("SHOT.BMP", "x");
    zotest::WriteHostFile("SHOT000.BMP", "x");
    // The number -1 asks for a free name. SHOT.BMP and SHOT000.BMP are taken, so SHOT001.BMP is
    // written, with three digits, whereas a given number such as 7 is appended as it is.
    ZoVideoScreenshot("SHOT", 1, -1, 1.0f, 1.0f);
    const std::string bmp = zotest::ReadHostFile("SHOT001.BMP");
    EXPECT_EQ(bmp.size(), 54u + 64 * 64 * 3); // both fields: twice the lines
}

TEST_F(Capture, TiledScreenshotAssemblesTheTilesInPlace) {
    int calls = 0, result;
    float firstScale = 0;
    do {
        // Must be called once a frame until it returns 0. Two tiles a side make four tiles, so 1 +
        // 4 x 4 = 17 calls; the bound of 100 ends the loop if it never finishes.
        result = ZoVideoScreenshotTiled("TILE", 2, 0, 1.0f, 0.0f, 1.0f);
        if (calls++ == 0)
            firstScale = ZoViewportWindow.scaleX;
    } while (result && calls < 100);
    EXPECT_EQ(calls, 1 + 4 * 4); // set-up, then per tile three settling frames and the capture
    EXPECT_FLOAT_EQ(firstScale, 2.0f / 1.25f);
    EXPECT_FLOAT_EQ(ZoViewportWindow.scaleX, 1.0f); // neutral again
    const uint8_t *map = ZoGScnGammaSetCurve(1.0f, 0.0f, 1.0f);
    // Only the middle of the screen is kept from each tile: 64 / 1.25 gives 51 columns and 32 /
    // 1.25 gives 25 rows. The margins are (64 - 51) / 2 = 6 and (32 - 25) / 2 = 3.
    const int tw = 51, th = 25, mx = 6, my = 3, w = 2 * tw, h = 2 * th;
    const std::string bmp = zotest::ReadHostFile("TILE0.BMP");
    ASSERT_EQ(bmp.size(), size_t(54 + w * h * 3));
    EXPECT_EQ(bmp.substr(18, 8), Le(uint32_t(w), 4) + Le(uint32_t(h), 4));
    int wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Nothing is redrawn between tiles, so all four hold the same picture and the
            // remainder starts it over: column 51 shows source column 6 again.
            const uint32_t p = Pixel(uint32_t(mx + x % tw), uint32_t(my + y % th));
            // Rows are stored bottom up, so y = 0 is the last row in the file. Each byte has also
            // gone through the gamma curve given to the call.
            const size_t at = 54 + 3 * (size_t(h - 1 - y) * size_t(w) + size_t(x));
            wrong += uint8_t(bmp[at]) != map[(p >> 16) & 255] ||
                     uint8_t(bmp[at + 1]) != map[(p >> 8) & 255] ||
                     uint8_t(bmp[at + 2]) != map[p & 255];
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Capture, AviHasItsLayoutAndLimits) {
    ASSERT_EQ(ZoAviOpen(0, "CAP.AVI", 64, 32, 30, 1, 1, 1.0f, 1.0f), 1);
    {
        zotest::ConsoleCapture out;
        // The refused open must leave the running capture untouched; the frames below still go to
        // CAP.AVI.
        EXPECT_EQ(ZoAviOpen(0, "OTHER.AVI", 64, 32, 30, 1, 1, 1.0f, 1.0f), 0);
        EXPECT_NE(out.text().find("Cannot open new avi, already writing an AVI file"),
                  std::string::npos);
    }
    EXPECT_EQ(ZoAviMaxFrames(), 72000); // the index is the tighter limit here
    EXPECT_EQ(ZoAviFrame(), 1);         // the first of a pair: captured, not written
    EXPECT_EQ(ZoAviFrame(), 1);
    ZoAviClose();
    const std::string avi = zotest::ReadHostFile("CAP.AVI");
    const uint32_t frame = 64 * 32 * 3;
    // Two frame calls yield one stored picture: 2048 bytes of header, an 8-byte chunk head, 6144
    // bytes of pixels, and an index of 8 + 16 bytes.
    ASSERT_EQ(avi.size(), 2048u + 8 + frame + 8 + 16);
    EXPECT_EQ(avi.substr(0, 4), "RIFF");
    EXPECT_EQ(avi.substr(4, 4), Le(uint32_t(avi.size()) - 8, 4));
    EXPECT_EQ(avi.substr(8, 4), "AVI ");
    EXPECT_EQ(avi.substr(2036, 4), "LIST");
    EXPECT_EQ(avi.substr(2044, 4), "movi");
    EXPECT_EQ(avi.substr(2048, 8), "00db" + Le(frame, 4));
    EXPECT_TRUE(avi.substr(2056, frame) == Rows());
    EXPECT_EQ(avi.substr(2056 + frame, 8), "idx1" + Le(16, 4));
    // Index offsets count from the movi mark at 2044, so the chunk at 2048 has offset 4. Flag 0x10
    // marks a key frame.
    EXPECT_EQ(avi.substr(2064 + frame, 16), "00db" + Le(0x10, 4) + Le(4, 4) + Le(frame, 4));
    EXPECT_EQ(avi.substr(32 + 16, 4), Le(1, 4)); // total frames in the main header
    EXPECT_EQ(avi.substr(0x6C, 8), "vidsDIB ");

    zotest::ConsoleCapture out;
    ZoAviClose();
    EXPECT_NE(out.text().find("Cannot end avi, no avi file currently open"), std::string::npos);
    EXPECT_EQ(ZoAviFrame(), 0);
}

TEST_F(Capture, FrameLimitFollowsTheSizeRuleAndTheIndex) {
    ASSERT_EQ(ZoAviOpen(0, "BIG.AVI", 640, 480, 30, 1, 1, 1.0f, 1.0f), 1);
    // A frame is 640 x 480 x 3 = 921600 bytes. 1165 of them come to 1,073,664,000, just under
    // 2^30, and one more would pass it. Tiny frames meet the index limit of 72000 first.
    EXPECT_EQ(ZoAviMaxFrames(), 1165);
    ZoAviClose();
    ASSERT_EQ(ZoAviOpen(0, "TINY.AVI", 1, 1, 30, 1, 1, 1.0f, 1.0f), 1);
    EXPECT_EQ(ZoAviMaxFrames(), 72000);
    ZoAviClose();
}

} // namespace
