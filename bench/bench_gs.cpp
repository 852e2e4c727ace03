// Rasteriser throughput in pixels per second against a plain loop storing
// 32-bit pixels, measured right after each benchmark in the same run. Every
// benchmark reports vs_plain_store: its pixel rate divided by the store
// loop's, so higher is better.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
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

// The store loop's pixel rate, over about 50 ms.
double PlainStoreRate() {
    std::vector<uint32_t> buf(kW * kH);
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    uint64_t frames = 0;
    double secs = 0;
    do {
        for (int i = 0; i < 16; i++)
            StoreFrame(buf.data(), static_cast<uint32_t>(frames++));
        secs = std::chrono::duration<double>(Clock::now() - t0).count();
    } while (secs < 0.05);
    return static_cast<double>(frames) * kW * kH / secs;
}

// Sets the pixel count of the run and its rate against the store loop.
void Report(benchmark::State &state, double pixelsPerIteration) {
    const double pixels = static_cast<double>(state.iterations()) * pixelsPerIteration;
    state.SetItemsProcessed(static_cast<int64_t>(pixels));
    state.counters["vs_plain_store"] =
        benchmark::Counter(pixels / PlainStoreRate(), benchmark::Counter::kIsRate);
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

void PlainStore(benchmark::State &state) {
    std::vector<uint32_t> buf(kW * kH);
    uint32_t c = 0;
    for (auto _ : state)
        StoreFrame(buf.data(), c++);
    Report(state, kW * kH);
}
BENCHMARK(PlainStore);

void SpriteFill(benchmark::State &state) {
    auto gs = MakeGs();
    uint32_t c = 0;
    for (auto _ : state) {
        gs->WriteRegister(gsreg::kPrim, 6);
        gs->WriteRegister(gsreg::kRgbaq, c++ | 0x80000000u);
        gs->WriteRegister(gsreg::kXyz2, Xyz(0, 0, 0));
        gs->WriteRegister(gsreg::kXyz2, Xyz(kW * 16, kH * 16, 0));
    }
    Report(state, kW * kH);
}
BENCHMARK(SpriteFill);

// A UV sprite over the whole frame from a 256 x 256 32-bit texture at block
// 0x2000 (nearest, modulated), the texture's U and V spans given as
// arguments: 640 x 448 draws it unscaled (repeated), 256 x 256 stretches it.
void SpriteTextured(benchmark::State &state) {
    auto gs = MakeGs();
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            gs->memory().WritePixel(psm::kCt32, 0x2000, 4, x, y, x * 0x010203 + y);
    gs->WriteRegister(gsreg::kTex0_1,
                      0x2000 | (4u << 14) | (8ull << 26) | (8ull << 30) | (1ull << 34));
    const uint64_t uw = static_cast<uint64_t>(state.range(0)) * 16;
    const uint64_t vh = static_cast<uint64_t>(state.range(1)) * 16;
    for (auto _ : state) {
        gs->WriteRegister(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
        gs->WriteRegister(gsreg::kRgbaq, 0x80C08060u);
        gs->WriteRegister(gsreg::kUv, 0);
        gs->WriteRegister(gsreg::kXyz2, Xyz(0, 0, 0));
        gs->WriteRegister(gsreg::kUv, uw | (vh << 16));
        gs->WriteRegister(gsreg::kXyz2, Xyz(kW * 16, kH * 16, 0));
    }
    Report(state, kW * kH);
}
BENCHMARK(SpriteTextured)->ArgNames({"u", "v"})->Args({kW, kH})->Args({256, 256});

// Gouraud triangles with depth test and write, tiled over the frame; the
// argument is the pixels each covers, checked by drawing one first.
struct TriShape {
    int pixels, x1, x2, y2; // (0, 0), (x1, 0), (x2, y2) in pixels
};
constexpr TriShape kShapes[] = {{16, 6, 1, 5}, {64, 12, 7, 10}};

void Triangles(benchmark::State &state) {
    const TriShape *shape = nullptr;
    for (const TriShape &s : kShapes)
        if (s.pixels == state.range(0))
            shape = &s;
    auto gs = MakeGs();
    gs->WriteRegister(gsreg::kZbuf_1, 280);
    gs->WriteRegister(gsreg::kTest_1, (1 << 16) | (2 << 17));
    const int cw = shape->x1 + 1, ch = shape->y2 + 1, across = kW / cw;
    constexpr int kTris = 1000;
    auto draw = [&](int count) {
        gs->WriteRegister(gsreg::kPrim, 3 | (1 << 3));
        for (int i = 0; i < count; i++) {
            const int x = (i % across) * cw, y = (i / across) * ch % (kH - ch);
            gs->WriteRegister(gsreg::kRgbaq, 0x80FF0000u);
            gs->WriteRegister(gsreg::kXyz2, Xyz(x * 16, y * 16, 100 + i));
            gs->WriteRegister(gsreg::kRgbaq, 0x8000FF00u);
            gs->WriteRegister(gsreg::kXyz2, Xyz((x + shape->x1) * 16, y * 16, 100 + i));
            gs->WriteRegister(gsreg::kRgbaq, 0x800000FFu);
            gs->WriteRegister(gsreg::kXyz2,
                              Xyz((x + shape->x2) * 16, (y + shape->y2) * 16, 100 + i));
        }
    };
    draw(1);
    int covered = 0;
    for (int i = 0; i < kW * kH; i++)
        covered += gs->memory().Word(i) != 0;
    if (covered != shape->pixels) {
        state.SkipWithError("the triangle does not cover the pixels it should");
        return;
    }
    for (auto _ : state)
        draw(kTris);
    Report(state, static_cast<double>(kTris) * shape->pixels);
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kTris, benchmark::Counter::kIsRate);
}
BENCHMARK(Triangles)->ArgName("pixels")->Arg(16)->Arg(64);

} // namespace

BENCHMARK_MAIN();
