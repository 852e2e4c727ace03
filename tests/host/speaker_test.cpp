// The host front end's speaker on the test's machine, the window on SDL's
// dummy video driver (nothing is shown).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/machine.h"
#include "vagfile.h"

namespace {

namespace k = hw::kernel;

constexpr int kVoice = 3;

// A tone playing, then silenced by a sound event due just after the next
// blank's start, in one long stretch of virtual time so that the blank's
// listeners and the event both run late, at its end. Returns the samples
// mixed from the event's own time on.
std::vector<int16_t> AfterTheSilencingEvent(bool window) {
    hw::Machine &m = *hw::Current();
    std::vector<int16_t> pcm(28 * 64);
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = int16_t(std::lround(9000 * std::sin(2 * M_PI * 500 * double(i) / 48000.0)));
    const std::vector<uint8_t> tone = zotools::EncodeAdpcm(pcm, true);
    EXPECT_TRUE(m.spu.DmaWrite(0x4000, tone.data(), uint32_t(tone.size())));
    m.timing.Start(hw::VideoStandard::kNtsc, true);
    if (window) {
        const hw::HostUnits units = {&m.clock, &m.timing, &m.gs, &m.display, &m.pads, &m.spu, true};
        hw::HostOptions options;
        options.pace = false;
        EXPECT_TRUE(hw::HostStart(units, options));
    }
    m.spu.StartCapture();
    const uint64_t start = m.clock.Now() / hw::kSpuSampleCycles;
    m.spu.SetStart(kVoice, 0x4000);
    m.spu.SetPitch(kVoice, 4096);
    m.spu.SetVolume(kVoice, 0x3FFF, 0x3FFF);
    m.spu.SetAdsr(kVoice, hw::kSpuAdsr1Flat, hw::kSpuAdsr2Flat);
    m.spu.KeyOn(kVoice);
    const uint64_t at = m.timing.BlankStartCycle() + 20 * hw::kSpuSampleCycles;
    m.sched.ScheduleAt(at, [&m, at] {
        const hw::Spu::EventTime time(m.spu, at);
        m.spu.SetVolume(kVoice, 0, 0);
    });
    k::Spend(2 * m.timing.FieldCycles());
    if (window)
        hw::HostStop();
    m.spu.Sync();
    const std::vector<int16_t> &all = m.spu.Captured();
    const size_t from = size_t(at / hw::kSpuSampleCycles - start) * 2;
    std::vector<int16_t> after;
    if (from < all.size())
        after.assign(all.begin() + long(from), all.end());
    m.spu.StopCapture();
    m.spu.KeyOff(kVoice);
    m.timing.Stop();
    return after;
}

bool Silent(const std::vector<int16_t> &samples) {
    for (int16_t s : samples)
        if (s != 0)
            return false;
    return true;
}

// SDL's dummy drivers for the test; what was set before comes back after it.
class DummyDrivers {
  public:
    DummyDrivers() {
        for (Saved &v : saved_) {
            const char *was = std::getenv(v.name);
            v.had = was != nullptr;
            if (was)
                v.value = was;
            setenv(v.name, "dummy", 1);
        }
    }
    ~DummyDrivers() {
        for (const Saved &v : saved_) {
            if (v.had)
                setenv(v.name, v.value.c_str(), 1);
            else
                unsetenv(v.name);
        }
    }

  private:
    struct Saved {
        const char *name;
        bool had = false;
        std::string value;
    };
    Saved saved_[2] = {{"SDL_VIDEODRIVER", false, {}}, {"SDL_AUDIODRIVER", false, {}}};
};

TEST(HostSpeaker, ALateBlankTakesTheMixOnlyUpToItsOwnCycle) {
    const DummyDrivers drivers;
    const std::vector<int16_t> headless = AfterTheSilencingEvent(false);
    ASSERT_GT(headless.size(), 1000u);
    EXPECT_TRUE(Silent(headless));
    // The speaker's listener must not mix ahead of the event it runs before.
    const std::vector<int16_t> heard = AfterTheSilencingEvent(true);
    ASSERT_GT(heard.size(), 1000u);
    EXPECT_TRUE(Silent(heard)) << "the tone went on past the event that silenced it";
}

} // namespace
