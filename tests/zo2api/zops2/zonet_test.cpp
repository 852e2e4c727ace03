/*
 * Tests starting and stopping the network stack against an emulated machine, with a configuration
 * database and module files written to a temporary place on the host file system. The NetStart
 * fixture supplies empty module files and each test adds the database it needs, or none. Results
 * are read from three places: the return value, the printed text and the state of the emulated
 * network, because the return value alone does not show whether the stack came up. Teardown stops
 * the stack before it removes the files.
 */
#include "zonet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "netdb.h"
#include "platform/machine.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zosock.h"

namespace {

namespace fs = std::filesystem;

// Relative on purpose: both paths are joined to the host root, and a leading slash would make the
// join drop that root.
constexpr const char *kDb = "usr/local/sce/conf/net/net.db";
constexpr const char *kModules = "usr/local/sce/iop/modules";

// The host device with every module the start loads, and a database written
// by each test; the stack, the files and the device are put back afterwards.
class NetStart : public testing::Test {
  protected:
    void SetUp() override {
        m_ = hw::Current();
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = ZoFileFindDeviceByType(ZOFILE_DEVICE_HOST, -1);
        ASSERT_NE(ZoFileCurrentDevice, nullptr);
        root_ = m_->hostfs.Root();
        // Empty files are enough here, since the start needs the modules to be present. A test can
        // remove one to make the load fail.
        for (const char *name :
             {"dev9.irx", "sio2man.irx", "mcman.irx", "mcserv.irx", "netcnf.irx", "eznetcnf.irx",
              "ent_devm.irx", "eenetctl.irx", "ent_smap.irx", "usbd.irx", "ent_eth.irx",
              "ezentctl.irx", "ent_ppp.irx", "spduart.irx"})
            Write(fs::path(kModules) / name, {});
    }
    void TearDown() override {
        // Also runs after tests in which nothing started, so stopping an idle stack has to be
        // harmless.
        ZoNetStop();
        EXPECT_FALSE(ZoNetStarted());

        fs::remove_all(root_ / "usr");
        ZoFileCurrentDevice = saved_;
        m_->net.Reset();
    }
    void Write(const fs::path &rel, const std::vector<uint8_t> &bytes) {
        fs::create_directories((root_ / rel).parent_path());
        // Opening for output truncates, so one test can write the same path many times without
        // remains of a longer database.
        std::ofstream(root_ / rel, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Six entries, of which the last gets the given device: 3 is reported as Ethernet and 2 is
    // refused as a modem. The start takes combination 6, so the first five are there to be passed
    // over.
    static std::vector<zotools::NetDbEntry> Six(uint16_t device) {
        std::vector<zotools::NetDbEntry> e(6);
        for (size_t i = 0; i < e.size(); i++)
            e[i] = {"Combination" + std::to_string(i + 1), "isp", "adaptor", "", 0, 2, 1};
        e[5].device = device;
        return e;
    }
    hw::Machine *m_ = nullptr;
    ZoFileDevice *saved_ = nullptr;
    fs::path root_;
};

TEST_F(NetStart, StartsFromTheHostDatabaseAndStops) {
    // The second argument is the zero-based index of the default entry, or -1 for none. Here the
    // default is entry 0, and still combination 6 must be chosen.
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZoNetStart(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ZoNetStarted());
    EXPECT_TRUE(m_->net.IsUp());
    // The card and disc databases are missing; combination 6 of the host one is taken.
    EXPECT_NE(out.find("Other error -1 at mc0:/bwnetcnf/net.db"), std::string::npos);
    EXPECT_NE(out.find("Combination6        \t\n"), std::string::npos);
    EXPECT_NE(out.find("    I/F Type:\tEthernet\n"), std::string::npos);
    EXPECT_NE(out.find("Combination6 started [ 127.0.0.1 ]"), std::string::npos);
    // A second start on a running stack returns 1 as well, and a single stop is then enough to
    // bring the interface down.
    EXPECT_EQ(ZoNetStart(), 1); // once
    ZoNetPoll();
    testing::internal::CaptureStdout();
    ZoNetStop();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\nDownInterface(I/F=Combination6)\n"),
              std::string::npos);
    EXPECT_FALSE(m_->net.IsUp());
    EXPECT_FALSE(ZoNetStarted());
}

TEST_F(NetStart, ModemIsRefusedAndNothingStarts) {
    Write(kDb, zotools::WriteNetDb(Six(2), -1));
    testing::internal::CaptureStdout();
    // The result is 1 although the modem was refused, so callers have to ask ZoNetStarted whether
    // the network is up.
    EXPECT_EQ(ZoNetStart(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The hardware \"isp/adaptor\" is not supported or not connected"),
              std::string::npos);
    EXPECT_FALSE(ZoNetStarted());
}

TEST_F(NetStart, MissingModulesStopTheStack) {
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    // One missing module is enough to give up: the stack must not count as started with the rest
    // loaded.
    fs::remove(root_ / kModules / "eenetctl.irx");
    testing::internal::CaptureStdout();
    ZoNetStart();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("eenetLoad> Some modules did not start"),
              std::string::npos);
    EXPECT_FALSE(ZoNetStarted());
}

TEST_F(NetStart, NoDatabaseIsTheFailure) {
    testing::internal::CaptureStdout();
    // Without any database the start returns a negative value, unlike the refused modem above.
    EXPECT_LT(ZoNetStart(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ZoNetStarted());
}

// One database and what loading it must give. Combination counts from 1, while 0 lists every entry
// and -1 takes the default one.
struct ConfigCase {
    const char *what;
    std::vector<uint8_t> bytes;
    int combination;
    int result;
    const char *printed;
};

TEST_F(NetStart, LoadConfigReportsEachDatabase) {
    using zotools::NetDbEntry;
    std::vector<NetDbEntry> two = {{"Home", "isp", "hw", "", 0, 2, 3},
                                   {"Work", "isp2", "hw2", "", -3, 3, 3}};
    std::vector<uint8_t> cut = zotools::WriteNetDb(two, 0);
    // One byte short, so the last entry is incomplete and the file has to be refused as a whole.
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> huge = zotools::WriteNetDb(two, 0);
    // Overwrites the little-endian word at offset 4 with 0x7FFFFFFF. A reader that believed this
    // count would run far past the end of the data.
    huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F;
    // Failures return -1 whatever the cause; the printed text tells them apart. Damaged files
    // print -2, while a combination or default that is not there prints -1.
    const ConfigCase cases[] = {
        {"default", zotools::WriteNetDb(two, 1), -1, 0,
         "Work                \t[Default] [status -3]"},
        {"by number", zotools::WriteNetDb(two, -1), 1, 0, "    ISP Name:\tisp\n"},
        {"whole list", zotools::WriteNetDb(two, 0), 0, 0, "    I/F Type:\tPPP\n"},
        {"none", zotools::WriteNetDb({}, -1), 6, -1, "No network configurations at"},
        {"other console", zotools::WriteNetDb(two, 0, 7), 6, -1, "created on another"},
        {"cut short", cut, 1, -1, "Other error -2 at"},
        {"huge count", huge, 1, -1, "Other error -2 at"},
        {"no such number", zotools::WriteNetDb(two, 0), 6, -1, "Other error -1 at"},
        {"no default", zotools::WriteNetDb(two, -1), -1, -1, "Other error -1 at"},
    };
    for (const ConfigCase &c : cases) {
        Write(kDb, c.bytes);
        ZoNetConfig got{};
        testing::internal::CaptureStdout();
        EXPECT_EQ(ZoNetLoadConfig("host0:/usr/local/sce/conf/net/net.db", c.combination, &got,
                                  ZONET_DEFAULT_FLAGS),
                  c.result)
            << c.what;
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.printed), std::string::npos)
            << c.what;
    }
}

// Needs no fixture, because these calls reach no stack: opening and connecting fail with -1, and
// the two setters report 0.
TEST(NetWrappers, HaveNothingBehindThem) {
    EXPECT_EQ(ZoSockOpenTcp(0), -1);
    EXPECT_EQ(ZoSockConnect(0, "127.0.0.1", 80), -1);
    EXPECT_EQ(ZoSockSetBlocking(0, 1), 0);
    EXPECT_EQ(ZoNetConnect(), -1);
    EXPECT_EQ(ZoNetSetOption(), 0);
}

} // namespace
