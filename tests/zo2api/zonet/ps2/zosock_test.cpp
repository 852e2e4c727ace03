/*
 * Tests the socket table with a real connection over loopback. SetUp makes a connected pair
 * through hw::net and places each end in a table entry, after which the tests send, receive and
 * poll by entry index. Incoming data reaches the static got_ through the read callback that
 * ZoSockPoll invokes. Closing the entries in TearDown closes the sockets too, whereas freeing an
 * entry does not.
 */
#include "zosock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/machine.h"

namespace {

// A connected pair over loopback, each end in a table entry; the table and
// the stack are emptied afterwards.
class Sock : public testing::Test {
  protected:
    void SetUp() override {
        const int listener = hw::net::Socket();
        ASSERT_GT(listener, 0);
        // Port 0 lets the stack choose a free port, which LocalPort then reads back for the
        // client.
        ASSERT_EQ(hw::net::Bind(listener, 0), 0);
        ASSERT_EQ(hw::net::Listen(listener, 1), 0);
        const int port = hw::net::LocalPort(listener);
        ASSERT_GT(port, 0);
        const int client = hw::net::Socket();
        ASSERT_EQ(hw::net::Connect(client, uint16_t(port)), 0);
        const int server = hw::net::Accept(listener);
        ASSERT_GT(server, 0);
        // One connection is all that is needed, and the accepted socket lives on without its
        // listener.
        hw::net::Close(listener);
        // The owners must not be 0, since an owner of 0 marks a free entry. In the empty table the
        // pair gets index 0 and 1.
        a_ = ZoSockAlloc(1);
        b_ = ZoSockAlloc(2);
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
        a_->socket = client;
        b_->socket = server;
        got_.clear();
        writable_ = 0;
    }
    void TearDown() override {
        for (int i = 0; i < ZOSOCK_MAX; i++)
            if (ZoSockGetOwner(i))
                ZoSockClose(i);
        EXPECT_EQ(ZoSockInUse(), 0);
        hw::Current()->net.Reset();
    }
    // Callbacks are plain functions without an object, hence the static members. The user number
    // goes in front of the data, so "7:hello" shows which end received it.
    static void OnRead(int index, uint32_t user) {
        char buf[64];
        const int n = ZoSockRecv(index, buf, sizeof buf);
        if (n > 0)
            got_ += std::to_string(user) + ":" + std::string(buf, size_t(n));
    }
    static void OnWrite(int, uint32_t) { writable_++; }
    ZoSock *a_ = nullptr, *b_ = nullptr;
    static std::string got_;
    static int writable_;
};
std::string Sock::got_;
int Sock::writable_;

TEST_F(Sock, TwoSocketsExchangeDataOverLoopback) {
    ZoSockSetReadCallback(b_->index, OnRead);
    ZoSockSetReadUser(b_->index, 7);
    ZoSockSetReadCallback(a_->index, OnRead);
    ZoSockSetReadUser(a_->index, 9);
    ZoSockSetWriteCallback(a_->index, OnWrite);
    ZoSockPoll();
    EXPECT_EQ(got_, "");
    EXPECT_EQ(writable_, 1);
    EXPECT_EQ(ZoSockSend(a_->index, "hello", 5), 5);
    // The limit turns data that never arrives into a failed comparison instead of an endless loop.
    for (int i = 0; i < 100 && got_.empty(); i++)
        ZoSockPoll();
    EXPECT_EQ(got_, "7:hello");
    got_.clear();
    EXPECT_EQ(ZoSockSend(b_->index, "back", 4), 4);
    for (int i = 0; i < 100 && got_.empty(); i++)
        ZoSockPoll();
    EXPECT_EQ(got_, "9:back");
}

TEST_F(Sock, ReceiveNeverWritesPastTheGivenLength) {
    EXPECT_EQ(ZoSockSend(a_->index, "0123456789", 10), 10);
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    int n = -1;
    // A negative result here can mean that nothing has arrived yet, so the call is repeated. Of
    // the 10 bytes sent 4 are taken, and the "####" behind them must survive.
    for (int i = 0; i < 100 && n < 0; i++)
        n = ZoSockRecv(b_->index, buf, 4);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(buf, 8), "0123####");
    EXPECT_EQ(ZoSockRecv(b_->index, buf, -1), -1);
    EXPECT_EQ(ZoSockRecv(b_->index, nullptr, 4), -1);
    EXPECT_EQ(ZoSockRecv(40, buf, 4), -1);
    EXPECT_EQ(ZoSockRecv(-1, buf, 4), -1);
    EXPECT_EQ(ZoSockSend(a_->index, buf, -5), -1);
}

TEST_F(Sock, TableHoldsThirtyTwoAndFreeingLeavesTheSocket) {
    // Starts at 2 for the pair from SetUp.
    int taken = 2;
    while (ZoSockAlloc(3))
        taken++;
    EXPECT_EQ(taken, ZOSOCK_MAX);
    EXPECT_EQ(ZoSockAlloc(0), nullptr);
    // Kept before the entry is freed, because afterwards this number is the only way to reach and
    // close the socket.
    const int s = b_->socket;
    ZoSockFree(b_->index);
    EXPECT_EQ(ZoSockGetOwner(b_->index), 0u);
    EXPECT_EQ(hw::net::Send(s, "x", 1, 0), 1); // still open
    hw::net::Close(s);
    ZoSock *again = ZoSockAlloc(5);
    ASSERT_NE(again, nullptr);
    // The table was full, so the entry just freed is the only one to be had.
    EXPECT_EQ(again->index, 1);
    EXPECT_EQ(again->readCallback, nullptr);
}

TEST_F(Sock, SendAfterThePeerClosedReportsAndFails) {
    ZoSockClose(b_->index);
    int n = 0;
    // The first sends may still succeed before the close by the peer is noticed, so up to 10 are
    // tried.
    for (int i = 0; i < 10 && n >= 0; i++)
        n = ZoSockSend(a_->index, "data", 4);
    EXPECT_LT(n, 0);
}

} // namespace
