// The vector-unit matrix product and point transform against their
// portable twins on the same data: "vs_portable" = VU0 throughput / portable
// throughput (goal: at least 0.9; the compiler vectorises the portable
// product too).
#include <benchmark/benchmark.h>

#include <chrono>

#include "zovu0.h"

namespace {

constexpr int kCount = 256;
alignas(16) VuMtx g_a[kCount], g_b[kCount], g_d[kCount];
ZoVec g_v[kCount], g_out[kCount];

// Fixed index patterns give both sides the same input on each run. The remainders bound the
// entries: g_a stays within 0 to 0.96, and i = 1, k = 2 puts (7 + 26) % 97 = 33, so 0.33, in row
// 0, column 2.
void Fill() {
    for (int i = 0; i < kCount; i++) {
        for (int k = 0; k < 16; k++) {
            g_a[i].m[k / 4][k % 4] = 0.01f * static_cast<float>((i * 7 + k * 13) % 97);
            g_b[i].m[k / 4][k % 4] = 0.02f * static_cast<float>((i * 5 + k * 11) % 89);
        }
        g_v[i] = ZoVec{static_cast<float>(i), 0.5f * static_cast<float>(i), 2.0f};
    }
}

// Drops whatever f returns, so f must leave its results in the global arrays.
template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MtxMul(benchmark::State &state) {
    Fill();
    double vu = 0, portable = 0;
    for (auto _ : state) {
        // One pair of clock reads spans all 256 products, which spreads the clock's own cost
        // thinly.
        vu += Seconds([] {
            for (int i = 0; i < kCount; i++)
                ZoMtxMulVU0(&g_d[i], &g_a[i], &g_b[i]);
        });
        // Keeps the first pass's stores alive, since the second pass overwrites the same g_d.
        benchmark::DoNotOptimize(g_d);
        portable += Seconds([] {
            for (int i = 0; i < kCount; i++)
                ZoMtxMul4x4(&g_d[i], &g_a[i], &g_b[i]);
        });
        benchmark::DoNotOptimize(g_d);
    }
    // Equal work makes the inverted time ratio a throughput ratio: 2 s portable against 1 s gives
    // 2.0.
    state.counters["vs_portable"] = portable / vu;
}
BENCHMARK(BM_MtxMul);

// Every point goes through the one matrix g_a[0]; only the vectors vary.
void BM_VecTransform(benchmark::State &state) {
    Fill();
    double vu = 0, portable = 0;
    for (auto _ : state) {
        vu += Seconds([] {
            for (int i = 0; i < kCount; i++)
                ZoVecMtxTransformVU0(&g_out[i], &g_v[i], &g_a[0]);
        });
        benchmark::DoNotOptimize(g_out);
        portable += Seconds([] {
            for (int i = 0; i < kCount; i++)
                ZoVecMtxTransform(&g_out[i], &g_v[i], &g_a[0]);
        });
        benchmark::DoNotOptimize(g_out);
    }
    state.counters["vs_portable"] = portable / vu;
}
BENCHMARK(BM_VecTransform);

} // namespace

BENCHMARK_MAIN();
