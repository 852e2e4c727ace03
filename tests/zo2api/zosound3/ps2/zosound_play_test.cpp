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
#include "zoapi.h"
#include "zomath.h"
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

// A looped 3D sound the whole way: refused until its sample is resident,
// resident once the module has loaded it and the countdown's quiet frames
// have passed, then left alone until its emitter stops it. The same case
// after the engine reset (the module still running, its sample still in
// sound memory) goes the same way each time.
TEST_F(SoundPlay, ALoopedSoundGoesTheSameWayAfterEachEngineReset) {
    const std::vector<uint8_t> vag =
        zotools::WriteVag(zotools::MakeTone(440, 100, 48000, 440), 48000, "hum");
    ZoFileSetCurrentDir("host0:");
    file = fs::path(hw::Current()->hostfs.Root()) / "HUM.VAG";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(vag.data()), std::streamsize(vag.size()));
    static ZoSoundSample list[] = {{"hum.vag", 4096, 0, 4096, 0}, {nullptr, 0, 0, -1, 0}};
    static const uint16_t table[1] = {1};
    const VuMtx identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const ZoVec at{0, 0, 1.0f};
    auto frame = [] {
        ZoSoundUpdateV(8, 0);
        hw::kernel::Spend(hw::kBusClockHz / 60);
    };
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (run > 0) {
            ZoEngineReset();
            ZoFileSetCurrentDir("host0:");
        }
        ASSERT_EQ(ZoSoundInitV(nullptr, 0, 4, 1, list, 2, 300, 0), 1);
        ZoSoundSetRequestTable(table, 1);
        ZoSoundSetListener(&identity);
        const ZoSound3DEmitter *e = ZoSoundGetEmitter(ZOSOUND_EMITTERS - 1);
        int frames = 0;
        for (; frames < 120 && !(ZoSoundGetLoadedShadow()[0] & 1); frames++) {
            ZoSoundPlay3DLooped(&at, 0, 8000, 8000, 4096, 0, 0, 0, 0);
            ASSERT_EQ(e->life, 0) << frames; // refused while not resident
            frame();
        }
        ASSERT_EQ(ZoSoundGetLoadedShadow()[0] & 1, 1);
        EXPECT_GE(frames, 60); // the countdown's quiet frames
        EXPECT_LE(frames, 70);
        EXPECT_EQ(ZoSoundLoadCountdownRunning(), 0);
        EXPECT_EQ(SOUND_GetStreamState(uint32_t(ZoSoundGetVoice(4)->stream)), 0);
        ZoSoundPlay3DLooped(&at, 0, 8000, 8000, 4096, 0, 0, 0, 0);
        ASSERT_EQ(e->playing, 1);
        frames = 0;
        while (e->playing && frames < 30) {
            frame();
            frames++;
        }
        EXPECT_EQ(e->playing, 0);
        EXPECT_GE(frames, 11);
        EXPECT_LE(frames, 19);
        ZoSoundSetListener(nullptr);
    }
}

} // namespace
