#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fatal_trap.h"
#include "platform/machine.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zofiletype.h"

namespace {

namespace fs = std::filesystem;

class FileInit : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = ZoFileCurrentDevice;
        m_ = hw::Current();
        m_->cdvd.Insert();
    }
    void TearDown() override {
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = saved_;
        m_->cdvd.SetDiscType(hw::kCdTypeDvd);
    }
    static void Touch(const fs::path &p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "module";
    }
    hw::Machine *m_ = nullptr;
    ZoFileDevice *saved_ = nullptr;
    zotest::ConsoleCapture out;
};

TEST_F(FileInit, DiscModeAsksTheDriveForItsKind) {
    struct Case {
        int type, kind, medium;
    };
    for (const Case &c :
         {Case{hw::kCdTypeDvd, -1, hw::kCdMediumDvd}, Case{hw::kCdTypeCd, -2, hw::kCdMediumCd}}) {
        m_->cdvd.SetDiscType(c.type);
        EXPECT_EQ(ZoFileInit(2, 0, 0), 2);
        EXPECT_EQ(ZoFileCurrentDevice->type, ZOFILE_DEVICE_CD);
        EXPECT_EQ(ZoFileFindDeviceByType(ZOFILE_DEVICE_CD, -1)->port, c.kind);
        EXPECT_EQ(m_->cdvd.Medium(), c.medium);
    }
    EXPECT_EQ(ZoFileGetType("x.gsc", 0), 3); // the extension table is filled
}

TEST_F(FileInit, HostModeRebootsWithoutTheVersionAndTakesIopMemory) {
    ZoFileInitDevicesPs2();
    ZoFileCurrentDevice = ZoFileFindDeviceByType(ZOFILE_DEVICE_HOST, -1);
    ZoFileSetSystemDir("");
    EXPECT_EQ(ZoFileInitReboot(0), 0);
    EXPECT_EQ(m_->iop.Image(), "host0:SYS300\\IOPRP300.IMG");
    EXPECT_NE(out.text().find("Rebooting IOP - host0:SYS300\\IOPRP300.IMG"), std::string::npos);
    EXPECT_EQ(out.text().find("Failed to alloc IOP mem"), std::string::npos);
    EXPECT_NE(m_->iop.HeapAlloc(16), hw::Iop::kHeapStart); // the start-up block came first
}

TEST_F(FileInit, DiscRebootKeepsTheVersion) {
    m_->iop.RefuseReboots(2); // asked again until accepted
    ZoFileInitDevicesPs2();
    ZoFileCurrentDevice = ZoFileFindDeviceByType(ZOFILE_DEVICE_CD, -1);
    ZoFileSetSystemDir("");
    ZoFileInit(-1, 1, 0);
    EXPECT_EQ(m_->iop.Image(), "cdrom0:\\SYS300\\IOPRP300.IMG;1");
}

TEST_F(FileInit, DiscWaitRunsToTheEnd) {
    ZoFileInit(-2, 0, 1);
    int steps = 0, r;
    while ((r = ZoCdWaitDiscStep()) != 2 && r != -1 && steps < 100)
        steps++;
    EXPECT_EQ(r, 2);
}

TEST_F(FileInit, ModulesAreLookedForInFourPlaces) {
    ZoFileInitDevicesPs2();
    ZoFileCurrentDevice = ZoFileFindDeviceByType(ZOFILE_DEVICE_HOST, -1);
    ZoFileSetSystemDir("");
    out.clear();
    EXPECT_LT(ZoFileLoadIopModule("MISSING.IRX", 0, ""), 0);
    const std::string &t = out.text();
    for (const char *want :
         {"Unable to load SIF module \"host0:SYS300\\MISSING.IRX\" on try 0",
          "Unable to load SIF module \"host0:SYS300\\MISSING.IRX\" on try 1",
          "Unable to load SIF module \"/usr/local/sce/iop/modules/MISSING.IRX\" on try 2",
          "Unable to load SIF module \"host0:/usr/local/sce/iop/modules/MISSING.IRX\" on try 3",
          "Unknown error code -2"})
        EXPECT_NE(t.find(want), std::string::npos) << want;

    // A name longer than any path: every try fails, nothing is overrun.
    const std::string longName(600, 'M');
    EXPECT_LT(ZoFileLoadIopModule(longName.c_str(), 0, ""), 0);

    // On the disc the part after the root is normalised and the version added.
    ZoFileCurrentDevice = ZoFileFindDeviceByType(ZOFILE_DEVICE_CD, -1);
    ZoFileSetSystemDir("");
    out.clear();
    EXPECT_LT(ZoFileLoadIopModule("missing.irx", 0, ""), 0);
    EXPECT_NE(
        out.text().find("Unable to load SIF module \"cdrom0:\\SYS300\\MISSING.IRX;1\" on try 1"),
        std::string::npos);
    ZoFileCurrentDevice = ZoFileFindDeviceByType(ZOFILE_DEVICE_HOST, -1);

    Touch(fs::path(m_->hostfs.Root()) / "SYS300" / "PADMAN.IRX");
    out.clear();
    EXPECT_GE(ZoFileLoadIopModule("PADMAN.IRX", 0, ""), 0);
    EXPECT_NE(out.text().find("Successfully loaded IRX Module: host0:SYS300\\PADMAN.IRX"),
              std::string::npos);
    EXPECT_EQ(m_->iop.Modules().back(), "PADMAN.IRX");
}

} // namespace
