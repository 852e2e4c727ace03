// One physics step's broad-phase work for N moving boxes (every box moved a
// little, its collider updated and the encounters taken) against the
// brute-force check of all pairs of the same boxes in the same run:
// "vs_brute_force" = broad phase speed / all-pairs speed (higher is better).
// And the build of a broad phase by 1000 inserts against 100 inserts, both
// timed alike in the same iterations: "vs_20x_of_100" = 20 x t100 / t1000,
// at least 1 when the large build costs at most twenty times the small one
// (the goal, for boxes spread so that an insert's own overlaps do not grow).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "gameapi/KovoSDK/Engine/Memory.h"

namespace {

constexpr uint32_t kPoolBytes = 8 << 20;
alignas(16) uint8_t pool[kPoolBytes];
uint32_t poolTop;

struct Box {
    float lo[3], hi[3], v[3];
};

template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Move(std::vector<Box> &boxes, float side) {
    for (Box &b : boxes)
        for (int k = 0; k < 3; ++k) {
            if ((b.lo[k] + b.v[k] < 0) || (b.hi[k] + b.v[k] > side))
                b.v[k] = -b.v[k];
            b.lo[k] += b.v[k];
            b.hi[k] += b.v[k];
        }
}

int AllPairs(const std::vector<Box> &boxes) {
    int n = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            n += !(a.hi[0] < b.lo[0] || b.hi[0] < a.lo[0] || a.hi[1] < b.lo[1] ||
                   b.hi[1] < a.lo[1] || a.hi[2] < b.lo[2] || b.hi[2] < a.lo[2]);
        }
    return n;
}

void BM_BroadPhaseStep(benchmark::State &state) {
    const int n = int(state.range(0));
    poolTop = uint32_t(uintptr_t(pool));
    KovoMemInit(&poolTop, poolTop + kPoolBytes);
    // About two neighbours per box: unit boxes in a cube that grows with n.
    const float side = 2.5f * std::cbrt(float(n));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(0, side - 1), speed(-0.05f, 0.05f);
    std::vector<Box> boxes(n);
    BroadPhase *bp = new BroadPhase(n);
    std::vector<Collider *> colliders(n);
    for (int i = 0; i < n; ++i) {
        Box &b = boxes[i];
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = at(rng);
            b.hi[k] = b.lo[k] + 1;
            b.v[k] = speed(rng);
        }
        colliders[i] = new Collider(nullptr);
        bp->AddCollider(colliders[i], {b.lo[0], b.lo[1], b.lo[2], 1},
                        {b.hi[0], b.hi[1], b.hi[2], 1});
    }
    double sweep = 0, brute = 0;
    int64_t encounters = 0;
    auto sweepOnce = [&] {
        return Seconds([&] {
            for (int i = 0; i < n; ++i) {
                const Box &b = boxes[i];
                colliders[i]->UpdateAABB({b.lo[0], b.lo[1], b.lo[2], 1},
                                         {b.hi[0], b.hi[1], b.hi[2], 1});
                encounters += bp->encounterCount; // taken as the world takes them
                bp->encounterCount = 0;
            }
        });
    };
    auto bruteOnce = [&] { return Seconds([&] { benchmark::DoNotOptimize(AllPairs(boxes)); }); };
    bool sweepFirst = true; // alternate, so neither side gains from the other's cache state
    for (auto _ : state) {
        Move(boxes, side);
        if (sweepFirst)
            sweep += sweepOnce();
        brute += bruteOnce();
        if (!sweepFirst)
            sweep += sweepOnce();
        sweepFirst = !sweepFirst;
    }
    state.counters["vs_brute_force"] = brute / sweep;
    state.counters["encounters/step"] =
        benchmark::Counter(double(encounters) / double(state.iterations()));
    KovoMemInit(nullptr, 0);
}
BENCHMARK(BM_BroadPhaseStep)->Arg(100)->Arg(500);

// Unit boxes at random. Spread: along a band that lengthens with n, so that
// each axis meets about as many intervals per box at every n and an insert's
// own collection stays the same size (the cost of keeping the lists is what
// grows). Cube: in a cube that grows with n, as in the step above, where an
// axis meets more intervals the larger n is.
std::vector<Box> Scatter(int n, bool cube, uint32_t seed) {
    const float side = 2.5f * std::cbrt(float(n)), length = 0.4f * float(n);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> at(0, side - 1), along(0, length), off(0, 4);
    std::vector<Box> boxes(n);
    for (Box &b : boxes) {
        const float t = along(rng);
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = cube ? at(rng) : t + off(rng);
            b.hi[k] = b.lo[k] + 1;
        }
    }
    return boxes;
}

// A fresh broad phase filled with the boxes, the encounters taken after each
// insert as the world takes them; the inserts alone are timed.
double Build(const std::vector<Box> &boxes, int64_t *encounters) {
    poolTop = uint32_t(uintptr_t(pool));
    KovoMemInit(&poolTop, poolTop + kPoolBytes);
    const int n = int(boxes.size());
    BroadPhase *bp = new BroadPhase(n);
    std::vector<Collider *> colliders(n);
    for (int i = 0; i < n; ++i)
        colliders[i] = new Collider(nullptr);
    const double t = Seconds([&] {
        for (int i = 0; i < n; ++i) {
            const Box &b = boxes[i];
            bp->AddCollider(colliders[i], {b.lo[0], b.lo[1], b.lo[2], 1},
                            {b.hi[0], b.hi[1], b.hi[2], 1});
            *encounters += bp->encounterCount;
            bp->encounterCount = 0;
        }
    });
    KovoMemInit(nullptr, 0);
    return t;
}

void BM_BroadPhaseInserts(benchmark::State &state) {
    const bool cube = state.range(0) != 0;
    const std::vector<Box> small = Scatter(100, cube, 11), large = Scatter(1000, cube, 12);
    double t100 = 0, t1000 = 0;
    int64_t encounters = 0;
    bool smallFirst = true; // alternate, so neither side gains from the other's cache state
    for (auto _ : state) {
        if (smallFirst)
            t100 += Build(small, &encounters);
        t1000 += Build(large, &encounters);
        if (!smallFirst)
            t100 += Build(small, &encounters);
        smallFirst = !smallFirst;
    }
    state.counters["vs_20x_of_100"] = 20 * t100 / t1000;
    state.counters["us_100"] = 1e6 * t100 / double(state.iterations());
    state.counters["us_1000"] = 1e6 * t1000 / double(state.iterations());
    benchmark::DoNotOptimize(encounters);
}
BENCHMARK(BM_BroadPhaseInserts)->ArgName("cube")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
