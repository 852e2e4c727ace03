// GJK distance queries between two convex meshes of 32 vertices each
// (support scans, simplex updates) against the nearest pair of their
// vertices found by trying every pair, on the same poses in the same run:
// "vs_vertex_pairs" = GJK queries per second / vertex-pair scans per second
// (higher is better); "queries/s" of GJK.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

#include "gameapi/KovoSDK/Geoms/ConvexMesh.h"
#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "console_main.h"

namespace {

constexpr int kVertices = 32;
constexpr int kPoses = 256;

struct Scene {
    VuVec a[kVertices], b[kVertices];
    VuMtx ma[kPoses], mb[kPoses];
    Scene() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < kVertices; ++i) { // points on a ball: all on the hull
            VuVec p = KovoVec(u(rng), u(rng), u(rng));
            a[i] = p * (1.0f / std::sqrt(KovoLengthSq(p)));
            p = KovoVec(u(rng), u(rng), u(rng));
            b[i] = p * (1.5f / std::sqrt(KovoLengthSq(p)));
        }
        for (int k = 0; k < kPoses; ++k) {
            ma[k] = mb[k] = ZoMtxIdentityConst;
            ma[k].m[3][0] = u(rng);
            mb[k].m[3][0] = 3 + u(rng);
            mb[k].m[3][1] = u(rng) * 2;
            mb[k].m[3][2] = u(rng) * 2;
        }
    }
};

float VertexPairs(const Scene &s, int k) {
    float best = 3.4e38f;
    for (const VuVec &p : s.a)
        for (const VuVec &q : s.b) {
            const VuVec d = (p + KovoRow(s.ma[k], 3)) - (q + KovoRow(s.mb[k], 3));
            best = std::fmin(best, KovoLengthSq(d));
        }
    return best;
}

void BM_GjkConvexMeshDistance(benchmark::State &state) {
    static Scene s;
    ConvexMesh a, b;
    a.Init(kVertices, s.a, 0, nullptr, nullptr, 0);
    b.Init(kVertices, s.b, 0, nullptr, nullptr, 0);
    double gjk = 0, brute = 0;
    float sink = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kPoses; ++k) {
            a.transform = &s.ma[k];
            b.transform = &s.mb[k];
            VuVec pa, pb;
            KovoGjkSimplex.Empty();
            sink += GjkClosestPoints(a, b, &pa, &pb, GJK_FLT_MAX);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int k = 0; k < kPoses; ++k)
            sink += VertexPairs(s, k);
        auto t2 = std::chrono::steady_clock::now();
        gjk += std::chrono::duration<double>(t1 - t0).count();
        brute += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    state.counters["vs_vertex_pairs"] = brute / gjk;
    state.counters["queries/s"] = double(kPoses) * double(state.iterations()) / gjk;
}
BENCHMARK(BM_GjkConvexMeshDistance)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zobench::MainOnConsole(argc, argv);
}
