// The movie sound and the subtitles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "movie_fixture.h"
#include "platform/machine.h"
#include "tests/common/fatal_trap.h"
#include "zo2api/zofmv/ps2/zofmv_local.h"

namespace {

class MovieAudioTest : public testing::Test {
  protected:
    void TearDown() override {
        FmvAudioEnd();
        ZoSound3StateReset();
    }
    std::vector<uint8_t> ring_ = std::vector<uint8_t>(SHELL_PCM_RING);
};

TEST_F(MovieAudioTest, PrimesInWholeUnitsBeforePlaying) {
    FmvAudioInit(1);
    ASSERT_NE(ZoFmv.audioRing, 0u);
    EXPECT_FALSE(FmvAudioIsPrimed());
    EXPECT_EQ(FmvAudioFeed(ring_.data(), SHELL_PCM_RING, 0, 1023, nullptr), 0);
    uint32_t read = 0, sent = 0;
    for (int i = 0; i < 24; i++) {
        EXPECT_FALSE(FmvAudioIsPrimed());
        const int n = FmvAudioFeed(ring_.data(), SHELL_PCM_RING, read, 1024 + 1000, nullptr);
        EXPECT_EQ(n, 1024);
        read += uint32_t(n);
        sent += uint32_t(n);
    }
    EXPECT_TRUE(FmvAudioIsPrimed());
    EXPECT_EQ(sent, FMV_AUDIO_RING);
    EXPECT_EQ(FmvAudioFeed(ring_.data(), SHELL_PCM_RING, read, 4096, nullptr), 0); // full
}

TEST_F(MovieAudioTest, TheRingGoesToTheSubProcessorAndPlaysInALoop) {
    for (size_t i = 0; i < ring_.size(); i++)
        ring_[i] = uint8_t(i * 13);
    FmvAudioInit(1);
    EXPECT_EQ(FmvAudioFeed(ring_.data(), SHELL_PCM_RING, SHELL_PCM_RING - 2048, 8192, nullptr),
              8192);
    hw::kernel::Spend(1 << 20);
    const uint8_t *iop = hw::Current()->iop.Ram(ZoFmv.audioRing, 8192);
    ASSERT_NE(iop, nullptr);
    // The main ring wrapped: its last 2048 bytes, then its first 6144.
    EXPECT_EQ(std::memcmp(iop, ring_.data() + SHELL_PCM_RING - 2048, 2048), 0);
    EXPECT_EQ(std::memcmp(iop + 2048, ring_.data(), 6144), 0);
    FmvAudioStart();
    EXPECT_TRUE(hw::Current()->spu.BlockLooping());
    const struct {
        float v;
        uint16_t level;
    } volumes[] = {{1.0f, 32767}, {0.5f, 16383}, {0.0f, 0}};
    for (const auto &c : volumes) {
        FmvAudioSetVolume(c.v);
        EXPECT_EQ(hw::Current()->spu.BlockVolume(0), c.level);
        EXPECT_EQ(hw::Current()->spu.BlockVolume(1), c.level);
    }
    FmvAudioEnd();
    EXPECT_FALSE(hw::Current()->spu.BlockLooping());
    EXPECT_EQ(ZoFmv.audioSize, 0u);
}

TEST_F(MovieAudioTest, WhilePlayingTheWriterStaysAUnitBehindThePlayer) {
    FmvAudioInit(1);
    uint32_t read = 0;
    while (!FmvAudioIsPrimed())
        read += uint32_t(FmvAudioFeed(ring_.data(), SHELL_PCM_RING, read, 1024, nullptr));
    FmvAudioStart();
    // Right after the start the player is at the ring's start: no room.
    EXPECT_EQ(FmvAudioFeed(ring_.data(), SHELL_PCM_RING, read, 8192, nullptr), 0);
    // 0.1 s later 19200 bytes have played; the room behind the player,
    // less a unit, in whole units.
    hw::kernel::Spend(uint64_t(hw::kSpuSampleCycles) * 4800);
    EXPECT_EQ(FmvAudioFeed(ring_.data(), SHELL_PCM_RING, read, 65536, nullptr),
              (19200 - 1024) / 1024 * 1024);
}

TEST_F(MovieAudioTest, OnlyPcmIsPlayed) {
    zotest::ConsoleCapture console;
    FmvAudioInit(2);
    EXPECT_TRUE(FmvAudioIsPrimed());
    EXPECT_EQ(FmvAudioFeed(ring_.data(), SHELL_PCM_RING, 0, 8192, nullptr), 0);
    FmvAudioStart();
    EXPECT_FALSE(hw::Current()->spu.BlockLooping());
    const std::string text = console.text();
    const std::string message = "Only PCM audio supported in FMV player at present";
    ASSERT_NE(text.find(message), std::string::npos);
    EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos);
}

class SubtitleTest : public testing::Test {
  protected:
    void TearDown() override { ZoSound3StateReset(); }
    // Console memory for the pool.
    struct Pool {
        explicit Pool(uint32_t bytes) : mem(ZO_MALLOC(int(bytes + 16))) {
            top = (uint32_t(uintptr_t(mem)) + 15) & ~15u;
            end = top + bytes;
        }
        ~Pool() { ZO_FREE(mem); }
        void *mem;
        uint32_t top, end;
    };
};

TEST_F(SubtitleTest, LinesLoadInFileOrderAndGroupByTime) {
    zotest::WriteHostFile("SUBS.TXT", "; a comment\n1.0 \"First line\"\n1.0 Second\n\n2.5 Third\n");
    Pool pool(4096);
    const uint32_t start = pool.top;
    SubtitleLoad("host0:SUBS.TXT", &pool.top, pool.end, nullptr);
    ASSERT_EQ(ZoFmv.subtitleCount, 3);
    const SubtitleRecord *r = ZoFmv.subtitles;
    const uint32_t texts = uint32_t(sizeof "First line" + sizeof "Second" + sizeof "Third");
    EXPECT_EQ(uint32_t(uintptr_t(r)), (start + texts + 3) & ~3u);
    EXPECT_EQ(pool.top, uint32_t(uintptr_t(r)) + 3 * 8);
    const char *expect[3] = {"First line", "Second", "Third"};
    const float times[3] = {1.0f, 1.0f, 2.5f};
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(r[i].text, expect[i]);
        EXPECT_FLOAT_EQ(r[i].start, times[i]);
    }
    EXPECT_EQ(r[0].text, reinterpret_cast<const char *>(uintptr_t(start)));
    // Drawn once per picture at 1/30 s: the first group from 1.0 s, the
    // second from 2.5 s, which then stays.
    int groups = 0;
    const SubtitleRecord *last = nullptr;
    for (int call = 0; call < 120; call++) {
        SubtitleDraw();
        if (ZoFmv.subtitleCurrent != last) {
            last = ZoFmv.subtitleCurrent;
            groups++;
        }
    }
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(ZoFmv.subtitleCurrent, r + 2);
}

TEST_F(SubtitleTest, NothingLoadsFromNothing) {
    zotest::WriteHostFile("EMPTY.TXT", "");
    Pool pool(256);
    const uint32_t start = pool.top;
    for (const char *name :
         {static_cast<const char *>(nullptr), "host0:EMPTY.TXT", "host0:NONE.TXT"}) {
        SubtitleLoad(name, &pool.top, pool.end, nullptr);
        EXPECT_EQ(ZoFmv.subtitleCount, 0);
        EXPECT_EQ(pool.top, start);
    }
}

TEST_F(SubtitleTest, AFileLargerThanTheMemoryStopsWhereTextsMeetRecords) {
    std::string text;
    for (int i = 0; i < 200; i++)
        text += std::to_string(i) + " \"subtitle text number " + std::to_string(i) + "\"\n";
    zotest::WriteHostFile("BIG.TXT", text);
    Pool pool(1024 + 64);
    // Guard words past the end must survive.
    uint32_t *guard = reinterpret_cast<uint32_t *>(uintptr_t(pool.end - 64));
    const uint32_t end = pool.end - 64;
    for (int i = 0; i < 16; i++)
        guard[i] = 0xC0FFEE00u + uint32_t(i);
    zotest::ConsoleCapture console;
    SubtitleLoad("host0:BIG.TXT", &pool.top, end, nullptr);
    EXPECT_GT(ZoFmv.subtitleCount, 10);
    EXPECT_LT(ZoFmv.subtitleCount, 200);
    EXPECT_LE(pool.top, end);
    EXPECT_NE(console.text().find("does not fit the movie's memory"), std::string::npos);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(guard[i], 0xC0FFEE00u + uint32_t(i));
    for (int i = 0; i < ZoFmv.subtitleCount; i++) {
        EXPECT_FLOAT_EQ(ZoFmv.subtitles[i].start, float(i));
        EXPECT_EQ(std::string(ZoFmv.subtitles[i].text),
                  "subtitle text number " + std::to_string(i));
    }
}

} // namespace
