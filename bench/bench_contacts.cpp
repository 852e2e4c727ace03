// World steps of n boxes resting apart on a terrain of 64 x 64 quads (half
// a metre each), woken before every step so that each one asks the terrain
// for its faces and builds its box-triangle contacts: "s/body" is the time
// of one step per body, for n = 10, 100 and 500; near n log n growth keeps
// it nearly flat.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "platform/machine.h"
#include "tools/lib/kdtfile.h"
#include "zomath.h"
#include "console_main.h"

namespace {

constexpr uint32_t kPoolBytes = 16 << 20;
alignas(16) uint8_t pool[kPoolBytes];
uint32_t poolTop;
constexpr int kQuads = 64;
constexpr float kQuad = 0.5f;

KdTerrainData *Terrain() {
    static std::vector<uint32_t> words;
    static KdTerrainData *data = nullptr;
    if (!data) {
        std::vector<zotools::KdtFace> faces;
        const float o = -kQuads * kQuad / 2;
        for (int i = 0; i < kQuads; ++i)
            for (int k = 0; k < kQuads; ++k) {
                const float x = o + float(i) * kQuad, z = o + float(k) * kQuad;
                zotools::KdtFace f;
                f.quad = true;
                f.corners = {
                    {{x, 0, z}, {x + kQuad, 0, z}, {x + kQuad, 0, z + kQuad}, {x, 0, z + kQuad}}};
                faces.push_back(f);
            }
        const zotools::KdtImage image = zotools::WriteKdTerrain(faces);
        words.resize((image.bytes.size() + 3) / 4);
        std::memcpy(words.data(), image.bytes.data(), image.bytes.size());
        data = KdTerrainRelocate(words.data(), int(image.bytes.size()));
    }
    return data;
}

KovoScene *World(int n, std::vector<RigidBody *> *bodies) {
    poolTop = uint32_t(uintptr_t(pool));
    KovoMemInit(&poolTop, poolTop + kPoolBytes);
    auto previous = hw::Current()->console.SetSink([](const char *) {});
    KovoScene *w = new KovoScene(600, 4096);
    hw::Current()->console.SetSink(previous);
    w->SetTimeStep(1.0f / 30.0f);
    w->SetIterations(4);
    w->terrain = new KdTerrain(Terrain());
    const int side = 25; // 25 x 20 places 1.2 apart for 500 boxes
    for (int i = 0; i < n; ++i) {
        VuMtx m = ZoMtxIdentityConst;
        m.m[3][0] = -14.4f + 1.2f * float(i % side) + 0.1f;
        m.m[3][1] = 0.245f; // resting, just sunk
        m.m[3][2] = -12.0f + 1.2f * float(i / side) + 0.1f;
        RigidBody *b = new RigidBody(new RigidMass(VuVec{0.25f, 0.25f, 0.25f, 1}, 1.0f),
                                     new BoxGeom(0.25f, 0.25f, 0.25f));
        b->SetTransform(m);
        w->AddBody(b);
        bodies->push_back(b);
    }
    for (int i = 0; i < 30; ++i) // settled into their contacts
        w->Evolve();
    return w;
}

void BM_BoxesOnTerrainStep(benchmark::State &state) {
    const int n = int(state.range(0));
    std::vector<RigidBody *> bodies;
    KovoScene *w = World(n, &bodies);
    for (auto _ : state) {
        for (RigidBody *b : bodies)
            b->Wake();
        w->Evolve();
    }
    state.counters["s/body"] =
        benchmark::Counter(double(n) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pairs"] = double(w->pairs.count);
    KovoMemInit(nullptr, 0);
}
BENCHMARK(BM_BoxesOnTerrainStep)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return zobench::MainOnConsole(argc, argv);
}
