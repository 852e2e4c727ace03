// View-volume tests of boxes against a plain loop over the same dot
// products (eight corners through the view matrix, no outcodes): "vs_plain_loop" =
// test throughput / plain-loop throughput, so 1.0 means the tests cost no
// more than the arithmetic they are built on.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ps2video.h"
#include "zocamera.h"
#include "zoviewport.h"

namespace {

constexpr int kCount = 1024;
// The same boxes in two forms, corners for the box tests and centre with half size for the
// centre-extent test, so all the benchmarks see equal work.
ZoVec g_min[kCount], g_max[kCount], g_centre[kCount], g_extent[kCount];
float g_sink;

// The video size and centre are filled in before the viewport and camera calls, and the camera is
// set before any test runs. Its matrix is the identity, which puts it at the origin.
void Setup() {
    ZoTrigInit();
    ZoVideo.width = 512;
    ZoVideo.height = 448;
    ZoVideo.centreX = ZoVideo.centreY = 2048;
    ZoViewportInit();
    ZoCamera c = {};
    c.mtx = ZoMtxIdentityConst;
    c.fov = c.aspect = 0.75f;
    c.nearclip = 0.15f;
    c.farclip = 10000.0f;
    c.scale[0] = c.scale[1] = c.scale[2] = 1.0f;
    ZoCameraSet(&c);
    for (int i = 0; i < kCount; i++) {
        // Fixed arithmetic instead of random numbers, so every run has the same boxes. For i = 1
        // this gives x = -63, y = -13, z = 3 and e = 1.5. Centres run from -50 to 349 in z, so
        // they lie on both sides of the camera.
        const float x = float((i * 37) % 200) - 100.0f, y = float((i * 17) % 60) - 30.0f,
                    z = float((i * 53) % 400) - 50.0f, e = 0.5f + float(i % 7);
        g_min[i] = {x - e, y - e, z - e};
        g_max[i] = {x + e, y + e, z + e};
        g_centre[i] = {x, y, z};
        g_extent[i] = {e, e, e};
    }
}

template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The baseline: 1024 boxes x 8 corners x 3 rows, 24576 sums in all. They are added into one total
// that is stored in a global, so the compiler can't drop the loop.
void PlainLoop() {
    const VuMtx &m = *ZoCameraGetViewMtx();
    float acc = 0;
    for (int i = 0; i < kCount; i++)
        for (int k = 0; k < 8; k++) {
            // Each bit of k picks the low or high side of one axis: k = 5 takes max x, min y and
            // max z.
            const float x = (k & 1) ? g_max[i].x : g_min[i].x,
                        y = (k & 2) ? g_max[i].y : g_min[i].y,
                        z = (k & 4) ? g_max[i].z : g_min[i].z;
            for (int c = 0; c < 3; c++)
                acc += x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
        }
    g_sink = acc;
    benchmark::DoNotOptimize(g_sink);
}

// Times test(i) over all the boxes, then the plain loop, in every iteration, so both see the same
// machine conditions. The test is a template parameter, so calling it adds no indirect call to the
// time.
template <typename Test> void Run(benchmark::State &state, Test test) {
    Setup();
    double tested = 0, plain = 0;
    for (auto _ : state) {
        tested += Seconds([&] {
            int sum = 0;
            for (int i = 0; i < kCount; i++)
                sum += test(i);
            benchmark::DoNotOptimize(sum);
        });
        plain += Seconds(PlainLoop);
    }
    // Times are summed over all iterations before dividing: 2 ms plain against 1 ms tested gives
    // 2.0.
    state.counters["vs_plain_loop"] = plain / tested;
    state.counters["boxes_per_s"] = double(kCount) * double(state.iterations()) / tested;
}

void BM_ClipBox(benchmark::State &state) {
    Run(state, [](int i) {
        // Filled by the call and then ignored; only the returned value goes into the sum.
        float nearest;
        return ZoCameraClipBox(&g_min[i], &g_max[i], nullptr, 0, &nearest, 0.0f);
    });
}
BENCHMARK(BM_ClipBox);

void BM_ClipCentreExtent(benchmark::State &state) {
    Run(state, [](int i) { return ZoCameraClipCentreExtent(&g_centre[i], &g_extent[i], 0.0f); });
}
BENCHMARK(BM_ClipCentreExtent);

void BM_ClipTestBox(benchmark::State &state) {
    // This test takes each corner as a pointer to its x component.
    Run(state, [](int i) { return ZoCameraClipTestBox(&g_min[i].x, &g_max[i].x, nullptr, 0); });
}
BENCHMARK(BM_ClipTestBox);

} // namespace

BENCHMARK_MAIN();
