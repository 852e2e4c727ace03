#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <thread>

#include "platform/iop/iop.h"
#include "platform/machine.h"

namespace {

namespace k = hw::kernel;

std::atomic<int> flag{0};

void SetFlag(void *) {
    flag = 1;
    k::ExitThread();
}

// The request waits (at most two seconds) for a console thread to run.
int WaitForFlag() {
    for (int i = 0; i < 2000 && !flag; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag ? 7 : -1;
}

TEST(Iop, CallerWaitsWhileOtherThreadsRun) {
    flag = 0;
    pthread_t caller = pthread_self();
    bool elsewhere = false;
    EXPECT_EQ(hw::iop::Call([&] {
                  elsewhere = !pthread_equal(caller, pthread_self());
                  return 3;
              }),
              3);
    EXPECT_TRUE(elsewhere); // served on the sub-processor's side

    constexpr uint32_t kStack = 0x10000;
    void *stack = hw::Current()->sysheap.AllocAligned(kStack, 16);
    int id = k::CreateThread(SetFlag, stack, kStack, hw::kMainThreadPriority + 1, nullptr);
    ASSERT_GT(id, 0);
    k::StartThread(id); // less urgent: runs only while the main thread waits
    EXPECT_EQ(hw::iop::Call(WaitForFlag), 7);
    // The answer can be taken at the interrupt point of the thread's own exit,
    // and the main thread, more urgent, then runs before that exit is done:
    // step below the thread so that it ends.
    k::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
    k::ChangeThreadPriority(hw::kThreadSelf, hw::kMainThreadPriority);
    const int deleted = k::DeleteThread(id);
    EXPECT_EQ(deleted, id);
    if (deleted == id) // a thread that did not end still lives on its stack
        hw::Current()->sysheap.Free(stack);
}

TEST(Iop, CallInAHandlerIsServedAtOnce) {
    struct Run {
        int sema;
        int result;
        bool sameThread;
    } run{k::CreateSema(1, 0), 0, false};
    k::SetAlarm(
        1000,
        [](int, void *p) {
            auto *r = static_cast<Run *>(p);
            pthread_t self = pthread_self();
            r->result = hw::iop::Call([&] {
                r->sameThread = pthread_equal(self, pthread_self());
                return 5;
            });
            k::SignalSemaIntr(r->sema);
        },
        &run);
    k::WaitSema(run.sema);
    EXPECT_EQ(run.result, 5);
    EXPECT_TRUE(run.sameThread);
    k::DeleteSema(run.sema);
}

} // namespace
