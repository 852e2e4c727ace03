// Fractal patches through the patch program on VU1 (the patch unpacked,
// the 9 x 9 grid evaluated from the height field, shaded, projected and
// kicked as 16 fans) against a plain loop of one matrix-vector product per
// grid vertex. "vs_plain_loop" = program vertices per second / plain-loop
// vertices per second, both timed in the same iterations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "console_main.h"
#include "vu1_bench.h"
#include "zofpatch.h"
#include "zorndr_vu1.h"

namespace {

using zobench::Float;
using zobench::NullSink;
using zobench::Pad;

constexpr uint32_t kVertices = 81, kPatches = 64;

const float kScreen[16] = {512, 0, 0, 0, 0, -512, 0, 0, 32768, 32768, 0, 1, 0, 0, 1e6f, 0};

// The world-to-screen matrix and the reference vector, as the constant block has them.
std::vector<uint32_t> Constants() {
    std::vector<uint32_t> w = {0x01000101, 0x6C0402C9};
    for (float f : kScreen)
        Float(w, f);
    w.push_back(0x6C0102FD);
    for (float f : {0.0f, 1.0f, 0.0f, 0.0f})
        Float(w, f);
    // The four fan buffers' headers, as the set-up packet writes them.
    const uint32_t buffers[4] = {0x200, 0x221, 0x242, 0x263};
    for (int b = 0; b < 4; b++) {
        w.push_back(0x6C030000 | buffers[b]);
        const uint64_t ad = 1ull | 1ull << 60,
                       fan = 10ull | uint64_t(b & 1) << 15 | 1ull << 46 | 5ull << 47 | 3ull << 60;
        w.insert(w.end(), {uint32_t(ad), uint32_t(ad >> 32), 0xE, 0});
        w.insert(w.end(), {(b & 1) ? 0x258u : 0x58u, 0, 0x1B, 0});
        w.insert(w.end(), {uint32_t(fan), uint32_t(fan >> 32), 0x512, 0});
    }
    Pad(w);
    return w;
}

// One patch as its packet sends it: 16 quadwords to 1, then MSCAL 0.
std::vector<uint32_t> Patch() {
    std::vector<uint32_t> w = {0, 0, 0, 0x6C100001};
    float g[16] = {0,    0.3f,  0,    0.2f,  0.5f, 0.6f, -0.5f, 0.6f,
                   0.5f, -0.6f, 0.5f, -0.6f, 0,    0.1f, 0,     0};
    for (float f : g)
        Float(w, f);
    for (int c = 0; c < 4; c++)
        for (float f : {0.0f, 2.0f, 0.0f, 0.0f})
            Float(w, f);
    for (int c = 0; c < 4; c++)
        for (float f : {float(c & 1), float(c >> 1), 1.0f, 0.0f})
            Float(w, f);
    for (int c = 0; c < 4; c++)
        for (float f : {(c & 1) ? 1.5f : -1.5f, -1.0f, (c >> 1) ? 7.0f : 3.0f, 1.0f})
            Float(w, f);
    w.insert(w.end(), {0, 0, 0, 0x14000000});
    return w;
}

void PlainLoop(const float *pos, float *out) {
    for (uint32_t i = 0; i < kVertices; i++) {
        const float x = pos[3 * i], y = pos[3 * i + 1], z = pos[3 * i + 2];
        for (int j = 0; j < 4; j++)
            out[4 * i + j] =
                x * kScreen[j] + y * kScreen[4 + j] + z * kScreen[8 + j] + kScreen[12 + j];
    }
}

void BM_Vu1PatchVsPlainLoop(benchmark::State &state) {
    hw::Machine &m = *hw::Current();
    NullSink sink;
    hw::GsSink *old = m.gif.sink();
    m.gif.SetSink(&sink);
    ZoRndrVu1Register();
    const uint32_t *image = ZoFPatchProgramImage();
    m.vif1.FeedTagWords(image + 2);
    m.vif1.FeedQwords(image + 4, 1);
    const std::vector<uint32_t> constants = Constants();
    const uint32_t nop[2] = {0, 0};
    m.vif1.FeedTagWords(nop);
    m.vif1.FeedQwords(constants.data(), uint32_t(constants.size() / 4));
    std::vector<float> pos(3 * kVertices);
    for (uint32_t i = 0; i < kVertices; i++) {
        pos[3 * i] = -1.5f + 3.0f * float(i % 9) / 8.0f;
        pos[3 * i + 1] = -1.0f;
        pos[3 * i + 2] = 3.0f + 4.0f * float(i / 9) / 8.0f;
    }
    alignas(16) float out[kVertices * 4];
    zobench::TimeAgainstPlain(state, m, sink, Patch(), kPatches, kVertices, [&] {
        PlainLoop(pos.data(), out);
        benchmark::DoNotOptimize(out);
    });
    ZoRndrVu1Unregister();
    m.gif.SetSink(old);
    hw::gfx::ResetPath();
}
BENCHMARK(BM_Vu1PatchVsPlainLoop);

} // namespace

int main(int argc, char **argv) {
    return zobench::MainOnConsole(argc, argv);
}
