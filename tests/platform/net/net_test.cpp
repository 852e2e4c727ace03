#include "platform/net/net.h"

#include <gtest/gtest.h>

#include <cstring>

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

namespace {

TEST(Net, InterfaceComesUpThenGoesDown) {
    hw::Net net;
    hw::NetCnfEntry modem{};
    modem.device = 2;
    EXPECT_EQ(net.Up(modem), -1);
    EXPECT_FALSE(net.IsUp());
    hw::NetCnfEntry eth{};
    eth.device = 3;
    ASSERT_EQ(net.Up(eth), 0);
    int state = 0;
    EXPECT_EQ(net.NextEvent(&state), 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(net.NextEvent(&state), 1);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(net.NextEvent(&state), 0);
    EXPECT_STREQ(net.Address(), "127.0.0.1");
    net.Down();
    EXPECT_EQ(net.NextEvent(&state), 1);
    EXPECT_EQ(state, 11);
    EXPECT_STREQ(net.Address(), "");
}

TEST(NetCnf, CountsAreCheckedAgainstTheBytes) {
    uint8_t db[hw::kNetCnfHeaderSize + hw::kNetCnfEntrySize] = {'N', 'E', 'T',  'D',  1,    0,
                                                                0,   0,   0xFF, 0xFF, 0xFF, 0xFF};
    std::memset(db + 16, 'A', 96); // unterminated text is cut to its field
    hw::NetCnfList list;
    EXPECT_EQ(hw::NetCnfRead(db, sizeof db, &list), 1);
    EXPECT_EQ(std::strlen(list.entries[0].name), 24u);
    EXPECT_EQ(list.defaultIndex, -1);
    EXPECT_EQ(hw::NetCnfRead(db, sizeof db - 1, &list), hw::kNetCnfBad);
    db[4] = 17;
    EXPECT_EQ(hw::NetCnfRead(db, sizeof db, &list), hw::kNetCnfBad);
    db[4] = 1, db[8] = 1, db[9] = db[10] = db[11] = 0; // default past the entries
    EXPECT_EQ(hw::NetCnfRead(db, sizeof db, &list), hw::kNetCnfBad);
    db[0] = 'X';
    EXPECT_EQ(hw::NetCnfRead(db, sizeof db, &list), hw::kNetCnfBad);
}

struct StackStep {
    const char *what;
    int (*step)(hw::Net &net);
    int result;
};

TEST(Net, StackControlAndDriversStartAndEndInOrder) {
    static char memory[hw::Net::kNetStackMemory];
    const StackStep steps[] = {
        {"control before the stack", [](hw::Net &n) { return n.CtlInit(); }, -1},
        {"too little memory", [](hw::Net &n) { return n.StackInit(memory, 1024); }, -1},
        {"no memory", [](hw::Net &n) { return n.StackInit(nullptr, sizeof memory); }, -1},
        {"stack", [](hw::Net &n) { return n.StackInit(memory, sizeof memory); }, 0},
        {"stack twice", [](hw::Net &n) { return n.StackInit(memory, sizeof memory); }, -1},
        {"driver before the control", [](hw::Net &n) { return n.Attach("ent_smap"); }, -1},
        {"control", [](hw::Net &n) { return n.CtlInit(); }, 0},
        {"driver", [](hw::Net &n) { return n.Attach("ent_smap"); }, 0},
        {"driver twice", [](hw::Net &n) { return n.Attach("ent_smap"); }, -1},
        {"stack under the control", [](hw::Net &n) { return n.StackTerm(); }, -1},
        {"control under a driver", [](hw::Net &n) { return n.CtlTerm(); }, -1},
        {"driver not attached", [](hw::Net &n) { return n.Detach("ent_eth"); }, -1},
        {"detach", [](hw::Net &n) { return n.Detach("ent_smap"); }, 0},
        {"end the control", [](hw::Net &n) { return n.CtlTerm(); }, 0},
        {"end the stack", [](hw::Net &n) { return n.StackTerm(); }, 0},
        {"end it twice", [](hw::Net &n) { return n.StackTerm(); }, -1},
    };
    hw::Net net;
    for (const StackStep &s : steps)
        EXPECT_EQ(s.step(net), s.result) << s.what;
    EXPECT_EQ(net.Attached(), 0);
}

TEST(Net, DialSettingsKeepTheirSizeWithinTheLimit) {
    hw::Net net;
    static const uint8_t bytes[hw::kNetDialMax + 1] = {};
    EXPECT_EQ(net.SetDialing(nullptr, 4), -1);
    EXPECT_EQ(net.SetDialing(bytes, hw::kNetDialMax + 1), -1);
    EXPECT_EQ(net.Dialing(), 0);
    EXPECT_EQ(net.SetDialing(bytes, 12), 0);
    EXPECT_EQ(net.Dialing(), 12);
    net.Reset();
    EXPECT_EQ(net.Dialing(), 0);
}

} // namespace
