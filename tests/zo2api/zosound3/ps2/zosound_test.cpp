// The sound layer against the stand-in server: the start-up's commands, the
// request table, one-shot channel stealing, 3D pan and the tracked emitters,
// and the update's tokens.
#include "zosound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fatal_trap.h"
#include "ps2video.h"
#include "sound_fixture.h"
#include "zomath.h"
#include "zostream.h"

namespace {

using soundtest::Words;
namespace fs = std::filesystem;

class SoundLayer : public soundtest::ModuleStandIn {
  protected:
    // This game's start-up.
    int Start(const ZoSoundSample *list = nullptr) {
        // Both buffer sizes are set before the start-up, which places the buffers. After the three
        // leading arguments come pairs of token and value, closed by a 0: token 1 carries the
        // sample list and token 2 the 300.
        ZoSoundSetMonoBufferSize(0x10000);
        ZoSoundSetDataBufferSize(0x32000);
        return ZoSoundInitV(nullptr, 0, 4, 1, list, 2, 300, 3, 5, 4, 8191, 5, 0, 0);
    }
};

TEST_F(SoundLayer, WithoutTheModuleNothingIsSentAndEveryCallReturns) {
    Capture();
    EXPECT_EQ(Start(), 0);
    const std::string out = Release();
    EXPECT_NE(out.find("Can't load module zosnd3d.irx - sound services will be denied\n"),
              std::string::npos);
    // WriteModules was not called, so the start-up failed. These calls must still return, with
    // nothing received by the server and the write index still at 0.
    ZoSoundUpdate();
    const ZoVec at{1, 0, 0};
    ZoSoundPlay2D(0, 100, 100, 4096, 0, 0, 0, 0);
    ZoSoundPlay3DLooped(&at, 0, 100, 100, 4096, 0, 0, 0, 0);
    ZoSoundStopAll();
    ZoSoundSuspend(1, 1);
    EXPECT_EQ(ZoSoundInitialised(), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(SOUND_WriteIndex, 0);
}

TEST_F(SoundLayer, StartUpSendsItsCommandsInOrderAndPlacesTheBuffers) {
    WriteModules();
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(ZoSoundInitialised(), 1);
    std::vector<int> ids;
    Words buffer1;
    for (const Words &c : AllCommands()) {
        ids.push_back(c[0]);
        // Command 13 is sent for more than one buffer; its third word tells which, and the one for
        // voice 1 is kept for the check below.
        if (c[0] == 13 && c[2] == 1)
            buffer1 = c;
    }
    const int order[] = {7, 0x105, 42, 12, 35, 37, 13, 0x101, 73};
    size_t at = 0;
    for (int id : order) {
        // Each search starts at the previous match, so other commands may stand between the listed
        // ones, but a listed one out of order is not found.
        auto found = std::find(ids.begin() + long(at), ids.end(), id);
        ASSERT_NE(found, ids.end()) << "command " << id;
        at = size_t(found - ids.begin());
    }
    ASSERT_EQ(ZoSoundVoiceCount(), 6); // four music voices, two data voices
    EXPECT_EQ(ZoSoundGetVoice(0)->spuAddress, 0x1E0000);
    // The recorded address is taken before the wrap; the buffer itself wraps.
    EXPECT_EQ(ZoSoundGetVoice(1)->spuAddress, 0x1E8000);
    // The words are the id, the count of words after it, the voice, then address and size as high
    // and low halves: 0 and 0x5010 give 0x5010, 1 and 0 give 0x10000, the mono buffer size set in
    // Start.
    EXPECT_EQ(buffer1, (Words{13, 5, 1, 0, 0x5010, 1, 0}));
    EXPECT_EQ(ZoSoundGetVoice(4)->kind, ZOSOUND_DATA);
    EXPECT_EQ(ZoSoundGetVoice(4)->iopSize, 0x32000);
    EXPECT_EQ(ZoSoundGetDataStream(), 5);
    EXPECT_EQ(StreamOpenGetVoice(), 5);
    EXPECT_EQ(ZoSoundMaxSamples(), 316);
    EXPECT_EQ(Start(), 1); // already up
}

TEST_F(SoundLayer, ALongRequestTableIsCutWithTheWarningBox) {
    WriteModules();
    ASSERT_EQ(Start(), 1);
    uint16_t table[57] = {};
    zotest::ConsoleCapture out;
    // A table holds one bit per sample in 16-bit words. The 19 words kept cover 19 x 16 = 304
    // samples, within the 316 the layer reports after this start-up.
    ZoSoundSetRequestTable(table, 57);
    EXPECT_EQ(ZoSoundRequestWords(), 19);
    EXPECT_NE(out.text().find("truncating from 57 to 19"), std::string::npos);
    size_t stars = 0;
    // Stepping one character past a match leaves only three stars before that WARNING, so no match
    // is counted twice.
    for (size_t p = 0; (p = out.text().find("****WARNING****", p)) != std::string::npos; p++)
        stars++;
    EXPECT_EQ(stars, 6u);
}

TEST_F(SoundLayer, ATableBeyondTheLoadedShadowIsCutToIt) {
    WriteModules();
    ZoSoundSetMonoBufferSize(0x10000);
    // With 4000 samples, 250 words would be allowed, so the sample count does not cut a table of
    // 200. What cuts it here is the size of the loaded shadow.
    ASSERT_EQ(ZoSoundInitV(nullptr, 0, 4, 2, 4000, 0), 1);
    static uint16_t table[200] = {};
    ZoSoundSetRequestTable(table, 200);
    EXPECT_EQ(ZoSoundRequestWords(), ZOSOUND_SHADOW_WORDS);
}

TEST_F(SoundLayer, OneShotStealingGoesByPriorityThenStamp) {
    // Channels 0-23 with nothing reserved: fill them all at priority 5.
    for (int i = 0; i < 24; i++) {
        // The frame count is the stamp a channel gets when it is taken, so a different value on
        // each turn gives every channel its own age, from 100 to 123.
        ZoVideoVBlankCount = 100 + i;
        const int ch = ZoSoundAllocChannel(5);
        ASSERT_GE(ch, 0);
        // A state other than 0 marks the channel as busy. Left at 0 it would count as free, and
        // the calls below would have nothing to steal.
        SOUND_SPUChannelState[ch] = 1;
    }
    // Every channel holds priority 5, and a request of 4 may not take a channel from a higher one.
    EXPECT_EQ(ZoSoundAllocChannel(4), -1);
    // The first channel taken (22, below the initial last channel 23) is the oldest.
    ZoVideoVBlankCount = 500;
    EXPECT_EQ(ZoSoundAllocChannel(5), 22);
    // Priority 6 takes the lowest priority present, the oldest of them.
    EXPECT_EQ(ZoSoundAllocChannel(6), 21);
    SOUND_SPUChannelState[10] = 0;
    EXPECT_EQ(ZoSoundAllocChannel(0), 10); // a free channel is taken at once
    // The channel states and the frame count are globals that outlive the test, so both go back to
    // 0.
    for (auto &s : SOUND_SPUChannelState)
        s = 0;
    ZoVideoVBlankCount = 0;
}

struct PanCase {
    ZoVec at;
    // audible is the expected return value of ZoSound3DCalc; left and right are the volumes
    // expected from an input of 16000 each.
    int audible, left, right;
};

TEST_F(SoundLayer, VolumeAndPanAgainstTheListener) {
    const VuMtx identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    ZoSoundSetListener(&identity);
    const int c = int(0.70710677f * 16000.0f) & 0x7FFF;
    // A negative volume is kept in 15 bits: -11313 & 0x7FFF is 32768 - 11313 = 21455. Values from
    // 0x4000 up therefore mean an inverted phase.
    const int cNeg = int(-0.70710677f * 16000.0f) & 0x7FFF;
    const PanCase cases[] = {
        {{0, 0, 15.0f}, 1, 0, 0},     // exactly at far: audible, scale 0
        {{0, 0, 15.01f}, 0, 0, 0},    // just beyond
        {{0, 0, 1.0f}, 1, c, c},      // straight ahead, inside near
        {{0.05f, 0, 0}, 1, c, c},     // inside blendInner: the centre
        {{0, 0.05f, 0}, 1, c, c},     // above: the centre
        {{0, 0, -0.05f}, 1, cNeg, c}, // exactly behind keeps its angle
        {{1.0f, 0, 0}, 1, 0, 16000},  // right: index 90
    };
    for (const PanCase &k : cases) {
        // The volumes go in at full level and come back scaled. A source out of range also has
        // both set to 0, so they are checked for inaudible cases too.
        int l = 16000, r = 16000;
        float scale = -1;
        EXPECT_EQ(ZoSound3DCalc(&k.at, &l, &r, &scale, nullptr, 2.0f, 15.0f, 0.1f, 0.2f), k.audible)
            << k.at.x << "," << k.at.y << "," << k.at.z;
        EXPECT_EQ(l, k.left) << k.at.x << "," << k.at.z;
        EXPECT_EQ(r, k.right) << k.at.x << "," << k.at.z;
        if (k.audible && k.at.z == 15.0f) {
            EXPECT_EQ(scale, 0.0f);
        }
    }
    ZoSoundSetListener(nullptr);
}

TEST_F(SoundLayer, AnInvalidUpdateTokenStopsWithItsPosition) {
    WriteModules();
    ASSERT_EQ(Start(), 1);
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // Token 6 is accepted and 4 is not, so the message names the second position. The trap counts
    // the fatal stop and lets the test go on to read the text.
    ZoSoundUpdateV(6, 4, 0);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Invalid 2nd token '4' for ZoSoundUpdateV"), std::string::npos);
}

TEST_F(SoundLayer, ALoopedEmitterLeftAloneIsStoppedWithinNineteenFrames) {
    WriteModules();
    static ZoSoundSample list[] = {{"A.VAG", 4096, 0, 4096, 0}, {nullptr, 0, 0, -1, 0}};
    ASSERT_EQ(Start(list), 1);
    // Bit 0 of the first word requests sample 0. The updates further down load it, and the loaded
    // shadow then shows the same bit.
    static uint16_t table[1] = {1};
    ZoSoundSetRequestTable(table, 1);
    const VuMtx identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    ZoSoundSetListener(&identity);
    const ZoVec at{0, 0, 1.0f};
    ZoSoundPlay3DLooped(&at, 0, 8000, 8000, 4096, 0, 0, 0, 0);
    EXPECT_EQ(ZoSoundGetEmitter(15)->life, 0); // not resident yet
    for (int f = 0; f < 62; f++)
        ZoSoundUpdate();
    ASSERT_EQ(ZoSoundGetLoadedShadow()[0], 1);
    ZoSoundPlay3DLooped(&at, 0, 8000, 8000, 4096, 0, 0, 0, 0);
    const ZoSound3DEmitter *e = ZoSoundGetEmitter(15);
    ASSERT_EQ(e->playing, 1);
    ASSERT_EQ(e->channel, 39);
    SOUND_SPUChannelState[39] = 1;
    int frames = 0;
    while (e->playing && frames < 30) {
        // The channel is marked busy again before each update, so that the emitter ends because no
        // play call renews it and not because its voice seems finished. The limit of 30 keeps a
        // failing test from looping on.
        SOUND_SPUChannelState[39] = 1;
        ZoSoundUpdate();
        frames++;
    }
    EXPECT_EQ(e->playing, 0);
    EXPECT_GE(frames, 11);
    EXPECT_LE(frames, 19);
    ZoSoundSetListener(nullptr);
}

TEST_F(SoundLayer, AStereoPlayStartsBothVoicesAndTheirStartPosition) {
    WriteModules();
    static ZoSoundSample list[9];
    for (int i = 0; i < 8; i++)
        list[i] = ZoSoundSample{"M.VAG", 4096, 0, i, 0};
    list[8] = ZoSoundSample{nullptr, 0, 0, -1, 0};
    ASSERT_EQ(Start(list), 1);
    Drain();
    ZoSoundPlayStereoV(2, 1, 3, 5, 6, 8000, 10, 2.0, 1);
    SOUND_Flush(0);
    std::vector<Words> plays;
    int starts = 0;
    for (const Words &c : AllCommands()) {
        // Command 1 starts a file, with the file id in its fourth word. The start position is
        // looked for as a high and a low half in the last two words of whichever command carries
        // it.
        if (c[0] == 1)
            plays.push_back(c);
        // 4096 x 2.0 x 6.723359 = 55077, its low 4 bits cleared.
        if (c.size() >= 5 && c[c.size() - 2] == 0 && c[c.size() - 1] == 55072)
            starts++;
    }
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0][3], 5); // file id of sample 5
    EXPECT_EQ(plays[1][3], 6);
    EXPECT_EQ(starts, 2);
    // The pair is split hard: the first voice carries the left volume and the second the right
    // one.
    EXPECT_EQ(ZoSoundGetVoice(ZoSoundGetMusicVoice(2))->volumeLeft, 8000);
    EXPECT_EQ(ZoSoundGetVoice(ZoSoundGetMusicVoice(3))->volumeRight, 8000);
    EXPECT_EQ(ZoSoundGetFileId(ZoSoundGetMusicVoice(2)), 5);
}

TEST_F(SoundLayer, ClearingTheStreamsStopsThePlayAndForgetsItsFiles) {
    WriteModules();
    static ZoSoundSample list[9];
    for (int i = 0; i < 8; i++)
        list[i] = ZoSoundSample{"M.VAG", 4096, 0, i, 0};
    list[8] = ZoSoundSample{nullptr, 0, 0, -1, 0};
    ASSERT_EQ(Start(list), 1);
    ZoSoundPlayStereoV(2, 1, 3, 5, 6, 8000, 10, 2.0, 1);
    ZoSoundPauseStreams();
    SOUND_Flush(0);
    // Drops the commands of the play and the pause, so that the stops counted below come from
    // ZoSoundClearStreams alone.
    Drain();
    ZoSoundClearStreams();
    SOUND_Flush(0);
    int stops = 0;
    for (const Words &c : AllCommands())
        stops += c[0] == 5;
    EXPECT_GE(stops, 2);
    const int l = ZoSoundGetMusicVoice(2), r = ZoSoundGetMusicVoice(3);
    EXPECT_EQ(ZoSoundGetFileId(l), -1);
    EXPECT_EQ(ZoSoundGetFileId(r), -1);
    EXPECT_EQ(ZoSoundGetVoice(l)->playing, -1);
    EXPECT_EQ(ZoSoundGetVoice(r)->playing, -1);
}

TEST_F(SoundLayer, SamplesAndVoicesOutsideTheirTablesAreRefused) {
    WriteModules();
    static ZoSoundSample list[] = {{"A.VAG", 4096, 0, 4096, 0}, {nullptr, 0, 0, -1, 0}};
    ASSERT_EQ(Start(list), 1);
    Drain();
    const ZoVec at{0, 0, 1};
    // The list has one sample, so index 0 is the only valid one. Refused calls must also queue
    // nothing, which the empty flush at the end checks for all of them together.
    ZoSoundPlay2D(1, 100, 100, 4096, 0, 0, 0, 0); // one past the list
    ZoSoundPlay2D(-1, 100, 100, 4096, 0, 0, 0, 0);
    ZoSoundPlay3D(&at, 5000, 100, 100, 4096, 0, 0, 0, 0);
    EXPECT_EQ(ZoSoundSetVoiceVolume(99, 1, 1), 0);
    EXPECT_EQ(ZoSoundSetVoicePitch(-3, 1, 0), 0);
    EXPECT_EQ(ZoSoundPlayFileOnVoice(1, 8, 0, 1, 1, 4096, 0, 0, 16), -1);
    EXPECT_EQ(ZoSoundGetVoiceState(40), 0);
    EXPECT_EQ(FlushSent(), Words{});
}

TEST_F(SoundLayer, ASourceCrossingStraightAheadKeepsBothSignsContinuous) {
    const VuMtx identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    ZoSoundSetListener(&identity);
    // The same emitter goes through all four positions, so the sign chosen at one carries over to
    // the next. Moving from right to left, it has to change from 1 to -1 for neither side to turn
    // negative.
    ZoSound3DEmitter e{};
    e.sign = 1.0f;
    for (float x : {0.3f, 0.1f, -0.1f, -0.3f}) {
        const ZoVec at{x, 0, 1.0f};
        int l = 10000, r = 10000;
        float scale = 0;
        ASSERT_EQ(ZoSound3DCalc(&at, &l, &r, &scale, &e, 2.0f, 15.0f, 0.1f, 0.2f), 1);
        // Both stay in phase (below 0x4000 in the 15-bit form) and near the centre.
        EXPECT_LT(l, 0x4000) << x;
        EXPECT_LT(r, 0x4000) << x;
        EXPECT_GT(l, 5000) << x;
        EXPECT_GT(r, 5000) << x;
    }
    EXPECT_EQ(e.sign, -1.0f); // flipped once, where the table jumps
    ZoSoundSetListener(nullptr);
}

} // namespace
