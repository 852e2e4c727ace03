// The MPEG decoding layer over the console model's IPU and MPEG decoder.
#include <gtest/gtest.h>

#include <cstring>

#include "movie_fixture.h"
#include "platform/machine.h"
#include "tests/common/fatal_trap.h"

namespace {

using movietest::MemReader;
using movietest::ShellPool;

// Each test starts from reset decoder hardware, opens one in-memory stream with Create and pulls
// pictures from it, singly or through DecodeAll. The reader is handed over by address, so it lives
// in the fixture beside the decoder that reads from it.
class ShellTest : public testing::Test {
  protected:
    void SetUp() override { shellMpegResetHardware(); }
    void TearDown() override {
        // shellMpegDelete takes no argument and works on the selected decoder, so the selection
        // comes first.
        shellMpegSelect(&mpeg_);
        shellMpegDelete();
        ZoSound3StateReset();
    }
    bool Create(const std::vector<uint8_t> &bytes, bool program, bool doubleBuffer = true,
                int outputType = 256, int audioKind = 0) {
        reader_.bytes = bytes;
        return shellMpegCreate(&mpeg_, program, 2, audioKind, 0, MemReader::Init, MemReader::Read,
                               &reader_, doubleBuffer, 0, outputType);
    }
    // Counts from where the stream stands, not from its start; a decode that fails ends the loop
    // uncounted, and the limit of 1000 keeps a stream that never reports its end from hanging the
    // test.
    int DecodeAll(std::vector<uint32_t> *chains = nullptr) {
        int n = 0;
        uint32_t chain;
        while (!shellMpegIsEnd() && n < 1000 && shellMpegDecode(&chain, 0x1000)) {
            if (chains)
                chains->push_back(chain);
            n++;
        }
        return n;
    }
    ShellPool pool_;
    ShellMpeg mpeg_ = {};
    MemReader reader_;
};

TEST_F(ShellTest, ElementaryStreamDecodesEveryPictureInDoubleBufferOrder) {
    ASSERT_TRUE(Create(movietest::Fixture("fix320.m2v"), false));
    EXPECT_EQ(mpeg_.width, 320);
    EXPECT_EQ(mpeg_.height, 240);
    EXPECT_EQ(reader_.inits, 1);
    std::vector<uint32_t> chains;
    EXPECT_EQ(DecodeAll(&chains), 12);
    ASSERT_GE(chains.size(), 3u);
    const uint32_t c0 = uint32_t(uintptr_t(mpeg_.chain[0])),
                   c1 = uint32_t(uintptr_t(mpeg_.chain[1]));
    EXPECT_EQ(chains[0], c0);
    EXPECT_EQ(chains[1], c1);
    EXPECT_EQ(chains[2], c0);
    EXPECT_TRUE(shellMpegIsEnd());
}

TEST_F(ShellTest, ProgramStreamDecodesTheSamePictures) {
    const std::vector<uint8_t> video = movietest::Fixture("fix320.m2v");
    ASSERT_TRUE(Create(video, false, false));
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    // 320x240 is 20 by 15 macroblocks of 16x16 pixels at 4 bytes each, 1024 per macroblock; copied
    // out before the decoder is deleted.
    const std::vector<uint8_t> first(mpeg_.picture[0], mpeg_.picture[0] + 20 * 15 * 1024);
    shellMpegDelete();
    ShellPool pool;
    mpeg_ = {};
    ASSERT_TRUE(Create(movietest::Pss(video, 0.0), true, false));
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    EXPECT_EQ(std::memcmp(first.data(), mpeg_.picture[0], first.size()), 0);
    // One of the twelve pictures was already taken by the single decode above.
    EXPECT_EQ(DecodeAll(), 11);
}

} // namespace
