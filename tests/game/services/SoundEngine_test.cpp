// The sound code wired to the engine: an effect of the table reaches the
// engine as a play on a channel, and the music starts the engine's stereo
// pair, both seen in the commands sent to a stand-in of the sound module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/services/SoundManager.h"
#include "fatal_trap.h"
#include "tests/game/game_state.h"
#include "tests/zo2api/zosound3/ps2/sound_fixture.h"
#include "zofile_ps2.h"
#include "zosound.h"
#include "zostream.h"

namespace {

namespace fs = std::filesystem;
using soundtest::Words;

// The row with the null name ends the table, since Audio_SetStreamTable gets no count. The other
// two rows are records 0 and 1, the file ids that the music test reads back.
const ZoSoundSample kStreams[] = {{"Audio\\_Music\\a_l", 3763, 0, 16383, 0},
                                  {"Audio\\_Music\\a_r", 3763, 0, 16383, 0},
                                  {nullptr, 0, 0, 0, 0}};

// Builds a full sound stack for each test: the recorded module, then the engine, then the table
// that joins the game's audio code to it, then a configuration with two effects. Tests call the
// game's side and read the result from the recorded commands.
class SoundEngine : public soundtest::ModuleStandIn {
  protected:
    void SetUp() override {
        ModuleStandIn::SetUp();
        WriteModules();
        gametest::ResetGameState();
        ZoSoundSetMonoBufferSize(0x10000);
        ZoSoundSetDataBufferSize(0x32000);
        ASSERT_EQ(ZoSoundInitV(nullptr, 0, 4, 2, AUDIO_MAX_SFX, 3, 5, 4, 8191, 5, 0, 0), 1);
        // Has to come before Audio_LoadConfig, which opens its file by a host path.
        ZoFileSetSoundService(nullptr); // the stand-in serves no files: read them directly
        SoundManagerInstallEngine();
        zotest::WriteHostFile("audio.cfg", "Sample name \"beep\" fname \"sfx\\beep\" volume 8000\n"
                                           "Sample name \"hum\" fname \"sfx\\hum\" loop\n");
        // The pool's address is kept in 32 bits, so the fixture must live in memory whose
        // addresses fit them. The loader gets top_ by pointer and the end of the pool as its
        // limit.
        top_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool_));
        Audio_SetStreamTable(kStreams);
        Audio_LoadConfig(&top_, top_ + sizeof pool_, "host0:audio.cfg");
        // Commands sent during set-up are discarded here, so a test that expects exactly one play
        // isn't thrown off by them.
        Drain();
    }
    void TearDown() override {
        gametest::ResetGameState();
        // The path is looked up through hw::Current(), so the file goes before the base class is
        // torn down.
        fs::remove(fs::path(hw::Current()->hostfs.Root()) / "audio.cfg");
        ModuleStandIn::TearDown();
    }
    // Picks the recorded commands whose first word is the id and keeps the order they were sent
    // in. The result is a copy, so a later Drain doesn't change it.
    std::vector<Words> Commands(int id) const {
        std::vector<Words> out;
        for (const Words &c : AllCommands())
            if (c[0] == id)
                out.push_back(c);
        return out;
    }
    alignas(16) char pool_[1024];
    uint32_t top_{};
};

TEST_F(SoundEngine, TheTableHoldsTheEngineCallsAndItsDistances) {
    const AudioEngine *e = Audio_GetEngine();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->play2D, &ZoSoundPlay2D);
    EXPECT_EQ(e->stop3D, &ZoSoundStop3D);
    EXPECT_EQ(e->stopSfx, &ZoSoundStopSfxChannels);
    // Both sides are pointers to float: the table shares the engine's own variables, so a distance
    // changed on one side is seen on the other.
    EXPECT_EQ(e->nearDistance, ZoSoundNearDistance());
    EXPECT_EQ(e->farDistance, ZoSoundFarDistance());
    EXPECT_NE(e->playStereo, nullptr);
    EXPECT_EQ(e->secondStereo, 1);
    EXPECT_EQ(e->cutscenePlaying, nullptr);
    EXPECT_EQ(e->cutsceneStream, nullptr);
}

TEST_F(SoundEngine, AnEffectPlaysOnAnEngineChannel) {
    const int entry = Audio_FindSfx("beep");
    ASSERT_GE(entry, 0);
    // An effect's entry and its sample have separate indexes. The sample's index sits in the low
    // bits of the entry's flags and has to be masked out before it is used on the sample list.
    const int sample = static_cast<int>(Audio_GetSfx(entry)->flags & AUDIO_SAMPLE_MASK);
    ASSERT_EQ(Audio_GetSampleList()[sample].id, 4096);
    Audio_PlaySfxEx(entry, nullptr, 1.0f, 1.0f);
    // The play waits in a queue until the flush hands it to the module, so the commands are read
    // after this.
    SOUND_Flush(0);
    const std::vector<Words> plays = Commands(0);
    ASSERT_EQ(plays.size(), 1u);
    const Words &p = plays[0];
    // The id is split over two 16-bit words, high half first: 4096 travels as 0 and 4096. Word 4
    // is the channel.
    EXPECT_EQ(uint32_t(p[2]) << 16 | p[3], 4096u); // the sample's id
    EXPECT_GE(SOUND_SPUChannelState[p[4]], 3);     // the channel is claimed
}

TEST_F(SoundEngine, APositionalEffectKeepsTheEngineDistances) {
    *ZoSoundNearDistance() = 10.0f;
    *ZoSoundFarDistance() = 100.0f;
    const VuVec at{1.0f, 0.0f, 0.0f, 1.0f};
    // A play with a position must leave the two shared distances as they were set. Values of 10
    // and 100 make an overwrite by the play show.
    Audio_PlaySfxEx(Audio_FindSfx("beep"), &at, 1.0f, 1.0f);
    EXPECT_EQ(*ZoSoundNearDistance(), 10.0f);
    EXPECT_EQ(*ZoSoundFarDistance(), 100.0f);
}

TEST_F(SoundEngine, MusicStartsTheStereoPair) {
    Audio_SetMusicVolume(0.5f);
    Audio_PlayMusic(0, 1);
    SOUND_Flush(0);
    const std::vector<Words> plays = Commands(1);
    // One request for music gives two commands, one for each half of the pair, with the left
    // record sent first.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0][3], 0); // file ids of the track's left and right records
    EXPECT_EQ(plays[1][3], 1);
    EXPECT_EQ(ZoSoundGetFileId(ZoSoundGetMusicVoice(0)), 0);
    // Each voice is checked on its own side: voice 0 on the left and voice 1 on the right.
    EXPECT_EQ(ZoSoundGetVoice(ZoSoundGetMusicVoice(0))->volumeLeft, 8191);
    EXPECT_EQ(ZoSoundGetVoice(ZoSoundGetMusicVoice(1))->volumeRight, 8191);
    EXPECT_EQ(Audio_MusicState(), 4);
}

TEST_F(SoundEngine, ABatchStaysInTheRequestTable) {
    const int entry = Audio_FindSfx("beep");
    const int sample = static_cast<int>(Audio_GetSfx(entry)->flags & AUDIO_SAMPLE_MASK);
    SoundManager manager;
    SoundManager *m = &manager;
    m->RequestSample(entry);
    m->LoadRequestedSamples();
    // ownMask is indexed by the effect's entry, while the pending mask and the module's table go
    // by sample. In each, the index shifted right by 4 picks the word and its low four bits pick
    // the bit, so 17 is bit 1 of word 1.
    EXPECT_EQ(m->ownMask[entry >> 4] >> (entry & 15) & 1, 1);
    EXPECT_EQ(Audio_GetPendingMask()[sample >> 4] >> (sample & 15) & 1, 1);
    std::vector<Words> tables = Commands(0x100);
    ASSERT_FALSE(tables.empty()); // the module hears of it at once
    // Two words come ahead of the mask in this command, hence the 2 added to the word index.
    EXPECT_EQ(tables.back()[2 + (sample >> 4)] >> (sample & 15) & 1, 1);
    // A frame later the batch is active and still asked for.
    Audio_SampleMaskCopy();
    Audio_ResetRequestTable();
    // Without this the table sent by LoadRequestedSamples would still be recorded, and the last
    // check could pass on it even if ZoSoundUpdate sent nothing.
    Drain();
    ZoSoundUpdate();
    SOUND_Flush(0);
    tables = Commands(0x100);
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables.back()[2 + (sample >> 4)] >> (sample & 15) & 1, 1);
}

TEST_F(SoundEngine, LoadingSwitchesTheModulesLoadModeAndStopsTheSounds) {
    SoundManager manager;
    SoundManager *m = &manager;
    m->SetLoading(1);
    SOUND_Flush(0);
    const std::vector<Words> modes = Commands(0x109);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], (Words{0x109, 1, 1}));
    EXPECT_FALSE(Commands(4).empty()); // the channels stopped
    // Clears the stop commands of the first half, so the last check shows that leaving load mode
    // stops nothing.
    Drain();
    m->SetLoading(0);
    SOUND_Flush(0);
    EXPECT_EQ(Commands(0x109), (std::vector<Words>{{0x109, 1, 0}}));
    EXPECT_TRUE(Commands(4).empty());
}

TEST_F(SoundEngine, ALoopedPositionalEffectKeepsOneEmitterOnceItsSampleIsResident) {
    const int hum = Audio_FindSfx("hum");
    ASSERT_GE(hum, 0);
    const int sample = static_cast<int>(Audio_GetSfx(hum)->flags & AUDIO_SAMPLE_MASK);
    static const VuVec at{0.0f, 0.0f, 1.0f, 1.0f};
    Audio_PlaySfx(hum, &at);
    // Slots are taken from the top, so the last one is the first that a new emitter would get. Its
    // life of 0 shows that the early play left no emitter behind.
    EXPECT_EQ(ZoSoundGetEmitter(ZOSOUND_EMITTERS - 1)->life, 0); // not resident yet
    Audio_MarkSfxNeeded(hum);
    // Loading is spread over updates. The assertion after the loop proves that 62 of them were
    // enough, so the plays below don't fail for lack of the sample.
    for (int f = 0; f < 62; f++)
        ZoSoundUpdate();
    ASSERT_EQ(ZoSoundGetLoadedShadow()[sample >> 4] >> (sample & 15) & 1, 1);
    Drain();
    Audio_PlaySfx(hum, &at);
    Audio_PlaySfx(hum, &at);
    SOUND_Flush(0);
    const ZoSound3DEmitter *e = ZoSoundGetEmitter(ZOSOUND_EMITTERS - 1);
    EXPECT_EQ(e->playing, 1);
    EXPECT_EQ(e->sample, sample);
    EXPECT_EQ(e->pitch, 1881);
    EXPECT_EQ(ZoSoundGetEmitter(ZOSOUND_EMITTERS - 2)->life, 0); // the refresh found the same one
    const std::vector<Words> plays = Commands(0);
    // Two calls with the sample resident give one play command, because the second call renews the
    // running emitter instead of starting another.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0][4], e->channel);
}

} // namespace
