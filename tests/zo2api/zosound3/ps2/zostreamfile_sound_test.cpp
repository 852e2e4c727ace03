// Stream files read through the sound module: each read ends with a flush
// that does not wait, so what the read queued leaves at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "sound_fixture.h"
#include "zosound.h"
#include "zostream.h"
#include "zostreamfile.h"

namespace {

class SoundStreamFiles : public soundtest::RealModule {
  protected:
    void SetUp() override {
        RealModule::SetUp();
        hw::Machine *m = hw::Current();
        file = std::filesystem::path(m->hostfs.Root()) / "STREAM.BIN";
        std::vector<char> data(40000, 'x');
        std::ofstream(file, std::ios::binary).write(data.data(), std::streamsize(data.size()));
        ZoSoundSetDataBufferSize(0x32000);
        ASSERT_EQ(ZoSoundInitV(nullptr, 0, 4, 2, 300, 5, 0, 0), 1);
        ring = static_cast<uint8_t *>(m->sysheap.AllocAligned(65536, 64));
        out = static_cast<uint8_t *>(m->sysheap.AllocAligned(16384, 64));
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(out, nullptr);
    }
    void TearDown() override {
        hw::Current()->sysheap.Free(ring);
        hw::Current()->sysheap.Free(out);
        std::filesystem::remove(file);
        RealModule::TearDown();
    }
    std::filesystem::path file;
    uint8_t *ring = nullptr, *out = nullptr;
};

TEST_F(SoundStreamFiles, AReadFlushesWhatWaitsInTheCommandBuffer) {
    const int h = StreamOpen("host0:STREAM.BIN", ring, 65536);
    ASSERT_NE(h, 0);
    ASSERT_EQ(StreamRead(h, out, 16384, 1), 16384); // half 1 is asked for behind it
    while (SOUND_IsRPCBusy())
        hw::kernel::Poll();
    SOUND_CloseFile(0x7FF);
    ASSERT_GT(SOUND_WriteIndex, 0);
    ASSERT_EQ(StreamRead(h, out, 16384, 1), 16384); // from the same half: no request of its own
    EXPECT_EQ(SOUND_WriteIndex, 0);
    StreamClose(h);
}

} // namespace
