#pragma once
// The card in port 0 of the console model, fresh and formatted, the icon on
// the host, the card machine started and idle; frames of a fixed time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gameapi/gamelib/zosave.h"
#include "gameapi/gui/gamemenu/apisave.h"
#include "platform/api.h"
#include "ps2mc.h"
#include "savefile.h"
#include "tests/common/fatal_trap.h"
#include "zoapi.h"
#include "zofile.h"
#include "zofile_ps2.h"

namespace zotest {

class CardTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        Mc().SetFormatted(0, 0, true);
        Mc().Reset();
        ZoMcFormat(0, 0);
        ZoSaveReset();
        apisaveReset();
        std::vector<uint8_t> icon = zotools::IconFile();
        WriteHostFile("null.ico", std::string(icon.begin(), icon.end()));
        ZoSaveLoadIcon("null.ico", icon_);
        ZoFrame.frameTime = 0.1f;
        Frames(20);
    }
    void TearDown() override {
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        Mc().SetFormatted(0, 0, true);
        Mc().Fill(0, 0, 0);
        Mc().Reset();
        ZoSaveReset();
        apisaveReset();
        ZoFileCurrentDevice = saved_;
    }
    static hw::McService &Mc() { return hw::Current()->mc; }
    static std::filesystem::path Dir() {
        return std::filesystem::path(Mc().CardFolder(0, 0)) / "VASTEK-00001";
    }
    static void Frames(int n) {
        for (int i = 0; i < n; i++)
            apisaveUpdate();
    }
    // Frames until the driver has nothing requested or under way.
    static void Settle() {
        for (int i = 0; i < 400; i++) {
            apisaveUpdate();
            const ApiSaveState &a = ApiSave;
            if (!a.loadRequest && !a.loadInProgress && !a.saveRequest && !a.saveInProgress &&
                !a.deleteRequest && !a.deleteInProgress && !a.formatRequest &&
                !a.formatInProgress && ZoSaveStatus.state == 1)
                return;
        }
        ADD_FAILURE() << "the driver never settled";
    }
    static void WriteCardFile(const std::string &name, const std::vector<uint8_t> &bytes) {
        std::filesystem::create_directories(Dir());
        std::ofstream(Dir() / name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A whole save directory holding the given game files.
    static void
    WriteSaveDir(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &files) {
        WriteCardFile("icon.sys", std::vector<uint8_t>(964));
        WriteCardFile("VASTEK-00001", std::vector<uint8_t>(4));
        WriteCardFile("null.ico", zotools::IconFile());
        for (const auto &[name, bytes] : files)
            WriteCardFile(name, bytes);
    }
    static void Rescan() {
        ZoSaveSetDirName(nullptr);
        Frames(20);
    }
    ZoFileDevice *saved_ = nullptr;
    uint8_t icon_[4096] = {};
};

} // namespace zotest
