#include "platform/net/net.h"

#include <gtest/gtest.h>

namespace {

TEST(Net, BindsAndConnectsOnLoopbackOnly) {
    hw::Net net;
    const int s = net.Socket();
    ASSERT_GT(s, 0);
    EXPECT_EQ(net.Bind(s, 0), 0);
    EXPECT_EQ(net.Listen(s, 1), 0);
    const int c = net.Socket();
    EXPECT_EQ(net.Connect(c, uint16_t(net.LocalPort(s))), 0);
    EXPECT_EQ(net.Send(99, "x", 1, 0), -1);
    EXPECT_EQ(net.Open(), 2);
    net.Reset();
    EXPECT_EQ(net.Open(), 0);
}

TEST(Net, SelectSeesOnlyReadySockets) {
    hw::Net net;
    const int l = net.Socket();
    ASSERT_EQ(net.Bind(l, 0), 0);
    ASSERT_EQ(net.Listen(l, 1), 0);
    const int c = net.Socket();
    ASSERT_EQ(net.Connect(c, uint16_t(net.LocalPort(l))), 0);
    const int p = net.Accept(l);
    ASSERT_GT(p, 0);
    hw::NetSet read{};
    read.bits[p / 32] |= 1u << (p % 32);
    read.bits[200 / 32] |= 1u << (200 % 32); // no such socket
    EXPECT_EQ(net.Select(hw::kNetSetBits, &read, nullptr, nullptr), 0);
    EXPECT_EQ(read.bits[200 / 32], 0u);
    EXPECT_EQ(net.Send(c, "z", 1, 0), 1);
    int n = 0;
    for (int i = 0; i < 100 && n == 0; i++) {
        read = {};
        read.bits[p / 32] |= 1u << (p % 32);
        n = net.Select(hw::kNetSetBits, &read, nullptr, nullptr);
    }
    EXPECT_EQ(n, 1);
    char b[4];
    EXPECT_EQ(net.Recv(p, b, 4, 0), 1);
}

} // namespace
