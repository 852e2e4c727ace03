// The whole road of a sound effect: a tone of the tools' sample file, handed
// over in the sample list, asked for by the request table, loaded into sound
// memory by the module and played by the layer; the mix is the decoded file,
// sample for sample.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound_fixture.h"
#include "vagfile.h"
#include "zofile.h"
#include "zosound.h"

namespace {

namespace fs = std::filesystem;

class SoundPlay : public soundtest::RealModule {
  protected:
    void TearDown() override {
        if (!file.empty())
            fs::remove(file);
        RealModule::TearDown();
    }
    fs::path file;
};

TEST_F(SoundPlay, AToneOfTheToolsMixesAsItsDecodedFile) {
    // The disc's beep, at the processor's own rate so the path is exact.
    const std::vector<uint8_t> vag =
        zotools::WriteVag(zotools::MakeTone(880, 150, 48000, 880), 48000, "beep");
    ZoFileSetCurrentDir("host0:"); // the sample list's names are read from here
    char dir[256];
    ZoFileGetCurrentDir(dir);
    ASSERT_STREQ(dir, "host0:\\");
    file = fs::path(hw::Current()->hostfs.Root()) / "BEEP.VAG";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(vag.data()), std::streamsize(vag.size()));

    static ZoSoundSample list[] = {{"beep.vag", 4096, 0, 4096, 0}, {nullptr, 0, 0, -1, 0}};
    ASSERT_EQ(ZoSoundInitV(nullptr, 0, 4, 1, list, 2, 300, 0), 1);
    static const uint16_t table[1] = {1};
    ZoSoundSetRequestTable(table, 1);
    for (int frame = 0; frame < 200 && !(ZoSoundGetLoadedShadow()[0] & 1); frame++) {
        ZoSoundUpdateV(8, 0);
        hw::kernel::Spend(hw::kBusClockHz / 60);
    }
    ASSERT_EQ(ZoSoundGetLoadedShadow()[0] & 1, 1); // resident after the quiet frames

    hw::Spu &spu = hw::Current()->spu;
    spu.StartCapture();
    ZoSoundPlay2D(0, 0x3FFF, 0, 4096, 0, 0, 0, 0);
    ZoSoundUpdateV(8, 0);
    hw::kernel::Spend(hw::kSpuSampleCycles * (48000 * 150 / 1000 + 200));
    spu.StopCapture();
    const std::vector<int16_t> &mix = spu.Captured();
    std::vector<int16_t> want = zotools::DecodeVag(vag);
    size_t first = 0;
    while (first < mix.size() / 2 && mix[2 * first] == 0)
        first++;
    ASSERT_LT(first, mix.size() / 2);
    first--; // the tone starts at 0
    ASSERT_LE((first + want.size()) * 2, mix.size());
    int compared = 0;
    for (size_t i = 16; i < want.size(); i++, compared++) { // past the envelope's attack
        const int16_t expect = int16_t(((int32_t(want[i]) * 0x7FFF >> 15) * 0x3FFF) >> 14);
        ASSERT_EQ(mix[2 * (first + i)], expect) << "sample " << i;
        ASSERT_EQ(mix[2 * (first + i) + 1], 0) << "sample " << i;
    }
    EXPECT_GT(compared, 7000);
}

} // namespace
