// Downward rays against a height field of quads written by the terrain
// writer, through the kd-tree walk and through a loop over every triangle,
// in the same run: "vs_brute_force" = tree rays per second / loop rays per
// second (higher is better); "rays/s" of the tree. The argument is the
// terrain's triangle count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Toolkit/KovoIntersect.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "kdtfile.h"

namespace {

constexpr int kRays = 64; // per iteration, the same for both

template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// n by n unit quads with random heights, wound to face up.
std::vector<zotools::KdtFace> Ground(int n) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> h(-0.5f, 0.5f);
    std::vector<float> y(size_t((n + 1) * (n + 1)));
    for (float &v : y)
        v = h(rng);
    auto at = [&](int i, int j) -> std::array<float, 3> {
        return {float(i), y[size_t(j * (n + 1) + i)], float(j)};
    };
    std::vector<zotools::KdtFace> out;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            zotools::KdtFace f;
            f.corners = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            f.quad = true;
            out.push_back(f);
        }
    return out;
}

void BM_TerrainDownwardRays(benchmark::State &state) {
    const int n = int(std::lround(std::sqrt(double(state.range(0)) / 2)));
    zotools::KdtOptions o;
    o.leafFaces = 8; // keeps the node count of the largest ground within its indices
    const zotools::KdtImage image = zotools::WriteKdTerrain(Ground(n), o);
    std::vector<uint32_t> words((image.bytes.size() + 3) / 4);
    std::memcpy(words.data(), image.bytes.data(), image.bytes.size());
    KdTerrainData *data = KdTerrainRelocate(words.data(), int(image.bytes.size()));
    if (!data) {
        state.SkipWithError("terrain image refused");
        return;
    }
    KdTerrain terrain(data);
    std::vector<TerrainTriangle> tris;
    for (uint32_t f = 0; f < image.faceCount; f++)
        for (int second = 0; second < 2; second++) {
            tris.emplace_back();
            terrain.FillTriangle(terrain.faces[f], second, &tris.back());
        }
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(0, float(n));
    std::vector<KovoRay> rays(kRays);
    for (KovoRay &r : rays) {
        r = KovoRay{};
        r.start = KovoVec(at(rng), 2, at(rng));
        r.direction = KovoVec(0, -1, 0, 0);
        r.maxDistance = 10;
    }
    double tree = 0, brute = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        tree += Seconds([&] {
            for (const KovoRay &r : rays) {
                KovoHit hit;
                hits += terrain.RayCast(r, hit, 0);
                benchmark::DoNotOptimize(hit.distance);
            }
        });
        brute += Seconds([&] {
            for (const KovoRay &r : rays) {
                float best = r.maxDistance;
                for (const TerrainTriangle &t : tris) {
                    VuVec normal;
                    const float u = RayTriangle(t.c0, t.c1, t.c2, r.start, r.direction, &normal);
                    if (0 <= u && u <= best)
                        best = u;
                }
                benchmark::DoNotOptimize(best);
            }
        });
    }
    state.counters["vs_brute_force"] = brute / tree;
    state.counters["rays/s"] = double(kRays) * double(state.iterations()) / tree;
    state.counters["hit_rate"] = double(hits) / double(kRays * state.iterations());
    state.counters["triangles"] = double(tris.size());
}
BENCHMARK(BM_TerrainDownwardRays)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
