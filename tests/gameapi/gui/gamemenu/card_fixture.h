/*
 * Puts a simulated memory card under a test fixture, so that the save driver can be run frame by
 * frame and its files examined as a host folder. A test sets a request in ApiSave and calls
 * Settle, or writes files into the card's folder and calls Rescan so that the machine reads them.
 * The card model, the driver state and the current file device live outside the fixture, so
 * TearDown puts them back for the next test.
 */
#pragma once
// The card in port 0 of the console model, fresh and formatted, the icon on
// the host, the card machine started and idle; frames of a fixed time; the
// menus and their text printer over the default font.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zosave.h"
#include "gameapi/gui/gamemenu/apimenu.h"
#include "gameapi/gui/gamemenu/apisave.h"
#include "gameapi/gui/gamemenu/apitext.h"
#include "platform/api.h"
#include "qfnt_fixture.h"
#include "ps2mc.h"
#include "savefile.h"
#include "tests/common/fatal_trap.h"
#include "zoapi.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "tests/gameapi/framework_fixture.h"

namespace zotest {

// The base is a parameter so that the same card set-up can go on top of different fixtures.
template <class Base> class CardTestOn : public Base {
  protected:
    template <class... A> explicit CardTestOn(A... a) : Base(a...) {}
    void SetUp() override {
        Base::SetUp();
        // Made only when the base has not already provided a default font. font_ stays null
        // otherwise, and TearDown then leaves the base's font alone.
        if (!ZoQFntDefault) {
            font_ = static_cast<uint8_t *>(ZO_MALLOC(kFontBytes));
            uint8_t *at = font_;
            ZoQFntInitDefault(&at, font_ + kFontBytes);
        }
        // Has to come before the font and apitextBegin, because the reset would undo them.
        fwtest::ResetFramework();
        apitextSetDefaultFont(ZoQFntDefault);
        apitextBegin();
        saved_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        Mc().ClearFaults();
        Mc().SetPresent(0, 0, true);
        Mc().SetFormatted(0, 0, true);
        Mc().Reset();
        ZoMcFormat(0, 0);
        ZoSaveReset();
        std::vector<uint8_t> icon = zotools::IconFile();
        // The icon is loaded by name, so the host file must exist first.
        WriteHostFile("null.ico", std::string(icon.begin(), icon.end()));
        ZoSaveLoadIcon("null.ico", icon_);
        // Timers can then be counted in frames: a 1.5 s delay takes 15 updates, and the 20 frames
        // below are two seconds.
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
        fwtest::ResetFramework();
        ZoFileCurrentDevice = saved_;
        if (font_) {
            // The font lies inside font_, so it is shut down before that memory is freed.
            ZoQFntShutdown();
            ZO_FREE(font_);
        }
        Base::TearDown();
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
        // The check follows the update, so at least one frame runs even when nothing is requested.
        // After 400 frames, 40 s of driver time, the test is marked as failed but goes on.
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
    // Another card as far as the machine knows: read again from the start.
    static void Rescan() {
        // The swap raises the driver's cardChanged flag, which is cleared after the frames so that
        // the test does not see it as an event of its own.
        Mc().Swap(0, 0);
        Frames(20);
        ApiSave.cardChanged = 0;
    }
    static constexpr int kFontBytes = 128 * 1024;
    uint8_t *font_ = nullptr;
    ZoFileDevice *saved_ = nullptr;
    uint8_t icon_[4096] = {};
};

class CardTest : public CardTestOn<Fonts> {
  protected:
    CardTest() : CardTestOn<Fonts>() {}
};

} // namespace zotest
