// Vertices through the renderer's registered VU1 program (the batch's VIF
// codes unpacked, every vertex transformed to screen and clip space, tested
// against the guard band, projected, the GIF packet kicked) against a plain
// loop of the same two matrix-vector products per vertex. "vs_plain_loop" =
// program vertices per second / plain-loop vertices per second, both timed in
// the same iterations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "console_main.h"
#include "vu1_bench.h"
#include "zorndr_vu1.h"

namespace {

using zobench::Float;
using zobench::NullSink;
using zobench::Pad;
using zobench::Upload;

constexpr uint32_t kBatch = 42, kBatches = 64;

// The view matrices and a model matrix with the matrix set-up started.
std::vector<uint32_t> Matrices(const float *view, const float *clip) {
    std::vector<uint32_t> w = {0x03000100, 0x02000180, 0x01000101};
    const float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float *m[3] = {view, clip, model};
    const uint32_t at[3] = {4, 8, 0};
    for (int i = 0; i < 3; i++) {
        w.push_back(0x6C040000 | at[i]);
        for (int j = 0; j < 16; j++)
            Float(w, m[i][j]);
    }
    w.push_back(0x14000002); // MSCAL 2: clipping on
    Pad(w);
    return w;
}

// One strip batch as the clipped strip writer sends it.
std::vector<uint32_t> Batch(const float (*pos)[3]) {
    const uint64_t strip = kBatch | 1ull << 15 | 1ull << 46 | 4ull << 47 | 3ull << 60;
    std::vector<uint32_t> w = {
        0x6C0180D2, uint32_t(strip), uint32_t(strip >> 32),    0x512, 0, 0x6D018002, 3 * kBatch,
        0,          0x01000103,      0x6E00C005 | kBatch << 16};
    for (uint32_t i = 0; i < kBatch; i++)
        w.push_back(0x80402010 + i);
    w.push_back(0x01000203);
    w.push_back(0x6C008003 | 2 * kBatch << 16);
    for (uint32_t i = 0; i < kBatch; i++) {
        for (int j = 0; j < 3; j++)
            Float(w, pos[i][j]);
        w.push_back(0x3F800000 | (i < 2 ? 1 : 0));
        w.insert(w.end(), {i * 64, i * 32, 0, 4096});
    }
    w.push_back(0x01000101);
    w.push_back(0x14000300); // MSCAL 0x300
    Pad(w);
    return w;
}

// The baseline: the program's two products per vertex, nothing else.
void PlainLoop(const float (*pos)[3], const float *ms, const float *mc, float *out) {
    for (uint32_t i = 0; i < kBatch; i++) {
        const float x = pos[i][0], y = pos[i][1], z = pos[i][2];
        for (int j = 0; j < 4; j++) {
            out[8 * i + j] = x * ms[j] + y * ms[4 + j] + z * ms[8 + j] + ms[12 + j];
            out[8 * i + 4 + j] = x * mc[j] + y * mc[4 + j] + z * mc[8 + j] + mc[12 + j];
        }
    }
}

void BM_Vu1BatchVsPlainLoop(benchmark::State &state) {
    hw::Machine &m = *hw::Current();
    NullSink sink;
    hw::GsSink *old = m.gif.sink();
    m.gif.SetSink(&sink);
    ZoRndrVu1Register();
    Upload(m.vif1, 3);
    Upload(m.vif1, 10);
    const float view[16] = {512, 0, 0, 0, 0, -512, 0, 0, 32768, 32768, 0, 1, 0, 0, 1e6f, 0};
    const float g = 2.0f / 3.0f;
    const float clip[16] = {g, 0, 0, 0, 0, g, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.0f, 0};
    const std::vector<uint32_t> setup = Matrices(view, clip);
    const uint32_t nop[2] = {0, 0};
    m.vif1.FeedTagWords(nop);
    m.vif1.FeedQwords(setup.data(), uint32_t(setup.size() / 4));
    float pos[kBatch][3];
    for (uint32_t i = 0; i < kBatch; i++) {
        pos[i][0] = -1.5f + 3.0f * float(i / 2) / float(kBatch / 2);
        pos[i][1] = i & 1 ? 1.5f : -1.5f;
        pos[i][2] = 2.0f + 0.01f * float(i);
    }
    const std::vector<uint32_t> batch = Batch(pos);
    alignas(16) float out[kBatch * 8];
    zobench::TimeAgainstPlain(state, m, sink, batch, kBatches, kBatch, [&] {
        PlainLoop(pos, view, clip, out);
        benchmark::DoNotOptimize(out);
    });
    ZoRndrVu1Unregister();
    m.gif.SetSink(old);
    hw::gfx::ResetPath();
}
BENCHMARK(BM_Vu1BatchVsPlainLoop);

} // namespace

int main(int argc, char **argv) {
    return zobench::MainOnConsole(argc, argv);
}
