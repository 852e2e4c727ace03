// The IPU's intra decode of one 320 x 240 picture of the fixture stream,
// 32-bit and dithered 16-bit colour, each iteration a picture fed, decoded
// and taken. vs_realtime is the pictures per second over 25.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ipu/ipu.h"

namespace {

// Drops the first 16 bytes of the file and cuts the rest just after the first 00 00 01 B7 marker.
// Without a marker the whole remainder is kept. A missing or very short file gives an empty
// vector, which the caller must check.
std::vector<uint8_t> FirstPicture() {
    std::ifstream in(std::string(ZO_TEST_MOVIES) + "/fixipu.ipu", std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (f.size() < 32)
        return {};
    f.erase(f.begin(), f.begin() + 16);
    size_t e = 1;
    while (e + 4 <= f.size() && !(f[e] == 0 && f[e + 1] == 0 && f[e + 2] == 1 && f[e + 3] == 0xB7))
        e++;
    // Rounds up to whole 16-byte quadwords, the unit FeedQwords counts in: with the marker at e =
    // 100, 119 / 16 * 16 = 112 bytes. The tail holds the file bytes that follow the marker, or
    // zeros past its end.
    f.resize((e + 4 + 15) / 16 * 16);
    return f;
}

void BM_IpuIntraPicture(benchmark::State &state) {
    const bool rgb16 = state.range(0) != 0;
    const std::vector<uint8_t> pic = FirstPicture();
    if (pic.empty()) {
        state.SkipWithError("no fixture stream (build test_movies)");
        return;
    }
    hw::Ipu ipu;
    // 320 x 240 is 20 x 15 = 300 blocks of 16 x 16 pixels, each 1024 bytes at 32 bits or 512 at
    // 16.
    std::vector<uint8_t> out(300 * (rgb16 ? 512 : 1024));
    const uint32_t command =
        hw::kIpuCmdIdec << 28 | 8 | (rgb16 ? hw::kIpuCscOfm | hw::kIpuCscDte : 0);
    for (auto _ : state) {
        ipu.IoWrite32(hw::kIpuCtrl, hw::kIpuCtrlReset);
        ipu.IoWrite32(hw::kIpuCmd, command);
        ipu.FeedQwords(pic.data(), uint32_t(pic.size() / 16));
        // A short take ends the run, so a partly decoded picture is never counted as a fast one.
        if (ipu.TakeQwords(out.data(), uint32_t(out.size() / 16)) != out.size() / 16) {
            state.SkipWithError("no picture");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vs_realtime"] =
        benchmark::Counter(double(state.iterations()) / 25.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IpuIntraPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
