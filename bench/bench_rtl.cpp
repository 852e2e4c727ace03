// Light evaluation for one point against a full level set: 128 point
// lights spread through a level-sized box, evaluated at 256 points, against
// a plain evaluation in the same run that takes every light's distance and
// sorts all the weights: "vs_sort_all" = plain time / evaluation time
// (higher is better). The evaluation tests squared distances first and keeps
// only three candidates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "gameapi/rtl/rtl.h"

namespace {

template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every light's weight, sorted; the three strongest.
int PlainStrongest(const RtlLightSet &set, const float *p) {
    std::pair<float, int> w[RTL_LIGHTS];
    int n = 0;
    for (int i = 0; i < RTL_LIGHTS; i++) {
        const RtlLight &l = set.lights[i];
        const float dx = p[0] - l.position[0], dy = p[1] - l.position[1], dz = p[2] - l.position[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float t = std::clamp((d - l.radius) / (l.falloff - l.radius), 0.0f, 1.0f);
        w[n++] = {d < l.falloff ? 1.0f - t : 0.0f, -i};
    }
    std::sort(w, w + n, [](const auto &a, const auto &b) { return a > b; });
    return w[0].first > 0.0f ? -w[0].second : -1;
}

void BM_PointLights(benchmark::State &state) {
    rtlReset();
    static RtlLightSet set;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(-100, 100);
    for (int i = 0; i < RTL_LIGHTS; i++) {
        RtlLight &l = set.lights[i];
        l = RtlLight{};
        l.type = RTL_POINT;
        l.position[0] = at(rng), l.position[1] = at(rng) * 0.1f, l.position[2] = at(rng);
        l.colour[0] = l.colour[1] = l.colour[2] = 1.0f;
        l.radius = 5.0f;
        l.falloff = 30.0f;
        l.multiplier = 1.0f;
        l.next = l.prev = -1;
        l.uniqueId = uint16_t(i + 1);
    }
    std::vector<float> points(256 * 3);
    for (float &f : points)
        f = at(rng);
    ZoLightRec rec{};
    rtlClearLights(&rec, 1);
    auto evaluate = [&] {
        int sum = 0;
        for (int i = 0; i < 256; i++) {
            rtlGetPointLights(&set, &rec, &points[i * 3], nullptr, -1, 1.0f);
            sum += rec.lights[0] ? int(rec.lights[0] - set.lights) : -1;
        }
        return sum;
    };
    auto plain = [&] {
        int sum = 0;
        for (int i = 0; i < 256; i++)
            sum += PlainStrongest(set, &points[i * 3]);
        return sum;
    };
    double ours = 0, sorted = 0;
    for (auto _ : state) {
        ours += Seconds([&] { benchmark::DoNotOptimize(evaluate()); });
        sorted += Seconds([&] { benchmark::DoNotOptimize(plain()); });
    }
    if (evaluate() != plain())
        state.SkipWithError("the strongest light differs");
    state.counters["vs_sort_all"] = sorted / ours;
}
BENCHMARK(BM_PointLights);

} // namespace

BENCHMARK_MAIN();
