// The library against the sound module's own service: a sample file written
// by the ADPCM writer, loaded into SPU memory through a stream channel and
// played on a voice, must come out of the mix as the writer's input at the
// volume sent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fatal_trap.h"
#include "platform/machine.h"
#include "platform/spu/spu.h"
#include "vagfile.h"
#include "zostream.h"

namespace {

constexpr int kSamples = 28 * 100;
constexpr uint32_t kFileId = 7;
constexpr uint32_t kSpuAddress = 0x10000;

// The host folder is made when first used.
void WriteHost(const std::string &name, const std::vector<uint8_t> &bytes) {
    const std::filesystem::path root = hw::Current()->hostfs.Root();
    std::filesystem::create_directories(root);
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

class Service : public testing::Test {
  protected:
    void SetUp() override {
        WriteHost("ZOSND3G.IRX", {0});
        module_ = hw::iop::LoadModule("host0:ZOSND3G.IRX", 0, nullptr);
        ASSERT_GE(module_, 0);
        ASSERT_EQ(SOUND_InitIOP(), 0);
    }
    void TearDown() override {
        SOUND_CloseAll();
        SOUND_Flush(0);
        hw::Machine *m = hw::Current();
        m->spu.StopCapture();
        m->iop.RegisterServer(SOUND_SERVER, nullptr);
        // A module still running would make the next test's load a second copy.
        if (module_ >= 0 && m->iop.StopModule(module_) == 0)
            m->iop.UnloadModule(module_);
        m->sndmod.Reset();
        m->spu.Reset();
    }
    int module_ = -1;
};

TEST_F(Service, SampleLoadedIntoSpuMemoryPlaysAtTheVolumeSent) {
    // A tone that does not start at zero, so its start is found in the mix.
    std::vector<int16_t> pcm(kSamples);
    for (int i = 0; i < kSamples; i++)
        pcm[i] = int16_t(12000 * std::cos(2 * M_PI * 440 * i / 48000.0));
    const std::vector<uint8_t> vag = zotools::WriteVag(pcm, 48000, "tone");
    WriteHost("TONE.VAG", vag);
    // What ADPCM keeps of the tone: the error each sample may carry.
    std::vector<int16_t> kept(kSamples);
    int32_t history[2] = {0, 0};
    for (int b = 0; b < kSamples / hw::kAdpcmBlockSamples; b++)
        hw::AdpcmDecodeBlock(vag.data() + zotools::kVagHeaderSize + b * hw::kAdpcmBlockBytes,
                             history, kept.data() + b * hw::kAdpcmBlockSamples);

    SOUND_SetMaxStreamLimit(1);
    SOUND_DefineFileByName(kFileId, "host0:TONE.VAG", zotools::kVagHeaderSize);
    EXPECT_EQ(SOUND_LoadFile(SOUND_LOAD_SPU, 0, kFileId, kSpuAddress), 0);
    SOUND_Flush(0);
    for (int i = 0; i < 200 && SOUND_GetStreamState(0) != SOUND_STREAM_FREE; i++)
        SOUND_Flush(0);
    ASSERT_EQ(SOUND_GetStreamState(0), SOUND_STREAM_FREE) << "the load never ended";

    hw::Machine *m = hw::Current();
    m->spu.StartCapture();
    constexpr int kLeft = 0x2000, kRight = -0x1000; // a half, and a quarter inverted
    ASSERT_EQ(SOUND_PlaySFX(kFileId, 0, kLeft, kRight, 4096, 0, 0), 0);
    SOUND_Flush(0);
    hw::kernel::Spend(uint64_t(kSamples + 2000) * hw::kSpuSampleCycles);
    m->spu.Sync();
    const std::vector<int16_t> &mix = m->spu.Captured();
    ASSERT_GT(mix.size(), size_t(2 * kSamples));

    // The voice starts where the mix follows the tone best: its envelope
    // rises from silence, so the first output samples are quieter.
    auto distance = [&](size_t at) {
        double sum = 0;
        for (int i = 16; i < 256; i++)
            sum += std::abs(mix[2 * (at + i)] - pcm[i] * kLeft / 16384.0);
        return sum;
    };
    size_t start = 0;
    for (size_t at = 1; at < 256; at++)
        if (distance(at) < distance(start))
            start = at;
    ASSERT_LE(start + kSamples, mix.size() / 2);
    // After the envelope's attack every sample is the tone at the volume
    // sent, give or take what ADPCM lost of it and a step of rounding.
    constexpr int kAttack = 4;
    const int volume[2] = {kLeft, kRight};
    double lost = 0;
    for (int i = kAttack; i < kSamples; i++) {
        const double error = std::abs(kept[i] - pcm[i]);
        lost = std::max(lost, error);
        for (int c = 0; c < 2; c++) {
            const double want = pcm[i] * volume[c] / 16384.0;
            const double allowed = error * std::abs(volume[c]) / 16384.0 + 2;
            ASSERT_NEAR(mix[2 * (start + i) + c], want, allowed) << "sample " << i << " side " << c;
        }
    }
    EXPECT_LT(lost, 0.05 * 32768); // and ADPCM kept the tone
    // Silence after the sample's last block.
    for (size_t i = start + kSamples + 28; i < mix.size() / 2; i++)
        ASSERT_EQ(mix[2 * i], 0) << i;
}

// A stream whose file the module cannot read is a disc error: the library
// reports it, has the module ask for the stream again, and reports the
// recovery once the file reads.
TEST_F(Service, AStreamThatCannotBeReadIsReportedAndAskedForAgain) {
    const std::vector<uint8_t> vag = zotools::WriteVag(std::vector<int16_t>(kSamples), 48000, "m");
    WriteHost("MUSIC.VAG", vag);
    SOUND_SetMaxStreamLimit(1);
    SOUND_DefineFileByName(kFileId, "host0:MUSIC.VAG", zotools::kVagHeaderSize);
    SOUND_Flush(0);
    const std::filesystem::path file =
        std::filesystem::path(hw::Current()->hostfs.Root()) / "MUSIC.VAG";
    std::filesystem::remove(file);
    zotest::ConsoleCapture out;
    ASSERT_EQ(SOUND_PlayStream(kFileId, 0, 2, 0x3FFF, 0x3FFF, 4096, STREAM_ONCE_OFF, 0, 0), 0);
    SOUND_Flush(0);
    SoundStreamInfo info{};
    SOUND_GetStreamInfo(0, &info);
    EXPECT_EQ(info.discError, 1);
    EXPECT_EQ(info.discInvalid, 0);
    EXPECT_EQ(info.lastError, 1);
    EXPECT_EQ(info.lastErrorChan, 0);
    WriteHost("MUSIC.VAG", vag); // the read succeeds when asked for again
    // Reported, asked for again and read: the data asked for is arriving.
    EXPECT_EQ(SOUND_CheckCDError(), -2);
    EXPECT_NE(out.text().find("Sound stream CD Error detected. All audio streams are now paused"),
              std::string::npos);
    EXPECT_NE(out.text().find("CD is valid. IOP will now request last stream again.."),
              std::string::npos);
    SOUND_Flush(0);
    EXPECT_GE(SOUND_CheckCDError(), 0);
    EXPECT_NE(out.text().find("Sound streaming fully functional again"), std::string::npos);
    EXPECT_EQ(SOUND_GetStreamState(0), SOUND_STREAM_PLAYING);
    std::filesystem::remove(file);
}

} // namespace
