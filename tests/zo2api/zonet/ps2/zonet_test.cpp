/*
 * Drives the network start and stop against the modelled machine behind hw::Current(). The fixture
 * lays empty module files under the host root, a test adds a generated net.db, and ZoNetStart or
 * one of the smaller calls then reads both through the host file device. Results are judged twice:
 * by the text captured from standard output and by the state of the model, such as loaded modules,
 * attached interfaces and expansion device power. All tests share that one machine, so TearDown
 * stops the stack first and then puts back what a test may have changed. The tty and wrapper tests
 * at the end need no fixture.
 */
#include "zonet.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Relative to the host root. LoadConfigReportsEachDatabase opens the same file under its device
// name, with host0:/ in front.
constexpr const char *kDb = "usr/local/sce/conf/net/net.db";
constexpr const char *kModules = "usr/local/sce/iop/modules";

// The host device with every module the start loads, and a database written
// by each test; the stack, the files and the device are put back afterwards.
class NetStart : public testing::Test {
  protected:
    void SetUp() override {
        m_ = hw::Current();
        // Read before the device is replaced below, so that TearDown can hand the global pointer
        // back.
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = ZoFileFindDeviceByType(ZOFILE_DEVICE_HOST, -1);
        ASSERT_NE(ZoFileCurrentDevice, nullptr);
        // Write() joins its paths to root_, so this has to be set before the first module file is
        // written.
        root_ = m_->hostfs.Root();
        ForgetModules();
        // A start needs only files of these names to exist; their content stays empty. Removing
        // one of them is how MissingModulesStopTheStack produces a failed load.
        for (const char *name :
             {"dev9.irx", "sio2man.irx", "mcman.irx", "mcserv.irx", "netcnf.irx", "eznetcnf.irx",
              "ent_devm.irx", "eenetctl.irx", "ent_smap.irx", "usbd.irx", "ent_eth.irx",
              "ezentctl.irx", "ent_ppp.irx", "spduart.irx"})
            Write(fs::path(kModules) / name, {});
    }
    void TearDown() override {
        // Also runs after tests that stopped the stack themselves or never got it up, so ZoNetStop
        // has to accept a call with nothing started.
        ZoNetStop();
        EXPECT_FALSE(ZoNetStarted());
        ZoNetDev9Shutdown(); // a start that did not come up leaves the handler
        // These are the two modules whose residency the tests change. Left as it was, a resident
        // ENT_SMAP would make the stop of a later test print errors.
        for (const char *name : {"DEV9.IRX", "ENT_SMAP.IRX"})
            m_->iop.SetResidency(name, hw::Iop::kRemovable);
        // Takes back the delay from BindingRetriesUntilTheServiceAnswers, in case the start did
        // not use it up.
        m_->iop.DelayServices(0);
        m_->hostfs.Reset(); // the expansion device on again
        ForgetModules();

        fs::remove_all(root_ / "usr");
        ZoFileCurrentDevice = saved_;
        m_->net.Reset();
    }
    // Every test starts and ends with no module running, as after a reboot.
    void ForgetModules() {
        // Reboots into the image already in place and waits until that is reported as done, so no
        // test loads modules into a reboot still under way.
        m_->iop.Reboot(m_->iop.Image());
        while (!m_->iop.RebootDone()) {
        }
    }
    // Creates missing folders and replaces earlier content, because an ofstream opened this way
    // truncates. A loop can therefore write databases of different lengths to one path without old
    // bytes staying at the end.
    void Write(const fs::path &rel, const std::vector<uint8_t> &bytes) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Entries are named Combination1 to Combination6, and only the sixth gets the caller's device,
    // since that is the one the start picks from the host database. Device 3 comes up, device 2 is
    // refused as a modem.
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
    // The second argument is the zero-based default entry, here Combination1. The start takes
    // Combination6 all the same, so the default does not decide the choice for the host database.
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZoNetStart(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ZoNetStarted());
    EXPECT_TRUE(m_->net.IsUp());
    // The card and disc databases are missing; combination 6 of the host one is taken.
    EXPECT_NE(out.find("Other error -1 at mc0:/bwnetcnf/net.db"), std::string::npos);
    // The name is padded to 20 columns: 12 characters and 8 spaces. Nothing follows the tab
    // because this entry is not the default and its status is 0.
    EXPECT_NE(out.find("Combination6        \t\n"), std::string::npos);
    EXPECT_NE(out.find("    I/F Type:\tEthernet\n"), std::string::npos);
    EXPECT_NE(out.find("Combination6 started [ 127.0.0.1 ]"), std::string::npos);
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
    // The result is 1 even though the hardware is refused, so it does not tell whether the stack
    // runs. Callers have to ask ZoNetStarted() for that.
    EXPECT_EQ(ZoNetStart(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The hardware \"isp/adaptor\" is not supported or not connected"),
              std::string::npos);
    EXPECT_FALSE(ZoNetStarted());
}

TEST_F(NetStart, MissingModulesStopTheStack) {
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    fs::remove(root_ / kModules / "eenetctl.irx");
    testing::internal::CaptureStdout();
    ZoNetStart();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("eenetLoad> Some modules did not start"),
              std::string::npos);
    EXPECT_FALSE(ZoNetStarted());
}

TEST_F(NetStart, NoDatabaseIsTheFailure) {
    testing::internal::CaptureStdout();
    // With no database on any device the result is negative, unlike the refused modem above, which
    // still gives 1.
    EXPECT_LT(ZoNetStart(), 0);
    // The text is not looked at, but the capture must be ended: gtest allows one capture of
    // standard output at a time.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ZoNetStarted());
}

// The combination selects what is loaded: -1 the default entry, 0 the whole list, and a positive
// number one entry counted from 1. The printed text needs to appear only somewhere in the output.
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
    // One byte short is enough for the whole database to be refused with -2, even though the first
    // entry asked for is still complete.
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> huge = zotools::WriteNetDb(two, 0);
    // Little-endian 0x7FFFFFFF, the largest signed 32-bit count, over a file that holds two
    // entries. The loader has to refuse it from the file's size instead of reading that far.
    huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F;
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
    // The same file is rewritten on each turn, so every case also shows that nothing is kept from
    // the database read before.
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

// Output of one call, from standard output.
template <typename F> std::string Printed(F call) {
    // Calls must not be nested, since a second capture cannot begin while one is active. The
    // result of the call is dropped; a caller that needs it stores it through a captured
    // reference.
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

bool Has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST_F(NetStart, BindingRetriesUntilTheServiceAnswers) {
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    // The first two bind attempts go unanswered and the third succeeds, which gives the two retry
    // lines counted below.
    m_->iop.DelayServices(2);
    const std::string out = Printed([] { ZoNetStart(); });
    EXPECT_TRUE(ZoNetStarted());
    size_t retries = 0;
    // Searching on from one character past each match counts every line once and still ends at
    // npos.
    for (size_t at = out.find("sceSifBindRpc failed, retrying"); at != std::string::npos;
         at = out.find("sceSifBindRpc failed, retrying", at + 1))
        retries++;
    EXPECT_EQ(retries, 2u);
    EXPECT_TRUE(Has(out, "ezNetCnfInit> sceSifBindRpc failed, retrying\n"));
    EXPECT_TRUE(Has(out, ", Removable Resident\n"));
}

TEST_F(NetStart, StopDetachesTheDriverEndsTheStackAndUnloadsItsModules) {
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    Printed([] { ZoNetStart(); });
    ASSERT_TRUE(ZoNetStarted());
    EXPECT_EQ(m_->net.Attached(), 1);
    EXPECT_TRUE(m_->net.CtlRunning());
    // Modules already running are not loaded again for the stack.
    const auto &loaded = m_->iop.Modules();
    // Modules() lists upper-case file names, the form SetResidency takes too, while SearchModule
    // below is asked for module names such as ent_smap or NET_configuration.
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "DEV9.IRX"), 1);
    const std::string out = Printed([] { ZoNetStop(); });
    // These two words are common to the lines about interfaces that did not detach and modules
    // that did not stop or unload, so one search covers them all.
    EXPECT_FALSE(Has(out, "did not")) << out;
    EXPECT_EQ(m_->net.Attached(), 0);
    EXPECT_FALSE(m_->net.StackRunning());
    for (const char *name : {"ent_smap", "eenetctl", "ent_devm", "NET_configuration"})
        EXPECT_LT(m_->iop.SearchModule(name), 0) << name;
    // dev9 itself stays loaded, although the stop has switched the expansion device off.
    EXPECT_GT(m_->iop.SearchModule("dev9"), 0);
    EXPECT_FALSE(m_->hostfs.Dev9On());
}

struct StopCase {
    const char *what;
    void (*behind)(hw::Machine *m); // done to the model behind the engine's back
    const char *printed;
};

TEST_F(NetStart, StopReportsWhatDidNotEnd) {
    // Each case takes away one layer more than the one before: driver, then control, then stack.
    // Only the message for the deepest missing layer is checked, as the layers above it may be
    // reported as well.
    const StopCase cases[] = {
        {"interface gone", [](hw::Machine *m) { m->net.Detach("ent_smap"); },
         "eenetLoad> Some interfaces did not detach\n"},
        {"control gone",
         [](hw::Machine *m) {
             m->net.Detach("ent_smap");
             m->net.CtlTerm();
         },
         "eenetLoad> sceEENetCtlTerm() failed -1\n"},
        {"stack gone",
         [](hw::Machine *m) {
             m->net.Detach("ent_smap");
             m->net.CtlTerm();
             m->net.StackTerm();
         },
         "eenetLoad> sceEENetTerm() failed -1\n"},
    };
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    // A stop that reported an error must still leave things fit for another start, or the ASSERT
    // on the next turn fails.
    for (const StopCase &c : cases) {
        Printed([] { ZoNetStart(); });
        ASSERT_TRUE(ZoNetStarted()) << c.what;
        c.behind(m_);
        EXPECT_TRUE(Has(Printed([] { ZoNetStop(); }), c.printed)) << c.what;
    }
}

TEST_F(NetStart, ResidentDriverDoesNotUnload) {
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    m_->iop.SetResidency("ENT_SMAP.IRX", hw::Iop::kResident);
    Printed([] { ZoNetStart(); });
    // The id has to be fetched while the stack is up, because the expected message below contains
    // it.
    const int id = m_->iop.SearchModule("ent_smap");
    ASSERT_GT(id, 0);
    const std::string out = Printed([] { ZoNetStop(); });
    EXPECT_TRUE(Has(out, "Unloading> module id " + std::to_string(id) + " did not stop (-213)\n"));
    EXPECT_TRUE(Has(out, "eenetLoad> Some modules did not unload\n"));
}

// Lets a more urgent console thread that became ready run, and waits until
// the sub-processor has answered what it asked meanwhile (requests are served
// in order, so one more call of our own comes back after its answer).
void StepAside() {
    // At the lowest priority, any ready thread above it gets to run. The call returns the previous
    // priority, which the next line restores.
    const int priority = hw::kernel::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
    hw::kernel::ChangeThreadPriority(hw::kThreadSelf, priority);
    hw::iop::Call([] { return 0; });
}

TEST_F(NetStart, PowerButtonSwitchesTheExpansionDeviceOff) {
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    Printed([] { ZoNetStart(); });
    ASSERT_TRUE(ZoNetStarted());
    const std::string out = Printed([this] {
        // The order matters: the request is raised, Poll delivers the callback, and StepAside lets
        // the thread behind it finish. Checking the output or the device earlier could miss the
        // work that thread does.
        m_->iop.PowerOff();
        hw::kernel::Poll(); // the callback, in interrupt context
        StepAside();
    });
    EXPECT_EQ(out, "power off request has come.\n");
    EXPECT_FALSE(m_->hostfs.Dev9On());
}

TEST_F(NetStart, NonResidentExpansionDriverGetsNoPowerOffHandler) {
    Write(kDb, zotools::WriteNetDb(Six(3), 0));
    // Has to be set before the start loads the driver, since the residency found at loading
    // decides whether a handler is installed.
    m_->iop.SetResidency("DEV9.IRX", hw::Iop::kNoResident);
    EXPECT_TRUE(Has(Printed([] { ZoNetStart(); }), ", NON RESIDENT\n"));
    const std::string out = Printed([this] {
        m_->iop.PowerOff();
        hw::kernel::Poll();
        StepAside();
    });
    // The same three steps as in the test above now print nothing and leave the device on.
    EXPECT_EQ(out, "");
    EXPECT_TRUE(m_->hostfs.Dev9On());
}

TEST_F(NetStart, ModemDialSettingsAreOnlyPreloadedForModems) {
    // The settings lie beside the host folder, which the host device never
    // leaves: a modem asks for them and gets nothing, the hardware is refused.
    Write("conf/dial_spd.cnf", {1, 2, 3});
    // Device 2 is refused with a message and device 3 is not, yet neither ends up dialing.
    // DownInterface closes each turn so that the next begins without an interface.
    for (uint32_t device : {2u, 3u}) {
        ZoNetConfig modem{"Modem", "isp", "modem", "", 0, 3, device};
        const std::string out = Printed([&] { UpInterface(&modem, ZONET_FLAG_MODEM_DIAL); });
        EXPECT_EQ(m_->net.Dialing(), 0);
        EXPECT_EQ(Has(out, "is not supported or not connected"), device == 2);
        Printed([] { DownInterface(); });
    }
}

TEST_F(NetStart, UnloadByIdAndByName) {
    int id = 0;
    Printed([&] { id = ZoFileLoadIopModule("ent_eth.irx", 0, nullptr); });
    ASSERT_GT(id, 0);
    EXPECT_EQ(Printed([] { EXPECT_EQ(ZoNetUnloadModuleByName("ent_eth"), 0); }), "");
    // A second unload by name returns the not-found code. Unloading by the old id prints a line
    // with -2 instead, so only the variant by id reports the failure itself.
    EXPECT_EQ(ZoNetUnloadModuleByName("ent_eth"), hw::Iop::kModuleNotFound);
    EXPECT_EQ(Printed([&] { ZoNetUnloadModuleById(id); }),
              "Unloading> module id " + std::to_string(id) + " did not stop (-2)\n");
    m_->iop.SetResidency("ENT_SMAP.IRX", hw::Iop::kResident);
    Printed([&] { id = ZoFileLoadIopModule("ent_smap.irx", 0, nullptr); });
    EXPECT_EQ(Printed([&] { ZoNetUnloadModuleById(id); }),
              "Unloading> module id " + std::to_string(id) + " did not stop (-213)\n");
}

struct RebootCase {
    const char *what;
    int device;
    int discType;
    const char *printed;
    int medium;
};

TEST_F(NetStart, RebootHelperNamesTheImageForTheDevice) {
    // The current device picks the image path and whether the drive is initialised first. The disc
    // type has no effect on the path, only on the medium expected afterwards.
    const RebootCase cases[] = {
        {"host", ZOFILE_DEVICE_HOST, hw::kCdTypeDvd, "rebooting IOP with host0:ioprp300.img\n",
         hw::kCdMediumDvd},
        {"dvd", ZOFILE_DEVICE_CD, hw::kCdTypeDvd,
         "initializing CD/DVD\nrebooting IOP with cdrom0:\\IOPRP300.IMG;1\n", hw::kCdMediumDvd},
        {"cd", ZOFILE_DEVICE_CD, hw::kCdTypeCd,
         "initializing CD/DVD\nrebooting IOP with cdrom0:\\IOPRP300.IMG;1\n", hw::kCdMediumCd},
    };
    for (const RebootCase &c : cases) {
        ZoFileCurrentDevice = ZoFileFindDeviceByType(c.device, -1);
        m_->cdvd.SetDiscType(c.discType);
        // Taken so that the reboot has something to clear. The total free and the largest block
        // are both 1441792 afterwards, so the heap is one whole piece again.
        m_->iop.HeapAlloc(4096);
        const std::string out = Printed([] { ZoNetIopReboot(); });
        // Only the beginning is compared, because the line about IOP memory follows it.
        EXPECT_EQ(out.substr(0, std::strlen(c.printed)), c.printed) << c.what;
        EXPECT_TRUE(Has(out, "IOP memory> total free 1441792, max contiguous 1441792\n")) << c.what;
        EXPECT_TRUE(m_->iop.Modules().empty()) << c.what;
        EXPECT_EQ(m_->cdvd.Medium(), c.medium) << c.what;
    }
    // TearDown does not touch the disc type, so the last case's CD has to be undone here.
    m_->cdvd.SetDiscType(hw::kCdTypeDvd);
}

struct TtyCase {
    const char *what;
    std::string keys;
    std::string line;
    std::string echo;
};

TEST(NetTty, ReadsALineWithEchoBackspaceAndTabs) {
    // The buffer of 78 leaves 77 characters and the terminator. A tab fills up to the next
    // multiple of 8, so after "ab" it gives 6 spaces; at column 75 only 2 of the 5 fit, and on a
    // full line it is dropped. Return and newline both end the line and are echoed as a newline.
    // With no key waiting the line comes back empty at once.
    const TtyCase cases[] = {
        {"plain", "abc\rxyz", "abc", "abc\n"},
        {"backspace", "ab\bc\n", "ac", "ab\b \bc\n"},
        {"backspace at the start",
         "\b\x7f"
         "a\r",
         "a", "a\n"},
        {"tab", "ab\tc\r", "ab      c", "ab      c\n"},
        {"too long", std::string(80, 'q') + "\r", std::string(77, 'q'),
         std::string(77, 'q') + "\n"},
        {"tab at the end", std::string(75, 'q') + "\t\r", std::string(77, 'q').replace(75, 2, "  "),
         std::string(75, 'q') + "  \n"},
        {"tab on a full line", std::string(77, 'q') + "\tz\r", std::string(77, 'q'),
         std::string(77, 'q') + "\n"},
        {"nothing typed", "", "", "\n"},
    };
    hw::Console &console = hw::Current()->console;
    for (const TtyCase &c : cases) {
        console.Type(c.keys);
        char line[78];
        // Filled with a visible character, so a missing terminator shows up in the comparison
        // instead of being hidden by zeros.
        std::memset(line, 'X', sizeof line);
        const std::string echo = Printed([&] { ZoNetTtyReadLine(line); });
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(echo, c.echo) << c.what;
        // Drops keys behind the end of the line, such as the "xyz" of the first case, which the
        // next case would otherwise read.
        while (console.ReadKey() >= 0) {
        }
    }
    // Depends on the column being 0, which holds because every case above ended with a newline.
    // From there "a" and a tab give 7 spaces up to column 8, and a backspace is sent as back,
    // space, back.
    EXPECT_EQ(Printed([] {
                  for (char ch : std::string("a\tb\b\n"))
                      ZoNetTtyPutChar(ch);
              }),
              "a       b\b \b\n");
}

TEST(NetWrappers, HaveNothingBehindThem) {
    // Opening and connecting fail with -1, while the two setters return 0, so a 0 from them says
    // nothing about a working socket.
    EXPECT_EQ(ZoSockOpenTcp(0), -1);
    EXPECT_EQ(ZoSockConnect(0, "127.0.0.1", 80), -1);
    EXPECT_EQ(ZoSockSetBlocking(0, 1), 0);
    EXPECT_EQ(ZoNetConnect(), -1);
    EXPECT_EQ(ZoNetSetOption(), 0);
}

} // namespace
