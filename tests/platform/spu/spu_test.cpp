/*
 * Checks the sound processor from single ADPCM blocks up to a written WAV file. The decoder is fed
 * hand-made blocks and compared with exact samples. The voice tests load blocks into sound memory,
 * start voices on them and examine the mixed frames, which advance only when the test asks for
 * them. The file format tests read headers and block flags at fixed byte offsets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/spu/spu.h"
#include "vagfile.h"

namespace {

// A block of 28 samples: shift and filter byte, flags, the nibbles given
// (-8..7), the rest 0.
std::vector<uint8_t> Block(int shift, int filter, uint8_t flags, std::vector<int> nibbles) {
    // Two nibbles share a byte, the even one in the low half, so {1, -1} is stored as 0xF1. More
    // than 28 nibbles would run past the block.
    std::vector<uint8_t> b(hw::kAdpcmBlockBytes, 0);
    b[0] = uint8_t(filter << 4 | shift);
    b[1] = flags;
    for (size_t i = 0; i < nibbles.size(); i++)
        b[2 + i / 2] |= uint8_t((nibbles[i] & 0x0F) << ((i & 1) * 4));
    return b;
}

struct DecodeCase {
    int shift, filter;
    std::vector<int> nibbles;
    // The newest sample comes first: history[0] is the last one decoded, history[1] the one before
    // it.
    int32_t history[2];
    std::vector<int16_t> expect; // the first samples
};

// A nibble counts as nibble << 12 >> shift, so 1 at shift 9 is 8. The filter rounds to nearest:
// (1000 * 115 - 500 * 52 + 32) >> 6 is 1391.
TEST(Adpcm, DecodesShiftFilterAndClamp) {
    const DecodeCase cases[] = {
        {12, 0, {1, -1, 7, -8}, {0, 0}, {1, -1, 7, -8}},
        {0, 0, {7, -8}, {0, 0}, {28672, -32768}},
        {13, 0, {1, 0}, {0, 0}, {8, 0}},       // unused shifts read as 9
        {12, 1, {0, 0}, {640, 0}, {600, 563}}, // 60/64 of the last
        {12, 2, {0}, {1000, 500}, {1391}},     // 115/64 and -52/64
        {0, 1, {7}, {32000, 0}, {32767}},      // clamped
        {12, 7, {3}, {1000, 1000}, {3}},       // no such filter: none
    };
    for (const DecodeCase &c : cases) {
        const std::vector<uint8_t> b = Block(c.shift, c.filter, 0, c.nibbles);
        int32_t history[2] = {c.history[0], c.history[1]};
        int16_t out[hw::kAdpcmBlockSamples];
        hw::AdpcmDecodeBlock(b.data(), history, out);
        for (size_t i = 0; i < c.expect.size(); i++)
            EXPECT_EQ(out[i], c.expect[i])
                << "shift " << c.shift << " filter " << c.filter << " @" << i;
        // The next block's filter continues from these two samples.
        EXPECT_EQ(history[0], out[hw::kAdpcmBlockSamples - 1]);
        EXPECT_EQ(history[1], out[hw::kAdpcmBlockSamples - 2]);
    }
}

std::vector<int16_t> Tone(int n, double hz, double amplitude) {
    std::vector<int16_t> pcm(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        pcm[size_t(i)] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / 48000.0)));
    return pcm;
}

// A processor apart from the machine: mixed only by Mix.
class SpuVoice : public testing::Test {
  protected:
    void SetUp() override { spu_.Init(nullptr); }
    void Load(uint32_t address, const std::vector<uint8_t> &data) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(spu_.DmaWrite(address, data.data(), uint32_t(data.size())));
    }
    // The voice's registers are all set before the key-on that starts it.
    void Start(int voice, uint32_t address, uint16_t pitch, uint16_t left, uint16_t right) {
        spu_.SetStart(voice, address);
        spu_.SetPitch(voice, pitch);
        spu_.SetVolume(voice, left, right);
        spu_.SetAdsr(voice, hw::kSpuAdsr1Flat, hw::kSpuAdsr2Flat);
        spu_.KeyOn(voice);
    }
    // Each frame is a left and right pair, so frame i is at 2 * i and 2 * i + 1. Voices carry on
    // from one call to the next.
    std::vector<int16_t> Run(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        spu_.Mix(frames, out.data());
        return out;
    }
    hw::Spu spu_;
};

TEST_F(SpuVoice, EncodedSampleAtUnityPitchComesBackWithinTheAdpcmError) {
    const std::vector<int16_t> pcm = Tone(2800, 440, 12000);
    Load(0x1000, zotools::EncodeAdpcm(pcm, false));
    Start(5, 0x1000, 4096, 0x2000, 0x6000); // half, and half with the phase inverted
    const std::vector<int16_t> out = Run(3000);
    int worst = 0;
    for (size_t i = 4; i < pcm.size(); i++) { // past the attack's first samples
        worst = std::max(worst, std::abs(out[2 * i] - pcm[i] / 2));
        worst = std::max(worst, std::abs(out[2 * i + 1] + pcm[i] / 2));
    }
    EXPECT_LE(worst, 40);
    EXPECT_FALSE(spu_.Playing(5)); // the last block ended it
    EXPECT_TRUE(spu_.Ended(5));
    EXPECT_EQ(out[2 * 2900], 0);
}

TEST_F(SpuVoice, PitchSetsTheRateAndLoopsRepeat) {
    const std::vector<int16_t> pcm = Tone(28 * 20, 300, 8000);
    Load(0x2000, zotools::EncodeAdpcm(pcm, false));
    Load(0x8000, zotools::EncodeAdpcm(pcm, true));
    Start(0, 0x2000, 8192, 0x3FFF, 0x3FFF); // twice as fast: half the time
    Start(1, 0x8000, 4096, 0x3FFF, 0x3FFF);
    // 560 samples at double rate last 280 frames: the voice still plays after 278 and has ended by
    // 282.
    Run(int(pcm.size()) / 2 - 2);
    EXPECT_TRUE(spu_.Playing(0));
    Run(4);
    EXPECT_FALSE(spu_.Playing(0));
    Run(int(pcm.size()) * 3);
    EXPECT_TRUE(spu_.Playing(1)); // looped back to its start block
    EXPECT_TRUE(spu_.Ended(1));
    // An address below 0x8000 fails too, as the difference wraps to a huge unsigned value.
    EXPECT_LT(spu_.CurrentAddress(1) - 0x8000, pcm.size() / 28 * 16);
}

TEST_F(SpuVoice, EnvelopeRisesAndReleases) {
    // The sample loops, so only the release can end the voice.
    Load(0x3000, zotools::EncodeAdpcm(Tone(28 * 400, 200, 8000), true));
    spu_.SetStart(2, 0x3000);
    spu_.SetPitch(2, 4096);
    spu_.SetVolume(2, 0x3FFF, 0x3FFF);
    spu_.SetAdsr(2, 0x1F0F, 0x1FCA); // slower linear attack; release: 16 a sample
    spu_.KeyOn(2);
    Run(1);
    const uint16_t early = spu_.EnvelopeLevel(2);
    Run(200);
    EXPECT_GT(spu_.EnvelopeLevel(2), early);
    Run(4000);
    EXPECT_EQ(spu_.EnvelopeLevel(2), 0x7FFF);
    spu_.KeyOff(2);
    Run(10);
    EXPECT_TRUE(spu_.Playing(2));
    EXPECT_LT(spu_.EnvelopeLevel(2), 0x7FFF);
    // At 16 a sample, 0x7FFF takes 2048 samples to run out. This stops at 2037 since the key-off,
    // and the next 20 frames pass the end.
    Run(0x7FFF / 16 - 20);
    EXPECT_TRUE(spu_.Playing(2));
    Run(20);
    EXPECT_FALSE(spu_.Playing(2));
}

TEST_F(SpuVoice, BlockTransferWritesHalfwords) {
    // Each halfword is stored low byte first and moves the address on by 2, so the second lands at
    // 0x20000.
    spu_.SetTransferAddress(0x1FFFE);
    spu_.WriteData(0x1234);
    spu_.WriteData(0xABCD);
    EXPECT_EQ(spu_.Ram()[0x1FFFE], 0x34);
    EXPECT_EQ(spu_.Ram()[0x1FFFF], 0x12);
    EXPECT_EQ(spu_.Ram()[0x20000], 0xCD);
    const uint8_t data[4] = {1, 2, 3, 4};
    // A transfer that would cross the end of memory is refused; one ending exactly there is
    // accepted.
    EXPECT_FALSE(spu_.DmaWrite(hw::kSpuRamSize - 2, data, 4));
    EXPECT_TRUE(spu_.DmaWrite(hw::kSpuRamSize - 4, data, 4));
}

TEST_F(SpuVoice, MixSumsAndClamps) {
    // One block that is both loop start and end repeats itself, holding a constant level.
    Load(0x4000, Block(0, 0, hw::kAdpcmLoopStart | hw::kAdpcmLoopEnd | hw::kAdpcmLoopRepeat,
                       std::vector<int>(28, 7))); // 28672 after the first sample
    for (int v = 0; v < 3; v++)
        Start(v, 0x4000, 4096, 0x3FFF, 0x3FFF);
    const std::vector<int16_t> out = Run(40);
    EXPECT_EQ(out[2 * 30], 32767);
    Start(0, 0x4000, 4096, 0x3FFF, 0x4000); // -1.0 on the right
    // Restarted at zero volume, these voices leave only voice 0 to be heard.
    Start(1, 0x4000, 4096, 0, 0);
    Start(2, 0x4000, 4096, 0, 0);
    const std::vector<int16_t> one = Run(40);
    EXPECT_NEAR(one[2 * 30 + 1], -28672, 4);
    // Neither factor quite reaches 1: 28672 * 0x7FFF >> 15 is 28671, and that * 0x3FFF >> 14 is
    // 28669.
    EXPECT_NEAR(one[2 * 30], 28672, 4);
}

TEST(Vag, HeaderAndBlocks) {
    const std::vector<uint8_t> vag = zotools::WriteVag(Tone(100, 1000, 5000), 22050, "tone");
    ASSERT_EQ(vag.size(), zotools::kVagHeaderSize + 4 * 16u); // 100 samples: 4 blocks
    EXPECT_EQ(std::string(vag.begin(), vag.begin() + 4), "VAGp");
    EXPECT_EQ(vag[15], 64); // data size, big-endian
    EXPECT_EQ(vag[18] << 8 | vag[19], 22050);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&vag[32])), "tone");
    EXPECT_EQ(vag[48 + 16 * 3 + 1], hw::kAdpcmLoopEnd); // only the last block ends it
    EXPECT_EQ(vag[48 + 1], 0);
    // Here the blocks come without a header, so the flags of block n are at 16 * n + 1.
    const std::vector<uint8_t> looped = zotools::EncodeAdpcm(Tone(100, 1000, 5000), true);
    EXPECT_EQ(looped[1], hw::kAdpcmLoopStart | hw::kAdpcmLoopRepeat);
    EXPECT_EQ(looped[16 * 3 + 1], hw::kAdpcmLoopEnd | hw::kAdpcmLoopRepeat);
}

TEST(SpuWav, WritesTheCapturedMix) {
    hw::Spu spu;
    spu.Init(nullptr);
    spu.StartCapture();
    // The run's own folder: shuffled and repeated copies of this program run
    // at once and must not share the file.
    const char *run = std::getenv("ZOTEST_TMP");
    const std::string path = (run ? std::string(run) + "/" : testing::TempDir()) + "spu_mix.wav";
    ASSERT_TRUE(spu.WriteWav(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
    // Removed before the checks, so a failing one leaves no file behind.
    std::remove(path.c_str());
    // Nothing was mixed, so the file is just its header.
    ASSERT_EQ(file.size(), 44u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    // The casts matter where char is signed: 48000 is 0xBB80, and both its bytes would turn
    // negative.
    EXPECT_EQ(uint8_t(file[24]) | uint8_t(file[25]) << 8, 48000);
}

} // namespace
