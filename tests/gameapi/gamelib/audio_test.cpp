// The sound-effect table read from a small audio.cfg, playback as engine
// calls, and the music player's state machine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <algorithm>
#include <string>
#include <vector>

#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/audio_local.h"
#include "tests/common/fatal_trap.h"
#include "zocamera.h"
#include "tests/gameapi/framework_fixture.h"

namespace {

// Plays sound effects and music against an engine made of stubs and compares what reaches it with
// what the loaded table asks for. Effect plays are recorded as Call values in `calls`, while
// stream commands become lines of text in `log`, so that whole sequences can be compared in order.
// Values that a test feeds to the library, such as stream status and fall-off distances, sit in
// plain variables next to them. The fixture clears all of this before each test, and a test must
// call Load itself if it needs a table or the streams.
struct Call {
    std::string kind;
    int sample, left, right, pitch, pri;
    VuVec pos;
};
std::vector<Call> calls;
std::vector<std::string> log;
// The engine's own fall-off distances. The library gets their addresses and changes them around a
// call, so P3 copies them into nearSeen and farSeen while the call runs; afterwards the old values
// are back.
float engineNear = 10, engineFar = 100;
float nearSeen, farSeen;
// What the engine reports for streams 0 and 1; a test sets it to make a stream look occupied.
int status[2];

void P2(int s, int l, int r, int p, int, float, float, float) {
    calls.push_back({"2D", s, l, r, p, 0, {}});
}
// The priority is kept only by the Pri stubs. The others record 0, which lets the tests compare
// `pri` for every kind of call.
void P2Pri(int s, int l, int r, int p, int, int pri, float, float, float) {
    calls.push_back({"2DPri", s, l, r, p, pri, {}});
}
void P3(const VuVec *v, int s, int l, int r, int p, int, float, float, float) {
    nearSeen = engineNear;
    farSeen = engineFar;
    calls.push_back({"3D", s, l, r, p, 0, *v});
}
void P3Pri(const VuVec *v, int s, int l, int r, int p, int, int pri, float, float, float) {
    calls.push_back({"3DPri", s, l, r, p, pri, *v});
}
void P3Loop(const VuVec *v, int s, int l, int r, int p, int, float, float, float) {
    calls.push_back({"3DLooped", s, l, r, p, 0, *v});
}
int primedSeen;
float startSeen;
// Writes "play stream track volume", so "play 1 2 0" is track 2 on stream 1 at volume 0. The
// primed flag and the start position stay out of the text and are kept from the latest call only.
void PlayStereo(int s, int t, int v, int primed, float startPos) {
    primedSeen = primed;
    startSeen = startPos;
    log.push_back("play " + std::to_string(s) + " " + std::to_string(t) + " " + std::to_string(v));
}
void StreamCommand() {
    log.push_back("command");
}
int stops3D, stopsSfx;
void Stop3D() {
    stops3D++;
}
void StopSfx() {
    stopsSfx++;
}
void StopStereo(int s) {
    log.push_back("stop " + std::to_string(s));
}
void PauseStereo(int s) {
    log.push_back("pause " + std::to_string(s));
}
void UnpauseStereo(int s) {
    log.push_back("resume " + std::to_string(s));
}
void SetVolume(int s, int v) {
    log.push_back("volume " + std::to_string(s) + " " + std::to_string(v));
}
int Status(int s) {
    return status[s];
}
int cutscenePlaying;
// Ignores which cut-scene is asked about, so the tests can pass the address of any int as the
// cut-scene and steer the answer through cutscenePlaying.
int CutscenePlaying(const void *) {
    return cutscenePlaying;
}

// Filled by position, so the order must be that of AudioEngine's fields. The near and far entries
// are addresses, not values, because the library writes through them.
const AudioEngine kEngine = {P2,          P2Pri,         P3,        P3Pri,           P3Loop,
                             &engineNear, &engineFar,    nullptr,   PlayStereo,      StopStereo,
                             PauseStereo, UnpauseStereo, SetVolume, Status,          StreamCommand,
                             nullptr,     StopSfx,       1,         CutscenePlaying, nullptr,
                             Stop3D};

// Four stream samples ended by a null name. Music track numbers index this table, and the tests
// use 0 and 2, the first of each _l and _r pair.
const ZoSoundSample kStreams[] = {{"Audio\\_Music\\a_l", 3763, 0, 16383, 0},
                                  {"Audio\\_Music\\a_r", 3763, 0, 16383, 0},
                                  {"Audio\\_Music\\b_l", 3763, 0, 16383, 0},
                                  {"Audio\\_Music\\b_r", 3763, 0, 16383, 0},
                                  {nullptr, 0, 0, 0, 0}};

// Entries are numbered 0 to 10 in this order. The lines cover the special cases: two names that
// differ only in case, two pairs of entries with the same file, disable before and after the file
// name, a volume above the limit, and a group that names an entry which does not exist.
const char kCfg[] = "Audio 1.0\n"
                    "Sample name \"beep\" fname \"sfx\\beep\" pitch 22050\n"
                    "Sample name \"Left\" fname \"sfx\\pan\" pan 1 pri -3\n"
                    "Sample name \"right\" fname \"sfx\\pan\" pan -1 pri 5\n"
                    "Sample name \"hum\" fname \"sfx\\hum\" loop volume 20000\n"
                    "Sample name \"far\" fname \"sfx\\beep\" near 0 far 30\n"
                    "Sample disable name \"off1\" fname \"sfx\\off1\"\n"
                    "Sample name \"off2\" fname \"sfx\\off2\" disable\n"
                    "Sample name \"g\" fname \"sfx\\g0\" seq global rumble 1 200 2 3\n"
                    "Sample name \"g1\" fname \"sfx\\g1\" pitch_rnd 0.5 volume_rnd -0.25 fcat 3\n"
                    "Sample name \"g2\" fname \"sfx\\g2\" pitch 44100\n"
                    "Sample name \"BEEP\" fname \"sfx\\beep2\"\n"
                    "Group \"g\" \"g1\" \"nobody\" \"g2\"\n";

class AudioTest : public testing::Test {
  protected:
    void SetUp() override {
        fwtest::ResetFramework();
        calls.clear();
        log.clear();
        engineNear = 10;
        engineFar = 100;
        status[0] = status[1] = 0;
        cutscenePlaying = 0;
        primedSeen = 0;
        startSeen = 0;
        stops3D = stopsSfx = 0;
        Audio_SetEngine(&kEngine);
        // The camera is put back separately in TearDown, since some tests overwrite the current
        // one.
        ZoCameraGetCurrentCopy(&savedCam_);
    }
    void TearDown() override {
        fwtest::ResetFramework();
        *ZoCameraGetCurrent() = savedCam_;
    }
    // The stream table is set before the config is read, which gives the streams the first sample
    // numbers. The text may be empty or lack the "Audio 1.0" line, as several tests rely on. To
    // load twice in one test, reset the framework and set the engine again in between.
    void Load(const std::string &text) {
        zotest::WriteHostFile("audio.cfg", text);
        top_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool_));
        Audio_SetStreamTable(kStreams);
        Audio_LoadConfig(&top_, top_ + sizeof pool_, "host0:audio.cfg");
    }
    alignas(16) char pool_[1024];
    uint32_t top_{};
    ZoCamera savedCam_{};
};

// The program plays sounds without a reset first: the start values hold.
TEST(AudioState, StartsAtFullVolumeWithItsSeed) {
    // Made directly, not through the fixture, so the values come from the type's own initialisers
    // and not from a reset. Held on the heap rather than the stack.
    const auto fresh = std::make_unique<AudioState>();
    EXPECT_EQ(fresh->masterVolume, 1.0f);
    EXPECT_EQ(fresh->seed, 0x20558057u);
}

// Samples 0 to 3 are the streams, with ids equal to their numbers. Files follow from sample 4, and
// their ids count from 4096, so sample 4 has id 4096. A file used by two entries is stored once,
// which the reference count of 2 shows.
TEST_F(AudioTest, StreamsComeFirstAndTheFirstFileTakesId4096) {
    Load(kCfg);
    const ZoSoundSample *list = Audio_GetSampleList();
    EXPECT_STREQ(list[0].name, "Audio\\_Music\\a_l.vag");
    EXPECT_EQ(list[3].id, 3);
    EXPECT_STREQ(list[4].name, "sfx\\beep.vag");
    EXPECT_EQ(list[4].pitch, 0x75A);
    EXPECT_EQ(list[4].id, 4096);
    EXPECT_EQ(Audio_GetSfx(Audio_FindSfx("far"))->flags & AUDIO_SAMPLE_MASK, 4u);
    EXPECT_EQ(Audio_GetSampleRefs(4), 2); // beep and far share one record
    EXPECT_EQ(list[Audio_GetSampleCount()].id, -1);
    EXPECT_EQ(top_, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool_)) + 512);
}

// With disable ahead of fname the entry gets no sample at all, and asking whether it is needed
// gives -1. With disable after fname the sample is kept and the entry is only marked. The unknown
// "nobody" is left out of the group, so g, g1 and g2 make three and g2 is member 2.
TEST_F(AudioTest, NamesCaseAndDuplicatesAndDisable) {
    Load(kCfg);
    EXPECT_EQ(Audio_FindSfx("HUM"), 3);
    EXPECT_EQ(Audio_FindSfx("beep"), 10); // the later of the two
    EXPECT_EQ(Audio_FindSfx("nothing"), -1);
    const AudioSample *off1 = Audio_GetSfx(Audio_FindSfx("off1"));
    const AudioSample *off2 = Audio_GetSfx(Audio_FindSfx("off2"));
    EXPECT_EQ(off1->flags & AUDIO_SAMPLE_MASK, AUDIO_NO_SAMPLE);
    EXPECT_NE(off2->flags & AUDIO_SAMPLE_MASK, AUDIO_NO_SAMPLE);
    EXPECT_TRUE(off2->flags & AUDIO_DISABLE);
    EXPECT_EQ(Audio_GetSfx(1)->pri, -3);
    EXPECT_EQ(Audio_GetSfx(3)->volume, 16383); // clamped
    EXPECT_EQ(GroupBuffer_GetNumInGroup(0), 3);
    EXPECT_EQ(GroupBuffer_GetMember(0, 2), Audio_FindSfx("g2"));
    EXPECT_EQ(Audio_IsSfxNeeded(Audio_FindSfx("off1")), -1);
    EXPECT_EQ(Audio_IsSfxNeeded(Audio_FindSfx("g")), 1); // global
}

TEST_F(AudioTest, ABuiltRequestTableHoldsTheSamplesOfItsNames) {
    Load(kCfg);
    uint16_t live[AUDIO_REQUEST_WORDS], after[AUDIO_REQUEST_WORDS];
    Audio_GetRequestTable(live);
    const char *const names[] = {"hum", "LEFT", "nobody", "off1", "beep", nullptr};
    AudioRequestTable t;
    // Filled with ones so the test can tell that the build clears the table before setting bits.
    std::memset(t.bits, 0xFF, sizeof t.bits);
    t.names = names;
    Audio_BuildRequestTable(&t);
    // Samples 6 (hum), 5 (Left) and 11 (the later beep); off1 has no sample.
    EXPECT_EQ(int(t.bits[0]), (1 << 5) | (1 << 6) | (1 << 11));
    for (int i = 1; i < AUDIO_REQUEST_WORDS; i++)
        EXPECT_EQ(int(t.bits[i]), 0) << i;
    t.names = nullptr; // no list: only cleared
    Audio_BuildRequestTable(&t);
    EXPECT_EQ(int(t.bits[0]), 0);
    Audio_BuildRequestTable(nullptr);
    Audio_GetRequestTable(after);
    EXPECT_EQ(std::memcmp(live, after, sizeof live), 0); // the live table is left alone
}

TEST_F(AudioTest, SaveThenReloadGivesTheSameTable) {
    Load(kCfg);
    std::vector<AudioSample> before;
    // Copied by value, since the table is reset and filled again before the comparison.
    for (int i = 0; i < Audio_GetNumSfx(); i++)
        before.push_back(*Audio_GetSfx(i));
    Audio_SaveConfigAs("host0:saved.cfg");
    std::string saved = zotest::ReadHostFile("SAVED.CFG"); // the device names files in capitals
    // The member that was never found is not written, so the group line comes back without
    // "nobody".
    EXPECT_NE(saved.find("Group \"g\" \"g1\" \"g2\"\n"), std::string::npos);
    fwtest::ResetFramework();
    Audio_SetEngine(&kEngine);
    Load(saved);
    ASSERT_EQ(Audio_GetNumSfx(), static_cast<int>(before.size()));
    for (int i = 0; i < Audio_GetNumSfx(); i++) {
        const AudioSample &a = before[i], &b = *Audio_GetSfx(i);
        SCOPED_TRACE(a.name);
        EXPECT_STREQ(a.name, b.name);
        // The sample number is masked out; only the other flags have to survive the round trip.
        EXPECT_EQ(a.flags & ~AUDIO_SAMPLE_MASK, b.flags & ~AUDIO_SAMPLE_MASK);
        EXPECT_EQ(a.pitch, b.pitch);
        // "Left" has priority -3 and reads back as 0, while 5 on "right" is kept.
        EXPECT_EQ(a.pri < 0 ? 0 : a.pri, b.pri); // a negative priority is not written
        EXPECT_EQ(a.volume, b.volume);
        EXPECT_EQ(a.group, b.group);
        EXPECT_EQ(a.pan, b.pan);
        EXPECT_EQ(a.rumbleStr, b.rumbleStr);
        EXPECT_EQ(a.fcat, b.fcat);
    }
}

// Entries past the limit are dropped and the load still finishes: of s0 to s904, s899 is the last
// one found. The warning is recognised by the number 900 in the console text.
TEST_F(AudioTest, MoreThan900SamplesAreBoundedWithAWarning) {
    std::string text;
    for (int i = 0; i < 905; i++)
        text += "Sample name \"s" + std::to_string(i) + "\" fname \"f" + std::to_string(i) + "\"\n";
    zotest::ConsoleCapture console;
    Load(text);
    EXPECT_EQ(Audio_GetNumSfx(), 900);
    EXPECT_LE(Audio_GetSampleCount(), 900);
    EXPECT_NE(console.text().find("900"), std::string::npos);
    EXPECT_EQ(Audio_FindSfx("s899"), 899);
    EXPECT_EQ(Audio_FindSfx("s900"), -1);
}

TEST_F(AudioTest, TwoDPlaysPitchAndPan) {
    Load(kCfg);
    struct Case {
        const char *name;
        const char *kind;
        // A priority other than 0 selects the Pri call, even a negative one. Pan 1 silences the
        // left side and pan -1 the right. The pitch of 22050, also used when none is given, plays
        // as 1881, and 44100 as twice that, 3762.
        int left, right, pitch, pri;
    } cases[] = {{"beep", "2D", 16383, 16383, 1881, 0},
                 {"Left", "2DPri", 0, 16383, 1881, -3},
                 {"right", "2DPri", 16383, 0, 1881, 5},
                 {"g2", "2D", 16383, 16383, 3762, 0}};
    for (const Case &c : cases) {
        calls.clear();
        Audio_PlaySfx(Audio_FindSfx(c.name), nullptr);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].kind, c.kind) << c.name;
        EXPECT_EQ(calls[0].left, c.left) << c.name;
        EXPECT_EQ(calls[0].right, c.right) << c.name;
        EXPECT_EQ(calls[0].pitch, c.pitch) << c.name;
        EXPECT_EQ(calls[0].pri, c.pri) << c.name;
    }
    calls.clear();
    Audio_PlaySfxVol(Audio_FindSfx("beep"), nullptr, 0.5f);
    // "off2" is disabled and must add no call, so the single recorded call is the one at half
    // volume.
    Audio_PlaySfx(Audio_FindSfx("off2"), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    // Half of 16383 is 8191.5, cut to 8191.
    EXPECT_EQ(calls[0].left, 8191);
}

TEST_F(AudioTest, LoopedTwoDPlaysInFrontOfTheCamera) {
    Load(kCfg);
    ZoCamera *cam = ZoCameraGetCurrent();
    *cam = ZoCamera{};
    // The position is the camera's place plus its third matrix row: (5, 0, 0) + (0, 0, 1) gives x
    // = 5 and z = 1. The looped call also gets its pitch with the sign turned, -1881.
    cam->mtx.m[2][2] = 1;
    cam->mtx.m[3][0] = 5;
    Audio_PlaySfx(Audio_FindSfx("hum"), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "3DLooped");
    EXPECT_EQ(calls[0].pos.x, 5);
    EXPECT_EQ(calls[0].pos.z, 1);
    EXPECT_EQ(calls[0].pitch, -1881);
}

TEST_F(AudioTest, EntryFallOffOverridesTheEngineForOneCall) {
    Load(kCfg);
    *ZoCameraGetCurrent() = ZoCamera{};
    // Distances are measured from a camera at the origin. The entry's near 0 and far 30 reach the
    // engine as 0 and 200, so 150 is played and 201 makes no call.
    VuVec nearby{150, 0, 0, 1}, distant{201, 0, 0, 1};
    Audio_PlaySfx(Audio_FindSfx("far"), &nearby);
    Audio_PlaySfx(Audio_FindSfx("far"), &distant);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "3D");
    EXPECT_EQ(nearSeen, 0);
    EXPECT_FLOAT_EQ(farSeen, 200);
    // The engine's own distances must be back after the call, or the entry's fall-off would leak
    // into other sounds.
    EXPECT_EQ(engineNear, 10);
    EXPECT_EQ(engineFar, 100);
}

TEST_F(AudioTest, SequentialGroupPlaysInOrder) {
    Load(kCfg);
    std::vector<int> pitches;
    for (int i = 0; i < 4; i++) {
        calls.clear();
        Audio_PlaySfx(Audio_FindSfx("g"), nullptr);
        ASSERT_EQ(calls.size(), 1u);
        pitches.push_back(calls[0].sample);
    }
    int g0 = Audio_GetSfx(Audio_FindSfx("g"))->flags & AUDIO_SAMPLE_MASK;
    int g1 = Audio_GetSfx(Audio_FindSfx("g1"))->flags & AUDIO_SAMPLE_MASK;
    int g2 = Audio_GetSfx(Audio_FindSfx("g2"))->flags & AUDIO_SAMPLE_MASK;
    // The leader's own sample plays first, then the members in order, and the fourth play starts
    // over at the leader.
    EXPECT_EQ(pitches, (std::vector<int>{g0, g1, g2, g0}));
}

TEST_F(AudioTest, PlayMusicWhileIdleStartsAtTheMusicVolume) {
    Load("");
    Audio_SetMusicVolume(0.6f);
    Audio_PlayMusic(2, 1);
    // From idle both streams are stopped before the track starts on stream 0. The volume is 0.6 *
    // 16383 = 9829.8, cut to 9829.
    EXPECT_EQ(log, (std::vector<std::string>{"stop 1", "stop 0", "play 0 2 9829"}));
    EXPECT_EQ(Audio_MusicState(), 4);
}

// A prime soon after a start is put off: Audio_IsMusicBusy reports it, 64 updates send nothing,
// and the 65th stops the spare stream and starts the track there at volume 0.
TEST_F(AudioTest, PrimeWithin64FramesWaits) {
    Load("");
    Audio_PlayMusic(0, 1);
    Audio_PrimeMusic(2);
    EXPECT_TRUE(Audio_IsMusicBusy());
    log.clear();
    for (int i = 0; i < 64; i++)
        Audio_MusicUpdate(1 / 60.0f);
    EXPECT_TRUE(log.empty());
    Audio_MusicUpdate(1 / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"stop 1", "play 1 2 0"}));
}

TEST_F(AudioTest, CutsceneTrackGivesWayOnTheNinthUpdate) {
    Load("");
    Audio_PlayMusic(0, 1);
    int cutscene = 0;
    cutscenePlaying = 1;
    Audio_PlayCutsceneStream(2, 0, &cutscene);
    EXPECT_EQ(Audio_MusicState(), 11);
    Audio_MusicUpdate(1 / 60.0f);
    // The music does not return as soon as the cut-scene ends: eight more updates stay in state 11
    // and the ninth goes back to 4. The update made while it was still playing does not count.
    cutscenePlaying = 0;
    for (int i = 0; i < 8; i++) {
        Audio_MusicUpdate(1 / 60.0f);
        EXPECT_EQ(Audio_MusicState(), 11) << i;
    }
    Audio_MusicUpdate(1 / 60.0f);
    EXPECT_EQ(Audio_MusicState(), 4);
}

TEST_F(AudioTest, OutOfRangeTrackFadesOut) {
    Load("");
    Audio_PlayMusic(0, 1);
    Audio_PlayMusic(-1, 0);
    // 51 updates of 0.1 second, a little over five seconds, let the fade run to its end at volume
    // 0.
    for (int i = 0; i < 51; i++)
        Audio_MusicUpdate(0.1f);
    EXPECT_EQ(Audio_MusicState(), 4);
    // rfind with position 0 tests whether the line starts with the text.
    EXPECT_EQ(log.back().rfind("volume 0 0", 0), 0u) << log.back();
}

// The last name given is the one that counts: "b" is no longer found, and the group that asks for
// it stays empty. The repeated "a" must not link the entry behind itself, since a lookup following
// hashNext would then never end.
TEST_F(AudioTest, ANameGivenTwiceIsLinkedOnceAndReplacesTheFirst) {
    Load("Sample name \"b\" name \"a\" name \"a\" fname \"x\"\nGroup \"b\"\n"
         "Sample name \"c\" fname \"y\"\n");
    EXPECT_EQ(Audio_GetSfx(0)->hashNext, -1); // not linked to itself
    EXPECT_EQ(Audio_FindSfx("a"), 0);
    EXPECT_EQ(Audio_FindSfx("b"), -1);
    EXPECT_EQ(Audio_FindSfx("c"), 1);
    EXPECT_EQ(GroupBuffer_GetNumInGroup(0), 0); // the leader "b" no longer exists
}

// Three groups with different numbers of members, plus "x" in none. No entry has a file, as only
// names and groups matter here.
const char kGroups[] = "Sample name \"a\"\nSample name \"a1\"\nSample name \"a2\"\n"
                       "Sample name \"b\"\nSample name \"b1\"\nSample name \"c\"\n"
                       "Sample name \"c1\"\nSample name \"x\"\n"
                       "Group \"a\" \"a1\" \"a2\"\nGroup \"b\" \"b1\"\nGroup \"c\" \"c1\"\n";

// Lists a group by name, leader first, so the checks don't depend on entry numbers.
std::vector<std::string> Members(int group) {
    std::vector<std::string> out;
    for (int k = 0; k < GroupBuffer_GetNumInGroup(group); k++)
        out.push_back(Audio_GetSfxName(GroupBuffer_GetMember(group, k)));
    return out;
}

TEST_F(AudioTest, AGroupMovedToTheEndTakesNewMembersAndDeletingOneRenumbersTheRest) {
    Load(kGroups);
    // Brings the buffer to the order b, c, a; the group numbers stay as they were.
    GroupBuffer_MoveToEnd(0);
    GroupBuffer_AddMember(0, Audio_FindSfx("x")); // only a group at the end can grow
    EXPECT_EQ(Members(0), (std::vector<std::string>{"a", "a1", "a2", "x"}));
    EXPECT_EQ(Members(1), (std::vector<std::string>{"b", "b1"}));
    EXPECT_EQ(Members(2), (std::vector<std::string>{"c", "c1"}));
    // -1 means no group, and deleting it must change nothing.
    GroupBuffer_DeleteGroup(-1);
    GroupBuffer_DeleteGroup(1);
    // With group 1 gone, c moves down from 2 to 1. The entries' own group fields have to follow,
    // and b's goes to -1.
    EXPECT_EQ(GroupBuffer_GetNumInGroup(2), 0);
    EXPECT_EQ(Members(0), (std::vector<std::string>{"a", "a1", "a2", "x"}));
    EXPECT_EQ(Members(1), (std::vector<std::string>{"c", "c1"}));
    EXPECT_EQ(Audio_GetSfx(Audio_FindSfx("a"))->group, 0);
    EXPECT_EQ(Audio_GetSfx(Audio_FindSfx("b"))->group, -1);
    EXPECT_EQ(Audio_GetSfx(Audio_FindSfx("c"))->group, 1);
    GroupBuffer_MoveToEnd(1); // c now lies before a in the buffer
    GroupBuffer_AddMember(1, Audio_FindSfx("b1"));
    EXPECT_EQ(Members(1), (std::vector<std::string>{"c", "c1", "b1"}));
    EXPECT_EQ(Members(0), (std::vector<std::string>{"a", "a1", "a2", "x"}));
}

std::vector<std::pair<int, int>> visits;
void Visit(int entry, int arg) {
    visits.emplace_back(entry, arg);
}

TEST_F(AudioTest, ForEachVisitsAnEntryThenEveryMemberOfItsGroup) {
    Load(kCfg);
    const int g = Audio_FindSfx("g"), g1 = Audio_FindSfx("g1"), g2 = Audio_FindSfx("g2"),
              beep = Audio_FindSfx("beep");
    // -1 ends the list, while another negative number such as -5 is skipped.
    const int list[] = {g, -5, beep, -1};
    visits.clear();
    Audio_ForEachSfxInList(list, Visit);
    // g comes twice: once for itself and once as the first member of its group.
    EXPECT_EQ(visits,
              (std::vector<std::pair<int, int>>{{g, 0}, {g, 0}, {g1, 0}, {g2, 0}, {beep, 0}}));
    visits.clear();
    Audio_ForEachSfx(g, Visit, 7);
    // The argument goes only to the entry itself; the visits to the group members get 0.
    EXPECT_EQ(visits, (std::vector<std::pair<int, int>>{{g, 7}, {g, 0}, {g1, 0}, {g2, 0}}));
}

TEST_F(AudioTest, SetAllSfxBitsFillsTheWholeTable) {
    // One word longer than a request table; the extra word must stay 0, which shows that the fill
    // stops at the end.
    uint16_t table[AUDIO_REQUEST_WORDS + 1] = {};
    Audio_SetAllSfxBits(table);
    for (int w = 0; w < AUDIO_REQUEST_WORDS; w++)
        EXPECT_EQ(table[w], 0xFFFF) << w;
    EXPECT_EQ(table[AUDIO_REQUEST_WORDS], 0);
}

TEST_F(AudioTest, PlayWrappersPassTheirScales) {
    Load(kCfg);
    const int beep = Audio_FindSfx("beep");
    struct Case {
        const char *what;
        // A plain function pointer, which works because the lambdas capture nothing. The ByName
        // cases ignore the entry passed in and must reach the same sample by looking up the name.
        void (*play)(int entry);
        int left, pitch;
    } cases[] = {
        {"VolPitch", [](int e) { Audio_PlaySfxVolPitch(e, nullptr, 0.5f, 2.0f); }, 8191, 3762},
        {"ByNameVol", [](int) { Audio_PlaySfxByNameVol("BEEP", nullptr, 0.5f); }, 8191, 1881},
        {"ByNamePitch", [](int) { Audio_PlaySfxByNamePitch("beep", nullptr, 2.0f); }, 16383, 3762},
        {"ByNameEx", [](int) { Audio_PlaySfxByNameEx("beep", nullptr, 0.5f, 2.0f); }, 8191, 3762},
    };
    for (const Case &c : cases) {
        calls.clear();
        c.play(beep);
        ASSERT_EQ(calls.size(), 1u) << c.what;
        EXPECT_EQ(calls[0].sample, static_cast<int>(Audio_GetSfx(beep)->flags & AUDIO_SAMPLE_MASK))
            << c.what;
        EXPECT_EQ(calls[0].left, c.left) << c.what;
        EXPECT_EQ(calls[0].pitch, c.pitch) << c.what;
    }
    calls.clear();
    // An unknown name plays nothing.
    Audio_PlaySfxByNameEx("nobody", nullptr, 1, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(AudioTest, StopAllSfxStopsTheEmittersAndChannelsUnlessSoundIsOff) {
    Audio_StopAllSfx();
    EXPECT_EQ(stops3D, 1);
    EXPECT_EQ(stopsSfx, 1);
    // With the first switch on, Audio_StopAllSfx sends nothing, so both counters stay at 1.
    Audio_SetSwitches(1, 0);
    Audio_StopAllSfx();
    EXPECT_EQ(stops3D, 1);
    EXPECT_EQ(stopsSfx, 1);
}

TEST_F(AudioTest, PrimeNowStartsTheSpareStreamAtOnce) {
    Load("");
    Audio_PlayMusic(0, 1);
    log.clear();
    // Unlike Audio_PrimeMusic, this does not wait after the recent start: the track begins at
    // volume 0 on the stream not in use, and nothing is left pending.
    Audio_PrimeMusicNow(2);
    EXPECT_EQ(log, (std::vector<std::string>{"stop 1", "play 1 2 0"}));
    EXPECT_EQ(primedSeen, 1);
    EXPECT_FALSE(Audio_IsMusicBusy());
    log.clear();
    Audio_PlayMusic(2, 1); // the primed track is resumed, not started again
    EXPECT_EQ(log, (std::vector<std::string>{"stop 0", "resume 1", "volume 1 16383"}));
}

TEST_F(AudioTest, PlayMusicAtStartsOnTheCurrentStreamFromThePosition) {
    Load("");
    Audio_SetMusicVolume(0.6f);
    Audio_PlayMusicAt(2, 1.5f);
    // Only the current stream is stopped here, whereas Audio_PlayMusic from idle stops both.
    EXPECT_EQ(log, (std::vector<std::string>{"stop 0", "play 0 2 9829"}));
    EXPECT_EQ(startSeen, 1.5f);
    EXPECT_EQ(primedSeen, 0);
    EXPECT_EQ(Audio_MusicState(), 4);
    int cutscene = 0;
    Audio_PlayCutsceneStream(0, 0, &cutscene);
    log.clear();
    Audio_PlayMusicAt(2, -1); // within 64 frames of the last start: waits as a prime does
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Audio_MusicState(), 11);
    EXPECT_TRUE(Audio_IsMusicBusy());
}

TEST_F(AudioTest, TheSpareStreamIsHeldForSixQuestionsAfterACutsceneStarts) {
    Load("");
    Audio_PlayMusic(0, 1);
    int cutscene = 0;
    Audio_PlayCutsceneStream(2, 13, &cutscene);
    // Asking is what counts the hold down, so each call changes the answer to come: six times no,
    // then yes. After that the engine's status for the spare stream decides.
    for (int i = 0; i < 6; i++)
        EXPECT_FALSE(Audio_IsSpareStreamReady()) << i;
    EXPECT_TRUE(Audio_IsSpareStreamReady());
    status[1] = 2;
    EXPECT_FALSE(Audio_IsSpareStreamReady());
}

TEST_F(AudioTest, PlayOnSpareStreamSuspendsTheUpdate) {
    Load("");
    Audio_PlayMusic(0, 1);
    log.clear();
    Audio_PlayOnSpareStream(2);
    EXPECT_EQ(log, (std::vector<std::string>{"stop 1", "play 1 2 16383"}));
    log.clear();
    // Without the suspension this fade would send volume commands during the ten updates; the log
    // stays empty and the state stays 9.
    Audio_PlayMusic(-1, 3); // a fade the update would run
    for (int i = 0; i < 10; i++)
        Audio_MusicUpdate(0.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Audio_MusicState(), 9);
}

TEST_F(AudioTest, SwapMusicGoesBackToThePausedTrack) {
    Load("");
    Audio_PlayMusic(0, 1);
    // The current stream is already 1 when the cross-fade begins, before any update has run.
    Audio_PlayMusic(2, 0); // cross-fade to 2 on stream 1
    ASSERT_EQ(Audio_MusicCurrentStream(), 1);
    log.clear();
    Audio_SwapMusic(1);
    // Mode 1 switches at once: stream 0 resumes at full volume and stream 1 is paused, not
    // stopped, so its track can be taken up again.
    EXPECT_EQ(log, (std::vector<std::string>{"resume 0", "volume 0 16383", "pause 1"}));
    EXPECT_EQ(Audio_MusicCurrentStream(), 0);
    EXPECT_EQ(Audio_MusicState(), 4);
    log.clear();
    // Mode 3 fades: only the resume is sent at once, and the state is 6 until the updates finish
    // it. Five of them, half a second, are enough to silence and pause stream 0.
    Audio_SwapMusic(3); // back to 2, fast
    EXPECT_EQ(log, (std::vector<std::string>{"resume 1"}));
    EXPECT_EQ(Audio_MusicState(), 6);
    for (int i = 0; i < 5; i++)
        Audio_MusicUpdate(0.1f);
    EXPECT_EQ(Audio_MusicState(), 4);
    EXPECT_NE(std::find(log.begin(), log.end(), "pause 0"), log.end());
    EXPECT_EQ(log.back(), "volume 0 0");
}

TEST_F(AudioTest, PauseAndResumeTheMusicAndTheCutsceneStream) {
    Load("");
    Audio_PlayMusic(0, 1);
    Audio_PlayMusic(2, 0); // state 8: both streams
    log.clear();
    Audio_PauseMusic();
    Audio_ResumeMusic();
    // Pausing sends the stream command first and resuming does not. Both handle the current
    // stream, 1, before the other.
    EXPECT_EQ(log,
              (std::vector<std::string>{"command", "pause 1", "pause 0", "resume 1", "resume 0"}));
    Audio_SetSwitches(0, 1);
    log.clear();
    Audio_PauseMusic();  // refused with either switch
    Audio_ResumeMusic(); // refused only with both
    // Only the second switch is on, so the pause leaves no trace and both lines come from the
    // resume.
    EXPECT_EQ(log, (std::vector<std::string>{"resume 1", "resume 0"}));
    Audio_SetSwitches(0, 0);
    int cutscene = 0;
    Audio_PlayCutsceneStream(0, 0, &cutscene); // the spare stream is 0
    log.clear();
    Audio_PauseMusic(); // nothing while a cut-scene track plays
    Audio_PauseCutsceneStream();
    Audio_ResumeCutsceneStream();
    EXPECT_EQ(log, (std::vector<std::string>{"command", "pause 0", "resume 0"}));
}

TEST_F(AudioTest, EndingTheCutsceneStreamPrimesTheLastPrimedTrackAgain) {
    Load("");
    Audio_PlayMusic(0, 1);
    Audio_PrimeMusicNow(2);
    int cutscene = 0;
    Audio_PlayCutsceneStream(2, 13, &cutscene);
    log.clear();
    // The earlier prime of track 2 lost its stream to the cut-scene. Ending that pauses the stream
    // and asks for the prime again, which has to wait because a stream was started just before.
    Audio_EndCutsceneStream();
    EXPECT_EQ(log, (std::vector<std::string>{"command", "pause 1"}));
    EXPECT_EQ(Audio_MusicState(), 11);
    EXPECT_TRUE(Audio_IsMusicBusy()); // the prime waits its 64 frames
}

TEST_F(AudioTest, StartStreamStartsATrackOnTheGivenStream) {
    Load("");
    Audio_StartStream(1, 2, 500, true);
    EXPECT_EQ(log, (std::vector<std::string>{"stop 1", "play 1 2 500"}));
    EXPECT_EQ(primedSeen, 1);
    log.clear();
    Audio_StartStream(0, 2, 600, false);
    // A stream other than 0 or 1, or a track beyond the table such as 40, is ignored, so only the
    // first of these three calls shows up in the log.
    Audio_StartStream(2, 2, 600, false);
    Audio_StartStream(0, 40, 600, false);
    EXPECT_EQ(log, (std::vector<std::string>{"stop 0", "play 0 2 600"}));
    EXPECT_EQ(primedSeen, 0);
}

} // namespace
