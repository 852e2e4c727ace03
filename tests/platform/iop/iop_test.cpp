#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <thread>

#include <fstream>
#include <string>

#include "platform/iop/iop.h"
#include "platform/machine.h"
#include "temp_folder.h"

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

// A sub-processor of its own over a host folder with a few module files.
class IopModules : public zotest::TempFolderTest {
  protected:
    IopModules() : TempFolderTest("iopmod") {}
    void SetUp() override {
        for (const char *name : {"NETCNF.IRX", "ENT_SMAP.IRX", "DEV9.IRX", "CDVDMAN.IRX"})
            std::ofstream(base_ + "/" + name);
        hostfs_.SetRoot(base_);
        iop_.Init(nullptr, nullptr, &hostfs_, &cdvd_);
    }
    void TearDown() override { hostfs_.Reset(); }
    int Load(const char *name) { return iop_.LoadModule(std::string("host0:") + name, 0, ""); }
    hw::HostFileService hostfs_;
    hw::Cdvd cdvd_;
    hw::Iop iop_;
};

struct ResidencyCase {
    const char *file;
    const char *name;
    int residency;
    int stop;
    int unload;
};

TEST_F(IopModules, OnlyRemovableModulesStopAndUnload) {
    using hw::Iop;
    iop_.SetResidency("DEV9.IRX", Iop::kResident);
    iop_.SetResidency("CDVDMAN.IRX", Iop::kNoResident);
    const ResidencyCase cases[] = {
        {"NETCNF.IRX", "NET_configuration", Iop::kRemovable, 0, 0},
        {"ENT_SMAP.IRX", "ent_smap", Iop::kRemovable, 0, 0},
        {"DEV9.IRX", "dev9", Iop::kResident, Iop::kModuleNotRemovable, Iop::kModuleNotStopped},
        {"CDVDMAN.IRX", "cdvdman", Iop::kNoResident, Iop::kModuleNotFound, Iop::kModuleNotFound},
    };
    for (const ResidencyCase &c : cases) {
        const int id = Load(c.file);
        ASSERT_GT(id, 0) << c.file;
        EXPECT_EQ(iop_.ModuleResidency(id), c.residency) << c.file;
        EXPECT_EQ(iop_.SearchModule(c.name),
                  c.residency == Iop::kNoResident ? Iop::kModuleNotFound : id)
            << c.file;
        EXPECT_EQ(iop_.UnloadModule(id),
                  c.residency == Iop::kNoResident ? Iop::kModuleNotFound : Iop::kModuleNotStopped)
            << c.file;
        EXPECT_EQ(iop_.StopModule(id), c.stop) << c.file;
        EXPECT_EQ(iop_.UnloadModule(id), c.unload) << c.file;
        EXPECT_EQ(iop_.SearchModule(c.name) > 0, c.unload != 0 && c.residency != Iop::kNoResident)
            << c.file;
    }
    EXPECT_EQ(iop_.ModuleResidency(0), Iop::kModuleNotFound);
    EXPECT_EQ(iop_.StopModule(99), Iop::kModuleNotFound);
}

TEST_F(IopModules, SecondCopyEndsAndARebootForgetsEveryModule) {
    const int first = Load("ENT_SMAP.IRX");
    const int second = Load("ent_smap.irx");
    EXPECT_NE(first, second);
    EXPECT_EQ(iop_.ModuleResidency(second), hw::Iop::kNoResident);
    EXPECT_EQ(iop_.SearchModule("ent_smap"), first);
    ASSERT_TRUE(iop_.Reboot("host0:ioprp300.img"));
    EXPECT_EQ(iop_.SearchModule("ent_smap"), hw::Iop::kModuleNotFound);
    EXPECT_EQ(iop_.ModuleResidency(first), hw::Iop::kModuleNotFound);
}

TEST_F(IopModules, ServiceAnswersOnceItsModuleRuns) {
    EXPECT_EQ(iop_.BindService("ent_smap"), 0); // not loaded yet
    const int id = Load("ENT_SMAP.IRX");
    iop_.DelayServices(2);
    EXPECT_EQ(iop_.BindService("ent_smap"), 0);
    EXPECT_EQ(iop_.BindService("ent_smap"), 0);
    EXPECT_EQ(iop_.BindService("ent_smap"), 1);
    iop_.StopModule(id);
    EXPECT_EQ(iop_.BindService("ent_smap"), 0);
}

TEST_F(IopModules, FreeMemoryIsWhatTheHeapHasLeft) {
    const uint32_t all = hw::Iop::kHeapEnd - hw::Iop::kHeapStart;
    EXPECT_EQ(iop_.TotalFree(), all);
    ASSERT_NE(iop_.HeapAlloc(1000), 0u);
    EXPECT_EQ(iop_.TotalFree(), all - 1024);
}

TEST(Iop, PowerOffCallbackRunsInInterruptContext) {
    struct Seen {
        int calls = 0;
        bool inInterrupt = false;
    } seen;
    hw::Iop &iop = hw::Current()->iop;
    iop.PowerOff(); // nothing installed: nothing runs
    k::Poll();
    iop.SetPowerOffCallback(
        [](void *p) {
            auto *s = static_cast<Seen *>(p);
            s->calls++;
            s->inInterrupt = k::InInterrupt();
        },
        &seen);
    iop.PowerOff();
    EXPECT_EQ(seen.calls, 0); // not inside the press itself
    k::Poll();
    iop.SetPowerOffCallback(nullptr, nullptr);
    iop.PowerOff();
    k::Poll();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.inInterrupt);
}

} // namespace
