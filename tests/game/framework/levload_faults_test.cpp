// The level load read from an archive on the disc, through the sound
// module's file reads (and the drive's sector reads), with the disc failing
// the reads of one file inside it: a read that fails or comes short once is
// read again and the level loads; a file that arrives damaged stops the load
// with a message naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gameapi/charsys/charbase.h"
#include "charpak.h"
#include "datfile.h"
#include "zoanim.h"
#include "tests/game/game_frame.h"
#include "game/framework/lev.h"
#include "game/main.h"
#include "platform/machine.h"
#include "samplelevel.h"
#include "zodat.h"
#include "zofile.h"
#include "zofile_ps2.h"
#include "zogscn.h"
#include "zosound.h"
#include "zostream.h"

namespace {

namespace fs = std::filesystem;
using hw::ReadFault;
using hw::ReadFaultKind;

// The same constants name the archive entries and look up their offsets, so a fault cannot drift
// away from the file it is meant for.
constexpr const char *kConfig = "Levels\\Fix\\Fix.cfg";
constexpr const char *kScene = "Levels\\Fix\\Fix.gsc";
constexpr const char *kSky = "Levels\\skydomes\\Sky0.gsc";
constexpr const char *kPack = "Chars\\Odd_PS2.pak";

// Copies the characters without a terminating zero, so the entry is exactly as long as the text.
std::vector<uint8_t> Text(const std::string &s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// One fault and the outcome expected of it. LoadCharacter does not look at file: it takes the
// address as an argument of its own.
struct FaultCase {
    const char *file; // the archive entry whose bytes the fault aims at
    ReadFaultKind kind;
    int times;
    const char *stop; // the fatal message, or null: the level loads
};

// Builds an archive on the emulated disc, starts the sound module and makes the archive current,
// so that the loads in the tests read from it. The parameter becomes ZoFileDirectSectorReads,
// which runs every test once for each way of reading. Modules, device and archive are shared by
// the whole program, so TearDown has to put them back for the tests that follow.
class LevelLoadFaults : public gametest::GameFrameTest, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        hw::Machine *m = hw::Current();
        // Kept because the next lines replace the program-wide current device. TearDown restores
        // it.
        savedDevice_ = ZoFileCurrentDevice;
        ZoFileInitDevicesPs2();
        ZoFileCurrentDevice = &ZoFileDevices[0];
        ZoFileSetCurrentDir("");
        // The level list, read before any fault.
        zotest::WriteHostFile("Main.cfg", "LEVELSAVAIL default\nLEVELSET Test\n"
                                          "LEVEL Fix Levels\\Fix\\Fix.cfg GraphicsWIP\n"
                                          "ENDLEVELSAVAIL\n");
        GameSys.levelsAvailName = "default";
        ASSERT_EQ(ReadConfig(&top_, end_, "host0:Main.cfg"), 1);
        GameSys.levelList = LevelListAssignSets();
        ASSERT_NE(GameSys.levelList, nullptr);
        // The level's configuration is long enough to take several reads.
        std::string config = "LEVEL Fix\nPATH Levels\\Fix\nSCENE Fix\nSKIES 0 0\n";
        // The 400 lines come to 19,490 bytes: 45 characters of text, one to three digits and a
        // newline each.
        for (int i = 0; i < 400; i++)
            config += "; a comment line that the reader passes over " + std::to_string(i) + "\n";
        // STARTPOS stands behind the long run of comments, so a start position of 3 in the loaded
        // level shows that the end of the file arrived and not just its first read.
        config += "STARTPOS 3 4 5\nENDLEVEL\n";
        // Fillers keep each file out of the 32 KB read-ahead of the one before.
        const std::vector<uint8_t> filler(40000, 0x5A);
        auto build = zotools::BuildDat({{"Chars\\Aaa.bin", filler, false},
                                        {kPack, zotools::SampleCharPak(), false},
                                        {"Chars\\Zzz.bin", filler, false},
                                        {kConfig, Text(config), false},
                                        {"Levels\\Fix\\Fix.fil", filler, false},
                                        {kScene, zotools::SampleLevelScene(), false},
                                        {"Levels\\Fix\\Zfill.bin", filler, false},
                                        {kSky, zotools::SampleSkyScene(), false}});
        ASSERT_TRUE(build.error.empty()) << build.error;
        // The archive goes into the disc's root before the disc is inserted. TearDown keeps the
        // same order, removing the file and then inserting again.
        archive_ = fs::path(m->cdvd.Root()) / "FAULTS.DAT";
        std::ofstream(archive_, std::ios::binary)
            .write(reinterpret_cast<const char *>(build.bytes.data()),
                   std::streamsize(build.bytes.size()));
        m->cdvd.Insert();
        // The sound module and the disc streaming, as the start-up loads them.
        modules_ = fs::path(m->hostfs.Root()) / "usr/local/sce/iop/modules";
        fs::create_directories(modules_);
        // Opening an output stream and dropping it leaves an empty file. The names alone are
        // enough here, as the check that the sound module runs passes with them.
        for (const char *name : {"ZOSND3G.IRX", "CDVDSTM.IRX"})
            std::ofstream(modules_ / name, std::ios::binary);
        // Ends with the highest module id already resident. If ids 1 to 5 are taken, TearDown
        // starts at 6 and leaves the earlier modules alone.
        for (int id = 1; id <= kModuleIds; id++)
            if (m->iop.ModuleResidency(id) != hw::Iop::kModuleNotFound)
                modulesBefore_ = id;
        ZoSoundSetDataBufferSize(0x32000);
        ASSERT_EQ(ZoSoundInitV(nullptr, 0, 4, 2, 300, 5, 0, 0), 1);
        ASSERT_TRUE(ZoFileSoundRunning());
        // Chosen before the archive is opened and before any test body reads from it.
        ZoFileDirectSectorReads = GetParam();
        dat_ = ZoDatOpen("cdrom0:\\FAULTS.DAT;1", nullptr, nullptr);
        ASSERT_NE(dat_, nullptr);
        ZoDatSetCurrent(dat_);
    }
    // Also runs when an assertion stops SetUp halfway, hence the null tests on the scenes and the
    // archive. Faults go first, so that none is left for the clean-up or for a later test.
    void TearDown() override {
        hw::Machine *m = hw::Current();
        m->cdvd.Faults().Clear();
        if (Level.record.scene)
            ZoGScnDestroy(Level.record.scene);
        if (Level.record.skyScene)
            ZoGScnDestroy(Level.record.skyScene);
        // The current archive is unset before it is closed, so the file layer is not left pointing
        // at a closed one.
        ZoDatSetCurrent(nullptr);
        if (dat_)
            ZoDatClose(dat_);
        ZoFileDirectSectorReads = 1;
        SOUND_CloseAll();
        // Goes through the ids above those found resident in SetUp, and unloads a module only if
        // stopping it succeeded.
        for (int id = modulesBefore_ + 1; id <= kModuleIds; id++)
            if (m->iop.StopModule(id) == 0)
                m->iop.UnloadModule(id);
        ZoSoundReset();
        m->sndmod.Reset();
        m->spu.Reset();
        // With an error code, remove reports a failure there instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove(archive_, ec);
        m->cdvd.Insert();
        ZoFileCurrentDevice = savedDevice_;
        GameFrameTest::TearDown();
    }
    // The byte of the archive file where an entry's bytes begin.
    int64_t EntryStart(const char *name) const {
        const int i = ZoDatFindFile(dat_, name);
        EXPECT_GE(i, 0) << name;
        return i < 0 ? 0 : dat_->entries[i].offset;
    }

    // The highest module id that SetUp and TearDown look at.
    static constexpr int kModuleIds = 256;
    fs::path archive_, modules_;
    int modulesBefore_ = 0;
    ZoDat *dat_ = nullptr;
    ZoFileDevice *savedDevice_ = nullptr;
};

TEST_P(LevelLoadFaults, ReadsThatFailAreReadAgainAndDamagedFilesStopTheLoad) {
    const FaultCase cases[] = {
        {kConfig, ReadFaultKind::kFail, 1, nullptr},
        {kConfig, ReadFaultKind::kShort, 2, nullptr},
        {kScene, ReadFaultKind::kFail, 1, nullptr},
        {kScene, ReadFaultKind::kShort, 1, nullptr},
        {kSky, ReadFaultKind::kFail, 3, nullptr},
        {kScene, ReadFaultKind::kFlip, ReadFault::kForEver, "Unable to load Levels\\Fix\\Fix.gsc"},
        {kSky, ReadFaultKind::kFlip, ReadFault::kForEver,
         "Unable to load Levels\\skydomes\\Sky0.gsc"},
    };
    hw::ReadFaults &faults = hw::Current()->cdvd.Faults();
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " fault " + std::to_string(int(c.kind)));
        // The aim is one byte past the entry's start: for an entry at offset 4096 it is 4097. The
        // position counts from the start of the archive file, not of the entry.
        faults.Aim({"FAULTS.DAT", EntryStart(c.file) + 1, 0, c.times, c.kind});
        LevelRecord *level = nullptr;
        // Trapped gathers fatal stops and printed text, so a load that stops still comes back here
        // for its message to be compared. The level starts as null, so a load that never returns a
        // record cannot pass for a good one.
        auto [traps, text] = gametest::Trapped([&] { level = LoadLevelWorld(0, &top_, end_); });
        // Without a hit the fault was never met, and a level that loads would prove nothing about
        // reading again.
        EXPECT_GE(faults.Hits(), 1);
        // The faults aimed for ever would otherwise still be active in the next case.
        faults.Clear();
        if (!c.stop) {
            EXPECT_EQ(traps, 0) << text;
            ASSERT_NE(level, nullptr);
            EXPECT_NE(level->scene, nullptr);
            EXPECT_NE(level->skyScene, nullptr);
            EXPECT_EQ(level->startMatrix.m[3][0], 3); // the configuration's last lines arrived
        } else {
            // The number of traps is left open, since what matters is that the load stopped and
            // named the damaged file.
            EXPECT_GE(traps, 1);
            EXPECT_NE(text.find(c.stop), std::string::npos) << text;
        }
        // Done for the stopped loads too: with a damaged sky dome, the level's scene may already
        // be in the record.
        if (Level.record.scene)
            ZoGScnDestroy(Level.record.scene);
        if (Level.record.skyScene)
            ZoGScnDestroy(Level.record.skyScene);
        // The record outlives the case. Null pointers keep TearDown from destroying these scenes a
        // second time.
        Level.record.scene = Level.record.skyScene = nullptr;
    }
}

// The scene right after the configuration and longer than the 32 KB
// read-ahead, so the read-ahead of the configuration's retried read holds
// its first bytes: the level loads whole, its last spline among them.
TEST_P(LevelLoadFaults, ASceneBeyondTheReadAheadLoadsAfterARetriedConfigurationRead) {
    hw::Machine *m = hw::Current();
    std::string config = "LEVEL Fix\nPATH Levels\\Fix\nSCENE Fix\nSKIES 0 0\n";
    for (int i = 0; i < 400; i++)
        config += "; a comment line that the reader passes over " + std::to_string(i) + "\n";
    config += "STARTPOS 3 4 5\nENDLEVEL\n";
    zotools::SampleSplines extra;
    // The splines make the scene long, and their numbered names tell which of them arrived.
    // Extra399 is the last one added and is looked for after the load.
    for (int i = 0; i < 400; i++)
        extra.push_back({"Extra" + std::to_string(i), {{float(i), 0, 0}, {float(i), 0, 1}}});
    const std::vector<uint8_t> scene = zotools::SampleLevelSceneWith(extra);
    // Guards the premise of the test: the scene must exceed 98,304 bytes, three read-aheads, so
    // that most of it has to come from later reads.
    ASSERT_GT(scene.size(), 3u * 32768);
    // No fillers here, unlike in SetUp: the scene has to follow the configuration directly for one
    // read-ahead to cover both.
    auto build = zotools::BuildDat({{kConfig, Text(config), false},
                                    {kScene, scene, false},
                                    {kSky, zotools::SampleSkyScene(), false}});
    ASSERT_TRUE(build.error.empty()) << build.error;
    const fs::path archive = fs::path(m->cdvd.Root()) / "NEAR.DAT";
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char *>(build.bytes.data()),
               std::streamsize(build.bytes.size()));
    m->cdvd.Insert();
    ZoDat *near = ZoDatOpen("cdrom0:\\NEAR.DAT;1", nullptr, nullptr);
    ASSERT_NE(near, nullptr);
    // Takes over from the fixture's archive, which stays open in dat_ meanwhile.
    ZoDatSetCurrent(near);
    const int configAt = near->entries[ZoDatFindFile(near, kConfig)].offset;
    const struct {
        ReadFaultKind kind;
        int times;
    } cases[] = {{ReadFaultKind::kFail, 1}, {ReadFaultKind::kShort, 2}};
    hw::ReadFaults &faults = m->cdvd.Faults();
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        faults.Aim({"NEAR.DAT", configAt + 1, 0, c.times, c.kind});
        LevelRecord *level = nullptr;
        auto [traps, text] = gametest::Trapped([&] { level = LoadLevelWorld(0, &top_, end_); });
        EXPECT_GE(faults.Hits(), 1);
        faults.Clear();
        EXPECT_EQ(traps, 0) << text;
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->scene, nullptr);
        EXPECT_NE(level->skyScene, nullptr);
        EXPECT_EQ(level->startMatrix.m[3][0], 3);
        const ZoGScn *s = level->scene;
        ASSERT_GT(s->splineCount, 0);
        // The last spline's name is checked because bytes lost or shifted where read-ahead and
        // later reads meet would show up in what follows them.
        EXPECT_STREQ(s->splines[s->splineCount - 1].name, "Extra399");
        ZoGScnDestroy(Level.record.scene);
        if (Level.record.skyScene)
            ZoGScnDestroy(Level.record.skyScene);
        Level.record.scene = Level.record.skyScene = nullptr;
    }
    // The fixture's archive becomes current again before this one is closed, which is the state
    // TearDown expects.
    ZoDatSetCurrent(dat_);
    ZoDatClose(near);
    std::error_code ec;
    fs::remove(archive, ec);
    m->cdvd.Insert();
}

// The character pack, loaded once per run of the program: one fault a test.
void LoadCharacter(const FaultCase &c, uint32_t *top, uint32_t end, int64_t at) {
    // Static, because the animation system is handed this memory and may go on using it after the
    // function returns. The pool's address is passed on as a 32-bit number.
    alignas(16) static uint8_t animPool[8192];
    uint32_t animTop = uint32_t(uintptr_t(animPool));
    ZoAnimInit(128, &animTop, animTop + sizeof animPool);
    InitCharBase();
    const std::string script = "CHARACTER Odd\nPATH Chars\nOBJECT SAMPLE.GHG\nENDCHARACTER\n";
    // The command table takes plain function pointers, so its lambda can capture nothing and has
    // to leave the definition in a static.
    static CHARDEF *odd;
    static const ZoFParCommand section[] = {{"CHARACTER",
                                             [](ZoFPar *p) {
                                                 // Moves on from CHARACTER to the name after it,
                                                 // which is then read from p->word.
                                                 ZoFParGetWord(p);
                                                 odd =
                                                     charbaseReadCharacter(p, p->word, nullptr, 0);
                                             }},
                                            {nullptr, nullptr}};
    // A static keeps its value between calls. Without the reset, a definition from an earlier call
    // would satisfy the check below even if nothing was parsed.
    odd = nullptr;
    ZoFPar *p = ZoFParCreateFromMemory("Odd.cfg", script.data(), int(script.size()));
    ASSERT_NE(p, nullptr);
    ZoFParPushCommands(p, section);
    // A line without a word is passed over, and the first word of any other line selects the
    // command.
    while (ZoFParGetLine(p))
        if (ZoFParGetWord(p))
            ZoFParInterpretWord(p);
    ZoFParDestroy(p);
    ASSERT_NE(odd, nullptr);
    hw::ReadFaults &faults = hw::Current()->cdvd.Faults();
    // Aimed after the definition has been parsed, so the hits counted belong to the loading of the
    // assets.
    faults.Aim({"FAULTS.DAT", at, 0, c.times, c.kind});
    int16_t uses = 0;
    auto [traps, text] = gametest::Trapped([&] { uses = charbaseLoadAssets(odd, top, end); });
    EXPECT_GE(faults.Hits(), 1);
    faults.Clear();
    if (!c.stop) {
        EXPECT_EQ(traps, 0) << text;
        EXPECT_EQ(uses, 1);
        EXPECT_NE(odd->model, nullptr);
    } else {
        // A damaged pack must leave the definition without a model and be named in the output. The
        // number of traps is not checked here.
        EXPECT_EQ(odd->model, nullptr);
        EXPECT_NE(text.find(c.stop), std::string::npos) << text;
    }
}

TEST_P(LevelLoadFaults, ACharacterPackReadThatFailsIsReadAgain) {
    // Two failed reads in a row, so a single further try would not be enough.
    LoadCharacter({kPack, ReadFaultKind::kFail, 2, nullptr}, &top_, end_, EntryStart(kPack) + 1);
}

TEST_P(LevelLoadFaults, ADamagedCharacterPackIsReportedByName) {
    LoadCharacter({kPack, ReadFaultKind::kFlip, ReadFault::kForEver, "Odd_PS2.pak"}, &top_, end_,
                  EntryStart(kPack) + 1);
}

// Through the sound module's file reads, and through the drive's sector reads.
INSTANTIATE_TEST_SUITE_P(Reads, LevelLoadFaults, testing::Values(0, 1));

} // namespace
