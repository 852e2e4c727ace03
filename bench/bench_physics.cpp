// Steps of a pile of 50 spheres settling in a pen of static boxes (contacts,
// rows and solver at work) against steps of the same 50 spheres falling
// apart in the open (integration and broad phase only), in the same run:
// "vs_free_fall" = pile steps per second / free-fall steps per second
// (higher is better); "steps/s" of the pile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "platform/machine.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "zomath.h"
#include "console_main.h"

namespace {

constexpr uint32_t kPoolBytes = 8 << 20;
alignas(16) uint8_t pool[kPoolBytes];
uint32_t poolTop;
constexpr int kSpheres = 50;
constexpr int kSteps = 150; // a pile dropped, landing and settling

VuMtx At(float x, float y, float z) {
    VuMtx m = ZoMtxIdentityConst;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

void AddBody(KovoScene *w, RigidMass *m, Geom *g, const VuMtx &at) {
    RigidBody *b = new RigidBody(m, g);
    b->SetTransform(at);
    w->AddBody(b);
}

KovoScene *NewWorld() {
    poolTop = uint32_t(uintptr_t(pool));
    KovoMemInit(&poolTop, poolTop + kPoolBytes);
    // The world reports its record sizes as it is made; not wanted here.
    auto previous = hw::Current()->console.SetSink([](const char *) {});
    KovoScene *w = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
    hw::Current()->console.SetSink(previous);
    w->SetTimeStep(1.0f / 30.0f);
    w->SetIterations(4);
    return w;
}

// Fifty spheres of radius 0.5 dropped in layers into a 3 x 3 pen.
KovoScene *Pile() {
    KovoScene *w = NewWorld();
    const float half = 1.6f;
    AddBody(w, nullptr, new BoxGeom(4, 0.5f, 4), At(0, -0.5f, 0));
    AddBody(w, nullptr, new BoxGeom(0.5f, 6, 4), At(-half - 0.5f, 6, 0));
    AddBody(w, nullptr, new BoxGeom(0.5f, 6, 4), At(half + 0.5f, 6, 0));
    AddBody(w, nullptr, new BoxGeom(4, 6, 0.5f), At(0, 6, -half - 0.5f));
    AddBody(w, nullptr, new BoxGeom(4, 6, 0.5f), At(0, 6, half + 0.5f));
    for (int i = 0; i < kSpheres; ++i) {
        const float x = float((i * 37) % 11) / 11.0f * 2 - 1;
        const float z = float((i * 53) % 13) / 13.0f * 2 - 1;
        AddBody(w, new RigidMass(1.0f, 0.5f), new SphereGeom(0.5f),
                At(x, 0.6f + 0.35f * float(i), z));
    }
    return w;
}

// The same spheres far apart with nothing to meet.
KovoScene *FreeFall() {
    KovoScene *w = NewWorld();
    for (int i = 0; i < kSpheres; ++i)
        AddBody(w, new RigidMass(1.0f, 0.5f), new SphereGeom(0.5f),
                At(float(i % 10) * 3, 10, float(i / 10) * 3));
    return w;
}

double StepSeconds(KovoScene *w, int *pairs) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i)
        w->Evolve();
    *pairs += w->pairs.count;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SpherePileSteps(benchmark::State &state) {
    double pile = 0, free = 0;
    int pilePairs = 0, freePairs = 0;
    for (auto _ : state) {
        pile += StepSeconds(Pile(), &pilePairs);
        free += StepSeconds(FreeFall(), &freePairs);
    }
    state.counters["vs_free_fall"] = free / pile;
    state.counters["steps/s"] = double(kSteps) * double(state.iterations()) / pile;
    // Touching pairs at the end: the pile's spheres meet, the free ones do not.
    state.counters["pile pairs"] = double(pilePairs) / double(state.iterations());
    state.counters["free pairs"] = double(freePairs) / double(state.iterations());
    KovoMemInit(nullptr, 0);
}
BENCHMARK(BM_SpherePileSteps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return zobench::MainOnConsole(argc, argv);
}
