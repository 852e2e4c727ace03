// The unpacker against a plain copy of the unpacked bytes, on the same data
// in the same run: "ratio" = unpack time / memcpy time (lower is better).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "packed.h"
#include "zofilepak.h"

namespace {

// Text-like data: short random runs and copies from up to 4 KB back.
std::vector<uint8_t> Mixed(size_t n) {
    std::mt19937 g(1);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        if (g() % 4 == 0 || v.size() < 8) {
            for (int k = g() % 40; k-- > 0;)
                v.push_back(uint8_t('a' + g() % 26));
        } else {
            size_t off = 1 + g() % std::min<size_t>(v.size(), 4096), len = 2 + g() % 60;
            for (size_t k = 0; k < len; k++)
                v.push_back(v[v.size() - off]);
        }
    }
    v.resize(n);
    return v;
}

template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_UnpackInPlace(benchmark::State &state) {
    const std::vector<uint8_t> data = Mixed(size_t(state.range(0)));
    const std::vector<uint8_t> file = zotools::PackedEncode(data);
    std::vector<uint8_t> buffer(data.size() + ZOPP_MARGIN), copy(data.size());
    uint8_t *header = buffer.data() + buffer.size() - file.size();
    double unpack = 0, plain = 0;
    for (auto _ : state) {
        std::memcpy(header, file.data(), file.size()); // as the read leaves it
        unpack += Seconds([&] { benchmark::DoNotOptimize(ZoPPUnpack(header, buffer.data())); });
        plain += Seconds([&] { std::memcpy(copy.data(), data.data(), data.size()); });
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = unpack / plain;
    state.counters["packed/unpacked"] = double(file.size()) / double(data.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_UnpackInPlace)->Arg(64 << 10)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
