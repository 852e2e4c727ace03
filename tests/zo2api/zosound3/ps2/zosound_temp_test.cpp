// Temporary samples: the slots and ids, the path the module is given, and
// their definition inside the sound archive.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "datfile.h"
#include "fatal_trap.h"
#include "sound_fixture.h"
#include "zodat.h"
#include "zofile.h"
#include "zosound.h"
#include "zostream.h"

namespace {

class TempSamples : public soundtest::Sound {
  protected:
    void TearDown() override {
        // The sound layer lets go of the archive before ZoDatClose ends it, so the reset that
        // follows does not run with a closed archive still set.
        ZoSoundSetArchive(nullptr);
        if (dat)
            ZoDatClose(dat);
        ZoSoundReset();
        Sound::TearDown();
    }
    // The current directory with everything from its ':' in capitals, then rest.
    static std::string DevicePath(const std::string &rest) {
        char dir[256] = "";
        ZoFileGetCurrentDir(dir);
        std::string path = dir;
        // Without a ':' find returns npos and the path stays as it is. With one, "host0:/Dir/"
        // becomes "host0:/DIR/": the device name before the colon keeps its case.
        for (size_t i = path.find(':'); i != std::string::npos && i < path.size(); i++)
            path[i] = char(std::toupper(uint8_t(path[i])));
        return path + rest;
    }
    ZoDat *dat = nullptr;
};

TEST_F(TempSamples, SlotsGiveIdsFrom512AndAFreedSlotIsTakenAgain) {
    std::vector<int> ids;
    for (int i = 0; i < ZOSOUND_TEMP_SLOTS; i++)
        ids.push_back(ZoSoundLoadTemp("a.vag"));
    EXPECT_EQ(ids.front(), 512);
    EXPECT_EQ(ids.back(), 543);
    EXPECT_EQ(ZoSoundLoadTemp("a.vag"), 0); // every slot is taken
    Drain();
    ZoSoundFreeTempSample(0);
    // Id 0 is what a failed load returns, and freeing it sends nothing: the words for both calls
    // together equal those of a single SOUND_CloseFile(517) below.
    ZoSoundFreeTempSample(517);
    const std::vector<uint16_t> freed = FlushSent();
    EXPECT_FALSE(freed.empty());
    SOUND_CloseFile(517);
    EXPECT_EQ(freed, FlushSent());
    // All other slots are still taken, so the load can succeed only by reusing the slot just
    // freed.
    EXPECT_EQ(ZoSoundLoadTempSample("x", "b.vag"), 517);
}

TEST_F(TempSamples, TheModuleGetsTheCapitalisedPathWithTheHeaderSkipped) {
    Drain();
    EXPECT_EQ(ZoSoundLoadTempSample("Sfx\\", "boom.vag"), 512);
    const std::vector<uint16_t> got = FlushSent();
    EXPECT_FALSE(got.empty());
    SOUND_DefineFileByName(512, DevicePath("SFX\\BOOM.VAG").c_str(), 48);
    EXPECT_EQ(got, FlushSent());
}

TEST_F(TempSamples, InsideTheSoundArchiveTheEntryIsDefinedPastItsHeader) {
    ZoDatFileInit();
    // 148 bytes are the 48-byte header and 100 bytes of sample data. That 100 is the size expected
    // in SOUND_Command41 below, and the 48 is added to the entry's location.
    const auto build = zotools::BuildDat({{"SFX/BOOM.VAG", std::vector<uint8_t>(148, 7), false},
                                          {"SFX/EMPTY.VAG", std::vector<uint8_t>(), false}});
    ASSERT_TRUE(build.error.empty());
    zotest::WriteHostFile("SND.DAT", std::string(build.bytes.begin(), build.bytes.end()));
    dat = ZoDatOpen("host0:snd.dat", nullptr, nullptr);
    ASSERT_NE(dat, nullptr);
    ZoSoundSetArchive(dat);
    int location = 0, size = 0;
    ASSERT_GE(ZoDatGetFileLocation(dat, "SFX\\BOOM.VAG", &location, &size), 0);
    // Clears what was sent so far, so that got holds the commands of the one load under test.
    Drain();
    zotest::ConsoleCapture out;
    EXPECT_EQ(ZoSoundLoadTempSample("sfx/", "boom.vag"), 512); // on the host folder's root
    const std::vector<uint16_t> got = FlushSent();
    EXPECT_FALSE(got.empty());
    SOUND_DefineFileByName(512, dat->path, uint32_t(location) + 48);
    SOUND_Command41(512, uint32_t(location) + 48, 100);
    EXPECT_EQ(got, FlushSent());
    // An empty entry and a missing one each use up an id, 513 and 514, yet send no command. Only
    // the console text tells them apart.
    EXPECT_EQ(ZoSoundLoadTempSample("sfx/", "empty.vag"), 513);
    EXPECT_EQ(ZoSoundLoadTempSample("sfx/", "none.vag"), 514); // the slot stays taken
    EXPECT_TRUE(FlushSent().empty());
    EXPECT_NE(out.text().find("Error zero lengeth sfx "), std::string::npos);
    EXPECT_NE(out.text().find("Error missing sfx "), std::string::npos);
}

} // namespace
