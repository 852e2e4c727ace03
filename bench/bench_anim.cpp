// Joints evaluated and blended per second: a 32-joint V3 walk decoded into
// the animation buffer (set), a second pose blended on top and the world
// matrices built, against a plain loop of the same arithmetic on values
// already decoded (blend, angle matrix, pre-scale, translation, parent
// product). "vs_plain" = plain time / evaluator time (higher is better; 1
// means decoding and the buffer's bookkeeping cost nothing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "animfile.h"
#include "zoanim.h"
#include "zoanimbuf.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zotrig.h"
#include "zovu0.h"

namespace {

constexpr int kJoints = 32;
alignas(16) uint8_t g_start[16384];
alignas(16) VuMtx g_out[kJoints];
ZoHGobjJoint g_joints[kJoints];
uint8_t g_map[kJoints];
ZoHGobj g_obj;
std::vector<uint32_t> g_a, g_b;

const ZoAnimV3 *Prepare(std::vector<uint32_t> *store, const zotools::AnimBytes &bytes) {
    store->assign(bytes.size() / 4 + 1, 0);
    std::memcpy(store->data(), bytes.data(), bytes.size());
    ZoAnimV3FixUp(store->data(), uint32_t(reinterpret_cast<uintptr_t>(store->data())));
    return reinterpret_cast<const ZoAnimV3 *>(store->data());
}

template <typename F> double Seconds(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_JointsEvalBlend(benchmark::State &state) {
    ZoTrigInit();
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(g_start));
    ZoAnimInit(128, &top, top + sizeof(g_start));
    g_obj.joints = g_joints;
    g_obj.jointMap = g_map;
    g_obj.jointCount = g_obj.jointMapCount = kJoints;
    for (int i = 0; i < kJoints; i++) {
        g_joints[i].matrix = ZoMtxIdentityConst;
        g_joints[i].parent = i == 0 ? 255 : uint8_t((i - 1) / 2);
        g_map[i] = uint8_t(i);
    }
    const ZoAnimV3 *a = Prepare(&g_a, zotools::WriteV3Anim(zotools::SampleWalkV3(kJoints)));
    const ZoAnimV3 *b = Prepare(&g_b, zotools::WriteV3Anim(zotools::SampleWalkV3(kJoints)));
    // The plain loop's inputs: the two poses' values, already decoded.
    ZoAnimJoint pa[kJoints], pb[kJoints];
    ZoAnimBufferDecodeV3(nullptr, a, 1, 0, &g_obj, nullptr, 5.0f, 0);
    std::memcpy(pa, ZoAnimDefaultBuffer->joints, sizeof(pa));
    ZoAnimBufferDecodeV3(nullptr, b, 1, 0, &g_obj, nullptr, 21.0f, 0);
    std::memcpy(pb, ZoAnimDefaultBuffer->joints, sizeof(pb));
    double eval = 0, plain = 0;
    float t = 1.0f;
    for (auto _ : state) {
        eval += Seconds([&] {
            ZoHGobjBlendAnimJoints(&g_obj, nullptr, nullptr, 0, a, b, g_out, nullptr, nullptr, t,
                                   t + 16, 0.3f);
        });
        benchmark::DoNotOptimize(g_out);
        plain += Seconds([&] {
            for (int i = 0; i < kJoints; i++) {
                float v[9];
                const float *x = pa[i].translate, *y = pb[i].translate;
                for (int c = 0; c < 9; c++)
                    v[c] = x[c] + (y[c] - x[c]) * 0.3f;
                const int angles[3] = {int(v[3] * 10430.378f), int(v[4] * 10430.378f),
                                       int(v[5] * 10430.378f)};
                VuMtx m;
                ZoMtxFromAnglesXYZVU0(&m, angles);
                const ZoVec s = {v[6], v[7], v[8]}, tr = {v[0], v[1], v[2]};
                ZoMtxPreScaleVU0(&m, &s);
                ZoMtxTranslate(&m, &tr);
                if (i)
                    ZoMtxMulVU0(&g_out[i], &m, &g_out[g_joints[i].parent]);
                else
                    g_out[i] = m;
            }
        });
        benchmark::DoNotOptimize(g_out);
        t = t >= 16.0f ? 1.0f : t + 0.37f;
    }
    state.counters["vs_plain"] = plain / eval;
    state.counters["joints_per_s"] =
        benchmark::Counter(double(kJoints) * double(state.iterations()) / eval);
}
BENCHMARK(BM_JointsEvalBlend);

} // namespace

BENCHMARK_MAIN();
