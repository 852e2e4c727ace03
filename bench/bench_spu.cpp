// The sound processor's mix: 48 voices looping an ADPCM sample at differing
// pitches, one second of 48 kHz stereo per iteration. vs_realtime is the
// seconds of sound mixed per second of host time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/spu/spu.h"
#include "vagfile.h"

namespace {

void BM_SpuMix48Voices(benchmark::State &state) {
    hw::Spu spu;
    spu.Init(nullptr);
    std::vector<int16_t> pcm(28 * 400);
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = int16_t(12000 * std::sin(double(i) * 0.05));
    const std::vector<uint8_t> adpcm = zotools::EncodeAdpcm(pcm, true);
    spu.DmaWrite(0x10000, adpcm.data(), uint32_t(adpcm.size()));
    for (int v = 0; v < hw::kSpuVoices; v++) {
        spu.SetStart(v, 0x10000);
        spu.SetPitch(v, uint16_t(2048 + v * 100));
        spu.SetVolume(v, 0x0400, 0x7C00);
        spu.SetAdsr(v, hw::kSpuAdsr1Flat, hw::kSpuAdsr2Flat);
        spu.KeyOn(v);
    }
    std::vector<int16_t> out(size_t(hw::kSpuRate) * 2);
    for (auto _ : state) {
        spu.Mix(hw::kSpuRate, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vs_realtime"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpuMix48Voices)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
