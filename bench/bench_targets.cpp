// A bullet's ray against a full target list: 128 oriented-box targets with
// bounds spread through a level-sized box, against the same list without
// bounds (every target's box tested) in the same run: "vs_no_bounds" = time
// without bounds / time with them (higher is better). The bounds test
// rejects most targets before the box test.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "game/world/TargetManager.h"
#include "zotrig.h"

namespace {

// Wall time of one call of f on the steady clock, in seconds.
template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both targets point at the matrix, box and corners stored beside them, so a Placed must not move
// once it is filled in. The vector is therefore made at its full size before the loop.
struct Placed {
    VuMtx m;
    ZoVec lo, hi;
    VuVec half;
    Target bounded, unbounded;
};

void BM_RayCastTargets(benchmark::State &state) {
    ZoTrigInit();
    TargetManager with(nullptr, 0), without(nullptr, 0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(-100, 100), dir(-1, 1), turn(-32768, 32767);
    std::vector<Placed> ts(TARGET_LIST_MAX);
    for (Placed &p : ts) {
        ZoMtxRotationY(&p.m, ZoAngle(turn(rng)));
        p.m.m[3][0] = at(rng);
        p.m.m[3][1] = at(rng) * 0.1f;
        p.m.m[3][2] = at(rng);
        p.half = {1, 1, 1, 0};
        p.unbounded = {};
        p.unbounded.radius = 1.5f;
        p.unbounded.radiusSq = 2.25f;
        p.unbounded.verticalScale = 1.0f;
        p.unbounded.matrix = &p.m;
        p.unbounded.box = &p.half;
        // Copied before the bounds are set, so the two targets differ in their bounds pointers
        // alone and share the same matrix and box.
        p.bounded = p.unbounded;
        // A box of half size 1 turned about Y reaches at most 1.414 along x or z and 1 along y, so
        // 1.5 each way encloses it at every angle.
        p.lo = {p.m.m[3][0] - 1.5f, p.m.m[3][1] - 1.5f, p.m.m[3][2] - 1.5f};
        p.hi = {p.m.m[3][0] + 1.5f, p.m.m[3][1] + 1.5f, p.m.m[3][2] + 1.5f};
        p.bounded.boundsMin = &p.lo;
        p.bounded.boundsMax = &p.hi;
        with.AddTarget(&p.bounded);
        without.AddTarget(&p.unbounded);
    }
    // Both managers are updated once, after their lists are filled and before the first ray;
    // nothing moves during the timing.
    with.Update(nullptr, nullptr);
    without.Update(nullptr, nullptr);
    std::vector<VuVec> starts(256), dirs(256);
    // The rays are drawn once from the fixed seed, so both lists meet the same 256 in every
    // iteration.
    for (int i = 0; i < 256; i++) {
        starts[i] = {at(rng), at(rng) * 0.1f, at(rng), 1};
        VuVec d{dir(rng), dir(rng) * 0.1f, dir(rng), 0};
        // Scales the direction to unit length, so that the ray length of 20 below is a distance in
        // world units.
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        dirs[i] = {d.x / l, d.y / l, d.z / l, 0};
    }
    auto cast = [&](TargetManager &m) {
        int hits = 0;
        for (int i = 0; i < 256; i++) {
            // Set anew for each ray because the cast takes it by pointer; a length changed by one
            // ray must not carry over to the next.
            float length = 20.0f;
            hits += m.RayCastTargets(starts[i], dirs[i], &length, nullptr, nullptr) != nullptr;
        }
        return hits;
    };
    double bounded = 0, unbounded = 0;
    for (auto _ : state) {
        bounded += Seconds([&] { benchmark::DoNotOptimize(cast(with)); });
        unbounded += Seconds([&] { benchmark::DoNotOptimize(cast(without)); });
    }
    // Checked outside the timed loop: bounds may only save work, so both lists must give the same
    // number of hits.
    if (cast(with) != cast(without))
        state.SkipWithError("the bounds changed a result");
    state.counters["vs_no_bounds"] = unbounded / bounded;
}
BENCHMARK(BM_RayCastTargets);

} // namespace

BENCHMARK_MAIN();
