// Lit, skinned vertices through the renderer's registered VU1 program (the
// batch unpacked by the VIF, each vertex blended from its two palette
// matrices, lit by three directional lights and the ambient, transformed to
// screen and clip space, tested against the guard band, projected and
// kicked) against a plain loop of the same blend, products and lighting per
// vertex. "vs_plain_loop" = program vertices per second / plain-loop vertices
// per second, both timed in the same iterations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "console_main.h"
#include "vu1_bench.h"
#include "vu1batch.h"
#include "zorndr_vu1.h"

namespace {

using zobench::Float;
using zobench::NullSink;
using zobench::Pad;
using zobench::Upload;

constexpr uint32_t kBatches = 64;
constexpr int kBatch = ZORNDR_SKIN_MAX_VERTICES;

struct Scene {
    float view[16] = {512, 0, 0, 0, 0, -512, 0, 0, 32768, 32768, 0, 1, 0, 0, 1e6f, 0};
    float clip[16] = {2.0f / 3, 0, 0, 0, 0, 2.0f / 3, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.0f, 0};
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1};
    float lights[7][4] = {{-0.7f, 0.0f, 0.3f, 0}, {0.0f, 0.7f, 0.3f, 0}, {-0.7f, 0.0f, -0.9f, 0},
                          {0.9f, 0.8f, 0.5f, 0},  {0.2f, 0.2f, 0.4f, 0}, {0.1f, 0.3f, 0.1f, 1},
                          {0.15f, 0.2f, 0.35f, 0}};
    float palette[2][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                            {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 0.1f, 0.2f, 0, 1}};
};

// The matrices, the lights, the light mode and the material colour, then
// the matrix set-up with clipping on.
std::vector<uint32_t> Setup(const Scene &s) {
    std::vector<uint32_t> w = {0x03000100, 0x02000180, 0x01000101};
    const float *m[3] = {s.view, s.clip, s.model};
    const uint32_t at[3] = {4, 8, 0};
    for (int i = 0; i < 3; i++) {
        w.push_back(0x6C040000 | at[i]);
        for (int j = 0; j < 16; j++)
            Float(w, m[i][j]);
    }
    w.push_back(0x6C07000C); // lights to VU 12-18
    for (const auto &q : s.lights)
        for (float f : q)
            Float(w, f);
    w.push_back(0x6C010013); // material colour: 1.0 each
    for (int k = 0; k < 4; k++)
        Float(w, 128.0f);
    w.push_back(0x6D010017); // light mode 1
    w.push_back(ZORNDR_LIGHT_DIRECTIONAL);
    w.push_back(0);
    w.push_back(0x14000002);
    Pad(w);
    return w;
}

std::vector<zotools::Vu1Vertex> Vertices() {
    std::vector<zotools::Vu1Vertex> v(kBatch);
    for (int i = 0; i < kBatch; i++) {
        zotools::Vu1Vertex &p = v[size_t(i)];
        p.pos[0] = -1.0f + 2.0f * float(i / 2) / float(kBatch / 2);
        p.pos[1] = i & 1 ? 1.0f : -1.0f;
        p.pos[2] = 0.01f * float(i);
        p.normal[0] = 0.3f, p.normal[1] = 0.1f * float(i & 3), p.normal[2] = -0.9f;
        p.joints[0] = 0, p.joints[1] = 1;
        p.weights[0] = float(i) / float(kBatch), p.weights[1] = 1.0f - p.weights[0];
        p.kick = i < 2;
    }
    return v;
}

// A skinned batch as its skin packet sends it: the palette, then the chain.
std::vector<uint32_t> Batch(const Scene &s, const std::vector<zotools::Vu1Vertex> &v) {
    const std::vector<zotools::Vu1SkinBatch> b =
        zotools::Vu1SkinBatches(v, {ZORNDR_BATCH_NORMALS | ZORNDR_BATCH_SKIN});
    std::vector<uint32_t> w;
    for (uint32_t slot = 0; slot < 2; slot++) {
        w.insert(w.end(), {0, 0, 0x01000101, 0x6C048080 + 4 * slot}); // a REF's VIF words
        for (float f : s.palette[slot])
            Float(w, f);
    }
    const std::vector<uint8_t> &c = b[0].chain; // CNT tag, body, RET
    const size_t words = (c.size() - 32) / 4;
    const size_t at = w.size();
    w.resize(at + words);
    std::memcpy(&w[at], c.data() + 16, 4 * words);
    return w;
}

struct Out {
    float screen[4], clip[4], colour[4];
};

// The baseline: the program's arithmetic per vertex, nothing else.
void PlainLoop(const Scene &s, const std::vector<zotools::Vu1Vertex> &v, Out *out) {
    const float *ms = s.view, *mc = s.clip;
    for (size_t i = 0; i < v.size(); i++) {
        const zotools::Vu1Vertex &p = v[i];
        float b[16];
        for (int k = 0; k < 16; k++)
            b[k] = p.weights[0] * s.palette[0][k] + p.weights[1] * s.palette[1][k];
        float q[3], n[3];
        for (int j = 0; j < 3; j++) {
            q[j] = p.pos[0] * b[j] + p.pos[1] * b[4 + j] + p.pos[2] * b[8 + j] + b[12 + j];
            n[j] = p.normal[0] * b[j] + p.normal[1] * b[4 + j] + p.normal[2] * b[8 + j];
        }
        float w[3];
        for (int j = 0; j < 3; j++)
            w[j] = n[0] * s.model[j] + n[1] * s.model[4 + j] + n[2] * s.model[8 + j];
        const float r = 1.0f / std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        float d[3];
        for (int k = 0; k < 3; k++) {
            d[k] = (w[0] * s.lights[0][k] + w[1] * s.lights[1][k] + w[2] * s.lights[2][k]) * r;
            d[k] = d[k] > 0 ? d[k] : 0;
        }
        for (int j = 0; j < 4; j++) {
            // model then view: the program's combined matrices
            const float x = q[0], y = q[1], z = q[2] + s.model[14];
            out[i].screen[j] = x * ms[j] + y * ms[4 + j] + z * ms[8 + j] + ms[12 + j];
            out[i].clip[j] = x * mc[j] + y * mc[4 + j] + z * mc[8 + j] + mc[12 + j];
            const float light = s.lights[6][j] + d[0] * s.lights[3][j] + d[1] * s.lights[4][j] +
                                d[2] * s.lights[5][j];
            const float c = float(p.rgba[j]) * light;
            out[i].colour[j] = c > 255.0f ? 255.0f : c;
        }
    }
}

void BM_Vu1LitSkinnedVsPlainLoop(benchmark::State &state) {
    hw::Machine &m = *hw::Current();
    NullSink sink;
    hw::GsSink *old = m.gif.sink();
    m.gif.SetSink(&sink);
    ZoRndrVu1Register();
    Upload(m.vif1, 3);
    Upload(m.vif1, 4);
    const Scene s;
    const std::vector<uint32_t> setup = Setup(s);
    const uint32_t nop[2] = {0, 0};
    m.vif1.FeedTagWords(nop);
    m.vif1.FeedQwords(setup.data(), uint32_t(setup.size() / 4));
    const std::vector<zotools::Vu1Vertex> v = Vertices();
    const std::vector<uint32_t> batch = Batch(s, v);
    std::vector<Out> out(v.size());
    zobench::TimeAgainstPlain(state, m, sink, batch, kBatches, kBatch, [&] {
        PlainLoop(s, v, out.data());
        benchmark::DoNotOptimize(out.data());
    });
    ZoRndrVu1Unregister();
    m.gif.SetSink(old);
    hw::gfx::ResetPath();
}
BENCHMARK(BM_Vu1LitSkinnedVsPlainLoop);

} // namespace

int main(int argc, char **argv) {
    return zobench::MainOnConsole(argc, argv);
}
