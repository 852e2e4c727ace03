#include "zothread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "platform/api.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zoapi.h"
#include "zorndr.h"

namespace {

constexpr uint64_t kSecond = 147456000;

// The background thread's stack lies in main memory, which goes away when
// the test program's machine halts; a host thread still parked on it then
// would be touched by the host's own exit. So once a test is done, the
// thread it started is given one last request that ends it, and is deleted;
// the next test starts from the engine's start state with no thread.
bool threadStarted;

// A running display with the background pair of lock hooks in force and the
// main thread above the background thread, and the way back.
void EnterThreaded() {
    ZoApiInit();
    ZoTimeInit();
    ZoVideoInit(64, 32, 0, 0, 2);
    bgThreadEnabled = 1;
    bgProcStart();
    threadStarted = true;
    hw::kernel::ChangeThreadPriority(hw::kThreadSelf, 1);
    ZoThreadSetTriggerMethod(0);
}

void LeaveThreaded() {
    bgThreadEnabled = 1;
    ZoThreadSetTriggerMethod(1);
    hw::kernel::ChangeThreadPriority(hw::kThreadSelf, hw::kMainThreadPriority);
    ZoVideoSwapModeHw(2);
    ZoVideoRemoveHandlers();
    ZoTimerRemove(0);
    ZoTimerRemove(1);
    ZoApiInit();
}

void EndThread(BackgroundRequest *) {
    hw::kernel::ExitThread();
}

void EndBackgroundThread() {
    if (!threadStarted)
        return;
    EnterThreaded();
    bgPostRequest(EndThread, nullptr, nullptr, 0);
    bgProcRunSlice(20);
    // Joined by its deletion, so nothing of it is left on that memory.
    for (int id = hw::kMainThreadId + 1; id < hw::kMaxThreads; id++) {
        hw::ThreadInfo info;
        if (hw::kernel::ReferThreadStatus(id, &info) >= 0 && info.state == hw::kThreadDormant)
            hw::kernel::DeleteThread(id);
    }
    LeaveThreaded();
    threadStarted = false;
}

// The background thread started over a running display; every test leaves
// the queue empty, the start-up lock pair in force, the main thread at its
// usual priority and its background thread ended.
class Background : public testing::Test {
  protected:
    void SetUp() override {
        EnterThreaded();
        log.clear();
    }
    void TearDown() override {
        bgCancelAll();
        for (int i = 0; i < 50 && bgQueueLength(); i++)
            bgProcRunSlice(255);
        EXPECT_EQ(bgQueueLength(), 0);
        LeaveThreaded();
        EndBackgroundThread();
    }

  public:
    static std::vector<std::string> log;
};
std::vector<std::string> Background::log;

// Work that takes `data[0]` scanlines of virtual time in small steps, as a
// loader reading a file does, each step a point where the slice may end.
void Long(BackgroundRequest *r) {
    const int lines = r->data[0];
    for (int i = 0; i < lines * 4; i++)
        hw::kernel::Spend(kSecond / 15734 / 4);
    Background::log.push_back(std::string("work ") + char('a' + r->data[1]));
}
void Done(BackgroundRequest *r) {
    Background::log.push_back(std::string(r->flags & BGREQ_CANCELLED ? "cancelled " : "done ") +
                              char('a' + r->data[1]));
}

BackgroundRequest *Post(int lines, int name) {
    const uint8_t data[2] = {uint8_t(lines), uint8_t(name)};
    return bgPostRequest(Long, Done, data, 2);
}

TEST_F(Background, EmptyQueueSliceRecordsNoBudget) {
    bgProcRunSlice(200);
    EXPECT_EQ(bgLastSliceLines, 0);
    EXPECT_EQ(bgSliceActive, 0);
    EXPECT_EQ(bgOnThread, 0);
}

TEST_F(Background, LongRequestSpansSlicesInPostingOrder) {
    ASSERT_NE(Post(200, 0), nullptr);
    ASSERT_NE(Post(10, 1), nullptr);
    int slices = 0;
    while (bgQueueLength() && slices < 20) {
        bgProcRunSlice(60);
        EXPECT_EQ(bgSliceActive, 0);
        EXPECT_EQ(bgOnThread, 0);
        slices++;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"work a", "done a", "work b", "done b"}));
    // 210 lines of work in slices of 60: at least four slices, not many more.
    EXPECT_GE(slices, 4);
    EXPECT_LE(slices, 6);
    EXPECT_EQ(bgLastSliceLines, 60);
    EXPECT_GE(bgLargestSliceLines, 60);
}

TEST_F(Background, SliceEndsAtTheBudgetInVirtualTime) {
    for (int lines : {3, 40, 120}) {
        ASSERT_NE(Post(250, 0), nullptr);
        const uint64_t start = hw::kernel::SystemTime();
        bgProcRunSlice(lines);
        const double took = double(hw::kernel::SystemTime() - start) * 15734.0 / double(kSecond);
        const int budget = lines < BG_MIN_SLICE ? BG_MIN_SLICE : lines;
        EXPECT_NEAR(took, budget, 3.0) << lines;
        EXPECT_EQ(bgLastSliceLines, lines);
        bgCancelAll();
        while (bgQueueLength())
            bgProcRunSlice(255);
        log.clear();
    }
}

TEST_F(Background, FrameEndsRunTheQueueAndRepeatTheSameWay) {
    std::vector<int> frames;
    for (int run = 0; run < 2; run++) {
        for (int i = 0; i < 5; i++)
            ASSERT_NE(Post(100, i), nullptr);
        int n = 0;
        while (bgQueueLength() && n < 100) {
            ZoFrameBegin();
            ZoFrameEnd();
            n++;
        }
        frames.push_back(n);
        EXPECT_EQ(log.size(), 10u);
        log.clear();
    }
    EXPECT_GT(frames[0], 1);
    EXPECT_NEAR(frames[0], frames[1], 1);
}

void PostMore(BackgroundRequest *r) {
    Background::log.push_back(std::string("work ") + char('a' + r->data[1]));
    if (r->data[1] == 0) {
        const uint8_t data[2] = {0, 1};
        bgPostRequest(PostMore, Done, data, 2);
    }
}

TEST_F(Background, InlineModeRunsEverythingInOneFrameEnd) {
    bgThreadEnabled = 0;
    const uint8_t data[2] = {0, 0};
    ASSERT_NE(bgPostRequest(PostMore, Done, data, 2), nullptr);
    bgProcRunSlice(5);
    EXPECT_EQ(log, (std::vector<std::string>{"work a", "done a", "work b", "done b"}));
    EXPECT_EQ(bgQueueLength(), 0);
    EXPECT_EQ(bgOnThread, 0);
}

TEST_F(Background, CancelAllLeavesTheRunningRequestRunning) {
    ASSERT_NE(Post(200, 0), nullptr);
    ASSERT_NE(Post(1, 1), nullptr);
    ASSERT_NE(Post(1, 2), nullptr);
    bgProcRunSlice(30); // a is running
    ASSERT_TRUE(log.empty());
    bgCancelAll();
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled b", "cancelled c"}));
    EXPECT_EQ(bgQueueLength(), 1);
    while (bgQueueLength())
        bgProcRunSlice(255);
    EXPECT_EQ(log.back(), "cancelled a");
    EXPECT_EQ(log[2], "work a");
}

TEST_F(Background, ThirtyThirdPostIsRefused) {
    for (int i = 0; i < BG_REQUESTS; i++)
        ASSERT_NE(bgPostRequest(nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(bgPostRequest(nullptr, nullptr, nullptr, 0), nullptr);
    zotest::FatalTrap trap;
    EXPECT_EQ(bgPostRequestV(nullptr, nullptr, BGARG_END), nullptr);
    EXPECT_EQ(trap.count(), 1);
}

TEST_F(Background, PostCopiesUpTo256Bytes) {
    uint8_t data[257];
    for (int i = 0; i < 257; i++)
        data[i] = uint8_t(i + 1);
    BackgroundRequest *r = bgPostRequest(nullptr, nullptr, data, 256);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r->data, data, 256), 0);
    EXPECT_EQ(r->args, nullptr);
    EXPECT_EQ(r->argCount, 0);
    r->data[0] = 0xEE;
    r->flags = 0x13;
    bgCancelAll();
    // The free list is a queue: the request comes back after all the others.
    BackgroundRequest *again = nullptr;
    for (int i = 0; i < BG_REQUESTS; i++)
        again = bgPostRequest(nullptr, nullptr, nullptr, 5);
    ASSERT_EQ(again, r);
    bgCancelAll();
    again = bgPostRequest(nullptr, nullptr, data, 0);
    for (int i = 1; i < BG_REQUESTS; i++)
        again = bgPostRequest(nullptr, nullptr, nullptr, 5);
    ASSERT_EQ(again, r);
    EXPECT_EQ(again->data[0], 0xEE); // nothing copied
    EXPECT_EQ(again->flags, 0x10u);  // started and cancelled cleared, others kept
    bgCancelAll();
    zotest::FatalTrap trap;
    EXPECT_EQ(bgPostRequest(nullptr, nullptr, data, 257), nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(bgQueueLength(), 0);
}

TEST_F(Background, TypedArgumentsFillDataFromBothEnds) {
    BackgroundRequest *r = bgPostRequestV(nullptr, nullptr, BGARG_WORD, 42, BGARG_STRING, "level1",
                                          BGARG_FLOAT, 1.5, BGARG_STRING, "x", BGARG_END);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->argCount, 4);
    EXPECT_EQ(r->args, reinterpret_cast<uint32_t *>(r->data));
    EXPECT_EQ(r->args[0], 1u);
    EXPECT_EQ(r->args[1], 42u);
    const char *s = reinterpret_cast<const char *>(uintptr_t(r->args[3]));
    EXPECT_STREQ(s, "level1");
    EXPECT_EQ(s, reinterpret_cast<const char *>(r->data) + 256 - 7);
    float f;
    std::memcpy(&f, &r->args[5], 4);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(reinterpret_cast<const char *>(uintptr_t(r->args[7])), s - 2);
}

TEST_F(Background, TypedArgumentOverflowAndBadTokensAreFatalWithoutOverrun) {
    const std::string hundred(100, 'q');
    zotest::FatalTrap trap;
    EXPECT_EQ(bgPostRequestV(nullptr, nullptr, BGARG_STRING, hundred.c_str(), BGARG_STRING,
                             hundred.c_str(), BGARG_STRING, hundred.c_str(), BGARG_END),
              nullptr);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(bgPostRequestV(nullptr, nullptr, 9, 1, BGARG_END), nullptr);
    EXPECT_EQ(trap.count(), 2);
    EXPECT_EQ(bgQueueLength(), 0);
}

TEST_F(Background, TriggerMethodsChooseTheLockPair) {
    ZoThreadSetTriggerMethod(1);
    EXPECT_EQ(ZoLockHook, ZoVBlankLock);
    ZoThreadSetTriggerMethod(0);
    EXPECT_EQ(ZoLockHook, ZoThreadTimerLock);
    zotest::FatalTrap trap;
    ZoThreadSetTriggerMethod(2);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_EQ(ZoLockHook, ZoThreadTimerLock);
    EXPECT_EQ(ZoUnlockHook, ZoThreadTimerUnlock);
}

int alarms;
TEST_F(Background, TimerLocksNestAndHoldTheAlarmBack) {
    alarms = 0;
    ZoLockHook();
    ZoLockHook();
    ZoUnlockHook();
    ZoTimerSetAlarm(1, 2, [] { alarms++; });
    hw::kernel::Spend(kSecond / 100);
    EXPECT_EQ(alarms, 0);
    ZoUnlockHook();
    hw::kernel::Poll();
    EXPECT_EQ(alarms, 1);
}

// The three open-packet markers, as one value to compare.
struct Markers {
    uint32_t *direct;
    ZoDmaTag *dma;
    uint64_t *gif;
    bool operator==(const Markers &) const = default;
};
Markers Open() {
    return {ZoRndrOpenDirect, ZoDmaOpenTag, ZoGifOpenTag};
}
void SetOpen(const Markers &m) {
    ZoRndrOpenDirect = m.direct, ZoDmaOpenTag = m.dma, ZoGifOpenTag = m.gif;
}

alignas(16) uint8_t mainPacket[48], backgroundPacket[48];
const Markers kMain = {reinterpret_cast<uint32_t *>(mainPacket + 12),
                       reinterpret_cast<ZoDmaTag *>(mainPacket),
                       reinterpret_cast<uint64_t *>(mainPacket + 16)};
const Markers kBackground = {reinterpret_cast<uint32_t *>(backgroundPacket + 12),
                             reinterpret_cast<ZoDmaTag *>(backgroundPacket),
                             reinterpret_cast<uint64_t *>(backgroundPacket + 16)};
bool backgroundKeptItsMarkers;

// A loader with a packet open across several slices, closed at its end.
void OpenAcrossSlices(BackgroundRequest *) {
    SetOpen(kBackground);
    backgroundKeptItsMarkers = true;
    for (int i = 0; i < 150 * 4; i++) {
        hw::kernel::Spend(kSecond / 15734 / 4);
        backgroundKeptItsMarkers = backgroundKeptItsMarkers && Open() == kBackground;
    }
    SetOpen({});
}

TEST_F(Background, EachSliceGetsBackTheMarkersOfThePacketItLeftOpen) {
    const Markers before = Open();
    ASSERT_NE(bgPostRequest(OpenAcrossSlices, nullptr, nullptr, 0), nullptr);
    int slices = 0;
    for (; bgQueueLength() && slices < 20; slices++) {
        SetOpen(kMain); // the main thread builds packets between slices
        bgProcRunSlice(40);
        if (bgQueueLength()) {
            EXPECT_EQ(Open(), kBackground) << "after slice " << slices;
        }
    }
    EXPECT_GE(slices, 3);
    EXPECT_TRUE(backgroundKeptItsMarkers);
    uint32_t saved[3];
    SetOpen(kBackground);
    ZoThreadSavePacketContext(saved);
    EXPECT_EQ(saved[0], uint32_t(reinterpret_cast<uintptr_t>(kBackground.direct)));
    EXPECT_EQ(saved[1], uint32_t(reinterpret_cast<uintptr_t>(kBackground.dma)));
    EXPECT_EQ(saved[2], uint32_t(reinterpret_cast<uintptr_t>(kBackground.gif)));
    SetOpen(before);
}

TEST_F(Background, OnThreadCheck) {
    zotest::FatalTrap trap;
    bgAssertOnThread();
    EXPECT_EQ(trap.count(), 1);
    bgEmptyHook();
}

} // namespace
