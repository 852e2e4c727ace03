// The sound manager's music table, its request list and its per-frame music
// control.
#include <gtest/gtest.h>

#include <vector>

#include "game/services/SoundManager.h"
#include "tests/game/game_state.h"
#include "game/framework/gamesys.h"

namespace {

// Kept at file level because the engine table takes a plain function pointer, which can't carry
// the fixture along. SetUp empties it for each test.
std::vector<int> stopped;
void Stop(int s) {
    stopped.push_back(s);
}

// Gives the manager an engine whose stereo stop is recorded and a flag array of the test's own, so
// the game's real flags are neither read nor changed.
class SoundManagerTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        UsePool();
        stopped.clear();
        engine_.stopStereo = Stop;
        Audio_SetEngine(&engine_);
        savedFlags_ = GameSys.genFlags;
        GameSys.genFlags = flags_;
    }
    void TearDown() override {
        // Tests create the manager with new and leave it to this line to delete it. It goes first,
        // while the flags and the engine table it may use are still in place.
        gametest::Trapped([] { delete TheSoundManager; }); // the allocator reports deletes
        GameSys.genFlags = savedFlags_;
        GameTest::TearDown();
    }
    AudioEngine engine_{};
    uint8_t flags_[256]{};
    uint8_t *savedFlags_{};
};

TEST_F(SoundManagerTest, FindMusicTrackTakesTheFirstRow) {
    SoundManager *m = new SoundManager();
    struct Case {
        const char *name;
        // Names differing in case are looked up here; an unknown name and a null pointer both give
        // -1.
        int row;
    } cases[] = {{"intro", 2},    {"W1_level_intro", 36},
                 {"INTRO_R", 3},  {"ostrune_finisher_r", 43},
                 {"nothing", -1}, {nullptr, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(m->FindMusicTrack(c.name), c.row) << (c.name ? c.name : "null");
    EXPECT_EQ(MusicTrackTable[22].mode, 1);
    EXPECT_EQ(MusicTrackTable[21].mode, 0);
    // The table holds one row more than kMusicTrackCount, with a null name as its end mark.
    EXPECT_EQ(MusicTrackTable[kMusicTrackCount].name, nullptr);
}

TEST_F(SoundManagerTest, RequestListHoldsSixtyThreeDistinctSamples) {
    SoundManager *m = new SoundManager();
    m->RequestSample(-1);
    for (int i = 0; i < 70; i++) {
        m->RequestSample(i);
        m->RequestSample(i);
    }
    // Of 70 samples offered twice each, 0 to 62 are kept. The repeats and the -1 take no slot, and
    // 63 to 69 find the list full. Slot 62 holding 62 shows that nothing was skipped.
    EXPECT_EQ(m->RequestCount(), 63);
    EXPECT_EQ(m->requests[62], 62);
}

TEST_F(SoundManagerTest, ClearingTheMusicFlagStopsTheMusic) {
    SoundManager *m = new SoundManager();
    flags_[GF_Music] = 1;
    // This call lets the manager see the flag set; the next one sees it cleared and stops stereo
    // streams 0 and 1, in that order.
    m->Update(nullptr, nullptr);
    EXPECT_TRUE(stopped.empty());
    flags_[GF_Music] = 0;
    m->Update(nullptr, nullptr);
    EXPECT_EQ(stopped, (std::vector<int>{0, 1}));
}

TEST_F(SoundManagerTest, ABatchMarksItsSamplesInTheOwnMaskAndEmptiesTheList) {
    SoundManager *m = new SoundManager();
    m->ownMask[3] = 0xFFFF; // cleared by every batch
    // Even an empty batch clears the mask, so bits of an earlier batch don't survive it.
    m->LoadRequestedSamples();
    EXPECT_EQ(m->ownMask[3], 0);
    for (int index : {5, 17, 899})
        m->RequestSample(index);
    m->LoadRequestedSamples();
    // Sixteen samples share a word: 5 is bit 5 of word 0, 17 is bit 1 of word 1, and 899 is bit 3
    // of word 56, as 56 * 16 = 896.
    EXPECT_EQ(m->ownMask[0], 1 << 5);
    EXPECT_EQ(m->ownMask[1], 1 << 1);
    EXPECT_EQ(m->ownMask[56], 1 << 3);
    // activeMask points at ownMask rather than holding a copy, so a later UnmarkSample shows
    // through both.
    EXPECT_EQ(m->activeMask, m->ownMask);
    EXPECT_EQ(m->RequestCount(), 0);
    EXPECT_EQ(m->requests[0], -1);
    m->UnmarkSample(17);
    // A negative index and an unknown name are accepted and change no bit.
    m->UnmarkSample(-1);
    m->UnmarkSampleByName("no such sample");
    EXPECT_EQ(m->ownMask[1], 0);
    EXPECT_EQ(m->ownMask[0], 1 << 5);
}

TEST_F(SoundManagerTest, MaskBitsOutsideTheTableChangeNothing) {
    uint16_t mask[AUDIO_MASK_WORDS + 4] = {};
    // The limit is on the index, not on the word: 900 and 901 would still fall in word 56, next to
    // the valid bit of 899, while -1 would land in front of the array.
    for (int index : {-1, -100, 900, 901, 100000})
        Audio_SampleMaskSet(mask, index);
    for (uint16_t w : mask)
        EXPECT_EQ(w, 0);
    Audio_SampleMaskSet(mask, 0);
    Audio_SampleMaskSet(mask, 899);
    EXPECT_EQ(mask[0], 1);
    EXPECT_EQ(mask[56], 1 << 3);
    Audio_SampleMaskClear(mask, 899);
    Audio_SampleMaskClear(mask, 900);
    EXPECT_EQ(mask[56], 0);
    Audio_SampleMaskSet(nullptr, 3); // no mask: nothing
}

} // namespace
