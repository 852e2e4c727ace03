// Rasteriser throughput in pixels per second, against a plain loop storing
// the same number of 32-bit pixels; the ratios are printed after the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gs/gs.h"

namespace {

using namespace hw;

constexpr int kW = 640, kH = 448;

uint64_t Xyz(int x, int y, uint32_t z) {
    return static_cast<uint32_t>(x & 0xFFFF) | (static_cast<uint64_t>(y & 0xFFFF) << 16) |
           (static_cast<uint64_t>(z) << 32);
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
    for (auto _ : state) {
        uint32_t *p = buf.data();
        benchmark::DoNotOptimize(p);
        for (int i = 0; i < kW * kH; i++)
            p[i] = c;
        benchmark::ClobberMemory();
        c++;
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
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
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(SpriteFill);

void SpriteTextured(benchmark::State &state) {
    auto gs = MakeGs();
    // 256 x 256 32-bit texture at block 0x2000, repeated over the frame.
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            gs->memory().WritePixel(psm::kCt32, 0x2000, 4, x, y, x * 0x010203 + y);
    gs->WriteRegister(gsreg::kTex0_1,
                      0x2000 | (4u << 14) | (8ull << 26) | (8ull << 30) | (1ull << 34));
    for (auto _ : state) {
        gs->WriteRegister(gsreg::kPrim, 6 | (1 << 4) | (1 << 8));
        gs->WriteRegister(gsreg::kRgbaq, 0x80808080u);
        gs->WriteRegister(gsreg::kUv, 0);
        gs->WriteRegister(gsreg::kXyz2, Xyz(0, 0, 0));
        gs->WriteRegister(gsreg::kUv, (kW * 16) | (static_cast<uint64_t>(kH * 16) << 16));
        gs->WriteRegister(gsreg::kXyz2, Xyz(kW * 16, kH * 16, 0));
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(SpriteTextured);

// Small Gouraud triangles (32 pixels each) with depth test and write: the
// cost of setting a primitive up dominates.
void TriangleSetup(benchmark::State &state) {
    auto gs = MakeGs();
    gs->WriteRegister(gsreg::kZbuf_1, 280);
    gs->WriteRegister(gsreg::kTest_1, (1 << 16) | (2 << 17));
    constexpr int kTris = 1000;
    for (auto _ : state) {
        gs->WriteRegister(gsreg::kPrim, 3 | (1 << 3));
        for (int i = 0; i < kTris; i++) {
            const int x = (i * 8) % (kW - 8), y = ((i * 8) / (kW - 8)) * 8 % (kH - 8);
            gs->WriteRegister(gsreg::kRgbaq, 0x80FF0000u);
            gs->WriteRegister(gsreg::kXyz2, Xyz(x * 16, y * 16, 100 + i));
            gs->WriteRegister(gsreg::kRgbaq, 0x8000FF00u);
            gs->WriteRegister(gsreg::kXyz2, Xyz((x + 8) * 16, y * 16, 100 + i));
            gs->WriteRegister(gsreg::kRgbaq, 0x800000FFu);
            gs->WriteRegister(gsreg::kXyz2, Xyz(x * 16, (y + 8) * 16, 100 + i));
        }
    }
    // An 8 x 8 half square with the top-left rule holds 36 pixels.
    state.SetItemsProcessed(state.iterations() * kTris * 36);
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kTris, benchmark::Counter::kIsRate);
}
BENCHMARK(TriangleSetup);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    const double base = rep.rates["PlainStore"];
    if (base > 0)
        for (const char *n : {"SpriteFill", "SpriteTextured", "TriangleSetup"})
            if (rep.rates.count(n))
                std::printf("%-16s %8.1f Mpixel/s  ratio to plain store %.3f\n", n,
                            rep.rates[n] / 1e6, rep.rates[n] / base);
    benchmark::Shutdown();
    return 0;
}
