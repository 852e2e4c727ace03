#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/machine.h"

namespace {

namespace k = hw::kernel;

constexpr uint32_t kServer = 0x7E57;

struct Done {
    int calls = 0;
    bool inInterrupt = false;
    uint8_t seen = 0; // the reply's first byte when the callback ran
    const uint8_t *reply = nullptr;
};

void OnDone(void *arg) {
    auto *d = static_cast<Done *>(arg);
    d->calls++;
    d->inInterrupt = k::InInterrupt();
    d->seen = d->reply[0];
}

// A server that answers function + the sum of the bytes sent, and a machine
// that forgets it afterwards.
class Sif : public ::testing::Test {
  protected:
    void SetUp() override {
        hw::Current()->iop.RegisterServer(kServer, [](int function, const uint8_t *send,
                                                      uint32_t size, uint8_t *reply, uint32_t) {
            int sum = function;
            for (uint32_t i = 0; i < size; i++)
                sum += send[i];
            reply[0] = uint8_t(sum);
        });
    }
    void TearDown() override { hw::Current()->iop.RegisterServer(kServer, nullptr); }
};

TEST_F(Sif, BindFindsOnlyRunningServers) {
    hw::RpcClient none, client;
    EXPECT_EQ(hw::sif::BindRpc(&none, 0x5EED, 0), 0);
    EXPECT_EQ(none.server, 0u);
    uint8_t reply[4] = {};
    EXPECT_EQ(hw::sif::CallRpc(&none, 0, hw::kRpcWait, nullptr, 0, reply, 4, nullptr, nullptr),
              hw::kRpcErrUnbound);
    EXPECT_EQ(hw::sif::BindRpc(&client, kServer, 0), 0);
    EXPECT_NE(client.server, 0u);
}

TEST_F(Sif, WaitingCallRunsTheCallbackInInterruptContextFirst) {
    hw::RpcClient client;
    hw::sif::BindRpc(&client, kServer, 0);
    uint8_t send[3] = {1, 2, 3}, reply[16] = {};
    Done done;
    done.reply = reply;
    const uint64_t before = k::SystemTime();
    EXPECT_EQ(hw::sif::CallRpc(&client, 4, hw::kRpcWait, send, 3, reply, 16, OnDone, &done), 0);
    EXPECT_EQ(done.calls, 1);
    EXPECT_TRUE(done.inInterrupt);
    EXPECT_EQ(done.seen, 10);
    EXPECT_GE(k::SystemTime() - before, hw::Iop::kRpcReplyCycles);
    EXPECT_FALSE(hw::sif::CheckStatRpc(&client));
}

TEST_F(Sif, NoWaitCallIsBusyUntilItsReplyArrives) {
    hw::RpcClient client;
    hw::sif::BindRpc(&client, kServer, 0);
    uint8_t send[1] = {5}, reply[4] = {0xEE, 0, 0, 0};
    Done done;
    done.reply = reply;
    ASSERT_EQ(hw::sif::CallRpc(&client, 1, hw::kRpcNoWait, send, 1, reply, 4, OnDone, &done), 0);
    EXPECT_TRUE(hw::sif::CheckStatRpc(&client));
    EXPECT_EQ(reply[0], 0xEE); // not yet written
    EXPECT_EQ(hw::sif::CallRpc(&client, 1, hw::kRpcNoWait, send, 1, reply, 4, OnDone, &done),
              hw::kRpcErrBusy);
    for (int i = 0; i < 100000 && hw::sif::CheckStatRpc(&client); i++)
        k::Poll();
    EXPECT_FALSE(hw::sif::CheckStatRpc(&client));
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.seen, 6);
}

TEST(SifDma, CopiesIntoSubProcessorMemoryAndFinishesLater) {
    hw::Iop &iop = hw::Current()->iop;
    static const uint8_t data[256] = {9, 8, 7};
    hw::SifDmaTransfer t{data, 0x1F0000, sizeof data, 0};
    const uint32_t id = hw::sif::SetDma(&t, 1);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(std::memcmp(iop.Ram(0x1F0000, 3), data, 3), 0);
    EXPECT_GE(hw::sif::DmaStat(id), 0);
    for (int i = 0; i < 100000 && hw::sif::DmaStat(id) >= 0; i++)
        k::Poll();
    EXPECT_LT(hw::sif::DmaStat(id), 0);
    hw::SifDmaTransfer outside{data, hw::Iop::kRamSize - 16, 32, 0};
    EXPECT_EQ(hw::sif::SetDma(&outside, 1), 0u);
}

TEST(IopHeap, FreedBlocksAreReusedFirstFit) {
    const uint32_t a = hw::iop::HeapAlloc(300), b = hw::iop::HeapAlloc(16);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(b - a, 512u); // 256-byte units
    EXPECT_EQ(hw::iop::HeapFree(a), 0);
    EXPECT_EQ(hw::iop::HeapFree(a), -1);
    EXPECT_EQ(hw::iop::HeapAlloc(200), a);
    EXPECT_EQ(hw::iop::HeapAlloc(hw::Iop::kHeapEnd), 0u);
    hw::iop::HeapFree(a);
    hw::iop::HeapFree(b);
}

} // namespace

namespace {

// A service on the main processor: its thread registers it and serves its
// queue; the function answers the thread it ran on and the bytes it got.
constexpr uint32_t kMainService = 0x5E4F;
constexpr uint32_t kStack = 0x10000;

struct MainSide {
    hw::RpcQueue queue;
    hw::RpcServe serve;
    uint8_t buffer[8] = {};
    uint32_t answer[3] = {};
};
MainSide *side;

void *Answer(int function, void *data, int size) {
    side->answer[0] = uint32_t(k::GetThreadId());
    side->answer[1] = uint32_t(function);
    side->answer[2] =
        uint32_t(size) << 8 | (size > 0 ? static_cast<uint8_t *>(data)[size - 1] : 0u);
    return side->answer;
}

void Serve(void *) {
    hw::sif::SetRpcQueue(&side->queue, k::GetThreadId());
    hw::sif::RegisterRpc(&side->serve, kMainService, Answer, side->buffer, sizeof side->buffer,
                         &side->queue);
    hw::sif::RpcLoop(&side->queue);
}

TEST(SifMainService, ItsThreadServesEachCallAndRemovalEndsThem) {
    MainSide s;
    side = &s;
    hw::Iop &iop = hw::Current()->iop;
    void *stack = hw::Current()->sysheap.AllocAligned(kStack, 16);
    const int thread = k::CreateThread(Serve, stack, kStack, 10, nullptr);
    ASSERT_GT(thread, 0);
    k::StartThread(thread); // more urgent: registers and sleeps at once
    std::vector<uint32_t> got;
    auto keep = [&](const uint8_t *reply, uint32_t size) {
        got.assign(reinterpret_cast<const uint32_t *>(reply),
                   reinterpret_cast<const uint32_t *>(reply) + size / 4);
    };
    const uint8_t request[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(iop.CallMain(kMainService, 3, request, 5, 12, keep), 0);
    EXPECT_EQ(got, (std::vector<uint32_t>{uint32_t(thread), 3, 5 << 8 | 5}));
    // A request longer than the buffer is cut at its size.
    ASSERT_EQ(iop.CallMain(kMainService, 0, request, 12, 12, keep), 0);
    EXPECT_EQ(got[2], uint32_t(8 << 8 | 8));
    EXPECT_EQ(iop.CallMain(kMainService + 1, 0, request, 4, 4, keep), -1);
    hw::RpcServe other;
    EXPECT_EQ(hw::sif::RegisterRpc(&other, kMainService, Answer, nullptr, 0, &s.queue), -1);
    EXPECT_EQ(hw::sif::RemoveRpc(&other, &s.queue), -1);
    EXPECT_EQ(hw::sif::RemoveRpc(&s.serve, &s.queue), 0);
    EXPECT_EQ(iop.CallMain(kMainService, 0, request, 4, 4, keep), -1);
    EXPECT_EQ(k::TerminateThread(thread), thread);
    EXPECT_EQ(k::DeleteThread(thread), thread);
    hw::Current()->sysheap.Free(stack);
    side = nullptr;
}

} // namespace
