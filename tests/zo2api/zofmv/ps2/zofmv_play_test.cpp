// The movie player on a whole frame system: pictures shown from the
// vertical-blank interrupt, sound through the sub-processor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "datfile.h"
#include "zodat.h"
#include "tests/zo2api/zosound3/ps2/sound_fixture.h"
#include "zo2api/zosound3/ps2/zosound_local.h"

#include "movie_fixture.h"
#include "platform/machine.h"
#include "tests/common/fatal_trap.h"
#include "tests/common/frame_fixture.h"
#include "zo2api/zofmv/ps2/zofmv_local.h"
#include "ps2txtr.h"
#include "zomtl.h"

namespace {

// Filled inside the shown hook, so each value is that of the moment of display; read after
// ZoFmvPlay returns, the player's state would already be torn down.
struct Shown {
    int picture, field, vblank;
    uint32_t audioSent;
    int texture;      // of the material the picture is drawn with
    uint32_t texVram; // and where that texture lies
};
std::vector<Shown> shown;
// Runs as the player's shown hook. The material may be null, and then -1 and 0 stand in its place
// so that the record can still be made.
void RecordShown(int picture) {
    shown.push_back({picture, ZoVideoGetField(), ZoVideoVBlankCount, ZoFmv.audioSent,
                     ZoFmv.mtl ? ZoFmv.mtl->texture : -1,
                     ZoFmv.mtl ? ZoTexGetVramAddress(ZoFmv.mtl->texture) : 0});
}

// Gives the player the interrupt handlers that drive the display and 8 MiB of console memory, lent
// as the range top_ to end_.
class MoviePlayTest : public zotest::FrameSystem {
  protected:
    MoviePlayTest() : FrameSystem(512, 448, false) {}
    void SetUp() override {
        FrameSystem::SetUp();
        ZoVideoInstallHandlers();
        shown.clear();
        ZoFmvSetShownHook(RecordShown);
        pool_ = ZO_MALLOC(int(kPool));
        // Rounds up to a multiple of 64: 0x100010 + 63 = 0x10004F, masked to 0x100040. At most 63
        // bytes are lost, and end_ is counted from the raw pool, so the range stays inside the
        // allocation.
        top_ = (uint32_t(uintptr_t(pool_)) + 63) & ~63u;
        end_ = uint32_t(uintptr_t(pool_)) + kPool;
    }
    void TearDown() override {
        // The hook goes first, so that no picture is recorded while the rest is taken down. The
        // pool and the handlers go before the frame system beneath them.
        ZoFmvSetShownHook(nullptr);
        ZO_FREE(pool_);
        ZoVideoRemoveHandlers();
        ZoSound3StateReset();
        FrameSystem::TearDown();
    }
    static constexpr uint32_t kPool = 8u << 20;
    void *pool_ = nullptr;
    uint32_t top_ = 0, end_ = 0;
};

// The second argument is the length of the sound put beside the fixture's pictures; 0.0 gives a
// movie without sound.
void WriteMovie(const char *name, double seconds) {
    zotest::WriteHostFile(
        name, movietest::AsString(movietest::Pss(movietest::Fixture("fix320.m2v"), seconds)));
}

// The sound engine started against a stand-in of the sound module that
// answers every call (and counts the load counter on).
struct SoundReady {
    // The server is registered before SOUND_InitIOP, so that calls made during the start find an
    // answer. The lambda holds this object's address and writes to next, so the object must
    // outlive the registration.
    SoundReady() {
        hw::Current()->iop.RegisterServer(
            SOUND_SERVER,
            [this](int, const uint8_t *send, uint32_t size, uint8_t *reply, uint32_t replySize) {
                // A request is read as halfwords: number 1 is the count of commands, and from
                // number 2 on each command is an id, an argument count and its arguments. A
                // command at 2 with 3 arguments puts the next at 2 + 2 + 3 = 7. The loop ends
                // early if the id or the count would lie beyond the request.
                const uint16_t *w = reinterpret_cast<const uint16_t *>(send);
                for (int i = 0, at = 2; i < w[1] && uint32_t(at + 1) < size / 2;
                     i++, at += 2 + w[at + 1]) {
                    if (w[at] != 73)
                        continue;
                    // Command 73 carries a console address as two halfwords, the high one first:
                    // 0x0012 and 0x3456 give 0x00123456. The word there goes up by one, which is
                    // the load counter's step; an address that doesn't translate is skipped.
                    const uint32_t address = uint32_t(w[at + 2]) << 16 | w[at + 3];
                    if (uint8_t *word = hw::Current()->mem.Translate(address, 4))
                        (*reinterpret_cast<uint32_t *>(word))++;
                }
                // Each reply gets a new sequence number, so that it differs from the one before.
                // The copy is limited to the smaller of the caller's reply buffer and the status
                // block.
                next.At(1) = ++soundtest::sequence;
                std::memcpy(reply, next.w, std::min<size_t>(replySize, sizeof next.w));
            });
        SOUND_InitIOP();
        zoSound.initialised = 1;
    }
    // The order matters: closing may still have a call under way, and polling lets it finish while
    // the server is there to answer. Taking the server away first could leave the wait without an
    // end.
    ~SoundReady() {
        zoSound.initialised = 0;
        SOUND_CloseAll();
        while (SOUND_IsRPCBusy())
            hw::kernel::Poll();
        hw::Current()->iop.RegisterServer(SOUND_SERVER, nullptr);
        ZoSoundReset();
    }
    soundtest::StatusBlock next;
};

TEST_F(MoviePlayTest, TheFixturePlaysToItsEnd) {
    WriteMovie("MOVIE.PSS", 1.0);
    const uint32_t top = top_;
    int result;
    {
        // The inner scope shuts the sound engine down before the checks below run.
        SoundReady sound;
        result = ZoFmvPlay("host0:MOVIE.PSS", true, 1, nullptr, nullptr, nullptr, &top_, end_);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(top_, top); // the caller's memory is lent, not kept
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_GE(shown[0].audioSent, FMV_AUDIO_RING); // primed before the display started
    // One material draws the picture's texture, which lies where the pictures go.
    ASSERT_GT(shown[0].texture, 0);
    EXPECT_EQ(shown[0].texVram, 32 * ZoVideoGetFreeVramPage());
    // Each picture comes up on an even field and stays for at least two vertical blanks, one pair
    // of fields. The first has no predecessor, so the gap is checked from the second on.
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_EQ(shown[i].field & 1, 0) << i;
        if (i) {
            EXPECT_GE(shown[i].vblank - shown[i - 1].vblank, 2) << i;
        }
    }
    EXPECT_FALSE(hw::Current()->spu.BlockLooping()); // the sound ended with the movie
    EXPECT_EQ(ZoFmv.mtl, nullptr);
    // The last picture stands in video memory at 32 x the free page.
    movietest::ShellPool shellPool;
    // A second decoder, outside the player, makes the expected picture. It has a single buffer, so
    // after twelve decodes picture[0] holds the last one.
    ShellMpeg m = {};
    movietest::MemReader reader;
    reader.bytes = movietest::Fixture("fix320.m2v");
    ASSERT_TRUE(shellMpegCreate(&m, false, 2, 0, 0, movietest::MemReader::Init,
                                movietest::MemReader::Read, &reader, false, 0, 256));
    for (int i = 0; i < 12; i++)
        ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    shellMpegDelete();
    // Uploads still on their way must reach video memory before it is read back.
    hw::gfx::WaitPaths();
    hw::GsMemory &gs = hw::Current()->gs.memory();
    const uint32_t block = 32 * ZoVideoGetFreeVramPage();
    int differ = 0;
    // A step of 3 both ways samples 80 x 107 = 8560 pixels. Differences are counted, so a wrong
    // picture gives one failure with its extent and not thousands.
    for (uint32_t y = 0; y < 240; y += 3)
        for (uint32_t x = 0; x < 320; x += 3) {
            // The decoder's picture lies in columns 16 pixels wide, each 240 rows of 64 bytes.
            // Pixel (18, 3) is in column 1: (240 + 3) x 64 + 2 x 4 = byte 15560.
            const uint8_t *p = m.picture[0] + ((x / 16) * 240 + y) * 64 + (x % 16) * 4;
            const uint32_t want =
                uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            // The 5 is the buffer width in units of 64 pixels: 5 x 64 = 320.
            differ += gs.ReadPixel(0, block, 5, x, y) != want;
        }
    EXPECT_EQ(differ, 0);
}

// Shared by both abort callbacks, so it must be set to 0 before each play. The callbacks answer on
// the third call alone: 1 stops the movie at once, 2 starts a fade. Later calls give 0 again, so
// the player has to carry on the fade by itself.
int abortCalls = 0;
int FadeAtTheThird() {
    return ++abortCalls == 3 ? 2 : 0;
}
int StopAtTheThird() {
    return ++abortCalls == 3 ? 1 : 0;
}

TEST_F(MoviePlayTest, AbortEndsAtOnceOrAfterAFade) {
    // A longer movie: the fixture twice over, with its sound.
    std::vector<uint8_t> video = movietest::Fixture("fix320.m2v");
    // Eight copies are added to the first, which makes 9 x 12 = 108 pictures. Each pass cuts the
    // end code of the copy before, so one end code remains, at the very end.
    for (int i = 0; i < 8; i++) {
        const std::vector<uint8_t> again = movietest::Fixture("fix320.m2v");
        video.erase(video.end() - 4, video.end()); // no end code between the copies
        video.insert(video.end(), again.begin(), again.end());
    }
    zotest::WriteHostFile("LONG.PSS", movietest::AsString(movietest::Pss(video, 4.0)));
    SoundReady sound;
    abortCalls = 0;
    ZoFmvPlay("host0:LONG.PSS", true, 1, nullptr, nullptr, StopAtTheThird, &top_, end_);
    // The stop comes at the third call of the callback, and a few pictures may be shown around it;
    // five is the most allowed.
    EXPECT_LE(shown.size(), 5u);
    shown.clear();
    abortCalls = 0;
    const int start = ZoVideoVBlankCount;
    ZoFmvPlay("host0:LONG.PSS", true, 1, nullptr, nullptr, FadeAtTheThird, &top_, end_);
    EXPECT_EQ(ZoFmv.brightness, 0);
    // The fade lasts at least 128 vertical blanks. At two blanks a picture or more, that leaves
    // room for about 64 pictures, so the bounds of 25 and 108 show that the movie neither froze
    // during the fade nor ran to its end.
    EXPECT_GE(ZoVideoVBlankCount - start, 128);
    EXPECT_GT(shown.size(), 50u / 2); // pictures went on while it faded
    EXPECT_LT(shown.size(), 108u);
}

TEST_F(MoviePlayTest, AnElementaryStreamPlaysSilently) {
    zotest::WriteHostFile("CLIP.M2V", movietest::AsString(movietest::Fixture("fix320.m2v")));
    SoundReady sound;
    EXPECT_EQ(ZoFmvPlay("host0:CLIP.M2V", true, 1, nullptr, nullptr, nullptr, &top_, end_), 0);
    EXPECT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown[0].audioSent, 0u);
}

TEST_F(MoviePlayTest, AMissingFileReturnsAtOnce) {
    const int start = ZoVideoVBlankCount;
    // A file that isn't there gives 0, just as a movie played to its end does. What tells them
    // apart is that nothing was shown and hardly any time passed.
    EXPECT_EQ(ZoFmvPlay("host0:NOSUCH.PSS", true, 1, nullptr, nullptr, nullptr, &top_, end_), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_LT(ZoVideoVBlankCount - start, 2);
}

TEST_F(MoviePlayTest, TokenErrorsAreFatal) {
    struct Case {
        int (*play)(uint32_t *top, uint32_t end);
        const char *message;
    } cases[] = {
        {[](uint32_t *top, uint32_t end) {
             // The message counts tokens and not arguments: the file name belongs to the first
             // token, so the 14 is the third.
             return ZoFmvPlayV(ZOFMV_PLAYTOK_FILENAME, "host0:X.PSS", ZOFMV_PLAYTOK_AUDIO, 14,
                               ZOFMV_PLAYTOK_BUFFER, top, end, ZOFMV_PLAYTOK_END);
         },
         "Invalid 3rd token '14' for ZoFmvPlayV"},
        {[](uint32_t *top, uint32_t end) {
             // None of these plain numbers brings an operand with it, so the 16 counts as the
             // fourth token.
             return ZoFmvPlayV(0, 13, 0, 16, ZOFMV_PLAYTOK_BUFFER, top, end, ZOFMV_PLAYTOK_END);
         },
         "Invalid 4th token '16' for ZoFmvPlayV"},
        {[](uint32_t *top, uint32_t end) {
             return ZoFmvPlayV(ZOFMV_PLAYTOK_BUFFER, top, end, ZOFMV_PLAYTOK_END);
         },
         "A Filename must be supplied"},
        {[](uint32_t *, uint32_t) {
             return ZoFmvPlayV(ZOFMV_PLAYTOK_FILENAME, "host0:X.PSS", ZOFMV_PLAYTOK_END);
         },
         "Either specify ZOFMV_PLAYTOK_USERNDRSTREAMBUFFER or ZOFMV_PLAYTOK_BUFFER"},
    };
    for (const Case &c : cases) {
        // A fresh trap and console for each case keep the count at 1 and the text to that case's
        // own message. With the trap in place the call comes back, and it must then return 0.
        zotest::FatalTrap trap;
        zotest::ConsoleCapture console;
        EXPECT_EQ(c.play(&top_, end_), 0);
        EXPECT_EQ(trap.count(), 1) << c.message;
        EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
    }
}

TEST_F(MoviePlayTest, PlacementModes) {
    ZoVideo.width = 512;
    ZoVideo.height = 448;
    const struct {
        int mode;
        // In sixteenths of a pixel. On the 512 x 448 screen mode 1 centres the picture at its own
        // size: (512 - 320) / 2 = 96 and (448 - 240) / 2 = 104. Mode 2 fills the width at three
        // quarters of the height, 336, which leaves 56 above; mode 3 gives 320 x 320, mode 4
        // widens to 512 at 240 lines, and mode 0 fills the screen.
        float x, y, w, h;
    } cases[] = {{1, 96 * 16, 104 * 16, 320 * 16, 240 * 16},
                 {2, 0, 56 * 16, 512 * 16, 336 * 16},
                 {3, 96 * 16, 64 * 16, 320 * 16, 320 * 16},
                 {4, 0, 104 * 16, 512 * 16, 240 * 16},
                 {0, 0, 0, 512 * 16, 448 * 16}};
    for (const auto &c : cases) {
        const ZoFmvPlace p = ZoFmvPlacement(c.mode, 320, 240);
        EXPECT_EQ(p.x, c.x) << c.mode;
        EXPECT_EQ(p.y, c.y) << c.mode;
        EXPECT_EQ(p.width, c.w) << c.mode;
        EXPECT_EQ(p.height, c.h) << c.mode;
        // The texture's sides are powers of two, 512 x 256 for a 320 x 240 picture, so the
        // coordinates end where the picture does.
        EXPECT_FLOAT_EQ(p.u1, 320.0f / 512);
        EXPECT_FLOAT_EQ(p.v1, 240.0f / 256);
    }
}

class StreamInitTest : public MoviePlayTest {
  protected:
    void TearDown() override {
        // The stream is closed before the archive it may read from, and the former archive is made
        // current again before this one is closed. A test that opened no stream has a null close
        // here.
        if (ZoFmv.stream.close)
            ZoFmv.stream.close();
        ZoDatSetCurrent(previous_);
        if (dat_)
            ZoDatClose(dat_);
        MoviePlayTest::TearDown();
    }
    void OpenArchive(const std::string &hostName) {
        const zotools::DatBuild b =
            zotools::BuildDat({{"movies/a.pss", std::vector<uint8_t>(5000, 7)}});
        zotest::WriteHostFile(hostName, movietest::AsString(b.bytes));
        dat_ = ZoDatOpen(("host0:" + hostName).c_str(), nullptr, nullptr);
        ASSERT_NE(dat_, nullptr);
        previous_ = ZoDatSetCurrent(dat_);
    }
    ZoDat *dat_ = nullptr, *previous_ = nullptr;
};

TEST_F(StreamInitTest, HostNamesAreLookedUpInTheArchive) {
    OpenArchive("ARCH.DAT");
    zotest::ConsoleCapture console;
    EXPECT_FALSE(StreamInit("movies/none.pss", &top_, end_));
    EXPECT_NE(console.text().find("StreamInit - failed to find movies/none.pss in"),
              std::string::npos);
    ASSERT_TRUE(StreamInit("movies/a.pss", &top_, end_));
    EXPECT_EQ(ZoFmv.stream.size, 5000);
    ZoFmv.stream.init();
    std::vector<uint8_t> got, block(16384);
    // A read may give 0 bytes while its data is still to come, which adds nothing here; a negative
    // result is the end. The bound of 100 stops the test on a stream that never ends.
    for (int i = 0; i < 100; i++) {
        const int n = ZoFmv.stream.read(block.data(), 16384);
        if (n < 0)
            break;
        got.insert(got.end(), block.begin(), block.begin() + n);
    }
    EXPECT_EQ(got, std::vector<uint8_t>(5000, 7)); // its bytes one call late, then the end
}

// Without an archive a movie under the host device's current folder is
// opened by the path built for it, not under that folder once more.
TEST_F(StreamInitTest, ALooseHostMovieUnderTheCurrentFolderOpens) {
    previous_ = ZoDatSetCurrent(nullptr);
    std::filesystem::create_directories(zotest::HostRoot() + "/GAME/MOVIES");
    zotest::WriteHostFile("GAME/MOVIES/C.PSS", std::string(3000, 'c'));
    char dir[128];
    ZoFileGetCurrentDir(dir);
    ZoFileSetCurrentDir("GAME");
    zotest::ConsoleCapture console;
    const bool opened = StreamInit("movies\\c.pss", &top_, end_);
    // The folder setting is put back and the files are removed before the first ASSERT, since a
    // failed one leaves the test at once and later tests would start inside GAME.
    ZoFileSetCurrentDir(dir);
    std::filesystem::remove_all(zotest::HostRoot() + "/GAME");
    ASSERT_TRUE(opened) << console.text();
    EXPECT_EQ(ZoFmv.stream.size, 3000);
    EXPECT_EQ(console.text().find("GAME\\GAME"), std::string::npos) << console.text();
}

TEST_F(StreamInitTest, ADiscFileEndsWithZerosForItsLastPartialBlock) {
    std::vector<uint8_t> bytes(16384 * 2 + 100);
    // The pattern runs from 1 to 251 and has no zero, so zeros read later can't be the file's own
    // bytes. 16384 isn't a multiple of 251, so the blocks start differently: the first with 1, the
    // second with 1 + 69 = 70.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(1 + i % 251);
    const std::string disc = hw::Current()->cdvd.Root();
    std::filesystem::create_directories(disc + "/MOVIES");
    std::ofstream(disc + "/MOVIES/B.PSS", std::ios::binary) << movietest::AsString(bytes);
    hw::Current()->cdvd.Insert();
    ASSERT_TRUE(StreamInit("cdrom0:\\MOVIES\\B.PSS", &top_, end_));
    ZoFmv.stream.init();
    std::vector<uint8_t> block(16384);
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(ZoFmv.stream.read(block.data(), 16384), 16384);
        EXPECT_EQ(block[0], bytes[size_t(i) * 16384]);
    }
    // Filled with 0xAA first, so the zeros must have been written by the read. It reports a full
    // 16384 bytes though 100 are left in the file, and those 100 come out as zeros too.
    block.assign(16384, 0xAA);
    EXPECT_EQ(ZoFmv.stream.read(block.data(), 16384), 16384);
    EXPECT_EQ(block, std::vector<uint8_t>(16384, 0));
    EXPECT_EQ(ZoFmv.stream.read(block.data(), 16384), -1); // then the end
    std::filesystem::remove_all(disc + "/MOVIES");
    hw::Current()->cdvd.Insert();
}

} // namespace

namespace {

class MovieMtlTest : public MoviePlayTest {};

TEST_F(MovieMtlTest, AMaterialOfAMovieDecodesAndRewinds) {
    WriteMovie("MTL.PSS", 0.0);
    FMVMtl *f = ZoFmvMtlInit("host0:MTL.PSS", &top_, end_);
    ASSERT_NE(f, nullptr);
    // Updates return 0 while the stream loads. The call that creates the material takes no
    // picture, so the loop further down still counts all 12.
    for (int i = 0; i < 100 && !f->mtl; i++)
        ASSERT_EQ(ZoFmvMtlUpdate(f), 0); // creates the material once the stream has loaded
    ASSERT_NE(f->mtl, nullptr);
    EXPECT_EQ(f->descWidth, 320u);
    EXPECT_EQ(f->descHeight, 240u);
    EXPECT_FLOAT_EQ(f->u1, 320.0f / 512);
    EXPECT_FLOAT_EQ(f->v1, 240.0f / 256);
    EXPECT_NE(f->vram, 0u);
    EXPECT_EQ(f->mtl->texture, f->tex); // its one material draws the movie's texture
    EXPECT_GE(ZoTexReservations(), 1);
    std::vector<uint32_t> firstPictures;
    int result = 0, pictures = 0;
    // 0 means a picture was made ready and 1 that the movie is over. The limit of 40, well above
    // 12, ends the loop if the end is never reported.
    while ((result = ZoFmvMtlUpdate(f)) == 0 && pictures < 40) {
        firstPictures.push_back(f->picture);
        pictures++;
        ZoRndrStreamSwap(); // a frame's packets go
    }
    EXPECT_EQ(result, 1); // the end
    EXPECT_EQ(pictures, 12);
    ZoFmvMtlRewind(f);
    ASSERT_EQ(ZoFmvMtlUpdate(f), 0);
    // The picture's address is compared, not its pixels; the decoder's count starting again at 1
    // shows that the stream was really read from its beginning.
    EXPECT_EQ(f->picture, firstPictures[0]); // the first picture again, into buffer 0
    EXPECT_EQ(f->mpeg.decoded, 1);
    ZoFmvMtlDestroy(f);
    EXPECT_EQ(f->mtl, nullptr);
}

} // namespace
