// Rasteriser throughput in pixels per second against a plain loop storing
// 32-bit pixels. Every iteration times its work and then one frame of the
// store loop on the same clock (the thread's CPU time), so both sides of the
// ratio run under the same load. Every benchmark reports vs_plain_store: its
// pixel rate divided by the store loop's, so higher is better.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/gs/gs.h"

namespace {

using namespace hw;

constexpr int kW = 640, kH = 448;

uint64_t Xyz(int x, int y, uint32_t z) {
    return static_cast<uint32_t>(x & 0xFFFF) | (static_cast<uint64_t>(y & 0xFFFF) << 16) |
           (static_cast<uint64_t>(z) << 32);
}

// Stores one frame's worth of pixels; the compiler is kept from dropping it.
void StoreFrame(uint32_t *p, uint32_t c) {
    benchmark::DoNotOptimize(p);
    for (int i = 0; i < kW * kH; i++)
        p[i] = c;
    benchmark::ClobberMemory();
}

double CpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs body once an iteration, each followed by one store-loop frame, and
// reports the pixel rate of body against the store loop's, both timed alike.
// The benchmark's own time is body's (registered with UseManualTime).
template <typename Body>
void Measure(benchmark::State &state, double pixelsPerIteration, Body &&body) {
    std::vector<uint32_t> buf(kW * kH);
    double work = 0, store = 0;
    uint32_t frames = 0;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        body();
        const double t1 = CpuSeconds();
        StoreFrame(buf.data(), frames++);
        const double t2 = CpuSeconds();
        work += t1 - t0;
        store += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    const double pixels = static_cast<double>(state.iterations()) * pixelsPerIteration;
    state.SetItemsProcessed(static_cast<int64_t>(pixels));
    if (work > 0 && frames > 0)
        state.counters["vs_plain_store"] =
            (pixels / work) / (static_cast<double>(frames) * kW * kH / store);
}

std::unique_ptr<Gs> MakeGs() {
    auto gs = std::make_unique<Gs>();
    gs->Init();
    gs->WriteRegister(gsreg::kFrame_1, 0 | (10u << 16));   // 640 wide, 32-bit
    gs->WriteRegister(gsreg::kZbuf_1, 280 | (1ull << 32)); // no depth writes
    gs->WriteRegister(gsreg::kScissor_1, (kW - 1) << 16 | (static_cast<uint64_t>(kH - 1) << 48));
    gs->WriteRegister(gsreg::kTest_1, (1 << 16) | (1 << 17));
    return gs;
}

// The store loop against itself: the ratio's own spread.
void PlainStore(benchmark::State &state) {
    std::vector<uint32_t> buf(kW * kH);
    uint32_t c = 0;
    Measure(state, kW * kH, [&] { StoreFrame(buf.data(), c++); });
}
BENCHMARK(PlainStore)->UseManualTime();

void SpriteFill(benchmark::State &state) {
    auto gs = MakeGs();
    uint32_t c = 0;
    Measure(state, kW * kH, [&] {
        gs->WriteRegister(gsreg::kPrim, 6);
        gs->WriteRegister(gsreg::kRgbaq, c++ | 0x80000000u);
        gs->WriteRegister(gsreg::kXyz2, Xyz(0, 0, 0));
        gs->WriteRegister(gsreg::kXyz2, Xyz(kW * 16, kH * 16, 0));
    });
}
BENCHMARK(SpriteFill)->UseManualTime();

// A 256 x 256 32-bit texture at block 0x3800 (nearest, modulated), no texel 0.
void LoadTexture(Gs &gs) {
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            gs.memory().WritePixel(psm::kCt32, 0x3800, 4, x, y, (x * 0x010203 + y) | 0x01010101);
    gs.WriteRegister(gsreg::kTex0_1,
                     0x3800 | (4u << 14) | (8ull << 26) | (8ull << 30) | (1ull << 34));
}

// A UV sprite over the whole frame from the texture, the texture's U and V
// spans given as arguments: 640 x 448 draws it unscaled (repeated), 256 x 256
// stretches it.
void SpriteTextured(benchmark::State &state) {
    auto gs = MakeGs();
    LoadTexture(*gs);
    const uint64_t uw = static_cast<uint64_t>(state.range(0)) * 16;
    const uint64_t vh = static_cast<uint64_t>(state.range(1)) * 16;
    Measure(state, kW * kH, [&] {
        gs->WriteRegister(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
        gs->WriteRegister(gsreg::kRgbaq, 0x80C08060u);
        gs->WriteRegister(gsreg::kUv, 0);
        gs->WriteRegister(gsreg::kXyz2, Xyz(0, 0, 0));
        gs->WriteRegister(gsreg::kUv, uw | (vh << 16));
        gs->WriteRegister(gsreg::kXyz2, Xyz(kW * 16, kH * 16, 0));
    });
}
BENCHMARK(SpriteTextured)->ArgNames({"u", "v"})->Args({kW, kH})->Args({256, 256})->UseManualTime();

// A whole 24-bit picture copied unscaled by a UV sprite into a dithered
// 16-bit frame, writing depth: the display copy a level draws every frame.
void SpriteToDisplay(benchmark::State &state) {
    auto gs = MakeGs();
    gs->WriteRegister(gsreg::kFrame_1, 0 | (10u << 16) | (psm::kCt16 << 24));
    gs->WriteRegister(gsreg::kZbuf_1, 70);
    gs->WriteRegister(gsreg::kTest_1, 1 << 17);
    gs->WriteRegister(gsreg::kDthe, 1);
    gs->WriteRegister(gsreg::kDimx, 0x1357135713571357ull);
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            gs->memory().WritePixel(psm::kCt24, 224 * 32, 10, x, y, x * 0x010203 + y);
    gs->WriteRegister(gsreg::kTex0_1, (224 * 32) | (10u << 14) | (uint64_t{psm::kCt24} << 20) |
                                          (10ull << 26) | (9ull << 30) | (1ull << 34) |
                                          (1ull << 35));
    Measure(state, kW * kH, [&] {
        gs->WriteRegister(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
        gs->WriteRegister(gsreg::kRgbaq, 0x80808080u);
        gs->WriteRegister(gsreg::kUv, 8 | (8 << 16));
        gs->WriteRegister(gsreg::kXyz2, Xyz(0, 0, 0));
        gs->WriteRegister(gsreg::kUv, (kW * 16 + 8) | static_cast<uint64_t>(kH * 16 + 8) << 16);
        gs->WriteRegister(gsreg::kXyz2, Xyz(kW * 16, kH * 16, 0));
    });
}
BENCHMARK(SpriteToDisplay)->UseManualTime();

// Gouraud triangles with depth test and write, tiled over the frame, plain
// or textured by ST from the texture (1: Q 1 at every vertex; 2: Q varying
// as the level's perspective-divided vertices have it); the first argument
// is the pixels each covers, checked by drawing one first.
struct TriShape {
    int pixels, x1, x2, y2; // (0, 0), (x1, 0), (x2, y2) in pixels
};
constexpr TriShape kShapes[] = {{16, 6, 1, 5}, {64, 12, 7, 10}};

void Triangles(benchmark::State &state) {
    const TriShape *shape = nullptr;
    for (const TriShape &s : kShapes)
        if (s.pixels == state.range(0))
            shape = &s;
    const bool textured = state.range(1) != 0, perspective = state.range(1) == 2;
    auto gs = MakeGs();
    gs->WriteRegister(gsreg::kZbuf_1, 280);
    gs->WriteRegister(gsreg::kTest_1, (1 << 16) | (2 << 17));
    if (textured)
        LoadTexture(*gs);
    const int cw = shape->x1 + 1, ch = shape->y2 + 1, across = kW / cw;
    constexpr int kTris = 1000;
    const uint32_t colour[3] = {textured ? 0x80808080u : 0x80FF0000u,
                                textured ? 0x80808080u : 0x8000FF00u,
                                textured ? 0x80808080u : 0x800000FFu};
    // The register writes are built before timing (same registers, values
    // and order as the GIF would feed), so the timed region measures the
    // synthesiser, not this loop's arithmetic.
    struct Write {
        uint32_t reg;
        uint64_t value;
    };
    std::vector<Write> writes;
    for (int i = 0; i < kTris; i++) {
        const int x = (i % across) * cw, y = (i / across) * ch % (kH - ch);
        const int px[3] = {x, x + shape->x1, x + shape->x2};
        const int py[3] = {y, y, y + shape->y2};
        for (int k = 0; k < 3; k++) {
            // S and T across a quarter of the texture, divided by W as Q
            // is its reciprocal.
            const float q = perspective ? 1.0f / (1.0f + static_cast<float>(k) * 0.25f) : 1.0f;
            uint32_t qbits;
            std::memcpy(&qbits, &q, 4);
            writes.push_back({gsreg::kRgbaq, colour[k] | static_cast<uint64_t>(qbits) << 32});
            if (textured) {
                const float st[2] = {static_cast<float>(px[k] % 64) / 256.0f * q,
                                     static_cast<float>(py[k] % 64) / 256.0f * q};
                uint64_t bits = 0;
                std::memcpy(&bits, st, sizeof st);
                writes.push_back({gsreg::kSt, bits});
            }
            writes.push_back({gsreg::kXyz2, Xyz(px[k] * 16, py[k] * 16, 100 + i)});
        }
    }
    const size_t perTri = writes.size() / kTris;
    GsSink &sink = *gs; // fed as the GIF feeds it
    auto draw = [&](int count) {
        sink.WriteRegister(gsreg::kPrim, 3 | (1 << 3) | (textured ? 1 << 4 : 0));
        const Write *w = writes.data();
        for (size_t n = perTri * static_cast<size_t>(count), i = 0; i < n; i++)
            sink.WriteRegister(w[i].reg, w[i].value);
    };
    draw(1);
    int covered = 0;
    for (int i = 0; i < kW * kH; i++)
        covered += gs->memory().Word(i) != 0;
    if (covered != shape->pixels) {
        state.SkipWithError("the triangle does not cover the pixels it should");
        return;
    }
    Measure(state, static_cast<double>(kTris) * shape->pixels, [&] { draw(kTris); });
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kTris, benchmark::Counter::kIsRate);
}
BENCHMARK(Triangles)
    ->ArgNames({"pixels", "textured"})
    ->Args({16, 0})
    ->Args({64, 0})
    ->Args({16, 1})
    ->Args({64, 1})
    ->Args({16, 2})
    ->Args({64, 2})
    ->UseManualTime();

} // namespace

BENCHMARK_MAIN();
